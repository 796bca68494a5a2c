// Noise and grain: add noise, film grain, median, dust and scratches.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/lanetypes.h"
#include "editor/effects/widepixels.h"

#include <immintrin.h>

#include <vector>

namespace editor::vfx {

namespace {

using fast::F4;
using fast::I4;
using fast::U4;
using fast::hashUnit4;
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

using fast::F16;
using fast::F8;
using fast::I16;
using fast::I8;
using fast::U16;
using fast::U8;

// hashUnit of each of eight lanes.
JORV_WIDE inline F8 hashUnit8(U8 u)
{
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    return __builtin_convertvector(I8(u & 0xFFFFFFu), F8) * (1.f / 16777216.f);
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

// hashUnit of each of sixteen lanes.
JORV_WIDEST inline F16 hashUnit16(U16 u)
{
    u ^= U16(_mm512_shuffle_epi8(__m512i(u), down16Bytes()));
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= U16(_mm512_shuffle_epi8(__m512i(u), fold16Bytes()));
    return __builtin_convertvector(I16(u), F16) * (1.f / 16777216.f);
}

JORV_WIDE inline F8 hashUnits(U8 u)
{
    return hashUnit8(u);
}
JORV_WIDEST inline F16 hashUnits(U16 u)
{
    return hashUnit16(u);
}

// addNoise's pixel step on a group of opaque words, lane by lane the float
// steps of unpackOpaque, the noise and packOpaque.
template <typename U>
__attribute__((always_inline)) inline U noiseOpaque(U p, U n, float amount, bool color)
{
    using F = typename fast::LaneTypes<U>::F;
    F r, g, b;
    fast::unpackOpaque(p, r, g, b);
    const F nr = hashUnits(n) - 0.5f;
    if (color) {
        const F ng = hashUnits(n + 1u) - 0.5f, nb = hashUnits(n + 2u) - 0.5f;
        r += nr * amount, g += ng * amount, b += nb * amount;
    } else {
        r += nr * amount, g += nr * amount, b += nr * amount;
    }
    return fast::packOpaque(r, g, b);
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

// Runs of opaque groups of sixteen (AVX-512) or eight (AVX2 with fused
// multiply-add) words. The bytes are those of the steps above: the clamp
// before scaling is left to the saturating packs (the values stay within a
// few units of [0, 1] here, so scaling, rounding and truncating them lands
// outside [0, 255] exactly when the clamped value would give 0 or 255), and
// channel bytes are picked by shuffles. The vector ports are the limit, so
// exact fused steps stand in for pairs: a channel byte v as the low byte of
// a word whose top byte is the opaque alpha, 255, is the float
// -2^127 (1 + v 2^-23), and one fused multiply-add gives v / 255 rounded
// once, as the plain product is; likewise the noise sample
// (hash - 2^23) amount 2^-24 from the hash converted as is.
#define JORV_RUNS_WIDE __attribute__((target("avx2,fma,prfchw")))
// The wide vectors pass only between functions inlined into the runs;
// templates are instantiated at the end of the file, so the warning stays
// off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"

// The instructions of the runs at each width; the byte shuffles act on
// each 128-bit lane alike.
struct RunLanes16
{
    static constexpr int kWords = 16;
    using F = F16;
    using U = U16;
    using V = __m512i;
    using R = __m512;
    template <typename T>
    JORV_WIDEST static T held(T v)
    {
        // A vector constant the compiler keeps in a register through a loop
        // instead of making it again on every pass.
        __asm__("" : "+v"(v));
        return v;
    }
    // Thirty-two registers hold the runs' constants.
    template <typename T>
    static const T &kept(const T &v)
    {
        return v;
    }
    JORV_WIDEST static V lanes4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        return _mm512_set4_epi32(int(d), int(c), int(b), int(a));
    }
    JORV_WIDEST static V splat(uint32_t v) { return _mm512_set1_epi32(int(v)); }
    JORV_WIDEST static V shuffle(V v, V bytes) { return _mm512_shuffle_epi8(v, bytes); }
    // Whether every word has all the bits of top, a run of high bits (as a
    // word at least top has them).
    JORV_WIDEST static bool topBitsSet(U p, V top) { return _mm512_cmpge_epu32_mask(V(p), top) == 0xFFFF; }
    JORV_WIDEST static R fused(R a, R b, R c) { return _mm512_fmadd_ps(a, b, c); }
    JORV_WIDEST static V andOf(V a, V b) { return _mm512_and_si512(a, b); }
    JORV_WIDEST static R asFloats(V v) { return _mm512_castsi512_ps(v); }
    JORV_WIDEST static R toFloat(V v) { return _mm512_cvtepi32_ps(v); }
    JORV_WIDEST static V truncated(R v) { return _mm512_cvttps_epi32(v); }
    JORV_WIDEST static V packs(V a, V b) { return _mm512_packs_epi32(a, b); }
    JORV_WIDEST static V packus(V a, V b) { return _mm512_packus_epi16(a, b); }
    JORV_WIDEST static V xorOf(V a, V b) { return _mm512_xor_si512(a, b); }
};

struct RunLanes8
{
    static constexpr int kWords = 8;
    using F = F8;
    using U = U8;
    using V = __m256i;
    using R = __m256;
    template <typename T>
    JORV_RUNS_WIDE static T held(T v)
    {
        return v;
    }
    // Sixteen registers do not hold every constant, and the compiler makes
    // those it cannot keep again on every pass (a move and a broadcast each).
    // Read through a pointer it cannot see through, each is an operand from
    // memory instead, which costs no instruction of its own.
    template <typename T>
    static const T &kept(const T &v)
    {
        const T *p = &v;
        __asm__("" : "+r"(p) : "m"(v));
        return *p;
    }
    JORV_RUNS_WIDE static V lanes4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        return _mm256_setr_epi32(int(a), int(b), int(c), int(d), int(a), int(b), int(c), int(d));
    }
    JORV_RUNS_WIDE static V splat(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    JORV_RUNS_WIDE static V shuffle(V v, V bytes) { return _mm256_shuffle_epi8(v, bytes); }
    JORV_RUNS_WIDE static bool topBitsSet(U p, V top) { return _mm256_testc_si256(V(p), top); }
    JORV_RUNS_WIDE static R fused(R a, R b, R c) { return _mm256_fmadd_ps(a, b, c); }
    JORV_RUNS_WIDE static V andOf(V a, V b) { return _mm256_and_si256(a, b); }
    JORV_RUNS_WIDE static R asFloats(V v) { return _mm256_castsi256_ps(v); }
    JORV_RUNS_WIDE static R toFloat(V v) { return _mm256_cvtepi32_ps(v); }
    JORV_RUNS_WIDE static V truncated(R v) { return _mm256_cvttps_epi32(v); }
    JORV_RUNS_WIDE static V packs(V a, V b) { return _mm256_packs_epi32(a, b); }
    JORV_RUNS_WIDE static V packus(V a, V b) { return _mm256_packus_epi16(a, b); }
    JORV_RUNS_WIDE static V xorOf(V a, V b) { return _mm256_xor_si256(a, b); }
};

// The constants of the runs below, held in registers.
template <typename L>
struct RunConstants {
    using F = typename L::F;
    using U = typename L::U;
    using V = typename L::V;
    V pickRed, pickGreen, blueAlpha, order, opaque, alpha, down16, fold16;
    F invHigh, invBias, k255, half;
    U mul1, mul2, one, two;

    __attribute__((always_inline)) static RunConstants make()
    {
        RunConstants c;
        // Red or green to the low byte, alpha kept, the others cleared.
        c.pickRed = L::held(L::lanes4(0x03808002u, 0x07808006u, 0x0b80800au, 0x0f80800eu));
        c.pickGreen = L::held(L::lanes4(0x03808001u, 0x07808005u, 0x0b808009u, 0x0f80800du));
        c.blueAlpha = L::held(L::splat(0xFF0000FFu));
        c.order = L::held(L::lanes4(0x0c080400u, 0x0d090501u, 0x0e0a0602u, 0x0f0b0703u));
        c.opaque = L::held(L::splat(0xFF000000u));
        c.alpha = L::held(L::splat(255));
        // The shifts by 16 are byte shuffles, which leave the shift port free
        // for the multiplies: bytes 2, 3 and none give u >> 16, bytes 2, 3,
        // none and 3 give the word whose xor with u is (u ^ u >> 16) & 0xFFFFFF.
        c.down16 = L::held(L::lanes4(0x80800302u, 0x80800706u, 0x80800b0au, 0x80800f0eu));
        c.fold16 = L::held(L::lanes4(0x03800302u, 0x07800706u, 0x0b800b0au, 0x0f800f0eu));
        c.invHigh = L::held(F{} - 0x1p-104f * 0.003921569f);
        c.invBias = L::held(F{} - 0x1p23f * 0.003921569f);
        c.k255 = L::held(F{} + 255.f);
        c.half = L::held(F{} + 0.5f);
        c.mul1 = L::held(U{} + 0x7feb352du);
        c.mul2 = L::held(U{} + 0x846ca68bu);
        c.one = L::held(U{} + 1u);
        c.two = L::held(U{} + 2u);
        return c;
    }
};

template <typename L>
__attribute__((always_inline)) inline bool opaqueGroup(typename L::U p, const RunConstants<L> &c)
{
    return L::topBitsSet(p, c.opaque);
}

// float(v) * (1/255) of the words with v low and 255 on top: as floats
// they are -2^104 (2^23 + v), times -2^-104 (1/255) exactly (2^23 + v) / 255.
template <typename L>
__attribute__((always_inline)) inline typename L::F byteUnit(typename L::V word, const RunConstants<L> &c)
{
    using R = typename L::R;
    return typename L::F(L::fused(L::asFloats(word), R(c.invHigh), R(c.invBias)));
}

// Red, green and blue bytes of each word as floats times 1/255, as unpackOpaque.
template <typename L>
__attribute__((always_inline)) inline void opaqueChannels(typename L::U p, typename L::F &r, typename L::F &g,
                                                          typename L::F &b, const RunConstants<L> &c)
{
    using V = typename L::V;
    r = byteUnit<L>(L::shuffle(V(p), c.pickRed), c);
    g = byteUnit<L>(L::shuffle(V(p), c.pickGreen), c);
    b = byteUnit<L>(L::andOf(V(p), c.blueAlpha), c);
}

// 255 v + 1/2 fused has the integer part of the product and the sum rounded
// in turn: both only grow with v and step to the next byte at the same
// floats (every float in [-8, 8] was checked; the runs' values stay within).
template <typename L>
__attribute__((always_inline)) inline typename L::V scaledByte(typename L::F v, const RunConstants<L> &c)
{
    using R = typename L::R;
    return L::truncated(L::fused(R(v), R(c.k255), R(c.half)));
}

// Opaque words from channel values near [0, 1], as packOpaque writes them.
template <typename L>
__attribute__((always_inline)) inline typename L::U packSaturated(typename L::F r, typename L::F g, typename L::F b,
                                                                  const RunConstants<L> &c)
{
    const typename L::V bg = L::packs(scaledByte<L>(b, c), scaledByte<L>(g, c));
    const typename L::V ra = L::packs(scaledByte<L>(r, c), c.alpha);
    return typename L::U(L::shuffle(L::packus(bg, ra), c.order));
}

// (hashUnit(u) - 0.5) amount, rounded once, from u ^ u >> 16, with k = amount
// 2^-24 and bias = -amount / 2.
template <typename L>
__attribute__((always_inline)) inline typename L::F scaledHashAfterFirstStep(typename L::U u, typename L::F k,
                                                                             typename L::F bias,
                                                                             const RunConstants<L> &c)
{
    using V = typename L::V;
    using R = typename L::R;
    u *= c.mul1;
    u ^= u >> 15;
    u *= c.mul2;
    const V h = L::xorOf(V(u), L::shuffle(V(u), c.fold16));
    return typename L::F(L::fused(L::toFloat(h), R(k), R(bias)));
}

template <typename L>
__attribute__((always_inline)) inline typename L::U firstHashStep(typename L::U u, const RunConstants<L> &c)
{
    using V = typename L::V;
    return u ^ typename L::U(L::shuffle(V(u), c.down16));
}

// How far ahead of the run's loads (in words) the source is fetched: the
// picture is larger than the caches, and the loads alone wait on it.
constexpr int kAhead = 256;

// Fetches the source words and the destination's lines kAhead words on for
// the next Words words: the stores wait on their lines as the loads do.
template <int Words>
__attribute__((always_inline)) inline void fetchAhead(const uint32_t *in, uint32_t *out, int x)
{
    for (int line = 0; line < Words; line += 16) {
        __builtin_prefetch(in + x + line + kAhead);
        __builtin_prefetch(out + x + line + kAhead, 1);
    }
}

// Whether amount times 2^-24 keeps addNoise's products as they are.
inline bool foldableAmount(float amount)
{
    const float m = std::fabs(amount);
    return m == 0.f || (m >= 0x1p-90f && m <= 4.f);
}

// addNoise on one opaque group whose first numbers are n. With a shared high
// half, every number the group hashes has n >> 16 equal to high.
template <typename L, bool Shared>
__attribute__((always_inline)) inline typename L::F noiseSample(typename L::U n, typename L::U high, typename L::F k,
                                                                typename L::F bias, const RunConstants<L> &c)
{
    return scaledHashAfterFirstStep<L>(Shared ? n ^ high : firstHashStep<L>(n, c), k, bias, c);
}

// The noise samples of a group's red, green and blue.
template <typename L>
struct GroupNoise {
    typename L::F r, g, b;
};

template <typename L, bool Color, bool Shared>
__attribute__((always_inline)) inline GroupNoise<L> groupNoise(typename L::U n, typename L::U high, typename L::F k,
                                                               typename L::F bias, const RunConstants<L> &c)
{
    GroupNoise<L> z;
    z.r = noiseSample<L, Shared>(n, high, k, bias, c);
    if (Color) {
        z.g = noiseSample<L, Shared>(n + c.one, high, k, bias, c);
        z.b = noiseSample<L, Shared>(n + c.two, high, k, bias, c);
    } else {
        z.g = z.b = z.r;
    }
    return z;
}

template <typename L>
__attribute__((always_inline)) inline typename L::U noisyGroup(typename L::U p, const GroupNoise<L> &z,
                                                               const RunConstants<L> &c)
{
    typename L::F r, g, b;
    opaqueChannels<L>(p, r, g, b, c);
    return packSaturated<L>(r + z.r, g + z.g, b + z.b, c);
}

template <typename L, bool Color, bool Shared>
__attribute__((always_inline)) inline typename L::U noiseGroup(typename L::U p, typename L::U n, typename L::U high,
                                                               typename L::F k, typename L::F bias,
                                                               const RunConstants<L> &c)
{
    return noisyGroup<L>(p, groupNoise<L, Color, Shared>(n, high, k, bias, c), c);
}

// The constants of addNoise's runs: the number of each lane of a group
// (three a word) and the step from one group to the next and past a pair.
template <typename L>
struct NoiseConstants {
    RunConstants<L> c;
    typename L::F k, bias;
    typename L::U lanes, step, pair;
};

// The numbers a group hashes are three a word in a row, so between the
// multiples of 2^16 they cross their high halves stay put and the first hash
// step needs no shift: the run goes block by block, a group across a
// multiple on its own.
template <typename L, bool Color>
__attribute__((always_inline)) inline int noiseRun(const uint32_t *in, uint32_t *out, int x, int w, uint32_t base,
                                                   float amount)
{
    using F = typename L::F;
    using U = typename L::U;
    constexpr int n = L::kWords;
    NoiseConstants<L> made;
    made.c = RunConstants<L>::make();
    made.k = L::held(F{} + amount * 0x1p-24f), made.bias = L::held(F{} - amount * 0.5f);
    for (int i = 0; i < n; ++i)
        made.lanes[i] = 3u * uint32_t(i);
    made.lanes = L::held(made.lanes);
    made.step = L::held(U{} + 3u * n), made.pair = L::held(U{} + 6u * n);
    const NoiseConstants<L> &z = L::kept(made);
    const RunConstants<L> &c = z.c;
    while (x + n <= w) {
        const uint32_t first = uint32_t(x) * 3u + base;
        const int inside = int((0x10000u - (first & 0xFFFFu)) / (3u * n));
        const int end = int(std::min<int64_t>(int64_t(x) + n * int64_t(inside), w));
        const U high = U{} + (first >> 16);
        U g = z.lanes + first;
        // Two groups a check while both are opaque; both groups' noise comes
        // first, which keeps the scheduler fed past the long hash chains.
        for (; x + 2 * n <= end; x += 2 * n, g += z.pair) {
            U p0, p1;
            fetchAhead<2 * n>(in, out, x);
            __builtin_memcpy(&p0, in + x, sizeof p0);
            __builtin_memcpy(&p1, in + x + n, sizeof p1);
            if (!opaqueGroup<L>(p0 & p1, c))
                break;
            const GroupNoise<L> z0 = groupNoise<L, Color, true>(g, high, z.k, z.bias, c);
            const GroupNoise<L> z1 = groupNoise<L, Color, true>(g + z.step, high, z.k, z.bias, c);
            const U o0 = noisyGroup<L>(p0, z0, c);
            const U o1 = noisyGroup<L>(p1, z1, c);
            __builtin_memcpy(out + x, &o0, sizeof o0);
            __builtin_memcpy(out + x + n, &o1, sizeof o1);
        }
        for (; x + n <= end; x += n, g += z.step) {
            U p;
            fetchAhead<n>(in, out, x);
            __builtin_memcpy(&p, in + x, sizeof p);
            if (!opaqueGroup<L>(p, c))
                return x;
            const U o = noiseGroup<L, Color, true>(p, g, high, z.k, z.bias, c);
            __builtin_memcpy(out + x, &o, sizeof o);
        }
        if (x + n > w)
            break;
        U p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (!opaqueGroup<L>(p, c))
            return x;
        const U o = noiseGroup<L, Color, false>(p, g, high, z.k, z.bias, c);
        __builtin_memcpy(out + x, &o, sizeof o);
        x += n;
    }
    return x;
}

template <bool Color>
JORV_WIDEST __attribute__((noinline, flatten)) int noiseRunWidest(const uint32_t *in, uint32_t *out, int x, int w,
                                                                  uint32_t base, float amount)
{
    return noiseRun<RunLanes16, Color>(in, out, x, w, base, amount);
}

template <bool Color>
JORV_RUNS_WIDE __attribute__((noinline, flatten)) int noiseRunWide(const uint32_t *in, uint32_t *out, int x, int w,
                                                                   uint32_t base, float amount)
{
    return noiseRun<RunLanes8, Color>(in, out, x, w, base, amount);
}

// The baseline instructions have no 32-bit multiply: u times m from two
// 64-bit ones, the products of lanes 0, 2, 1 and 3 in that order. Two in
// turn, with lane-wise steps between, give the lanes back in order.
inline __m128i timesSwapped(__m128i u, __m128i m)
{
    const __m128i even = _mm_mul_epu32(u, m), odd = _mm_mul_epu32(_mm_srli_epi64(u, 32), m);
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(2, 0, 2, 0)));
}

// (hashUnit(n) - 0.5) amount of four numbers, from u = n ^ n >> 16, with k =
// amount 2^-24: hashUnit(n) - 0.5 is (h - 2^23) 2^-24 exactly, so one
// product rounds as the plain steps' one product does.
inline __m128 scaledHashPlain(__m128i u, __m128 k)
{
    u = timesSwapped(u, _mm_set1_epi32(int(0x7feb352du)));
    u = _mm_xor_si128(u, _mm_srli_epi32(u, 15));
    u = timesSwapped(u, _mm_set1_epi32(int(0x846ca68bu)));
    u = _mm_and_si128(_mm_xor_si128(u, _mm_srli_epi32(u, 16)), _mm_set1_epi32(0xFFFFFF));
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(u, _mm_set1_epi32(0x800000))), k);
}

