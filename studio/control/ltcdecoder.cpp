#include "studio/control/ltcdecoder.h"

#include <algorithm>

namespace {
constexpr float kThreshold = 0.02f;      // levels in between never switch
constexpr double kStartBitRate = 2200.0; // between the bit rates of 25 and 30 frames a second
constexpr int kErrorsBeforeRelearn = 6;
constexpr quint16 kSyncWord = 0b0011111111111101; // bit 64 first, read as the top bit here

int field(const std::bitset<80> &bits, int first, int width)
{
    int v = 0;
    for (int i = 0; i < width; ++i)
        v |= int(bits[first + i]) << i;
    return v;
}
} // namespace

LtcDecoder::LtcDecoder(int sampleRate)
    : m_sampleRate(sampleRate)
{
}

void LtcDecoder::reset(int sampleRate)
{
    *this = LtcDecoder(sampleRate);
}

bool LtcDecoder::feed(const float *samples, int count)
{
    if (m_period <= 0)
        m_period = m_sampleRate / kStartBitRate;
    m_frameDone = false;
    for (int i = 0; i < count; ++i) {
        ++m_run;
        const float x = samples[i];
        if (m_high ? x >= -kThreshold : x <= kThreshold)
            continue;
        m_high = !m_high;
        const int c = m_run;
        m_run = 0;
        if (c > 1.5 * m_period || c < 0.3 * m_period) {
            m_halfBit = false;
            if (++m_errors > kErrorsBeforeRelearn) {
                m_period = c > m_period ? c : 2.0 * c;
                m_errors = 0;
            }
            continue;
        }
        m_errors = 0;
        if (c > 0.75 * m_period) {
            m_halfBit = false;
            m_period += 0.1 * (c - m_period);
            assembleFrame(false);
        } else {
            m_period += 0.1 * (2.0 * c - m_period);
            if (m_halfBit) {
                m_halfBit = false;
                assembleFrame(true);
            } else {
                m_halfBit = true;
            }
        }
    }
    return m_frameDone;
}

void LtcDecoder::assembleFrame(bool bit)
{
    m_bits >>= 1;
    m_bits[79] = bit;
    if (++m_bitCount < 80)
        return;
    quint16 sync = 0;
    for (int i = 64; i < 80; ++i)
        sync = quint16((sync << 1) | int(m_bits[i]));
    if (sync != kSyncWord)
        return;
    m_bitCount = 0;
    const int frames = field(m_bits, 0, 4) + 10 * field(m_bits, 8, 2);
    const int seconds = field(m_bits, 16, 4) + 10 * field(m_bits, 24, 3);
    const int minutes = field(m_bits, 32, 4) + 10 * field(m_bits, 40, 3);
    const int hours = field(m_bits, 48, 4) + 10 * field(m_bits, 56, 2);
    const bool drop = m_bits[10];
    if (frames > 29 || seconds > 59 || minutes > 59 || hours > 23)
        return;
    if (m_last.valid && frames < m_last.frames && seconds != m_last.seconds)
        m_rate = std::max(m_maxFrame + 1, 24);
    m_maxFrame = std::max(m_maxFrame, frames);
    if (drop)
        m_rate = 30;
    m_last = {hours, minutes, seconds, frames, drop, true};
    m_frameDone = true;
}

Timecode LtcDecoder::lastFrame() const
{
    return m_last;
}
