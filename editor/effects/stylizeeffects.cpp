// Gaussian and directional blur, and the stylize group: glow, find edges,
// emboss, mosaic, posterize, threshold, strobe.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/widepixels.h"
#include "editor/effects/widewords.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>
#include <immintrin.h>

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor::vfx {

namespace {

using afx::clamp01;
using afx::luma;

constexpr int kMaxDirectionalSamples = 48;

void gaussianBlur(EffectCtx &c)
{
    const double s = c.v[0] * c.scale * 0.5;
    if (!(s >= 0.3))
        return;
    const int dims = choice(c.v[1]);
    gaussBlurInPlace(*c.img, dims == 2 ? 0 : s, dims == 1 ? 0 : s);
}

void directionalBlur(EffectCtx &c)
{
    const double L = c.scale * c.v[1];
    if (!(L >= 1))
        return;
    const int n = std::clamp(2 + int(std::min(L, 1000.0) * 0.5), 2, kMaxDirectionalSamples);
    const double th = radians(c.v[0]), cs = std::cos(th), sn = std::sin(th);
    // Every pixel's samples lie at the same offsets, so each is one fetch of a
    // fixed-point tap.
    std::array<ShiftTap, kMaxDirectionalSamples> taps;
    for (int j = 0; j < n; ++j) {
        const double b = (double(j) / (n - 1) - 0.5) * L;
        taps[size_t(j)] = shiftTap(b * cs, b * sn);
    }
    gatherShifted(*c.img, taps.data(), n);
}

#if defined(__SSE2__)
// Four words split into their channels as 32-bit lanes.
struct Lanes {
    __m128i a, r, g, b;
};
inline Lanes lanes(__m128i w)
{
    const __m128i m = _mm_set1_epi32(255);
    return {_mm_srli_epi32(w, 24), _mm_and_si128(_mm_srli_epi32(w, 16), m), _mm_and_si128(_mm_srli_epi32(w, 8), m),
            _mm_and_si128(w, m)};
}
// Lanes holding 0..32767 compared through their low halves (the high ones are 0).
inline __m128i smallMin(__m128i x, __m128i y) { return _mm_min_epi16(x, y); }
inline __m128i smallMax(__m128i x, __m128i y) { return _mm_max_epi16(x, y); }
inline __m128i word(__m128i a, __m128i r, __m128i g, __m128i b)
{
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)), _mm_or_si128(_mm_slli_epi32(g, 8), b));
}
#endif

// A group of lanes from memory.
template <typename V, typename T>
__attribute__((always_inline)) inline V lanesAt(const T *p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// The bright part of eight or sixteen words at a time with the steps of the
// four-word loop below (same order, same rounding); returns the words done.
template <typename U>
__attribute__((always_inline)) inline int glowBrightGroups(const uint32_t *in, uint32_t *row, int W, float thr,
                                                           float span, float k, float tr, float tg, float tb)
{
    using V = typename fast::LaneTypes<U>::F;
    using I = typename fast::LaneTypes<U>::I;
    constexpr int n = int(sizeof(U) / 4);
    int x = 0;
    for (; x + n <= W; x += n) {
        const U w = lanesAt<U>(in + x);
        const I a = I(w >> 24), cr = I((w >> 16) & 255u), cg = I((w >> 8) & 255u), cb = I(w & 255u);
        const V fa = fast::toFloat(a);
        const V inv = a < 255 ? 1.f / fa : V{} + 0.003921569f;
        const V r = fast::toFloat(cr) * inv, g = fast::toFloat(cg) * inv, b = fast::toFloat(cb) * inv;
        const V Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const V o = Y > thr ? (Y - thr) / span : V{};
        const auto back = [&](V ch) {
            const I v = fast::toInt(fa * fast::unitForByte(ch) + 0.5f);
            return v > a ? a : v;
        };
        const I nr = back(((Y * tr - r) * k + r) * o), ng = back(((Y * tg - g) * k + g) * o),
                nb = back(((Y * tb - b) * k + b) * o);
        const auto clear = a == 0;
        const I R = clear ? cr : nr, G = clear ? cg : ng, B = clear ? cb : nb;
        const I RG = R > G ? R : G, M = RG > B ? RG : B;
        const U out = (U(M) << 24) | (U(R) << 16) | (U(G) << 8) | U(B);
        __builtin_memcpy(row + x, &out, sizeof out);
    }
    return x;
}

JORV_WIDEST int glowBrightWidest(const uint32_t *in, uint32_t *row, int W, float thr, float span, float k, float tr,
                                 float tg, float tb)
{
    return glowBrightGroups<fast::U16>(in, row, W, thr, span, k, tr, tg, tb);
}

JORV_WIDE int glowBrightWide(const uint32_t *in, uint32_t *row, int W, float thr, float span, float k, float tr,
                             float tg, float tb)
{
    return glowBrightGroups<fast::U8>(in, row, W, thr, span, k, tr, tg, tb);
}

// The bright part of a row for the glow, as eachPixel and the alpha step
// write it: straight colour kept above the threshold and tinted, packed back
// with the pixel's alpha, then the alpha replaced by the brightest colour byte.
// in may be row itself.
void glowBrightRow(const uint32_t *in, uint32_t *row, int W, float thr, float span, float k, float tr, float tg,
                   float tb, int group)
{
    auto own = [&](uint32_t p) {
        const uint32_t a = p >> 24;
        if (a != 0) {
            float r, g, b;
            afx::unpremultiply(p, r, g, b);
            const float Y = luma(r, g, b);
            const float o = Y > thr ? (Y - thr) / span : 0.f;
            r = ((Y * tr - r) * k + r) * o;
            g = ((Y * tg - g) * k + g) * o;
            b = ((Y * tb - b) * k + b) * o;
            p = afx::packStraight(a, r, g, b);
        }
        const uint32_t m = std::max({(p >> 16) & 255, (p >> 8) & 255, p & 255});
        return (m << 24) | (p & 0xFFFFFFu);
    };
    int x = group == 16 ? glowBrightWidest(in, row, W, thr, span, k, tr, tg, tb)
            : group == 8 ? glowBrightWide(in, row, W, thr, span, k, tr, tg, tb)
                         : 0;
#if defined(__SSE2__)
    const __m128 vthr = _mm_set1_ps(thr), vspan = _mm_set1_ps(span), vk = _mm_set1_ps(k);
    const __m128 vtr = _mm_set1_ps(tr), vtg = _mm_set1_ps(tg), vtb = _mm_set1_ps(tb);
    const __m128 one = _mm_set1_ps(1.f), zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f);
    const __m128 opaqueInverse = _mm_set1_ps(0.003921569f);
    const __m128 lr = _mm_set1_ps(0.2126f), lg = _mm_set1_ps(0.7152f), lb = _mm_set1_ps(0.0722f);
    const __m128i full = _mm_set1_epi32(255), none = _mm_setzero_si128();
    for (; x + 4 <= W; x += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        const Lanes c = lanes(w);
        const __m128 fa = _mm_cvtepi32_ps(c.a);
        const __m128 below = _mm_castsi128_ps(_mm_cmplt_epi32(c.a, full));
        const __m128 inv = _mm_or_ps(_mm_and_ps(below, _mm_div_ps(one, fa)), _mm_andnot_ps(below, opaqueInverse));
        const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(c.r), inv), g = _mm_mul_ps(_mm_cvtepi32_ps(c.g), inv),
                     b = _mm_mul_ps(_mm_cvtepi32_ps(c.b), inv);
        const __m128 Y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lr, r), _mm_mul_ps(lg, g)), _mm_mul_ps(lb, b));
        const __m128 o = _mm_and_ps(_mm_cmpgt_ps(Y, vthr), _mm_div_ps(_mm_sub_ps(Y, vthr), vspan));
        auto tint = [&](__m128 ch, __m128 t) {
            return _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(Y, t), ch), vk), ch), o);
        };
        auto back = [&](__m128 ch) {
            const __m128 cl = _mm_min_ps(_mm_max_ps(ch, zero), one);
            return smallMin(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(fa, cl), half)), c.a);
        };
        const __m128i nr = back(tint(r, vtr)), ng = back(tint(g, vtg)), nb = back(tint(b, vtb));
        const __m128i clear = _mm_cmpeq_epi32(c.a, none);
        auto pick = [&](__m128i mine, __m128i kept) {
            return _mm_or_si128(_mm_and_si128(clear, kept), _mm_andnot_si128(clear, mine));
        };
        const __m128i R = pick(nr, c.r), G = pick(ng, c.g), B = pick(nb, c.b);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row + x), word(smallMax(smallMax(R, G), B), R, G, B));
    }
