#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <limits>

// Tolerant readers of project-document members: an absent member, or one of
// another JSON type, gives the default; numbers are clamped to their ranges.
namespace editor::docjson {

// 64-bit frame values are kept within +-(2^61 - 1) so that a start plus a
// length can never overflow.
constexpr int64_t FrameLimit = 2305843009213693951LL;

inline QJsonValue member(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key));
}

inline QString readString(const QJsonObject& o, const char* key, const QString& def = {})
{
    const QJsonValue v = member(o, key);
    return v.isString() ? v.toString() : def;
}

inline bool readBool(const QJsonObject& o, const char* key, bool def = false)
{
    const QJsonValue v = member(o, key);
    return v.isBool() ? v.toBool() : def;
}

// A whole number within the signed 32-bit range, else the default; then clamped.
int32_t readInt(const QJsonObject& o, const char* key, int32_t def,
                int32_t lo = std::numeric_limits<int32_t>::min(),
                int32_t hi = std::numeric_limits<int32_t>::max());

// A number (not NaN), else the default; then clamped.
double readDouble(const QJsonObject& o, const char* key, double def,
                  double lo = -std::numeric_limits<double>::max(),
                  double hi = std::numeric_limits<double>::max());
double toDouble(const QJsonValue& v, double def, double lo, double hi);

// A decimal string, else 0 (whatever the default elsewhere); clamped to FrameLimit.
int64_t readInt64(const QJsonObject& o, const char* key);
int64_t toInt64(const QJsonValue& v);
inline QString int64Text(int64_t v) { return QString::number(v); }

inline QJsonObject readObject(const QJsonObject& o, const char* key)
{
    return member(o, key).toObject();
}

inline QJsonArray readArray(const QJsonObject& o, const char* key)
{
    return member(o, key).toArray();
}

// Compact text of a value as a reader of the document sees it: Qt reads a
// written "-0" back as the whole number 0, every other value as written.
QByteArray compactAsRead(const QJsonObject &o);
QByteArray compactAsRead(const QJsonArray &a);

// Any colour text; a string that names no colour gives the default.
QColor readColor(const QJsonObject& o, const char* key, const QColor& def);
// "#" and eight lowercase hexadecimal digits: alpha, red, green, blue.
QString argbText(const QColor& c);

} // namespace editor::docjson
