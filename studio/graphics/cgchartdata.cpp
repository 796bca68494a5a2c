/*
 * Turns the text typed for charts and maps into values. Chart text is cut into entries, each
 * giving a label, a number and perhaps a colour; the other two functions read a single number or a
 * single place. Text that does not fit is skipped or answered with false, and no state is kept but
 * the compiled patterns.
 */
#include "studio/graphics/cgchartdata.h"

#include "studio/graphics/weathermap.h"

#include <QRegularExpression>

namespace {

// A comma counts as a decimal mark, not as grouping: "3,5 %" matches "3,5", which the callers turn
// into 3.5.
const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral("(-?\\d+(?:[.,]\\d+)?)"));
    return re;
}

} // namespace

QList<CgChartItem> cgChartItems(const QString &text, QString *unit)
{
    static const QRegularExpression separator(QStringLiteral("[\n;]"));
    static const QRegularExpression colorPattern(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    QList<CgChartItem> items;
    for (const QString &raw : text.split(separator, Qt::SkipEmptyParts)) {
        QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        CgChartItem item;
        // The colour is cut out before the number is looked for, or the digits of "#102030" could
        // be read as the value.
        const QRegularExpressionMatch c = colorPattern.match(piece);
        if (c.hasMatch()) {
            item.color = QColor::fromString(c.captured(0));
            piece.remove(c.capturedStart(), c.capturedLength());
        }
        // The last colon divides, so a label may hold colons itself: "10:30: 5" gives the label
        // "10:30" and the value 5.
        const qsizetype colon = piece.lastIndexOf(QLatin1Char(':'));
        QString valueText = piece.trimmed();
        if (colon >= 0) {
            item.label = piece.left(colon).trimmed();
            valueText = piece.mid(colon + 1).trimmed();
        }
        const QRegularExpressionMatch n = numberPattern().match(valueText);
        if (!n.hasMatch())
            continue;
        item.value = n.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        if (unit && unit->isEmpty())
            *unit = valueText.mid(n.capturedEnd()).trimmed();
        items.append(item);
    }
    return items;
}

bool cgNumberInText(const QString &text, double *value, int *decimals, QString *rest)
{
    const QRegularExpressionMatch n = numberPattern().match(text);
    if (!n.hasMatch())
        return false;
    QString number = n.captured(1);
    // The match holds at most one mark, so one of the two searches gives -1 and the larger is the
    // position: "3,50" has 2 decimals.
    const qsizetype sep = std::max(number.indexOf(QLatin1Char('.')), number.indexOf(QLatin1Char(',')));
    if (decimals)
        *decimals = sep < 0 ? 0 : int(number.size() - sep - 1);
    if (value)
        *value = number.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    if (rest)
        *rest = text.mid(n.capturedEnd()).trimmed();
    return true;
}

// The place is written only when the answer is true. A city keeps the name as typed, and the map
// may be null, which leaves the world list alone.
bool findCgPlace(const WeatherMap *map, const QString &line, CgPlace *place)
{
    // Coordinates need a point as decimal mark, since the comma parts the pair, as in "Camp (48.2,
    // 16.4)".
    static const QRegularExpression coords(
        QStringLiteral("^(.*)\\(\\s*(-?\\d+(?:\\.\\d+)?)\\s*,\\s*(-?\\d+(?:\\.\\d+)?)\\s*\\)\\s*$"));
    const QString t = line.trimmed();
    const QRegularExpressionMatch m = coords.match(t);
    if (m.hasMatch()) {
        *place = {m.captured(1).trimmed(), m.captured(2).toDouble(), m.captured(3).toDouble()};
        return true;
    }
    const auto world = WeatherMap::byName(QStringLiteral("world"));
    for (const WeatherMap *list : {map, world.get()}) {
        if (!list)
            continue;
        for (const WeatherMap::City &city : list->cities) {
            if (WeatherMap::nameMatches(city, t)) {
                *place = {t, city.latitude, city.longitude};
                return true;
            }
        }
    }
    return false;
}
