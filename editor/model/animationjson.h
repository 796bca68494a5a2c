#pragma once

// Tolerant readers of single JSON values for the clip effects document and the
// sound settings: a value of the wrong type gives the caller's fallback.

#include <QColor>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace editor::json {

inline double number(const QJsonValue& v, double fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    return std::isnan(d) ? fallback : d;
}

inline double clampedNumber(const QJsonValue& v, double fallback, double lo, double hi)
{
    return std::clamp(number(v, fallback), lo, hi);
}

// A whole number that fits 32 bits, else the fallback.
inline int integer(const QJsonValue& v, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return fallback;
    return int(d);
}

inline int clampedInteger(const QJsonValue& v, int fallback, int lo, int hi)
{
    return std::clamp(integer(v, fallback), lo, hi);
}

inline bool boolean(const QJsonValue& v, bool fallback) { return v.isBool() ? v.toBool() : fallback; }

inline QString string(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

// 64-bit values travel as decimal strings; anything else is frame 0.
inline int64_t frame(const QJsonValue& v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const qlonglong f = v.toString().toLongLong(&ok, 10);
    return ok ? f : 0;
}

inline QColor color(const QJsonValue& v)
{
    if (!v.isString())
        return QColor();
    const QColor c = QColor::fromString(v.toString());
    return c.isValid() ? c : QColor();
}

} // namespace editor::json
