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

void SubtitlesPanel::setOnAir(bool on)
{
    m_onAir = on;
    emit changed();
}

void SubtitlesPanel::next()
{
    m_cleared = false;
    m_subtitles.insert(QStringLiteral("current"), current() + 1);
    emit changed();
}

void SubtitlesPanel::clear()
{
    m_cleared = true;
    emit changed();
}
