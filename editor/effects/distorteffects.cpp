// Distort: point mappings resampled through warp or its single-precision
// row form, and the wrap-around offset.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/pixelops.h"

#include <immintrin.h>

#include <vector>

namespace editor::vfx {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The distortions' points eight at a time in single precision with AVX2, four
// with the baseline, whose registers hold four: a select of eight lanes is
// made lane by lane there. Without fused multiply-add every width gives the
// same values. The helpers are all inlined, so no call passes the 32-byte
// vectors.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t M8 __attribute__((vector_size(32)));
typedef double D4 __attribute__((vector_size(32)));
typedef double D2 __attribute__((vector_size(16)));
typedef float F2 __attribute__((vector_size(8)));

// The lanes beside a vector's: for float lanes V the ints, and the doubles of
// half of them in a vector of the same size with their floats; for doubles
// (the lens's) the words and ints.
template <typename V>
struct PointLanes;
template <>
struct PointLanes<F8> {
    using M = M8;
    using D = D4;
    using Half = fast::F4;
};
template <>
struct PointLanes<fast::F4> {
    using M = fast::I4;
    using D = D2;
    using Half = F2;
};
template <typename V>
using MaskOf = typename PointLanes<V>::M;
template <typename V>
constexpr int kLanes = int(sizeof(V) / sizeof(float));

template <typename V>
inline V all(float v)
{
    return V{} + v;
}
template <typename M>
inline M allI(int32_t v)
{
    return M{} + v;
}

inline fast::F4 sqrtOf(fast::F4 v) { return fast::sqrt4(v); }
inline F8 sqrtOf(F8 v)
{
    fast::F4 lo, hi;
    __builtin_memcpy(&lo, &v, sizeof lo);
    __builtin_memcpy(&hi, reinterpret_cast<const char *>(&v) + sizeof lo, sizeof hi);
    lo = fast::sqrt4(lo), hi = fast::sqrt4(hi);
    F8 out;
    __builtin_memcpy(&out, &lo, sizeof lo);
    __builtin_memcpy(reinterpret_cast<char *>(&out) + sizeof lo, &hi, sizeof hi);
    return out;
}

// Values below 2^22 rounded to whole numbers (ties to even).
template <typename V>
inline V nearestOf(V v)
{
    return (v + all<V>(12582912.f)) - all<V>(12582912.f);
}
template <typename V>
inline V maxOf(V a, V b)
{
    return a < b ? b : a;
}
template <typename V>
inline V minOf(V a, V b)
{
    return b < a ? b : a;
}

template <typename V>
inline V bitsToFloat(MaskOf<V> v)
{
    V f;
    __builtin_memcpy(&f, &v, sizeof f);
    return f;
}

// Sine and cosine within a few units in the last place for |x| below 10^4:
// a three-part reduction by pi/2, then the two short polynomials on
// [-pi/4, pi/4] swapped and signed by the quadrant.
template <typename V>
inline void sinCos(V x, V &s, V &c)
{
    using M = MaskOf<V>;
    const auto K = [](float v) { return all<V>(v); };
    const auto KI = [](int32_t v) { return allI<M>(v); };
    const V j = nearestOf(x * K(0.636619772f));
    V r = x - j * K(1.5703125f);
    r = r - j * K(4.837512969970703125e-4f);
    r = r - j * K(7.54978995489188216e-8f);
    const V z = r * r;
    const V sp = r + r * z * (K(-1.6666654611e-1f) + z * (K(8.3321608736e-3f) + z * K(-1.9515295891e-4f)));
    const V cp = K(1.f) - K(0.5f) * z
                 + z * z * (K(4.166664568298827e-2f) + z * (K(-1.388731625493765e-3f) + z * K(2.443315711809948e-5f)));
    const M k = __builtin_convertvector(j, M) & KI(3);
    const M odd = (k & KI(1)) != KI(0);
    const V ss = odd ? cp : sp, cc = odd ? sp : cp;
    s = (k & KI(2)) != KI(0) ? -ss : ss;
    c = ((k + KI(1)) & KI(2)) != KI(0) ? -cc : cc;
}

// Natural logarithm of positive normal values, within about 1e-7.
template <typename V>
inline V logOf(V v)
{
    using M = MaskOf<V>;
    const auto K = [](float c) { return all<V>(c); };
    const auto KI = [](int32_t c) { return allI<M>(c); };
    M bits;
    __builtin_memcpy(&bits, &v, sizeof bits);
    M e = ((bits >> 23) & KI(255)) - KI(127);
    V m = bitsToFloat<V>((bits & KI(0x007FFFFF)) | KI(0x3F800000));
    const M big = m > K(1.41421356f);
    m = big ? m * K(0.5f) : m;
    e = e - big;
    // 2 atanh((m - 1) / (m + 1)) to the ninth power.
    const V t = (m - K(1.f)) / (m + K(1.f)), z = t * t;
    const V lm = K(2.f) * t * (K(1.f) + z * (K(1.f / 3) + z * (K(1.f / 5) + z * (K(1.f / 7) + z * K(1.f / 9)))));
    const V fe = __builtin_convertvector(e, V);
    return fe * K(0.693359375f) + (lm - fe * K(2.12194440e-4f));
}

// e^y for |y| up to 87, within a few units in the last place.
template <typename V>
inline V expOf(V y)
{
    using M = MaskOf<V>;
    const auto K = [](float c) { return all<V>(c); };
    y = minOf(maxOf(y, K(-87.f)), K(87.f));
    const V fn = nearestOf(y * K(1.44269504f));
    const V r = (y - fn * K(0.693359375f)) + fn * K(2.12194440e-4f);
    const V p = K(1.f)
                + r * (K(1.f) + r * (K(1.f / 2) + r * (K(1.f / 6) + r * (K(1.f / 24)
                + r * (K(1.f / 120) + r * (K(1.f / 720) + r * K(1.f / 5040)))))));
    return p * bitsToFloat<V>((__builtin_convertvector(fn, M) + allI<M>(127)) << 23);
}

template <typename V>
inline V columns(int i)
{
    if constexpr (kLanes<V> == 8)
        return all<V>(float(i)) + V{0, 1, 2, 3, 4, 5, 6, 7};
    else
        return all<V>(float(i)) + V{0, 1, 2, 3};
}

template <typename V>
inline void store(float *to, V v)
{
    __builtin_memcpy(to, &v, sizeof v);
}

// f(lanes) with a vector of the lanes its points go in, compiled for AVX2
// where this thread's passes may use it.
template<typename F>
inline void rowWork(F &f)
{
    if (fast::detail::wideRows()) {
        auto wide = [&] { f(F8{}); };
        fast::detail::wideCall(wide);
    } else {
        auto plain = [&] { f(fast::F4{}); };
        fast::detail::plainCall(plain);
    }
}

// The columns of row j (centre dy from cy) within R of cx, as groups of 8
// from a multiple of 8; the whole row when the numbers are not finite.
inline WarpSpan disc(int W, double cx, double R, double dy)
{
    if (!std::isfinite(cx) || !std::isfinite(R) || !std::isfinite(dy))
        return {0, W};
    if (!(std::fabs(dy) < R))
        return {0, 0};
    const double half = std::sqrt(R * R - dy * dy) + 2;
    const int from = int(std::clamp(std::floor(cx - half), 0.0, double(W)));
    const int to = int(std::clamp(std::ceil(cx + half), 0.0, double(W)));
    return {from & ~7, to};
}

// floor for every double, exact.
inline double floorOf(double u)
{
    if (!(std::fabs(u) < 4503599627370496.0))
        return std::floor(u);
    const double t = double(int64_t(u));
    return t > u ? t - 1 : t;
}

void twirl(EffectCtx &c)
{
    const QPointF ctr = c.point(2, 3);
    const double cx = ctr.x(), cy = ctr.y();
    const double R = c.v[1] / 100 * std::hypot(c.img->width(), c.img->height()) * 0.5, A = radians(c.v[0]);
    if (A == 0)
        return;
    // Points inside the radius turn by -A (1 - r / R)^2 round the centre.
    const int W = c.img->width();
    warpRows(*c.img, [&](int j, float *xs, float *ys) {
        const WarpSpan span = disc(W, cx, R, (j + 0.5) - cy);
        auto work = [&](auto lanes) {
            using V = decltype(lanes);
            const V ox = all<V>(float(cx - 0.5)), oy = all<V>(float(cy - 0.5)), fR = all<V>(float(R));
            const V invR = all<V>(float(1 / R)), minusA = all<V>(float(-A));
            const V dy = all<V>(float((j + 0.5) - cy)), row = all<V>(float(j));
            for (int i = span.from; i < span.to; i += kLanes<V>) {
                const V col = columns<V>(i), dx = col - ox;
                const V r = sqrtOf(dx * dx + dy * dy), u = all<V>(1.f) - r * invR;
                V sn, cs;
                sinCos(minusA * u * u, sn, cs);
                const MaskOf<V> inside = r < fR;
                store(xs + i, inside ? cs * dx - sn * dy + ox : col);
                store(ys + i, inside ? sn * dx + cs * dy + oy : row);
            }
        };
        rowWork(work);
        return span;
    }, false);
}

void spherize(EffectCtx &c)
{
    const QPointF ctr = c.point(2, 3);
    const double cx = ctr.x(), cy = ctr.y();
    const double R = std::min(c.img->width(), c.img->height()) * (c.v[1] / 100), a = c.v[0] / 100;
    const double k = a >= 0 ? 1 + 1.5 * a : 1 / (1 - 1.5 * a);
    if (k == 1)
        return;
    // Inside the radius a point at r samples at R (r / R)^k: its offset
    // times (r / R)^(k - 1).
    const int W = c.img->width();
    warpRows(*c.img, [&](int j, float *xs, float *ys) {
        const WarpSpan span = disc(W, cx, R, (j + 0.5) - cy);
        auto work = [&](auto lanes) {
            using V = decltype(lanes);
            const V ox = all<V>(float(cx - 0.5)), oy = all<V>(float(cy - 0.5)), fR = all<V>(float(R));
            const V invR = all<V>(float(1 / R)), power = all<V>(float(k - 1)), least = all<V>(1e-6f);
            const V dy = all<V>(float((j + 0.5) - cy)), row = all<V>(float(j));
            for (int i = span.from; i < span.to; i += kLanes<V>) {
                const V col = columns<V>(i), dx = col - ox;
                const V r = sqrtOf(dx * dx + dy * dy);
                const MaskOf<V> inside = (r < fR) & (r >= least);
                const V f = expOf(power * logOf(maxOf(r * invR, least)));
                store(xs + i, inside ? dx * f + ox : col);
                store(ys + i, inside ? dy * f + oy : row);
            }
        };
        rowWork(work);
        return span;
    }, false);
}

void waveWarp(EffectCtx &c)
{
    const double h0 = c.scale * c.v[0], L = std::max(c.scale * c.v[1], 1.0);
    if (h0 == 0)
        return;
    const double th = radians(c.v[2]), cs = std::cos(th), sn = std::sin(th), phase = c.t * c.v[3];
    const int shape = choice(c.v[4]);
    const int W = c.img->width();
    // The sine's turns: u = a i + b along a row, in doubles.
    const double step = sn / L;
    warpRows(*c.img, [&](int j, float *xs, float *ys) {
        const double y = j + 0.5;
        if (shape != 0) {
            // The wave's place as the plain form has it, so the edges of the
            // square and saw waves fall where it puts them.
            for (int i = 0; i < W; ++i) {
                const double x = i + 0.5, u = (sn * x - cs * y) / L - phase, f = u - floorOf(u);
                float g;
                if (shape == 1)
                    g = f < 0.5 ? 1.f : -1.f;
                else if (shape == 2)
                    g = f < 0.5 ? float(4 * f - 1) : float(3 - 4 * f);
                else
                    g = float(2 * f - 1);
                const double D = g * h0;
                xs[i] = float(x - D * cs - 0.5), ys[i] = float(y - D * sn - 0.5);
            }
            return WarpSpan{0, W};
        }
        const double b = (sn * 0.5 - cs * y) / L - phase;
        auto work = [&](auto lanes) {
            using V = decltype(lanes);
            using Dv = typename PointLanes<V>::D;
            using Half = typename PointLanes<V>::Half;
            constexpr int half = kLanes<V> / 2;
            const V height = all<V>(float(h0)), fcs = all<V>(float(cs)), fsn = all<V>(float(sn));
            const V row = all<V>(float(j));
            Dv across[2];
            for (int h = 0; h < 2; ++h)
                for (int l = 0; l < half; ++l)
                    across[h][l] = double(h * half + l);
            for (int i = 0; i < W; i += kLanes<V>) {
                Half turns[2];
                for (int h = 0; h < 2; ++h) {
                    const Dv u = (Dv{} + double(i) + across[h]) * step + b;
                    // u less its floor, through rounding to the nearest.
                    Dv n = (u + 6755399441055744.0) - 6755399441055744.0;
                    n = u < n ? n - 1 : n;
                    turns[h] = __builtin_convertvector((u - n) * kTwoPi, Half);
                }
                V angle;
                if constexpr (half == 4)
                    angle = __builtin_shufflevector(turns[0], turns[1], 0, 1, 2, 3, 4, 5, 6, 7);
                else
                    angle = __builtin_shufflevector(turns[0], turns[1], 0, 1, 2, 3);
                V g, unused;
                sinCos(angle, g, unused);
                const V D = g * height;
                store(xs + i, columns<V>(i) - D * fcs);
                store(ys + i, row - D * fsn);
            }
        };
        rowWork(work);
        return WarpSpan{0, W};
    }, true);
}

void ripple(EffectCtx &c)
{
    const QPointF ctr = c.point(3, 4);
    const double cx = ctr.x(), cy = ctr.y();
    const double a = c.scale * c.v[0], lambda = std::max(c.scale * c.v[1], 1.0), phase = c.t * c.v[2];
    const double R = c.v[5] / 100 * std::hypot(c.img->width(), c.img->height()) * 0.5;
    if (a == 0)
        return;
    // Inside the radius a point moves along its ray by a sin(2 pi (d / lambda
    // - phase)) (1 - d / R); the phase's whole turns are taken off in doubles.
    const int W = c.img->width();
    const float turned = float(phase - std::floor(phase));
    warpRows(*c.img, [&](int j, float *xs, float *ys) {
        const WarpSpan span = disc(W, cx, R, (j + 0.5) - cy);
        auto work = [&](auto lanes) {
            using V = decltype(lanes);
            const V ox = all<V>(float(cx - 0.5)), fR = all<V>(float(R)), invR = all<V>(float(1 / R));
            const V invL = all<V>(float(1 / lambda)), turn = all<V>(turned);
            const V amp = all<V>(float(a)), least = all<V>(1e-6f), twoPi = all<V>(float(kTwoPi));
            const V dy = all<V>(float((j + 0.5) - cy)), row = all<V>(float(j));
            for (int i = span.from; i < span.to; i += kLanes<V>) {
                const V col = columns<V>(i), dx = col - ox;
                const V d = sqrtOf(dx * dx + dy * dy);
                const MaskOf<V> inside = (d >= least) & (d <= fR);
                const V w = d * invL - turn, v = w - nearestOf(w);
                V sn, unused;
                sinCos(v * twoPi, sn, unused);
                const V k = sn * amp * (all<V>(1.f) - d * invR) / maxOf(d, least);
                store(xs + i, inside ? col + dx * k : col);
                store(ys + i, inside ? row + dy * k : row);
            }
        };
        rowWork(work);
        return span;
    }, true);
}

void mirror(EffectCtx &c)
{
    const QPointF ctr = c.point(1, 2);
    const double cx = ctr.x(), cy = ctr.y(), th = radians(c.v[0]), cs = std::cos(th), sn = std::sin(th);
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        const double f = (x - cx) * cs + (y - cy) * sn;
        if (f >= 0)
            return;
        sx = x - 2 * f * cs, sy = y - 2 * f * sn;
    }, false);
}

