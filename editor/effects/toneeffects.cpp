// Tone and channel: brightness and contrast, halftone, invert, solarize.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"

namespace editor::vfx {

namespace {

using afx::luma;
using fast::F4;
using fast::splat;

void brightnessContrast(EffectCtx &c)
{
    // Brightness counts in steps of an 8-bit channel, so 51 becomes an offset of 0.2.
    const float b = float(c.v[0] / 255), k = float(c.v[1] / 100);
    // Negative contrast lowers the slope from 1 to 0, where only flat grey at 0.5 + b is left.
    // Positive contrast acts twice as fast: 50 gives 2 and 100 gives 3.
    const float factor = 1 + (k >= 0 ? 2 * k : k);
    const auto table = fast::channelTable("brightnessContrast", {b, factor, 0, 0, 0, 0},
                                          [=](float x) { return (x - 0.5f) * factor + 0.5f + b; });
    fast::applyChannelTable(*c.img, *table);
}

void halftone(EffectCtx &c)
{
    // The lower limit of 2 keeps the cell size above zero, since u and w are divided by it.
    const double e = std::max(c.scale * c.v[0], 2.0);
    const double th = radians(c.v[1]), cs = std::cos(th), sn = std::sin(th);
    const int mode = choice(c.v[2]);
    // A dot takes its colour from the cell centre, which may already be overwritten in c.img, so
    // sampling needs an untouched copy.
    const QImage source = c.img->copy();
    combine(*c.img, source, [&](uint32_t own, uint32_t, int x, int y) {
        const double u = (x + 0.5) * cs + (y + 0.5) * sn, w = (y + 0.5) * cs - (x + 0.5) * sn;
        // Snaps to the middle of the grid cell: with e = 14, u = 30 lies in cell 2 and gives cu =
        // 35.
        const double cu = (std::floor(u / e) + 0.5) * e, cw = (std::floor(w / e) + 0.5) * e;
        const uint32_t s = sampleBilinear(source, cu * cs - cw * sn - 0.5, cw * cs + cu * sn - 0.5, true);
        float R, G, B;
        afx::unpremultiply(s, R, G, B);
        float ink = luma(R, G, B);
        if (mode != 2)
            ink = 1 - ink;
        // The square root makes the area of the dot follow the ink, not its radius. Full ink
        // reaches 0.72 e, just past the cell corner at about 0.707 e.
        const double rho = std::sqrt(afx::clamp01(ink)) * e * 0.72;
        const double dist = std::hypot(u - cu, w - cw);
        const float k = afx::clamp01(float((dist - (rho - 0.8)) / 1.6));
        const float dot = 1 - k * k * (3 - 2 * k);
        float r, g, b;
        if (mode == 0)
            r = g = b = 1 - dot;
        else if (mode == 2)
            r = g = b = dot;
        else
            r = (R - 1) * dot + 1, g = (G - 1) * dot + 1, b = (B - 1) * dot + 1;
        // Alpha comes from the pixel itself, not from the sampled centre, so the outline of a
        // cut-out picture stays as it was.
        return afx::packPremultiplied(r, g, b, float(own >> 24) / 255.f);
    });
}

void invert(EffectCtx &c)
{
    const int ch = choice(c.v[0]);
    const float blend = float(c.v[1] / 100);
    if (ch >= 0 && ch <= 3) {
        // Each channel by itself: inverted and blended back, or kept.
        const auto inverted = fast::channelTable("invert", {blend, 0, 0, 0, 0, 0}, [=](float x) {
            const float xi = 1 - x;
            return xi + (x - xi) * blend;
        });
        const auto kept = fast::channelTable("invertKeep", {blend, 0, 0, 0, 0, 0}, [=](float x) {
            return x + (x - x) * blend;
        });
        // Choice 0 inverts all three channels, while 1, 2 and 3 invert red, green or blue alone.
        fast::applyChannelTables(*c.img, ch == 0 || ch == 1 ? *inverted : *kept, ch == 0 || ch == 2 ? *inverted : *kept,
                                 ch == 0 || ch == 3 ? *inverted : *kept);
        return;
    }
    const F4 vblend = splat(blend), one = splat(1.f), two = splat(2.f);
    fast::eachPixel(*c.img, [&](F4 &r, F4 &g, F4 &b, const fast::Spot &) {
        F4 ri = one - r, gi = one - g, bi = one - b;
        if (ch == 4) {
            // One offset for all channels flips the brightness but keeps their differences: luma
            // 0.3 gives 0.4 and ends at 0.7.
            const F4 o = one - two * fast::luma(r, g, b);
            ri = r + o, gi = g + o, bi = b + o;
        }
        r = ri + (r - ri) * vblend, g = gi + (g - gi) * vblend, b = bi + (b - bi) * vblend;
    });
}

void solarize(EffectCtx &c)
{
    const float level = float(c.v[0] / 100);
    // The comparison is strict: at level 0.5 a value of 0.5 stays, while 0.6 becomes 0.4.
    const auto table = fast::channelTable("solarize", {level, 0, 0, 0, 0, 0},
                                          [=](float x) { return x > level ? 1 - x : x; });
    fast::applyChannelTable(*c.img, *table);
}

} // namespace

// The effects read their settings by position, c.v[0] being the first parameter of the row, and
// compare choices by index. Reordering either here changes what the functions above do.
QList<E> toneEffects()
{
    return {
        row("brightnessContrast", 1, "Brightness and contrast", "Lighter or darker, more or less contrast",
            {param("Brightness", -150, 150, 0), param("Contrast", -100, 100, 0)}, brightnessContrast),
        row("halftone", 3, "Halftone", "The picture made of printed dots",
            {param("Dot size", 2, 120, 14, 0, " px"), param("Angle", 0, 90, 45, 0, " °"),
             choiceParam("Colours", "Black on white|Colour dots|White on black", 0)},
            halftone),
        row("invert", 9, "Invert", "Turns colours into their opposites",
            {choiceParam("Channel", "Colour|Red|Green|Blue|Brightness", 0),
             param("Blend with original", 0, 100, 0, 0, " %")},
            invert),
        row("solarize", 9, "Solarize", "Values above a level turn negative",
            {param("Level", 0, 100, 50, 0, " %")}, solarize),
    };
}

} // namespace editor::vfx
