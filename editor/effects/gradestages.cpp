#include "editor/effects/gradestages.h"

#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/gradegamut.h"
#include "editor/effects/gradewide.h"
#include "editor/effects/gradewidest.h"

#include <QObject>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

// GCC 12 takes the intrinsics' undefined sources for uninitialised values.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The wide vectors only pass between functions inlined into their wide forms.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor {

namespace {

using Table = std::array<uint8_t, 256>;

constexpr double kLegalLow = -0.198; // 0.2 % inside the composite window
constexpr double kLegalHigh = 1.198;
constexpr double kSkinHue = 22;

inline double clamp01d(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

inline int round255(double v)
{
    return int(std::lround(255.0 * v));
}

inline double smooth(double u)
{
    u = clamp01d(u);
    return u * u * (3 - 2 * u);
}

inline double smoothstep(double a, double b, double x)
{
    return smooth((x - a) / (b - a));
}

// std::fmod(x, y) for y > 0, without the library call where x lies in
// (-y, 8y): there x - n y is exact, so the result is the same.
inline double wrap(double x, double y)
{
    if (x >= 0) {
        for (int n = 0; n < 8; ++n)
            if (x < (n + 1) * y)
                return n == 0 ? x : x - n * y;
    } else if (x > -y) {
        return x;
    }
    return std::fmod(x, y);
}

// Rounds a value known not to be negative, halves up (as std::lround does there).
inline int roundUp(double v)
{
    return int(v + 0.5);
}

inline double hueDistance(double h, double centre)
{
    double d = wrap(std::fabs(h - centre), 360.0);
    return d > 180 ? 360 - d : d;
}

// Decoding of the camera log curves to scene-linear light.
double decodeCamera(int space, double v)
{
    switch (space) {
    case 1: // S-Log3
        return v >= 171.2102946929 / 1023 ? std::pow(10.0, (1023 * v - 420) / 261.5) * 0.19 - 0.01
                                          : (1023 * v - 95) * 0.01125 / (171.2102946929 - 95);
    case 2: // LogC3, EI 800
        return v > 0.149657834105 ? (std::pow(10.0, (v - 0.385537) / 0.24719) - 0.052272) / 5.555556
                                  : (v - 0.092809) / 5.367655;
    case 3: // Canon Log 3
        if (v < 0.097465473)
            return -(std::pow(10.0, (0.12783901 - v) / 0.36726845) - 1) / 14.98325;
        if (v <= 0.15277891)
            return (v - 0.12512219) / 1.9754798;
        return (std::pow(10.0, (v - 0.12240537) / 0.36726845) - 1) / 14.98325;
    case 4: // V-Log
        return v < 0.181 ? (v - 0.125) / 5.6 : std::pow(10.0, (v - 0.598206) / 0.241514) - 0.00873;
    default:
        return v;
    }
}

// Rows in bands; in several bands a thread (fine) for work heavy enough per
// row that a thread starting late or running slow should take fewer.
void eachRow(QImage &picture, const std::function<void(QRgb *, int)> &row, bool fine = false)
{
    const int w = picture.width();
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const auto band = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            row(reinterpret_cast<QRgb *>(bits + stride * y), w);
    };
    if (fine)
        afx::inFineBands(picture.height(), band);
    else
        afx::inBands(picture.height(), band);
}

// The window test in single precision, every term scaled by 2 550 000 (10 000
// for the luma weights, 255 for the levels): Y = 2126 R + 7152 G + 722 B and the
// differences are whole numbers below 2^24, so exact; only the squares round,
// far less than the 0.1 % margin. A pixel inside by that margin skips the
// double-precision path, anything nearer the edge takes it, so every pixel
// gets the bytes that path gives. Branch-free, so a row's test vectorises.
inline uint8_t nearTheEdge(QRgb v)
{
    const float r = float((v >> 16) & 255), g = float((v >> 8) & 255), b = float(v & 255);
    const float y = 2126.f * r + 7152.f * g + 722.f * b;
    const float db = 10000.f * b - y, dr = 10000.f * r - y;
    const float room = std::min(y + 510000.f, 3060000.f - y); // at least 510 000
    const float chroma = 0.242064f * db * db + 0.769129f * dr * dr;
    return uint8_t(chroma >= 0.999f * room * room);
}

// Pixels a limiter's test covers at once: the bits of a word.
constexpr int kLimitChunk = 64;

// nearTheEdge on a vector of words, the same steps lane by lane: the sign of
// each lane is set where the pixel lies inside. Tests read the sign of a
// difference, which rounding never turns, so the lanes need no comparison
// (built outside the wide forms, sixteen-lane comparisons would be split
// lane by lane).
template <typename F, typename I>
__attribute__((always_inline)) inline I insideLanes(I v)
{
    // Y, 10 000 B - Y and 10 000 R - Y as weighted sums of the (blue, red) and
    // (green, alpha) halves: whole numbers below 2^24, as the float steps give them.
    const I blueRed = v & 0x00FF00FF, greenAlpha = (v >> 8) & 0x00FF00FF;
    const I green = afx::wide::pairSums(greenAlpha, I{} + 7152);
    const I luma = afx::wide::pairSums(blueRed, I{} + (2126 << 16 | 722)) + green;
    const I blue = afx::wide::pairSums(blueRed, I{} + int32_t(0xF7B20000u | 9278)) - green; // (9278, -2126)
    const I red = afx::wide::pairSums(blueRed, I{} + int32_t(7874u << 16 | 0xFD2Eu)) - green; // (-722, 7874)
    const F y = __builtin_convertvector(luma, F), db = __builtin_convertvector(blue, F),
            dr = __builtin_convertvector(red, F);
    const F room = afx::wide::lesser(3060000.f - y, y + 510000.f);
    const F chroma = 0.242064f * db * db + 0.769129f * dr * dr;
    return I(chroma - 0.999f * room * room);
}

// The coarse test's slack, in 1/128 of a level: its weights' rounding moves
// Y and the chroma by 4.2 levels together at most.
constexpr int kCoarseSlack = 576;

// Bits of the runs of sixteen of q[0..n) whose pixels all lie inside the
// window by more than the slack, judged on 16-bit lanes: Y, U and V as sums
// of the bytes with weights of 1/128, a bound of the chroma against the room
// (the lanes' order does not matter). A translucent pixel, when judged by its
// colour, never is.
GRADE_WIDE inline uint32_t insideRuns(const QRgb *q, int n, uint32_t translucent)
{
    const __m256i ones = _mm256_set1_epi16(1);
    // Weights of blue, green and red in the bytes of a word, alpha's 0.
    const __m256i wy = _mm256_set1_epi32(0x1B5C09);           // (9, 92, 27)
    const __m256i wu = _mm256_set1_epi32(int32_t(0xF3D33Au)); // (58, -45, -13): 0.492 (B - Y)
    const __m256i wv = _mm256_set1_epi32(int32_t(0x58B0F8u)); // (-8, -80, 88): 0.877 (R - Y)
    const __m256i black = _mm256_set1_epi16(51 * 128), white = _mm256_set1_epi16(306 * 128);
    const __m256i slack = _mm256_set1_epi16(kCoarseSlack);
    uint32_t runs = 0;
    for (int i = 0; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + i + 8));
        if (translucent != 0 && !afx::wide::allOpaque(afx::wide::I8(_mm256_and_si256(a, b))))
            continue;
        const auto sums = [&](__m256i w) GRADE_WIDE {
            return _mm256_packs_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(a, w), ones),
                                      _mm256_madd_epi16(_mm256_maddubs_epi16(b, w), ones));
        };
        const __m256i y = sums(wy), u = sums(wu), v = sums(wv);
        // min(Y + 0.2, 1.2 - Y) less the slack, in unsigned 16 bits.
        const __m256i room = _mm256_min_epu16(_mm256_add_epi16(y, black), _mm256_sub_epi16(white, y));
        const __m256i less = _mm256_subs_epu16(room, slack);
        // The chroma at most max + 0.41422 min of |U| and |V| (within a unit).
        const __m256i au = _mm256_abs_epi16(u), av = _mm256_abs_epi16(v);
        const __m256i chroma = _mm256_add_epi16(
            _mm256_max_epi16(au, av), _mm256_mulhi_epu16(_mm256_min_epi16(au, av), _mm256_set1_epi16(27146)));
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi16(less, chroma)) == -1)
            runs |= 1u << (i / 16);
    }
    return runs;
}