void offset(EffectCtx &c)
{
    const int W = c.img->width(), H = c.img->height();
    const int sx = clampedRound(c.v[0] / 100 * W, -W, W), sy = clampedRound(c.v[1] / 100 * H, -H, H);
    const float b = float(c.v[2] / 100);
    if (W == 0 || H == 0 || ((sx % W) == 0 && (sy % H) == 0))
        return;
    const QImage &copy = copyInBands(*c.img);
    c.img->bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int j = y0; j < y1; ++j) {
            const uint32_t *src = rowOf(copy, ((j - sy) % H + H) % H);
            uint32_t *out = rowOf(*c.img, j);
            for (int i = 0; i < W; ++i) {
                const uint32_t s = src[((i - sx) % W + W) % W], own = out[i];
                uint32_t word = 0;
                for (int sh = 24; sh >= 0; sh -= 8)
                    word |= uint32_t(float((s >> sh) & 255) * (1 - b) + float((own >> sh) & 255) * b + 0.5f) << sh;
                out[i] = word;
            }
        }
    });
}

// The taps of sampleUnclamped at (x, y) for lane k: words outside the picture
// (and all four for a point far outside or not finite) are 0.
inline void tapsAt(const uint32_t *bits, qsizetype stride, int W, int H, double x, double y, int k, fast::U4 &p00,
                   fast::U4 &p10, fast::U4 &p01, fast::U4 &p11, double *fx, double *fy)
{
    p00[k] = p10[k] = p01[k] = p11[k] = 0;
    fx[k] = fy[k] = 0;
    if (!std::isfinite(x) || !std::isfinite(y) || x < -1 || y < -1 || x > W || y > H)
        return;
    const double fi = std::floor(x), fj = std::floor(y);
    const int i0 = int(fi), j0 = int(fj);
    fx[k] = x - fi, fy[k] = y - fj;
    const bool in0 = i0 >= 0 && i0 < W, in1 = i0 + 1 >= 0 && i0 + 1 < W;
    const uint32_t *r0 = j0 >= 0 && j0 < H ? bits + stride * j0 : nullptr;
    const uint32_t *r1 = j0 + 1 >= 0 && j0 + 1 < H ? bits + stride * (j0 + 1) : nullptr;
    p00[k] = r0 && in0 ? r0[i0] : 0, p10[k] = r0 && in1 ? r0[i0 + 1] : 0;
    p01[k] = r1 && in0 ? r1[i0] : 0, p11[k] = r1 && in1 ? r1[i0 + 1] : 0;
}

