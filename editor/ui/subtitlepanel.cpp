/*
 * Holds its own copy of the project, adds cues to the current track and carries the switch for the
 * caption preview. An edit is made on a copy and sent out whole through changed, while a new track
 * choice or a flipped switch only sends previewChanged.
 */
#include "editor/ui/subtitlepanel.h"

#include <QCheckBox>
#include <algorithm>
#include <QVBoxLayout>

namespace editor {

SubtitlePanel::SubtitlePanel(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    m_preview = new QCheckBox(tr("Show on the program monitor"), this);
    m_preview->setObjectName(QStringLiteral("subtitlePreview"));
    m_preview->setChecked(true);
    m_preview->setToolTip(tr("Live caption preview: the chosen track is drawn over the program as it plays"));
    column->addWidget(m_preview);
    column->addStretch(1);
    connect(m_preview, &QCheckBox::toggled, this, [this] { emit previewChanged(); });
}

void SubtitlePanel::rebuildList(const Project &project)
{
    m_project = project;
    const bool known = std::any_of(project.subtitles.cbegin(), project.subtitles.cend(),
                                   [this](const SubtitleTrack &t) { return t.id == currentTrack; });
    // With no tracks the old id stays, and addCue() then finds no track and does nothing.
    if (!known && !project.subtitles.isEmpty())
        currentTrack = project.subtitles.constFirst().id;
}

void SubtitlePanel::addCue()
{
    Project copy = m_project;
    auto track = std::find_if(copy.subtitles.begin(), copy.subtitles.end(),
                              [this](const SubtitleTrack &t) { return t.id == currentTrack; });
    if (track == copy.subtitles.end())
        return;
    const qint64 start = std::max<qint64>(0, m_playhead);
    qint64 end = start + 2 * qint64(copy.fps);
    // At 25 fps a cue at frame 100 would end at 150; a neighbour starting at 120 cuts it to 120.
    // One starting exactly at 100 does not count.
    for (const SubtitleCue &cue : std::as_const(track->cues)) {
        if (cue.start > start)
            end = std::min<qint64>(end, cue.start);
    }
    track->cues.append({start, std::max(end, start + 1), tr("New subtitle"), -1});
    track->sortCues();
    // Stored before the signal, so another cue added right away builds on this one.
    m_project = copy;
    emit changed(copy, tr("Add subtitle"), QString());
}

void SubtitlePanel::selectTrack(int trackId)
{
    currentTrack = trackId;
    emit previewChanged();
}

bool SubtitlePanel::previewOn() const
{
    return m_preview->isChecked();
}

} // namespace editor
