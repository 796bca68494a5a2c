#include "studio/graphics/introitem.h"

#include "common/keptaside.h"
#include "common/logevent.h"
#include "studio/model/settingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kItemsKey = QStringLiteral("intro/items");
const QString kMadeKey = QStringLiteral("intro/made");

QString tr(const char *text)
{
    return QCoreApplication::translate("IntroWindow", text);
}

// Only whole JSON numbers count as integers.
std::optional<int> whole(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return std::nullopt;
    return int(d);
}

std::optional<bool> flag(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

void readColor(const QJsonObject &o, const char *key, QColor &color)
{
    const QColor c = QColor::fromString(o.value(QLatin1String(key)).toString());
    if (c.isValid())
        color = c;
}

QString textOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// The bytes of a list that could not be read go to a dated file beside the
// database before the first save replaces them.
void keepAside(const QByteArray &stored, const QString &folder)
{
    const QString kept = ::keepAside(folder, QStringLiteral("intro-items"), QStringLiteral("txt"),
                                     QDateTime::currentDateTime(), stored);
    logEvent(LogLevel::Warning, QStringLiteral("studio"),
             !kept.isEmpty()
                 ? tr("The stored intro list could not be read; it was kept in %1.").arg(QDir::toNativeSeparators(kept))
                 : tr("The stored intro list could not be read, nor kept in %1.").arg(QDir::toNativeSeparators(folder)));
}

} // namespace

QJsonObject IntroItem::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind == Kind::Outro ? QStringLiteral("outro") : QStringLiteral("intro")},
        {QStringLiteral("style"), style},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("bg"), bg.name()},
        {QStringLiteral("bg2"), bg2.name()},
        {QStringLiteral("accent"), accent.name()},
        {QStringLiteral("text"), this->text.name()},
        {QStringLiteral("logo"), logo},
        {QStringLiteral("image"), image},
        {QStringLiteral("media"), media},
        {QStringLiteral("ms"), ms},
        {QStringLiteral("hold"), hold},
        {QStringLiteral("quiet"), quiet},
        {QStringLiteral("after"), after},
    };
}

IntroItem IntroItem::fromJson(const QJsonObject &o)
{
    IntroItem item;
    item.name = textOf(o, "name");
    item.kind = o.value(QLatin1String("kind")).toString() == QLatin1String("outro") ? Kind::Outro : Kind::Intro;
    item.style = std::clamp(whole(o, "style").value_or(0), 0, kLastStyle);
    item.title = textOf(o, "title");
    item.subtitle = textOf(o, "subtitle");
    readColor(o, "bg", item.bg);
    readColor(o, "bg2", item.bg2);
    readColor(o, "accent", item.accent);
    readColor(o, "text", item.text);
    item.logo = textOf(o, "logo");
    item.image = textOf(o, "image");
    item.media = textOf(o, "media");
    item.ms = std::clamp(whole(o, "ms").value_or(6000), kShortestMs, kLongestMs);
    const bool outro = item.kind == Kind::Outro;
    item.hold = flag(o, "hold").value_or(outro);
    item.quiet = flag(o, "quiet").value_or(true);
    item.after = std::clamp(whole(o, "after").value_or(outro ? 0 : 2), 0, kLastAfter);
    return item;
}

QList<IntroItem> IntroItem::loadList(SettingsStore &settings, const QString &folder)
{
    const QByteArray stored = settings.setting(kItemsKey).toByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(stored);
    if (!stored.trimmed().isEmpty() && !doc.isArray())
        keepAside(stored, folder);
    QList<IntroItem> items;
    for (const QJsonValue &v : doc.array())
        items.append(fromJson(v.toObject()));
    if (items.isEmpty() && !settings.setting(kMadeKey).toBool()) {
        IntroItem opening;
        opening.name = tr("Opening");
        opening.title = tr("We are live");
        opening.subtitle = tr("The show starts now");
        IntroItem closing;
        closing.name = tr("Closing");
        closing.kind = Kind::Outro;
        closing.style = 2;
        closing.title = tr("Thank you for watching");
        closing.subtitle = tr("See you next time");
        closing.bg = QColor(0x12, 0x12, 0x16);
        closing.bg2 = QColor(0x3C, 0x14, 0x18);
        closing.accent = QColor(0xC6, 0x28, 0x28);
        closing.hold = true;
        items = {opening, closing};
        settings.setSetting(kMadeKey, true);
        saveList(settings, items);
    }
    return items;
}

void IntroItem::saveList(SettingsStore &settings, const QList<IntroItem> &items)
{
    QJsonArray list;
    for (const IntroItem &item : items)
        list.append(item.toJson());
    settings.setSetting(kItemsKey, QJsonDocument(list).toJson(QJsonDocument::Compact));
}
