// Keying: chroma key and luma key.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/widepixels.h"
#include "editor/effects/widewords.h"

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

// What the key of one screen colour needs per pixel.
struct KeyTerms {
    float ub, ur, L, lo, span, spill;
};

// The matte and spill-free colour of sixteen words, lane by lane as the
// four-word form finds them.
JORV_WIDEST inline fast::U16 keyedWidest(fast::U16 p, const KeyTerms &k, fast::F16 &m)
{
    using namespace fast;
    const F16 a = toFloat(I16(p >> 24)) / 255.f;
    F16 r, g, b;
    unpackAll(p, r, g, b);
    const F16 Y = fast::luma(r, g, b), Cb = (b - Y) / 1.8556f, Cr = (r - Y) / 1.5748f;
    const F16 along = Cb * k.ub + Cr * k.ur;
    const F16 t = fast::clamp01((along / k.L - k.lo) / k.span);
    m = (1.f - t * t * (3.f - 2.f * t)) * a;
    const F16 d = vmax(along, F16{}) * k.spill;
    const F16 Cb2 = Cb - d * k.ub, Cr2 = Cr - d * k.ur;
    const F16 b2 = Cb2 * 1.8556f + Y, r2 = Cr2 * 1.5748f + Y;
    const F16 g2 = (Y - 0.2126f * r2 - 0.0722f * b2) / 0.7152f;
    return packPremultiplied(r2, g2, b2, a);
}

JORV_WIDEST inline fast::U16 matteWordWidest(fast::F16 m)
{
    const fast::U16 v = fast::U16(fast::toInt(m * 255.f + 0.5f));
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

JORV_WIDEST inline fast::U16 withMatteWidest(fast::U16 p, fast::F16 m)
{
    fast::F16 r, g, b;
    fast::unpackAll(p, r, g, b);
    return fast::packPremultiplied(r, g, b, m);
}

// The choke's change of a matte value from the blurred matte's byte.
JORV_WIDEST inline fast::F16 chokedWidest(fast::F16 m, const uint8_t *soft, bool shrink)
{
    using namespace fast;
    const F16 u = toFloat(I16(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(soft))))) / 255.f;
    const F16 k = fast::clamp01(shrink ? (u - 0.5f) * 2.f : u * 2.f);
    const F16 s = k * k * (3.f - 2.f * k);
    return shrink ? (m < s ? m : s) : (s < m ? m : s);
}

// One row of the key without a choke: sixteen words at a time, the tail
// through the four-word step.
template <typename Four>
JORV_WIDEST __attribute__((flatten)) void keyRowWidest(const uint32_t *in, uint32_t *out, int W, int y,
                                                      const KeyTerms &k, bool showMatte, Four &four)
{
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        fast::F16 m;
        const fast::U16 q = keyedWidest(fast::loadU16(in + x), k, m);
        const fast::U16 o = showMatte ? matteWordWidest(m) : withMatteWidest(q, m);
        __builtin_memcpy(out + x, &o, sizeof o);
    }
    fast::detail::wordRow(in, out, W, y, four, x);
}

// One row of the choke's first pass: the keyed words, the matte and its
// bytes.
template <typename Four>
JORV_WIDEST __attribute__((flatten)) void chokeKeyRowWidest(const uint32_t *in, uint32_t *out, int W, int y,
                                                           const KeyTerms &k, float *matte, uint8_t *grey,
                                                           Four &four)
{
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        fast::F16 m;
        const fast::U16 q = keyedWidest(fast::loadU16(in + x), k, m);
        const __m128i bytes = _mm512_cvtepi32_epi8(__m512i(fast::toInt(m * 255.f + 0.5f)));
        __builtin_memcpy(out + x, &q, sizeof q);
        __builtin_memcpy(matte + x, &m, sizeof m);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(grey + x), bytes);
    }
    fast::detail::wordRow(in, out, W, y, four, x);
}

