#include "studio/graphics/subtitlespanel.h"

SubtitlesPanel::SubtitlesPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subtitlespanel"));
}

void SubtitlesPanel::load(const QJsonObject &subtitles)
{
    m_subtitles = subtitles;
}