#endif
    for (; x < W; ++x)
        row[x] = own(in[x]);
}

// The glow added to a row: own words from, blurred glow words q, written
// to p (which may be from).
void glowAddRow(const uint32_t *from, uint32_t *p, const uint32_t *q, int W, float I)
{
    auto add = [I](uint32_t own, uint32_t g) {
        const uint32_t A = own >> 24;
        const uint32_t A2 = std::max(A, std::min(255u, uint32_t(float(g >> 24) * I)));
        uint32_t out = A2 << 24;
        for (int sh = 0; sh <= 16; sh += 8) {
            const uint32_t v = uint32_t(float((g >> sh) & 255) * I + float((own >> sh) & 255) + 0.5f);
            out |= std::min({v, 255u, A2}) << sh;
        }
        return out;
    };
    int x = 0;
#if defined(__SSE2__)
    // Within 0..4 every intermediate is a small non-negative integer, where
    // the vector conversions agree with the scalar ones.
    if (I >= 0.f && I <= 4.f) {
        const __m128 vI = _mm_set1_ps(I), half = _mm_set1_ps(0.5f);
        const __m128i full = _mm_set1_epi32(255);
        for (; x + 4 <= W; x += 4) {
            const Lanes o = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x)));
            const Lanes g = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + x)));
            const __m128i A2 = smallMax(o.a, smallMin(full, _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(g.a), vI))));
            auto ch = [&](__m128i gc, __m128i oc) {
                const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(gc), vI), _mm_cvtepi32_ps(oc)), half);
                return smallMin(smallMin(_mm_cvttps_epi32(v), full), A2);
            };
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + x), word(A2, ch(g.r, o.r), ch(g.g, o.g), ch(g.b, o.b)));
        }
    }
#endif
    for (; x < W; ++x)
        p[x] = add(from[x], q[x]);
}

void glow(EffectCtx &c)
{
    const float thr = float(c.v[0] / 100), I = float(c.v[2] / 100), k = float(c.v[4] / 100);
    float tr, tg, tb;
    afx::hsvToRgb(wrapHue(c.v[3]), 0.8f, 1.0f, tr, tg, tb);
    const float span = std::max(1 - thr, 0.001f);
    // The bright pass keeps every pixel's alpha; weighting it by the pixel's
    // own glow strength keeps dark parts from spreading a dark halo into
    // transparency round titles.
    thread_local QImage t_bright, t_blurred;
    QImage &bright = t_bright, &blurred = t_blurred; // the caller's, also inside the bands
    const QImage &own = *c.img;
    const int W = own.width(), H = own.height();
    if (bright.size() != own.size() || bright.format() != QImage::Format_ARGB32_Premultiplied)
        bright = QImage(own.size(), QImage::Format_ARGB32_Premultiplied);
    bright.bits();
    const int group = fast::detail::groupWords();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            glowBrightRow(rowOf(own, y), rowOf(bright, y), W, thr, span, k, tr, tg, tb, group);
    });
    // Blurred into a second picture: the passes from one picture into
    // another beat those in place.
    const double s = c.scale * c.v[1] * 0.5;
    gaussBlurInto(bright, blurred, s, s);
    // A shared picture is read where it is into a new buffer.
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            glowAddRow(passage.from(y), passage.to(y), rowOf(std::as_const(blurred), y), W, I);
    });
}

// The columns of straightPlanes eight or sixteen words at a time; returns
// the columns done.
template <typename U>
__attribute__((always_inline)) inline int straightPlanesGroups(const uint32_t *row, int w, float *r, float *g, float *b)
{
    using V = typename fast::LaneTypes<U>::F;
    using I = typename fast::LaneTypes<U>::I;
    constexpr int n = int(sizeof(U) / 4);
    int i = 0;
    for (; i + n <= w; i += n) {
        const U p = lanesAt<U>(row + i);
        const I a = I(p >> 24);
        const V fa = fast::toFloat(a);
        const V inv = a > 0 ? (a < 255 ? 1.f / fa : V{} + 0.003921569f) : V{};
        const V fr = fast::toFloat(I((p >> 16) & 255u)) * inv, fg = fast::toFloat(I((p >> 8) & 255u)) * inv,
                fb = fast::toFloat(I(p & 255u)) * inv;
        __builtin_memcpy(r + 1 + i, &fr, sizeof fr);
        __builtin_memcpy(g + 1 + i, &fg, sizeof fg);
        __builtin_memcpy(b + 1 + i, &fb, sizeof fb);
    }
    return i;
}

JORV_WIDEST int straightPlanesWidest(const uint32_t *row, int w, float *r, float *g, float *b)
{
    return straightPlanesGroups<fast::U16>(row, w, r, g, b);
}

JORV_WIDE int straightPlanesWide(const uint32_t *row, int w, float *r, float *g, float *b)
{
    return straightPlanesGroups<fast::U8>(row, w, r, g, b);
}

// Straight colour of a row as three planes of W + 2 floats, the border
// repeated one place beyond each end.
void straightPlanes(const uint32_t *row, int w, float *r, float *g, float *b, int group)
{
    int i = group == 16 ? straightPlanesWidest(row, w, r, g, b) : group == 8 ? straightPlanesWide(row, w, r, g, b) : 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.f), opaqueInverse = _mm_set1_ps(0.003921569f);
    const __m128i full = _mm_set1_epi32(255), none = _mm_setzero_si128();
    for (; i + 4 <= w; i += 4) {
        const Lanes c = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i)));
        const __m128 fa = _mm_cvtepi32_ps(c.a);
        const __m128 below = _mm_castsi128_ps(_mm_cmplt_epi32(c.a, full));
        const __m128 seen = _mm_castsi128_ps(_mm_cmpgt_epi32(c.a, none));
        const __m128 inv = _mm_and_ps(
            seen, _mm_or_ps(_mm_and_ps(below, _mm_div_ps(one, fa)), _mm_andnot_ps(below, opaqueInverse)));
        _mm_storeu_ps(r + 1 + i, _mm_mul_ps(_mm_cvtepi32_ps(c.r), inv));
        _mm_storeu_ps(g + 1 + i, _mm_mul_ps(_mm_cvtepi32_ps(c.g), inv));
        _mm_storeu_ps(b + 1 + i, _mm_mul_ps(_mm_cvtepi32_ps(c.b), inv));
    }
