#include "studio/engine/virtualsetrows.h"
#include "common/vectorforms.h"

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <cstring>

namespace setrows {

namespace {

// The plain rows below work byte by byte in 16-bit steps, which the compiler
// turns into vector code, twice as wide where the processor has AVX2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define JORV_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define JORV_ROW_KERNEL
#endif

inline quint16 mixed(uchar a, uchar b, quint16 g, quint16 w)
{
    return quint16(quint16(a) * g + quint16(b) * w) >> 8;
}

inline uchar screened(quint16 s, uchar u)
{
    const quint16 m = quint16(s * quint16(u) + 128);
    return uchar(s + u - (quint16(m + (m >> 8)) >> 8));
}

// v * keep / 255, rounded as over() rounds.
inline quint16 kept(quint16 v, quint16 keep)
{
    const quint16 m = quint16(v * keep);
    return quint16(m + (m >> 8) + 128) >> 8;
}

JORV_ROW_KERNEL void mixPlain(const uchar *__restrict a, const uchar *__restrict b, uint f, uchar *__restrict out,
                              int bytes)
{
    const quint16 g = quint16(256 - f);
    const quint16 w = quint16(f);
    for (int i = 0; i < bytes; ++i)
        out[i] = uchar(mixed(a[i], b[i], g, w));
}

JORV_ROW_KERNEL void screenFrom(const uchar *__restrict a, const uchar *__restrict b, uint f, const uchar *__restrict u,
                                uchar *__restrict out, int bytes)
{
    const quint16 g = quint16(256 - f);
    const quint16 w = quint16(f);
    for (int i = 0; i < bytes; ++i)
        out[i] = screened(mixed(a[i], b[i], g, w), u[i]);
}

JORV_ROW_KERNEL void screenInPlace(const uchar *__restrict a, const uchar *__restrict b, uint f, uchar *__restrict d,
                                   int bytes)
{
    const quint16 g = quint16(256 - f);
    const quint16 w = quint16(f);
    for (int i = 0; i < bytes; ++i)
        d[i] = screened(mixed(a[i], b[i], g, w), d[i]);
}

JORV_ROW_KERNEL void mixWhitePlain(const uchar *__restrict a, const uchar *__restrict b, uint f, uchar white,
                                   uchar *__restrict out, int bytes)
{
    const quint16 g = quint16(256 - f);
    const quint16 w = quint16(f);
    const quint16 keep = quint16(255 - white);
    for (int i = 0; i < bytes; ++i)
        out[i] = uchar(white + kept(mixed(a[i], b[i], g, w), keep));
}

JORV_ROW_KERNEL void whitePlain(uchar white, uchar *d, int bytes)
{
    const quint16 keep = quint16(255 - white);
    for (int i = 0; i < bytes; ++i)
        d[i] = uchar(white + kept(d[i], keep));
}

void overPlain(const QRgb *s, QRgb *d, int n)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xffff)
            continue; // nothing over these
        __m128i a = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(a, a));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(a, a));
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_add_epi8(src, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i)
        d[i] = s[i] ? over(s[i], d[i]) : d[i];
}

void fourfoldPlain(const QRgb *in, const int *from, QRgb *out, int n)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = _mm_setr_epi16(160, 160, 160, 160, 224, 224, 224, 224);
    const __m128i g = _mm_setr_epi16(96, 96, 96, 96, 32, 32, 32, 32);
    const __m128i f2 = _mm_setr_epi16(32, 32, 32, 32, 96, 96, 96, 96);
    const __m128i g2 = _mm_setr_epi16(224, 224, 224, 224, 160, 160, 160, 160);
    for (int i = 0; i < n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + from[i]));
        const __m128i a = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0)); // u u u+1 u+1
        const __m128i b = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)); // u+1 u+1 u+2 u+2
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), g),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), f)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), g2),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), f2)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
    }
#else
    for (int i = 0; i < n; ++i) {
        const int k = i & 3;
        const int u = from[i - k] + k / 2;
        out[i] = lerp(in[u], in[u + 1], kFourfold[k]);
    }
#endif
}

