#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

class QCheckBox;

namespace editor {

// Subtitle tracks and cues of the open sequence.
class SubtitlePanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitlePanel(QWidget *parent = nullptr);
    // Takes the project; without a track of the current id the first track becomes current.
    void rebuildList(const Project &project);
    void setProject(const Project &project) { rebuildList(project); }
    void setPlayhead(qint64 frame) { m_playhead = frame; }
    qint64 playhead() const { return m_playhead; }
    // Makes the track current and asks for the captions again.
    void selectTrack(int trackId);
    // Whether "Show on the program monitor" is on: the current track is drawn over the program.
    bool previewOn() const;
    QCheckBox *previewBox() const { return m_preview; }
    // A "New subtitle" of two seconds at the playhead on the current track,
    // ending where the next cue starts; one edit "Add subtitle".
    void addCue();
    // The id of the track shown and edited; 0 for none.
    int currentTrack = 0;

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);
    void previewChanged();
    void transcribeRequested();

private:
    QCheckBox *m_preview = nullptr;
    Project m_project;
    qint64 m_playhead = 0;
};

} // namespace editor
