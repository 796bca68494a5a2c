#pragma once

#include "common/signalmath.h"

#include <array>
#include <vector>

// Loudness of 48 kHz interleaved stereo float in the manner of ITU-R BS.1770
// with the EBU R128 windows: momentary 400 ms, short-term 3 s, gated integrated.
class LoudnessMeter
{
public:
    LoudnessMeter();
    void reset();
    void push(const float *samples, int frames);
    double momentary() const;
    double shortTerm() const;
    double integrated() const;
    // Highest absolute value of the 4x interpolated signal so far.
    float truePeak() const { return m_truePeak; }

private:
    double meanOfLast(int blocks) const;

    std::array<KWeighting, 2> m_weighting;
    double m_energy = 0;
    int m_count = 0;
    std::array<double, 30> m_ring {};
    int m_filled = 0;
    int m_writeIndex = 0;
    std::vector<double> m_gatingBlocks;
    float m_truePeak = 0;
    std::array<float, 8> m_history {}; // last four frames of both channels
};

// 20 log10(x); -100 at or below 0.000001.
double amplitudeToDb(float x);
