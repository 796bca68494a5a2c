/*
 * Four selective grading tools that edit ctx.img in place, pixel by pixel. Each reads its settings
 * from ctx.tool->v by position, so the order of that list is part of the contract. Each then
 * derives a weight from the pixel's own colour and scales its change by it, which lets the edit
 * fade out at the borders of a selection.
 */
#include "editor/effects/gradekernels.h"

#include <cmath>

namespace editor::afx {

namespace {

inline float frac(double v)
{
    return float(v / 100);
}

} // namespace

void secondaryGrade(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // The softness is a percentage of the full range, not of half: a range of 60 with softness 50
    // gives half 30 and soft 30.
    const float hue = float(v[0]), half = float(v[1]) / 2, soft = frac(v[2]) * float(v[1]), shift = float(v[3]),
                sat = frac(v[4]), light = frac(v[5]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        // The saturation term keeps near-greys out, whose hue is unstable; its argument runs from
        // 0 at s = 0.04 to 1 at 0.14.
        const float m = ss((s - 0.04f) / 0.1f) * hueWeight(h, hue, half, soft);
        // Returning before the write leaves unselected pixels exactly as they were, without the
        // clamping and HSV round trip.
        if (m <= 0)
            return;
        hsvToRgb(h + m * shift, clamp01(s * (1 + m * sat)), clamp01(val * (1 + m * light)), r, g, b);
    });
}

void colorIsolation(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float hue = float(v[0]), half = float(v[1]) / 2, soft = frac(v[2]) * float(v[1]), grey = frac(v[3]),
                boost = frac(v[4]);
    const bool invert = choiceOf(v[5]) == 1;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        float u = ss((s - 0.06f) / 0.12f) * hueWeight(h, hue, half, soft);
        if (invert)
            u = 1 - u;
        // With grey 0.8 and boost 0.2, the factor is 0.2 at u = 0 and 1.2 at u = 1.
        saturate(r, g, b, (1 - (1 - u) * grey) * (1 + u * boost));
    });
}

void selectiveColor(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // Families 0 to 5 are hues 60 degrees apart; 6 weighs by the lowest channel, 7 by mid value
    // and low saturation, 8 by the highest channel.
    const int family = std::clamp(choiceOf(v[0]), 0, 8);
    const float k = frac(v[4]);
    const float amounts[3] = {frac(v[1]) + k, frac(v[2]) + k, frac(v[3]) + k};
    const bool absolute = choiceOf(v[5]) == 1;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float cr = clamp01(r), cg = clamp01(g), cb = clamp01(b);
        float h, s, val;
        rgbToHsv(cr, cg, cb, h, s, val);
        float o;
        if (family <= 5)
            o = ss((s - 0.05f) * 4) * hueWeight(h, 60.f * float(family), 20.f, 25.f);
        else if (family == 6)
            o = ss((std::min({cr, cg, cb}) - 0.5f) / 0.45f);
        else if (family == 7)
            o = (1 - std::fabs(val - 0.5f) * 1.6f) * (1 - ss((s - 0.05f) / 0.35f));
        else
            o = 1 - ss((std::max({cr, cg, cb}) - 0.05f) / 0.45f);
        const float t = std::max(o, 0.f);
        if (t == 0)
            return;
        float *channel[3] = {&r, &g, &b};
        for (int c = 0; c < 3; ++c) {
            float &x = *channel[c];
            const float a = amounts[c];
            // Relative amounts scale with the room left: at x = 0.8 and t = 1, a = 0.5 gives 0.4
            // and a = -0.5 gives 0.9.
            x -= absolute ? a * 0.5f * t : a * (a > 0 ? x : 1 - x) * t;
        }
    });
}

void skinTone(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float pull = frac(v[0]), warmth = frac(v[1]), skinSat = frac(v[2]), smoothing = frac(v[3]),
                brighten = frac(v[4]);
    const bool show = choiceOf(v[5]) == 1;
    QImage soft;
    // Blurred before the loop starts, so the smoothing reads ungraded neighbours. The mask view
    // returns before using it.
    if (smoothing > 0 && !show)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(4 * ctx.scale + 1))));
    eachPixel(*ctx.img, [&](int x, int y, float &r, float &g, float &b) {
        const float w = skinWeight(r, g, b);
        if (show) {
            r = g = b = w;
            return;
        }
        if (w <= 0)
            return;
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float k = w * smoothing * 0.8f;
            r += (br - r) * k, g += (bg - g) * k, b += (bb - b) * k;
        }
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        h += hueToward(h, 22.f) * pull * w;
        s *= 1 + w * skinSat;
        val *= 1 + w * brighten * 0.5f;
        hsvToRgb(h, clamp01(s), clamp01(val), r, g, b);
        // Warmth has to follow hsvToRgb, which overwrites all three channels.
        r *= 1 + warmth * 0.12f * w;
        b *= 1 - warmth * 0.12f * w;
    });
}

} // namespace editor::afx