#endif
    for (; i < w; ++i)
        afx::unpremultiply(row[i], r[1 + i], g[1 + i], b[1 + i]);
    r[0] = r[1], g[0] = g[1], b[0] = b[1];
    r[w + 1] = r[w], g[w + 1] = g[w], b[w + 1] = b[w];
}

// One channel's edge byte of pixel i from three padded rows of that channel.
inline uint32_t edgeByte(const float *up, const float *mid, const float *down, int i, uint32_t A, bool light, float B)
{
    const int l = i, c = i + 1, r = i + 2;
    const float gx = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
    const float gy = (down[l] + 2 * down[c] + down[r]) - (up[l] + 2 * up[c] + up[r]);
    const float e = clamp01(0.5f * std::sqrt(gx * gx + gy * gy));
    const float line = light ? e : 1 - e;
    const uint32_t v = uint32_t(((1 - B) * line + mid[c] * B) * float(A) + 0.5f);
    return std::min(v, A);
}

// The four-word edge loop of findEdges eight or sixteen words at a time,
// the same steps lane by lane; returns the columns done.
template <typename U>
__attribute__((always_inline)) inline int edgeGroups(const uint32_t *in, uint32_t *out, int W, float *const rows[3],
                                                     size_t plane, bool light, float B)
{
    using V = typename fast::LaneTypes<U>::F;
    using I = typename fast::LaneTypes<U>::I;
    constexpr int n = int(sizeof(U) / 4);
    const V keep = V{} + (1 - B), vB = V{} + B;
    int i = 0;
    for (; i + n <= W; i += n) {
        const U own = lanesAt<U>(in + i);
        const I A = I(own >> 24);
        const V fA = fast::toFloat(A);
        U word = U(A) << 24;
        for (int k = 0; k < 3; ++k) {
            const float *up = rows[0] + plane * size_t(k), *mid = rows[1] + plane * size_t(k),
                        *down = rows[2] + plane * size_t(k);
            const V u0 = lanesAt<V>(up + i), u1 = lanesAt<V>(up + i + 1), u2 = lanesAt<V>(up + i + 2);
            const V m0 = lanesAt<V>(mid + i), m1 = lanesAt<V>(mid + i + 1), m2 = lanesAt<V>(mid + i + 2);
            const V d0 = lanesAt<V>(down + i), d1 = lanesAt<V>(down + i + 1), d2 = lanesAt<V>(down + i + 2);
            const V gx = ((u2 + 2.f * m2) + d2) - ((u0 + 2.f * m0) + d0);
            const V gy = ((d0 + 2.f * d1) + d2) - ((u0 + 2.f * u1) + u2);
            const V e = fast::unitForByte(0.5f * fast::sqrtLanes(gx * gx + gy * gy));
            const V line = light ? e : 1.f - e;
            const I v = fast::toInt((keep * line + m1 * vB) * fA + 0.5f);
            word |= U(v > A ? A : v) << (16 - 8 * k);
        }
        const U result = A == 0 ? own : word;
        __builtin_memcpy(out + i, &result, sizeof result);
    }
    return i;
}

JORV_WIDEST __attribute__((flatten)) int edgeRowWidest(const uint32_t *in, uint32_t *out, int W,
                                                       float *const rows[3], size_t plane, bool light, float B)
{
    return edgeGroups<fast::U16>(in, out, W, rows, plane, light, B);
}

JORV_WIDE __attribute__((flatten)) int edgeRowWide(const uint32_t *in, uint32_t *out, int W, float *const rows[3],
                                                   size_t plane, bool light, float B)
{
    return edgeGroups<fast::U8>(in, out, W, rows, plane, light, B);
}

void findEdges(EffectCtx &c)
{
    const bool light = choice(c.v[0]) == 1;
    const float B = float(c.v[1] / 100);
    const int W = c.img->width(), H = c.img->height();
    const GatherPassage passage(*c.img);
    if (!passage.ok())
        return;
    const uint32_t *bits = passage.bits();
    const qsizetype stride = passage.stride();
    const int group = fast::detail::groupWords();
    afx::inBands(H, [&](int y0, int y1) {
        // Each row is unpremultiplied once into a ring of three, planes of W + 2 floats.
        thread_local std::vector<float> ring;
        const size_t plane = size_t(W) + 2;
        ring.resize(plane * 9);
        float *rows[3];
        for (int k = 0; k < 3; ++k)
            rows[k] = ring.data() + plane * 3 * size_t(k);
        auto fill = [&](float *at, int y) { straightPlanes(bits + stride * y, W, at, at + plane, at + 2 * plane, group); };
        fill(rows[0], std::max(y0 - 1, 0));
        fill(rows[1], y0);
        for (int j = y0; j < y1; ++j) {
            if (j > y0)
                std::rotate(rows, rows + 1, rows + 3);
            fill(rows[2], std::min(j + 1, H - 1));
            const uint32_t *in = bits + stride * j;
            uint32_t *out = passage.to(j);
            const bool blended = B >= 0.f && B <= 1.f;
            int i = !blended ? 0
                    : group == 16 ? edgeRowWidest(in, out, W, rows, plane, light, B)
                    : group == 8  ? edgeRowWide(in, out, W, rows, plane, light, B)
                                  : 0;
#if defined(__SSE2__)
            // Edges are found and blended in straight colour, so half-transparent
            // pixels are not darkened by their own alpha.
            if (blended) {
                const __m128 two = _mm_set1_ps(2.f), halfv = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.f);
                const __m128 zero = _mm_setzero_ps(), vB = _mm_set1_ps(B), keep = _mm_set1_ps(1 - B);
                const __m128i none = _mm_setzero_si128();
                for (; i + 4 <= W; i += 4) {
                    const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
                    const __m128i A = _mm_srli_epi32(own, 24);
                    const __m128 fA = _mm_cvtepi32_ps(A);
                    __m128i ch[3];
                    for (int k = 0; k < 3; ++k) {
                        const float *up = rows[0] + plane * size_t(k), *mid = rows[1] + plane * size_t(k),
                                    *down = rows[2] + plane * size_t(k);
                        auto at = [&](const float *p, int o) { return _mm_loadu_ps(p + i + o); };
                        const __m128 gx = _mm_sub_ps(
                            _mm_add_ps(_mm_add_ps(at(up, 2), _mm_mul_ps(two, at(mid, 2))), at(down, 2)),
                            _mm_add_ps(_mm_add_ps(at(up, 0), _mm_mul_ps(two, at(mid, 0))), at(down, 0)));
                        const __m128 gy = _mm_sub_ps(
                            _mm_add_ps(_mm_add_ps(at(down, 0), _mm_mul_ps(two, at(down, 1))), at(down, 2)),
                            _mm_add_ps(_mm_add_ps(at(up, 0), _mm_mul_ps(two, at(up, 1))), at(up, 2)));
                        const __m128 e = _mm_min_ps(
                            _mm_max_ps(_mm_mul_ps(halfv, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)))),
                                       zero),
                            one);
                        const __m128 line = light ? e : _mm_sub_ps(one, e);
                        const __m128 v = _mm_add_ps(
                            _mm_mul_ps(_mm_add_ps(_mm_mul_ps(keep, line), _mm_mul_ps(at(mid, 1), vB)), fA), halfv);
                        ch[k] = smallMin(_mm_cvttps_epi32(v), A);
                    }
                    const __m128i w = word(A, ch[0], ch[1], ch[2]);
                    const __m128i clear = _mm_cmpeq_epi32(A, none);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                                     _mm_or_si128(_mm_and_si128(clear, own), _mm_andnot_si128(clear, w)));
                }
            }
