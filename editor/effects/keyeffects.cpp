// Keying: chroma key and luma key.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/widepixels.h"
#include "editor/effects/widewords.h"

#include <vector>

namespace editor::vfx {

namespace {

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

// A value as sixteen lanes, so that a group of any width reads it as one
// vector operand from memory (the rows' stores may alias anything, so a
// scalar would be loaded and spread again for every group).
struct alignas(64) Lanes16 {
    float v[16];
    explicit Lanes16(float x)
    {
        for (float &e : v)
            e = x;
    }
    template <typename V>
    __attribute__((always_inline)) V as() const
    {
        V r;
        __builtin_memcpy(&r, v, sizeof r);
        return r;
    }
};

// What the key of one screen colour needs per pixel.
struct KeyTerms {
    Lanes16 ub, ur, L, lo, span, spill;
};

// The lane helpers below take and give their vectors by reference, so
// that the eight- and sixteen-lane ones, built inlined into the rows of
// their widths, never pass a wide vector through a call.

// packPremultiplied of a group of lanes without its cap of each channel at
// alpha: with both factors clamped to [0, 1], each rounded step only grows
// with the channel, so no channel byte passes the alpha byte anyway.
// Channels known to lie in [0, 1] (bytes times 1/255) need no clamp either.
template <bool InUnit = false, typename V>
__attribute__((always_inline)) inline auto packUnder(const V &r, const V &g, const V &b, const V &a)
{
    using U = typename fast::LaneTypes<V>::U;
    const V ca = fast::unitForByte(a);
    const auto byte = [&](const V &c) {
        return U(fast::toInt((InUnit ? c : fast::unitForByte(c)) * ca * 255.f + 0.5f));
    };
    return (U(fast::toInt(ca * 255.f + 0.5f)) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// vmax(v, 0) as maxps gives it: the same but for NaN, which a finite colour
// never gives, and -0, whose product leaves the term it is taken from as it
// is (those terms are never -0).
inline F4 aboveZero(const F4 &v)
{
    return __builtin_ia32_maxps(v, F4{});
}
JORV_WIDE inline fast::F8 aboveZero(const fast::F8 &v)
{
    return fast::F8(_mm256_max_ps(__m256(v), _mm256_setzero_ps()));
}
JORV_WIDEST inline fast::F16 aboveZero(const fast::F16 &v)
{
    return fast::F16(_mm512_max_ps(__m512(v), _mm512_setzero_ps()));
}

// The key's steps on straight colour: the matte before alpha and the colour
// with the spill taken out. The clamp of t is minps(maxps(t, 0), 1), which
// differs from clamp01 only in the sign of a zero, which the smoothstep
// loses (its first product squares it).
template <typename V>
__attribute__((always_inline)) inline void keyColour(const V &r, const V &g, const V &b, const KeyTerms &k, V &m,
                                                     V &r2, V &g2, V &b2)
{
    const V Y = fast::luma(r, g, b), Cb = (b - Y) / 1.8556f, Cr = (r - Y) / 1.5748f;
    const V ub = k.ub.as<V>(), ur = k.ur.as<V>();
    const V along = Cb * ub + Cr * ur;
    const V t = fast::unitForByte((along / k.L.as<V>() - k.lo.as<V>()) / k.span.as<V>());
    m = 1.f - t * t * (3.f - 2.f * t);
    const V d = aboveZero(along) * k.spill.as<V>();
    const V Cb2 = Cb - d * ub, Cr2 = Cr - d * ur;
    b2 = Cb2 * 1.8556f + Y, r2 = Cr2 * 1.5748f + Y;
    g2 = (Y - 0.2126f * r2 - 0.0722f * b2) / 0.7152f;
}

// The bytes an opaque keyed colour is written with, and the straight colour
// read back from them (a byte times 1/255 stays within [0, 1]).
template <typename V>
__attribute__((always_inline)) inline auto opaqueBytes(const V &c)
{
    return fast::toInt(fast::unitForByte(c) * 255.f + 0.5f);
}
template <typename V>
__attribute__((always_inline)) inline V readBack(const V &c)
{
    return fast::toFloat(opaqueBytes(c)) * 0.003921569f;
}

// The matte m and spill-free colour of a group of words p (four, eight or
// sixteen), every lane the same steps. Opaque groups skip alpha, which is 1
// exactly and changes no product.
template <typename U, typename V>
__attribute__((always_inline)) inline void keyedLanes(U &p, const KeyTerms &k, V &m)
{
    V r, g, b, r2, g2, b2;
    if (fast::allOpaque(p)) {
        fast::unpackOpaque(p, r, g, b);
        keyColour(r, g, b, k, m, r2, g2, b2);
        p = fast::packOpaque(r2, g2, b2);
        return;
    }
    using I = typename fast::LaneTypes<U>::I;
    const V a = fast::toFloat(I(p >> 24)) / 255.f;
    fast::unpackAll(p, r, g, b);
    keyColour(r, g, b, k, m, r2, g2, b2);
    m = m * a;
    p = packUnder(r2, g2, b2, a);
}

template <typename V, typename I>
__attribute__((always_inline)) inline void matteBytes(const V &m, I &v)
{
    v = fast::toInt(m * 255.f + 0.5f);
}

// The matte m as grey words.
template <typename U, typename V>
__attribute__((always_inline)) inline void matteWords(U &p, const V &m)
{
    typename fast::LaneTypes<U>::I v;
    matteBytes(m, v);
    p = 0xFF000000u | (U(v) << 16) | (U(v) << 8) | U(v);
}

// The words p cut out with the matte m, or the matte itself shown.
template <typename U, typename V>
__attribute__((always_inline)) inline void cutOut(U &p, const V &m, bool showMatte)
{
    if (showMatte) {
        matteWords(p, m);
        return;
    }
    V r, g, b;
    if (fast::allOpaque(p)) {
        // Bytes times 1/255, within [0, 1] already.
        fast::unpackOpaque(p, r, g, b);
        p = packUnder<true>(r, g, b, m);
        return;
    }
    fast::unpackAll(p, r, g, b);
    p = packUnder(r, g, b, m);
}

// keyedLanes then cutOut with the group's own matte. An opaque group's keyed
// words are opaque and read back as their bytes times 1/255: the colour goes
// from the key's bytes to the cut without the words between.
template <typename U>
__attribute__((always_inline)) inline void keyAndCut(U &p, const KeyTerms &k, bool showMatte)
{
    using V = typename fast::LaneTypes<U>::F;
    V m;
    if (!fast::allOpaque(p)) {
        keyedLanes(p, k, m);
        cutOut(p, m, showMatte);
        return;
    }
    V r, g, b, r2, g2, b2;
    fast::unpackOpaque(p, r, g, b);
    keyColour(r, g, b, k, m, r2, g2, b2);
    if (showMatte)
        matteWords(p, m);
    else
        p = packUnder<true>(readBack(r2), readBack(g2), readBack(b2), m);
}

// The choke's change of a matte value m from the blurred matte's byte u.
template <typename V, typename I>
__attribute__((always_inline)) inline void chokeMatte(V &m, const I &u, bool shrink)
{
    const V k = fast::unitForByte(shrink ? (fast::toFloat(u) / 255.f - 0.5f) * 2.f : fast::toFloat(u) / 255.f * 2.f);
    const V s = k * k * (3.f - 2.f * k);
    m = shrink ? (m < s ? m : s) : (s < m ? m : s);
}

// A group's bytes of the matte, from and to the matte's byte plane.
JORV_WIDEST inline void bytesOf(const uint8_t *from, fast::I16 &v)
{
    v = fast::I16(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from))));
}
JORV_WIDE inline void bytesOf(const uint8_t *from, fast::I8 &v)
{
    v = fast::I8(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from))));
}
inline void bytesOf(const uint8_t *from, I4 &v)
{
    uint32_t word;
    __builtin_memcpy(&word, from, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    v = I4(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero));
}
JORV_WIDEST inline void storeBytes(uint8_t *to, const fast::I16 &v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm512_cvtepi32_epi8(__m512i(v)));
}
// The low byte of every lane, as a cast to uint8_t keeps it.
inline void storeBytes(uint8_t *to, const I4 &v)
{
    const __m128i low = _mm_and_si128(__m128i(v), _mm_set1_epi32(255));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, low), low);
    const uint32_t word = uint32_t(_mm_cvtsi128_si32(bytes));
    __builtin_memcpy(to, &word, sizeof word);
}
JORV_WIDE inline void storeBytes(uint8_t *to, const fast::I8 &v)
{
    // The low byte of every lane, as a cast to uint8_t keeps it.
    const __m256i low = _mm256_shuffle_epi8(
        __m256i(v), _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1,
                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to),
                     _mm_unpacklo_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1)));
}

