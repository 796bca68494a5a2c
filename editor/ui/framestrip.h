#pragma once

#include "editor/model/project.h"

#include <QWidget>

namespace editor {

// The program monitor's column of frames beside the picture. It keeps the
// project and position now; the frames it draws arrive with the monitor tools.
class FrameStrip : public QWidget
{
    Q_OBJECT
public:
    explicit FrameStrip(QWidget *parent = nullptr);
    void setProject(const Project &project);
    void setPosition(qint64 frame) { m_position = frame; }
    qint64 position() const { return m_position; }

signals:
    void seekRequested(qint64 timelineFrame);

private:
    qint64 m_position = 0;
    int m_fps = 25;
};

} // namespace editor
