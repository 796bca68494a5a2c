#include "studio/engine/virtualsetrows.h"

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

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

// The mix of a and b eight pixels at a time, each half of it handed to
// then(mixed, i, odd) before it is stored; returns the pixels done, a
// multiple of eight.
template <typename Then>
JORV_WIDE inline int mixedWide(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n, const Then &then)
{
    const __m256i g = _mm256_set1_epi16(short(256 - f));
    const __m256i w = _mm256_set1_epi16(short(f));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const Halves x = halves(a + i);
        const Halves y = halves(b + i);
        const __m256i even = then(mixLanes(x.even, y.even, g, w), i, false);
        const __m256i odd = then(mixLanes(x.odd, y.odd, g, w), i, true);
        store(out + i, even, odd);
    }
    return i;
}

struct AsMixed
{
    JORV_WIDE __m256i operator()(__m256i s, int, bool) const { return s; }
};

// Screened over u, read before out is written (u may be out).
struct Screened
{
    const QRgb *u;
    JORV_WIDE __m256i operator()(__m256i s, int i, bool odd) const
    {
        const Halves under = halves(u + i);
        return screenLanes(s, odd ? under.odd : under.even);
    }
};

struct Whitened
{
    __m256i keep, add;
    JORV_WIDE __m256i operator()(__m256i s, int, bool) const { return _mm256_add_epi16(add, keptLanes(s, keep)); }
};

JORV_WIDE int mixWide(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n)
{
    return mixedWide(a, b, f, out, n, AsMixed());
}

JORV_WIDE int screenWide(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n)
{
    return mixedWide(a, b, f, out, n, Screened{u});
}

JORV_WIDE int mixWhiteWide(const QRgb *a, const QRgb *b, uint f, uchar white, QRgb *out, int n)
{
    return mixedWide(a, b, f, out, n, Whitened{_mm256_set1_epi16(short(255 - white)), _mm256_set1_epi16(short(white))});
}

JORV_WIDE int whiteWide(uchar white, QRgb *d, int n)
{
    const __m256i keep = _mm256_set1_epi16(short(255 - white));
    const __m256i add = _mm256_set1_epi16(short(white));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const Halves x = halves(d + i);
        store(d + i, _mm256_add_epi16(add, keptLanes(x.even, keep)), _mm256_add_epi16(add, keptLanes(x.odd, keep)));
    }
    return i;
}

// Source over destination eight pixels at a time: the destination kept by
// 255 - source alpha per lane, the source added byte by byte.
JORV_WIDE int overWide(const QRgb *s, QRgb *d, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        if (_mm256_testz_si256(src, src))
            continue; // nothing over these
        // 255 - alpha in both 16-bit lanes of each pixel.
        __m256i keep = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(src, 24));
        keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        const Halves x = halves(d + i);
        const __m256i even = keptLanes(x.even, keep);
        const __m256i odd = keptLanes(x.odd, keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i),
                            _mm256_add_epi8(src, _mm256_or_si256(even, _mm256_slli_epi16(odd, 8))));
    }
    return i;
}

bool wide()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
int mixWide(const QRgb *, const QRgb *, uint, QRgb *, int)
{
    return 0;
}
int screenWide(const QRgb *, const QRgb *, uint, const QRgb *, QRgb *, int)
{
    return 0;
}
int mixWhiteWide(const QRgb *, const QRgb *, uint, uchar, QRgb *, int)
{
    return 0;
}
int whiteWide(uchar, QRgb *, int)
{
    return 0;
}
int overWide(const QRgb *, QRgb *, int)
{
    return 0;
}
bool wide()
{
    return false;
}
#endif

inline const uchar *bytes(const QRgb *p, int i)
{
    return reinterpret_cast<const uchar *>(p + i);
}

inline uchar *bytes(QRgb *p, int i)
{
    return reinterpret_cast<uchar *>(p + i);
}

} // namespace

void mixRows(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n)
{
    const int i = wide() ? mixWide(a, b, f, out, n) : 0;
    mixPlain(bytes(a, i), bytes(b, i), f, bytes(out, i), 4 * (n - i));
}

void screenMix(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n)
{
    const int i = wide() ? screenWide(a, b, f, u, out, n) : 0;
    if (u == out)
        screenInPlace(bytes(a, i), bytes(b, i), f, bytes(out, i), 4 * (n - i));
    else
        screenFrom(bytes(a, i), bytes(b, i), f, bytes(u, i), bytes(out, i), 4 * (n - i));
}

void mixRowsWhite(const QRgb *a, const QRgb *b, uint f, uchar w, QRgb *out, int n)
{
    const int i = wide() ? mixWhiteWide(a, b, f, w, out, n) : 0;
    mixWhitePlain(bytes(a, i), bytes(b, i), f, w, bytes(out, i), 4 * (n - i));
}

void whiteOver(uchar a, QRgb *d, int n)
{
    const int i = wide() ? whiteWide(a, d, n) : 0;
    whitePlain(a, bytes(d, i), 4 * (n - i));
}

void overRows(const QRgb *s, QRgb *d, int n)
{
    const int i = wide() ? overWide(s, d, n) : 0;
    overPlain(s + i, d + i, n - i);
}

} // namespace setrows
