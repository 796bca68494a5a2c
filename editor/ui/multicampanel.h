#pragma once

#include <QWidget>

namespace editor {

class Project;

// The cameras of the multi-camera clip under the playhead, each in a cell.
class MulticamPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MulticamPanel(QWidget *parent = nullptr);

    // The clip under the playhead (0 for none) and the frame inside its
    // nested sequence; force takes the project afresh.
    void setClip(const Project &project, int clipId, qint64 frame, bool force);
    int clipId() const { return m_clipId; }
    qint64 frame() const { return m_frame; }
    void setUseProxies(bool on) { m_useProxies = on; }
    bool useProxies() const { return m_useProxies; }

signals:
    void angleChosen(int angle);

private:
    int m_clipId = 0;
    qint64 m_frame = 0;
    bool m_useProxies = true;
};

} // namespace editor
