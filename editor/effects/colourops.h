#pragma once

// Four-pixel forms of the per-pixel loops. Each lane does the same single
// precision operations as the scalar code (no fused multiply-add on this
// target), so the bytes are those of afx::eachPixel; the vector form only
// removes the per-pixel branches and divisions.

#include "editor/effects/afx.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace editor::vfx::fast {

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));
typedef char C16 __attribute__((vector_size(16)));

inline F4 splat(float v)
{
    return F4{v, v, v, v};
}
inline I4 splatI(int32_t v)
{
    return I4{v, v, v, v};
}
inline U4 splatU(uint32_t v)
{
    return U4{v, v, v, v};
}

// afx::clamp01: NaN to 0.
inline F4 clamp01(F4 v)
{
    const F4 zero = splat(0.f), one = splat(1.f);
    v = v >= zero ? v : zero;
    return v > one ? one : v;
}
// clamp01 where only the byte made from the value counts: maxps gives its
// second operand for NaN, so NaN still goes to 0; a zero may lose its sign,
// which no byte can show.
inline F4 unitForByte(F4 v)
{
    return __builtin_ia32_minps(__builtin_ia32_maxps(v, splat(0.f)), splat(1.f));
}
inline F4 vmax(F4 a, F4 b)
{
    return a < b ? b : a;
}
inline F4 vmin(F4 a, F4 b)
{
    return b < a ? b : a;
}
// |a| by clearing the sign bit, +0 for -0 as std::fabs gives it: one step
// where a choice between a and -a takes four.
inline F4 vabs(F4 a)
{
    return F4(I4(a) & splatI(0x7fffffff));
}
inline F4 luma(F4 r, F4 g, F4 b)
{
    return splat(0.2126f) * r + splat(0.7152f) * g + splat(0.0722f) * b;
}
inline F4 toFloat(I4 v)
{
    return __builtin_convertvector(v, F4);
}
// Truncation, for values that fit an int.
inline I4 toInt(F4 v)
{
    return __builtin_convertvector(v, I4);
}

// afx::modulo(x, y) for x in [0, (K + 1) y), K < 8, exactly as its loop: n is
// the count of thresholds k y (k = 1..K) at or below x.
template <int K = 7>
inline F4 moduloPositive(F4 x, float y)
{
    static_assert(K >= 1 && K < 8);
    // The thresholds rise with k, so n is their count: a true comparison
    // is -1. Without a blend, a subtraction a threshold beats a choice.
    I4 n = splatI(0);
    for (int k = 1; k <= K; ++k)
        n -= I4(x >= splat(float(k) * y));
    // Where n is 0, x - 0 y is x itself.
    return x - toFloat(n) * splat(y);
}

// Where the pixel function runs: the four lanes' columns and the row.
struct Spot
{
    I4 x;
    int y;
};

// One pixel word group to straight colour; alpha 0 lanes give NaN, never written.
inline void unpack(U4 p, F4 &fa, F4 &r, F4 &g, F4 &b)
{
    const I4 a = I4(p >> 24);
    fa = toFloat(a);
    const F4 inv = a < splatI(255) ? splat(1.f) / fa : splat(0.003921569f);
    r = toFloat(I4((p >> 16) & 255u)) * inv;
    g = toFloat(I4((p >> 8) & 255u)) * inv;
    b = toFloat(I4(p & 255u)) * inv;
}

inline I4 back(F4 c, F4 fa, I4 a)
{
    const I4 v = toInt(fa * unitForByte(c) + splat(0.5f));
    return v > a ? a : v;
}

inline U4 pack(U4 p, F4 fa, F4 r, F4 g, F4 b)
{
    const I4 a = I4(p >> 24);
    const U4 out = (U4(a) << 24) | (U4(back(r, fa, a)) << 16) | (U4(back(g, fa, a)) << 8) | U4(back(b, fa, a));
    return a == splatI(0) ? p : out;
}

