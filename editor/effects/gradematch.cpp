#include "editor/effects/gradematch.h"

#include "editor/effects/colourops.h"
#include "editor/effects/gradekernels.h"
#include "editor/effects/gradewidest.h"
#include "editor/effects/lanetypes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

// GCC 12 takes the intrinsics' undefined sources for uninitialised values.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace editor::afx {

namespace {

inline float frac(double v)
{
    return float(v / 100);
}

constexpr int kStatsWidth = 64;
constexpr int kStatsHeight = 36;
constexpr int kMaxKeptReferences = 64;
// Largest decoded reference picture, in megabytes.
constexpr int kReferenceAllocationLimitMb = 256;

struct Preset
{
    float a, b;
};
constexpr Preset kPresets[] = {{0, 0}, {0, 0}, {3, 14}, {-1, -9}};

struct ReferenceSlot
{
    std::once_flag once;
    LabStats stats;
    quint64 used = 0;
};

struct ReferenceCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<ReferenceSlot>> entries;
    quint64 clock = 0;
};

ReferenceCache &references()
{
    static ReferenceCache c;
    return c;
}

LabStats failedReference()
{
    LabStats s;
    s.devL = -1;
    return s;
}

LabStats readReference(const QString &path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(kReferenceAllocationLimitMb);
    const QImage picture = reader.read();
    return picture.isNull() ? failedReference() : labStats(picture);
}

inline float labF(float t)
{
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f;
}

inline float labInverse(float f)
{
    return f > 0.206893f ? f * f * f : (f - 16.f / 116.f) / 7.787f;
}

#define MATCH_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#define MATCH_WIDE __attribute__((target("avx2")))

