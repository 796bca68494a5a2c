/*
 * Reads typed values out of Qt's JSON objects and makes compact text from them. The readers report
 * no errors: a missing or unusable value becomes a default, and numbers are clamped to their
 * range.
 */
#include "editor/model/documentjson.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace editor::docjson {

namespace {

// A negative zero is written as "-0" but may read back as plain 0, so the text is parsed and
// written once more. A match on "-0.5" or inside a string costs only that extra pass.
QByteArray asRead(const QJsonDocument &doc)
{
    QByteArray text = doc.toJson(QJsonDocument::Compact);
    // Rare enough to pay for reading the text back.
    if (text.contains("-0"))
        text = QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
    return text;
}

} // namespace

QByteArray compactAsRead(const QJsonObject &o)
{
    return asRead(QJsonDocument(o));
}

QByteArray compactAsRead(const QJsonArray &a)
{
    return asRead(QJsonDocument(a));
}

// Fractions and numbers beyond int32 give def, while whole numbers outside lo to hi are clamped:
// with hi 65536, 70000 becomes 65536 but 3000000000 becomes def.
int32_t readInt(const QJsonObject& o, const char* key, int32_t def, int32_t lo, int32_t hi)
{
    const QJsonValue v = member(o, key);
    int32_t out = def;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min()
            && d <= std::numeric_limits<int32_t>::max())
            out = static_cast<int32_t>(d);
    }
    return std::clamp(out, lo, hi);
}

double toDouble(const QJsonValue& v, double def, double lo, double hi)
{
    double d = def;
    if (v.isDouble() && !std::isnan(v.toDouble()))
        d = v.toDouble();
    return std::clamp(d, lo, hi);
}

double readDouble(const QJsonObject& o, const char* key, double def, double lo, double hi)
{
    return toDouble(member(o, key), def, lo, hi);
}

// "12" gives 12, but the number 12 gives 0, as does text too large for 64 bits.
int64_t toInt64(const QJsonValue& v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const qlonglong n = v.toString().toLongLong(&ok, 10);
    if (!ok)
        return 0;
    return std::clamp<int64_t>(n, -FrameLimit, FrameLimit);
}

int64_t readInt64(const QJsonObject& o, const char* key)
{
    return toInt64(member(o, key));
}

QColor readColor(const QJsonObject& o, const char* key, const QColor& def)
{
    const QJsonValue v = member(o, key);
    if (!v.isString())
        return def;
    const QColor c(v.toString());
    // Kept as plain RGB so that a colour compares equal after a round trip.
    return c.isValid() ? c.toRgb() : def;
}

QString argbText(const QColor& c)
{
    return c.toRgb().name(QColor::HexArgb);
}

} // namespace editor::docjson