// A channel of four opaque words as unpackOpaque gives it.
inline __m128 channelPlain(__m128i p, int shift)
{
    const __m128i v = _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(255));
    return _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(0.003921569f));
}

// The byte packOpaque writes of a channel value, before the clamp to a
// byte, which the saturating packs do (as in the runs above).
inline __m128i scaledBytePlain(__m128 v)
{
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.f)), _mm_set1_ps(0.5f)));
}

// noiseRun with the baseline instructions, four words a group, in the plain
// steps of the pixel function: the same bytes.
template <bool Color>
int noiseRunPlain(const uint32_t *in, uint32_t *out, int x, int w, uint32_t base, float amount)
{
    constexpr int n = 4;
    const __m128 k = _mm_set1_ps(amount * 0x1p-24f);
    const __m128i lanes = _mm_setr_epi32(0, 3, 6, 9), step = _mm_set1_epi32(3 * n);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u)), alpha = _mm_set1_epi32(255);
    // The group's words from x, false where one is not opaque.
    const auto group = [&](int x, __m128i g, const __m128i *high) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, opaque), opaque)) != 0xFFFF)
            return false;
        const auto noise = [&](__m128i m) {
            return scaledHashPlain(_mm_xor_si128(m, high ? *high : _mm_srli_epi32(m, 16)), k);
        };
        const __m128 nr = noise(g);
        const __m128 ng = Color ? noise(_mm_add_epi32(g, _mm_set1_epi32(1))) : nr;
        const __m128 nb = Color ? noise(_mm_add_epi32(g, _mm_set1_epi32(2))) : nr;
        const __m128 r = _mm_add_ps(channelPlain(p, 16), nr);
        const __m128 gr = _mm_add_ps(channelPlain(p, 8), ng);
        const __m128 b = _mm_add_ps(channelPlain(p, 0), nb);
        // b g | r a as 16-bit lanes, then each word's four bytes together.
        const __m128i bg = _mm_packs_epi32(scaledBytePlain(b), scaledBytePlain(gr));
        const __m128i ra = _mm_packs_epi32(scaledBytePlain(r), alpha);
        const __m128i br = _mm_unpacklo_epi16(bg, ra), ga = _mm_unpackhi_epi16(bg, ra);
        const __m128i o = _mm_packus_epi16(_mm_unpacklo_epi16(br, ga), _mm_unpackhi_epi16(br, ga));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), o);
        return true;
    };
    while (x + n <= w) {
        const uint32_t first = uint32_t(x) * 3u + base;
        const int inside = int((0x10000u - (first & 0xFFFFu)) / (3u * n));
        const int end = int(std::min<int64_t>(int64_t(x) + n * int64_t(inside), w));
        const __m128i high = _mm_set1_epi32(int(first >> 16));
        __m128i g = _mm_add_epi32(lanes, _mm_set1_epi32(int(first)));
        for (; x + n <= end; x += n, g = _mm_add_epi32(g, step))
            if (!group(x, g, &high))
                return x;
        if (x + n > w || !group(x, g, nullptr))
            return x;
        x += n;
    }
    return x;
}

