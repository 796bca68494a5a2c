// Noise and grain: add noise, film grain, median, dust and scratches.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"

#include <immintrin.h>

#include <vector>

namespace editor::vfx {

namespace {

using fast::F4;
using fast::I4;
using fast::U4;
using fast::splat;

// afx::hash01, inlined for the per-pixel loops.
inline float hashUnit(uint32_t u)
{
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    return float(u & 0xFFFFFFu) * (1.f / 16777216.f);
}

// hashUnit of each lane.
inline F4 hashUnit4(U4 u)
{
    u ^= u >> 16;
    u *= fast::splatU(0x7feb352du);
    u ^= u >> 15;
    u *= fast::splatU(0x846ca68bu);
    u ^= u >> 16;
    return fast::toFloat(I4(u & 0xFFFFFFu)) * splat(1.f / 16777216.f);
}

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline bool allOpaque8(U8 p)
{
    return __builtin_ia32_pmovmskb256(__builtin_bit_cast(__attribute__((vector_size(32))) char, I8((p >> 24) == 255u)))
           == -1;
}

// hashUnit of each of eight lanes.
__attribute__((target("avx2"))) inline F8 hashUnit8(U8 u)
{
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    return __builtin_convertvector(I8(u & 0xFFFFFFu), F8) * (1.f / 16777216.f);
}

// packOpaque's byte of each of eight lanes: unitForByte (maxps gives its
// second operand for NaN), scaled and rounded.
__attribute__((target("avx2"))) inline U8 opaqueByte8(F8 c)
{
    const F8 u = __builtin_ia32_minps256(__builtin_ia32_maxps256(c, F8{}), F8{} + 1.f);
    return U8(__builtin_convertvector((F8{} + 255.f) * u + 0.5f, I8));
}

// addNoise's pixel step on eight opaque words with AVX2: lane by lane the
// float steps of unpackOpaque, the noise and packOpaque.
__attribute__((target("avx2"))) inline U8 noiseOpaque8(U8 p, U8 n, float amount, bool color)
{
    const F8 inv = F8{} + 0.003921569f, half = F8{} + 0.5f;
    const F8 am = F8{} + amount;
    F8 r = __builtin_convertvector(I8((p >> 16) & 255u), F8) * inv;
    F8 g = __builtin_convertvector(I8((p >> 8) & 255u), F8) * inv;
    F8 b = __builtin_convertvector(I8(p & 255u), F8) * inv;
    const F8 nr = hashUnit8(n) - half;
    if (color) {
        const F8 ng = hashUnit8(n + 1u) - half, nb = hashUnit8(n + 2u) - half;
        r += nr * am, g += ng * am, b += nb * am;
    } else {
        r += nr * am, g += nr * am, b += nr * am;
    }
    return (U8{} + 0xFF000000u) | (opaqueByte8(r) << 16) | (opaqueByte8(g) << 8) | opaqueByte8(b);
}

// One row of addNoise with AVX2: eight opaque words at a time, other groups
// and the tail through the four-word step.
template <typename Four>
__attribute__((target("avx2"), flatten)) void addNoiseRowWide(const uint32_t *in, uint32_t *out, int w, int y,
                                                             uint32_t base, float amount, bool color, Four &four)
{
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        U8 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (allOpaque8(p)) {
            const U8 xs = U8{0, 1, 2, 3, 4, 5, 6, 7} + uint32_t(x);
            const U8 o = noiseOpaque8(p, xs * 3u + base, amount, color);
            __builtin_memcpy(out + x, &o, sizeof o);
            continue;
        }
        for (int h = 0; h < 8; h += 4) {
            U4 q;
            __builtin_memcpy(&q, in + x + h, sizeof q);
            const int xh = x + h;
            const U4 o = four(q, fast::Spot{I4{xh, xh + 1, xh + 2, xh + 3}, y});
            __builtin_memcpy(out + xh, &o, sizeof o);
        }
    }
    fast::detail::wordRow(in, out, w, y, four, x);
}

// The same steps sixteen words at a time with AVX-512.
#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
typedef uint32_t U16 __attribute__((vector_size(64)));

JORV_WIDEST inline bool allOpaque16(U16 p)
{
    return _mm512_cmpeq_epi32_mask(__m512i(p >> 24), _mm512_set1_epi32(255)) == 0xFFFF;
}

// The shifts by 16 are byte shuffles, which leave the shift port free for
// the multiplies: bytes 2, 3 and none give u >> 16, bytes 2, 3, none and 3
// give the word whose xor with u is (u ^ u >> 16) & 0xFFFFFF.
JORV_WIDEST inline __m512i down16Bytes()
{
    return _mm512_set4_epi32(int(0x80800f0eu), int(0x80800b0au), int(0x80800706u), int(0x80800302u));
}

JORV_WIDEST inline __m512i fold16Bytes()
{
    return _mm512_set4_epi32(int(0x0f800f0eu), int(0x0b800b0au), int(0x07800706u), int(0x03800302u));
}

JORV_WIDEST inline F16 hashUnit16(U16 u)
{
    u ^= U16(_mm512_shuffle_epi8(__m512i(u), down16Bytes()));
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= U16(_mm512_shuffle_epi8(__m512i(u), fold16Bytes()));
    return __builtin_convertvector(I16(u), F16) * (1.f / 16777216.f);
}

// opaqueByte8 lane by lane (maxps gives its second operand for NaN).
JORV_WIDEST inline U16 opaqueByte16(F16 c)
{
    const F16 u = F16(_mm512_min_ps(_mm512_max_ps(__m512(c), _mm512_setzero_ps()), _mm512_set1_ps(1.f)));
    return U16(__builtin_convertvector((F16{} + 255.f) * u + 0.5f, I16));
}

JORV_WIDEST inline U16 noiseOpaque16(U16 p, U16 n, float amount, bool color)
{
    const F16 inv = F16{} + 0.003921569f, half = F16{} + 0.5f;
    const F16 am = F16{} + amount;
    F16 r = __builtin_convertvector(I16((p >> 16) & 255u), F16) * inv;
    F16 g = __builtin_convertvector(I16((p >> 8) & 255u), F16) * inv;
    F16 b = __builtin_convertvector(I16(p & 255u), F16) * inv;
    const F16 nr = hashUnit16(n) - half;
    if (color) {
        const F16 ng = hashUnit16(n + 1u) - half, nb = hashUnit16(n + 2u) - half;
        r += nr * am, g += ng * am, b += nb * am;
    } else {
        r += nr * am, g += nr * am, b += nr * am;
    }
    return (U16{} + 0xFF000000u) | (opaqueByte16(r) << 16) | (opaqueByte16(g) << 8) | opaqueByte16(b);
}

// Groups of four words that are not all opaque, through the four-word step.
template <typename Four>
__attribute__((always_inline)) inline void fourByFour(const uint32_t *in, uint32_t *out, int x, int n, int y,
                                                      Four &four)
{
    for (int h = 0; h < n; h += 4) {
        fast::U4 q;
        __builtin_memcpy(&q, in + x + h, sizeof q);
        const int xh = x + h;
        const fast::U4 o = four(q, fast::Spot{fast::I4{xh, xh + 1, xh + 2, xh + 3}, y});
        __builtin_memcpy(out + xh, &o, sizeof o);
    }
}

// Runs of opaque groups of sixteen words. The bytes are those of the steps
// above: the clamp before scaling is left to the saturating packs (the
// values stay within a few units of [0, 1] here, so scaling, rounding and
// truncating them lands outside [0, 255] exactly when the clamped value
// would give 0 or 255), and channel bytes are picked by shuffles. The vector
// ports are the limit, so exact fused steps stand in for pairs: a channel
// byte v under the exponent of 2^23 is the float 2^23 + v, and one fused
// multiply-add gives v / 255 rounded once, as the plain product is; likewise
// the noise sample (hash - 2^23) amount 2^-24 from the hash converted as is.

// A vector constant the compiler keeps in a register through a loop
// instead of making it again on every pass.
template <typename V>
JORV_WIDEST inline V held(V v)
{
    __asm__("" : "+v"(v));
    return v;
}

// The constants of the runs below, held in registers.
struct RunConstants {
    __m512i pickRed, pickGreen, order, opaque, low, alpha, exponent, down16, fold16;
    F16 inv, invBias, k255, half;
    U16 mul1, mul2;

