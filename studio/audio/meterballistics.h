#pragma once

// The ballistics of one side of a peak meter, one update per 50 ms tick:
// fast attack with a 0.8 release, a peak held 30 updates then falling by 0.9,
// and a clip lamp lit for 60 updates after a value at or above 0.989.
struct MeterBallistics
{
    static constexpr float kRelease = 0.8f;
    static constexpr int kPeakHoldUpdates = 30;
    static constexpr float kPeakFall = 0.9f;
    static constexpr float kClipLevel = 0.989f;
    static constexpr int kClipUpdates = 60;

    float level = 0;
    float peak = 0;
    int peakHold = 0;
    int clip = 0;

    void update(float v);
    bool clipLit() const { return clip > 0; }
};

// Where a linear value stands on the meter's scale: -60 dBFS is 0, 0 dBFS is 1.
double meterFraction(double linear);
// Segments of one bar for a meter of that height, at least 1.
int meterSegmentCount(int height);
// How many of c segments a linear value lights.
int meterLitSegments(int segments, double linear);
