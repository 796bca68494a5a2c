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

// Maps each channel by the same curve: the input range is stretched to 0..1, raised to 1/gamma and
// scaled to the output range. With input 50..200, gamma 1 and output 0..255, byte 125 gives (125 -
// 50) / 150 = 0.5; gamma 2 lifts that to about 0.71. An output white below the output black
// inverts the picture.
void levels(EffectCtx &c)
{
    // The floor of 0.1 keeps 1 / g finite.
    const float ib = float(c.v[0] / 255), iw = float(c.v[1] / 255), g = float(std::max(c.v[2], 0.1));
    const float ob = float(c.v[3] / 255), ow = float(c.v[4] / 255);
    // A white point at or below the black point would make the division zero or negative; the
    // floor of 0.001 turns the curve into a steep step at ib instead.
    const float span = std::max(iw - ib, 0.001f), inv = 1.f / g;
    // The key has to hold every value the curve captures, because a kept table with an equal key
    // is returned without calling the curve. The sixth slot is unused here. The curve's result
    // needs no clamp, as channelTable limits it.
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
    // Derived once per picture by hueSaturation: H and colorHue are in degrees, while the others
    // are fractions made from the percentage sliders.
    float H, colorHue, colorSat, satScale, L, darken;
    bool colorize;
};

namespace turn16 {
using FV = fast::F16;
// The same step source is compiled once per namespace, with FV as its vector type and JORV_LANES
// as the marker of the instruction set its functions are built for. The four-lane build leaves the
// marker empty and so stays on the baseline.
#define JORV_LANES JORV_WIDEST
#include "editor/effects/colourturns.inc"
#undef JORV_LANES
} // namespace turn16

namespace turn8 {
using FV = fast::F8;
#define JORV_LANES JORV_WIDE
#include "editor/effects/colourturns.inc"
#undef JORV_LANES
} // namespace turn8

namespace turn4 {
using FV = fast::F4;
#define JORV_LANES
#include "editor/effects/colourturns.inc"
#undef JORV_LANES
} // namespace turn4

// The pixel function of steps made for each width (S16, S8 and S4, one of
// colourturns.inc's step types in each width's build): each width's groups
// run inside a function built for that width, which inlines them.
template <typename S16, typename S8, typename S4>
struct WidthSteps
{
    // Only the pointer for the row's own group width is set and the other stays null, so a row
    // function must not run groups of the other width. The four-lane steps are always there, since
    // the tail of either kind of row needs them.
    const S16 *widest;
    const S8 *wide;
    const S4 &four;
    JORV_WIDEST void operator()(fast::F16 &r, fast::F16 &g, fast::F16 &b) const { (*widest)(r, g, b); }
    JORV_WIDE void operator()(fast::F8 &r, fast::F8 &g, fast::F8 &b) const { (*wide)(r, g, b); }
    void operator()(F4 &r, F4 &g, F4 &b) const { four(r, g, b); }
};

// One row, sixteen or eight pixels a group, the tail four at a time.
template <typename S16, typename S8, typename S4, typename Setting>
JORV_WIDEST __attribute__((flatten)) void stepRowWidest(const uint32_t *in, uint32_t *out, int w, const Setting &k)
{
    // The steps are made inside the function built for their width, once per row, and live on its
    // stack; pixel only points at them and must not outlast the call.
    const S16 lanes(k);
    const S4 four(k);
    WidthSteps<S16, S8, S4> pixel{&lanes, nullptr, four};
    fast::detail::colourGroups<fast::U16>(in, out, w, pixel);
}

// The eight-pixel twin of stepRowWidest: here the widest pointer is null, so the groups have to be
// U8.
template <typename S16, typename S8, typename S4, typename Setting>
JORV_WIDE __attribute__((flatten)) void stepRowWide(const uint32_t *in, uint32_t *out, int w, const Setting &k)
{
    const S8 lanes(k);
    const S4 four(k);
    WidthSteps<S16, S8, S4> pixel{nullptr, &lanes, four};
    fast::detail::colourGroups<fast::U8>(in, out, w, pixel);
}

