// Transform: crop, flip and edge feather.

#include "editor/effects/builtinrows.h"

namespace editor::vfx {

namespace {

// Smoothstep: 0 at 0, 1 at 1, with a flat slope at both ends, so a ramp shows no visible line
// where it starts or stops. The polynomial leaves that range outside 0 to 1, so callers clamp u
// first.
inline float smooth(float u) { return u * u * (3 - 2 * u); }

void crop(EffectCtx &c)
{
    const float W = float(c.img->width()), H = float(c.img->height());
    const float L = W * float(c.v[0] / 100), T = H * float(c.v[1] / 100);
    const float R = W - W * float(c.v[2] / 100), B = H - H * float(c.v[3] / 100);
    // The floor keeps the divisions below defined at zero feather; a pixel centre 0.5 inside the
    // edge then gives 0.5 / 0.001, clamped to 1, which is a hard edge.
    const float f = float(std::max(c.scale * c.v[4], 0.001));
    keepAlpha(*c.img, [&](int x, int y) {
        const float px = x + 0.5f, py = y + 0.5f;
        // Both ramps lie inside the kept area. With L = 20 and f = 10, the pixel at x = 19 gets 0,
        // x = 24 gets 0.45 and x = 30 gets 1.
        const float kl = afx::clamp01((px - L) / f), kr = afx::clamp01((px - (R - f)) / f);
        const float kt = afx::clamp01((py - T) / f), kb = afx::clamp01((py - (B - f)) / f);
        return smooth(kl) * (1 - smooth(kr)) * smooth(kt) * (1 - smooth(kb));
    });
}

void flip(EffectCtx &c)
{
    const bool h = choice(c.v[0]) == 1, v = choice(c.v[1]) == 1;
    if (h || v)
        *c.img = c.img->mirrored(h, v);
}

void edgeFeather(EffectCtx &c)
{
    const float W = float(c.img->width()), H = float(c.img->height());
    const float f = float(std::max(c.scale * c.v[0], 0.001));
    keepAlpha(*c.img, [&](int x, int y) {
        // Distance from the pixel centre to the nearest border, 0.5 for the outermost pixels.
        const float m = std::min({x + 0.5f, y + 0.5f, W - x - 0.5f, H - y - 0.5f});
        return smooth(afx::clamp01(m / f));
    });
}

} // namespace

QList<E> transformEffects()
{
    constexpr int kGroup = 8;
    return {
        row("crop", kGroup, "Crop", "Cuts the edges away",
            {param("Left", 0, 100, 0, 0, " %"), param("Top", 0, 100, 0, 0, " %"), param("Right", 0, 100, 0, 0, " %"),
             param("Bottom", 0, 100, 0, 0, " %"), param("Feather", 0, 200, 0, 0, " px")},
            crop),
        row("flip", kGroup, "Flip", "Turns the picture over", {onOff("Left to right", 1), onOff("Upside down", 0)},
            flip),
        row("edgeFeather", kGroup, "Edge feather", "Fades the picture out towards its edges",
            {param("Amount", 0, 400, 30, 0, " px")}, edgeFeather),
    };
}

} // namespace editor::vfx
