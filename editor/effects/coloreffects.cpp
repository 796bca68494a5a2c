// Colour correction: per-pixel effects on straight colour.

#include "editor/effects/builtinrows.h"

#include <array>

namespace editor::vfx {

namespace {

using afx::clamp01;
using afx::luma;

// Runs curve(x) on each straight channel of every visible pixel, as eachPixel
// does. A channel's straight value and its written byte depend only on its
// byte and the alpha, so the curve is evaluated once per such pair into a
// table instead of three times per pixel; the bytes are the same.
template<typename F>
void eachChannel(QImage &picture, F curve)
{
    uchar *bits = picture.bits();
    if (!bits)
        return;
    thread_local std::array<uint8_t, 256 * 256> table;
    uint8_t *t = table.data();
    afx::inBands(256, [&](int a0, int a1) {
        for (int a = std::max(a0, 1); a < a1; ++a) {
            const float inv = a < 255 ? 1.f / float(a) : 0.003921569f;
            const float fa = float(a);
            uint8_t *out = t + a * 256;
            for (int v = 0; v < 256; ++v) {
                const uint32_t q = uint32_t(fa * clamp01(curve(float(v) * inv)) + 0.5f);
                out[v] = uint8_t(q > uint32_t(a) ? uint32_t(a) : q);
            }
        }
    });
    const int w = picture.width();
    const qsizetype stride = picture.bytesPerLine();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    continue;
                const uint8_t *out = t + a * 256;
                row[x] = (a << 24) | (uint32_t(out[(p >> 16) & 255]) << 16) | (uint32_t(out[(p >> 8) & 255]) << 8)
                         | out[p & 255];
            }
        }
    });
}

void levels(EffectCtx &c)
{
    const float ib = float(c.v[0] / 255), iw = float(c.v[1] / 255), g = float(std::max(c.v[2], 0.1));
    const float ob = float(c.v[3] / 255), ow = float(c.v[4] / 255);
    const float span = std::max(iw - ib, 0.001f), inv = 1.f / g;
    eachChannel(*c.img, [&](float x) { return std::pow(clamp01((x - ib) / span), inv) * (ow - ob) + ob; });
}

void hueSaturation(EffectCtx &c)
{
    const float H = float(c.v[0]), S = float(c.v[1] / 100), L = float(c.v[2] / 100);
    const bool colorize = choice(c.v[3]) == 1;
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        afx::rgbToHsv(r, g, b, h, s, val);
        float hue, sat;
        if (colorize)
            hue = H + 180.f, sat = 0.5f + 0.5f * S;
        else
            hue = h + H, sat = (S + 1.f) * s;
        afx::hsvToRgb(afx::modulo(afx::modulo(hue, 360.f) + 360.f, 360.f), clamp01(sat), clamp01(val), r, g, b);
        if (L < 0)
            r *= 1 + L, g *= 1 + L, b *= 1 + L;
        else
            r += (1 - r) * L, g += (1 - g) * L, b += (1 - b) * L;
    });
}

void colorBalance(EffectCtx &c)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(c.v[size_t(i)] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        const float Y = luma(r, g, b);
        const float ws = (1 - Y) * (1 - Y), wh = Y * Y, wm = std::max(1 - ws - wh, 0.f);
        r += 0.35f * (k[0] * ws + k[3] * wm + k[6] * wh);
        g += 0.35f * (k[1] * ws + k[4] * wm + k[7] * wh);
        b += 0.35f * (k[2] * ws + k[5] * wm + k[8] * wh);
    });
}

void exposure(EffectCtx &c)
{
    const float gain = float(std::pow(2.0, c.v[0])), offset = float(c.v[1]);
    const float inv = 1.f / float(std::max(c.v[2], 0.1));
    auto f = [&](float x) {
        const float lin = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
        const float e = std::max(lin * gain + offset, 0.f);
        const float s = e <= 0.0031308f ? e * 12.92f : 1.055f * std::pow(e, 0.41666666f) - 0.055f;
        return std::pow(clamp01(s), inv);
    };
    eachChannel(*c.img, f);
}

void vibrance(EffectCtx &c)
{
    const float V = float(c.v[0] / 100), S = float(c.v[1] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        const float spread = std::max({r, g, b}) - std::min({r, g, b});
        const float k = std::max((1 - spread) * V + 1 + S, 0.f);
        const float Y = luma(r, g, b);
        r = (r - Y) * k + Y, g = (g - Y) * k + Y, b = (b - Y) * k + Y;
    });
}

void duotone(EffectCtx &c)
{
    float sr, sg, sb, hr, hg, hb;
    afx::hsvToRgb(wrapHue(c.v[0]), 0.85f, 0.2f, sr, sg, sb);
    afx::hsvToRgb(wrapHue(c.v[1]), 0.35f, 1.0f, hr, hg, hb);
    const float A = float(c.v[2] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        const float Y = luma(r, g, b);
        r += (sr + (hr - sr) * Y - r) * A;
        g += (sg + (hg - sg) * Y - g) * A;
        b += (sb + (hb - sb) * Y - b) * A;
    });
}

void photoFilter(EffectCtx &c)
{
    float fr, fg, fb;
    afx::hsvToRgb(wrapHue(c.v[0]), 0.9f, 1.0f, fr, fg, fb);
    const float D = float(c.v[1] / 100);
    const bool keep = choice(c.v[2]) == 1;
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        const float Y = luma(r, g, b);
        float r2 = ((fr - 1) * D + 1) * r, g2 = ((fg - 1) * D + 1) * g, b2 = ((fb - 1) * D + 1) * b;
        if (keep) {
            const float Y2 = luma(r2, g2, b2);
            if (Y2 > 0.0001f) {
                const float k = Y / Y2;
                r2 *= k, g2 *= k, b2 *= k;
            }
        }
        r = r2, g = g2, b = b2;
    });
}

void blackWhite(EffectCtx &c)
{
    const float A = float(c.v[0] / 100), C = float(c.v[1] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        const float m = (luma(r, g, b) - 0.5f) * (C + 1) + 0.5f;
        r += (m - r) * A, g += (m - g) * A, b += (m - b) * A;
    });
}

void channelMixer(EffectCtx &c)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(c.v[size_t(i)] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        const float R = r, G = g, B = b;
        r = k[0] * R + k[1] * G + k[2] * B;
        g = k[3] * R + k[4] * G + k[5] * B;
        b = k[6] * R + k[7] * G + k[8] * B;
    });
}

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