// Bits of the pixels of q[0..n), n <= 64, that nearTheEdge flags or whose
// alpha is below translucent: a vector of lanes at a time, the rest one by
// one. A chunk found inside as a whole (the usual case) is told by one test;
// with coarse, runs of sixteen well inside skip the exact one.
template <typename F, typename I, bool coarse>
__attribute__((always_inline)) inline uint64_t nearBits(const QRgb *q, int n, uint32_t translucent)
{
    constexpr int lanes = int(sizeof(I) / 4);
    constexpr uint32_t all = uint32_t(uint64_t(1) << lanes) - 1;
    I inside[kLimitChunk / lanes];
    I together = I{} - 1;
    const int groups = n / lanes;
    const uint32_t calm = coarse ? insideRuns(q, n, translucent) : 0;
    if (coarse && n == kLimitChunk && calm == (1u << kLimitChunk / 16) - 1)
        return 0;
    for (int g = 0; g < groups; ++g) {
        if (calm >> (g * lanes / 16) & 1) {
            inside[g] = I{} - 1;
            continue;
        }
        I v;
        std::memcpy(&v, q + g * lanes, sizeof v);
        inside[g] = insideLanes<F>(v);
        if (translucent != 0)
            inside[g] &= ~(((v >> 24) & 255) - int32_t(translucent));
        together &= inside[g];
    }
    uint64_t bits = 0;
    if (uint32_t(afx::wide::laneBits(together)) != all)
        for (int g = 0; g < groups; ++g)
            bits |= uint64_t(~uint32_t(afx::wide::laneBits(inside[g])) & all) << (g * lanes);
    for (int i = groups * lanes; i < n; ++i)
        bits |= uint64_t(nearTheEdge(q[i]) | uint8_t((q[i] >> 24) < translucent)) << i;
    return bits;
}

GRADE_WIDEST __attribute__((flatten)) uint64_t nearBitsWidest(const QRgb *q, int n, uint32_t translucent)
{
    return nearBits<afx::wide::F16, afx::wide::I16, false>(q, n, translucent);
}

GRADE_WIDE __attribute__((flatten)) uint64_t nearBitsWide(const QRgb *q, int n, uint32_t translucent)
{
    return nearBits<afx::wide::F8, afx::wide::I8, true>(q, n, translucent);
}

uint64_t nearBitsPlain(const QRgb *q, int n, uint32_t translucent)
{
    return nearBits<afx::wide::F4, afx::wide::I4, false>(q, n, translucent);
}

constexpr int kSecondaryRun = 64;

// The qualifier and skin line of gradeFinish, what stays fixed over a picture.
struct Secondary
{
    bool qualifier, matte;
    double skin, centre, half, soft, satLow, satHigh, shift, satGain, valGain;
};

typedef double D4 __attribute__((vector_size(32)));
typedef int64_t L4 __attribute__((vector_size(32)));

GRADE_WIDE inline D4 splat4(double v)
{
    return D4{v, v, v, v};
}

// The four-lane form divides by constants as the eight-lane one does, with
// fused multiply-adds, so it needs them as well as AVX2.
#define GRADE_FUSED __attribute__((target("avx2,fma")))