// One row of the choke's last pass: each matte value choked by the blurred
// matte, then the words cut out with it (or the matte shown).
template <typename Four>
JORV_WIDEST __attribute__((flatten)) void chokeCutRowWidest(const uint32_t *in, uint32_t *out, int W, int y,
                                                           const float *matte, const uint8_t *soft, bool shrink,
                                                           bool showMatte, Four &four)
{
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        const fast::F16 m = chokedWidest(fast::loadF16(matte + x), soft + x, shrink);
        const fast::U16 o = showMatte ? matteWordWidest(m) : withMatteWidest(fast::loadU16(in + x), m);
        __builtin_memcpy(out + x, &o, sizeof o);
    }
    fast::detail::wordRow(in, out, W, y, four, x);
}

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
    const KeyTerms terms{ub, ur, L, lo, hi - lo, spill};
    const bool widest = fast::detail::widestRows();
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
        auto four = [&](U4 p, const fast::Spot &) {
            F4 m;
            const U4 q = keyed(p, m);
            return showMatte ? matteWord(m) : withMatte(q, m);
        };
        if (!widest) {
            fast::eachWord(img, four);
            return;
        }
        const fast::Passage passage(img);
        if (!passage.ok())
            return;
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                keyRowWidest(passage.from(y), passage.to(y), W, y, terms, showMatte, four);
        });
        return;
    }
    // The matte and its bytes, blurred in place, are kept for the next
    // frame: only their first use allocates.
    thread_local std::vector<float> t_matte;
    thread_local std::vector<uint8_t> t_grey;
    std::vector<float> &matte = t_matte;
    std::vector<uint8_t> &grey = t_grey;
    matte.resize(size_t(W) * size_t(H));
    grey.resize(size_t(W) * size_t(H));
    const auto matteRow = [&](int y) { return matte.data() + size_t(y) * size_t(W); };
    const auto greyRow = [&](int y) { return grey.data() + size_t(y) * size_t(W); };
    {
        auto four = [&](U4 p, const fast::Spot &at) {
            F4 m;
            const U4 q = keyed(p, m);
            const size_t x0 = size_t(at.x[0]), n = std::min<size_t>(4, size_t(W) - x0);
            const I4 v = fast::toInt(m * k255 + half);
            __builtin_memcpy(matteRow(at.y) + x0, &m, n * sizeof(float));
            for (size_t i = 0; i < n; ++i)
                greyRow(at.y)[x0 + i] = uint8_t(v[i]);
            return q;
        };
        if (!widest) {
            fast::eachWord(img, four);
        } else {
            const fast::Passage passage(img);
            if (!passage.ok())
                return;
            afx::inBands(H, [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    chokeKeyRowWidest(passage.from(y), passage.to(y), W, y, terms, matteRow(y), greyRow(y), four);
            });
        }
    }
    gaussBlurPlane(grey.data(), W, W, H, std::fabs(ch), std::fabs(ch));
    const bool shrink = ch > 0;
    const auto four = [&](U4 p, const fast::Spot &at) {
        const size_t x0 = size_t(at.x[0]), n = std::min<size_t>(4, size_t(W) - x0);
        F4 m = splat(0.f);
        I4 s = fast::splatI(0);
        __builtin_memcpy(&m, matteRow(at.y) + x0, n * sizeof(float));
        for (size_t i = 0; i < n; ++i)
            s[i] = greyRow(at.y)[x0 + i];
        const F4 u = fast::toFloat(s) / k255;
        const F4 k = fast::clamp01(shrink ? (u - half) * two : u * two);
        const F4 t = k * k * (three - two * k);
        m = shrink ? (m < t ? m : t) : (t < m ? m : t);
        return showMatte ? matteWord(m) : withMatte(p, m);
    };
    if (!widest) {
        fast::eachWord(img, four);
        return;
    }
    const fast::Passage passage(img);
    if (!passage.ok())
        return;
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            chokeCutRowWidest(passage.from(y), passage.to(y), W, y, matteRow(y), greyRow(y), shrink, showMatte, four);
    });
}

// The key's sixteen-lane form only ever runs inlined into the AVX-512 rows,
// so its vector arguments never cross a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
void lumaKey(EffectCtx &c)
{
    const bool light = choice(c.v[0]) == 1;
    const float thr = float(c.v[1] / 100), soft = std::max(float(c.v[2] / 100), 0.005f);
    const float start = light ? 1 - thr - soft : thr;
    fast::eachWordAt(*c.img, [&](auto &p, const auto &, int) {
        using U = std::remove_reference_t<decltype(p)>;
        using V = typename fast::WordLanes<U>::F;
        using I = typename fast::WordLanes<U>::I;
        V r, g, b;
        fast::unpackAll(p, r, g, b);
        const V k = fast::clamp01((fast::luma(r, g, b) - start) / soft);
        const V s = k * k * (3.f - 2.f * k);
        const V keep = light ? 1.f - s : s;
        p = fast::packPremultiplied(r, g, b, keep * fast::toFloat(I(p >> 24)) / 255.f);
    });
}
#pragma GCC diagnostic pop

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
