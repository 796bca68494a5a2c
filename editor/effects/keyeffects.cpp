// Keying: chroma key and luma key.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"

#include <vector>

namespace editor::vfx {

namespace {

using afx::clamp01;
using afx::luma;
using fast::F4;
using fast::I4;
using fast::U4;
using fast::splat;

inline float smooth(float k) { return k * k * (3 - 2 * k); }

} // namespace

void borderKeyColor(const QImage &img, float &r, float &g, float &b)
{
    const int W = img.width(), H = img.height();
    double sr = 0, sg = 0, sb = 0, n = 0;
    auto add = [&](int x, int y) {
        const uint32_t p = rowOf(img, y)[x];
        if (float(p >> 24) / 255.f <= 0.5f)
            return;
        float pr, pg, pb;
        afx::unpremultiply(p, pr, pg, pb);
        sr += pr, sg += pg, sb += pb, n += 1;
    };
    if (W > 0 && H > 0) {
        const int step = std::max(1, std::min(W, H) / 120);
        for (int x = 0; x < W; x += step) {
            add(x, 0), add(x, H - 1), add(x, std::min(H - 1, 2)), add(x, std::max(H - 3, 0));
        }
        for (int y = 0; y < H; y += step) {
            add(0, y), add(W - 1, y), add(std::min(W - 1, 2), y), add(std::max(W - 3, 0), y);
        }
    }
    if (n < 1) {
        r = 0.1f, g = 0.75f, b = 0.25f;
        return;
    }
    r = float(sr / n), g = float(sg / n), b = float(sb / n);
}

namespace {

void chromaKey(EffectCtx &c)
{
    QImage &img = *c.img;
    const int W = img.width(), H = img.height();
    float R, G, B;
    const int screen = choice(c.v[0]);
    if (screen == 1)
        R = 0.12f, G = 0.72f, B = 0.25f;
    else if (screen == 2)
        R = 0.1f, G = 0.25f, B = 0.8f;
    else if (screen == 3)
        afx::hsvToRgb(wrapHue(c.v[1]), 0.8f, 0.8f, R, G, B);
    else
        borderKeyColor(img, R, G, B);
    const float Yk = 0.7152f * G + 0.2126f * R + 0.0722f * B;
    const float Crk = (R - Yk) / 1.5748f, Cbk = (B - Yk) / 1.8556f;
    const float L = std::max(std::sqrt(Crk * Crk + Cbk * Cbk), 0.02f);
    const float ub = Cbk / L, ur = Crk / L;
    const float spill = float(c.v[4] / 100);
    const float hi = 1 - float(c.v[2] / 100) * 0.8f;
    const float lo = hi - (float(c.v[3] / 100) * 0.6f + 0.04f);
    const double ch = c.scale * c.v[5];
    const bool choke = std::fabs(ch) >= 0.3;
    const bool showMatte = choice(c.v[6]) == 1;
    const F4 vub = splat(ub), vur = splat(ur), vL = splat(L), vlo = splat(lo), span = splat(hi - lo);
    const F4 vspill = splat(spill), one = splat(1.f), three = splat(3.f), two = splat(2.f), zero = splat(0.f);
    const F4 kb = splat(1.8556f), kr = splat(1.5748f), k255 = splat(255.f), half = splat(0.5f);
    // Matte and spill-free colour of four words, as the per-pixel form finds them.
    const auto keyed = [&](U4 p, F4 &m) {
        const F4 a = fast::toFloat(I4(p >> 24)) / k255;
        F4 r, g, b;
        fast::unpackAll(p, r, g, b);
        const F4 Y = fast::luma(r, g, b), Cb = (b - Y) / kb, Cr = (r - Y) / kr;
        const F4 along = Cb * vub + Cr * vur;
        const F4 k = fast::clamp01((along / vL - vlo) / span);
        m = (one - k * k * (three - two * k)) * a;
        const F4 d = fast::vmax(along, zero) * vspill;
        const F4 Cb2 = Cb - d * vub, Cr2 = Cr - d * vur;
        const F4 b2 = Cb2 * kb + Y, r2 = Cr2 * kr + Y;
        const F4 g2 = (Y - splat(0.2126f) * r2 - splat(0.0722f) * b2) / splat(0.7152f);
        return fast::packPremultiplied(r2, g2, b2, a);
    };
    const auto matteWord = [&](F4 m) {
        const U4 v = U4(fast::toInt(m * k255 + half));
        return fast::splatU(0xFF000000u) | (v << 16) | (v << 8) | v;
    };
    const auto withMatte = [&](U4 p, F4 m) {
        F4 r, g, b;
        fast::unpackAll(p, r, g, b);
        return fast::packPremultiplied(r, g, b, m);
    };
    if (!choke) {
        // The matte is the pixel's own: key and cut out in one pass.
        fast::eachWord(img, [&](U4 p, const fast::Spot &) {
            F4 m;
            const U4 q = keyed(p, m);
            return showMatte ? matteWord(m) : withMatte(q, m);
        });
        return;
    }
    std::vector<float> matte(size_t(W) * size_t(H), 0.f);
    fast::eachWord(img, [&](U4 p, const fast::Spot &at) {
        F4 m;
        const U4 q = keyed(p, m);
        const size_t x0 = size_t(at.x[0]), n = std::min<size_t>(4, size_t(W) - x0);
        __builtin_memcpy(matte.data() + size_t(at.y) * size_t(W) + x0, &m, n * sizeof(float));
        return q;
    });
    {
        QImage grey(W, H, QImage::Format_ARGB32_Premultiplied);
        uchar *greyBits = grey.bits();
        const qsizetype greyStride = grey.bytesPerLine();
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                auto *row = reinterpret_cast<uint32_t *>(greyBits + greyStride * y);
                for (int x = 0; x < W; ++x) {
                    const uint32_t v = uint32_t(matte[size_t(y) * size_t(W) + size_t(x)] * 255.f + 0.5f);
                    row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
                }
            }
        });
        const QImage soft = gaussBlur(grey, std::fabs(ch), std::fabs(ch));
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint32_t *row = rowOf(soft, y);
                for (int x = 0; x < W; ++x) {
                    float &m = matte[size_t(y) * size_t(W) + size_t(x)];
                    const float u = float((row[x] >> 16) & 255) / 255.f;
                    if (ch > 0)
                        m = std::min(smooth(clamp01((u - 0.5f) * 2)), m);
                    else
                        m = std::max(smooth(clamp01(u * 2)), m);
                }
            }
        });
    }
    fast::eachWord(img, [&](U4 p, const fast::Spot &at) {
        F4 m = splat(0.f);
        const size_t x0 = size_t(at.x[0]), n = std::min<size_t>(4, size_t(W) - x0);
        __builtin_memcpy(&m, matte.data() + size_t(at.y) * size_t(W) + x0, n * sizeof(float));
        return showMatte ? matteWord(m) : withMatte(p, m);
    });
}