// fast::eachColour for steps made for each width from setting k.
template <typename S16, typename S8, typename S4, typename Setting>
void eachColourStep(QImage &picture, const Setting &k)
{
    const int w = picture.width();
    // The group argument only carries a type: the size of its words picks the row function at
    // compile time.
    const auto row = [&](auto group, const uint32_t *in, uint32_t *out, int) {
        if constexpr (sizeof(typename decltype(group)::Words) == sizeof(fast::U16))
            stepRowWidest<S16, S8, S4>(in, out, w, k);
        else
            stepRowWide<S16, S8, S4>(in, out, w, k);
    };
    // When no wide row form is taken, the whole picture goes through the four-lane steps, with
    // both wide pointers null because eachPixel only passes F4.
    if (!fast::eachRowWide(picture, row)) {
        const S4 four(k);
        const WidthSteps<S16, S8, S4> pixel{nullptr, nullptr, four};
        fast::eachPixel(picture, [&](F4 &r, F4 &g, F4 &b, const fast::Spot &) { pixel(r, g, b); });
    }
}

// Turns the sliders into a HueTurn and picks one of four step variants. A pixel hue below 360 plus
// a turn of 0 to 180 stays below 540, so those turns can use the forward form; a negative turn
// such as -10 can't. Colourize replaces the hue, so there colorHue alone decides.
void hueSaturation(EffectCtx &c)
{
    const float H = float(c.v[0]), S = float(c.v[1] / 100), L = float(c.v[2] / 100);
    const bool colorize = choice(c.v[3]) == 1;
    // Saturation -100, 0 and 100 gives colorSat 0, 0.5 and 1, and satScale 0, 1 and 2. The hue
    // slider's -180..180 becomes a colorHue of 0..360.
    const HueTurn k{H, H + 180.f, 0.5f + 0.5f * S, S + 1.f, L, 1 + L, colorize};
    // Whether every hue lies in [0, 540), for hsvToRgbForward.
    const bool forward = colorize ? k.colorHue >= 0 && k.colorHue <= 360 : H >= 0 && H <= 180;
    // The two flags arrive as types, so they can be template arguments and the choice is made once
    // per picture, not per pixel.
    auto run = [&](auto forwardHues, auto keepLightness) {
        constexpr bool f = decltype(forwardHues)::value, keep = decltype(keepLightness)::value;
        eachColourStep<turn16::HueSteps<f, keep>, turn8::HueSteps<f, keep>, turn4::HueSteps<f, keep>>(*c.img, k);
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

// The nine factors keep the parameter order of the row in colorEffects: red, green and blue for
// shadows, then midtones, then highlights, each scaled to -1..1.
void colorBalance(EffectCtx &c)
{
    std::array<float, 9> k;
    for (size_t i = 0; i < 9; ++i)
        k[i] = float(c.v[i] / 100);
    eachColourStep<turn16::BalanceSteps, turn8::BalanceSteps, turn4::BalanceSteps>(*c.img, k);
}

void vibrance(EffectCtx &c)
{
    const std::array<float, 2> k = {float(c.v[0] / 100), float(c.v[1] / 100)};
    eachColourStep<turn16::VibranceSteps, turn8::VibranceSteps, turn4::VibranceSteps>(*c.img, k);
}
#pragma GCC diagnostic pop

// The same holds for the pixel functions below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
void exposure(EffectCtx &c)
{
    // Each stop doubles the light: +1 gives a gain of 2, -1 a gain of 0.5.
    const float gain = float(std::pow(2.0, c.v[0])), offset = float(c.v[1]);
    const float inv = 1.f / float(std::max(c.v[2], 0.1));
    // Gain and offset act on linear light, so a channel at 0.5 (about 0.214 linear) goes to 0.428
    // and back to about 0.69 at +1 stop. A negative offset can push the sum below 0, hence the max
    // before the curve back; the clamp keeps the base of pow within 0..1.
    const auto table = fast::channelTable("exposure", {gain, offset, inv, 0, 0, 0}, [=](float x) {
        const float lin = srgb::toLinear(x);
        const float s = srgb::fromLinear(std::max(lin * gain + offset, 0.f));
        return std::pow(clamp01(s), inv);
    });
    fast::applyChannelTable(*c.img, *table);
}

// Luma picks a point on the line from a dark, strong shadow colour to a bright, pale highlight
// colour, and the amount blends towards it. With the default hues at full amount, black becomes
// about (0.03, 0.06, 0.2) and white about (1, 0.88, 0.65).
void duotone(EffectCtx &c)
{
    float sr, sg, sb, hr, hg, hb;
    afx::hsvToRgb(wrapHue(c.v[0]), 0.85f, 0.2f, sr, sg, sb);
    afx::hsvToRgb(wrapHue(c.v[1]), 0.35f, 1.0f, hr, hg, hb);
    const float A = float(c.v[2] / 100);
    const float d0 = hr - sr, d1 = hg - sg, d2 = hb - sb;
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        // Taken before the channels change, as r, g and b are references and all three lines need
        // the luma of the original colour.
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
    // Each factor runs from 1 at density 0 to the filter's own channel at density 100. The default
    // hue 35 is about (1, 0.625, 0.1), so density 25 gives 1, 0.906 and 0.775.
    const float kr = (fr - 1) * D + 1, kg = (fg - 1) * D + 1, kb = (fb - 1) * D + 1;
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V Y = fast::luma(r, g, b);
        V r2 = kr * r, g2 = kg * g, b2 = kb * b;
        if (keep) {
            const V Y2 = fast::luma(r2, g2, b2);
            // Both sides of a lane choice are computed, so near-black lanes divide by 1 instead of
            // by almost 0, and then keep their filtered colour unscaled.
            const auto lit = Y2 > 0.0001f;
            const V k = Y / (lit ? Y2 : V{} + 1.f);
            r2 = lit ? r2 * k : r2, g2 = lit ? g2 * k : g2, b2 = lit ? b2 * k : b2;
        }
        r = r2, g = g2, b = b2;
    });
}

