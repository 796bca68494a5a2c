#include "studio/control/timecode.h"

namespace {
constexpr qint64 kDropTenMinutes = 17982; // frames in ten minutes of 29.97 drop frame
constexpr qint64 kDropMinute = 1798;      // frames in a minute that skips two labels
} // namespace

Timecode Timecode::fromFrameCount(qint64 count, int rate, bool dropFrame)
{
    const qint64 nominal = dropFrame ? 30 : qMax(1, rate);
    const qint64 day = nominal * 86400;
    qint64 c = count;
    if (dropFrame && c >= 0) {
        const qint64 rest = c % kDropTenMinutes;
        c += 18 * (c / kDropTenMinutes) + (rest < 2 ? 0 : 2 * ((rest - 2) / kDropMinute));
    }
    c = ((c % day) + day) % day;
    Timecode t;
    t.frames = int(c % nominal);
    const qint64 s = c / nominal;
    t.seconds = int(s % 60);
    t.minutes = int((s / 60) % 60);
    t.hours = int((s / 3600) % 24);
    t.dropFrame = dropFrame;
    t.valid = true;
    return t;
}

qint64 Timecode::toFrameCount(int rate) const
{
    const qint64 m = qint64(hours) * 60 + minutes;
    qint64 count = (m * 60 + seconds) * (dropFrame ? 30 : rate) + frames;
    if (dropFrame)
        count -= 2 * (m - m / 10);
    return count;
}

QString Timecode::toString() const
{
    if (!valid)
        return QStringLiteral("--:--:--:--");
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(dropFrame ? QLatin1Char(';') : QLatin1Char(':'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}