void gatheredPlain(const QRgb *in, const int *from, const int *to, const uint *weight, QRgb *out, int n)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(256);
    for (; i + 4 <= n; i += 4) {
        const int *u = from + i;
        const int *v = to + i;
        const __m128i a = _mm_setr_epi32(int(in[u[0]]), int(in[u[1]]), int(in[u[2]]), int(in[u[3]]));
        const __m128i b = _mm_setr_epi32(int(in[v[0]]), int(in[v[1]]), int(in[v[2]]), int(in[v[3]]));
        __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weight + i));
        __m128i g = _mm_sub_epi32(full, f);
        f = _mm_or_si128(f, _mm_slli_epi32(f, 16));
        g = _mm_or_si128(g, _mm_slli_epi32(g, 16));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi32(g, g)),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi32(f, f))),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi32(g, g)),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi32(f, f))),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = lerp(in[from[i]], in[to[i]], weight[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define JORV_WIDE __attribute__((target("avx2")))

// Eight pixels as sixteen 16-bit lanes twice: the even bytes (blue, red) and
// the odd ones (green, alpha). No byte is widened or packed across lanes.
struct Halves
{
    __m256i even, odd;
};

JORV_WIDE inline Halves halves(const void *p)
{
    const __m256i v = _mm256_loadu_si256(static_cast<const __m256i *>(p));
    return {_mm256_and_si256(v, _mm256_set1_epi16(0xff)), _mm256_srli_epi16(v, 8)};
}

JORV_WIDE inline void store(void *p, __m256i even, __m256i odd)
{
    _mm256_storeu_si256(static_cast<__m256i *>(p), _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

// (a * g + b * w) >> 8 per lane; the sum stays below 65536.
JORV_WIDE inline __m256i mixLanes(__m256i a, __m256i b, __m256i g, __m256i w)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, w)), 8);
}

// s + u - (m + (m >> 8)) >> 8 with m = s * u + 128: (m * 257) >> 16 is the same
// for every m up to 255 * 255 + 128.
JORV_WIDE inline __m256i screenLanes(__m256i s, __m256i u)
{
    const __m256i m = _mm256_add_epi16(_mm256_mullo_epi16(s, u), _mm256_set1_epi16(128));
    return _mm256_sub_epi16(_mm256_add_epi16(s, u), _mm256_mulhi_epu16(m, _mm256_set1_epi16(257)));
}

// (m + (m >> 8) + 128) >> 8 with m = v * keep, as kept().
JORV_WIDE inline __m256i keptLanes(__m256i v, __m256i keep)
{
    const __m256i m = _mm256_mullo_epi16(v, keep);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(m, _mm256_srli_epi16(m, 8)), _mm256_set1_epi16(128)), 8);
}

// Eight pixels of a and b mixed, each half handed to then(mixed, under)
// with the same half of u's pixels (when u is given) before it is stored.
// Eight pixels of a and b mixed, each half handed to then(mixed, under)
// with the same half of u's pixels (when u is given) before it is stored.
// An even weight (not 0) halves into bytes: the bytes of a and b are then
// paired and multiplied and added in one step, (a * g / 2 + b * f / 2) >> 7
// being the same as (a * g + b * f) >> 8.
struct Mixing
{
    explicit JORV_WIDE Mixing(uint f)
        : paired(f % 2 == 0 && f != 0),
          g(_mm256_set1_epi16(short(256 - f))),
          w(_mm256_set1_epi16(short(f))),
          pair(_mm256_set1_epi16(short((256 - f) / 2 | (f / 2) << 8)))
    {
    }
    bool paired;
    __m256i g, w, pair;
};

template <typename Then>
JORV_WIDE inline void mixedBlock(const QRgb *a, const QRgb *b, const QRgb *u, QRgb *out, const Mixing &m,
                                 const Then &then)
{
    if (m.paired) { // halves as the low and high eight bytes of each 128-bit lane
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b));
        const __m256i low = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, y), m.pair), 7);
        const __m256i high = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, y), m.pair), 7);
        __m256i underLow = low;
        __m256i underHigh = high;
        if (u) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(u));
            underLow = _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
            underHigh = _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
        }
        const __m256i l = then(low, underLow);
        const __m256i h = then(high, underHigh);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_packus_epi16(l, h));
        return;
    }
    const Halves x = halves(a);
    const Halves y = halves(b);
    const Halves under = u ? halves(u) : Halves{x.even, x.odd};
    const __m256i even = then(mixLanes(x.even, y.even, m.g, m.w), under.even);
    const __m256i odd = then(mixLanes(x.odd, y.odd, m.g, m.w), under.odd);
    store(out, even, odd);
}

// The last pixels of a row, fewer than eight, through a block of eight
// copied out and back, so they get the very bytes of the vector path.
struct Tail
{
    int left;
    QRgb in[3][8] = {};
    QRgb out[8] = {};