// The spans of the qualifier's two smoothsteps and their reciprocals.
struct Spans
{
    double satSpan, satInverse, softSpan, softInverse;
};

bool fusedFour()
{
    static const bool fma = __builtin_cpu_supports("fma");
    return fma;
}

GRADE_WIDE inline bool anyOf(L4 m)
{
    return _mm256_movemask_pd(__m256d(m)) != 0;
}

// Two lanes, for the baseline.
typedef double D2 __attribute__((vector_size(16)));
typedef int64_t L2 __attribute__((vector_size(16)));

inline bool anyOf(L2 m)
{
    return _mm_movemask_pd(__m128d(m)) != 0;
}

GRADE_WIDE inline D4 rootOf(D4 v)
{
    return D4(_mm256_sqrt_pd(__m256d(v)));
}

inline D2 rootOf(D2 v)
{
    return D2(_mm_sqrt_pd(__m128d(v)));
}

// clamp(int(t), 0, 255), int truncating towards zero.
GRADE_WIDE inline L4 bytesOf(D4 t)
{
    const D4 whole = D4(_mm256_round_pd(__m256d(t), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    const D4 k = D4(_mm256_min_pd(_mm256_set1_pd(255), _mm256_max_pd(_mm256_setzero_pd(), __m256d(whole))));
    return __builtin_convertvector(k, L4);
}

// Clamped before truncating, which gives the same for every value as
// truncation is towards zero; through 32-bit lanes, the baseline having no
// 64-bit conversions.
inline L2 bytesOf(D2 t)
{
    const __m128d k = _mm_min_pd(_mm_set1_pd(255), _mm_max_pd(_mm_setzero_pd(), __m128d(t)));
    return L2(_mm_unpacklo_epi32(_mm_cvttpd_epi32(k), _mm_setzero_si128()));
}

// v / 255.0 for every level.
const std::array<double, 256> &unitLevels()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = v / 255.0;
        return t;
    }();
    return table;
}

namespace sec4 {
using DV = D4;
using LV = L4;
constexpr int kLanes = 4;
#define GRADE_SEC GRADE_FUSED

GRADE_SEC inline DV splatV(double v)
{
    return splat4(v);
}

// x / c rounded as the division rounds, without dividing: x times the
// reciprocal inv (1 / c rounded), then one step of the remainder, which the
// fused multiply-add gives exactly (Markstein's correction).
GRADE_SEC inline DV dividedV(DV x, double c, double inv)
{
    const __m256d q = _mm256_mul_pd(__m256d(x), _mm256_set1_pd(inv));
    const __m256d rest = _mm256_fnmadd_pd(q, _mm256_set1_pd(c), __m256d(x));
    return DV(_mm256_fmadd_pd(rest, _mm256_set1_pd(inv), q));
}

GRADE_SEC inline DV absV(DV v)
{
    return DV(_mm256_andnot_pd(__m256d(splat4(-0.0)), __m256d(v)));
}

GRADE_SEC inline bool anyV(LV m)
{
    return anyOf(m);
}

GRADE_SEC inline bool allV(LV m)
{
    return _mm256_movemask_pd(__m256d(m)) == 0xF;
}

GRADE_SEC inline DV floorV(DV v)
{
    return DV(_mm256_floor_pd(__m256d(v)));
}

GRADE_SEC inline DV lesserV(DV a, DV b)
{
    return DV(_mm256_min_pd(__m256d(a), __m256d(b)));
}

GRADE_SEC inline DV greaterV(DV a, DV b)
{
    return DV(_mm256_max_pd(__m256d(a), __m256d(b)));
}

// clamp(roundUp(255 c), 0, 255): roundUp(v) is int(v + 0.5).
GRADE_SEC inline LV byteV(DV c)
{
    return bytesOf(255.0 * c + 0.5);
}

#include "editor/effects/gradesecondary.inc"
#undef GRADE_SEC
} // namespace sec4

// The baseline form: two lanes, no fused multiply-add, so it divides as the
// scalar pass does.
namespace sec2 {
using DV = D2;
using LV = L2;
constexpr int kLanes = 2;
#define GRADE_SEC

inline DV splatV(double v)
{
    return DV{v, v};
}

inline DV dividedV(DV x, double c, double)
{
    return x / c;
}

inline DV absV(DV v)
{
    return DV(_mm_andnot_pd(_mm_set1_pd(-0.0), __m128d(v)));
}

inline bool anyV(LV m)
{
    return anyOf(m);
}

inline bool allV(LV m)
{
    return _mm_movemask_pd(__m128d(m)) == 3;
}

// Of values that are not negative, where truncating is flooring; below 2^31
// (sixths of a hue), so through 32-bit lanes: the baseline has no 64-bit
// conversions and would take the lanes one by one.
inline DV floorV(DV v)
{
    return DV(_mm_cvtepi32_pd(_mm_cvttpd_epi32(__m128d(v))));
}

inline DV lesserV(DV a, DV b)
{
    return DV(_mm_min_pd(__m128d(a), __m128d(b)));
}

inline DV greaterV(DV a, DV b)
{
    return DV(_mm_max_pd(__m128d(a), __m128d(b)));
}

// clamp(roundUp(255 c), 0, 255).
inline LV byteV(DV c)
{
    return bytesOf(255.0 * c + 0.5);
}

#include "editor/effects/gradesecondary.inc"
#undef GRADE_SEC
} // namespace sec2

#define GRADE_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

typedef double D8 __attribute__((vector_size(64)));
typedef int64_t L8 __attribute__((vector_size(64)));

GRADE_WIDEST inline D8 splat8(double v)
{
    return D8{} + v;
}

GRADE_WIDEST inline D8 clamp01d8(D8 v)
{
    return v < 0.0 ? splat8(0) : v > 1.0 ? splat8(1) : v;
}

