#include "editor/ui/subtitlepanel.h"

#include <QCheckBox>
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
    m_tracks = int(project.subtitles.size());
    const bool known = std::any_of(project.subtitles.cbegin(), project.subtitles.cend(),
                                   [this](const SubtitleTrack &t) { return t.id == currentTrack; });
    if (!known && !project.subtitles.isEmpty())
        currentTrack = project.subtitles.constFirst().id;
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
