/*
 * Works out what a timer shows from the frame context alone: a length is parsed from the item's
 * text, set against the time on air and turned into digits, a fraction and a finished flag.
 * Nothing is kept between calls, so equal contexts give equal results.
 */
#include "studio/engine/gfx/gfxtimerclock.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBlinkPeriodMs = 900;
constexpr double kBlinkOnMs = 520;
constexpr double kBlinkDim = 0.25;
constexpr double kPresenceMs = 650;

} // namespace

double parseGfxDuration(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const QStringList pieces = trimmed.split(QLatin1Char(':'));
    if (pieces.size() > 3)
        return 0;
    double total = 0;
    for (const QString &piece : pieces) {
        bool ok = false;
        const double v = piece.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return 0;
        // Each further field lifts the earlier ones by a factor of 60: "1:02:03" runs through 1,
        // 62 and 3723.
        total = total * 60 + v;
    }
    return total;
}

QString gfxClockText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    const QLatin1Char zero('0');
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m, 2, 10, zero).arg(s, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, zero).arg(s, 2, 10, zero);
}

GfxTimerState gfxTimerState(const GfxPaintContext &c)
{
    GfxTimerState state;
    const double total = parseGfxDuration(c.item->text2);
    const double elapsed = std::max(c.timeMs, 0.0) / 1000;
    if (total > 0) {
        const double remaining = std::max(total - elapsed, 0.0);
        // Rounded up, so 0.2 s left still reads 00:01, and 00:00 comes up only together with the
        // finished flag.
        state.text = gfxClockText(qint64(std::ceil(remaining)));
        state.finished = remaining <= 0;
        state.fraction = remaining / total;
    } else {
        state.text = gfxClockText(qint64(std::floor(elapsed)));
        state.fraction = std::fmod(elapsed, 60.0) / 60;
    }
    return state;
}

double gfxBlinkFactor(const GfxTimerState &state, double timeMs)
{
    return state.finished && std::fmod(std::max(timeMs, 0.0), kBlinkPeriodMs) >= kBlinkOnMs ? kBlinkDim : 1.0;
}

double gfxPresence(const GfxPaintContext &c)
{
    // The factors are multiplied, so an exit that begins during the entrance fades from the level
    // reached so far.
    return easeOutCubic(c.timeMs / kPresenceMs) * (1 - easeInOutCubic(c.exitProgress));
}