GRADE_WIDEST inline D8 smooth8(D8 u)
{
    u = clamp01d8(u);
    return u * u * (3 - 2 * u);
}

// x / c rounded as the division rounds, without dividing: x times the
// reciprocal inv (1 / c rounded), then one step of the remainder, which the
// fused multiply-add gives exactly (Markstein's correction).
GRADE_WIDEST inline D8 divided(D8 x, double c, double inv)
{
    const __m512d q = _mm512_mul_pd(__m512d(x), _mm512_set1_pd(inv));
    const __m512d rest = _mm512_fnmadd_pd(q, _mm512_set1_pd(c), __m512d(x));
    return D8(_mm512_fmadd_pd(rest, _mm512_set1_pd(inv), q));
}

// smoothstep(a, b, x) for the span b - a and its reciprocal.
GRADE_WIDEST inline D8 smoothstep8(double a, double span, double inv, D8 x)
{
    return smooth8(divided(x - a, span, inv));
}

GRADE_WIDEST inline D8 abs8(D8 v)
{
    return D8(L8(v) & 0x7FFFFFFFFFFFFFFFLL);
}

GRADE_WIDEST inline bool anyOf8(L8 m)
{
    return _mm512_test_epi64_mask(__m512i(m), __m512i(m)) != 0;
}

GRADE_WIDEST inline bool allOf8(L8 m)
{
    return _mm512_test_epi64_mask(__m512i(m), __m512i(m)) == 0xFF;
}

// wrap(x, y) for 0 <= x < 8y: the largest n with x >= n y gives x - n y.
GRADE_WIDEST inline D8 wrapUp8(D8 x, double y)
{
    D8 out = x;
    for (int n = 1; n < 8; ++n) {
        const L8 past = x >= n * y;
        if (!anyOf8(past))
            break;
        out = past ? x - n * y : out;
    }
    return out;
}

GRADE_WIDEST inline D8 hueDistance8(D8 h, double centre)
{
    const D8 d = wrapUp8(abs8(h - centre), 360.0);
    return d > 180.0 ? 360 - d : d;
}