// Whether the AVX2 rows may take the runs, which need fused multiply-adds.
bool wideRuns()
{
    static const bool fma = __builtin_cpu_supports("fma");
    return fma;
}

// One row of addNoise or film grain in groups of U's words from x: runs of
// opaque groups where runs (run(x) gives the first word after its run),
// else each opaque group through group(p, x); other groups through the
// four-word step. Returns the first word of the row's last, short group.
template <typename U, typename Run, typename Group, typename Four>
__attribute__((always_inline)) inline int opaqueGroups(const uint32_t *in, uint32_t *out, int x, int w, int y,
                                                       bool runs, Run &run, Group &group, Four &four)
{
    constexpr int n = int(sizeof(U) / 4);
    for (; x + n <= w; x += n) {
        if (runs) {
            x = run(x);
            if (x + n > w)
                break;
        }
        U p;
        __builtin_memcpy(&p, in + x, sizeof p);
        if (fast::allOpaque(p)) {
            const U o = group(p, x);
            __builtin_memcpy(out + x, &o, sizeof o);
            continue;
        }
        fourByFour(in, out, x, n, y, four);
    }
    return x;
}

// Column numbers from x, one a lane.
template <typename U>
__attribute__((always_inline)) inline U columnsFrom(int x)
{
    U xs;
    for (int k = 0; k < int(sizeof(U) / 4); ++k)
        xs[k] = uint32_t(k);
    return xs + uint32_t(x);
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
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    auto four = [&](U4 p, const fast::Spot &at) {
        return fast::pixelWords(p, [&](F4 &r, F4 &g, F4 &b) { pixel(r, g, b, at); });
    };
    if (!fast::detail::wideRows()) {
        // Runs of opaque groups of four with the baseline instructions.
        const bool runs = foldableAmount(am);
        afx::inFineBands(c.img->height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint32_t *in = passage.from(y);
                uint32_t *out = passage.to(y);
                const uint32_t base = uint32_t(y) * W * 3u + s;
                auto run = [&](int x) {
                    return color ? noiseRunPlain<true>(in, out, x, int(W), base, am)
                                 : noiseRunPlain<false>(in, out, x, int(W), base, am);
                };
                auto opaque = [&](U4 p, int x) { return four(p, fast::Spot{fast::I4{x, x + 1, x + 2, x + 3}, y}); };
                auto rowWork = [&] {
                    const int x = opaqueGroups<U4>(in, out, 0, int(W), y, runs, run, opaque, four);
                    fast::detail::wordRow(in, out, int(W), y, four, x);
                };
                fast::detail::plainCall(rowWork);
            }
        });
        return;
    }
    const bool widest = fast::detail::widestRows();
    const bool runs = (widest || wideRuns()) && foldableAmount(am);
    // Runs of opaque groups, else opaque groups one by one, in groups of
    // sixteen words with AVX-512 or eight with AVX2.
    auto row = [&](auto group, const uint32_t *in, uint32_t *out, int y) {
        using U = typename decltype(group)::Words;
        const uint32_t base = uint32_t(y) * W * 3u + s;
        auto run = [&](int x) {
            if constexpr (sizeof(U) == 64)
                return color ? noiseRunWidest<true>(in, out, x, int(W), base, am)
                             : noiseRunWidest<false>(in, out, x, int(W), base, am);
            else
                return color ? noiseRunWide<true>(in, out, x, int(W), base, am)
                             : noiseRunWide<false>(in, out, x, int(W), base, am);
        };
        auto opaque = [&](U p, int x) { return noiseOpaque(p, columnsFrom<U>(x) * 3u + base, am, color); };
        const int x = opaqueGroups<U>(in, out, 0, int(W), y, runs, run, opaque, four);
        fast::detail::wordRow(in, out, int(W), y, four, x);
    };
    afx::inFineBands(c.img->height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (widest)
                fast::detail::widestRowOf(row, passage.from(y), passage.to(y), y);
            else
                fast::detail::wideRowOf(row, passage.from(y), passage.to(y), y);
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

// filmGrain's pixel step on a group of opaque words, lane by lane the float
// steps of unpackOpaque, the grain and packOpaque.
template <typename U, typename F>
__attribute__((always_inline)) inline U grainOpaque(U p, F noise, float strength)
{
    F r, g, b;
    fast::unpackOpaque(p, r, g, b);
    const F Y = fast::luma(r, g, b);
    const F d = ((F{} + 4.f) * Y * (1.f - Y) + 0.35f) * (noise - 0.5f) * strength;
    r += d, g += d, b += d;
    return fast::packOpaque(r, g, b);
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

// The constants of filmGrain's opaque groups.
template <typename L>
struct GrainConstants
{
    using F = typename L::F;
    RunConstants<L> c;
    F ys, k, one, wr, wg, wb, quarter, lift;

    __attribute__((always_inline)) static GrainConstants make(float ys, float strength)
    {
        GrainConstants g;
        g.c = RunConstants<L>::make();
        g.ys = L::held(F{} + ys), g.k = L::held(F{} + strength), g.one = L::held(F{} + 1.f);
        // Four times the luma weights give 4 Y exactly, and 1 - Y is 1 - 4 Y / 4 fused.
        g.wr = L::held(F{} + 4.f * 0.2126f), g.wg = L::held(F{} + 4.f * 0.7152f);
        g.wb = L::held(F{} + 4.f * 0.0722f);
        g.quarter = L::held(F{} - 0.25f), g.lift = L::held(F{} + 0.35f);
        return g;
    }
};

// grainOpaque of an opaque group, packed as noiseRun packs.
template <typename L>
__attribute__((always_inline)) inline typename L::U grainGroup(typename L::U p, typename L::F t, typename L::F b16,
                                                               const GrainConstants<L> &g)
{
    using F = typename L::F;
    using R = typename L::R;
    const F noise = t + (b16 - t) * g.ys;
    F r, gr, b;
    opaqueChannels<L>(p, r, gr, b, g.c);
    const F Y4 = g.wr * r + g.wg * gr + g.wb * b;
    const F rest = F(L::fused(R(Y4), R(g.quarter), R(g.one)));
    const F d = (Y4 * rest + g.lift) * (noise - g.c.half) * g.k;
    return packSaturated<L>(r + d, gr + d, b + d, g.c);
}

// grainGroup over a run of opaque groups.
template <typename L>
__attribute__((always_inline)) inline int grainRun(const uint32_t *in, uint32_t *out, int x, int w, const float *top,
                                                   const float *bottom, float ys, float strength)
{
    using F = typename L::F;
    using U = typename L::U;
    constexpr int n = L::kWords;
    const GrainConstants<L> made = GrainConstants<L>::make(ys, strength);
    const GrainConstants<L> &g = L::kept(made);
    // Two groups a check while both are opaque.
    for (; x + 2 * n <= w; x += 2 * n) {
        U p0, p1;
        fetchAhead<2 * n>(in, out, x);
        __builtin_memcpy(&p0, in + x, sizeof p0);
        __builtin_memcpy(&p1, in + x + n, sizeof p1);
        if (!opaqueGroup<L>(p0 & p1, g.c))
            break;
        for (int h = 0; h < 2 * n; h += n) {
            F t, b16;
            __builtin_memcpy(&t, top + x + h, sizeof t);
            __builtin_memcpy(&b16, bottom + x + h, sizeof b16);
            const U o = grainGroup<L>(h == 0 ? p0 : p1, t, b16, g);
            __builtin_memcpy(out + x + h, &o, sizeof o);
        }
    }
    for (; x + n <= w; x += n) {
        U p;
        fetchAhead<n>(in, out, x);
        __builtin_memcpy(&p, in + x, sizeof p);
        if (!opaqueGroup<L>(p, g.c))
            break;
        F t, b16;
        __builtin_memcpy(&t, top + x, sizeof t);
        __builtin_memcpy(&b16, bottom + x, sizeof b16);
        const U o = grainGroup<L>(p, t, b16, g);
        __builtin_memcpy(out + x, &o, sizeof o);
    }
    return x;
}

JORV_WIDEST __attribute__((noinline, flatten)) int grainRunWidest(const uint32_t *in, uint32_t *out, int x, int w,
                                                                  const float *top, const float *bottom, float ys,
                                                                  float strength)
{
    return grainRun<RunLanes16>(in, out, x, w, top, bottom, ys, strength);
}

JORV_RUNS_WIDE __attribute__((noinline, flatten)) int grainRunWide(const uint32_t *in, uint32_t *out, int x, int w,
                                                                   const float *top, const float *bottom, float ys,
                                                                   float strength)
{
    return grainRun<RunLanes8>(in, out, x, w, top, bottom, ys, strength);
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
    const auto g = GrainConstants<RunLanes16>::make(ys, strength);
    const U16 p = U16(_mm512_mask_loadu_epi32(g.c.opaque, lanes, laneBase(in, x)));
    if (!opaqueGroup<RunLanes16>(p, g.c))
        return false;
    const F16 t = F16(_mm512_maskz_loadu_ps(lanes, laneBase(top, x)));
    const F16 b16 = F16(_mm512_maskz_loadu_ps(lanes, laneBase(bottom, x)));
    _mm512_mask_storeu_epi32(laneBase(out, x), lanes, __m512i(grainGroup<RunLanes16>(p, t, b16, g)));
    return true;
}

// One row of film grain in groups of U's words: runs of opaque groups
// where runs, else opaque groups one by one, from the row's two noise
// lerps; other groups and the tail through the four-word step.
template <typename U, typename Four>
__attribute__((always_inline)) inline void grainRow(const uint32_t *in, uint32_t *out, int w, int y,
                                                    const float *top, const float *bottom, float ys,
                                                    float strength, bool runs, Four &four)
{
    using F = typename fast::LaneTypes<U>::F;
    constexpr bool widest = sizeof(U) == 64;
    // The grain moves a channel by at most 0.7 strength.
    const bool saturate = runs && std::fabs(strength) <= 4.f;
    int x = 0;
    if constexpr (widest) {
        // The first words up to a cache line boundary of the output as the
        // last lanes of one group: the runs' loads and stores are then not
        // split (rows of the source and a new picture start alike off the
        // boundaries).
        const int lead = int((64 - reinterpret_cast<uintptr_t>(out) % 64) % 64 / 4);
        if (saturate && lead > 0 && w >= lead + 16
            && grainLanesWidest(in, out, lead - 16, __mmask16(0xFFFFu << (16 - lead)), top, bottom, ys, strength))
            x = lead;
    }
    auto run = [&](int from) {
        if constexpr (widest)
            return grainRunWidest(in, out, from, w, top, bottom, ys, strength);
        else
            return grainRunWide(in, out, from, w, top, bottom, ys, strength);
    };
    auto opaque = [&](U p, int at) {
        F t, b;
        __builtin_memcpy(&t, top + at, sizeof t);
        __builtin_memcpy(&b, bottom + at, sizeof b);
        return grainOpaque(p, t + (b - t) * ys, strength);
    };
    x = opaqueGroups<U>(in, out, x, w, y, saturate, run, opaque, four);
    if constexpr (widest) {
        if (saturate && x < w && x + 16 > w
            && grainLanesWidest(in, out, x, __mmask16((1u << (w - x)) - 1), top, bottom, ys, strength))
            x = w;
    }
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
    // An unusable line, for the forms that hash every corner.
    CellLine() = default;

    // Only where the AVX2 lines run, with its minimum and maximum
    // instructions: the frame waits on it before its bands start.
    __attribute__((target("avx2"))) CellLine(const std::vector<int> &index, size_t padded)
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
        // The AVX2 form's windows of eight cells a group of eight columns,
        // where every such group's two corners fit one.
        m_eightBase.assign(padded / 8, 0);
        m_eightRel.assign(padded, 0);
        m_eightFit = true;
        for (size_t g = 0; g < padded / 8 && m_eightFit; ++g) {
            const size_t x0 = g * 8, x1 = std::min(x0 + 8, index.size());
            if (x0 >= x1)
                continue;
            const auto [gl, gh] = span(index.data() + x0, x1 - x0);
            m_eightFit = gh + 1 - gl < 8;
            m_eightBase[g] = gl - m_first;
            for (size_t x = x0; x < x1; ++x)
                m_eightRel[x] = index[x] - gl;
        }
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
        // The members through locals, as in lineWide.
        const int count = m_count;
        const size_t padded = m_padded;
        const int32_t *rel = m_rel, *base = m_base.data();
        U16 cell = U16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} * P + uint32_t(m_first) * P;
        const U16 stride = U16{} + 16u * P;
        for (int k = 0; k <= count; k += 16, cell += stride) {
            const F16 v = hashUnit16(cell ^ B);
            __builtin_memcpy(h + k, &v, sizeof v);
        }
        const I16 one = I16{} + 1;
        size_t x = 0;
        for (; x + 16 <= padded; x += 16) {
            I16 r;
            F16 lo, hi, xs;
            const float *window = h + base[x / 16];
            __builtin_memcpy(&r, rel + x, sizeof r);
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

    // line with AVX2: the cell hashes eight at a time, each column's two
    // corners gathered from them.
    __attribute__((target("avx2"))) void lineWide(const uint32_t *cells, const float *smooth, uint32_t B, uint32_t P,
                                                  float *h, float *out) const
    {
        h = cacheLineUp(h);
        // The stores may alias anything: the loops read the members through
        // locals, which the compiler need not load again on every pass.
        const int count = m_count;
        const size_t padded = m_padded;
        const int32_t *rel = m_rel, *base = m_base.data();
        U8 cell = U8{0, 1, 2, 3, 4, 5, 6, 7} * P + uint32_t(m_first) * P;
        const U8 stride = U8{} + 8u * P;
        for (int k = 0; k <= count; k += 8, cell += stride) {
            const F8 v = hashUnit8(cell ^ B);
            __builtin_memcpy(h + k, &v, sizeof v);
        }
        size_t x = 0;
        if (m_eightFit) {
            const int32_t *eightRel = m_eightRel.data(), *eightBase = m_eightBase.data();
            const __m256i one = _mm256_set1_epi32(1);
            for (; x + 8 <= padded; x += 8) {
                const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(eightRel + x));
                const __m256 window = _mm256_loadu_ps(h + eightBase[x / 8]);
                const F8 c0 = F8(_mm256_permutevar8x32_ps(window, r));
                const F8 c1 = F8(_mm256_permutevar8x32_ps(window, _mm256_add_epi32(r, one)));
                F8 xs;
                __builtin_memcpy(&xs, smooth + x, sizeof xs);
                const F8 t = c0 + (c1 - c0) * xs;
                __builtin_memcpy(out + x, &t, sizeof t);
            }
        }
        for (; x + 16 <= padded; x += 16) {
            const float *window = h + base[x / 16];
            for (size_t e = x; e < x + 16; e += 8) {
                const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rel + e));
                const F8 c0 = F8(_mm256_i32gather_ps(window, r, 4)), c1 = F8(_mm256_i32gather_ps(window + 1, r, 4));
                F8 xs;
                __builtin_memcpy(&xs, smooth + e, sizeof xs);
                const F8 t = c0 + (c1 - c0) * xs;
                __builtin_memcpy(out + e, &t, sizeof t);
            }
        }
        if (x < m_padded)
            grainLineWide(cells + x, smooth + x, m_padded - x, B, P, out + x);
    }