// mixBilinear of four pixels: per channel the same double products and sums
// in the same order, rounded and held to a byte.
__attribute__((target("avx2"))) inline fast::U4 mixFour(fast::U4 p00, fast::U4 p10, fast::U4 p01, fast::U4 p11,
                                                        const double *fxs, const double *fys)
{
    D4 fx, fy;
    __builtin_memcpy(&fx, fxs, sizeof fx);
    __builtin_memcpy(&fy, fys, sizeof fy);
    const D4 one = D4{1, 1, 1, 1};
    const D4 w00 = (one - fx) * (one - fy), w10 = fx * (one - fy), w01 = (one - fx) * fy, w11 = fx * fy;
    fast::U4 out = fast::splatU(0);
    for (int sh = 0; sh <= 24; sh += 8) {
        const D4 c00 = __builtin_convertvector(fast::I4((p00 >> sh) & 255u), D4);
        const D4 c10 = __builtin_convertvector(fast::I4((p10 >> sh) & 255u), D4);
        const D4 c01 = __builtin_convertvector(fast::I4((p01 >> sh) & 255u), D4);
        const D4 c11 = __builtin_convertvector(fast::I4((p11 >> sh) & 255u), D4);
        const D4 m = c10 * w10 + c00 * w00 + c01 * w01 + c11 * w11;
        fast::I4 v = __builtin_convertvector(m + 0.5, fast::I4);
        v = v < 0 ? 0 : v;
        v = v > 255 ? 255 : v;
        out |= fast::U4(v) << sh;
    }
    return out;
}

// The source points of four columns of lensDistortion's row, the steps of its
// per-pixel mapping lane by lane (AVX2).
__attribute__((target("avx2"))) inline void lensPoints(const double *es, double f, double k, double s, double R,
                                                      double cx, double cy, double *xs, double *ys)
{
    D4 e;
    __builtin_memcpy(&e, es, sizeof e);
    const D4 g = (1 + k * (e * e + f * f)) / s;
    const D4 x = g * e * R + cx - 0.5, y = g * f * R + cy - 0.5;
    __builtin_memcpy(xs, &x, sizeof x);
    __builtin_memcpy(ys, &y, sizeof y);
}

