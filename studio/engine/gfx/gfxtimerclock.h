#pragma once

#include <QString>

struct GfxPaintContext;

// The clock of a timer design at the context's time on air.
struct GfxTimerState
{
    QString text;        // "mm:ss", or "h:mm:ss" from one hour
    double fraction = 0; // countdown: remaining share 1..0; count-up: share of the current minute
    bool finished = false;
};

// Seconds of "ss", "mm:ss" or "h:mm:ss" (fractions allowed); 0 for anything else.
double parseGfxDuration(const QString &text);
// Whole seconds as "05:00", "59:59", "1:00:00".
QString gfxClockText(qint64 seconds);
// Counts down from the item's second text, or up from 00:00 when that reads as no length.
GfxTimerState gfxTimerState(const GfxPaintContext &c);
// Finished digits dim to a quarter for the last 380 ms of every 900 ms.
double gfxBlinkFactor(const GfxTimerState &state, double timeMs);
// Visibility of a whole-picture design: in over 650 ms, out with the exit.
double gfxPresence(const GfxPaintContext &c);
