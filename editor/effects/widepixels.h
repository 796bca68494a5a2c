#pragma once

// Sixteen- and eight-pixel forms of the four-pixel helpers in colourops.h,
// for processors with AVX-512 and with AVX2. Each lane does the same single precision steps
// as the four-pixel form (the files using them are built without fused
// multiply-add), so both write the same bytes; a pixel function written on
// `auto` lanes runs as either.

#include "editor/effects/colourops.h"

#include <immintrin.h>

#include <type_traits>

#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
// The eight-lane forms, for processors with AVX2 and not AVX-512.
#define JORV_WIDE __attribute__((target("avx2")))

// The wide vectors only ever pass between functions inlined into the rows.
// Templates are instantiated at the end of the including file, so the
// warning stays off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::vfx::fast {

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
typedef uint32_t U16 __attribute__((vector_size(64)));
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));

// The float vector type of a pixel function's lanes.
template <typename V>
using Lanes = std::remove_cv_t<std::remove_reference_t<V>>;

// The float, int and word vector types of one lane width, from any of them.
template <int N>
struct LaneSet;
template <>
struct LaneSet<8> {
    using F = F8;
    using I = I8;
    using U = U8;
};
template <>
struct LaneSet<16> {
    using F = F16;
    using I = I16;
    using U = U16;
};
template <typename T>
using LanesOf = LaneSet<int(sizeof(T) / 4)>;

// The helpers below are written once on the lane type; they only ever run
// inlined into the eight- or sixteen-lane rows, which give them their
// encodings.
template <typename T>
concept WideLanes = std::is_same_v<T, F8> || std::is_same_v<T, F16>;
template <typename T>
concept WideInts = std::is_same_v<T, I8> || std::is_same_v<T, I16>;
template <typename T>
concept WideWords = std::is_same_v<T, U8> || std::is_same_v<T, U16>;