// The same steps eight samples at a time with AVX-512.
#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
typedef double D8 __attribute__((vector_size(64)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));

// The eight-point row is written once for every width; these tags pick the
// few steps each does with its own instructions, and the doubles' part: a
// group's eight in one vector with AVX-512, four a vector below, as eight
// spill out of sixteen registers.
struct LensWidest {
    using Part = D8;
};
struct LensWide {
    using Part = D4;
};
#define LENS_WIDE __attribute__((target("avx2")))

// The wide vectors only ever pass between functions inlined into the rows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

JORV_WIDEST inline bool allOpaque(LensWidest, U8 p)
{
    return _mm256_cmpeq_epi32_mask(__m256i(p >> 24), _mm256_set1_epi32(255)) == 0xFF;
}
LENS_WIDE inline bool allOpaque(LensWide, U8 p)
{
    return _mm256_movemask_epi8(__m256i(I8(p >> 24) == 255)) == -1;
}

// Whether every point lies where its four taps are inside the picture.
JORV_WIDEST inline bool allInside(LensWidest, const D8 *x, const D8 *y, int W, int H)
{
    return (_mm512_cmp_pd_mask(__m512d(x[0]), _mm512_setzero_pd(), _CMP_GE_OQ)
            & _mm512_cmp_pd_mask(__m512d(x[0]), _mm512_set1_pd(W - 1), _CMP_LT_OQ)
            & _mm512_cmp_pd_mask(__m512d(y[0]), _mm512_setzero_pd(), _CMP_GE_OQ)
            & _mm512_cmp_pd_mask(__m512d(y[0]), _mm512_set1_pd(H - 1), _CMP_LT_OQ))
           == 0xFF;
}
LENS_WIDE inline bool allInside(LensWide, const D4 *x, const D4 *y, int W, int H)
{
    const __m256d zero = _mm256_setzero_pd(), lastX = _mm256_set1_pd(W - 1), lastY = _mm256_set1_pd(H - 1);
    __m256d in = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (int h = 0; h < 2; ++h) {
        in = _mm256_and_pd(in, _mm256_and_pd(_mm256_cmp_pd(__m256d(x[h]), zero, _CMP_GE_OQ),
                                             _mm256_cmp_pd(__m256d(x[h]), lastX, _CMP_LT_OQ)));
        in = _mm256_and_pd(in, _mm256_and_pd(_mm256_cmp_pd(__m256d(y[h]), zero, _CMP_GE_OQ),
                                             _mm256_cmp_pd(__m256d(y[h]), lastY, _CMP_LT_OQ)));
    }
    return _mm256_movemask_pd(in) == 0xF;
}

JORV_WIDEST inline D8 floorOf(LensWidest, D8 v)
{
    return D8(_mm512_roundscale_pd(__m512d(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
LENS_WIDE inline D4 floorOf(LensWide, D4 v)
{
    return D4(_mm256_floor_pd(__m256d(v)));
}

// Each tap at word offsets at and its right-hand neighbour, as one 64-bit
// element: the left words in left, the right ones in right.
JORV_WIDEST inline void gatherPairs(LensWidest, const int *base, I8 at, U8 &left, U8 &right)
{
    const __m512i pairs = _mm512_i32gather_epi64(__m256i(at), base, 4);
    left = U8(_mm512_cvtepi64_epi32(pairs));
    right = U8(_mm512_cvtepi64_epi32(_mm512_srli_epi64(pairs, 32)));
}
LENS_WIDE inline void gatherPairs(LensWide, const int *base, I8 at, U8 &left, U8 &right)
{
    const __m256i lo = _mm256_i32gather_epi64(reinterpret_cast<const long long *>(base), _mm256_castsi256_si128(__m256i(at)), 4);
    const __m256i hi = _mm256_i32gather_epi64(reinterpret_cast<const long long *>(base), _mm256_extracti128_si256(__m256i(at), 1), 4);
    // Even words (the taps) then odd ones (their neighbours), in lane order.
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(lo, order), b = _mm256_permutevar8x32_epi32(hi, order);
    left = U8(_mm256_permute2x128_si256(a, b, 0x20));
    right = U8(_mm256_permute2x128_si256(a, b, 0x31));
}

// The four taps of points at columns ci and rows cj.
template <typename Tag>
__attribute__((always_inline)) inline void gatherTaps(Tag tag, const int *base, qsizetype stride, I8 ci, I8 cj, U8 &p00,
                                                      U8 &p10, U8 &p01, U8 &p11)
{
    const I8 at = cj * int(stride) + ci;
    gatherPairs(tag, base, at, p00, p10);
    gatherPairs(tag, base, at + int(stride), p01, p11);
}

template <typename I>
__attribute__((always_inline)) inline I heldToByte(I v)
{
    v = v < 0 ? 0 : v;
    return v > 255 ? 255 : v;
}

// The mix on lanes of words U, ints I and doubles D of one width. Four
// opaque taps at finite fractions mix to alpha 255 whatever the weights
// (their sum is 1 within a few units in the last place, far from the
// rounding point), so for them that sum is left out.
template <typename U, typename I, typename D>
__attribute__((always_inline)) inline U mixLanes(U p00, U p10, U p01, U p11, D fx, D fy, bool opaque)
{
    const D one = D{} + 1.0;
    const D w00 = (one - fx) * (one - fy), w10 = fx * (one - fy), w01 = (one - fx) * fy, w11 = fx * fy;
    U out = opaque ? U{} + 0xFF000000u : U{};
    for (int sh = 0; sh <= (opaque ? 16 : 24); sh += 8) {
        const D c00 = __builtin_convertvector(I((p00 >> sh) & 255u), D);
        const D c10 = __builtin_convertvector(I((p10 >> sh) & 255u), D);
        const D c01 = __builtin_convertvector(I((p01 >> sh) & 255u), D);
        const D c11 = __builtin_convertvector(I((p11 >> sh) & 255u), D);
        const D m = c10 * w10 + c00 * w00 + c01 * w01 + c11 * w11;
        out |= U(heldToByte(__builtin_convertvector(m + 0.5, I))) << sh;
    }
    return out;
}

template <>
struct PointLanes<D8> {
    using U = U8;
    using I = I8;
};
template <>
struct PointLanes<D4> {
    using U = fast::U4;
    using I = fast::I4;
};

JORV_WIDEST inline U8 pickOfSixteen(const uint32_t *r, __m256i at)
{
    return U8(_mm256_permutex2var_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r)), at,
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 8))));
}