GRADE_WIDEST inline L8 byte8(D8 c)
{
    // clamp(roundUp(255 c), 0, 255): int(v + 0.5) truncates towards zero.
    const D8 t = D8(_mm512_roundscale_pd(__m512d(255.0 * c + 0.5), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    const D8 k = t < 0.0 ? splat8(0) : t > 255.0 ? splat8(255) : t;
    return __builtin_convertvector(k, L8);
}

// The words, hue and saturation of eight pixels: the part of the work that
// waits on divisions, started a group ahead.
struct Opening
{
    L8 p;
    D8 H, S, V0;
};

GRADE_WIDEST __attribute__((always_inline)) inline Opening opening(const uint32_t v[8])
{
    const L8 p = L8(_mm512_maskz_cvtepu32_epi64(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(v))));
    const D8 r = divided(__builtin_convertvector((p >> 16) & 255, D8), 255.0, 1 / 255.0);
    const D8 g = divided(__builtin_convertvector((p >> 8) & 255, D8), 255.0, 1 / 255.0);
    const D8 b = divided(__builtin_convertvector(p & 255, D8), 255.0, 1 / 255.0);
    const D8 V0 = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const D8 mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const D8 C = V0 - mn;
    const L8 redTop = r == V0, greenTop = g == V0;
    const D8 num = redTop ? g - b : greenTop ? b - r : r - g;
    const D8 h0 = num / C + (redTop ? splat8(6) : greenTop ? splat8(2) : splat8(4));
    const D8 hue = 60 * (redTop && h0 >= 6.0 ? h0 - 6 : h0);
    return {p, C > 1e-9 ? hue : splat8(0), V0 > 0.0 ? C / V0 : splat8(0), V0};
}

GRADE_WIDEST __attribute__((always_inline)) inline bool closing(uint32_t v[8], const Opening &o, const Secondary &k,
                                                                const Spans &spans)
{
    const L8 p = o.p;
    D8 H = o.H, S = o.S, V = o.V0;
    L8 changed = L8{};
    if (k.qualifier) {
        if (anyOf8(abs8(H - k.centre) >= 8 * 360.0))
            return false;
        const D8 d = hueDistance8(H, k.centre);
        const double far = k.half + k.soft * 1.01 + 1e-6;
        const L8 outside = d > far || (k.satLow < k.satHigh ? S < k.satLow : S < k.satHigh);
        if (k.matte || !allOf8(outside)) {
            const D8 wS = k.satLow < k.satHigh ? smoothstep8(k.satLow, spans.satSpan, spans.satInverse, S)
                                               : (S >= k.satHigh ? splat8(1) : splat8(0));
            const D8 wH = 1 - smoothstep8(k.half, spans.softSpan, spans.softInverse, d);
            const D8 wq = wH * wS;
            if (k.matte) {
                const L8 level = 0xFF000000LL | byte8(wq) * 0x010101LL;
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(v), _mm512_cvtepi64_epi32(__m512i(level)));
                return true;
            }
            const L8 on = wq > 0.0;
            H = on ? H + wq * k.shift : H;
            S = on ? S * (1 + wq * k.satGain) : S;
            V = on ? V * (1 + wq * k.valGain) : V;
            changed |= on;
        }
    }
    if (k.skin > 0) {
        if (anyOf8(H - 22.0 <= -8 * 360.0) || anyOf8(H - 22.0 >= 8 * 360.0) || anyOf8(22.0 - H + 540 < 0.0)
            || anyOf8(22.0 - H + 540 >= 8 * 360.0))
            return false;
        const D8 dk = hueDistance8(H, 22.0);
        const L8 outside = S < 0.08 || S > 0.81 || V < 0.12 || dk > 46.0;
        if (!allOf8(outside)) {
            const D8 q = smooth8(divided(S - 0.08, 0.07, 1 / 0.07)) * (1 - smooth8(divided(dk - 25, 20, 1 / 20.0)))
                * (1 - smooth8(divided(S - 0.6, 0.2, 1 / 0.2))) * smooth8(divided(V - 0.12, 0.13, 1 / 0.13));
            const L8 on = q > 0.0;
            H = on ? H + (wrapUp8(22.0 - H + 540, 360.0) - 180) * q * k.skin : H;
            changed |= on;
        }
    }
    if (!anyOf8(changed))
        return true;
    if (anyOf8(H <= -360.0) || anyOf8(H >= 8 * 360.0))
        return false;
    const D8 inner = H >= 0.0 ? wrapUp8(H, 360.0) : H;
    const D8 Hc = wrapUp8(inner + 360, 360.0);
    const D8 Vc = clamp01d8(V), Sc = clamp01d8(S);
    const D8 K = Vc * Sc;
    const D8 sixth = divided(Hc, 60, 1 / 60.0);
    const D8 X = K * (1 - abs8(wrapUp8(sixth, 2.0) - 1));
    const D8 m = Vc - K;
    const D8 sector0 = D8(_mm512_roundscale_pd(__m512d(sixth), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    const D8 sector = sector0 >= 6.0 ? sector0 - 6 : sector0;
    const D8 zero = splat8(0);
    const D8 o0 = sector == 0.0 || sector == 5.0 ? K : sector == 1.0 || sector == 4.0 ? X : zero;
    const D8 o1 = sector == 1.0 || sector == 2.0 ? K : sector == 0.0 || sector == 3.0 ? X : zero;
    const D8 o2 = sector == 3.0 || sector == 4.0 ? K : sector == 2.0 || sector == 5.0 ? X : zero;
    const L8 R = byte8(m + o0), G = byte8(m + o1), B = byte8(m + o2);
    const L8 out = changed ? (0xFF000000LL | R << 16 | G << 8 | B) : p;
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(v), _mm512_cvtepi64_epi32(__m512i(out)));
    return true;
}

// The qualifier and skin line on the groups of eight pixels of a run of at
// most 64 that `groups` names (bit g for pixels 8g..8g+7), eight at a time
// with AVX-512, the same results lane by lane as the four-lane form (this
// file is built without implicit fused multiply-add; divisions by a constant
// are the corrected products above).
// Each group's divisions start before the group ahead is finished. Returns
// the groups (bits) left for the scalar path.
GRADE_WIDEST uint64_t secondaryRun(uint32_t *v, uint64_t groups, const Secondary &k, const Spans &spans)
{
    uint64_t left = 0;
    if (groups == 0)
        return left;
    int i = std::countr_zero(groups);
    Opening now = opening(v + 8 * i);
    for (;;) {
        groups &= groups - 1;
        const int j = groups ? std::countr_zero(groups) : i;
        const Opening next = opening(v + 8 * j);
        if (!closing(v + 8 * i, now, k, spans))
            left |= uint64_t(1) << i;
        if (groups == 0)
            return left;
        now = next;
        i = j;
    }
}

// The pixels the qualifier and the skin line surely leave as they are, told
// apart in single precision before the double-precision pass: a pixel whose
// hue is far enough from the qualifier's band, or whose saturation is below
// its least, has a weight of exactly 0 there; likewise a pixel outside the
// skin line's saturation, value or hue has a weight of 0 on it; a pixel
// with both weights 0 keeps its word. The float hue is within 1e-4 degrees
// and the saturation within 1e-6 of the double ones, far inside the margins.
struct Calm
{
    bool qualifier, skin;
    float centre, far, satLeast; // the qualifier's
};

constexpr float kCalmHue = 0.01f;
constexpr float kCalmLevel = 1e-5f;

namespace calm16 {
using FV = afx::wide::F16;
using IV = afx::wide::I16;
#define GRADE_CALM GRADE_WIDEST
#include "editor/effects/gradecalm.inc"
#undef GRADE_CALM
} // namespace calm16

namespace calm8 {
using FV = afx::wide::F8;
using IV = afx::wide::I8;
#define GRADE_CALM GRADE_WIDE
#include "editor/effects/gradecalm.inc"
#undef GRADE_CALM
} // namespace calm8

namespace calm4 {
using FV = afx::wide::F4;
using IV = afx::wide::I4;
#define GRADE_CALM
#include "editor/effects/gradecalm.inc"
#undef GRADE_CALM
} // namespace calm4

// The words of a group of four or two pixels.
typedef int32_t WordLanes4 __attribute__((vector_size(16)));
typedef int32_t WordLanes2 __attribute__((vector_size(8)));

// legalize's limiter on a group of pixels judged by their stored values
// (opaque or without alpha), a lane each, as the scalar path computes it:
// four with AVX2, two with the baseline.
template <typename D, typename L>
__attribute__((always_inline)) inline void limitLanes(QRgb *const *pixel)
{
    constexpr int n = int(sizeof(D) / sizeof(double));
    using Words = std::conditional_t<n == 4, WordLanes4, WordLanes2>;
    QRgb p[n];
    Words words;
    for (int i = 0; i < n; ++i)
        words[i] = int32_t(p[i] = *pixel[i]);
    const D zero = D{}, r = __builtin_convertvector((words >> 16) & 255, D),
            g = __builtin_convertvector((words >> 8) & 255, D), b = __builtin_convertvector(words & 255, D);
    const D hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const D lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const D y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    const D u = 0.492 * (b / 255 - y), vv = 0.877 * (r / 255 - y);
    const D c2 = u * u + vv * vv;
    const D low = y - kCompositeLow, high = kCompositeHigh - y;
    const D room = high < low ? high : low;
    const L limited = hi - lo > 50.0 && !(c2 <= room * room);
    if (!anyOf(limited))
        return;
    const D root = rootOf(c2);
    const D a = root < 1e-9 ? zero + 1e-9 : root;
    const D down = (y - kLegalLow) / a, up = (kLegalHigh - y) / a;
    const D least = up < down ? up : down;
    const D k = least < 0.0 ? zero : least > 1.0 ? zero + 1 : least;
    const D y255 = 255 * y;
    const L R = bytesOf((r - y255) * k + y255 + 0.5), G = bytesOf((g - y255) * k + y255 + 0.5),
            B = bytesOf((b - y255) * k + y255 + 0.5);
    for (int i = 0; i < n; ++i)
        if (limited[i])
            *pixel[i] = (p[i] & 0xFF000000u) | uint32_t(R[i]) << 16 | uint32_t(G[i]) << 8 | uint32_t(B[i]);
}

GRADE_WIDE __attribute__((flatten)) void limitFour(QRgb *const pixel[4])
{
    limitLanes<D4, L4>(pixel);
}

__attribute__((flatten)) void limitTwo(QRgb *const pixel[2])
{
    limitLanes<D2, L2>(pixel);
}

} // namespace