// Contrast turns around mid grey: at 10, a luma of 0.7 becomes 0.2 * 1.1 + 0.5 = 0.72, and at -100
// every pixel's grey is 0.5. High contrast can take m outside 0..1, such as 0.9 to 1.3 at 100; it
// isn't limited here.
void blackWhite(EffectCtx &c)
{
    const float A = float(c.v[0] / 100), C = float(c.v[1] / 100) + 1;
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        const V m = (fast::luma(r, g, b) - 0.5f) * C + 0.5f;
        r += (m - r) * A, g += (m - g) * A, b += (m - b) * A;
    });
}

// The nine factors are three rows of a matrix, one per output channel, each in the order red,
// green, blue. The defaults of 100 on the diagonal and 0 elsewhere leave the colour as it is.
void channelMixer(EffectCtx &c)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(c.v[size_t(i)] / 100);
    fast::eachColour(*c.img, [&](auto &r, auto &g, auto &b) {
        using V = fast::Lanes<decltype(r)>;
        // Copies of the inputs: without them green would be mixed from the new red, and blue from
        // both new values.
        const V R = r, G = g, B = b;
        r = k[0] * R + k[1] * G + k[2] * B;
        g = k[3] * R + k[4] * G + k[5] * B;
        b = k[6] * R + k[7] * G + k[8] * B;
    });
}

#pragma GCC diagnostic pop

} // namespace

// The effect functions read their settings by position, so the order of a row's parameters is the
// order of c.v in its function. Moving or inserting a parameter means changing the indexes there
// too.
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