// The four taps of eight points whose columns ci lie within 15 words of
// the first point's and whose rows cj are the first point's or the next,
// picked by permutes from sixteen words of two or three rows: gathers cost
// several times more on processors whose microcode guards them. False
// leaves the taps to the gathers.
JORV_WIDEST inline bool windowTaps(LensWidest, const uint32_t *bits, qsizetype stride, int W, I8 ci, I8 cj, U8 &p00,
                                   U8 &p10, U8 &p01, U8 &p11)
{
    const int lo = ci[0], j0 = cj[0];
    const I8 dx = ci - lo, dj = cj - j0;
    const __mmask8 near = _mm256_cmple_epu32_mask(__m256i(dx), _mm256_set1_epi32(14))
                          & _mm256_cmple_epu32_mask(__m256i(dj), _mm256_set1_epi32(1));
    if (near != 0xFF || lo + 16 > W)
        return false;
    const __m256i left = __m256i(dx), right = __m256i(dx + 1);
    const uint32_t *r0 = bits + stride * j0 + lo, *r1 = r0 + stride;
    p00 = pickOfSixteen(r0, left), p10 = pickOfSixteen(r0, right);
    p01 = pickOfSixteen(r1, left), p11 = pickOfSixteen(r1, right);
    const __mmask8 down = _mm256_cmpeq_epi32_mask(__m256i(dj), _mm256_set1_epi32(1));
    if (down) {
        // Lanes a row further down take the next pair of rows.
        const uint32_t *r2 = r1 + stride;
        p00 = U8(_mm256_mask_blend_epi32(down, __m256i(p00), __m256i(p01)));
        p10 = U8(_mm256_mask_blend_epi32(down, __m256i(p10), __m256i(p11)));
        p01 = U8(_mm256_mask_blend_epi32(down, __m256i(p01), __m256i(pickOfSixteen(r2, left))));
        p11 = U8(_mm256_mask_blend_epi32(down, __m256i(p11), __m256i(pickOfSixteen(r2, right))));
    }
    return true;
}

// The same with AVX2: a permute of each eight words, kept by the index's
// bit 3 (a blend takes a lane's sign).
LENS_WIDE inline U8 pickOfSixteen(LensWide, const uint32_t *r, I8 at)
{
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 8));
    return U8(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, __m256i(at))),
                               _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, __m256i(at))),
                               _mm256_castsi256_ps(__m256i(at << 28))));
}

LENS_WIDE inline bool windowTaps(LensWide tag, const uint32_t *bits, qsizetype stride, int W, I8 ci, I8 cj, U8 &p00,
                                 U8 &p10, U8 &p01, U8 &p11)
{
    const int lo = ci[0], j0 = cj[0];
    const I8 dx = ci - lo, dj = cj - j0;
    const I8 near = I8(U8(dx) <= 14u) & I8(U8(dj) <= 1u);
    if (_mm256_movemask_ps(__m256(near)) != 0xFF || lo + 16 > W)
        return false;
    const I8 left = dx, right = dx + 1;
    const uint32_t *r0 = bits + stride * j0 + lo, *r1 = r0 + stride;
    p00 = pickOfSixteen(tag, r0, left), p10 = pickOfSixteen(tag, r0, right);
    p01 = pickOfSixteen(tag, r1, left), p11 = pickOfSixteen(tag, r1, right);
    const I8 down = dj == 1;
    if (_mm256_movemask_ps(__m256(down)) != 0) {
        // Lanes a row further down take the next pair of rows.
        const uint32_t *r2 = r1 + stride;
        p00 = down ? p01 : p00, p10 = down ? p11 : p10;
        p01 = down ? pickOfSixteen(tag, r2, left) : p01, p11 = down ? pickOfSixteen(tag, r2, right) : p11;
    }
    return true;
}

// The same with the baseline instructions: the eight points' vectors split
// into 128-bit ones, the taps read pair by pair.
struct LensPlain {
    using Part = D4;
};

inline bool allOpaque(LensPlain, U8 p)
{
    __m128i h[2];
    __builtin_memcpy(h, &p, sizeof p);
    const __m128i a = _mm_srli_epi32(_mm_and_si128(h[0], h[1]), 24);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255))) == 0xFFFF;
}

// The generic compares of eight lanes would go lane by lane here.
inline bool allInside(LensPlain, const D4 *x, const D4 *y, int W, int H)
{
    __m128d h[8];
    __builtin_memcpy(h, x, 2 * sizeof *x);
    __builtin_memcpy(h + 4, y, 2 * sizeof *y);
    const __m128d zero = _mm_setzero_pd(), lastX = _mm_set1_pd(W - 1), lastY = _mm_set1_pd(H - 1);
    int in = 3;
    for (int k = 0; k < 8; ++k)
        in &= _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(h[k], zero), _mm_cmplt_pd(h[k], k < 4 ? lastX : lastY)));
    return in == 3;
}

// Only taken for points allInside holds: at or above 0, the floor is the truncation.
inline D4 floorOf(LensPlain, D4 v)
{
    return __builtin_convertvector(__builtin_convertvector(v, fast::I4), D4);
}

inline void gatherPairs(const int *const *place, qsizetype down, U8 &left, U8 &right)
{
    __m128i l[2], r[2];
    for (int h = 0; h < 2; ++h) {
        const auto pair = [&](int k) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(place[4 * h + k] + down));
        };
        const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0), pair(1)));
        const __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2), pair(3)));
        l[h] = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        r[h] = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    __builtin_memcpy(&left, l, sizeof left);
    __builtin_memcpy(&right, r, sizeof right);
}

// The taps of points at columns ci and rows cj: their places worked out
// lane by lane, as the baseline has no 32-bit multiply.
inline void gatherTaps(LensPlain, const int *base, qsizetype stride, I8 ci, I8 cj, U8 &p00, U8 &p10, U8 &p01,
                       U8 &p11)
{
    alignas(32) int32_t cols[8], rows[8];
    __builtin_memcpy(cols, &ci, sizeof cols);
    __builtin_memcpy(rows, &cj, sizeof rows);
    const int *place[8];
    for (int k = 0; k < 8; ++k)
        place[k] = base + stride * rows[k] + cols[k];
    gatherPairs(place, 0, p00, p10);
    gatherPairs(place, stride, p01, p11);
}

// No variable permutes here: the taps go through gatherTaps.
inline bool windowTaps(LensPlain, const uint32_t *, qsizetype, int, I8, I8, U8 &, U8 &, U8 &, U8 &)
{
    return false;
}

// A group's eight lanes from its parts, and part h of them.
template <typename V>
__attribute__((always_inline)) inline auto joined(const V *v)
{
    if constexpr (sizeof(V) == 32)
        return v[0];
    else
        return __builtin_shufflevector(v[0], v[1], 0, 1, 2, 3, 4, 5, 6, 7);
}
template <typename V>
__attribute__((always_inline)) inline V partOf(U8 v, int h)
{
    if constexpr (sizeof(V) == sizeof(U8))
        return v;
    else
        return h == 0 ? V(__builtin_shufflevector(v, v, 0, 1, 2, 3)) : V(__builtin_shufflevector(v, v, 4, 5, 6, 7));
}