QStringList inputSpaceNames()
{
    return {QObject::tr("Rec.709"),     QObject::tr("Sony S-Log3"),     QObject::tr("ARRI LogC3"),
            QObject::tr("Canon Log 3"), QObject::tr("Panasonic V-Log"), QObject::tr("Video levels 16-235")};
}

double linearToDisplay(double linear)
{
    double x = std::max(linear, 0.0);
    x = x * (1 + x / 16) / (1 + x);
    x = std::min(x, 1.0);
    return x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
}

std::array<uint8_t, 256> curveTable(const QList<QPointF> &points)
{
    Table out;
    for (int i = 0; i < 256; ++i)
        out[size_t(i)] = uint8_t(i);
    if (points.size() < 2)
        return out;
    QList<QPointF> p = points;
    std::sort(p.begin(), p.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const int n = int(p.size());
    std::vector<double> d(static_cast<size_t>(n - 1)), m(static_cast<size_t>(n));
    for (int k = 0; k + 1 < n; ++k)
        d[size_t(k)] = (p[k + 1].y() - p[k].y()) / std::max(p[k + 1].x() - p[k].x(), 1e-6);
    m[0] = d[0];
    m[size_t(n - 1)] = d[size_t(n - 2)];
    for (int k = 1; k + 1 < n; ++k)
        m[size_t(k)] = d[size_t(k - 1)] * d[size_t(k)] <= 0 ? 0 : (d[size_t(k - 1)] + d[size_t(k)]) / 2;
    for (int k = 0; k + 1 < n; ++k) {
        const double dk = d[size_t(k)];
        if (std::fabs(dk) < 1e-9) {
            m[size_t(k)] = m[size_t(k + 1)] = 0;
            continue;
        }
        const double a = m[size_t(k)] / dk, b = m[size_t(k + 1)] / dk;
        if (a * a + b * b > 9) {
            const double r = std::sqrt(a * a + b * b);
            m[size_t(k)] = 3 * a * dk / r;
            m[size_t(k + 1)] = 3 * b * dk / r;
        }
    }
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        double y;
        if (x <= p[0].x()) {
            y = p[0].y();
        } else if (x >= p[n - 1].x()) {
            y = p[n - 1].y();
        } else {
            int l = 0;
            while (l + 2 < n && x > p[l + 1].x())
                ++l;
            const double w = std::max(p[l + 1].x() - p[l].x(), 1e-6);
            const double u = (x - p[l].x()) / w, u2 = u * u, u3 = u2 * u;
            y = (2 * u3 - 3 * u2 + 1) * p[l].y() + (u3 - 2 * u2 + u) * w * m[size_t(l)]
                + (-2 * u3 + 3 * u2) * p[l + 1].y() + (u3 - u2) * w * m[size_t(l + 1)];
        }
        out[size_t(i)] = uint8_t(std::clamp(round255(y), 0, 255));
    }
    return out;
}

void gradeInput(QImage &picture, const Animation &look, double frame)
{
    if (picture.isNull())
        return;
    const double e = look.param(Exposure).valueAt(frame);
    const double t = look.param(Tint).valueAt(frame);
    const double h = look.param(Highlights).valueAt(frame) / 100;
    const double s = look.param(Shadows).valueAt(frame) / 100;
    const int c = look.inputSpace;
    if (c == 0 && e == 0 && t == 0 && h == 0 && s == 0)
        return;
    Table red, green, blue;
    const double gain = std::pow(2.0, e), k = 0.12 * t / 100;
    for (int i = 0; i < 256; ++i) {
        double v = i / 255.0;
        if (c >= 1 && c <= 4)
            v = linearToDisplay(decodeCamera(c, v));
        else if (c == 5)
            v = (v - 16.0 / 255) * 255.0 / 219;
        v = clamp01d(v);
        if (e != 0)
            v = std::pow(clamp01d(std::pow(v, 2.2) * gain), 1 / 2.2);
        double l = v + 1.6 * s * v * (1 - v) * (1 - v) + 1.6 * h * v * v * (1 - v);
        l = clamp01d(l);
        red[size_t(i)] = uint8_t(round255(clamp01d(l + k / 2)));
        green[size_t(i)] = uint8_t(round255(clamp01d(l - k)));
        blue[size_t(i)] = uint8_t(round255(clamp01d(l + k / 2)));
    }
    eachRow(picture, [&](QRgb *p, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb v = p[x];
            p[x] = 0xFF000000u | (uint32_t(red[qRed(v)]) << 16) | (uint32_t(green[qGreen(v)]) << 8) | blue[qBlue(v)];
        }
    });
}

