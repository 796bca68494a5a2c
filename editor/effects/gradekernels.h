#pragma once

// The per-pixel grading tools of the effect engine and the colour functions
// they share. Each tool changes ctx.img (premultiplied ARGB) in place through
// afx::eachPixel: straight colour in, clamped and premultiplied back, alpha kept.

#include "editor/effects/afx.h"
#include "editor/effects/tools.h"

#include "common/srgbcurve.h"

#include <array>
#include <cmath>

namespace editor::afx {

inline float ss(float t)
{
    t = clamp01(t);
    return t * t * (3.f - 2.f * t);
}

inline float srgbDecode(float x)
{
    return srgb::toLinear(clamp01(x));
}

inline float srgbEncode(float x)
{
    return srgb::fromLinear(std::max(x, 0.f));
}

// A channel function worked out once for the 256 values an opaque pixel
// unpremultiplies to; any other value takes the function itself.
struct LevelTable
{
    std::array<float, 256> in, out;

    template <typename F>
    explicit LevelTable(F f)
    {
        for (int v = 0; v < 256; ++v) {
            in[size_t(v)] = float(v) * 0.003921569f;
            out[size_t(v)] = f(in[size_t(v)]);
        }
    }

    template <typename F>
    float operator()(float c, F f) const
    {
        const float k = c * 255.f + 0.5f;
        if (k >= 0.f && k < 256.f) {
            const size_t v = size_t(k);
            if (in[v] == c)
                return out[v];
        }
        return f(c);
    }
};

// Each channel moved about the luma by s.
inline void saturate(float &r, float &g, float &b, float s)
{
    const float y = luma(r, g, b);
    r = y + (r - y) * s;
    g = y + (g - y) * s;
    b = y + (b - y) * s;
}

// A parameter rounded to a choice index (halves away from zero).
inline int choiceOf(double v)
{
    return int(std::lround(v));
}

// The signed hue difference to target, along the shorter arc (-180..180).
inline float hueToward(float h, float target)
{
    return std::fmod(target - h + 540.f, 360.f) - 180.f;
}

// The mean of a stretch about mid grey by 1 + k and a blend towards smoothstep by k.
inline float contrastCurve(float x, float k)
{
    return 0.5f * ((x - 0.5f) * (1 + k) + 0.5f) + 0.5f * (x + clamp01(k) * (ss(x) - x));
}

inline float skinWeight(float r, float g, float b)
{
    float h, s, v;
    rgbToHsv(r, g, b, h, s, v);
    const float low = ss((s - 0.08f) / 0.12f), high = 1 - ss((s - 0.6f) * 4), lit = ss((v - 0.15f) / 0.15f);
    // Greys, dark and very saturated colours need no hue weight.
    if (low == 0.f || high == 0.f || lit == 0.f)
        return 0.f;
    return hueWeight(h, 24.f, 14.f, 18.f) * low * high * lit;
}
float acesDecode(int mode, float x);
float acesEncode(int mode, float x);
void acesFitted(float &r, float &g, float &b);
float hdrToNits(int input, float peak, float code);
float printCurve(int print, float fade, float x, int channel);

// The straight colour of a blurred copy's pixel (divided by alpha, or by 1 below alpha 2).
void straightAt(const QImage &picture, int x, int y, float &r, float &g, float &b);

void aces(Ctx &ctx);
void hdrGrade(Ctx &ctx);
void hdrToSdr(Ctx &ctx);
void sdrToHdr(Ctx &ctx);
void highlightRecovery(Ctx &ctx);
void shadowRecovery(Ctx &ctx);
void cineGrade(Ctx &ctx);
void filmPrint(Ctx &ctx);
void bleachBypass(Ctx &ctx);
void tealOrange(Ctx &ctx);
void dayForNight(Ctx &ctx);
void dayToNight(Ctx &ctx);
void nightToDay(Ctx &ctx);

// The colour-selective tools.
void secondaryGrade(Ctx &ctx);
void colorIsolation(Ctx &ctx);
void selectiveColor(Ctx &ctx);
void skinTone(Ctx &ctx);
void colorMatch(Ctx &ctx);

} // namespace editor::afx
