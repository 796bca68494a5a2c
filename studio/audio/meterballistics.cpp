/*
 * Turns successive linear values into meter, peak and clip lamp movement, and maps a value to lit
 * segments on a 60 dB scale.
 */
#include "studio/audio/meterballistics.h"

#include <algorithm>
#include <cmath>

void MeterBallistics::update(float v)
{
    level = std::max(level * kRelease, v);
    if (v >= peak) {
        peak = v;
        peakHold = kPeakHoldUpdates;
    } else {
        if (peakHold > 0)
            --peakHold;
        // A peak of 0.5 holds for 29 quieter updates and falls on the 30th, to 0.45.
        if (peakHold <= 0)
            peak *= kPeakFall;
    }
    if (v >= kClipLevel)
        clip = kClipUpdates;
    else if (clip > 0)
        --clip;
}

double meterFraction(double linear)
{
    // The negated test also sends NaN to 0.
    if (!(linear > 0))
        return 0;
    return std::clamp((20.0 * std::log10(linear) + 60.0) / 60.0, 0.0, 1.0);
}

int meterSegmentCount(int height)
{
    return std::max(1, (height - 20) / 3);
}

int meterLitSegments(int segments, double linear)
{
    return int(std::lround(segments * meterFraction(linear)));
}