// The wide vectors only ever pass between functions inlined into the two
// group functions below.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
typedef double D8 __attribute__((vector_size(64)));
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef double D4 __attribute__((vector_size(32)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef float F4 __attribute__((vector_size(16)));
typedef double D2 __attribute__((vector_size(16)));
typedef int32_t I2 __attribute__((vector_size(8)));

using vfx::fast::LaneTypes;
template <typename V>
concept MatchVector = std::is_same_v<V, F16> || std::is_same_v<V, F8> || std::is_same_v<V, F4>;

// afx::clamp01 lane by lane (NaN to 0; v > 1 ? 1 : v is the minimum with 1 first).
template <MatchVector V>
inline V clamp01(V v)
{
    v = v >= 0.f ? v : V{};
    return wide::lesser(V{} + 1.f, v);
}

MATCH_WIDEST inline F16 load16(const float *p)
{
    F16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lanes (bits) whose ints are not 0.
MATCH_WIDEST inline unsigned laneBits(I16 v)
{
    return _mm512_test_epi32_mask(__m512i(v), __m512i(v));
}
// For lanes of 0 or -1, as comparisons give.
MATCH_WIDE inline unsigned laneBits(I8 v)
{
    return unsigned(_mm256_movemask_ps(__m256(v)));
}
inline unsigned laneBits(I4 v)
{
    return unsigned(_mm_movemask_ps(__m128(v)));
}

MATCH_WIDEST inline D8 lowHalf(F16 v)
{
    return D8(_mm512_cvtps_pd(_mm512_castps512_ps256(__m512(v))));
}
MATCH_WIDE inline D4 lowHalf(F8 v)
{
    return D4(_mm256_cvtps_pd(_mm256_castps256_ps128(__m256(v))));
}
inline D2 lowHalf(F4 v)
{
    return D2(_mm_cvtps_pd(__m128(v)));
}

MATCH_WIDEST inline D8 highHalf(F16 v)
{
    return D8(_mm512_cvtps_pd(_mm512_extractf32x8_ps(__m512(v), 1)));
}
MATCH_WIDE inline D4 highHalf(F8 v)
{
    return D4(_mm256_cvtps_pd(_mm256_extractf128_ps(__m256(v), 1)));
}
inline D2 highHalf(F4 v)
{
    return D2(_mm_cvtps_pd(_mm_movehl_ps(__m128(v), __m128(v))));
}

MATCH_WIDEST inline I8 lowHalf(I16 v)
{
    return I8(_mm512_castsi512_si256(__m512i(v)));
}
MATCH_WIDE inline I4 lowHalf(I8 v)
{
    return I4(_mm256_castsi256_si128(__m256i(v)));
}
inline I2 lowHalf(I4 v)
{
    return I2{v[0], v[1]};
}

MATCH_WIDEST inline I8 highHalf(I16 v)
{
    return I8(_mm512_extracti32x8_epi32(__m512i(v), 1));
}
MATCH_WIDE inline I4 highHalf(I8 v)
{
    return I4(_mm256_extracti128_si256(__m256i(v), 1));
}
inline I2 highHalf(I4 v)
{
    return I2{v[2], v[3]};
}

// Two halves back to floats, each rounded to nearest as a conversion does.
MATCH_WIDEST inline F16 joined(D8 lo, D8 hi)
{
    return F16(
        _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(__m512d(lo))), _mm512_cvtpd_ps(__m512d(hi)), 1));
}
MATCH_WIDE inline F8 joined(D4 lo, D4 hi)
{
    return F8(_mm256_set_m128(_mm256_cvtpd_ps(__m256d(hi)), _mm256_cvtpd_ps(__m256d(lo))));
}
inline F4 joined(D2 lo, D2 hi)
{
    return F4(_mm_movelh_ps(_mm_cvtpd_ps(__m128d(lo)), _mm_cvtpd_ps(__m128d(hi))));
}

// x / c rounded as the division rounds, without dividing: x times inv
// (1 / c rounded), then one step of the remainder, which the fused
// multiply-add gives exactly (Markstein's correction; checked for every float
// x of magnitude 2^-100..2^100 against each divisor used here, where the
// values of this pass lie or are 0).
MATCH_WIDEST inline F16 divided(F16 x, float c, float inv)
{
    const __m512 q = _mm512_mul_ps(__m512(x), _mm512_set1_ps(inv));
    const __m512 rest = _mm512_fnmadd_ps(q, _mm512_set1_ps(c), __m512(x));
    return F16(_mm512_fmadd_ps(rest, _mm512_set1_ps(inv), q));
}
// Without fused multiply-add, the division itself.
MATCH_WIDE inline F8 divided(F8 x, float c, float)
{
    return x / c;
}
inline F4 divided(F4 x, float c, float)
{
    return x / c;
}

// table[i] for 32 entries (the low five bits of i), from registers: a gather
// costs several times more on these processors.
MATCH_WIDEST inline F16 lookup32(const float *table, I16 i)
{
    return F16(_mm512_permutex2var_ps(__m512(load16(table)), __m512i(i), __m512(load16(table + 16))));
}
// Eight lanes: a permute of each eight entries, kept by the index's bits 3
// and 4 (a blend takes a lane's sign).
MATCH_WIDE inline F8 lookup32(const float *table, I8 i)
{
    const __m256i at = __m256i(i);
    const __m256 bit3 = __m256(i << 28), bit4 = __m256(i << 27);
    const __m256 a = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table), at);
    const __m256 b = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 8), at);
    const __m256 c = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 16), at);
    const __m256 d = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 24), at);
    return F8(_mm256_blendv_ps(_mm256_blendv_ps(a, b, bit3), _mm256_blendv_ps(c, d, bit3), bit4));
}
// Four lanes: loads (the baseline has no permute by lane).
inline F4 lookup32(const float *table, I4 i)
{
    return F4{table[i[0] & 31], table[i[1] & 31], table[i[2] & 31], table[i[3] & 31]};
}

