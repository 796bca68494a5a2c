#include "studio/control/ltcencoder.h"

#include <cmath>

namespace {
constexpr int kSyncStart = 64;
constexpr char kSyncWord[] = "0011111111111101"; // bit 64 first

void putBcd(std::bitset<80> &bits, int first, int value, int width)
{
    for (int i = 0; i < width; ++i)
        bits[first + i] = (value >> i) & 1;
}
} // namespace

LtcEncoder::LtcEncoder(int sampleRate, double fps)
    : m_sampleRate(sampleRate),
      m_fps(fps)
{
}

std::bitset<80> LtcEncoder::frameBits(const Timecode &t, double fps)
{
    std::bitset<80> bits;
    putBcd(bits, 0, t.frames % 10, 4);
    putBcd(bits, 8, t.frames / 10, 2);
    bits[10] = t.dropFrame;
    putBcd(bits, 16, t.seconds % 10, 4);
    putBcd(bits, 24, t.seconds / 10, 3);
    putBcd(bits, 32, t.minutes % 10, 4);
    putBcd(bits, 40, t.minutes / 10, 3);
    putBcd(bits, 48, t.hours % 10, 4);
    putBcd(bits, 56, t.hours / 10, 2);
    for (int i = 0; i < 16; ++i)
        bits[kSyncStart + i] = kSyncWord[i] == '1';
    const size_t zeros = 80 - bits.count();
    if (zeros % 2 == 1)
        bits.flip(std::lround(fps) == 25 ? 59 : 27);
    return bits;
}

void LtcEncoder::encodeFrame(const Timecode &timecode, std::vector<float> &samples, float amplitude)
{
    const std::bitset<80> bits = frameBits(timecode, m_fps);
    const double half = m_sampleRate / (m_fps * 80.0) * 0.5;
    auto halfBit = [&] {
        const double x = m_phase + half;
        const int n = int(x);
        m_phase = x - n;
        samples.insert(samples.end(), size_t(n), amplitude * m_level);
    };
    for (int i = 0; i < 80; ++i) {
        m_level = -m_level;
        halfBit();
        if (bits[i])
            m_level = -m_level;
        halfBit();
    }
}