void gradeFinish(QImage &picture, const Animation &look, double frame)
{
    if (picture.isNull())
        return;
    const bool curvesOn =
        std::any_of(look.curves.cbegin(), look.curves.cend(), [](const auto &c) { return !c.isEmpty(); });
    const double skin = look.param(SkinTone).valueAt(frame) / 100;
    const bool qualifier = look.secondary;
    if (!curvesOn && !qualifier && skin <= 0)
        return;
    std::array<Table, 3> tables{};
    if (curvesOn) {
        const Table master = curveTable(look.curves[0]);
        for (size_t ch = 0; ch < 3; ++ch) {
            const Table own = curveTable(look.curves[ch + 1]);
            for (size_t i = 0; i < 256; ++i)
                tables[ch][i] = own[master[i]];
        }
    }
    const double range = look.param(SecRange).valueAt(frame);
    const double centre = look.param(SecHue).valueAt(frame);
    const double half = range / 2;
    const double soft = std::max(look.param(SecSoftness).valueAt(frame) * range / 100, 1.0);
    const double satMin = look.param(SecSatMin).valueAt(frame) / 100;
    const double shift = look.param(SecHueShift).valueAt(frame);
    const double satGain = look.param(SecSaturation).valueAt(frame) / 100;
    const double valGain = look.param(SecLightness).valueAt(frame) / 100;
    const bool matte = look.secondaryMatte;
    const double satLow = 0.7 * satMin, satHigh = satMin + 0.05;

    const auto curved = [&](QRgb v) {
        return curvesOn ? 0xFF000000u | (uint32_t(tables[0][qRed(v)]) << 16) | (uint32_t(tables[1][qGreen(v)]) << 8)
                | tables[2][qBlue(v)]
                        : v;
    };
    // One pixel, already through the curves, through the qualifier and the skin line.
    const auto secondary = [&](QRgb v) -> QRgb {
        const double r = qRed(v) / 255.0, g = qGreen(v) / 255.0, b = qBlue(v) / 255.0;
        const double V0 = std::max({r, g, b});
        const double C = V0 - std::min({r, g, b});
        double H = 0;
        if (C > 1e-9) {
            if (r == V0)
                H = 60 * wrap((g - b) / C + 6, 6.0);
            else if (g == V0)
                H = 60 * ((b - r) / C + 2);
            else
                H = 60 * ((r - g) / C + 4);
        }
        double S = V0 > 0 ? C / V0 : 0, V = V0;
        bool changed = false;
        if (qualifier) {
            const double d = hueDistance(H, centre);
            const double wS = satLow < satHigh ? smoothstep(satLow, satHigh, S) : (S >= satHigh ? 1 : 0);
            const double wH = 1 - smoothstep(half, half + soft, d);
            const double wq = wH * wS;
            if (matte) {
                const uint32_t level = uint32_t(std::clamp(roundUp(255.0 * wq), 0, 255));
                return 0xFF000000u | (level << 16) | (level << 8) | level;
            }
            if (wq > 0) {
                H += wq * shift;
                S *= 1 + wq * satGain;
                V *= 1 + wq * valGain;
                changed = true;
            }
        }
        if (skin > 0) {
            const double dk = hueDistance(H, kSkinHue);
            const double q = smooth((S - 0.08) / 0.07) * (1 - smooth((dk - 25) / 20)) * (1 - smooth((S - 0.6) / 0.2))
                * smooth((V - 0.12) / 0.13);
            if (q > 0) {
                H += (wrap(kSkinHue - H + 540, 360.0) - 180) * q * skin;
                changed = true;
            }
        }
        if (!changed)
            return v;
        const double Vc = clamp01d(V), Sc = clamp01d(S);
        const double Hc = wrap(wrap(H, 360.0) + 360, 360.0);
        const double K = Vc * Sc;
        const double X = K * (1 - std::fabs(wrap(Hc / 60, 2.0) - 1));
        const double m = Vc - K;
        double o[3];
        switch (int(std::floor(Hc / 60)) % 6) {
        case 0:
            o[0] = K, o[1] = X, o[2] = 0;
            break;
        case 1:
            o[0] = X, o[1] = K, o[2] = 0;
            break;
        case 2:
            o[0] = 0, o[1] = K, o[2] = X;
            break;
        case 3:
            o[0] = 0, o[1] = X, o[2] = K;
            break;
        case 4:
            o[0] = X, o[1] = 0, o[2] = K;
            break;
        default:
            o[0] = K, o[1] = 0, o[2] = X;
            break;
        }
        const auto ch = [&](double c) { return uint32_t(std::clamp(roundUp(255.0 * (m + c)), 0, 255)); };
        return 0xFF000000u | (ch(o[0]) << 16) | (ch(o[1]) << 8) | ch(o[2]);
    };
    const bool second = qualifier || skin > 0;
    const bool eight = second && vfx::fast::detail::widestRows();
    const bool wide = vfx::fast::detail::wideRows();
    const bool four = second && wide && fusedFour();
    const double satSpan = satHigh - satLow, softSpan = (half + soft) - half;
    const Spans spans{satSpan, 1 / satSpan, softSpan, 1 / softSpan};
    const Secondary fixed{qualifier, matte, skin, centre, half, soft, satLow, satHigh, shift, satGain, valGain};
    const double *unit = unitLevels().data();
    // The pixels the secondary pass may change are told apart first, by the
    // widest test this thread may take (a matte is drawn for every pixel).
    const bool calmable = !matte && (!qualifier || (centre >= 0 && centre <= 360));
    const Calm calm{qualifier, skin > 0, float(centre), float(half + soft) + kCalmHue,
                    float(satLow < satHigh ? satLow : satHigh) - kCalmLevel};
    const auto stirred = eight ? calm16::stirredBits : wide ? calm8::stirredBits : calm4::stirredBits;
    const vfx::fast::ChannelRun channelRun = vfx::fast::opaqueChannelRunHere();
    // Words from in to out (which may be in) through the curves.
    const auto curveRun = [&](const QRgb *in, uint32_t *out, int n) {
        if (!curvesOn) {
            std::copy(in, in + n, out);
            return;
        }
        for (int i = 0; i < n;) {
            i += channelRun(in + i, out + i, n - i, tables[0].data(), tables[1].data(), tables[2].data());
            // A word of another alpha, or one of the last few of a row.
            if (i < n) {
                out[i] = curved(in[i]);
                ++i;
            }
        }
    };
    eachRow(picture, [&](QRgb *p, int w) {
        if (!second) {
            curveRun(p, p, w);
            return;
        }
        // Curved a run ahead, so the wide loads find the words stored.
        for (int x = 0; x < w; x += kSecondaryRun) {
            const int n = std::min(kSecondaryRun, w - x);
            std::array<uint32_t, kSecondaryRun> v;
            curveRun(p + x, v.data(), n);
            const uint64_t may =
                calmable ? stirred(v.data(), n, calm) : n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
            int i = 0;
            if (eight) {
                uint64_t groups = 0;
                for (int g = 0; g < n / 8; ++g)
                    if ((may >> (8 * g)) & 0xFF)
                        groups |= uint64_t(1) << g;
                for (uint64_t left = secondaryRun(v.data(), groups, fixed, spans); left != 0; left &= left - 1)
                    for (int j = 8 * std::countr_zero(left), end = j + 8; j < end; ++j)
                        v[size_t(j)] = secondary(v[size_t(j)]);
                i = n & ~7;
            }
            // Four lanes (or two with the baseline) from i, the pixels left past them one by one.
            const int lanes = four ? sec4::kLanes : sec2::kLanes;
            uint64_t groups = 0;
            for (int g = i / lanes; g < n / lanes; ++g)
                if ((may >> (lanes * g)) & ((uint64_t(1) << lanes) - 1))
                    groups |= uint64_t(1) << g;
            const auto run = four ? sec4::secondaryRun : sec2::secondaryRun;
            for (uint64_t left = run(v.data(), groups, fixed, spans, unit); left != 0; left &= left - 1)
                for (int j = lanes * std::countr_zero(left), end = j + lanes; j < end; ++j)
                    v[size_t(j)] = secondary(v[size_t(j)]);
            i = n / lanes * lanes;
            for (; i < n; ++i)
                if ((may >> i) & 1)
                    v[size_t(i)] = secondary(v[size_t(i)]);
            std::copy(v.begin(), v.begin() + n, p + x);
        }
    }, second);
}

