#pragma once

#include <QString>

#include <algorithm>

// "hh:mm:ss" of a running time; hours do not wrap, a negative time reads 00:00:00.
inline QString elapsedClockText(qint64 ms)
{
    const qint64 s = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