// lensDistortion's row in groups of eight; returns where the narrower loops
// go on. Where all eight points have their four taps inside the picture the
// taps are gathered, else found one by one as tapsAt finds them. Division
// by a scale of 1 gives its numerator exactly, so that scale leaves it out.
template <bool kUnitScale, typename Tag>
__attribute__((always_inline)) inline int lensGroups(Tag tag, const double *es, double f, double k, double s, double R,
                                                     double cx, double cy, const uint32_t *bits, qsizetype stride,
                                                     int W, int H, uint32_t *row)
{
    using D = typename Tag::Part;
    using I = typename PointLanes<D>::I;
    using U = typename PointLanes<D>::U;
    constexpr int L = int(sizeof(D) / sizeof(double)), P = 8 / L;
    const auto *base = reinterpret_cast<const int *>(bits);
    const bool gatherable = qint64(stride) * H < (qint64(1) << 31);
    int i = 0;
    for (; i + 8 <= W; i += 8) {
        D x[P], y[P], fx[P], fy[P];
        for (int h = 0; h < P; ++h) {
            D e;
            __builtin_memcpy(&e, es + i + L * h, sizeof e);
            D g = 1 + k * (e * e + f * f);
            if constexpr (!kUnitScale)
                g = g / s;
            x[h] = g * e * R + cx - 0.5, y[h] = g * f * R + cy - 0.5;
        }
        U8 p00, p10, p01, p11;
        if (gatherable && allInside(tag, x, y, W, H)) {
            I ci[P], cj[P];
            for (int h = 0; h < P; ++h) {
                const D fi = floorOf(tag, x[h]), fj = floorOf(tag, y[h]);
                fx[h] = x[h] - fi, fy[h] = y[h] - fj;
                ci[h] = __builtin_convertvector(fi, I), cj[h] = __builtin_convertvector(fj, I);
            }
            const I8 cis = joined(ci), cjs = joined(cj);
            fetchRowsAhead(bits, stride, H, cis[0], cjs[0]);
            if (!windowTaps(tag, bits, stride, W, cis, cjs, p00, p10, p01, p11))
                gatherTaps(tag, base, stride, cis, cjs, p00, p10, p01, p11);
        } else {
            double xs[8], ys[8], fxs[8], fys[8];
            __builtin_memcpy(xs, x, sizeof xs);
            __builtin_memcpy(ys, y, sizeof ys);
            for (int h = 0; h < 8; h += 4) {
                fast::U4 q00, q10, q01, q11;
                for (int l = 0; l < 4; ++l)
                    tapsAt(bits, stride, W, H, xs[h + l], ys[h + l], l, q00, q10, q01, q11, fxs + h, fys + h);
                for (int l = 0; l < 4; ++l)
                    p00[h + l] = q00[l], p10[h + l] = q10[l], p01[h + l] = q01[l], p11[h + l] = q11[l];
            }
            __builtin_memcpy(fx, fxs, sizeof fxs);
            __builtin_memcpy(fy, fys, sizeof fys);
        }
        const bool opaque = allOpaque(tag, p00 & p10 & p01 & p11);
        for (int h = 0; h < P; ++h) {
            const U o = mixLanes<U, I, D>(partOf<U>(p00, h), partOf<U>(p10, h), partOf<U>(p01, h), partOf<U>(p11, h),
                                          fx[h], fy[h], opaque);
            __builtin_memcpy(row + i + L * h, &o, sizeof o);
        }
    }
    return i;
}

// The row's groups with the scale's choice made once.
template <typename Tag>
__attribute__((always_inline)) inline int lensRow(Tag tag, const double *es, double f, double k, double s, double R,
                                                  double cx, double cy, const uint32_t *bits, qsizetype stride, int W,
                                                  int H, uint32_t *row)
{
    return s == 1 ? lensGroups<true>(tag, es, f, k, s, R, cx, cy, bits, stride, W, H, row)
                  : lensGroups<false>(tag, es, f, k, s, R, cx, cy, bits, stride, W, H, row);
}

JORV_WIDEST int lensRowWidest(const double *es, double f, double k, double s, double R, double cx, double cy,
                              const uint32_t *bits, qsizetype stride, int W, int H, uint32_t *row)
{
    return lensRow(LensWidest{}, es, f, k, s, R, cx, cy, bits, stride, W, H, row);
}

LENS_WIDE int lensRowWide(const double *es, double f, double k, double s, double R, double cx, double cy,
                          const uint32_t *bits, qsizetype stride, int W, int H, uint32_t *row)
{
    return lensRow(LensWide{}, es, f, k, s, R, cx, cy, bits, stride, W, H, row);
}

__attribute__((flatten)) int lensRowPlain(const double *es, double f, double k, double s, double R, double cx,
                                          double cy, const uint32_t *bits, qsizetype stride, int W, int H,
                                          uint32_t *row)
{
    return lensRow(LensPlain{}, es, f, k, s, R, cx, cy, bits, stride, W, H, row);
}

#pragma GCC diagnostic pop

void lensDistortion(EffectCtx &c)
{
    const double cx = c.img->width() * 0.5, cy = c.img->height() * 0.5;
    const double R = std::max(std::hypot(c.img->width(), c.img->height()) * 0.5, 1e-9);
    const double k = c.v[0] / 100 * 0.5, s = std::max(c.v[1] / 100, 0.5);
    if (k == 0 && s == 1)
        return;
    const int W = c.img->width(), H = c.img->height();
    const GatherPassage passage(*c.img);
    if (!passage.ok())
        return;
    const uint32_t *bits = passage.bits();
    const qsizetype stride = passage.stride();
    // The mapping is warp's, with the per-column term computed once.
    std::vector<double> es(static_cast<size_t>(W));
    for (int i = 0; i < W; ++i)
        es[size_t(i)] = ((i + 0.5) - cx) / R;
    const bool wide = fast::detail::wideRows(), widest = fast::detail::widestRows();
    afx::inBands(H, [&](int y0, int y1) {
        for (int j = y0; j < y1; ++j) {
            uint32_t *row = passage.to(j);
            const double f = ((j + 0.5) - cy) / R;
            auto point = [&](int i, double &x, double &y) {
                const double e = es[size_t(i)], g = (1 + k * (e * e + f * f)) / s;
                x = g * e * R + cx - 0.5, y = g * f * R + cy - 0.5;
            };
            auto work = [&] {
                int i = widest ? lensRowWidest(es.data(), f, k, s, R, cx, cy, bits, stride, W, H, row)
                               : lensRowWide(es.data(), f, k, s, R, cx, cy, bits, stride, W, H, row);
                for (; i + 4 <= W; i += 4) {
                    fast::U4 p00, p10, p01, p11;
                    double fx[4], fy[4], xs[4], ys[4];
                    lensPoints(es.data() + i, f, k, s, R, cx, cy, xs, ys);
                    for (int l = 0; l < 4; ++l)
                        tapsAt(bits, stride, W, H, xs[l], ys[l], l, p00, p10, p01, p11, fx, fy);
                    const fast::U4 o = mixFour(p00, p10, p01, p11, fx, fy);
                    __builtin_memcpy(row + i, &o, sizeof o);
                }
                for (; i < W; ++i) {
                    double x, y;
                    point(i, x, y);
                    row[i] = std::isfinite(x) && std::isfinite(y) ? sampleUnclamped(bits, stride, W, H, x, y) : 0;
                }
            };
            if (wide) {
                fast::detail::wideCall(work);
                continue;
            }
            for (int i = lensRowPlain(es.data(), f, k, s, R, cx, cy, bits, stride, W, H, row); i < W; ++i) {
                double x, y;
                point(i, x, y);
                row[i] = std::isfinite(x) && std::isfinite(y) ? sampleUnclamped(bits, stride, W, H, x, y) : 0;
            }
        }
    });
}

