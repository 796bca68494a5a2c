/*
 * Turns a weather board's JSON text into a WeatherBoard value and back, supplies its translated
 * names and labels, and registers the source kind that draws it. The text travels in a source's
 * path: the draw callback parses it with fromJson, keeps the result per thread and paints from
 * that. Parsing is tolerant, so wrong types fall back to defaults, indexes are clamped to their
 * tables, and unreadable text gives the sample board. Headings, dates and day names left blank
 * stay blank in the board and are filled in only when a label is asked for, so they follow the
 * current language and day.
 */
#include "studio/graphics/weatherboard.h"

#include "common/uilocale.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/model/scene.h"
#include "studio/model/sourcekind.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The position in this table is the number stored in documents, so reordering entries changes what
// saved boards show. A new entry also needs the upper limit in condition() raised, or its index is
// clamped back to 9.
const char *const kConditionNames[] = {
    QT_TRANSLATE_NOOP("Weather", "Sunny"),   QT_TRANSLATE_NOOP("Weather", "Partly cloudy"),
    QT_TRANSLATE_NOOP("Weather", "Cloudy"),  QT_TRANSLATE_NOOP("Weather", "Rain"),
    QT_TRANSLATE_NOOP("Weather", "Showers"), QT_TRANSLATE_NOOP("Weather", "Thunderstorm"),
    QT_TRANSLATE_NOOP("Weather", "Snow"),    QT_TRANSLATE_NOOP("Weather", "Fog"),
    QT_TRANSLATE_NOOP("Weather", "Windy"),   QT_TRANSLATE_NOOP("Weather", "Clear night"),
};
// Indexed by the board's layout, which fromJson clamps to 0..3; the two must change together.
const char *const kLayoutNames[] = {
    QT_TRANSLATE_NOOP("Weather", "Whole board"),
    QT_TRANSLATE_NOOP("Weather", "Strip at the foot"),
    QT_TRANSLATE_NOOP("Weather", "Box in the corner"),
    QT_TRANSLATE_NOOP("Weather", "Map"),
};
const char *const kBackgroundNames[] = {
    QT_TRANSLATE_NOOP("Weather", "Sky of the weather"),
    QT_TRANSLATE_NOOP("Weather", "Dark studio"),
    QT_TRANSLATE_NOOP("Weather", "Over the picture"),
};
const char *const kPartNames[] = {
    QT_TRANSLATE_NOOP("Weather", "Morning"),
    QT_TRANSLATE_NOOP("Weather", "Afternoon"),
    QT_TRANSLATE_NOOP("Weather", "Evening"),
};

// N is deduced from the array, so the clamp follows the table's length: with the three part names,
// index 7 gives entry 2 and -1 gives entry 0. The tables hold only marked source strings;
// translating here, on each call, lets a language change take effect.
template <std::size_t N>
QString tableName(const char *const (&table)[N], int index)
{
    return QCoreApplication::translate("Weather", table[std::clamp(index, 0, int(N) - 1)]);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Weather", text);
}