void lumaKey(EffectCtx &c)
{
    const bool light = choice(c.v[0]) == 1;
    const float thr = float(c.v[1] / 100), soft = std::max(float(c.v[2] / 100), 0.005f);
    const F4 vsoft = splat(soft), start = splat(light ? 1 - thr - soft : thr), one = splat(1.f);
    const F4 three = splat(3.f), two = splat(2.f), k255 = splat(255.f);
    fast::eachWord(*c.img, [&](U4 p, const fast::Spot &) {
        F4 r, g, b;
        fast::unpackAll(p, r, g, b);
        const F4 k = fast::clamp01((fast::luma(r, g, b) - start) / vsoft);
        const F4 s = k * k * (three - two * k);
        const F4 keep = light ? one - s : s;
        return fast::packPremultiplied(r, g, b, keep * fast::toFloat(I4(p >> 24)) / k255);
    });
}

} // namespace

QList<E> keyEffects()
{
    constexpr int kGroup = 7;
    return {
        row("chromaKey", kGroup, "Chroma key", "Takes out a green, blue or any coloured screen",
            {choiceParam("Screen", "Find it by itself|Green|Blue|Hue", 0), param("Hue", 0, 360, 120, 0, " °"),
             param("Tolerance", 0, 100, 35, 0, " %"), param("Edge softness", 0, 100, 25, 0, " %"),
             param("Spill removal", 0, 100, 70, 0, " %"), param("Edge choke", -10, 10, 0, 1, " px"),
             onOff("Show the matte", 0)},
            chromaKey),
        row("lumaKey", kGroup, "Luma key", "Takes out the dark or the light parts",
            {choiceParam("Take out", "Dark parts|Light parts", 0), param("Threshold", 0, 100, 15, 0, " %"),
             param("Softness", 0, 100, 15, 0, " %")},
            lumaKey),
    };
}

} // namespace editor::vfx