void legalize(QImage &picture)
{
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    picture.detach();
    // A translucent premultiplied pixel is judged by its colour, not its stored values.
    const uint32_t translucent = premultiplied ? 255u : 0u;
    const auto limitPixel = [premultiplied](QRgb *pixel) {
        QRgb v = *pixel;
        const uint32_t alpha = qAlpha(v);
        if (premultiplied) {
            if (alpha == 0)
                return;
            if (alpha < 255)
                v = qUnpremultiply(v);
        }
        // Chroma at most 1.0056 x (max - min) / 255: a spread of 50 levels stays
        // below 0.2, inside the window whatever the luma.
        const int hi = std::max({qRed(v), qGreen(v), qBlue(v)}), lo = std::min({qRed(v), qGreen(v), qBlue(v)});
        if (hi - lo <= 50)
            return;
        const double r = qRed(v), g = qGreen(v), b = qBlue(v);
        const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
        const double u = 0.492 * (b / 255 - y), vv = 0.877 * (r / 255 - y);
        const double c2 = u * u + vv * vv;
        // Inside when y - c >= -0.2 and y + c <= 1.2; compared squared to spare the root.
        const double room = std::min(y - kCompositeLow, kCompositeHigh - y);
        if (c2 <= room * room)
            return;
        const double a = std::max(std::sqrt(c2), 1e-9);
        const double k = clamp01d(std::min((y - kLegalLow) / a, (kLegalHigh - y) / a));
        const double y255 = 255 * y;
        const auto limit = [&](double c) { return uint32_t(std::clamp(roundUp((c - y255) * k + y255), 0, 255)); };
        QRgb out = (alpha << 24) | (limit(r) << 16) | (limit(g) << 8) | limit(b);
        if (premultiplied && alpha < 255)
            out = qPremultiply(out);
        *pixel = out;
    };
    // The widest test this thread's passes may take.
    const bool widest = vfx::fast::detail::widestRows(), four = vfx::fast::detail::wideRows();
    const auto flagged = widest ? nearBitsWidest : four ? nearBitsWide : nearBitsPlain;
    // In fine bands: a thread that starts late on a busy machine takes fewer.
    eachRow(picture, [&](QRgb *p, int w) {
        for (int x0 = 0; x0 < w; x0 += kLimitChunk) {
            const int n = std::min(kLimitChunk, w - x0);
            QRgb *q = p + x0;
            // Pixels judged by their stored values go four at a time (two with the baseline).
            QRgb *group[4];
            const int lanes = four ? 4 : 2;
            int grouped = 0;
            for (uint64_t near = flagged(q, n, translucent); near != 0; near &= near - 1) {
                const int i = std::countr_zero(near);
                if ((q[i] >> 24) < translucent) {
                    limitPixel(q + i);
                    continue;
                }
                group[grouped++] = q + i;
                if (grouped == lanes) {
                    (four ? limitFour : limitTwo)(group);
                    grouped = 0;
                }
            }
            for (int i = 0; i < grouped; ++i)
                limitPixel(group[i]);
        }
    }, true);
}

} // namespace editor
