#pragma once

// The band engine and the shared pixel helpers of the effects and tools.
// Pictures are ARGB32 premultiplied unless a function says otherwise.

#include "common/bytemul.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace editor::afx {

// Band count for pictures: the processor thread count clamped to 1..16.
int bandCount();

// Fixes the band count of inBands calls made on this thread while it lives
// (clamped to 1..16), so tests can compare results across band counts.
class ScopedBandCount
{
public:
    explicit ScopedBandCount(int count);
    ~ScopedBandCount();
    ScopedBandCount(const ScopedBandCount &) = delete;
    ScopedBandCount &operator=(const ScopedBandCount &) = delete;

private:
    int m_previous;
};

// Calls band(begin, end) over half-open ranges covering [0, count) in
// parallel and returns when all are done. Below 64 the caller runs it alone.
void inBands(int count, const std::function<void(int, int)> &band);
// The same in several bands a thread, for work with little to set up per
// band: a thread that starts late or runs slow takes fewer of them.
void inFineBands(int count, const std::function<void(int, int)> &band);

// Clamp that sends NaN to the low end (std::clamp lets NaN through).
inline double clampValue(double v, double lo, double hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}
inline float clamp01(float v)
{
    if (!(v >= 0.f))
        return 0.f;
    return v > 1.f ? 1.f : v;
}

inline float luma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// Premultiplied word from straight colour and alpha in 0..1.
uint32_t packPremultiplied(float r, float g, float b, float a);

// Straight colour of a premultiplied word (0 when transparent).
inline void unpremultiply(uint32_t p, float &r, float &g, float &b)
{
    const uint32_t a = p >> 24;
    if (a == 0) {
        r = g = b = 0;
        return;
    }
    const float inv = a < 255 ? 1.f / float(a) : 0.003921569f;
    r = float((p >> 16) & 255) * inv;
    g = float((p >> 8) & 255) * inv;
    b = float(p & 255) * inv;
}

using bytemul::byteMul;

// Straight colour back to a premultiplied word of alpha a, colour never above it.
inline uint32_t packStraight(uint32_t a, float r, float g, float b)
{
    const float fa = float(a);
    const auto back = [a, fa](float c) {
        const uint32_t v = uint32_t(fa * clamp01(c) + 0.5f);
        return v > a ? a : v;
    };
    return (a << 24) | (back(r) << 16) | (back(g) << 8) | back(b);
}

// Runs pixel(x, y, r, g, b) on straight colour of every visible pixel and
// writes the colour back premultiplied by the unchanged alpha.
template<typename F>
void eachPixel(QImage &picture, F pixel)
{
    const int w = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    continue;
                float r, g, b;
                unpremultiply(p, r, g, b);
                pixel(x, y, r, g, b);
                row[x] = packStraight(a, r, g, b);
            }
        }
    });
}

uint32_t hash32(uint32_t u);
float hash01(uint32_t u);
float valueNoise(float x, float y);
float fbm(float x, float y, int octaves);
// std::fmod(x, y) for y > 0 and any x, without the library call where x lies
// in (-y, 8y): there x - n y is exact (Sterbenz), so the result is the same.
inline float modulo(float x, float y)
{
    if (x >= 0) {
        for (int n = 0; n < 8; ++n)
            if (x < float(n + 1) * y)
                return n == 0 ? x : x - float(n) * y;
    } else if (x > -y) {
        return x;
    }
    return std::fmod(x, y);
}

inline void rgbToHsv(float r, float g, float b, float &h, float &s, float &v)
{
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float d = mx - mn;
    v = mx;
    s = mx > 1e-6f ? d / mx : 0.f;
    if (d < 1e-6f)
        h = 0;
    else if (mx == r)
        h = 60.f * modulo((g - b) / d + 6.f, 6.f);
    else if (mx == g)
        h = 60.f * ((b - r) / d + 2.f);
    else
        h = 60.f * ((r - g) / d + 4.f);
}

inline void hsvToRgb(float h, float s, float v, float &r, float &g, float &b)
{
    float hh = modulo(modulo(h, 360.f) + 360.f, 360.f);
    if (!std::isfinite(hh))
        hh = 0;
    const float C = s * v;
    const float X = C * (1.f - std::fabs(modulo(hh / 60.f, 2.f) - 1.f));
    if (hh < 60)
        r = C, g = X, b = 0;
    else if (hh < 120)
        r = X, g = C, b = 0;
    else if (hh < 180)
        r = 0, g = C, b = X;
    else if (hh < 240)
        r = 0, g = X, b = C;
    else if (hh < 300)
        r = X, g = 0, b = C;
    else
        r = C, g = 0, b = X;
    const float m = v - C;
    r += m, g += m, b += m;
}

// 1 within range of the centre hue, easing to 0 over softness beyond it.
inline float hueWeight(float hue, float centre, float range, float softness)
{
    const float d = std::fabs(modulo(hue - centre + 540.f, 360.f) - 180.f);
    if (d <= range)
        return 1.f;
    if (softness <= 0)
        return 0.f;
    const float t = clamp01((d - range) / softness);
    return 1.f - t * t * (3.f - 2.f * t);
}

void addBloom(QImage &picture, float amount, float threshold, double scale, unsigned tint);
void addGrain(QImage &picture, float amount, double t);
void addVignette(QImage &picture, float amount);
// addVignette(picture, vignette) then addGrain(picture, grain, t), the same
// bytes in one pass.
void addVignetteAndGrain(QImage &picture, float vignette, float grain, double t);
QImage blurred(const QImage &source, int radius);
// The box blur's 16-bit mean multiplier for boxes of d bytes: n M >> 16 is
// n / d floored for every sum n of such a box; 0 where no 16-bit M does that.
uint16_t boxMeanMultiplier(uint32_t d);
// blurred(source, radius) into out, whose memory is reused when it already
// holds a picture of its own of that size and format (a pass that blurs
// every frame keeps it, so its pages are not mapped afresh each time).
void blurredInto(const QImage &source, int radius, QImage &out);
// source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), the
// same bytes, worked out in bands (Qt does small sources on one thread).
QImage smoothScaled(const QImage &source, QSize size);
void drawBehind(QImage &picture, const QImage &background);

} // namespace editor::afx