void magnify(EffectCtx &c)
{
    const QPointF ctr = c.point(0, 1);
    const double cx = ctr.x(), cy = ctr.y();
    const double R = std::min(c.img->width(), c.img->height()) * (c.v[2] / 100), m = std::max(c.v[3] / 100, 1.0);
    const double soft = std::max(c.v[5] / 100 * R, 0.001);
    const bool square = choice(c.v[4]) == 1;
    const int W = c.img->width(), H = c.img->height();
    if (m == 1 || W <= 0 || H <= 0)
        return;
    const float e = float(R - soft);
    const float span = std::max(float(R) - e, 1e-6f);
    // Pixels R + 2 or more from the centre keep their own bytes whatever the
    // softness, so only the loupe's box is worked.
    int iFrom = 0, iTo = W, jFrom = 0, jTo = H;
    if (std::isfinite(R) && std::isfinite(soft) && std::isfinite(cx) && std::isfinite(cy)) {
        const double reach = R + 2;
        iFrom = int(std::clamp(std::floor(cx - reach), 0.0, double(W)));
        iTo = int(std::clamp(std::ceil(cx + reach), 0.0, double(W)));
        jFrom = int(std::clamp(std::floor(cy - reach), 0.0, double(H)));
        jTo = int(std::clamp(std::ceil(cy + reach), 0.0, double(H)));
    }
    const GatherPassage passage(*c.img);
    if (!passage.ok())
        return;
    const uint32_t *bits = passage.bits();
    const qsizetype stride = passage.stride();
    // The loupe's source columns once, in groups of 8.
    const int n = std::max(iTo - iFrom, 0);
    const size_t room = (size_t(n) + 7) / 8 * 8;
    std::vector<float> across(room);
    for (size_t k = 0; k < room; ++k)
        across[k] = float(cx + (double(iFrom + int(k)) + 0.5 - cx) / m - 0.5);
    const bool wide = fast::detail::wideRows();
    afx::inBands(H, [&](int y0, int y1) {
        thread_local std::vector<uint32_t> t_words;
        thread_local std::vector<float> t_down;
        std::vector<uint32_t> &words = t_words;
        std::vector<float> &down = t_down;
        if (words.size() < 2 * room)
            words.resize(2 * room);
        if (down.size() < room)
            down.resize(room);
        uint32_t *mag = words.data(), *mixed = words.data() + room;
        for (int j = y0; j < y1; ++j) {
            const uint32_t *own = bits + stride * j;
            uint32_t *out = passage.to(j);
            if (out != passage.from(j))
                std::copy_n(passage.from(j), W, out);
            if (j < jFrom || j >= jTo || n == 0)
                continue;
            std::fill_n(down.data(), n, float(cy + (j + 0.5 - cy) / m - 0.5));
            sampleRowFixed(bits, stride, W, H, across.data(), down.data(), n, mag, true, wide);
            std::copy_n(own + iFrom, n, mixed);
            const float py = float(j + 0.5 - cy);
            auto work = [&](auto lanes) {
                using V = decltype(lanes);
                using M = MaskOf<V>;
                const V fcx = all<V>(float(cx)), edge = all<V>(e), spanOf = all<V>(span);
                for (int k = 0; k < n; k += kLanes<V>) {
                    const V px = columns<V>(iFrom + k) + all<V>(0.5f) - fcx;
                    const V d = square ? maxOf(maxOf(px, -px), all<V>(std::fabs(py))) : sqrtOf(px * px + all<V>(py * py));
                    // afx::clamp01: NaN to 0.
                    const V t = (d - edge) / spanOf, z = t >= all<V>(0.f) ? t : all<V>(0.f);
                    const V l = z > all<V>(1.f) ? all<V>(1.f) : z, w = l * l * (all<V>(3.f) - all<V>(2.f) * l);
                    M p, q;
                    __builtin_memcpy(&p, mixed + k, sizeof p);
                    __builtin_memcpy(&q, mag + k, sizeof q);
                    M word = allI<M>(0);
                    for (int sh = 0; sh <= 24; sh += 8) {
                        const V a = __builtin_convertvector((p >> sh) & allI<M>(255), V);
                        const V b = __builtin_convertvector((q >> sh) & allI<M>(255), V);
                        word |= __builtin_convertvector(a * w + b * (all<V>(1.f) - w) + all<V>(0.5f), M) << sh;
                    }
                    __builtin_memcpy(mixed + k, &word, sizeof word);
                }
            };
            rowWork(work);
            std::copy_n(mixed, n, out + iFrom);
        }
    });
}

// afx::fbm over a picture, in the same steps point by point: along a row an
// octave's lattice row is one, so the corner hashes are taken once per
// lattice cell, and each column's cell and smoothstep fraction once per
// picture. Columns in one cell make a run that shares its four corners.
class RowNoise
{
public:
    // Column i's noise point is across[i] + shift.
    RowNoise(const std::vector<float> &across, float shift, int W, int octaves)
        : m_W(W), m_octaves(octaves), m_fractions(size_t(W) * size_t(octaves)), m_first(size_t(octaves))
    {
        std::vector<int> last(size_t(octaves), 0);
        for (int i = 0; i < W && m_ok; ++i) {
            float x = across[size_t(i)] + shift;
            for (int o = 0; o < octaves; ++o) {
                if (!(std::fabs(x) < kSafe)) {
                    m_ok = false;
                    break;
                }
                const float fl = std::floor(x), f = x - fl;
                const int cell = int(fl);
                if (i == 0)
                    m_first[size_t(o)] = cell;
                else if (cell != last[size_t(o)])
                    m_runs.push_back({o, i, cell});
                last[size_t(o)] = cell;
                m_fractions[size_t(o) * size_t(W) + size_t(i)] = f * f * (3.f - 2.f * f);
                x = x * 2.03f + 17.1f;
            }
        }
        // Each octave's runs together in column order, the row's end last.
        for (int o = 0; o < octaves; ++o)
            m_runs.push_back({o, W, 0});
        std::stable_sort(m_runs.begin(), m_runs.end(), [](const Run &p, const Run &q) { return p.octave < q.octave; });
    }
    bool ok() const { return m_ok; }