    JORV_WIDEST static RunConstants make()
    {
        RunConstants c;
        c.pickRed = held(_mm512_set4_epi32(int(0x8080800eu), int(0x8080800au), int(0x80808006u), int(0x80808002u)));
        c.pickGreen = held(_mm512_set4_epi32(int(0x8080800du), int(0x80808009u), int(0x80808005u), int(0x80808001u)));
        c.order = held(_mm512_set4_epi32(0x0f0b0703, 0x0e0a0602, 0x0d090501, 0x0c080400));
        c.opaque = held(_mm512_set1_epi32(int(0xFF000000u)));
        c.low = held(_mm512_set1_epi32(255));
        c.alpha = c.low;
        c.exponent = held(_mm512_set1_epi32(0x4B000000));
        c.down16 = held(down16Bytes());
        c.fold16 = held(fold16Bytes());
        c.inv = held(F16{} + 0.003921569f);
        c.invBias = held(F16{} - 0x1p23f * 0.003921569f);
        c.k255 = held(F16{} + 255.f);
        c.half = held(F16{} + 0.5f);
        c.mul1 = held(U16{} + 0x7feb352du);
        c.mul2 = held(U16{} + 0x846ca68bu);
        return c;
    }
};

JORV_WIDEST inline bool opaqueGroup(U16 p, const RunConstants &c)
{
    return _mm512_cmpge_epu32_mask(__m512i(p), c.opaque) == 0xFFFF;
}

// float(v) * (1/255) of the words 2^23 + v.
JORV_WIDEST inline F16 byteUnit(__m512i biased, const RunConstants &c)
{
    return F16(_mm512_fmadd_ps(_mm512_castsi512_ps(biased), __m512(c.inv), __m512(c.invBias)));
}

// Red, green and blue bytes of each word as floats times 1/255, as unpackOpaque.
JORV_WIDEST inline void opaqueChannels(U16 p, F16 &r, F16 &g, F16 &b, const RunConstants &c)
{
    constexpr __mmask64 lowBytes = 0x1111111111111111ull;
    r = byteUnit(_mm512_mask_shuffle_epi8(c.exponent, lowBytes, __m512i(p), c.pickRed), c);
    g = byteUnit(_mm512_mask_shuffle_epi8(c.exponent, lowBytes, __m512i(p), c.pickGreen), c);
    b = byteUnit(_mm512_ternarylogic_epi32(__m512i(p), c.low, c.exponent, 0xEA), c); // (p & 255) | exponent
}

// 255 v + 1/2 fused has the integer part of the product and the sum rounded
// in turn: both only grow with v and step to the next byte at the same
// floats (every float in [-8, 8] was checked; the runs' values stay within).
JORV_WIDEST inline __m512i scaledByte(F16 v, const RunConstants &c)
{
    return _mm512_cvttps_epi32(_mm512_fmadd_ps(__m512(v), __m512(c.k255), __m512(c.half)));
}

// Opaque words from channel values near [0, 1], as packOpaque writes them.
JORV_WIDEST inline U16 packSaturated(F16 r, F16 g, F16 b, const RunConstants &c)
{
    const __m512i bg = _mm512_packs_epi32(scaledByte(b, c), scaledByte(g, c));
    const __m512i ra = _mm512_packs_epi32(scaledByte(r, c), c.alpha);
    return U16(_mm512_shuffle_epi8(_mm512_packus_epi16(bg, ra), c.order));
}

// (hashUnit(u) - 0.5) amount, rounded once, from u ^ u >> 16, with k = amount
// 2^-24 and bias = -amount / 2.
JORV_WIDEST inline F16 scaledHashAfterFirstStep(U16 u, F16 k, F16 bias, const RunConstants &c)
{
    u *= c.mul1;
    u ^= u >> 15;
    u *= c.mul2;
    const __m512i h = _mm512_xor_si512(__m512i(u), _mm512_shuffle_epi8(__m512i(u), c.fold16));
    return F16(_mm512_fmadd_ps(_mm512_cvtepi32_ps(h), __m512(k), __m512(bias)));
}

JORV_WIDEST inline U16 firstHashStep(U16 u, const RunConstants &c)
{
    return u ^ U16(_mm512_shuffle_epi8(__m512i(u), c.down16));
}

// How far ahead of the run's loads (in words) the source is fetched: the
// picture is larger than the caches, and the loads alone wait on it.
constexpr int kAhead = 256;

// Whether amount times 2^-24 keeps addNoise's products as they are.
inline bool foldableAmount(float amount)
{
    const float m = std::fabs(amount);
    return m == 0.f || (m >= 0x1p-90f && m <= 4.f);
}

// addNoise on one opaque group whose first numbers are n. With a shared high
// half, every number the group hashes has n >> 16 equal to high.
template <bool Shared>
JORV_WIDEST inline F16 noiseSample(U16 n, U16 high, F16 k, F16 bias, const RunConstants &c)
{
    return scaledHashAfterFirstStep(Shared ? n ^ high : firstHashStep(n, c), k, bias, c);
}

// The noise samples of a group's red, green and blue.
struct GroupNoise {
    F16 r, g, b;
};

template <bool Color, bool Shared>
JORV_WIDEST inline GroupNoise groupNoise(U16 n, U16 high, F16 k, F16 bias, const RunConstants &c)
{
    GroupNoise z;
    z.r = noiseSample<Shared>(n, high, k, bias, c);
    if (Color) {
        z.g = noiseSample<Shared>(n + 1u, high, k, bias, c);
        z.b = noiseSample<Shared>(n + 2u, high, k, bias, c);
    } else {
        z.g = z.b = z.r;
    }
    return z;
}

JORV_WIDEST inline U16 noisyGroup(U16 p, const GroupNoise &z, const RunConstants &c)
{
    F16 r, g, b;
    opaqueChannels(p, r, g, b, c);
    return packSaturated(r + z.r, g + z.g, b + z.b, c);
}

template <bool Color, bool Shared>
JORV_WIDEST inline U16 noiseGroup(U16 p, U16 n, U16 high, F16 k, F16 bias, const RunConstants &c)
{
    return noisyGroup(p, groupNoise<Color, Shared>(n, high, k, bias, c), c);
}

// The numbers a group hashes are 48 in a row, so between the multiples of
// 2^16 they cross their high halves stay put and the first hash step needs
// no shift: the run goes block by block, a group across a multiple on its own.
template <bool Color>
JORV_WIDEST __attribute__((noinline)) int noiseRunWidest(const uint32_t *in, uint32_t *out, int x, int w,
                                                         uint32_t base, float amount)
{
    const RunConstants c = RunConstants::make();
    const F16 k = held(F16{} + amount * 0x1p-24f), bias = held(F16{} - amount * 0.5f);
    const U16 step = held(U16{} + 48u), lanes = held(U16{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45});
    while (x + 16 <= w) {
        const uint32_t first = uint32_t(x) * 3u + base;
        const int inside = int((0x10000u - (first & 0xFFFFu)) / 48u);
        const int end = int(std::min<int64_t>(int64_t(x) + 16 * int64_t(inside), w));
        const U16 high = U16{} + (first >> 16);
        U16 n = lanes + first;
        // Two groups a check while both are opaque; both groups' noise comes
        // first, which keeps the scheduler fed past the long hash chains.
        for (; x + 32 <= end; x += 32, n += step + step) {
            U16 p0, p1;
            __builtin_prefetch(in + x + kAhead);
            __builtin_prefetch(in + x + 16 + kAhead);
            __builtin_memcpy(&p0, in + x, sizeof p0);
            __builtin_memcpy(&p1, in + x + 16, sizeof p1);
            if (!opaqueGroup(p0 & p1, c))
                break;
            const GroupNoise z0 = groupNoise<Color, true>(n, high, k, bias, c);
            const GroupNoise z1 = groupNoise<Color, true>(n + step, high, k, bias, c);
            const U16 o0 = noisyGroup(p0, z0, c);
            const U16 o1 = noisyGroup(p1, z1, c);
            __builtin_memcpy(out + x, &o0, sizeof o0);
            __builtin_memcpy(out + x + 16, &o1, sizeof o1);
        }
        for (; x + 16 <= end; x += 16, n += step) {
            U16 p;
            __builtin_prefetch(in + x + kAhead);
            __builtin_memcpy(&p, in + x, sizeof p);
            if (!opaqueGroup(p, c))
                return x;
            const U16 o = noiseGroup<Color, true>(p, n, high, k, bias, c);
            __builtin_memcpy(out + x, &o, sizeof o);
        }
        if (x + 16 > w)
            break;
        U16 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (!opaqueGroup(p, c))
            return x;
        const U16 o = noiseGroup<Color, false>(p, n, high, k, bias, c);
        __builtin_memcpy(out + x, &o, sizeof o);
        x += 16;
    }
    return x;
}

template <typename Four>
JORV_WIDEST __attribute__((flatten)) void addNoiseRowWidest(const uint32_t *in, uint32_t *out, int w, int y,
                                                            uint32_t base, float amount, bool color, Four &four)
{
    const bool fold = foldableAmount(amount);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        if (fold) {
            x = color ? noiseRunWidest<true>(in, out, x, w, base, amount)
                      : noiseRunWidest<false>(in, out, x, w, base, amount);
            if (x + 16 > w)
                break;
        }
        U16 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (allOpaque16(p)) {
            const U16 xs = U16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} + uint32_t(x);
            const U16 o = noiseOpaque16(p, xs * 3u + base, amount, color);
            __builtin_memcpy(out + x, &o, sizeof o);
            continue;
        }
        fourByFour(in, out, x, 16, y, four);
    }
    fast::detail::wordRow(in, out, w, y, four, x);
}