JORV_WIDEST inline F16 loadF16(const float *p)
{
    F16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

JORV_WIDEST inline bool allOpaque(U16 p)
{
    return _mm512_cmpeq_epi32_mask(__m512i(p >> 24), _mm512_set1_epi32(255)) == 0xFFFF;
}
JORV_WIDE inline bool allOpaque(U8 p)
{
    return _mm256_movemask_epi8(__m256i(I8(p >> 24) == 255)) == -1;
}

JORV_WIDEST inline F16 unitForByte(F16 v)
{
    return F16(_mm512_min_ps(_mm512_max_ps(__m512(v), _mm512_setzero_ps()), _mm512_set1_ps(1.f)));
}
JORV_WIDE inline F8 unitForByte(F8 v)
{
    return F8(_mm256_min_ps(_mm256_max_ps(__m256(v), _mm256_setzero_ps()), _mm256_set1_ps(1.f)));
}
template <WideLanes V>
inline V clamp01(V v)
{
    const V zero = V{}, one = V{} + 1.f;
    v = v >= zero ? v : zero;
    return v > one ? one : v;
}
template <WideLanes V>
inline V vmax(V a, V b)
{
    return a < b ? b : a;
}
template <WideLanes V>
inline V vmin(V a, V b)
{
    return b < a ? b : a;
}
template <WideLanes V>
inline V vabs(V a)
{
    return a < V{} ? -a : a;
}
template <WideLanes V>
inline V luma(V r, V g, V b)
{
    return (V{} + 0.2126f) * r + (V{} + 0.7152f) * g + (V{} + 0.0722f) * b;
}
template <WideInts I>
inline typename LanesOf<I>::F toFloat(I v)
{
    return __builtin_convertvector(v, typename LanesOf<I>::F);
}
template <WideLanes V>
inline typename LanesOf<V>::I toInt(V v)
{
    return __builtin_convertvector(v, typename LanesOf<V>::I);
}

template <int K = 7, WideLanes V>
inline V moduloPositive(V x, float y)
{
    static_assert(K >= 1 && K < 8);
    V n = V{};
    for (int k = 1; k <= K; ++k)
        n = x >= V{} + float(k) * y ? V{} + float(k) : n;
    return n == V{} ? x : x - n * y;
}

template <WideWords U, typename V = typename LanesOf<U>::F>
inline void unpack(U p, V &fa, V &r, V &g, V &b)
{
    using I = typename LanesOf<U>::I;
    const I a = I(p >> 24);
    fa = toFloat(a);
    const V inv = a < 255 ? (V{} + 1.f) / fa : V{} + 0.003921569f;
    r = toFloat(I((p >> 16) & 255u)) * inv;
    g = toFloat(I((p >> 8) & 255u)) * inv;
    b = toFloat(I(p & 255u)) * inv;
}

template <WideLanes V, typename I = typename LanesOf<V>::I>
inline I back(V c, V fa, I a)
{
    const I v = toInt(fa * unitForByte(c) + 0.5f);
    return v > a ? a : v;
}

template <WideWords U, typename V = typename LanesOf<U>::F>
inline U pack(U p, V fa, V r, V g, V b)
{
    using I = typename LanesOf<U>::I;
    const I a = I(p >> 24);
    const U out = (U(a) << 24) | (U(back(r, fa, a)) << 16) | (U(back(g, fa, a)) << 8) | U(back(b, fa, a));
    return a == 0 ? p : out;
}

template <WideWords U, typename V = typename LanesOf<U>::F>
inline void unpackOpaque(U p, V &r, V &g, V &b)
{
    using I = typename LanesOf<U>::I;
    const V inv = V{} + 0.003921569f;
    r = toFloat(I((p >> 16) & 255u)) * inv;
    g = toFloat(I((p >> 8) & 255u)) * inv;
    b = toFloat(I(p & 255u)) * inv;
}

template <WideLanes V, typename U = typename LanesOf<V>::U>
inline U opaqueByte(V c)
{
    return U(toInt((V{} + 255.f) * unitForByte(c) + 0.5f));
}

template <WideLanes V, typename U = typename LanesOf<V>::U>
inline U packOpaque(V r, V g, V b)
{
    return (U{} + 0xFF000000u) | (opaqueByte(r) << 16) | (opaqueByte(g) << 8) | opaqueByte(b);
}

// unpackAll on eight or sixteen words: alpha 0 gives black.
template <WideWords U, typename V = typename LanesOf<U>::F>
inline void unpackAll(U p, V &r, V &g, V &b)
{
    using I = typename LanesOf<U>::I;
    if (allOpaque(p)) {
        unpackOpaque(p, r, g, b);
        return;
    }
    V fa;
    unpack(p, fa, r, g, b);
    const auto clear = I(p >> 24) == 0;
    r = clear ? V{} : r, g = clear ? V{} : g, b = clear ? V{} : b;
}

template <WideLanes V, typename I = typename LanesOf<V>::I>
inline typename LanesOf<V>::U premultipliedByte(V c, V ca, I A)
{
    using U = typename LanesOf<V>::U;
    const I v = toInt(unitForByte(c) * ca * 255.f + 0.5f);
    return U(v > A ? A : v);
}

// packPremultiplied on eight or sixteen lanes.
template <WideLanes V, typename U = typename LanesOf<V>::U>
inline U packPremultiplied(V r, V g, V b, V a)
{
    using I = typename LanesOf<V>::I;
    const V ca = unitForByte(a);
    const I A = toInt(ca * 255.f + 0.5f);
    return (U(A) << 24) | (premultipliedByte(r, ca, A) << 16) | (premultipliedByte(g, ca, A) << 8)
           | premultipliedByte(b, ca, A);
}

JORV_WIDEST inline U16 loadU16(const uint32_t *p)
{
    U16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// pixelWords on eight or sixteen words.
template <WideWords U, typename F>
inline U pixelWords(U p, F &pixel)
{
    using V = typename LanesOf<U>::F;
    V r, g, b;
    if (allOpaque(p)) {
        unpackOpaque(p, r, g, b);
        pixel(r, g, b);
        return packOpaque(r, g, b);
    }
    V fa;
    unpack(p, fa, r, g, b);
    pixel(r, g, b);
    return pack(p, fa, r, g, b);
}

template <WideLanes V>
inline void rgbToHsv(V r, V g, V b, V &h, V &s, V &v)
{
    const V mx = vmax(vmax(r, g), b), mn = vmin(vmin(r, g), b);
    const V d = mx - mn;
    v = mx;
    s = mx > 1e-6f ? d / mx : V{};
    const V dd = d < 1e-6f ? V{} + 1.f : d;
    const auto isR = mx == r, isG = mx == g;
    const V num = isR ? g - b : (isG ? b - r : r - g);
    const V off = isR ? V{} + 6.f : (isG ? V{} + 2.f : V{} + 4.f);
    const V q = num / dd + off;
    h = (V{} + 60.f) * (isR ? moduloPositive<1>(q, 6.f) : q);
    h = d < 1e-6f ? V{} : h;
}

template <WideLanes V>
inline void hsvToRgbWrapped(V h, V s, V v, V &r, V &g, V &b)
{
    const V hh = moduloPositive<2>(h + 360.f, 360.f);
    const V C = s * v;
    const V X = C * (1.f - vabs(moduloPositive<3>(hh / 60.f, 2.f) - 1.f));
    const V zero = V{};
    const auto s1 = hh < 60.f, s2 = hh < 120.f, s3 = hh < 180.f, s4 = hh < 240.f, s5 = hh < 300.f;
    const V m = v - C;
    r = (s1 ? C : s2 ? X : s3 ? zero : s4 ? zero : s5 ? X : C) + m;
    g = (s1 ? X : s2 ? C : s3 ? C : s4 ? X : s5 ? zero : zero) + m;
    b = (s1 ? zero : s2 ? zero : s3 ? X : s4 ? C : s5 ? C : X) + m;
}

namespace detail {

// One row: groups of eight or sixteen words, the tail four at a time.
template <WideWords U, typename F>
__attribute__((always_inline)) inline void colourGroups(const uint32_t *in, uint32_t *row, int w, F &pixel)
{
    constexpr int n = int(sizeof(U) / 4);
    int x = 0;
    for (; x + n <= w; x += n) {
        U p;
        __builtin_memcpy(&p, in + x, sizeof p);
        const U out = pixelWords(p, pixel);
        __builtin_memcpy(row + x, &out, sizeof out);
    }
    auto four = [&](U4 p, const Spot &) { return pixelWords(p, pixel); };
    wordRow(in, row, w, 0, four, x);
}

template <typename F>
JORV_WIDEST __attribute__((flatten)) void widestColourRow(const uint32_t *in, uint32_t *row, int w, F &pixel)
{
    colourGroups<U16>(in, row, w, pixel);
}

template <typename F>
JORV_WIDE __attribute__((flatten)) void wideColourRow(const uint32_t *in, uint32_t *row, int w, F &pixel)
{
    colourGroups<U8>(in, row, w, pixel);
}

} // namespace detail

// eachPixel for a pixel function of the straight colour only, written on
// `auto` lanes: sixteen or eight at a time where the processor allows.
template <typename F>
void eachColour(QImage &picture, F pixel)
{
    const bool widest = detail::widestRows(), wide = !widest && detail::wideRows();
    if (!widest && !wide) {
        eachPixel(picture, [&](F4 &r, F4 &g, F4 &b, const Spot &) { pixel(r, g, b); });
        return;
    }
    const int w = picture.width();
    const Passage passage(picture);
    if (!passage.ok())
        return;
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (widest)
                detail::widestColourRow(passage.from(y), passage.to(y), w, pixel);
            else
                detail::wideColourRow(passage.from(y), passage.to(y), w, pixel);
        }
    });
}

} // namespace editor::vfx::fast