#endif
            for (; i < W; ++i) {
                const uint32_t own = in[i];
                const uint32_t A = own >> 24;
                if (A == 0) {
                    out[i] = own;
                    continue;
                }
                uint32_t word = A << 24;
                for (int k = 0; k < 3; ++k) {
                    const size_t o = plane * size_t(k);
                    word |= edgeByte(rows[0] + o, rows[1] + o, rows[2] + o, i, A, light, B) << (16 - 8 * k);
                }
                out[i] = word;
            }
        }
    });
}

// Where a bilinear sample at i + offset (clamped to the picture) falls along
// one axis, for every i: as sampleBilinear computes it, once per column or row.
struct Tap {
    int i0 = 0, i1 = 0;
    double f = 0;
};

void taps(int n, double offset, Tap *out)
{
    for (int i = 0; i < n; ++i) {
        const double x = std::min(std::max(i + offset, 0.0), double(n - 1));
        const double fl = std::floor(x);
        out[i].i0 = int(fl);
        out[i].i1 = std::min(out[i].i0 + 1, n - 1);
        out[i].f = x - fl;
    }
}

// Luma (0..255) of sampleBilinear(picture, clamp) at the given taps, between
// the rows r0 and r1 the row tap names.
inline float sampleLuma(const uint32_t *r0, const uint32_t *r1, const Tap &tx, const Tap &ty)
{
    const uint32_t p = mixBilinear(r0[tx.i0], r0[tx.i1], r1[tx.i0], r1[tx.i1], tx.f, ty.f);
    return 0.2126f * ((p >> 16) & 255) + 0.7152f * ((p >> 8) & 255) + 0.0722f * (p & 255);
}

typedef double D4 __attribute__((vector_size(32)));

// One channel of four bilinear samples as mixBilinear makes it: the same
// double products and sums in the same order, rounded and held to a byte.
__attribute__((target("avx2"))) inline fast::F4 mixChannel(fast::U4 p00, fast::U4 p10, fast::U4 p01, fast::U4 p11,
                                                            int sh, D4 w00, D4 w10, D4 w01, D4 w11)
{
    const D4 c00 = __builtin_convertvector(fast::I4((p00 >> sh) & 255u), D4);
    const D4 c10 = __builtin_convertvector(fast::I4((p10 >> sh) & 255u), D4);
    const D4 c01 = __builtin_convertvector(fast::I4((p01 >> sh) & 255u), D4);
    const D4 c11 = __builtin_convertvector(fast::I4((p11 >> sh) & 255u), D4);
    const D4 m = c10 * w10 + c00 * w00 + c01 * w01 + c11 * w11;
    fast::I4 v = __builtin_convertvector(m + 0.5, fast::I4);
    v = v < 0 ? 0 : v;
    v = v > 255 ? 255 : v;
    return fast::toFloat(v);
}

// Luma of four sampleLuma samples from their four corner words and column
// fractions (AVX2).
__attribute__((target("avx2"))) inline fast::F4 lumaOfCorners(fast::U4 p00, fast::U4 p10, fast::U4 p01, fast::U4 p11,
                                                               D4 fx, double fyv)
{
    const D4 one = D4{1, 1, 1, 1}, fy = D4{fyv, fyv, fyv, fyv};
    const D4 w00 = (one - fx) * (one - fy), w10 = fx * (one - fy), w01 = (one - fx) * fy, w11 = fx * fy;
    return fast::luma(mixChannel(p00, p10, p01, p11, 16, w00, w10, w01, w11),
                      mixChannel(p00, p10, p01, p11, 8, w00, w10, w01, w11),
                      mixChannel(p00, p10, p01, p11, 0, w00, w10, w01, w11));
}

// Luma of four sampleLuma samples, columns x..x+3 of the rows r0 and r1 (AVX2).
__attribute__((target("avx2"))) inline fast::F4 lumaOfFour(const uint32_t *r0, const uint32_t *r1, const Tap *tx, const Tap &ty)
{
    fast::U4 p00, p10, p01, p11;
    D4 fx;
    for (int k = 0; k < 4; ++k) {
        p00[k] = r0[tx[k].i0], p10[k] = r0[tx[k].i1], p01[k] = r1[tx[k].i0], p11[k] = r1[tx[k].i1];
        fx[k] = tx[k].f;
    }
    return lumaOfCorners(p00, p10, p01, p11, fx, ty.f);
}

// lumaOfFour where the four columns' taps are i0..i0+3 with each right
// neighbour next to them: whole-vector loads instead of sixteen single ones.
__attribute__((target("avx2"))) inline fast::F4 lumaOfStraightFour(const uint32_t *r0, const uint32_t *r1, int i0,
                                                                    const double *fxs, const Tap &ty)
{
    fast::U4 p00, p10, p01, p11;
    D4 fx;
    __builtin_memcpy(&p00, r0 + i0, sizeof p00);
    __builtin_memcpy(&p10, r0 + i0 + 1, sizeof p10);
    __builtin_memcpy(&p01, r1 + i0, sizeof p01);
    __builtin_memcpy(&p11, r1 + i0 + 1, sizeof p11);
    __builtin_memcpy(&fx, fxs, sizeof fx);
    return lumaOfCorners(p00, p10, p01, p11, fx, ty.f);
}

// A row of column taps split for the four-column loop: each group of four
// says whether its taps run straight (i0 + k, right neighbour i0 + k + 1).
struct ColumnTaps {
    std::vector<Tap> all;
    std::vector<double> fractions;
    // The fractions and one less them as singles.
    std::vector<float> near, far;
    std::vector<char> straight;

    ColumnTaps(int n, double offset)
        : all(size_t(std::max(n, 0))), fractions(all.size()), near(all.size()), far(all.size()),
          straight(all.size() / 4)
    {
        taps(n, offset, all.data());
        for (size_t i = 0; i < all.size(); ++i) {
            fractions[i] = all[i].f;
            near[i] = float(all[i].f);
            far[i] = float(1 - all[i].f);
        }
        for (size_t g = 0; g < straight.size(); ++g) {
            bool run = true;
            for (size_t k = 0; k < 4; ++k) {
                const Tap &t = all[g * 4 + k];
                run = run && t.i0 == all[g * 4].i0 + int(k) && t.i1 == t.i0 + 1;
            }
            straight[g] = run;
        }
    }
};

// The same steps eight pixels at a time with AVX-512: doubles eight to a
// vector for the samples, singles eight to a vector for the shading.
#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
typedef double D8 __attribute__((vector_size(64)));
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));

__attribute__((always_inline)) inline F8 mixChannel8(U8 p00, U8 p10, U8 p01, U8 p11, int sh, D8 w00, D8 w10, D8 w01, D8 w11)
{
    const D8 c00 = __builtin_convertvector(I8((p00 >> sh) & 255u), D8);
    const D8 c10 = __builtin_convertvector(I8((p10 >> sh) & 255u), D8);
    const D8 c01 = __builtin_convertvector(I8((p01 >> sh) & 255u), D8);
    const D8 c11 = __builtin_convertvector(I8((p11 >> sh) & 255u), D8);
    // Weights from fractions in [0, 1) mix bytes to 0 .. 255 + a few units
    // in the last place, so the rounded value needs no limits.
    const D8 m = c10 * w10 + c00 * w00 + c01 * w01 + c11 * w11;
    return __builtin_convertvector(__builtin_convertvector(m + 0.5, I8), F8);
}

