// Colour correction: per-pixel effects on straight colour.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/lanetypes.h"
#include "editor/effects/widepixels.h"

#include "common/srgbcurve.h"

namespace editor::vfx {

namespace {

using afx::clamp01;
using afx::luma;
using fast::F4;
using fast::splat;

void levels(EffectCtx &c)
{
    const float ib = float(c.v[0] / 255), iw = float(c.v[1] / 255), g = float(std::max(c.v[2], 0.1));
    const float ob = float(c.v[3] / 255), ow = float(c.v[4] / 255);
    const float span = std::max(iw - ib, 0.001f), inv = 1.f / g;
    const auto table = fast::channelTable("levels", {ib, span, inv, ob, ow, 0}, [=](float x) {
        return std::pow(clamp01((x - ib) / span), inv) * (ow - ob) + ob;
    });
    fast::applyChannelTable(*c.img, *table);
}

// The wide vectors only pass between functions built for their width.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// What hueSaturation's steps read.
struct HueTurn
{
    float H, colorHue, colorSat, satScale, L, darken;
    bool colorize;
};

namespace turn16 {
using FV = fast::F16;
#define JORV_LANES JORV_WIDEST
#include "editor/effects/hueturn.inc"
#undef JORV_LANES
} // namespace turn16

namespace turn8 {
using FV = fast::F8;
#define JORV_LANES JORV_WIDE
#include "editor/effects/hueturn.inc"
#undef JORV_LANES
} // namespace turn8

namespace turn4 {
using FV = fast::F4;
#define JORV_LANES
#include "editor/effects/hueturn.inc"
#undef JORV_LANES
} // namespace turn4

// hueSaturation's pixel function for each width's groups: each form's steps
// run inside a function built for that width, which inlines them, with the
// values spread over that width's lanes.
template <bool forward, bool keep>
struct HueTurner
{
    const turn16::TurnLanes *widest;
    const turn8::TurnLanes *wide;
    const turn4::TurnLanes &four;
    JORV_WIDEST void operator()(fast::F16 &r, fast::F16 &g, fast::F16 &b) const
    {
        turn16::turn<forward, keep>(r, g, b, *widest);
    }
    JORV_WIDE void operator()(fast::F8 &r, fast::F8 &g, fast::F8 &b) const
    {
        turn8::turn<forward, keep>(r, g, b, *wide);
    }
    void operator()(F4 &r, F4 &g, F4 &b) const { turn4::turn<forward, keep>(r, g, b, four); }
};

// One row of hueSaturation, sixteen or eight pixels a group, the tail four at a time.
template <bool forward, bool keep>
JORV_WIDEST __attribute__((flatten)) void hueTurnRowWidest(const uint32_t *in, uint32_t *out, int w, const HueTurn &k)
{
    const turn16::TurnLanes lanes = turn16::turnLanes(k);
    const turn4::TurnLanes four = turn4::turnLanes(k);
    HueTurner<forward, keep> pixel{&lanes, nullptr, four};
    fast::detail::colourGroups<fast::U16>(in, out, w, pixel);
}

template <bool forward, bool keep>
JORV_WIDE __attribute__((flatten)) void hueTurnRowWide(const uint32_t *in, uint32_t *out, int w, const HueTurn &k)
{
    const turn8::TurnLanes lanes = turn8::turnLanes(k);
    const turn4::TurnLanes four = turn4::turnLanes(k);
    HueTurner<forward, keep> pixel{nullptr, &lanes, four};
    fast::detail::colourGroups<fast::U8>(in, out, w, pixel);
}

void hueSaturation(EffectCtx &c)
{
    const float H = float(c.v[0]), S = float(c.v[1] / 100), L = float(c.v[2] / 100);
    const bool colorize = choice(c.v[3]) == 1;
    const HueTurn k{H, H + 180.f, 0.5f + 0.5f * S, S + 1.f, L, 1 + L, colorize};
    // Whether every hue lies in [0, 540), for hsvToRgbForward.
    const bool forward = colorize ? k.colorHue >= 0 && k.colorHue <= 360 : H >= 0 && H <= 180;
    const int w = c.img->width();
    auto run = [&](auto forwardHues, auto keepLightness) {
        constexpr bool f = decltype(forwardHues)::value, keep = decltype(keepLightness)::value;
        const auto row = [&](auto group, const uint32_t *in, uint32_t *out, int) {
            if constexpr (sizeof(typename decltype(group)::Words) == sizeof(fast::U16))
                hueTurnRowWidest<f, keep>(in, out, w, k);
            else
                hueTurnRowWide<f, keep>(in, out, w, k);
        };
        if (!fast::eachRowWide(*c.img, row)) {
            const turn4::TurnLanes four = turn4::turnLanes(k);
            const HueTurner<f, keep> pixel{nullptr, nullptr, four};
            fast::eachPixel(*c.img, [&](F4 &r, F4 &g, F4 &b, const fast::Spot &) { pixel(r, g, b); });
        }
    };
    const bool keep = L == 0;
    if (forward && keep)
        run(std::true_type{}, std::true_type{});
    else if (forward)
        run(std::true_type{}, std::false_type{});
    else if (keep)
        run(std::false_type{}, std::true_type{});
    else
        run(std::false_type{}, std::false_type{});
}
#pragma GCC diagnostic pop

// The same holds for the pixel functions below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
void colorBalance(EffectCtx &c)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(c.v[size_t(i)] / 100);
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V Y = fast::luma(r, g, b);
        const V ws = (1.f - Y) * (1.f - Y), wh = Y * Y, wm = fast::vmax(1.f - ws - wh, V{});
        r += 0.35f * (k[0] * ws + k[3] * wm + k[6] * wh);
        g += 0.35f * (k[1] * ws + k[4] * wm + k[7] * wh);
        b += 0.35f * (k[2] * ws + k[5] * wm + k[8] * wh);
    });
}

