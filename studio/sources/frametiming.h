#pragma once

#include <QtGlobal>

// Running picture-interval figures of one input, as the diagnostics show them.
struct FrameTiming
{
    // Gaps at or above this are a restart, not missed pictures.
    static constexpr qint64 kGapLimitMs = 2000;

    qint64 lastMs = -1;
    double meanInterval = 0; // ms
    double jitterMs = 0;
    int frames = 0;          // since the last read
    int missed = 0;          // since the last read

    void onPicture(qint64 nowMs);
    double measuredRate() const { return meanInterval > 0 ? 1000.0 / meanInterval : 0.0; }
};