void addNoise(EffectCtx &c)
{
    const float am = float(c.v[0] / 100);
    const F4 amount = splat(am), half = splat(0.5f);
    const bool color = choice(c.v[1]) == 1;
    const uint32_t step = choice(c.v[2]) == 1 ? uint32_t(clampedRound(c.t * 30, 0, 2000000000)) : 0u;
    const uint32_t s = uint32_t(c.seed) * 7919u + step * 104729u;
    const uint32_t W = uint32_t(c.img->width());
    auto pixel = [&](F4 &r, F4 &g, F4 &b, const fast::Spot &at) {
        const U4 n = U4(at.x) * 3u + fast::splatU(uint32_t(at.y) * W * 3u + s);
        const F4 nr = hashUnit4(n) - half;
        if (color) {
            const F4 ng = hashUnit4(n + 1u) - half, nb = hashUnit4(n + 2u) - half;
            r += nr * amount, g += ng * amount, b += nb * amount;
        } else {
            r += nr * amount, g += nr * amount, b += nr * amount;
        }
    };
    if (!fast::detail::wideRows()) {
        fast::eachPixel(*c.img, pixel);
        return;
    }
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    auto four = [&](U4 p, const fast::Spot &at) {
        return fast::pixelWords(p, [&](F4 &r, F4 &g, F4 &b) { pixel(r, g, b, at); });
    };
    const bool widest = fast::detail::widestRows();
    afx::inFineBands(c.img->height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (widest)
                addNoiseRowWidest(passage.from(y), passage.to(y), int(W), y, uint32_t(y) * W * 3u + s, am, color, four);
            else
                addNoiseRowWide(passage.from(y), passage.to(y), int(W), y, uint32_t(y) * W * 3u + s, am, color, four);
        }
    });
}