// Luma of eight sampleLuma samples: columns i..i+7 of the rows r0 and r1.
__attribute__((always_inline)) inline F8 lumaOfEight(const uint32_t *r0, const uint32_t *r1, const ColumnTaps &cols, int i,
                                  D8 fy)
{
    U8 p00, p10, p01, p11;
    D8 fx;
    const size_t g = size_t(i) / 4;
    if (cols.straight[g] && cols.straight[g + 1] && cols.all[size_t(i) + 4].i0 == cols.all[size_t(i)].i0 + 4) {
        const int i0 = cols.all[size_t(i)].i0;
        __builtin_memcpy(&p00, r0 + i0, sizeof p00);
        __builtin_memcpy(&p10, r0 + i0 + 1, sizeof p10);
        __builtin_memcpy(&p01, r1 + i0, sizeof p01);
        __builtin_memcpy(&p11, r1 + i0 + 1, sizeof p11);
    } else {
        for (int k = 0; k < 8; ++k) {
            const Tap &t = cols.all[size_t(i + k)];
            p00[k] = r0[t.i0], p10[k] = r0[t.i1], p01[k] = r1[t.i0], p11[k] = r1[t.i1];
        }
    }
    __builtin_memcpy(&fx, cols.fractions.data() + i, sizeof fx);
    const D8 one = D8{} + 1.0;
    const D8 w00 = (one - fx) * (one - fy), w10 = fx * (one - fy), w01 = (one - fx) * fy, w11 = fx * fy;
    const F8 r = mixChannel8(p00, p10, p01, p11, 16, w00, w10, w01, w11);
    const F8 gr = mixChannel8(p00, p10, p01, p11, 8, w00, w10, w01, w11);
    const F8 b = mixChannel8(p00, p10, p01, p11, 0, w00, w10, w01, w11);
    return (F8{} + 0.2126f) * r + (F8{} + 0.7152f) * gr + (F8{} + 0.0722f) * b;
}

// Whether the eight columns from i have straight taps i0..i0+7.
inline bool straightEight(const ColumnTaps &cols, int i)
{
    const size_t g = size_t(i) / 4;
    return cols.straight[g] && cols.straight[g + 1] && cols.all[size_t(i) + 4].i0 == cols.all[size_t(i)].i0 + 4;
}

// Source rows as singles, one plane a channel (red, green, blue), for the
// straight groups of the eight-wide loop: a row serves four output rows (two
// samples, two rows each) and is converted once for them.
class RowPlanes
{
public:
    explicit RowPlanes(int W)
        : m_W(W), m_plane((size_t(W) + 15) / 8 * 8)
    {
        // Reused from frame to frame (fresh planes would be new pages each
        // time); a band runs to its end before its thread takes another.
        thread_local std::vector<float> store;
        constexpr size_t line = 64 / sizeof(float);
        const size_t need = kSlots * 3 * m_plane + line;
        if (store.size() < need)
            store.assign(need, 0.f);
        // Cache-line aligned planes: their loads split no line.
        m_base = store.data() + (line - (reinterpret_cast<uintptr_t>(store.data()) / sizeof(float)) % line) % line;
    }

    size_t plane() const { return m_plane; }

    // Row y's planes, converted from its words when not held. The rows asked
    // for output row j stay held while j is the current row.
    JORV_WIDEST const float *rowWidest(int y, const uint32_t *words, int j) { return row(y, words, j); }
    __attribute__((target("avx2"))) const float *rowWide(int y, const uint32_t *words, int j) { return row(y, words, j); }
    const float *rowPlain(int y, const uint32_t *words, int j) { return row(y, words, j); }

private:
    __attribute__((always_inline)) const float *row(int y, const uint32_t *words, int j)
    {
        int slot = -1;
        for (int s = 0; s < kSlots; ++s)
            if (m_tag[s] == y) {
                slot = s;
                break;
            }
        if (slot < 0) {
            // At most four rows are held for j, so an older one is always there.
            slot = 0;
            for (int s = 1; s < kSlots; ++s)
                if (m_stamp[s] < m_stamp[slot])
                    slot = s;
            m_tag[slot] = y;
            float *d = m_base + size_t(slot) * 3 * m_plane;
            int x = 0;
            for (; x + 8 <= m_W; x += 8) {
                U8 p;
                __builtin_memcpy(&p, words + x, sizeof p);
                for (int k = 0; k < 3; ++k) {
                    const F8 c = __builtin_convertvector(I8((p >> (16 - 8 * k)) & 255u), F8);
                    __builtin_memcpy(d + size_t(k) * m_plane + x, &c, sizeof c);
                }
            }
            for (; x < m_W; ++x)
                for (int k = 0; k < 3; ++k)
                    d[size_t(k) * m_plane + size_t(x)] = float((words[x] >> (16 - 8 * k)) & 255u);
        }
        m_stamp[slot] = j;
        return m_base + size_t(slot) * 3 * m_plane;
    }

    static constexpr int kSlots = 6;
    const int m_W;
    const size_t m_plane;
    float *m_base = nullptr;
    int m_tag[kSlots] = {-1, -1, -1, -1, -1, -1};
    int m_stamp[kSlots] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
};

// Whether no lane of v is set.
inline bool noLane(fast::I4 v)
{
    return _mm_movemask_epi8(__m128i(v)) == 0;
}
JORV_WIDE inline bool noLane(I8 v)
{
    return _mm256_testz_si256(__m256i(v), __m256i(v));
}

// A bilinear mix of bytes made in single precision lies within 2e-4 of the
// same mix in doubles when its weights are products of singles of the
// fractions and of one less them (within 1.5e-7 of the double weights; the
// rest is rounding of numbers below 256). So where the mix plus a half lies
// farther than this from a whole number, both round to the same byte.
constexpr float kSingleMixMargin = 5e-4f;

// That mix of four taps' values c (a lane each): t the byte it rounds to,
// as a float; close gets the lanes that lie within the margin, whose byte
// only the double mix gives.
template <typename F, typename I>
__attribute__((always_inline)) inline void singleMix(const F &c00, const F &c10, const F &c01, const F &c11,
                                                     const F &w00, const F &w10, const F &w01, const F &w11, F &t,
                                                     I &close)
{
    const F m = c10 * w10 + c00 * w00 + c01 * w01 + c11 * w11 + 0.5f;
    t = __builtin_convertvector(__builtin_convertvector(m, I), F);
    const F step = m - t;
    close |= (step < kSingleMixMargin) | (step > 1.f - kSingleMixMargin);
}

// The lumas Y of a straight group of columns from i (four or eight, as F
// holds) mixed in single precision from planes of singles; false, Y left as
// it was, where any mix lies within the margin of a rounding step.
template <typename F>
__attribute__((always_inline)) inline bool singleLuma(const float *q0, const float *q1, size_t plane,
                                                      const ColumnTaps &cols, int i, const F &fy, const F &gy, F &Y)
{
    using I = typename fast::LaneTypes<F>::I;
    const size_t i0 = size_t(cols.all[size_t(i)].i0);
    F fx, ex;
    __builtin_memcpy(&fx, cols.near.data() + i, sizeof fx);
    __builtin_memcpy(&ex, cols.far.data() + i, sizeof ex);
    const F w00 = ex * gy, w10 = fx * gy, w01 = ex * fy, w11 = fx * fy;
    F ch[3];
    I close = I{};
    for (int k = 0; k < 3; ++k) {
        const float *u = q0 + size_t(k) * plane + i0, *v = q1 + size_t(k) * plane + i0;
        F c00, c10, c01, c11;
        __builtin_memcpy(&c00, u, sizeof c00);
        __builtin_memcpy(&c10, u + 1, sizeof c10);
        __builtin_memcpy(&c01, v, sizeof c01);
        __builtin_memcpy(&c11, v + 1, sizeof c11);
        singleMix(c00, c10, c01, c11, w00, w10, w01, w11, ch[k], close);
    }
    if (!noLane(close))
        return false;
    Y = 0.2126f * ch[0] + 0.7152f * ch[1] + 0.0722f * ch[2];
    return true;
}

