#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// Subtitle tracks and cues of the open sequence.
class SubtitlePanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitlePanel(QWidget *parent = nullptr);
    void setProject(const Project &project) { m_tracks = int(project.subtitles.size()); }
    void setPlayhead(qint64 frame) { m_playhead = frame; }
    qint64 playhead() const { return m_playhead; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);
    void previewChanged();
    void transcribeRequested();

private:
    int m_tracks = 0;
    qint64 m_playhead = 0;
};

} // namespace editor