// What afx::valueNoise derives from one coordinate: its cell's hash term and
// the smoothed fraction. Film grain's x depends on the column only and its y
// on the row only, so these are found once per column and row.
struct NoiseAxis {
    uint32_t cell = 0;
    float smooth = 0;
    int index = 0;
};

NoiseAxis noiseAxis(float v, uint32_t prime)
{
    const float fl = std::floor(v);
    const int i = std::isfinite(fl) && std::fabs(fl) < 2e9f ? int(fl) : 0;
    const float f = std::isfinite(v) ? v - fl : 0.f;
    return {uint32_t(i) * prime, f * f * (3.f - 2.f * f), i};
}

// filmGrain's pixel step on eight opaque words with AVX2, lane by lane the
// float steps of unpackOpaque, the grain and packOpaque.
__attribute__((target("avx2"))) inline U8 grainOpaque8(U8 p, F8 noise, float strength)
{
    const F8 inv = F8{} + 0.003921569f, half = F8{} + 0.5f, one = F8{} + 1.f;
    F8 r = __builtin_convertvector(I8((p >> 16) & 255u), F8) * inv;
    F8 g = __builtin_convertvector(I8((p >> 8) & 255u), F8) * inv;
    F8 b = __builtin_convertvector(I8(p & 255u), F8) * inv;
    const F8 Y = (F8{} + 0.2126f) * r + (F8{} + 0.7152f) * g + (F8{} + 0.0722f) * b;
    const F8 d = ((F8{} + 4.f) * Y * (one - Y) + (F8{} + 0.35f)) * (noise - half) * (F8{} + strength);
    r += d, g += d, b += d;
    return (U8{} + 0xFF000000u) | (opaqueByte8(r) << 16) | (opaqueByte8(g) << 8) | opaqueByte8(b);
}

// One row of film grain with AVX2: eight opaque words at a time from the
// row's two noise lerps, other groups and the tail through the four-word step.
template <typename Four>
__attribute__((target("avx2"), flatten)) void grainRowWide(const uint32_t *in, uint32_t *out, int w, int y,
                                                          const float *top, const float *bottom, float ys,
                                                          float strength, Four &four)
{
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        U8 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (allOpaque8(p)) {
            F8 t, b8;
            __builtin_memcpy(&t, top + x, sizeof t);
            __builtin_memcpy(&b8, bottom + x, sizeof b8);
            const U8 o = grainOpaque8(p, t + (b8 - t) * (F8{} + ys), strength);
            __builtin_memcpy(out + x, &o, sizeof o);
            continue;
        }
        for (int h = 0; h < 8; h += 4) {
            U4 q;
            __builtin_memcpy(&q, in + x + h, sizeof q);
            const int xh = x + h;
            const U4 o = four(q, fast::Spot{I4{xh, xh + 1, xh + 2, xh + 3}, y});
            __builtin_memcpy(out + xh, &o, sizeof o);
        }
    }
    fast::detail::wordRow(in, out, w, y, four, x);
}