// afx::packPremultiplied of each lane.
inline U4 packPremultiplied(F4 r, F4 g, F4 b, F4 a)
{
    const F4 ca = unitForByte(a), k = splat(255.f), half = splat(0.5f);
    const I4 A = toInt(ca * k + half);
    const auto ch = [&](F4 c) {
        const I4 v = toInt(unitForByte(c) * ca * k + half);
        return U4(v > A ? A : v);
    };
    return (U4(A) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

inline F4 sqrt4(F4 v)
{
    return __builtin_ia32_sqrtps(v);
}

// afx::hash01 of each lane: the noise passes' and painted skies' hash.
inline F4 hashUnit4(U4 u)
{
    u ^= u >> 16;
    u *= splatU(0x7feb352du);
    u ^= u >> 15;
    u *= splatU(0x846ca68bu);
    u ^= u >> 16;
    return toFloat(I4(u & 0xFFFFFFu)) * splat(1.f / 16777216.f);
}

// Where a pass reads and writes its words: in place, or, when the picture
// shares its pixels with another, from the shared pixels into a new buffer
// that replaces them at the end (one pass instead of a copy and a pass).
class Passage
{
public:
    explicit Passage(QImage &picture);
    ~Passage();
    Passage(const Passage &) = delete;
    Passage &operator=(const Passage &) = delete;

    bool ok() const { return m_dst != nullptr; }
    const uint32_t *from(int y) const { return reinterpret_cast<const uint32_t *>(m_src + m_stride * y); }
    uint32_t *to(int y) const { return reinterpret_cast<uint32_t *>(m_dst + m_stride * y); }

private:
    QImage &m_picture;
    QImage m_out;
    const uchar *m_src = nullptr;
    uchar *m_dst = nullptr;
    qsizetype m_stride = 0;
};

// While one lives, the passes started on this thread use the baseline
// instructions only, so tests can compare them with the wider ones.
class ScopedPlainVectors
{
public:
    ScopedPlainVectors();
    ~ScopedPlainVectors();
    ScopedPlainVectors(const ScopedPlainVectors &) = delete;
    ScopedPlainVectors &operator=(const ScopedPlainVectors &) = delete;
};

// While one lives, the passes started on this thread go no wider than AVX2,
// so tests can compare that form with the AVX-512 one.
class ScopedNarrowVectors
{
public:
    ScopedNarrowVectors();
    ~ScopedNarrowVectors();
    ScopedNarrowVectors(const ScopedNarrowVectors &) = delete;
    ScopedNarrowVectors &operator=(const ScopedNarrowVectors &) = delete;
};

// Whether the run's JORV_VECTORS setting lets passes take their AVX2 (or
// AVX-512) forms where the processor has them: "avx2" stops at AVX2, "sse"
// at the baseline. The scopes above narrow a thread further.
bool avx2Allowed();
bool avx512Allowed();

namespace detail {

// Whether this thread's passes may use the AVX2 form of the row loop.
bool wideRows();
// Whether they may use the AVX-512 form (sixteen words or eight doubles a
// vector) where an effect has one.
bool widestRows();

template <typename F>
__attribute__((always_inline)) inline void wordRow(const uint32_t *in, uint32_t *row, int w, int y, F &f, int from = 0)
{
    int x = from;
    // Whole groups load and store as one vector each.
    for (; x + 4 <= w; x += 4) {
        U4 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        const U4 out = f(p, Spot{I4{x, x + 1, x + 2, x + 3}, y});
        __builtin_memcpy(row + x, &out, sizeof out);
    }
    if (x < w) {
        uint32_t tail[4] = {0, 0, 0, 0};
        for (int i = x; i < w; ++i)
            tail[i - x] = in[i];
        U4 p;
        __builtin_memcpy(&p, tail, sizeof p);
        const U4 out = f(p, Spot{I4{x, x + 1, x + 2, x + 3}, y});
        __builtin_memcpy(tail, &out, sizeof out);
        for (int i = x; i < w; ++i)
            row[i] = tail[i - x];
    }
}

// The same loop with everything it calls inlined, once for the baseline and
// once with AVX2 encodings (blends, 32-bit multiplies). Neither enables fused
// multiply-add, so both give the same bytes.
template <typename F>
__attribute__((flatten)) void plainRow(const uint32_t *in, uint32_t *row, int w, int y, F &f)
{
    wordRow(in, row, w, y, f);
}

template <typename F>
__attribute__((target("avx2"), flatten)) void wideRow(const uint32_t *in, uint32_t *row, int w, int y, F &f)
{
    wordRow(in, row, w, y, f);
}

// f() with everything it calls inlined, for work beside the row loops.
template<typename F>
__attribute__((flatten)) void plainCall(F &f)
{
    f();
}

template<typename F>
__attribute__((target("avx2"), flatten)) void wideCall(F &f)
{
    f();
}

} // namespace detail

// f(p, spot) -> new words for every group of four words, the last group
// padded with transparent words that are not written back.
template <typename F>
void eachWord(QImage &picture, F f)
{
    const int w = picture.width();
    const Passage passage(picture);
    if (!passage.ok())
        return;
    const bool wide = detail::wideRows();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (wide)
                detail::wideRow(passage.from(y), passage.to(y), w, y, f);
            else
                detail::plainRow(passage.from(y), passage.to(y), w, y, f);
        }
    });
}