// table[i] for 16 entries (i 0..15).
MATCH_WIDEST inline F16 lookup16(const float *table, I16 i)
{
    return F16(_mm512_mask_permutexvar_ps(_mm512_setzero_ps(), 0xFFFF, __m512i(i), __m512(load16(table))));
}
MATCH_WIDE inline F8 lookup16(const float *table, I8 i)
{
    const __m256i at = __m256i(i);
    return F8(_mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(table), at),
                               _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 8), at), __m256(i << 28)));
}
inline F4 lookup16(const float *table, I4 i)
{
    return F4{table[i[0] & 15], table[i[1] & 15], table[i[2] & 15], table[i[3] & 15]};
}

// table[i] for 256 entries (i 0..255): eight 32-entry lookups, each kept
// where i's top bits choose it.
MATCH_WIDEST inline F16 lookup256(const float *table, I16 i)
{
    const __m512i top = __m512i(i >> 5);
    __m512 out = __m512(lookup32(table, i));
    for (int q = 1; q < 8; ++q) {
        const __mmask16 here = _mm512_cmpeq_epi32_mask(top, _mm512_set1_epi32(q));
        out = _mm512_mask_mov_ps(out, here, __m512(lookup32(table + 32 * q, i)));
    }
    return F16(out);
}
MATCH_WIDE inline F8 lookup256(const float *table, I8 i)
{
    return F8(_mm256_i32gather_ps(table, __m256i(i), 4));
}
inline F4 lookup256(const float *table, I4 i)
{
    return F4{table[i[0]], table[i[1]], table[i[2]], table[i[3]]};
}