// One of filmGrain's lerps along a row of noise cells (row cell hash term
// B), eight columns at a time with AVX2, the same steps lane by lane as the
// four-column loop; padded is a multiple of four.
__attribute__((target("avx2"))) void grainLineWide(const uint32_t *cells, const float *smooth, size_t padded,
                                                   uint32_t B, uint32_t P, float *out)
{
    size_t x = 0;
    for (; x + 8 <= padded; x += 8) {
        U8 A;
        F8 xs;
        __builtin_memcpy(&A, cells + x, sizeof A);
        __builtin_memcpy(&xs, smooth + x, sizeof xs);
        const F8 c0 = hashUnit8(A ^ B), c1 = hashUnit8((A + P) ^ B);
        const F8 t = c0 + (c1 - c0) * xs;
        __builtin_memcpy(out + x, &t, sizeof t);
    }
    for (; x < padded; x += 4) {
        U4 A;
        F4 xs;
        __builtin_memcpy(&A, cells + x, sizeof A);
        __builtin_memcpy(&xs, smooth + x, sizeof xs);
        const U4 vB = fast::splatU(B);
        const F4 c0 = hashUnit4(A ^ vB), c1 = hashUnit4((A + P) ^ vB);
        const F4 t = c0 + (c1 - c0) * xs;
        __builtin_memcpy(out + x, &t, sizeof t);
    }
}

JORV_WIDEST inline U16 grainOpaque16(U16 p, F16 noise, float strength)
{
    const F16 inv = F16{} + 0.003921569f, half = F16{} + 0.5f, one = F16{} + 1.f;
    F16 r = __builtin_convertvector(I16((p >> 16) & 255u), F16) * inv;
    F16 g = __builtin_convertvector(I16((p >> 8) & 255u), F16) * inv;
    F16 b = __builtin_convertvector(I16(p & 255u), F16) * inv;
    const F16 Y = (F16{} + 0.2126f) * r + (F16{} + 0.7152f) * g + (F16{} + 0.0722f) * b;
    const F16 d = ((F16{} + 4.f) * Y * (one - Y) + (F16{} + 0.35f)) * (noise - half) * (F16{} + strength);
    r += d, g += d, b += d;
    return (U16{} + 0xFF000000u) | (opaqueByte16(r) << 16) | (opaqueByte16(g) << 8) | opaqueByte16(b);
}

// The constants of filmGrain's opaque groups.
struct GrainConstants
{
    RunConstants c;
    F16 ys, k, one, wr, wg, wb, quarter, lift;

    JORV_WIDEST static GrainConstants make(float ys, float strength)
    {
        GrainConstants g;
        g.c = RunConstants::make();
        g.ys = held(F16{} + ys), g.k = held(F16{} + strength), g.one = held(F16{} + 1.f);
        // Four times the luma weights give 4 Y exactly, and 1 - Y is 1 - 4 Y / 4 fused.
        g.wr = held(F16{} + 4.f * 0.2126f), g.wg = held(F16{} + 4.f * 0.7152f), g.wb = held(F16{} + 4.f * 0.0722f);
        g.quarter = held(F16{} - 0.25f), g.lift = held(F16{} + 0.35f);
        return g;
    }
};

// grainOpaque16 of an opaque group, packed as noiseRunWidest packs.
JORV_WIDEST inline U16 grainGroup(U16 p, F16 t, F16 b16, const GrainConstants &g)
{
    const F16 noise = t + (b16 - t) * g.ys;
    F16 r, gr, b;
    opaqueChannels(p, r, gr, b, g.c);
    const F16 Y4 = g.wr * r + g.wg * gr + g.wb * b;
    const F16 rest = F16(_mm512_fmadd_ps(__m512(Y4), __m512(g.quarter), __m512(g.one)));
    const F16 d = (Y4 * rest + g.lift) * (noise - g.c.half) * g.k;
    return packSaturated(r + d, gr + d, b + d, g.c);
}

// grainGroup over a run of opaque groups.
JORV_WIDEST __attribute__((noinline)) int grainRunWidest(const uint32_t *in, uint32_t *out, int x, int w,
                                                         const float *top, const float *bottom, float ys,
                                                         float strength)
{
    const GrainConstants g = GrainConstants::make(ys, strength);
    // Two groups a check while both are opaque.
    for (; x + 32 <= w; x += 32) {
        U16 p0, p1;
        __builtin_prefetch(in + x + kAhead);
        __builtin_prefetch(in + x + 16 + kAhead);
        __builtin_memcpy(&p0, in + x, sizeof p0);
        __builtin_memcpy(&p1, in + x + 16, sizeof p1);
        if (!opaqueGroup(p0 & p1, g.c))
            break;
        for (int h = 0; h < 32; h += 16) {
            F16 t, b16;
            __builtin_memcpy(&t, top + x + h, sizeof t);
            __builtin_memcpy(&b16, bottom + x + h, sizeof b16);
            const U16 o = grainGroup(h == 0 ? p0 : p1, t, b16, g);
            __builtin_memcpy(out + x + h, &o, sizeof o);
        }
    }
    for (; x + 16 <= w; x += 16) {
        U16 p;
        __builtin_prefetch(in + x + kAhead);
        __builtin_memcpy(&p, in + x, sizeof p);
        if (!opaqueGroup(p, g.c))
            break;
        F16 t, b16;
        __builtin_memcpy(&t, top + x, sizeof t);
        __builtin_memcpy(&b16, bottom + x, sizeof b16);
        const U16 o = grainGroup(p, t, b16, g);
        __builtin_memcpy(out + x, &o, sizeof o);
    }
    return x;
}