private:
    // The lowest and highest of n values, in loops the compiler vectorizes
    // (std::minmax_element it does not).
    __attribute__((target("avx2"))) static std::pair<int, int> span(const int *v, size_t n)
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
    bool m_eightFit = false;
    std::vector<int32_t> m_eightBase, m_eightRel; // the same for groups of eight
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
    const bool wide = fast::detail::wideRows(), runs = wideRuns();
    int x = widest ? columnAxesWidest(W, size, o, P, colCells.data(), colSmooth.data(), colIndex.data())
        : wide     ? columnAxesWide(W, size, o, P, colCells.data(), colSmooth.data(), colIndex.data())
                   : 0;
    for (; x < W; ++x) {
        const NoiseAxis a = noiseAxis(float(x) / size + o, P);
        colCells[size_t(x)] = a.cell, colSmooth[size_t(x)] = a.smooth, colIndex[size_t(x)] = a.index;
    }
    const CellLine cellLine = widest || wide ? CellLine(colIndex, padded) : CellLine();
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
                    if (byCells && widest) {
                        cellLine.line(colCells.data(), colSmooth.data(), B, P, cellHashes.data(), out);
                    } else if (byCells) {
                        cellLine.lineWide(colCells.data(), colSmooth.data(), B, P, cellHashes.data(), out);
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
                auto row = [&](auto group, const uint32_t *in, uint32_t *out, int y) {
                    grainRow<typename decltype(group)::Words>(in, out, W, y, top, bottom, ry.smooth, strength,
                                                              widest || runs, grain);
                };
                if (widest)
                    fast::detail::widestRowOf(row, passage.from(y), passage.to(y), y);
                else if (wide)
                    fast::detail::wideRowOf(row, passage.from(y), passage.to(y), y);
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