// A whole 32-bit number, else the default.
int whole(const QJsonObject &o, const char *key, int fallback)
{
    // A missing key yields an undefined value, which is not a number and so takes the fallback
    // too.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. 21.0 passes as 21, while 21.5 takes the fallback rather than being rounded.
    if (d != std::floor(d) || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return fallback;
    return int(d);
}

int condition(const QJsonObject &o)
{
    // A number outside the table moves to the nearest end, 12 becoming 9, but a missing or
    // fractional one becomes 0.
    return std::clamp(whole(o, "condition", 0), 0, 9);
}

bool flag(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QString firstUpper(QString s)
{
    // Some locales write day names in lower case, as French does with "lundi"; the label then
    // starts with "Lundi". The check keeps at(0) off an empty string.
    if (!s.isEmpty())
        s[0] = s.at(0).toUpper();
    return s;
}

} // namespace

QString weatherConditionName(int index)
{
    return tableName(kConditionNames, index);
}

QString weatherLayoutName(int index)
{
    return tableName(kLayoutNames, index);
}

QString weatherBackgroundName(int index)
{
    return tableName(kBackgroundNames, index);
}

QString weatherPartName(int index)
{
    return tableName(kPartNames, index);
}

QString weatherDayName(int k, bool shortForm)
{
    // Forecast days start tomorrow: k = 0 is one day ahead and k = 4 is five, counted from the
    // local date at the time of the call.
    const QDate day = QDate::currentDate().addDays(k + 1);
    return firstUpper(
        uiLocale().standaloneDayName(day.dayOfWeek(), shortForm ? QLocale::ShortFormat : QLocale::LongFormat));
}

WeatherBoard::City WeatherBoard::newCity(const QString &name)
{
    City c;
    c.name = name;
    c.parts = {Part{1, 18}, Part{0, 26}, Part{9, 19}};
    // Empty day names make dayLabel use the real weekday, so the sample never shows a stale day.
    c.forecast = {Day{{}, 1, 26, 14}, Day{{}, 4, 22, 13}, Day{{}, 0, 25, 12}, Day{{}, 2, 21, 11}, Day{{}, 0, 24, 12}};
    return c;
}

WeatherBoard WeatherBoard::makeDefault()
{
    WeatherBoard board;
    City yerevan = newCity(tr("Yerevan"));
    City gyumri = newCity(tr("Gyumri"));
    gyumri.condition = 2;
    gyumri.temperature = 17;
    gyumri.high = 19;
    gyumri.low = 8;
    gyumri.wind = 18;
    gyumri.parts = {Part{7, 10}, Part{2, 18}, Part{3, 13}};
    City vanadzor = newCity(tr("Vanadzor"));
    vanadzor.condition = 4;
    vanadzor.temperature = 19;
    vanadzor.high = 21;
    vanadzor.low = 10;
    vanadzor.humidity = 72;
    vanadzor.parts = {Part{2, 12}, Part{4, 20}, Part{3, 14}};
    board.cities = {yerevan, gyumri, vanadzor};
    return board;
}

WeatherBoard::City WeatherBoard::cityFromJson(const QJsonObject &o)
{
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue city = o.value(QLatin1String("city"));
    // A string under "name" wins even when empty; "city" is tried only when "name" is missing or
    // not a string.
    City c = newCity(name.isString() ? name.toString() : city.isString() ? city.toString() : QString());
    c.condition = condition(o);
    // These fields fall back to 0, not to the sample values newCity has just set.
    c.temperature = whole(o, "temperature", 0);
    c.high = whole(o, "high", 0);
    c.low = whole(o, "low", 0);
    c.humidity = whole(o, "humidity", 0);
    c.wind = whole(o, "wind", 0);
    const QJsonArray parts = o.value(QLatin1String("parts")).toArray();
    // Entries past the end of the array keep newCity's samples: with one part given, parts[1]
    // stays {0, 26} and parts[2] stays {9, 19}. An entry that is present but lacks a temperature
    // gets 0.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        const QJsonObject p = parts.at(i).toObject();
        c.parts[i] = Part{condition(p), whole(p, "temperature", 0)};
    }
    const QJsonArray days = o.value(QLatin1String("forecast")).toArray();
    for (int i = 0; i < 5 && i < days.size(); ++i) {
        const QJsonObject d = days.at(i).toObject();
        c.forecast[i] = Day{text(d, "name"), condition(d), whole(d, "high", 0), whole(d, "low", 0)};
    }
    return c;
}

WeatherBoard WeatherBoard::fromJson(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    const QJsonObject root = error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
    // Parse errors, a non-object document and a plain {} all end here, so empty text also yields
    // the sample board.
    if (root.isEmpty())
        return makeDefault();
    WeatherBoard b;
    b.layout = std::clamp(whole(root, "layout", 0), 0, 3);
    b.background = std::clamp(whole(root, "background", 0), 0, 2);
    b.heading = text(root, "heading");
    b.date = text(root, "date");
    b.fahrenheit = flag(root, "fahrenheit", false);
    b.days = std::clamp(whole(root, "days", 4), 0, 5);
    b.showParts = flag(root, "showParts", true);
    // Out-of-range values are clamped, 1 to 2 and 1000 to 600, while a missing or fractional value
    // gives 8.
    b.seconds = std::clamp(whole(root, "seconds", 8), 2, 600);
    const QString accent = text(root, "accent");
    // An absent or unknown colour leaves the board's own default accent in place.
    if (QColor::isValidColor(accent))
        b.accent = QColor(accent);
    if (root.contains(QLatin1String("map")))
        b.map = text(root, "map");
    // Without a "cities" key the root object itself is read as a single city, its fields lying
    // beside the board's. An empty "cities" array gives a board with no cities.
    if (root.contains(QLatin1String("cities"))) {
        for (const QJsonValue &v : root.value(QLatin1String("cities")).toArray())
            b.cities.append(cityFromJson(v.toObject()));
    } else {
        b.cities.append(cityFromJson(root));
    }
    return b;
}