    const QRgb *from(int k, const QRgb *p)
    {
        if (!p)
            return nullptr;
        std::memcpy(in[k], p, size_t(left) * sizeof(QRgb));
        return in[k];
    }
    void to(QRgb *p) const { std::memcpy(p, out, size_t(left) * sizeof(QRgb)); }
};

// The mix of a and b over n pixels, eight at a time, through mixedBlock().
template <typename Then>
JORV_WIDE inline void mixedWide(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n, const Then &then)
{
    const Mixing m(f);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        mixedBlock(a + i, b + i, u ? u + i : nullptr, out + i, m, then);
    if (i < n) {
        Tail t{n - i};
        mixedBlock(t.from(0, a + i), t.from(1, b + i), t.from(2, u ? u + i : nullptr), t.out, m, then);
        t.to(out + i);
    }
}

struct AsMixed
{
    JORV_WIDE __m256i operator()(__m256i s, __m256i) const { return s; }
};

struct Screened
{
    JORV_WIDE __m256i operator()(__m256i s, __m256i under) const { return screenLanes(s, under); }
};

struct Whitened
{
    __m256i keep, add;
    JORV_WIDE __m256i operator()(__m256i s, __m256i) const { return _mm256_add_epi16(add, keptLanes(s, keep)); }
};

JORV_WIDE void mixWide(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n)
{
    mixedWide(a, b, f, nullptr, out, n, AsMixed());
}

// u is read before out is written, so it may be out.
JORV_WIDE void screenWide(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n)
{
    mixedWide(a, b, f, u, out, n, Screened());
}

JORV_WIDE void mixWhiteWide(const QRgb *a, const QRgb *b, uint f, uchar white, QRgb *out, int n)
{
    mixedWide(a, b, f, nullptr, out, n,
              Whitened{_mm256_set1_epi16(short(255 - white)), _mm256_set1_epi16(short(white))});
}

JORV_WIDE inline void whiteBlock(const QRgb *d, QRgb *out, __m256i keep, __m256i add)
{
    const Halves x = halves(d);
    store(out, _mm256_add_epi16(add, keptLanes(x.even, keep)), _mm256_add_epi16(add, keptLanes(x.odd, keep)));
}

JORV_WIDE void whiteWide(uchar white, QRgb *d, int n)
{
    const __m256i keep = _mm256_set1_epi16(short(255 - white));
    const __m256i add = _mm256_set1_epi16(short(white));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        whiteBlock(d + i, d + i, keep, add);
    if (i < n) {
        Tail t{n - i};
        whiteBlock(t.from(0, d + i), t.out, keep, add);
        t.to(d + i);
    }
}

// Source over destination eight pixels at a time: the destination kept by
// 255 - source alpha per lane, the source added byte by byte.
JORV_WIDE inline void overBlock(const QRgb *s, const QRgb *d, QRgb *out)
{
    const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
    if (_mm256_testz_si256(src, src)) { // nothing over these
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d)));
        return;
    }
    // 255 - alpha in both 16-bit lanes of each pixel.
    __m256i keep = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(src, 24));
    keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    const Halves x = halves(d);
    const __m256i even = keptLanes(x.even, keep);
    const __m256i odd = keptLanes(x.odd, keep);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out),
                        _mm256_add_epi8(src, _mm256_or_si256(even, _mm256_slli_epi16(odd, 8))));
}

JORV_WIDE void overWide(const QRgb *s, QRgb *d, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        if (!_mm256_testz_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i)), _mm256_set1_epi32(-1)))
            overBlock(s + i, d + i, d + i);
    }
    if (i < n) {
        Tail t{n - i};
        overBlock(t.from(0, s + i), t.from(1, d + i), t.out);
        t.to(d + i);
    }
}

// Eight pixels at a time: two blocks of four, each from its own four
// neighbours, spread within their 128-bit halves.
JORV_WIDE void fourfoldWide(const QRgb *in, const int *from, QRgb *out, int n)
{
    // The weights are even: halved, they pair with the bytes of both
    // neighbours, as in Mixing.
    const __m256i low = _mm256_setr_epi8(48, 80, 48, 80, 48, 80, 48, 80, 16, 112, 16, 112, 16, 112, 16, 112, 48, 80, 48,
                                         80, 48, 80, 48, 80, 16, 112, 16, 112, 16, 112, 16, 112);
    const __m256i high = _mm256_setr_epi8(112, 16, 112, 16, 112, 16, 112, 16, 80, 48, 80, 48, 80, 48, 80, 48, 112, 16,
                                          112, 16, 112, 16, 112, 16, 80, 48, 80, 48, 80, 48, 80, 48);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v =
            _mm256_inserti128_si256(_mm256_castsi128_si256(
                                        _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + from[i]))),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + from[i + 4])), 1);
        const __m256i a = _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0)); // u u u+1 u+1
        const __m256i b = _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)); // u+1 u+1 u+2 u+2
        const __m256i first = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), low), 7);
        const __m256i second = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), high), 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(first, second));
    }
    fourfoldPlain(in, from + i, out + i, n - i);
}