// The lesser of two lanes holding 0..32767: with the baseline, through their
// low halves (the high ones are 0), one step where a choice takes four.
inline fast::I4 smallLesser(fast::I4 a, fast::I4 b)
{
    return fast::I4(_mm_min_epi16(__m128i(a), __m128i(b)));
}
template <typename I>
__attribute__((always_inline)) inline I smallLesser(I a, I b)
{
    return a < b ? a : b;
}

// emboss's row in groups of F's width from column i, sample(i, Y1, Y2)
// giving each group's two lumas; returns where the narrower loops go on.
template <typename F, typename Sample>
__attribute__((always_inline)) inline int embossGroups(const uint32_t *own, uint32_t *out, int W, int i, float C,
                                                       float B, Sample &sample)
{
    using U = typename fast::LaneTypes<F>::U;
    using I = typename fast::LaneTypes<F>::I;
    constexpr int n = int(sizeof(F) / 4);
    const F zero = F{}, one = zero + 1.f, half = zero + 0.5f, keep = zero + (1 - B);
    const F full = zero + 255.f, vC = zero + C, vB = zero + B;
    for (; i + n <= W; i += n) {
        F Y1, Y2;
        sample(i, Y1, Y2);
        F e = (Y1 - Y2) / full * vC + half;
        e = e >= zero ? e : zero;
        e = e > one ? one : e;
        U p;
        __builtin_memcpy(&p, own + i, sizeof p);
        const I A = I(p >> 24);
        const F grey = __builtin_convertvector(A, F) * e * keep;
        U o = U(A) << 24;
        // With B and e in [0, 1] every byte lies in 0..511, where the lesser
        // of two signed lanes is that of the unsigned ones.
        for (int sh = 0; sh <= 16; sh += 8) {
            const I v = __builtin_convertvector(__builtin_convertvector(I((p >> sh) & 255u), F) * vB + grey + half, I);
            o |= U(smallLesser(v, A)) << sh;
        }
        __builtin_memcpy(out + i, &o, sizeof o);
    }
    return i;
}

// The rows' fractions as eight doubles each: a broadcast to eight doubles is
// element by element without AVX-512, so it is made once a row.
__attribute__((always_inline)) inline D8 eightOf(double v)
{
    D8 d;
    for (int l = 0; l < 8; ++l)
        d[l] = v;
    return d;
}

// The rows' samples from planes of singles from column i, eight columns a
// group, then four; a group the singles do not take goes the double way.
__attribute__((always_inline)) inline int embossSingleGroups(const uint32_t *own, uint32_t *out, int W, int i,
                                                             const uint32_t *a0, const uint32_t *a1,
                                                             const uint32_t *b0, const uint32_t *b1,
                                                             const ColumnTaps &c1, const ColumnTaps &c2,
                                                             const Tap &t1, const Tap &t2, float C, float B,
                                                             const float *const q[4], size_t plane)
{
    const D8 fy1 = eightOf(t1.f), fy2 = eightOf(t2.f);
    const F8 f1 = F8{} + float(t1.f), g1 = F8{} + float(1 - t1.f), f2 = F8{} + float(t2.f), g2 = F8{} + float(1 - t2.f);
    auto eight = [&](int i, F8 &Y1, F8 &Y2) {
        if (!(straightEight(c1, i) && singleLuma(q[0], q[1], plane, c1, i, f1, g1, Y1)))
            Y1 = lumaOfEight(a0, a1, c1, i, fy1);
        if (!(straightEight(c2, i) && singleLuma(q[2], q[3], plane, c2, i, f2, g2, Y2)))
            Y2 = lumaOfEight(b0, b1, c2, i, fy2);
    };
    auto four = [&](int i, fast::F4 &Y1, fast::F4 &Y2) {
        const size_t g = size_t(i) / 4;
        Y1 = c1.straight[g] ? lumaOfStraightFour(a0, a1, c1.all[size_t(i)].i0, c1.fractions.data() + i, t1)
                            : lumaOfFour(a0, a1, c1.all.data() + i, t1);
        Y2 = c2.straight[g] ? lumaOfStraightFour(b0, b1, c2.all[size_t(i)].i0, c2.fractions.data() + i, t2)
                            : lumaOfFour(b0, b1, c2.all.data() + i, t2);
    };
    return embossGroups<fast::F4>(own, out, W, embossGroups<F8>(own, out, W, i, C, B, eight), C, B, four);
}

// With AVX-512 encodings, and with AVX2 ones.
JORV_WIDEST __attribute__((flatten)) int embossRowWidest(const uint32_t *own, uint32_t *out, int W, const uint32_t *a0,
                                                         const uint32_t *a1, const uint32_t *b0, const uint32_t *b1,
                                                         const ColumnTaps &c1, const ColumnTaps &c2, const Tap &t1,
                                                         const Tap &t2, float C, float B, RowPlanes &planes,
                                                         int j)
{
    const float *const q[4] = {planes.rowWidest(t1.i0, a0, j), planes.rowWidest(t1.i1, a1, j),
                               planes.rowWidest(t2.i0, b0, j), planes.rowWidest(t2.i1, b1, j)};
    return embossSingleGroups(own, out, W, 0, a0, a1, b0, b1, c1, c2, t1, t2, C, B, q, planes.plane());
}

__attribute__((target("avx2"), flatten)) int embossRowWide(const uint32_t *own, uint32_t *out, int W,
                                                           const uint32_t *a0, const uint32_t *a1, const uint32_t *b0,
                                                           const uint32_t *b1, const ColumnTaps &c1,
                                                           const ColumnTaps &c2, const Tap &t1, const Tap &t2, float C,
                                                           float B, RowPlanes &planes, int j)
{
    const float *const q[4] = {planes.rowWide(t1.i0, a0, j), planes.rowWide(t1.i1, a1, j),
                               planes.rowWide(t2.i0, b0, j), planes.rowWide(t2.i1, b1, j)};
    return embossSingleGroups(own, out, W, 0, a0, a1, b0, b1, c1, c2, t1, t2, C, B, q, planes.plane());
}

// And with the baseline ones, four columns a group, a group the singles do
// not take going through the scalar samples.
__attribute__((flatten)) int embossRowPlain(const uint32_t *own, uint32_t *out, int W, const uint32_t *a0,
                                            const uint32_t *a1, const uint32_t *b0, const uint32_t *b1,
                                            const ColumnTaps &c1, const ColumnTaps &c2, const Tap &t1, const Tap &t2,
                                            float C, float B, RowPlanes &planes, int j)
{
    const float *qa0 = planes.rowPlain(t1.i0, a0, j), *qa1 = planes.rowPlain(t1.i1, a1, j);
    const float *qb0 = planes.rowPlain(t2.i0, b0, j), *qb1 = planes.rowPlain(t2.i1, b1, j);
    const fast::F4 f1 = fast::splat(float(t1.f)), g1 = fast::splat(float(1 - t1.f));
    const fast::F4 f2 = fast::splat(float(t2.f)), g2 = fast::splat(float(1 - t2.f));
    const size_t plane = planes.plane();
    auto four = [&](int i, fast::F4 &Y1, fast::F4 &Y2) {
        const size_t g = size_t(i) / 4;
        if (!(c1.straight[g] && singleLuma(qa0, qa1, plane, c1, i, f1, g1, Y1)))
            for (int l = 0; l < 4; ++l)
                Y1[l] = sampleLuma(a0, a1, c1.all[size_t(i + l)], t1);
        if (!(c2.straight[g] && singleLuma(qb0, qb1, plane, c2, i, f2, g2, Y2)))
            for (int l = 0; l < 4; ++l)
                Y2[l] = sampleLuma(b0, b1, c2.all[size_t(i + l)], t2);
    };
    return embossGroups<fast::F4>(own, out, W, 0, C, B, four);
}

