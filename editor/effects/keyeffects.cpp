// Keying: chroma key and luma key.

#include "editor/effects/builtinrows.h"

#include <vector>

namespace editor::vfx {

namespace {

using afx::clamp01;
using afx::luma;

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
    std::vector<float> matte(size_t(W) * size_t(H), 0.f);
    img.bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(img, y);
            float *m = matte.data() + size_t(y) * size_t(W);
            for (int x = 0; x < W; ++x) {
                const uint32_t p = row[x];
                const float a = float(p >> 24) / 255.f;
                float r, g, b;
                afx::unpremultiply(p, r, g, b);
                const float Y = luma(r, g, b), Cb = (b - Y) / 1.8556f, Cr = (r - Y) / 1.5748f;
                const float along = Cb * ub + Cr * ur;
                const float k = clamp01((along / L - lo) / (hi - lo));
                m[x] = (1 - smooth(k)) * a;
                const float d = std::max(along, 0.f) * spill;
                const float Cb2 = Cb - d * ub, Cr2 = Cr - d * ur;
                const float b2 = Cb2 * 1.8556f + Y, r2 = Cr2 * 1.5748f + Y;
                const float g2 = (Y - 0.2126f * r2 - 0.0722f * b2) / 0.7152f;
                row[x] = afx::packPremultiplied(r2, g2, b2, a);
            }
        }
    });
    const double ch = c.scale * c.v[5];
    if (std::fabs(ch) >= 0.3) {
        QImage grey(W, H, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < H; ++y) {
            uint32_t *row = rowOf(grey, y);
            for (int x = 0; x < W; ++x) {
                const uint32_t v = uint32_t(matte[size_t(y) * size_t(W) + size_t(x)] * 255.f + 0.5f);
                row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
        }
        const QImage soft = gaussBlur(grey, std::fabs(ch), std::fabs(ch));
        for (int y = 0; y < H; ++y) {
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
    }
    const bool showMatte = choice(c.v[6]) == 1;
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(img, y);
            const float *m = matte.data() + size_t(y) * size_t(W);
            for (int x = 0; x < W; ++x) {
                if (showMatte) {
                    const uint32_t g = uint32_t(m[x] * 255.f + 0.5f);
                    row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
                } else {
                    float r, g, b;
                    afx::unpremultiply(row[x], r, g, b);
                    row[x] = afx::packPremultiplied(r, g, b, m[x]);
                }
            }
        }
    });
}

void lumaKey(EffectCtx &c)
{
    const bool light = choice(c.v[0]) == 1;
    const float thr = float(c.v[1] / 100), soft = std::max(float(c.v[2] / 100), 0.005f);
    QImage &img = *c.img;
    const int W = img.width();
    img.bits();
    afx::inBands(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(img, y);
            for (int x = 0; x < W; ++x) {
                float r, g, b;
                afx::unpremultiply(row[x], r, g, b);
                const float Y = luma(r, g, b);
                const float keep = light ? 1 - smooth(clamp01((Y - (1 - thr - soft)) / soft))
                                         : smooth(clamp01((Y - thr) / soft));
                row[x] = afx::packPremultiplied(r, g, b, keep * float(row[x] >> 24) / 255.f);
            }
        }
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