// p + x elements, x possibly before the row, for masked loads and stores
// that touch only their lanes.
template <typename T>
T *laneBase(T *p, int x)
{
    return reinterpret_cast<T *>(reinterpret_cast<uintptr_t>(p) + intptr_t(x) * intptr_t(sizeof(T)));
}

// grainGroup on the given lanes of the group of sixteen words from x;
// false, with nothing written, when one of them is not opaque.
JORV_WIDEST inline bool grainLanesWidest(const uint32_t *in, uint32_t *out, int x, __mmask16 lanes, const float *top,
                                         const float *bottom, float ys, float strength)
{
    const GrainConstants g = GrainConstants::make(ys, strength);
    const U16 p = U16(_mm512_mask_loadu_epi32(g.c.opaque, lanes, laneBase(in, x)));
    if (!opaqueGroup(p, g.c))
        return false;
    const F16 t = F16(_mm512_maskz_loadu_ps(lanes, laneBase(top, x)));
    const F16 b16 = F16(_mm512_maskz_loadu_ps(lanes, laneBase(bottom, x)));
    _mm512_mask_storeu_epi32(laneBase(out, x), lanes, __m512i(grainGroup(p, t, b16, g)));
    return true;
}

template <typename Four>
JORV_WIDEST __attribute__((flatten)) void grainRowWidest(const uint32_t *in, uint32_t *out, int w, int y,
                                                         const float *top, const float *bottom, float ys,
                                                         float strength, Four &four)
{
    // The grain moves a channel by at most 0.7 strength.
    const bool saturate = std::fabs(strength) <= 4.f;
    int x = 0;
    // The first words up to a cache line boundary of the output as the last
    // lanes of one group: the runs' loads and stores are then not split
    // (rows of the source and a new picture start alike off the boundaries).
    const int lead = int((64 - reinterpret_cast<uintptr_t>(out) % 64) % 64 / 4);
    if (saturate && lead > 0 && w >= lead + 16
        && grainLanesWidest(in, out, lead - 16, __mmask16(0xFFFFu << (16 - lead)), top, bottom, ys, strength))
        x = lead;
    for (; x + 16 <= w; x += 16) {
        if (saturate) {
            x = grainRunWidest(in, out, x, w, top, bottom, ys, strength);
            if (x + 16 > w)
                break;
        }
        U16 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (allOpaque16(p)) {
            F16 t, b16;
            __builtin_memcpy(&t, top + x, sizeof t);
            __builtin_memcpy(&b16, bottom + x, sizeof b16);
            const U16 o = grainOpaque16(p, t + (b16 - t) * (F16{} + ys), strength);
            __builtin_memcpy(out + x, &o, sizeof o);
            continue;
        }
        fourByFour(in, out, x, 16, y, four);
    }
    if (saturate && x < w && x + 16 > w
        && grainLanesWidest(in, out, x, __mmask16((1u << (w - x)) - 1), top, bottom, ys, strength))
        x = w;
    fast::detail::wordRow(in, out, w, y, four, x);
}

JORV_WIDEST void grainLineWidest(const uint32_t *cells, const float *smooth, size_t padded, uint32_t B, uint32_t P,
                                 float *out)
{
    size_t x = 0;
    for (; x + 16 <= padded; x += 16) {
        U16 A;
        F16 xs;
        __builtin_memcpy(&A, cells + x, sizeof A);
        __builtin_memcpy(&xs, smooth + x, sizeof xs);
        const F16 c0 = hashUnit16(A ^ B), c1 = hashUnit16((A + P) ^ B);
        const F16 t = c0 + (c1 - c0) * xs;
        __builtin_memcpy(out + x, &t, sizeof t);
    }
    if (x < padded)
        grainLineWide(cells + x, smooth + x, padded - x, B, P, out + x);
}

// The first element at or after p on a cache line boundary.
template <typename T>
T *cacheLineUp(T *p)
{
    return reinterpret_cast<T *>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t(63));
}

// A line's lerps from one hash a noise cell: a column's two corners are the
// hashes of its cell and the next, so the line's cells are hashed once and
// each group of sixteen columns picks its corners out of a window of 32 cell
// hashes. Used where every group's cells fit its window and the line spans
// few cells (not so where far-off coordinates wrap to cell 0).
class CellLine
{
public:
    CellLine(const std::vector<int> &index, size_t padded)
        : m_padded(padded)
    {
        if (index.empty())
            return;
        const auto [lo, hi] = span(index.data(), index.size());
        if (int64_t(hi) - lo > int64_t(2 * padded + 64))
            return;
        m_first = lo, m_count = hi - lo + 1;
        const size_t groups = padded / 16;
        m_base.assign(groups, 0);
        // On a cache line boundary: each group loads it twice.
        m_relStore.assign(groups * 16 + 16, 0);
        m_rel = cacheLineUp(m_relStore.data());
        for (size_t g = 0; g < groups; ++g) {
            const size_t x0 = g * 16, x1 = std::min(x0 + 16, index.size());
            if (x0 >= x1)
                continue;
            const auto [gl, gh] = span(index.data() + x0, x1 - x0);
            if (gh + 1 - gl >= 32)
                return;
            // A window on a cache line boundary where the group's cells fit it.
            const int aligned = (gl - m_first) & ~15;
            const int start = gh + 1 - m_first - aligned < 32 ? aligned : gl - m_first;
            m_base[g] = start;
            for (size_t x = x0; x < x1; ++x)
                m_rel[x] = index[x] - m_first - start;
        }
        m_usable = true;
    }