// Eight pixels at a time where they read at most eight neighbours from
// from[i] on (a stretch wider than 8 / 7): those are loaded at once and
// spread by lane, as the processor's gathers are slow; each pixel's weight
// in both of its 16-bit lanes.
JORV_WIDE void gatheredWide(const QRgb *in, int width, const int *from, const int *to, const uint *weight, QRgb *out,
                            int n)
{
    const __m256i mask = _mm256_set1_epi16(0xff);
    const __m256i seven = _mm256_set1_epi32(7);
    int i = 0;
    while (i + 8 <= n) {
        const int u = from[i];
        const __m256i start = _mm256_set1_epi32(u);
        const __m256i ia = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i)), start);
        const __m256i ib = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(to + i)), start);
        // Unsigned: a table going back reads as out of reach too.
        const __m256i reach = _mm256_max_epu32(_mm256_max_epu32(ia, ib), seven);
        if (u + 8 > width || _mm256_movemask_epi8(_mm256_cmpeq_epi32(reach, seven)) != -1) {
            gatheredPlain(in, from + i, to + i, weight + i, out + i, 8);
            i += 8;
            continue;
        }
        const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + u));
        const __m256i a = _mm256_permutevar8x32_epi32(near, ia);
        const __m256i b = _mm256_permutevar8x32_epi32(near, ib);
        __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weight + i));
        __m256i g = _mm256_sub_epi32(_mm256_set1_epi32(256), w);
        w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
        g = _mm256_or_si256(g, _mm256_slli_epi32(g, 16));
        store(out + i, mixLanes(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask), g, w),
              mixLanes(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8), g, w));
        i += 8;
    }
    gatheredPlain(in, from + i, to + i, weight + i, out + i, n - i);
}

bool wide()
{
    return vectorforms::avx2();
}
#else
void mixWide(const QRgb *, const QRgb *, uint, QRgb *, int)
{
}
void screenWide(const QRgb *, const QRgb *, uint, const QRgb *, QRgb *, int)
{
}
void mixWhiteWide(const QRgb *, const QRgb *, uint, uchar, QRgb *, int)
{
}
void whiteWide(uchar, QRgb *, int)
{
}
void overWide(const QRgb *, QRgb *, int)
{
}
bool wide()
{
    return false;
}
#endif

inline const uchar *bytes(const QRgb *p)
{
    return reinterpret_cast<const uchar *>(p);
}

inline uchar *bytes(QRgb *p)
{
    return reinterpret_cast<uchar *>(p);
}

} // namespace

void mixRows(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n)
{
    if (wide())
        mixWide(a, b, f, out, n);
    else
        mixPlain(bytes(a), bytes(b), f, bytes(out), 4 * n);
}

void screenMix(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n)
{
    if (wide())
        screenWide(a, b, f, u, out, n);
    else if (u == out)
        screenInPlace(bytes(a), bytes(b), f, bytes(out), 4 * n);
    else
        screenFrom(bytes(a), bytes(b), f, bytes(u), bytes(out), 4 * n);
}

void mixRowsWhite(const QRgb *a, const QRgb *b, uint f, uchar w, QRgb *out, int n)
{
    if (wide())
        mixWhiteWide(a, b, f, w, out, n);
    else
        mixWhitePlain(bytes(a), bytes(b), f, w, bytes(out), 4 * n);
}

void whiteOver(uchar a, QRgb *d, int n)
{
    if (wide())
        whiteWide(a, d, n);
    else
        whitePlain(a, bytes(d), 4 * n);
}

void overRows(const QRgb *s, QRgb *d, int n)
{
    if (wide())
        overWide(s, d, n);
    else
        overPlain(s, d, n);
}

void fourfold(const QRgb *in, const int *from, QRgb *out, int n)
{
    if (wide())
        fourfoldWide(in, from, out, n);
    else
        fourfoldPlain(in, from, out, n);
}

void gathered(const QRgb *in, int width, const int *from, const int *to, const uint *weight, QRgb *out, int n)
{
    if (wide())
        gatheredWide(in, width, from, to, weight, out, n);
    else
        gatheredPlain(in, from, to, weight, out, n);
}

} // namespace setrows
