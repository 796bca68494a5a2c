/*
 * Holds the playhead, the last recorded frame and the playing flag as they are handed in; the
 * setters just store, without a signal or a repaint.
 */
#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The 3D panel: layers, camera and live steering.
class ThreeDPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ThreeDPanel(QWidget *parent = nullptr);
    void setState(const Project &project, const QSet<int32_t> &selection, qint64 playhead)
    {
        m_playhead = playhead;
        Q_UNUSED(project)
        Q_UNUSED(selection)
    }
    void recordFrame(qint64 frame) { m_recorded = frame; }
    void setPlaying(bool playing) { m_playing = playing; }
    qint64 recordedFrame() const { return m_recorded; }
    bool playing() const { return m_playing; }

signals:
    void edit(const editor::Project &project, const QString &what, const QString &mergeKey);
    void message(const QString &text);
    void playRequested(bool play);

private:
    qint64 m_playhead = 0;
    // -1 until a frame has been recorded, so frame 0 can be told from none.
    qint64 m_recorded = -1;
    bool m_playing = false;
};

} // namespace editor