    CellLine(const CellLine &) = delete;
    CellLine &operator=(const CellLine &) = delete;

    bool usable() const { return m_usable; }
    // Floats a line's cell hashes take, window padding and alignment included.
    size_t scratch() const { return size_t(m_count) + 64; }

    // The line of row cell hash term B, as grainLineWidest writes it.
    JORV_WIDEST void line(const uint32_t *cells, const float *smooth, uint32_t B, uint32_t P, float *h,
                          float *out) const
    {
        h = cacheLineUp(h);
        U16 cell = U16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} * P + uint32_t(m_first) * P;
        const U16 stride = U16{} + 16u * P;
        for (int k = 0; k <= m_count; k += 16, cell += stride) {
            const F16 v = hashUnit16(cell ^ B);
            __builtin_memcpy(h + k, &v, sizeof v);
        }
        const I16 one = I16{} + 1;
        size_t x = 0;
        for (; x + 16 <= m_padded; x += 16) {
            I16 r;
            F16 lo, hi, xs;
            const float *window = h + m_base[x / 16];
            __builtin_memcpy(&r, m_rel + x, sizeof r);
            __builtin_memcpy(&lo, window, sizeof lo);
            __builtin_memcpy(&hi, window + 16, sizeof hi);
            __builtin_memcpy(&xs, smooth + x, sizeof xs);
            const F16 c0 = F16(_mm512_permutex2var_ps(__m512(lo), __m512i(r), __m512(hi)));
            const F16 c1 = F16(_mm512_permutex2var_ps(__m512(lo), __m512i(r + one), __m512(hi)));
            const F16 t = c0 + (c1 - c0) * xs;
            __builtin_memcpy(out + x, &t, sizeof t);
        }
        if (x < m_padded)
            grainLineWide(cells + x, smooth + x, m_padded - x, B, P, out + x);
    }

private:
    // The lowest and highest of n values, in loops the compiler vectorizes
    // (std::minmax_element it does not).
    static std::pair<int, int> span(const int *v, size_t n)
    {
        int lo = v[0], hi = v[0];
        for (size_t i = 1; i < n; ++i)
            lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
        return {lo, hi};
    }

    size_t m_padded = 0;
    int m_first = 0;
    int m_count = 0; // cells the columns fall in, lowest to highest
    bool m_usable = false;
    std::vector<int32_t> m_base; // a group's window start in the line's hashes
    std::vector<int32_t> m_relStore;
    int32_t *m_rel = nullptr; // a column's cell in its group's window
};