void exposure(EffectCtx &c)
{
    const float gain = float(std::pow(2.0, c.v[0])), offset = float(c.v[1]);
    const float inv = 1.f / float(std::max(c.v[2], 0.1));
    const auto table = fast::channelTable("exposure", {gain, offset, inv, 0, 0, 0}, [=](float x) {
        const float lin = srgb::toLinear(x);
        const float s = srgb::fromLinear(std::max(lin * gain + offset, 0.f));
        return std::pow(clamp01(s), inv);
    });
    fast::applyChannelTable(*c.img, *table);
}

void vibrance(EffectCtx &c)
{
    const float V = float(c.v[0] / 100), S = float(c.v[1] / 100);
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using L = fast::Lanes<decltype(r)>;
        const L spread = fast::vmax(fast::vmax(r, g), b) - fast::vmin(fast::vmin(r, g), b);
        const L k = fast::vmax((1.f - spread) * V + 1.f + S, L{});
        const L Y = fast::luma(r, g, b);
        r = (r - Y) * k + Y, g = (g - Y) * k + Y, b = (b - Y) * k + Y;
    });
}

void duotone(EffectCtx &c)
{
    float sr, sg, sb, hr, hg, hb;
    afx::hsvToRgb(wrapHue(c.v[0]), 0.85f, 0.2f, sr, sg, sb);
    afx::hsvToRgb(wrapHue(c.v[1]), 0.35f, 1.0f, hr, hg, hb);
    const float A = float(c.v[2] / 100);
    const float d0 = hr - sr, d1 = hg - sg, d2 = hb - sb;
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V Y = fast::luma(r, g, b);
        r += (sr + d0 * Y - r) * A;
        g += (sg + d1 * Y - g) * A;
        b += (sb + d2 * Y - b) * A;
    });
}