// Rounded to the nearest integer (ties to even), and down.
MATCH_WIDEST inline F16 nearest(F16 v)
{
    return F16(_mm512_mask_roundscale_ps(_mm512_setzero_ps(), 0xFFFF, __m512(v),
                                         _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
MATCH_WIDE inline F8 nearest(F8 v)
{
    return F8(_mm256_round_ps(__m256(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}
// The conversion rounds to nearest, ties to even, as the other forms round
// (the values here lie far within an int's range).
inline F4 nearest(F4 v)
{
    return F4(_mm_cvtepi32_ps(_mm_cvtps_epi32(__m128(v))));
}
MATCH_WIDEST inline F16 floorOf(F16 v)
{
    return F16(_mm512_mask_roundscale_ps(_mm512_setzero_ps(), 0xFFFF, __m512(v),
                                         _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
MATCH_WIDE inline F8 floorOf(F8 v)
{
    return F8(_mm256_floor_ps(__m256(v)));
}

// The words of v in the lanes (bits) given.
MATCH_WIDEST inline void storeLanes(uint32_t *px, unsigned lanes, I16 v)
{
    _mm512_mask_storeu_epi32(px, __mmask16(lanes), __m512i(v));
}
MATCH_WIDE inline void storeLanes(uint32_t *px, unsigned lanes, I8 v)
{
    const I8 bit = I8{1, 2, 4, 8, 16, 32, 64, 128};
    _mm256_maskstore_epi32(reinterpret_cast<int *>(px), __m256i((bit & int(lanes)) != 0), __m256i(v));
}
inline void storeLanes(uint32_t *px, unsigned lanes, I4 v)
{
    for (int i = 0; i < 4; ++i)
        if (lanes >> i & 1)
            px[i] = uint32_t(v[i]);
}

// frexp's exponent e of -8..7 as index e + 8: the multipliers the library's
// cube root applies, factor[2 + e % 3] and 2^(e / 3) (both truncating).
struct RootScale
{
    alignas(64) std::array<double, 16> factor;
    alignas(64) std::array<float, 16> power;
};

const RootScale &rootScale()
{
    static const RootScale table = [] {
        const double factor[5] = {1.0 / 1.5874010519681994748, 1.0 / 1.2599210498948731648, 1.0, 1.2599210498948731648,
                                  1.5874010519681994748};
        RootScale t{};
        for (int e = -8; e < 8; ++e) {
            t.factor[size_t(e + 8)] = factor[2 + e % 3];
            t.power[size_t(e + 8)] = std::ldexp(1.f, e / 3);
        }
        return t;
    }();
    return table;
}

MATCH_WIDEST inline D8 factorOf(const double *factor, I8 index)
{
    __m512d lo, hi;
    std::memcpy(&lo, factor, sizeof lo);
    std::memcpy(&hi, factor + 8, sizeof hi);
    return D8(_mm512_permutex2var_pd(lo, _mm512_cvtepi32_epi64(__m256i(index)), hi));
}
MATCH_WIDE inline D4 factorOf(const double *factor, I4 index)
{
    return D4(_mm256_i32gather_pd(factor, __m128i(index), 8));
}
inline D2 factorOf(const double *factor, I2 index)
{
    return D2{factor[index[0]], factor[index[1]]};
}

// Whether a used lane's exponent e lies outside -8..7. (Written out for each
// width, as nearEdge below.)
MATCH_WIDEST inline bool anyOutside(I16 use, I16 e)
{
    return laneBits(use & ((e < -8) | (e > 7))) != 0;
}
MATCH_WIDE inline bool anyOutside(I8 use, I8 e)
{
    return laneBits(use & ((e < -8) | (e > 7))) != 0;
}
inline bool anyOutside(I4 use, I4 e)
{
    return laneBits(use & ((e < -8) | (e > 7))) != 0;
}

// std::cbrt of positive normal floats with frexp exponents -8..7 in the
// library's own steps, lane by lane: a quadratic start in double rounded to
// float, its cube in float, one Halley step in double rounded to float, then
// the exponent (exact). ok turns false where a used lane is outside that range.
template <MatchVector V, typename I = typename LaneTypes<V>::I>
inline V cubeRoot(V x, I use, bool &ok)
{
    using D = typename LaneTypes<V>::D;
    const RootScale &k = rootScale();
    const I bits = I(x);
    const I e = ((bits >> 23) & 255) - 126;
    if (anyOutside(use, e))
        ok = false;
    // In range for every lane (a lane outside gives another factor, but it is unused or not ok).
    const I index = (e + 8) & 15;
    const V xm = V((bits & 0x007FFFFF) | 0x3F000000);
    const D m0 = lowHalf(xm), m1 = highHalf(xm);
    const V u = joined(0.492659620528969547 + (0.697570460207922770 - 0.191502161678719066 * m0) * m0,
                       0.492659620528969547 + (0.697570460207922770 - 0.191502161678719066 * m1) * m1);
    const V t2 = u * u * u;
    const D f0 = factorOf(k.factor.data(), lowHalf(index));
    const D f1 = factorOf(k.factor.data(), highHalf(index));
    const D u0 = lowHalf(u), u1 = highHalf(u), c0 = lowHalf(t2), c1 = highHalf(t2);
    const V ym = joined(u0 * (c0 + 2.0 * m0) / (2.0 * c0 + m0) * f0, u1 * (c1 + 2.0 * m1) / (2.0 * c1 + m1) * f1);
    return ym * lookup16(k.power.data(), index);
}

template <MatchVector V>
inline V labF(V t, bool &ok)
{
    using I = typename LaneTypes<V>::I;
    const I root = I(t > 0.008856f);
    const V linear = 7.787f * t + 16.f / 116.f;
    if (laneBits(root) == 0)
        return linear;
    const V c = cubeRoot(t, root, ok);
    return root ? c : linear;
}

template <MatchVector V>
__attribute__((always_inline)) inline V labInverse(V f)
{
    using I = typename LaneTypes<V>::I;
    const I cube = I(f > 0.206893f);
    // Most colours are bright enough that no lane takes the division.
    if (laneBits(~cube) == 0)
        return f * f * f;
    return cube ? f * f * f : divided(f - 16.f / 116.f, 7.787f, 1.f / 7.787f);
}

// The tables of powerOf: 1 / c and log2 c for the 32 mantissa steps c of
// 1..2, and 2^(j / 32).
struct PowerTables
{
    alignas(64) std::array<float, 32> inverse;
    alignas(64) std::array<float, 32> logOf;
    alignas(64) std::array<float, 32> exp2;
};

const PowerTables &powerTables()
{
    static const PowerTables t = [] {
        PowerTables p{};
        for (int j = 0; j < 32; ++j) {
            const double c = 1 + (j + 0.5) / 32;
            p.inverse[size_t(j)] = float(1 / c);
            p.logOf[size_t(j)] = float(std::log2(c));
            p.exp2[size_t(j)] = float(std::exp2(j / 32.0));
        }
        return p;
    }();
    return t;
}

// x^(1/2.4f) for 0.0031308 < x <= 1024 within 6.1e-7 of it (a table step
// and a short series each for log2 and exp2, in float; measured over every
// float there).
template <MatchVector V>
inline V powerOf(V x)
{
    using I = typename LaneTypes<V>::I;
    const PowerTables &t = powerTables();
    const I bits = I(x);
    const I k = ((bits >> 23) & 255) - 127;
    const I j = (bits >> 18) & 31;
    const V m = V((bits & 0x007FFFFF) | 0x3F800000);
    const V z = m * lookup32(t.inverse.data(), j) - 1.f;
    const V ln = z * (1.f + z * (-0.5f + z * (1.f / 3 + z * -0.25f)));
    const V log2x = (__builtin_convertvector(k, V) + lookup32(t.logOf.data(), j)) + ln * 1.44269504f;
    const V y = log2x * (1.f / 2.4f);
    const V n = nearest(y * 32.f);
    const V r = (y - n * (1.f / 32)) * 0.693147181f;
    const V e = 1.f + r * (1.f + r * (0.5f + r * (1.f / 6)));
    const I ni = __builtin_convertvector(n, I);
    const I scale = ((ni >> 5) + 127) << 23;
    return e * lookup32(t.exp2.data(), ni) * V(scale);
}

// srgbEncode; powered marks the lanes that took the power, unsure those
// where it is not valid.
template <MatchVector V, typename I = typename LaneTypes<V>::I>
inline V srgbEncode(V x, I &powered, I &unsure)
{
    x = x < 0.f ? V{} : x;
    const I curve = I(x > 0.0031308f);
    powered = curve;
    unsure |= curve & ~I(x <= 1024.f);
    return curve ? 1.055f * powerOf(x) - 0.055f : 12.92f * x;
}

// Lanes whose 255 c + 0.5 lies within 1/512 of a level of a rounding edge.
// The power 6.1e-7 off and the library's within an ulp move it by at most
// 2.2e-4 of a level, so every other lane rounds to the library's byte.
// (Written out for each width: joined comparisons in a function built
// without AVX-512 would be split lane by lane in the sixteen-lane form.)
MATCH_WIDEST inline I16 nearEdge(F16 c)
{
    const F16 v = 255.f * clamp01(c) + 0.5f;
    const F16 f = v - floorOf(v);
    return I16(f < 1.f / 512) | I16(f > 1 - 1.f / 512);
}
MATCH_WIDE inline I8 nearEdge(F8 c)
{
    const F8 v = 255.f * clamp01(c) + 0.5f;
    const F8 f = v - floorOf(v);
    return I8(f < 1.f / 512) | I8(f > 1 - 1.f / 512);
}
// v is at least 0.5: truncation is its floor.
inline I4 nearEdge(F4 c)
{
    const F4 v = 255.f * clamp01(c) + 0.5f;
    const F4 f = v - __builtin_convertvector(__builtin_convertvector(v, I4), F4);
    return I4(f < 1.f / 512) | I4(f > 1 - 1.f / 512);
}

template <MatchVector V>
inline typename LaneTypes<V>::I opaqueByte(V c)
{
    return __builtin_convertvector(255.f * clamp01(c) + 0.5f, typename LaneTypes<V>::I);
}

// colorMatch on sixteen (AVX-512), eight (AVX2) or four (baseline) opaque pixels, each step
// giving the scalar one's value lane by lane (this file is built without
// implicit fused multiply-add; a division by a constant is one, or with
// AVX-512 a corrected product); only the powers are computed otherwise, so a
// channel whose byte they could move takes the library's pow.
struct MatchWide
{
    const float *linear;
    bool keepBrightness;
    float strength, dL, da, db;
    LabStats source, target;

    // Writes the pixels it is sure of; returns the lanes (bits) for the scalar path.
    MATCH_WIDEST __attribute__((flatten)) unsigned sixteen(uint32_t *px) const { return group<F16>(px); }
    MATCH_WIDE __attribute__((flatten)) unsigned eight(uint32_t *px) const { return group<F8>(px); }
    __attribute__((flatten)) unsigned four(uint32_t *px) const { return group<F4>(px); }

    template <MatchVector V>
    __attribute__((always_inline)) unsigned group(uint32_t *px) const
    {
        using I = typename LaneTypes<V>::I;
        constexpr unsigned all = (1u << (sizeof(V) / 4)) - 1;
        I p;
        std::memcpy(&p, px, sizeof p);
        const unsigned opaque = laneBits(I(((p >> 24) & 255) == 255));
        if (opaque == 0)
            return all;
        const I ri = (p >> 16) & 255, gi = (p >> 8) & 255, bi = p & 255;
        const V r = __builtin_convertvector(ri, V) * 0.003921569f;
        const V g = __builtin_convertvector(gi, V) * 0.003921569f;
        const V b = __builtin_convertvector(bi, V) * 0.003921569f;
        V lr, lg, lb;
        if constexpr (std::is_same_v<V, F4>) {
            // Straight from the words: the baseline takes a lane out of a register in two steps.
            const auto at = [&](int shift) {
                return F4{linear[(px[0] >> shift) & 255], linear[(px[1] >> shift) & 255],
                          linear[(px[2] >> shift) & 255], linear[(px[3] >> shift) & 255]};
            };
            lr = at(16), lg = at(8), lb = at(0);
        } else {
            lr = lookup256(linear, ri), lg = lookup256(linear, gi), lb = lookup256(linear, bi);
        }
        const V X0 = divided(0.4124f * lr + 0.3576f * lg + 0.1805f * lb, 0.95047f, 1.f / 0.95047f);
        const V Y0 = 0.2126f * lr + 0.7152f * lg + 0.0722f * lb;
        const V Z0 = divided(0.0193f * lr + 0.1192f * lg + 0.9505f * lb, 1.08883f, 1.f / 1.08883f);
        bool ok = true;
        const V fx0 = labF(X0, ok), fy0 = labF(Y0, ok), fz0 = labF(Z0, ok);
        if (!ok)
            return all;
        const V L = 116.f * fy0 - 16.f, A = 500.f * (fx0 - fy0), B = 200.f * (fy0 - fz0);
        const V Ln = keepBrightness ? L : (L - source.meanL) * dL + target.meanL;
        const V An = (A - source.meanA) * da + target.meanA;
        const V Bn = (B - source.meanB) * db + target.meanB;
        const V fy = divided(Ln + 16.f, 116.f, 1.f / 116.f);
        const V fx = fy + divided(An, 500.f, 1.f / 500.f), fz = fy - divided(Bn, 200.f, 1.f / 200.f);
        const V X = 0.95047f * labInverse(fx), Y = labInverse(fy), Z = 1.08883f * labInverse(fz);
        I unsure = I{}, poweredR, poweredG, poweredB;
        const V xr = 3.2406f * X - 1.5372f * Y - 0.4986f * Z, xg = -0.9689f * X + 1.8758f * Y + 0.0415f * Z,
                xb = 0.0557f * X - 0.2040f * Y + 1.0570f * Z;
        const V mr = r + (srgbEncode(xr, poweredR, unsure) - r) * strength;
        const V mg = g + (srgbEncode(xg, poweredG, unsure) - g) * strength;
        const V mb = b + (srgbEncode(xb, poweredB, unsure) - b) * strength;
        const unsigned redo = laneBits(unsure) | (~opaque & all);
        I v = int32_t(0xFF000000u) | opaqueByte(mr) << 16 | opaqueByte(mg) << 8 | opaqueByte(mb);
        // A channel near a rounding edge takes the library's pow on the very
        // value the scalar path gives it; the steps before are the same.
        const unsigned edges[3] = {laneBits(poweredR & nearEdge(mr)), laneBits(poweredG & nearEdge(mg)),
                                   laneBits(poweredB & nearEdge(mb))};
        if ((edges[0] | edges[1] | edges[2]) & ~redo) {
            const V x[3] = {xr, xg, xb}, in[3] = {r, g, b};
            for (int c = 0; c < 3; ++c)
                for (unsigned lanes = edges[c] & ~redo; lanes; lanes &= lanes - 1) {
                    const int i = __builtin_ctz(lanes);
                    const float m = in[c][i] + (afx::srgbEncode(x[c][i]) - in[c][i]) * strength;
                    const int shift = 16 - 8 * c;
                    v[i] = (v[i] & ~(255 << shift)) | int32_t(uint32_t(255.f * afx::clamp01(m) + 0.5f)) << shift;
                }
        }
        storeLanes(px, ~redo & all, v);
        return redo;
    }
};

} // namespace

void rgbToLab(float r, float g, float b, float &L, float &A, float &B)
{
    linearToLab(srgbDecode(r), srgbDecode(g), srgbDecode(b), L, A, B);
}

void linearToLab(float r, float g, float b, float &L, float &A, float &B)
{
    const float X = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float Z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = labF(X), fy = labF(Y), fz = labF(Z);
    L = 116.f * fy - 16.f;
    A = 500.f * (fx - fy);
    B = 200.f * (fy - fz);
}

LabStats labStats(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage small = picture.scaled(kStatsWidth, kStatsHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a < 128)
                continue;
            const float d = 1.f / float(a);
            float lab[3];
            rgbToLab(float(qRed(p)) * d, float(qGreen(p)) * d, float(qBlue(p)) * d, lab[0], lab[1], lab[2]);
            for (int c = 0; c < 3; ++c) {
                sum[c] += lab[c];
                sq[c] += double(lab[c]) * lab[c];
            }
            ++n;
        }
    }
    if (n == 0)
        return {};
    LabStats s;
    float mean[3], dev[3];
    for (int c = 0; c < 3; ++c) {
        const double m = sum[c] / n;
        mean[c] = float(m);
        dev[c] = float(std::sqrt(std::max(sq[c] / n - m * m, 0.0)));
    }
    s.meanL = mean[0], s.meanA = mean[1], s.meanB = mean[2];
    s.devL = dev[0], s.devA = dev[1], s.devB = dev[2];
    return s;
}

LabStats referenceStats(const QString &path)
{
    if (path.isEmpty())
        return failedReference();
    // Only a regular file: a pipe or device named as a picture would stall the renderer.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return failedReference();
    const QString key = canonical + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch())
        + QLatin1Char('|') + QString::number(info.size());
    ReferenceCache &c = references();
    std::shared_ptr<ReferenceSlot> slot;
    {
        QMutexLocker lock(&c.mutex);
        auto it = c.entries.find(key);
        if (it == c.entries.end()) {
            if (c.entries.size() >= kMaxKeptReferences) {
                auto oldest = c.entries.begin();
                for (auto i = c.entries.begin(); i != c.entries.end(); ++i)
                    if (i.value()->used < oldest.value()->used)
                        oldest = i;
                c.entries.erase(oldest);
            }
            it = c.entries.insert(key, std::make_shared<ReferenceSlot>());
        }
        slot = it.value();
        slot->used = ++c.clock;
    }
    std::call_once(slot->once, [&] { slot->stats = readReference(canonical); });
    const LabStats stats = slot->stats;
    if (stats.devL < 0) {
        QMutexLocker lock(&c.mutex);
        const auto it = c.entries.constFind(key);
        if (it != c.entries.cend() && it.value() == slot)
            c.entries.erase(it);
    }
    return stats;
}
void colorMatch(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int reference = std::clamp(choiceOf(v[0]), 0, 3);
    const float strength = frac(v[1]), contrast = frac(v[3]);
    const bool keepBrightness = choiceOf(v[2]) == 1;
    const LabStats source = labStats(*ctx.img);
    LabStats target = source;
    if (reference == 0 && !ctx.tool->file.isEmpty()) {
        target = referenceStats(ctx.tool->file);
        if (target.devL < 0)
            return;
    } else if (reference == 0) {
        if (ctx.clipId >= 0)
            return;
        target.meanA = target.meanB = 0;
    } else {
        target.meanA = kPresets[reference].a;
        target.meanB = kPresets[reference].b;
    }
    const float dL = std::clamp((target.devL / std::max(source.devL, 0.5f) - 1) * contrast + 1, 0.3f, 3.f);
    const float da = std::clamp(target.devA / std::max(source.devA, 0.5f), 0.3f, 3.f);
    const float db = std::clamp(target.devB / std::max(source.devB, 0.5f), 0.3f, 3.f);
    const auto decode = [](float c) { return srgbDecode(c); };
    const LevelTable linear(decode);
    const auto pixel = [&](float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        float L, A, B;
        linearToLab(linear(r, decode), linear(g, decode), linear(b, decode), L, A, B);
        const float Ln = keepBrightness ? L : (L - source.meanL) * dL + target.meanL;
        const float An = (A - source.meanA) * da + target.meanA;
        const float Bn = (B - source.meanB) * db + target.meanB;
        const float fy = (Ln + 16.f) / 116.f, fx = fy + An / 500.f, fz = fy - Bn / 200.f;
        const float X = 0.95047f * labInverse(fx), Y = labInverse(fy), Z = 1.08883f * labInverse(fz);
        const float out[3] = {srgbEncode(3.2406f * X - 1.5372f * Y - 0.4986f * Z),
                              srgbEncode(-0.9689f * X + 1.8758f * Y + 0.0415f * Z),
                              srgbEncode(0.0557f * X - 0.2040f * Y + 1.0570f * Z)};
        r = in[0] + (out[0] - in[0]) * strength;
        g = in[1] + (out[1] - in[1]) * strength;
        b = in[2] + (out[2] - in[2]) * strength;
    };
    const MatchWide fast{linear.out.data(), keepBrightness, strength, dL, da, db, source, target};
    const bool sixteen = vfx::fast::detail::widestRows(), eight = !sixteen && vfx::fast::detail::wideRows();
    QImage &picture = *ctx.img;
    const int w = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto one = [&](int x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    return;
                float r, g, b;
                unpremultiply(p, r, g, b);
                pixel(r, g, b);
                row[x] = packStraight(a, r, g, b);
            };
            int x = 0;
            const auto groups = [&](int n, auto group) {
                for (; x + n <= w; x += n)
                    for (unsigned redo = group(row + x); redo; redo &= redo - 1)
                        one(x + __builtin_ctz(redo));
            };
            if (sixteen)
                groups(16, [&](uint32_t *px) { return fast.sixteen(px); });
            else if (eight)
                groups(8, [&](uint32_t *px) { return fast.eight(px); });
            else
                groups(4, [&](uint32_t *px) { return fast.four(px); });
            for (; x < w; ++x)
                one(x);
        }
    });
}

} // namespace editor::afx