// noiseAxis of columns x / size + o, sixteen at a time in the same steps;
// returns the first column left to the caller.
JORV_WIDEST int columnAxesWidest(int W, float size, float o, uint32_t P, uint32_t *cells, float *smooth, int *index)
{
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        const F16 v =
            __builtin_convertvector(I16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} + x, F16) / size + o;
        const F16 fl = F16(_mm512_roundscale_ps(__m512(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const F16 mag = F16(_mm512_abs_ps(__m512(fl)));
        const I16 i = mag < 2e9f ? __builtin_convertvector(fl, I16) : I16{};
        const F16 f = F16(_mm512_abs_ps(__m512(v))) <= 3.40282347e38f ? v - fl : F16{};
        const F16 s = f * f * (3.f - 2.f * f);
        const U16 cell = U16(i) * P;
        __builtin_memcpy(cells + x, &cell, sizeof cell);
        __builtin_memcpy(smooth + x, &s, sizeof s);
        __builtin_memcpy(index + x, &i, sizeof i);
    }
    return x;
}

// columnAxesWidest eight columns at a time with AVX2.
__attribute__((target("avx2"))) int columnAxesWide(int W, float size, float o, uint32_t P, uint32_t *cells,
                                                   float *smooth, int *index)
{
    int x = 0;
    for (; x + 8 <= W; x += 8) {
        const F8 v = __builtin_convertvector(I8{0, 1, 2, 3, 4, 5, 6, 7} + x, F8) / size + o;
        const F8 fl = F8(_mm256_round_ps(__m256(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const F8 mag = F8(_mm256_andnot_ps(_mm256_set1_ps(-0.f), __m256(fl)));
        const I8 i = mag < 2e9f ? __builtin_convertvector(fl, I8) : I8{};
        const F8 f = F8(_mm256_andnot_ps(_mm256_set1_ps(-0.f), __m256(v))) <= 3.40282347e38f ? v - fl : F8{};
        const F8 s = f * f * (3.f - 2.f * f);
        const U8 cell = U8(i) * P;
        __builtin_memcpy(cells + x, &cell, sizeof cell);
        __builtin_memcpy(smooth + x, &s, sizeof s);
        __builtin_memcpy(index + x, &i, sizeof i);
    }
    return x;
}

void filmGrain(EffectCtx &c)
{
    const float strength = float(c.v[0] / 100) * 0.35f;
    const float size = float(std::max(c.scale * c.v[1], 0.5));
    const float o = float(std::floor(std::min(c.t, 1e7) * 24) * 17.31);
    constexpr uint32_t P = 73856093u, Q = 19349663u;
    const int W = std::max(c.img->width(), 0), H = std::max(c.img->height(), 0);
    const size_t padded = (size_t(W) + 3) / 4 * 4;
    std::vector<uint32_t> colCells(padded, 0);
    std::vector<float> colSmooth(padded, 0.f);
    std::vector<int> colIndex(size_t(W), 0);
    const bool widest = fast::detail::widestRows();
    const bool wide = fast::detail::wideRows();
    int x = widest ? columnAxesWidest(W, size, o, P, colCells.data(), colSmooth.data(), colIndex.data())
        : wide     ? columnAxesWide(W, size, o, P, colCells.data(), colSmooth.data(), colIndex.data())
                   : 0;
    for (; x < W; ++x) {
        const NoiseAxis a = noiseAxis(float(x) / size + o, P);
        colCells[size_t(x)] = a.cell, colSmooth[size_t(x)] = a.smooth, colIndex[size_t(x)] = a.index;
    }
    const CellLine cellLine = widest ? CellLine(colIndex, padded) : CellLine({}, 0);
    const bool byCells = cellLine.usable();
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    const F4 one = splat(1.f), four = splat(4.f), lift = splat(0.35f), half = splat(0.5f), k = splat(strength);
    afx::inFineBands(H, [&](int y0, int y1) {
        // The noise's two lerps along a row depend on the row's cell only:
        // they are found once per row cell, four or more columns at a time.
        // Both on cache line boundaries, as the sixteen-column loads are.
        thread_local std::vector<float> lines;
        thread_local std::vector<float> cellHashes;
        if (byCells)
            cellHashes.resize(cellLine.scratch());
        // Every line is written whole before it is read: no clearing needed.
        const size_t lineStride = (padded + 15) / 16 * 16;
        if (lines.size() < 2 * lineStride + 16)
            lines.resize(2 * lineStride + 16);
        float *top = cacheLineUp(lines.data());
        float *bottom = top + lineStride;
        bool have = false;
        uint32_t rowCell = 0;
        for (int y = y0; y < y1; ++y) {
            const NoiseAxis ry = noiseAxis(float(y) / size - o * 0.6f, Q);
            auto rowWork = [&] {
                // One row cell down, the old bottom line is the new top.
                auto line = [&](uint32_t B, float *out) {
                    if (byCells) {
                        cellLine.line(colCells.data(), colSmooth.data(), B, P, cellHashes.data(), out);
                    } else if (widest) {
                        grainLineWidest(colCells.data(), colSmooth.data(), padded, B, P, out);
                    } else if (wide) {
                        grainLineWide(colCells.data(), colSmooth.data(), padded, B, P, out);
                    } else {
                        const U4 vB = fast::splatU(B);
                        for (size_t x = 0; x < padded; x += 4) {
                            U4 A;
                            F4 xs;
                            __builtin_memcpy(&A, colCells.data() + x, sizeof A);
                            __builtin_memcpy(&xs, colSmooth.data() + x, sizeof xs);
                            const F4 c0 = hashUnit4(A ^ vB), c1 = hashUnit4((A + P) ^ vB);
                            const F4 t = c0 + (c1 - c0) * xs;
                            __builtin_memcpy(out + x, &t, sizeof t);
                        }
                    }
                };
                if (!have || ry.cell != rowCell) {
                    if (have && ry.cell == rowCell + Q) {
                        std::swap(top, bottom);
                    } else {
                        line(ry.cell, top);
                    }
                    line(ry.cell + Q, bottom);
                    have = true;
                    rowCell = ry.cell;
                }
                const F4 ys = splat(ry.smooth);
                auto grain = [&](U4 p, const fast::Spot &at) {
                    F4 t, b4;
                    __builtin_memcpy(&t, top + at.x[0], sizeof t);
                    __builtin_memcpy(&b4, bottom + at.x[0], sizeof b4);
                    const F4 noise = t + (b4 - t) * ys;
                    return fast::pixelWords(p, [&](F4 &r, F4 &g, F4 &b) {
                        const F4 Y = fast::luma(r, g, b);
                        const F4 d = (four * Y * (one - Y) + lift) * (noise - half) * k;
                        r += d, g += d, b += d;
                    });
                };
                if (widest)
                    grainRowWidest(passage.from(y), passage.to(y), W, y, top, bottom, ry.smooth, strength, grain);
                else if (wide)
                    grainRowWide(passage.from(y), passage.to(y), W, y, top, bottom, ry.smooth, strength, grain);
                else
                    fast::detail::wordRow(passage.from(y), passage.to(y), W, y, grain);
            };
            if (wide)
                fast::detail::wideCall(rowWork);
            else
                fast::detail::plainCall(rowWork);
        }
    });
}

void medianEffect(EffectCtx &c)
{
    median(*c.img, clampedRound(c.scale * c.v[0], 1, 10));
}

void dustScratches(EffectCtx &c)
{
    QImage filtered = c.img->copy();
    median(filtered, clampedRound(c.scale * c.v[0], 1, 10));
    const int T = clampedRound(c.v[1], 0, 255);
    combine(*c.img, filtered, [T](uint32_t p, uint32_t q, int, int) {
        int d = 0;
        for (int sh = 0; sh <= 16; sh += 8)
            d += std::abs(int((p >> sh) & 255) - int((q >> sh) & 255));
        return d > 3 * T ? q : p;
    });
}

} // namespace

QList<E> noiseEffects()
{
    constexpr int kGroup = 4;
    return {
        row("addNoise", kGroup, "Add noise", "Random speckles over the picture",
            {param("Amount", 0, 100, 15, 0, " %"), onOff("Colour noise", 1), onOff("Moving", 1)}, addNoise),
        row("filmGrain", kGroup, "Film grain", "Soft moving grain",
            {param("Amount", 0, 100, 30, 0, " %"), param("Size", 0.5, 10, 1.5, 1, " px")}, filmGrain),
        row("median", kGroup, "Median", "Takes noise out and keeps edges", {param("Radius", 1, 10, 2)}, medianEffect),
        row("dustScratches", kGroup, "Dust and scratches", "Replaces pixels that differ clearly from their median",
            {param("Radius", 1, 10, 2), param("Threshold", 0, 255, 24)}, dustScratches),
    };
}

} // namespace editor::vfx