    // afx::fbm(across[i] + shift, y, octaves) for every column into out;
    // false where y is too far off for the cells.
    bool row(float y, float *out) const
    {
        const int W = m_W;
        std::fill_n(out, W, 0.f);
        float total = 0, amplitude = 0.5f;
        size_t r = 0;
        for (int o = 0; o < m_octaves; ++o) {
            if (!(std::fabs(y) < kSafe))
                return false;
            const float fl = std::floor(y), f = y - fl, sy = f * f * (3.f - 2.f * f);
            constexpr uint32_t P = 73856093u, Q = 19349663u;
            const uint32_t B = uint32_t(int(fl)) * Q;
            const float *sx = m_fractions.data() + size_t(o) * size_t(W);
            int from = 0, cell = m_first[size_t(o)];
            for (; r < m_runs.size() && m_runs[r].octave == o; ++r) {
                const uint32_t A = uint32_t(cell) * P;
                const float c00 = afx::hash01(A ^ B), c10 = afx::hash01((A + P) ^ B);
                const float c01 = afx::hash01(A ^ (B + Q)), c11 = afx::hash01((A + P) ^ (B + Q));
                const float d0 = c10 - c00, d1 = c11 - c01;
                const int to = m_runs[r].from;
                for (int i = from; i < to; ++i) {
                    const float t = c00 + d0 * sx[i], b = c01 + d1 * sx[i];
                    out[i] += (t + (b - t) * sy) * amplitude;
                }
                from = to, cell = m_runs[r].cell;
            }
            y = y * 2.03f + 9.7f;
            total += amplitude;
            amplitude *= 0.5f;
        }
        for (int i = 0; i < W; ++i)
            out[i] /= total;
        return true;
    }

private:
    // Below this every step above is exact as in afx::valueNoise.
    static constexpr float kSafe = 4000000.f;
    struct Run {
        int octave, from, cell; // the run of cell from column from on
    };
    int m_W, m_octaves;
    bool m_ok = true;
    std::vector<float> m_fractions;
    std::vector<int> m_first;
    std::vector<Run> m_runs;
};

void turbulentDisplace(EffectCtx &c)
{
    const double A = c.scale * c.v[0];
    if (!(A >= 0.3))
        return;
    const double S = std::max(c.scale * c.v[1], 1.0);
    const float P = float(c.t * c.v[2] * 0.5);
    const int octaves = clampedRound(c.v[3], 1, 6);
    const int W = c.img->width();
    if (W <= 0)
        return;
    std::vector<float> across(static_cast<size_t>(W));
    for (int i = 0; i < W; ++i)
        across[size_t(i)] = float((i + 0.5) / S);
    const RowNoise first(across, P, W, octaves), second(across, 31.7f, W, octaves);
    warpRows(*c.img, [&](int j, float *xs, float *ys) {
        const float Y = float((j + 0.5) / S), Yb = Y - P * 0.7f;
        thread_local std::vector<float> t_noise;
        std::vector<float> &noise = t_noise;
        if (noise.size() < 2 * size_t(W))
            noise.resize(2 * size_t(W));
        float *na = noise.data(), *nb = noise.data() + W;
        if (!first.ok() || !first.row(Y, na))
            for (int i = 0; i < W; ++i)
                na[i] = afx::fbm(across[size_t(i)] + P, Y, octaves);
        if (!second.ok() || !second.row(Yb, nb))
            for (int i = 0; i < W; ++i)
                nb[i] = afx::fbm(across[size_t(i)] + 31.7f, Yb, octaves);
        for (int i = 0; i < W; ++i)
            xs[i] = float(i + (na[i] - 0.5) * 2 * A), ys[i] = float(j + (nb[i] - 0.5) * 2 * A);
        return WarpSpan{0, W};
    }, true);
}

} // namespace

QList<E> distortEffects()
{
    constexpr int kGroup = 2;
    const auto centre = [](const char *name, double def = 0) { return param(name, -50, 50, def, 0, " %"); };
    return {
        row("twirl", kGroup, "Twirl", "Turns the middle round",
            {param("Angle", -1440, 1440, 180, 0, " °"), param("Radius", 1, 100, 40, 0, " %"), centre("Centre X"),
             centre("Centre Y")},
            twirl),
        row("spherize", kGroup, "Spherize", "Bulges or pinches a disc",
            {param("Amount", -100, 100, 60, 0, " %"), param("Radius", 1, 100, 35, 0, " %"), centre("Centre X"),
             centre("Centre Y")},
            spherize),
        row("waveWarp", kGroup, "Wave warp", "Moves the picture in waves",
            {param("Wave height", 0, 300, 20, 0, " px"), param("Wave width", 4, 2000, 160, 0, " px"),
             param("Direction", 0, 360, 90, 0, " °"), param("Speed", 0, 10, 1, 1, " /s"),
             choiceParam("Shape", "Sine|Square|Triangle|Saw", 0)},
            waveWarp),
        row("ripple", kGroup, "Ripple", "Rings running outwards",
            {param("Amplitude", 0, 100, 10, 0, " px"), param("Wavelength", 4, 600, 70, 0, " px"),
             param("Speed", 0, 10, 2, 1, " /s"), centre("Centre X"), centre("Centre Y"),
             param("Radius", 1, 100, 100, 0, " %")},
            ripple),
        row("mirror", kGroup, "Mirror", "Reflects one half onto the other",
            {param("Angle", 0, 360, 0, 0, " °"), centre("Centre X"), centre("Centre Y")}, mirror),
        row("offset", kGroup, "Offset", "Shifts the picture with wrap-around",
            {param("Shift across", -100, 100, 25, 0, " %"), param("Shift down", -100, 100, 0, 0, " %"),
             param("Blend with original", 0, 100, 0, 0, " %")},
            offset),
        row("lensDistortion", kGroup, "Lens distortion", "Barrel or pincushion distortion",
            {param("Curvature", -100, 100, -30), param("Scale", 50, 150, 100, 0, " %")}, lensDistortion),
        row("magnify", kGroup, "Magnify", "A loupe over part of the picture",
            {centre("Centre X"), centre("Centre Y"), param("Size", 1, 100, 22, 0, " %"),
             param("Magnification", 100, 800, 200, 0, " %"), choiceParam("Shape", "Circle|Square", 0),
             param("Edge softness", 0, 100, 10, 0, " %")},
            magnify),
        row("turbulentDisplace", kGroup, "Turbulent displace", "Moves pixels by drifting noise",
            {param("Amount", 0, 200, 25, 0, " px"), param("Size", 4, 600, 90, 0, " px"),
             param("Evolution speed", 0, 10, 1, 1, " /s"), param("Complexity", 1, 6, 3)},
            turbulentDisplace),
    };
}

} // namespace editor::vfx