inline bool allOpaque(U4 p)
{
    const I4 full = I4(p >> 24) == splatI(255);
    return __builtin_ia32_pmovmskb128(C16(full)) == 0xFFFF;
}

// unpack and pack for four opaque words: the same sums with alpha 255, where
// the division is the constant and no byte can pass alpha.
inline void unpackOpaque(U4 p, F4 &r, F4 &g, F4 &b)
{
    const F4 inv = splat(0.003921569f);
    r = toFloat(I4((p >> 16) & 255u)) * inv;
    g = toFloat(I4((p >> 8) & 255u)) * inv;
    b = toFloat(I4(p & 255u)) * inv;
}

inline U4 packOpaque(F4 r, F4 g, F4 b)
{
    const F4 k = splat(255.f), half = splat(0.5f);
    const auto ch = [&](F4 c) { return U4(toInt(k * unitForByte(c) + half)); };
    return splatU(0xFF000000u) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

// afx::unpremultiply of each lane: alpha 0 gives black.
inline void unpackAll(U4 p, F4 &r, F4 &g, F4 &b)
{
    if (allOpaque(p)) {
        unpackOpaque(p, r, g, b);
        return;
    }
    F4 fa;
    unpack(p, fa, r, g, b);
    const auto clear = I4(p >> 24) == splatI(0);
    const F4 zero = splat(0.f);
    r = clear ? zero : r, g = clear ? zero : g, b = clear ? zero : b;
}

// pixel(r, g, b) on the straight colour of four words, written back as
// afx::eachPixel writes it.
template <typename F>
inline U4 pixelWords(U4 p, F pixel)
{
    F4 r, g, b;
    if (allOpaque(p)) {
        unpackOpaque(p, r, g, b);
        pixel(r, g, b);
        return packOpaque(r, g, b);
    }
    F4 fa;
    unpack(p, fa, r, g, b);
    pixel(r, g, b);
    return pack(p, fa, r, g, b);
}

// afx::eachPixel with pixel(r, g, b, spot) on four pixels at a time.
template <typename F>
void eachPixel(QImage &picture, F pixel)
{
    eachWord(picture,
             [&](U4 p, const Spot &at) { return pixelWords(p, [&](F4 &r, F4 &g, F4 &b) { pixel(r, g, b, at); }); });
}

// The afx::rgbToHsv of each lane.
inline void rgbToHsv(F4 r, F4 g, F4 b, F4 &h, F4 &s, F4 &v)
{
    const F4 mx = vmax(vmax(r, g), b), mn = vmin(vmin(r, g), b);
    const F4 d = mx - mn;
    v = mx;
    s = mx > splat(1e-6f) ? d / mx : splat(0.f);
    // Lanes with d < 1e-6 take hue 0; the division there is never used.
    const F4 dd = vmax(d, splat(1e-6f));
    // One division a lane: the numerator and offset of the lane's own case.
    const auto isR = mx == r, isG = mx == g;
    const F4 num = isR ? g - b : (isG ? b - r : r - g);
    const F4 off = isR ? splat(6.f) : (isG ? splat(2.f) : splat(4.f));
    const F4 q = num / dd + off;
    // modulo(q, 6) of the red lanes: 6 off from 6 on, else 0 off, which keeps q.
    h = splat(60.f) * (q - ((isR & (q >= splat(6.f))) ? splat(6.f) : splat(0.f)));
    h = d < splat(1e-6f) ? splat(0.f) : h;
}

// afx::hsvToRgb for hues already in [0, 360).
inline void hsvToRgbWrapped(F4 h, F4 s, F4 v, F4 &r, F4 &g, F4 &b)
{
    // modulo(modulo(h, 360) + 360, 360) of a hue in [0, 360); the sum may round to 720.
    const F4 hh = moduloPositive<2>(h + splat(360.f), 360.f);
    const F4 C = s * v;
    const F4 X = C * (splat(1.f) - vabs(moduloPositive<3>(hh / splat(60.f), 2.f) - splat(1.f)));
    const F4 zero = splat(0.f);
    const auto pick = [&](F4 c0, F4 c1, F4 c2, F4 c3, F4 c4, F4 c5) {
        return hh < splat(60.f) ? c0
            : hh < splat(120.f) ? c1
            : hh < splat(180.f) ? c2
            : hh < splat(240.f) ? c3
            : hh < splat(300.f) ? c4
                                : c5;
    };
    const F4 m = v - C;
    r = pick(C, X, zero, zero, X, C) + m;
    g = pick(X, C, C, X, zero, zero) + m;
    b = pick(zero, zero, X, C, C, X) + m;
}

// A per-channel table: out[a * 256 + v] is the byte that eachPixel writes
// for channel byte v of a pixel with alpha a under one curve.
using ChannelTable = std::array<uint8_t, 256 * 256>;

// The table of a curve, built once per key and kept for the next calls with
// the same key (a few recent keys are kept; safe from any thread).
template <typename Curve>
std::shared_ptr<const ChannelTable> channelTable(const char *kind, const std::array<float, 6> &key, Curve curve)
{
    struct Entry
    {
        const char *kind;
        std::array<float, 6> key;
        std::shared_ptr<const ChannelTable> table;
    };
    constexpr size_t kKept = 8;
    static std::mutex lock;
    static std::array<Entry, kKept> kept{};
    static size_t next = 0;
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (const Entry &e : kept)
            if (e.table && e.kind == kind && __builtin_memcmp(e.key.data(), key.data(), sizeof(float) * 6) == 0)
                return e.table;
    }
    auto table = std::make_shared<ChannelTable>();
    uint8_t *t = table->data();
    for (int v = 0; v < 256; ++v)
        t[v] = 0;
    afx::inBands(256, [&](int a0, int a1) {
        for (int a = std::max(a0, 1); a < a1; ++a) {
            const float inv = a < 255 ? 1.f / float(a) : 0.003921569f;
            const float fa = float(a);
            uint8_t *out = t + a * 256;
            for (int v = 0; v < 256; ++v) {
                const uint32_t q = uint32_t(fa * afx::clamp01(curve(float(v) * inv)) + 0.5f);
                out[v] = uint8_t(q > uint32_t(a) ? uint32_t(a) : q);
            }
        }
    });
    const std::lock_guard<std::mutex> guard(lock);
    kept[next] = Entry{kind, key, table};
    next = (next + 1) % kKept;
    return table;
}

// Every visible pixel's three channels through the table, or red, green
// and blue each through its own.
void applyChannelTable(QImage &picture, const ChannelTable &table);
void applyChannelTables(QImage &picture, const ChannelTable &red, const ChannelTable &green, const ChannelTable &blue);

// Opaque words from in to row (which may be in) in groups (of sixteen with
// byte permutes, eight or thirty-two with AVX2, else four), each channel byte
// through its own 256-byte table, up to the first group with any other alpha
// and at most n words; the words done.
using ChannelRun = int (*)(const uint32_t *in, uint32_t *row, int n, const uint8_t *red, const uint8_t *green,
                           const uint8_t *blue);
// The form of the channel run this thread's passes take, picked before a
// pass goes into bands (the vector scopes above are the calling thread's).
ChannelRun opaqueChannelRunHere();

} // namespace editor::vfx::fast
