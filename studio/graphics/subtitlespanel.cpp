#include "studio/graphics/subtitlespanel.h"

#include "studio/engine/compositorhooks.h"

#include <QCoreApplication>
#include <QJsonArray>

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

void SubtitlesPanel::setText(const QString &text, const QString &fileName)
{
    m_subtitles.insert(QStringLiteral("text"), text);
    m_subtitles.insert(QStringLiteral("file"), fileName);
    emit changed();
}

void SubtitlesPanel::setFollow(int mode, const QString &captureId)
{
    m_subtitles.insert(QStringLiteral("follow"), captureId);
    m_subtitles.insert(QStringLiteral("mode"), mode);
    emit changed();
}

void SubtitlesPanel::start()
{
    m_started = true;
    emit changed();
}

void SubtitlesPanel::setDesign(int design)
{
    if (design < 0 || design >= kDesignCount)
        return;
    m_subtitles.insert(QStringLiteral("design"), design);
    emit changed();
}

QString SubtitlesPanel::currentText() const
{
    const QJsonArray lines = m_subtitles.value(QStringLiteral("lines")).toArray();
    const int i = current();
    if (m_cleared || i < 0 || i >= lines.size())
        return {};
    return lines.at(i).toString();
}

Source SubtitlesPanel::overlaySource() const
{
    Source s;
    s.id = kOverlayId;
    s.kind = int(SourceKind::Subtitles);
    s.name = QCoreApplication::translate("SubtitlesPanel", "Subtitles");
    s.visible = m_onAir;
    const QString look = m_subtitles.value(QStringLiteral("look")).toString();
    s.path = look.isEmpty() ? SubtitleLook().key() : SubtitleLook::parse(look).key();
    return s;
}