// One row in groups of U, words(p, x) rewriting each group p at column x
// (taken by reference, so no wide vector crosses a call); the tail through
// the four-word step.
template <typename U, typename G, typename Four>
__attribute__((always_inline)) inline void keyGroups(const uint32_t *in, uint32_t *out, int W, int y, G words,
                                                     Four &four)
{
    constexpr int n = int(sizeof(U) / 4);
    int x = 0;
    for (; x + n <= W; x += n) {
        U p;
        __builtin_memcpy(&p, in + x, sizeof p);
        words(p, x);
        __builtin_memcpy(out + x, &p, sizeof p);
    }
    fast::detail::wordRow(in, out, W, y, four, x);
}

// One pass of the key: words(p, x, y) on the groups of the widest lanes this
// thread's passes may take, four(p, spot) on the rest and on everything
// where they may take none wider.
template <typename Words, typename Four>
void keyPass(QImage &img, Words words, Four four)
{
    const int W = img.width();
    const auto row = [&](auto group, const uint32_t *in, uint32_t *out, int y) {
        keyGroups<typename decltype(group)::Words>(in, out, W, y, [&](auto &p, int x) { words(p, x, y); }, four);
    };
    if (!fast::eachRowWide(img, row))
        fast::eachWord(img, four);
}

// The float and int lane types of a group of words taken by reference.
template <typename P>
using KeyLanes = fast::LaneTypes<std::remove_reference_t<P>>;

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
    const KeyTerms terms{Lanes16(ub), Lanes16(ur), Lanes16(L), Lanes16(lo), Lanes16(hi - lo), Lanes16(spill)};
    if (!choke) {
        // The matte is the pixel's own: key and cut out in one pass.
        const auto cut = [&](auto &p, int, int) { keyAndCut(p, terms, showMatte); };
        keyPass(img, cut, [&](U4 p, const fast::Spot &) {
            cut(p, 0, 0);
            return p;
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
        // The keyed words, the matte and its bytes.
        auto four = [&](U4 p, const fast::Spot &at) {
            F4 m;
            keyedLanes(p, terms, m);
            const size_t x0 = size_t(at.x[0]), n = std::min<size_t>(4, size_t(W) - x0);
            I4 v;
            matteBytes(m, v);
            if (n == 4) {
                __builtin_memcpy(matteRow(at.y) + x0, &m, sizeof m);
                storeBytes(greyRow(at.y) + x0, v);
                return p;
            }
            __builtin_memcpy(matteRow(at.y) + x0, &m, n * sizeof(float));
            for (size_t i = 0; i < n; ++i)
                greyRow(at.y)[x0 + i] = uint8_t(v[i]);
            return p;
        };
        const auto words = [&](auto &p, int x, int y) {
            typename KeyLanes<decltype(p)>::F m;
            typename KeyLanes<decltype(p)>::I v;
            keyedLanes(p, terms, m);
            matteBytes(m, v);
            __builtin_memcpy(matteRow(y) + x, &m, sizeof m);
            storeBytes(greyRow(y) + x, v);
        };
        keyPass(img, words, four);
    }
    gaussBlurPlane(grey.data(), W, W, H, std::fabs(ch), std::fabs(ch));
    const bool shrink = ch > 0;
    // Each matte value choked by the blurred matte, then the words cut out
    // with it (or the matte shown).
    auto four = [&](U4 p, const fast::Spot &at) {
        const size_t x0 = size_t(at.x[0]), n = std::min<size_t>(4, size_t(W) - x0);
        F4 m = splat(0.f);
        I4 s = fast::splatI(0);
        if (n == 4) {
            __builtin_memcpy(&m, matteRow(at.y) + x0, sizeof m);
            bytesOf(greyRow(at.y) + x0, s);
        } else {
            __builtin_memcpy(&m, matteRow(at.y) + x0, n * sizeof(float));
            for (size_t i = 0; i < n; ++i)
                s[i] = greyRow(at.y)[x0 + i];
        }
        chokeMatte(m, s, shrink);
        cutOut(p, m, showMatte);
        return p;
    };
    const auto words = [&](auto &p, int x, int y) {
        typename KeyLanes<decltype(p)>::F m;
        typename KeyLanes<decltype(p)>::I s;
        __builtin_memcpy(&m, matteRow(y) + x, sizeof m);
        bytesOf(greyRow(y) + x, s);
        chokeMatte(m, s, shrink);
        cutOut(p, m, showMatte);
    };
    keyPass(img, words, four);
}

// The key's sixteen-lane form only ever runs inlined into the AVX-512 rows,
// so its vector arguments never cross a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
void lumaKey(EffectCtx &c)
{
    const bool light = choice(c.v[0]) == 1;
    const float thr = float(c.v[1] / 100), soft = std::max(float(c.v[2] / 100), 0.005f);
    const Lanes16 start(light ? 1 - thr - soft : thr), softness(soft);
    fast::eachWordAt(*c.img, [&](auto &p, const auto &, int) {
        using U = std::remove_reference_t<decltype(p)>;
        using V = typename fast::LaneTypes<U>::F;
        using I = typename fast::LaneTypes<U>::I;
        // The clamp as in keyColour: a zero's sign is lost in the smoothstep.
        const auto alphaOf = [&](const V &r, const V &g, const V &b, const V &fa) {
            const V k = fast::unitForByte((fast::luma(r, g, b) - start.as<V>()) / softness.as<V>());
            const V s = k * k * (3.f - 2.f * k);
            const V keep = light ? 1.f - s : s;
            return keep * fa / 255.f;
        };
        V r, g, b;
        if (fast::allOpaque(p)) {
            // Bytes times 1/255, within [0, 1] already, and alpha 255.
            fast::unpackOpaque(p, r, g, b);
            p = packUnder<true>(r, g, b, alphaOf(r, g, b, V{} + 255.f));
            return;
        }
        fast::unpackAll(p, r, g, b);
        p = packUnder(r, g, b, alphaOf(r, g, b, fast::toFloat(I(p >> 24))));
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