void emboss(EffectCtx &c)
{
    const double th = radians(c.v[0]), d = c.scale * c.v[1];
    const double dx = std::cos(th) * d, dy = -std::sin(th) * d;
    const float C = float(c.v[2] / 100), B = float(c.v[3] / 100);
    auto shade = [&](uint32_t own, float e) {
        const uint32_t A = own >> 24;
        const float grey = float(A) * e * (1 - B);
        uint32_t out = A << 24;
        for (int sh = 0; sh <= 16; sh += 8)
            out |= std::min(A, uint32_t(float((own >> sh) & 255) * B + grey + 0.5f)) << sh;
        return out;
    };
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        // Such offsets sample nothing.
        const QImage &copy = copyInBands(*c.img);
        combine(*c.img, copy, [&](uint32_t own, uint32_t, int, int) { return shade(own, clamp01((0.f - 0.f) / 255.f * C + 0.5f)); });
        return;
    }
    const int W = c.img->width(), H = c.img->height();
    const GatherPassage passage(*c.img);
    if (!passage.ok())
        return;
    auto source = [&](int y) { return passage.from(y); };
    // The sample positions along each axis are the same for every row or column.
    const ColumnTaps c1(W, dx), c2(W, -dx);
    std::vector<Tap> rows(size_t(H) * 2);
    taps(H, dy, rows.data());
    taps(H, -dy, rows.data() + H);
    const bool wide = fast::detail::wideRows(), widest = fast::detail::widestRows();
    afx::inBands(H, [&](int y0, int y1) {
        RowPlanes planes(W);
        for (int j = y0; j < y1; ++j) {
            const uint32_t *own = source(j);
            uint32_t *out = passage.to(j);
            const Tap &t1 = rows[size_t(j)], &t2 = rows[size_t(H + j)];
            // Row pointers once a row: QImage's accessors are calls.
            const uint32_t *a0 = source(t1.i0), *a1 = source(t1.i1);
            const uint32_t *b0 = source(t2.i0), *b1 = source(t2.i1);
            int i = widest ? embossRowWidest(own, out, W, a0, a1, b0, b1, c1, c2, t1, t2, C, B, planes, j)
                    : wide ? embossRowWide(own, out, W, a0, a1, b0, b1, c1, c2, t1, t2, C, B, planes, j)
                           : embossRowPlain(own, out, W, a0, a1, b0, b1, c1, c2, t1, t2, C, B, planes, j);
            for (; i < W; ++i) {
                const float Y1 = sampleLuma(a0, a1, c1.all[size_t(i)], t1), Y2 = sampleLuma(b0, b1, c2.all[size_t(i)], t2);
                out[i] = shade(own[i], clamp01((Y1 - Y2) / 255.f * C + 0.5f));
            }
        }
    });
}

// The four byte sums (alpha, red, green, blue) of one row's words x0..xe, at
// most 65,536 of them (32-bit sums).
inline void rowSums(const uint32_t *r, int x0, int xe, uint32_t *out)
{
    uint32_t s[4] = {0, 0, 0, 0};
    int x = x0;
#if defined(__SSE2__)
    const __m128i z = _mm_setzero_si128();
    __m128i acc = z;
    for (; x + 4 <= xe; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + x));
        const __m128i w = _mm_add_epi16(_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z));
        acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(w, z), _mm_unpackhi_epi16(w, z)));
    }
    alignas(16) uint32_t lane[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), acc);
    s[0] = lane[3], s[1] = lane[2], s[2] = lane[1], s[3] = lane[0];
#endif
    for (; x < xe; ++x)
        s[0] += r[x] >> 24, s[1] += (r[x] >> 16) & 255, s[2] += (r[x] >> 8) & 255, s[3] += r[x] & 255;
    std::copy_n(s, 4, out);
}

// The four byte sums (alpha, red, green, blue) of the pixels in columns
// x0..xe and rows y0..ye; valid until the thread's next call.
const qint64 *tileSums(const QImage &img, int x0, int xe, int y0, int ye)
{
    thread_local qint64 s[4];
    s[0] = s[1] = s[2] = s[3] = 0;
    for (int y = y0; y < ye; ++y) {
        const uint32_t *r = rowOf(img, y);
        if (xe - x0 <= 65536) {
            uint32_t row[4];
            rowSums(r, x0, xe, row);
            for (int k = 0; k < 4; ++k)
                s[k] += row[k];
            continue;
        }
        for (int x = x0; x < xe; ++x)
            s[0] += r[x] >> 24, s[1] += (r[x] >> 16) & 255, s[2] += (r[x] >> 8) & 255, s[3] += r[x] & 255;
    }
    return s;
}

// The mosaic where no two tiles share a pixel (at most one tile per pixel
// row and column): the default 22 tile rows are too few to share out, so the
// work is cut by pixel rows in two steps: each row's sums per tile column,
// then each row filled, its band working out the colours of the tile rows it
// meets. The bytes are those of tile by tile.
void mosaicByRows(QImage &img, int nx, int ny, bool sharp)
{
    const int W = img.width(), H = img.height();
    thread_local std::vector<int> t_columns, t_tileRow;
    thread_local std::vector<uint32_t> t_sums;
    std::vector<int> &columns = t_columns, &tileRow = t_tileRow; // the caller's, also inside the bands
    std::vector<uint32_t> &sums = t_sums;
    columns.resize(size_t(nx) + 1);
    for (int col = 0; col <= nx; ++col)
        columns[size_t(col)] = int(qint64(col) * W / nx);
    tileRow.resize(size_t(H));
    for (int a = 0; a < ny; ++a)
        std::fill(tileRow.begin() + int(qint64(a) * H / ny), tileRow.begin() + int(qint64(a + 1) * H / ny), a);
    const QImage &own = img;
    if (!sharp) {
        // Every entry is written below: no clearing.
        sums.resize(size_t(H) * size_t(nx) * 4);
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint32_t *r = rowOf(own, y);
                uint32_t *out = sums.data() + size_t(y) * size_t(nx) * 4;
                for (int col = 0; col < nx; ++col)
                    rowSums(r, columns[size_t(col)], columns[size_t(col) + 1], out + size_t(col) * 4);
            }
        });
    }
    // Sharp colours are read before any row is written (an unshared picture
    // is written in place).
    thread_local std::vector<uint32_t> t_centres;
    std::vector<uint32_t> &centres = t_centres;
    if (sharp) {
        centres.resize(size_t(nx) * size_t(ny));
        for (int a = 0; a < ny; ++a) {
            const int y0 = int(qint64(a) * H / ny), y1 = int(qint64(a + 1) * H / ny);
            const uint32_t *r = rowOf(own, std::min((y0 + y1) / 2, H - 1));
            for (int col = 0; col < nx; ++col)
                centres[size_t(a) * size_t(nx) + size_t(col)]
                    = r[std::min((columns[size_t(col)] + columns[size_t(col) + 1]) / 2, W - 1)];
        }
    }
    auto colourRow = [&](int a, uint32_t *colors) {
        if (sharp) {
            std::copy_n(centres.data() + size_t(a) * size_t(nx), nx, colors);
            return;
        }
        const int y0 = int(qint64(a) * H / ny), y1 = int(qint64(a + 1) * H / ny);
        for (int col = 0; col < nx; ++col) {
            const int x0 = columns[size_t(col)], x1 = columns[size_t(col) + 1];
            qint64 s[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uint32_t *row = sums.data() + (size_t(y) * size_t(nx) + size_t(col)) * 4;
                for (int k = 0; k < 4; ++k)
                    s[k] += row[k];
            }
            const qint64 n = std::max<qint64>(1, qint64(y1 - y0) * (x1 - x0));
            colors[col] = uint32_t(s[0] / n) << 24 | uint32_t(s[1] / n) << 16 | uint32_t(s[2] / n) << 8 | uint32_t(s[3] / n);
        }
    };
    // Every pixel is written, so a shared picture's new buffer needs no copy.
    const fast::Passage passage(img);
    if (!passage.ok())
        return;
    afx::inBands(H, [&](int y0, int y1) {
        thread_local std::vector<uint32_t> t_colors;
        std::vector<uint32_t> &colors = t_colors;
        colors.resize(size_t(nx));
        int made = -1;
        for (int y = y0; y < y1; ++y) {
            if (tileRow[size_t(y)] != made)
                colourRow(made = tileRow[size_t(y)], colors.data());
            uint32_t *row = passage.to(y);
            for (int col = 0; col < nx; ++col)
                std::fill(row + columns[size_t(col)], row + columns[size_t(col) + 1], colors[size_t(col)]);
        }
    });
}

