#pragma once

#include "studio/control/timecode.h"

#include <bitset>

// Reads linear timecode sound back into labels. It learns the bit length
// from the signal (and learns it again after seven intervals in a row out of
// range), so any rate from 24 to 30 frames a second, either polarity and any
// level above the switching threshold decode; frames with a bad sync word or
// impossible digits are dropped. Allocates nothing per sample.
class LtcDecoder
{
public:
    explicit LtcDecoder(int sampleRate = 48000);

    // Back to the state of a new decoder at that rate.
    void reset(int sampleRate = 48000);
    // True when at least one frame was completed within the block.
    bool feed(const float *samples, int count);
    // Slides one bit into the window and takes a frame when the sync word closes it.
    void assembleFrame(bool bit);

    // The last frame completed (not valid before the first).
    Timecode lastFrame() const;
    // The frame rate seen: 0 until the frame numbers first wrap, 30 for drop frame.
    int rate() const { return m_rate; }
    // The bit length learnt, in samples.
    double period() const { return m_period; }

private:
    int m_sampleRate;
    bool m_high = false;
    int m_run = 0;
    double m_period = 0.0;
    int m_errors = 0;
    bool m_halfBit = false;
    std::bitset<80> m_bits; // index 79 is the newest bit
    int m_bitCount = 0;
    Timecode m_last;
    int m_maxFrame = 0;
    int m_rate = 0;
    bool m_frameDone = false;
};