void photoFilter(EffectCtx &c)
{
    float fr, fg, fb;
    afx::hsvToRgb(wrapHue(c.v[0]), 0.9f, 1.0f, fr, fg, fb);
    const float D = float(c.v[1] / 100);
    const bool keep = choice(c.v[2]) == 1;
    const float kr = (fr - 1) * D + 1, kg = (fg - 1) * D + 1, kb = (fb - 1) * D + 1;
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V Y = fast::luma(r, g, b);
        V r2 = kr * r, g2 = kg * g, b2 = kb * b;
        if (keep) {
            const V Y2 = fast::luma(r2, g2, b2);
            const auto lit = Y2 > 0.0001f;
            const V k = Y / (lit ? Y2 : V{} + 1.f);
            r2 = lit ? r2 * k : r2, g2 = lit ? g2 * k : g2, b2 = lit ? b2 * k : b2;
        }
        r = r2, g = g2, b = b2;
    });
}

void blackWhite(EffectCtx &c)
{
    const float A = float(c.v[0] / 100), C = float(c.v[1] / 100) + 1;
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V m = (fast::luma(r, g, b) - 0.5f) * C + 0.5f;
        r += (m - r) * A, g += (m - g) * A, b += (m - b) * A;
    });
}

void channelMixer(EffectCtx &c)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(c.v[size_t(i)] / 100);
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V R = r, G = g, B = b;
        r = k[0] * R + k[1] * G + k[2] * B;
        g = k[3] * R + k[4] * G + k[5] * B;
        b = k[6] * R + k[7] * G + k[8] * B;
    });
}

#pragma GCC diagnostic pop

} // namespace

QList<E> colorEffects()
{
    constexpr int kGroup = 1;
    const auto band = [](const char *name, double def = 0) { return param(name, -100, 100, def); };
    const auto mix = [](const char *name, double def) { return param(name, -200, 200, def, 0, " %"); };
    return {
        row("levels", kGroup, "Levels", "Sets the black point, white point and gamma",
            {param("Input black", 0, 255, 0), param("Input white", 0, 255, 255), param("Gamma", 0.1, 10, 1, 2),
             param("Output black", 0, 255, 0), param("Output white", 0, 255, 255)},
            levels),
        row("hueSaturation", kGroup, "Hue and saturation", "Turns the hues and changes saturation and lightness",
            {param("Hue", -180, 180, 0, 0, " °"), band("Saturation"), band("Lightness"), onOff("Colourize", 0)},
            hueSaturation),
        row("colourBalance", kGroup, "Colour balance", "Shifts the colour of shadows, midtones and highlights",
            {band("Shadows red"), band("Shadows green"), band("Shadows blue"), band("Midtones red"),
             band("Midtones green"), band("Midtones blue"), band("Highlights red"), band("Highlights green"),
             band("Highlights blue")},
            colorBalance),
        row("exposure", kGroup, "Exposure", "Changes the exposure in linear light",
            {param("Exposure", -5, 5, 0, 2, " stops"), param("Offset", -0.5, 0.5, 0, 3), param("Gamma", 0.1, 4, 1, 2)},
            exposure),
        row("vibrance", kGroup, "Vibrance", "Saturates weak colours more than strong ones",
            {band("Vibrance", 30), band("Saturation")}, vibrance),
        row("duotone", kGroup, "Duotone", "Maps dark and light parts to two colours",
            {param("Shadow hue", 0, 360, 230, 0, " °"), param("Highlight hue", 0, 360, 40, 0, " °"),
             param("Amount", 0, 100, 100, 0, " %")},
            duotone),
        row("photoFilter", kGroup, "Photo filter", "A coloured filter in front of the lens",
            {param("Hue", 0, 360, 35, 0, " °"), param("Density", 0, 100, 25, 0, " %"), onOff("Keep brightness", 1)},
            photoFilter),
        row("blackWhite", kGroup, "Black and white", "Turns the picture grey",
            {param("Amount", 0, 100, 100, 0, " %"), param("Contrast", -100, 100, 10)}, blackWhite),
        row("channelMixer", kGroup, "Channel mixer", "Makes each channel from a mix of all three",
            {mix("Red from red", 100), mix("Red from green", 0), mix("Red from blue", 0), mix("Green from red", 0),
             mix("Green from green", 100), mix("Green from blue", 0), mix("Blue from red", 0),
             mix("Blue from green", 0), mix("Blue from blue", 100)},
            channelMixer),
    };
}

} // namespace editor::vfx