void mosaic(EffectCtx &c)
{
    const int nx = clampedRound(c.v[0], 1, 100000), ny = clampedRound(c.v[1], 1, 100000);
    const bool sharp = choice(c.v[2]) == 1;
    const int W = c.img->width(), H = c.img->height();
    // Rows of at most 65,536 words keep a row's sums within 32 bits.
    if (nx <= W && ny <= H && W <= 65536) {
        mosaicByRows(*c.img, nx, ny, sharp);
        return;
    }
    const QImage &copy = copyInBands(*c.img);
    c.img->bits();
    afx::inBands(ny, [&](int a0, int a1) {
        for (int a = a0; a < a1; ++a) {
            const int y0 = int(qint64(a) * H / ny), y1 = std::max(y0 + 1, int(qint64(a + 1) * H / ny));
            for (int col = 0; col < nx; ++col) {
                const int x0 = int(qint64(col) * W / nx), x1 = std::max(x0 + 1, int(qint64(col + 1) * W / nx));
                const int ye = std::min(H, y1), xe = std::min(W, x1);
                if (ye <= y0 || xe <= x0)
                    continue;
                uint32_t color;
                if (sharp) {
                    color = rowOf(copy, std::min((y0 + y1) / 2, H - 1))[std::min((x0 + x1) / 2, W - 1)];
                } else {
                    const qint64 *s = tileSums(copy, x0, xe, y0, ye);
                    const qint64 n = std::max<qint64>(1, qint64(ye - y0) * (xe - x0));
                    color = uint32_t(s[0] / n) << 24 | uint32_t(s[1] / n) << 16 | uint32_t(s[2] / n) << 8
                             | uint32_t(s[3] / n);
                }
                for (int y = y0; y < ye; ++y)
                    std::fill(rowOf(*c.img, y) + x0, rowOf(*c.img, y) + xe, color);
            }
        }
    });
}

void posterize(EffectCtx &c)
{
    // Each output byte depends only on the alpha and the channel byte: the
    // levels are a table of alpha rows, kept per level count.
    const int levels = std::max(clampedRound(c.v[0], 2, 1000), 2);
    const float n = float(levels - 1);
    const auto table = fast::channelTable("posterize", {n, 0, 0, 0, 0, 0}, [n](float v) { return std::round(v * n) / n; });
    fast::applyChannelTable(*c.img, *table);
}

void threshold(EffectCtx &c)
{
    const float level = float(c.v[0] / 255);
    afx::eachPixel(*c.img, [level](int, int, float &r, float &g, float &b) {
        r = g = b = luma(r, g, b) >= level ? 1.f : 0.f;
    });
}

void strobe(EffectCtx &c)
{
    const double P = std::max(c.v[2], 0.05);
    if (std::fmod(c.t, P) >= c.v[3])
        return;
    float fr = 1, fg = 1, fb = 1;
    const int kind = choice(c.v[0]);
    if (kind == 1)
        fr = fg = fb = 0;
    else if (kind == 2)
        afx::hsvToRgb(wrapHue(c.v[1]), 0.8f, 1.0f, fr, fg, fb);
    const float k = float(c.v[4] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        r += (fr - r) * k, g += (fg - g) * k, b += (fb - b) * k;
    });
}

} // namespace

QList<E> stylizeEffects()
{
    constexpr int kStylize = 3;
    return {
        row("gaussianBlur", 0, "Gaussian blur", "Soft blur",
            {param("Blurriness", 0, 500, 12, 1, " px"), choiceParam("Dimensions", "Across and down|Across|Down", 0)},
            gaussianBlur),
        row("directionalBlur", 0, "Directional blur", "Blur along one direction",
            {param("Direction", 0, 360, 0, 0, " °"), param("Length", 0, 400, 30, 0, " px")}, directionalBlur),
        row("glow", kStylize, "Glow", "The light parts glow",
            {param("Threshold", 0, 100, 60, 0, " %"), param("Radius", 0, 300, 30, 0, " px"),
             param("Intensity", 0, 400, 100, 0, " %"), param("Tint hue", 0, 360, 40, 0, " °"),
             param("Tint", 0, 100, 0, 0, " %")},
            glow),
        row("findEdges", kStylize, "Find edges", "Draws the edges as lines",
            {choiceParam("Lines", "Dark lines on white|Light lines on black", 0),
             param("Blend with original", 0, 100, 0, 0, " %")},
            findEdges),
        row("emboss", kStylize, "Emboss", "Relief lit from one side",
            {param("Direction", 0, 360, 45, 0, " °"), param("Relief", 0.5, 10, 2, 1, " px"),
             param("Contrast", 0, 500, 150, 0, " %"), param("Blend with original", 0, 100, 0, 0, " %")},
            emboss),
        row("mosaic", kStylize, "Mosaic", "Tiles of one colour",
            {param("Across", 1, 400, 40), param("Down", 1, 400, 22), onOff("Sharp colours", 0)}, mosaic),
        row("posterize", kStylize, "Posterize", "Few levels per channel", {param("Levels", 2, 32, 5)}, posterize),
        row("threshold", kStylize, "Threshold", "Black and white by a level", {param("Level", 0, 255, 128)},
            threshold),
        row("strobe", kStylize, "Strobe light", "Flashes at a regular period",
            {choiceParam("Colour", "White|Black|Hue", 0), param("Hue", 0, 360, 200, 0, " °"),
             param("Period", 0.05, 5, 0.5, 2, " s"), param("Flash length", 0.01, 5, 0.08, 2, " s"),
             param("Strength", 0, 100, 100, 0, " %")},
            strobe),
    };
}

} // namespace editor::vfx