QString WeatherBoard::toJson() const
{
    QJsonArray list;
    for (const City &c : cities) {
        QJsonArray parts;
        for (const Part &p : c.parts)
            parts.append(QJsonObject{{QStringLiteral("condition"), p.condition},
                                     {QStringLiteral("temperature"), p.temperature}});
        // This local list hides the member days, the number of forecast days, which the outer
        // object writes below.
        QJsonArray days;
        for (const Day &d : c.forecast)
            days.append(QJsonObject{{QStringLiteral("condition"), d.condition},
                                    {QStringLiteral("high"), d.high},
                                    {QStringLiteral("low"), d.low},
                                    {QStringLiteral("name"), d.name}});
        list.append(QJsonObject{{QStringLiteral("condition"), c.condition},
                                {QStringLiteral("forecast"), days},
                                {QStringLiteral("high"), c.high},
                                {QStringLiteral("humidity"), c.humidity},
                                {QStringLiteral("low"), c.low},
                                {QStringLiteral("name"), c.name},
                                {QStringLiteral("parts"), parts},
                                {QStringLiteral("temperature"), c.temperature},
                                {QStringLiteral("wind"), c.wind}});
    }
    // QJsonObject keeps its keys sorted, so equal boards give identical text. The accent is
    // written as #rrggbb, without alpha.
    const QJsonObject o{{QStringLiteral("accent"), accent.name(QColor::HexRgb)},
                        {QStringLiteral("background"), background},
                        {QStringLiteral("cities"), list},
                        {QStringLiteral("date"), date},
                        {QStringLiteral("days"), days},
                        {QStringLiteral("fahrenheit"), fahrenheit},
                        {QStringLiteral("heading"), heading},
                        {QStringLiteral("layout"), layout},
                        {QStringLiteral("map"), map},
                        {QStringLiteral("seconds"), seconds},
                        {QStringLiteral("showParts"), showParts}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString WeatherBoard::headingText() const
{
    const QString h = heading.trimmed();
    return h.isEmpty() ? tr("WEATHER") : h;
}

QString WeatherBoard::dateText() const
{
    const QString d = date.trimmed();
    if (!d.isEmpty())
        return d;
    return firstUpper(uiLocale().toString(QDate::currentDate(), QStringLiteral("dddd, d MMMM")));
}

QString WeatherBoard::dayLabel(const City &city, int k, bool shortForm)
{
    // An index outside the five stored days skips the lookup and still gets a weekday name.
    if (k >= 0 && k < 5) {
        const QString name = city.forecast[k].name.trimmed();
        if (!name.isEmpty())
            return name;
    }
    return weatherDayName(k, shortForm);
}

void registerWeatherKind()
{
    // The kind's description is taken as a copy, given its draw function, and only then added to
    // the registry.
    SourceKindInfo info = weatherKind();
    info.draw = [](Compositor &, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                   qint64 time) {
        // A board's text changes only on an edit, so it is read once per text (and language, which
        // names the sample board of an unreadable text) and thread.
        thread_local QString readText, readLanguage;
        thread_local WeatherBoard read = WeatherBoard::fromJson(QString());
        const QCoreApplication *app = QCoreApplication::instance();
        const QString language = app ? app->property("uiLanguage").toString() : QString();
        // Both keys are stored after the parse, so later frames with the same text and language
        // skip it. Sources with different boards drawn in turn on one thread replace each other's
        // entry, as only one board is kept.
        if (source.path != readText || language != readLanguage) {
            read = WeatherBoard::fromJson(source.path);
            readText = source.path;
            readLanguage = language;
        }
        read.paint(painter, QRectF(rect), time, -1);
    };
    SourceKinds::add(info);
}
