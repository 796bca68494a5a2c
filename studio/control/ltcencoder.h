#pragma once

#include "studio/control/timecode.h"

#include <bitset>
#include <vector>

// Turns timecode labels into linear timecode sound: 80-bit frames in
// biphase mark, the level changing at every bit boundary and in the middle
// of every 1 bit. The fraction of a sample is carried from one half bit to
// the next, so a frame lasts on average exactly sampleRate / fps samples.
class LtcEncoder
{
public:
    explicit LtcEncoder(int sampleRate = 48000, double fps = 25.0);

    int sampleRate() const { return m_sampleRate; }
    double fps() const { return m_fps; }
    float level() const { return m_level; }

    // The 80 bits of one frame in sending order, with the polarity
    // correction bit set so that every frame has an even number of 0 bits.
    static std::bitset<80> frameBits(const Timecode &timecode, double fps);
    // Appends one frame of samples of peak amplitude to samples.
    void encodeFrame(const Timecode &timecode, std::vector<float> &samples, float amplitude);

private:
    int m_sampleRate;
    double m_fps;
    double m_phase = 0.0;
    float m_level = 1.0f;
};
