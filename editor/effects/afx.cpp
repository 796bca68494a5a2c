#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"

#include "common/smoothscale.h"

#include "common/bands.h"

#include <QColorSpace>
#include <QPainter>
#include <QThread>

#include <immintrin.h>

#include <vector>

namespace editor::afx {

namespace {

constexpr int kMinRowsForPool = 64;
constexpr int kMaxBands = 16;
constexpr int kBandsPerThread = 2;

inline uint32_t *line(QImage &img, int y) { return reinterpret_cast<uint32_t *>(img.bits() + img.bytesPerLine() * y); }

// n / d floored for the sums of a box of d bytes: with m = 2^24 / d + 1,
// n m >> 24 is exact while 255 d d < 2^24 (n <= 255 d), that is d <= 256,
// and n m stays below 2^32.
//
// For the narrow boxes a 16-bit high product gives the same: with
// M = ceil(2^16 / d) = (2^16 + e) / d, n M >> 16 is n / d floored while
// n e < 2^16, which holds for every n <= 255 d when 255 d e < 2^16 (m16 is
// then M, else 0).
struct ShiftDivider
{
    uint32_t m;
    uint16_t m16;
    explicit ShiftDivider(uint32_t d)
        : m((uint32_t(1) << 24) / d + 1),
          m16(boxMeanMultiplier(d))
    {
    }
    uint32_t operator()(uint32_t n) const { return (n * m) >> 24; }
};
constexpr uint32_t kMaxShiftDivisor = 256;

struct PlainDivider
{
    uint32_t d;
    explicit PlainDivider(uint32_t divisor)
        : d(divisor)
    {
    }
    uint32_t operator()(uint32_t n) const { return n / d; }
};

// One horizontal running box over a row of n words, edge words repeated.
template <typename Div>
void boxRow(const uint32_t *src, uint32_t *dst, int n, int box, const Div &div)
{
    const auto at = [&](int j) { return src[std::clamp(j, 0, n - 1)]; };
    uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int j = -box; j <= box; ++j) {
        const uint32_t p = at(j);
        sa += p >> 24;
        sr += (p >> 16) & 255;
        sg += (p >> 8) & 255;
        sb += p & 255;
    }
    const auto step = [&](int j, uint32_t in, uint32_t out) {
        dst[j] = (div(sa) << 24) | (div(sr) << 16) | (div(sg) << 8) | div(sb);
        sa += (in >> 24) - (out >> 24);
        sr += ((in >> 16) & 255) - ((out >> 16) & 255);
        sg += ((in >> 8) & 255) - ((out >> 8) & 255);
        sb += (in & 255) - (out & 255);
    };
    // Words whose box reaches past neither edge read the row directly.
    const int first = std::min(box, n), last = std::max(first, n - box - 1);
    int j = 0;
    for (; j < first; ++j)
        step(j, at(j + box + 1), at(j - box));
    for (; j < last; ++j)
        step(j, src[j + box + 1], src[j - box]);
    for (; j < n; ++j)
        step(j, at(j + box + 1), at(j - box));
}

#define AFX_WIDE __attribute__((target("avx2")))

AFX_WIDE [[gnu::always_inline]] inline __m128i wordLanes(uint32_t p)
{
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(p)));
}

// The mean word of sums, then the box moved on by one word.
AFX_WIDE [[gnu::always_inline]] inline void wideStep(__m128i &sums, __m128i m, uint32_t *dst, uint32_t in, uint32_t out)
{
    const __m128i q = _mm_srli_epi32(_mm_mullo_epi32(sums, m), 24);
    *dst = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(q, q), q)));
    sums = _mm_sub_epi32(_mm_add_epi32(sums, wordLanes(in)), wordLanes(out));
}

// boxRow with the four channel sums as the lanes of one register.
AFX_WIDE void boxRowWide(const uint32_t *src, uint32_t *dst, int n, int box, const ShiftDivider &div)
{
    const auto at = [&](int j) { return src[std::clamp(j, 0, n - 1)]; };
    const __m128i m = _mm_set1_epi32(int(div.m));
    __m128i sums = _mm_setzero_si128();
    for (int j = -box; j <= box; ++j)
        sums = _mm_add_epi32(sums, wordLanes(at(j)));
    const int first = std::min(box, n), last = std::max(first, n - box - 1);
    int j = 0;
    for (; j < first; ++j)
        wideStep(sums, m, dst + j, at(j + box + 1), at(j - box));
    for (; j < last; ++j)
        wideStep(sums, m, dst + j, src[j + box + 1], src[j - box]);
    for (; j < n; ++j)
        wideStep(sums, m, dst + j, at(j + box + 1), at(j - box));
}

// Blue and red, green and alpha of a word, two to a 32-bit word's 16-bit
// fields: a box's sums of them (at most 255 times 255 plus one word) never
// carry from one field into the next.
constexpr uint32_t kFields = 0x00FF00FFu;

// Four and eight words: the baseline's and AVX2's vectors, passed only
// between functions inlined into their row loops.
#pragma GCC diagnostic ignored "-Wpsabi"
using Words4 = vfx::fast::U4;
typedef uint32_t Words8 __attribute__((vector_size(32)));

template <typename U>
[[gnu::always_inline]] inline U loadWords(const uint32_t *p)
{
    U v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename U>
[[gnu::always_inline]] inline void storeWords(uint32_t *p, U v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// Each 16-bit field of a times m, the high half.
inline Words4 highProducts(Words4 a, uint16_t m)
{
    return Words4(_mm_mulhi_epu16(__m128i(a), _mm_set1_epi16(short(m))));
}
AFX_WIDE inline Words8 highProducts(Words8 a, uint16_t m)
{
    return Words8(_mm256_mulhi_epu16(__m256i(a), _mm256_set1_epi16(short(m))));
}

// The mean words of paired sums (see kFields), as ShiftDivider gives each:
// both fields of a sum in one 16-bit product where the box allows.
template <typename U>
[[gnu::always_inline]] inline U meanWords(U br, U ga, const ShiftDivider &div)
{
    if (div.m16)
        return highProducts(br, div.m16) | highProducts(ga, div.m16) << 8;
    const uint32_t m = div.m;
    const U low = U{} + 0xFFFFu;
    const U b = ((br & low) * m) >> 24, r = ((br >> 16) * m) >> 24;
    const U g = ((ga & low) * m) >> 24, a = ((ga >> 16) * m) >> 24;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The vertical step over a vector of columns at a time, the sums paired as
// above: the mean words of the sums out, then row in added and row out taken
// away. Returns the columns done.
template <typename U>
[[gnu::always_inline]] inline int columnSteps(uint32_t *sumBR, uint32_t *sumGA, uint32_t *d, const uint32_t *in,
                                              const uint32_t *out, int w, const ShiftDivider &div)
{
    constexpr int n = int(sizeof(U) / 4);
    int x = 0;
    for (; x + n <= w; x += n) {
        const U br = loadWords<U>(sumBR + x), ga = loadWords<U>(sumGA + x);
        storeWords(d + x, meanWords(br, ga, div));
        const U p = loadWords<U>(in + x), q = loadWords<U>(out + x);
        storeWords(sumBR + x, br + (p & kFields) - (q & kFields));
        storeWords(sumGA + x, ga + ((p >> 8) & kFields) - ((q >> 8) & kFields));
    }
    return x;
}

AFX_WIDE int columnStepWide(uint32_t *sumBR, uint32_t *sumGA, uint32_t *d, const uint32_t *in, const uint32_t *out,
                            int w, const ShiftDivider &div)
{
    return columnSteps<Words8>(sumBR, sumGA, d, in, out, w, div);
}

int columnStepFour(uint32_t *sumBR, uint32_t *sumGA, uint32_t *d, const uint32_t *in, const uint32_t *out, int w,
                   const ShiftDivider &div)
{
    return columnSteps<Words4>(sumBR, sumGA, d, in, out, w, div);
}

// Boxes up to this wide sum their words directly, eight words at a time.
constexpr int kMaxDirectBox = 3;

// The mean word of word j of a row, its box summed word by word (edge words repeated).
inline uint32_t boxWordAt(const uint32_t *src, int n, int j, int box, const ShiftDivider &div)
{
    uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int k = j - box; k <= j + box; ++k) {
        const uint32_t p = src[std::clamp(k, 0, n - 1)];
        sa += p >> 24;
        sr += (p >> 16) & 255;
        sg += (p >> 8) & 255;
        sb += p & 255;
    }
    return (div(sa) << 24) | (div(sr) << 16) | (div(sg) << 8) | div(sb);
}

// A horizontal box of at most kMaxDirectBox over a row, a vector of words
// at a time: blue and red, green and alpha summed two to a 32-bit lane (sums
// stay below 2^16, so no field carries into the next).
template <typename U>
[[gnu::always_inline]] inline void boxRowDirectly(const uint32_t *src, uint32_t *dst, int n, int box,
                                                  const ShiftDivider &div)
{
    constexpr int lanes = int(sizeof(U) / 4);
    int j = 0;
    for (; j < std::min(box, n); ++j)
        dst[j] = boxWordAt(src, n, j, box, div);
    for (; j + lanes + box <= n; j += lanes) {
        U br = U{}, ga = U{};
        for (int k = -box; k <= box; ++k) {
            const U v = loadWords<U>(src + j + k);
            br += v & kFields;
            ga += (v >> 8) & kFields;
        }
        storeWords(dst + j, meanWords(br, ga, div));
    }
    for (; j < n; ++j)
        dst[j] = boxWordAt(src, n, j, box, div);
}

AFX_WIDE void boxRowDirect(const uint32_t *src, uint32_t *dst, int n, int box, const ShiftDivider &div)
{
    boxRowDirectly<Words8>(src, dst, n, box, div);
}

void boxRowDirectFour(const uint32_t *src, uint32_t *dst, int n, int box, const ShiftDivider &div)
{
    boxRowDirectly<Words4>(src, dst, n, box, div);
}

// One pass of the blur, fed a row at a time: its input rows (edge rows
// repeated) boxed horizontally into a ring of 2 box + 2 rows, then the ring
// boxed vertically by running column sums, so every load is along a row.
// The first pass reads the source; each later one asks the pass before for
// its rows as it needs them, so no whole picture lies between passes.
// The vector form of a blur pass: none (every sum apart), four words a
// vector with the baseline instructions, or eight with AVX2.
enum class BoxForm { Plain, Four, Eight };

template <typename Div, BoxForm Form>
class BoxStage
{
public:
    // buffer holds (2 box + 2) W + 5 W words.
    BoxStage(int w, int h, int box, const Div &div, uint32_t *buffer)
        : m_w(w),
          m_h(h),
          m_box(box),
          m_ringRows(2 * box + 2),
          m_div(div),
          m_ring(buffer)
    {
        m_sums = m_ring + size_t(m_ringRows) * size_t(w);
        m_held = m_sums + 4 * size_t(w);
    }
    void readFrom(const uchar *bits, qsizetype stride) { m_bits = bits, m_stride = stride; }
    void readFrom(BoxStage *previous) { m_previous = previous; }

    // Output row y, rows asked for in rising order; valid until the next call.
    const uint32_t *output(int y)
    {
        if (m_next < 0)
            start(y);
        while (m_heldRow < y) {
            produce(m_held);
            m_heldRow = m_next - 1;
        }
        return m_held;
    }
    void start(int y)
    {
        m_base = y - m_box - 1;
        m_made = m_base;
        m_next = y;
        const size_t W = size_t(m_w);
        uint32_t *sa = m_sums, *sr = sa + W, *sg = sr + W, *sb = sg + W;
        std::fill(sa, sa + 4 * W, 0u);
        for (int j = y - m_box; j <= y + m_box; ++j) {
            const uint32_t *r = boxed(j);
            for (size_t x = 0; x < W; ++x) {
                if constexpr (Form != BoxForm::Plain) {
                    // Paired sums (see kFields) in sa and sr.
                    sa[x] += r[x] & kFields;
                    sr[x] += (r[x] >> 8) & kFields;
                } else {
                    sa[x] += r[x] >> 24;
                    sr[x] += (r[x] >> 16) & 255;
                    sg[x] += (r[x] >> 8) & 255;
                    sb[x] += r[x] & 255;
                }
            }
        }
    }
    // Writes the next output row to d and moves the sums on by a row.
    void produce(uint32_t *d)
    {
        const uint32_t *in = boxed(m_next + m_box + 1);
        const uint32_t *out = boxed(m_next - m_box);
        ++m_next;
        const int W = m_w;
        const Div &div = m_div;
        uint32_t *sa = m_sums, *sr = sa + W, *sg = sr + W, *sb = sg + W;
        if constexpr (Form != BoxForm::Plain) {
            const int done = Form == BoxForm::Eight ? columnStepWide(sa, sr, d, in, out, W, div)
                                                    : columnStepFour(sa, sr, d, in, out, W, div);
            for (int x = done; x < W; ++x) {
                d[x] = (div(sr[x] >> 16) << 24) | (div(sa[x] >> 16) << 16) | (div(sr[x] & 0xFFFF) << 8)
                    | div(sa[x] & 0xFFFF);
                sa[x] = sa[x] + (in[x] & kFields) - (out[x] & kFields);
                sr[x] = sr[x] + ((in[x] >> 8) & kFields) - ((out[x] >> 8) & kFields);
            }
        } else {
            for (int x = 0; x < W; ++x) {
                d[x] = (div(sa[x]) << 24) | (div(sr[x]) << 16) | (div(sg[x]) << 8) | div(sb[x]);
                const uint32_t p = in[x], q = out[x];
                sa[x] += (p >> 24) - (q >> 24);
                sr[x] += ((p >> 16) & 255) - ((q >> 16) & 255);
                sg[x] += ((p >> 8) & 255) - ((q >> 8) & 255);
                sb[x] += (p & 255) - (q & 255);
            }
        }
    }

private:
    const uint32_t *input(int j)
    {
        const int c = std::clamp(j, 0, m_h - 1);
        if (m_previous)
            return m_previous->output(c);
        return reinterpret_cast<const uint32_t *>(m_bits + m_stride * c);
    }
    uint32_t *slot(int j) { return m_ring + size_t((j - m_base) % m_ringRows) * size_t(m_w); }
    // Input row j boxed horizontally, made when first asked for.
    const uint32_t *boxed(int j)
    {
        while (m_made < j) {
            ++m_made;
            const uint32_t *s = input(m_made);
            if constexpr (Form == BoxForm::Plain)
                boxRow(s, slot(m_made), m_w, m_box, m_div);
            else if (m_box <= kMaxDirectBox && Form == BoxForm::Eight)
                boxRowDirect(s, slot(m_made), m_w, m_box, m_div);
            else if (m_box <= kMaxDirectBox)
                boxRowDirectFour(s, slot(m_made), m_w, m_box, m_div);
            else if (Form == BoxForm::Eight)
                boxRowWide(s, slot(m_made), m_w, m_box, m_div);
            else
                boxRow(s, slot(m_made), m_w, m_box, m_div);
        }
        return slot(j);
    }

    int m_w, m_h, m_box, m_ringRows;
    const Div &m_div;
    uint32_t *m_ring, *m_sums, *m_held;
    const uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    BoxStage *m_previous = nullptr;
    int m_base = 0, m_made = 0, m_next = -1, m_heldRow = -1;
};

// Rows [y0, y1) of the three-pass blur of from into to.
template <typename Div, BoxForm Form>
void blurBand(const QImage &from, uchar *to, qsizetype toStride, int y0, int y1, int box, const Div &div)
{
    const int W = from.width(), H = from.height();
    const size_t words = (size_t(2 * box + 2) + 5) * size_t(W);
    thread_local std::vector<uint32_t> t_buffer;
    if (t_buffer.size() < 3 * words)
        t_buffer.resize(3 * words);
    BoxStage<Div, Form> first(W, H, box, div, t_buffer.data()), second(W, H, box, div, t_buffer.data() + words),
        third(W, H, box, div, t_buffer.data() + 2 * words);
    first.readFrom(from.constBits(), from.bytesPerLine());
    second.readFrom(&first);
    third.readFrom(&second);
    third.start(y0);
    for (int y = y0; y < y1; ++y)
        third.produce(reinterpret_cast<uint32_t *>(to + toStride * y));
}

thread_local int t_fixedBands = 0;

} // namespace

uint16_t boxMeanMultiplier(uint32_t d)
{
    if (d < 2)
        return 0;
    const uint64_t M = ((uint64_t(1) << 16) + d - 1) / d, e = M * d - (uint64_t(1) << 16);
    return 255 * d * e < (uint64_t(1) << 16) ? uint16_t(M) : 0;
}

int bandCount()
{
    if (t_fixedBands > 0)
        return t_fixedBands;
    return std::clamp(QThread::idealThreadCount(), 1, kMaxBands);
}

ScopedBandCount::ScopedBandCount(int count)
    : m_previous(t_fixedBands)
{
    t_fixedBands = std::clamp(count, 1, kMaxBands);
}

ScopedBandCount::~ScopedBandCount()
{
    t_fixedBands = m_previous;
}

namespace {

void inBandsOf(int count, int bands, const std::function<void(int, int)> &band)
{
    if (count < kMinRowsForPool) {
        band(0, std::max(count, 0));
        return;
    }
    bands::run(count, bands, band);
}

} // namespace

void inBands(int count, const std::function<void(int, int)> &band)
{
    inBandsOf(count, bandCount(), band);
}

void inFineBands(int count, const std::function<void(int, int)> &band)
{
    // A fixed count stays exact for the tests that set one.
    inBandsOf(count, t_fixedBands > 0 ? t_fixedBands : bandCount() * kBandsPerThread, band);
}

uint32_t packPremultiplied(float r, float g, float b, float a)
{
    const float ca = clamp01(a);
    const uint32_t A = uint32_t(ca * 255.f + 0.5f);
    auto ch = [&](float c) {
        const uint32_t v = uint32_t(clamp01(c) * ca * 255.f + 0.5f);
        return v > A ? A : v;
    };
    return (A << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

uint32_t hash32(uint32_t u)
{
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    return u;
}

float hash01(uint32_t u)
{
    return float(hash32(u) & 0xFFFFFFu) * (1.f / 16777216.f);
}

float valueNoise(float x, float y)
{
    const float flx = std::floor(x), fly = std::floor(y);
    // Far-off or non-finite coordinates would overflow the int conversion.
    const int ix = std::isfinite(flx) && std::fabs(flx) < 2e9f ? int(flx) : 0;
    const int iy = std::isfinite(fly) && std::fabs(fly) < 2e9f ? int(fly) : 0;
    const float fx = std::isfinite(x) ? x - flx : 0.f, fy = std::isfinite(y) ? y - fly : 0.f;
    constexpr uint32_t P = 73856093u, Q = 19349663u;
    const uint32_t A = uint32_t(ix) * P, B = uint32_t(iy) * Q;
    const float c00 = hash01(A ^ B), c10 = hash01((A + P) ^ B);
    const float c01 = hash01(A ^ (B + Q)), c11 = hash01((A + P) ^ (B + Q));
    const float sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
    const float top = c00 + (c10 - c00) * sx;
    const float bottom = c01 + (c11 - c01) * sx;
    return top + (bottom - top) * sy;
}

float fbm(float x, float y, int octaves)
{
    float sum = 0, total = 0, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y) * amplitude;
        y = y * 2.03f + 9.7f;
        x = x * 2.03f + 17.1f;
        total += amplitude;
        amplitude *= 0.5f;
    }
    return total > 0 ? sum / total : 0.f;
}

void addBloom(QImage &picture, float amount, float threshold, double scale, unsigned tint)
{
    if (!(amount > 0) || picture.isNull())
        return;
    const int W = picture.width(), H = picture.height();
    QImage small = picture.scaled(std::max(1, W / 4), std::max(1, H / 4), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const float tr = float((tint >> 16) & 255) / 255.f, tg = float((tint >> 8) & 255) / 255.f,
                tb = float(tint & 255) / 255.f;
    const float span = std::max(1.f - threshold, 1e-4f);
    eachPixel(small, [&](int, int, float &r, float &g, float &b) {
        const float m = clamp01((luma(r, g, b) - threshold) / span);
        const float w = m * m * (3.f - 2.f * m);
        r *= w * tr, g *= w * tg, b *= w * tb;
    });
    small = blurred(small, std::max(2, int(10 * scale)));
    const QImage glow = smoothScaled(small, QSize(W, H));
    // The glow a channel level adds depends only on the level.
    uint32_t lift[256];
    for (int level = 0; level < 256; ++level)
        lift[level] = uint32_t(float(level) * amount * 1.6f);
    picture.bits();
    inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = line(picture, y);
            const auto *g = reinterpret_cast<const uint32_t *>(glow.constScanLine(y));
            for (int x = 0; x < W; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                uint32_t out = a << 24;
                for (int sh = 0; sh <= 16; sh += 8) {
                    const uint32_t c = ((p >> sh) & 255) + lift[(g[x] >> sh) & 255];
                    out |= std::min(a, c) << sh;
                }
                row[x] = out;
            }
        }
    });
}

namespace {

// The four levels of a word as floats, blue in the lowest lane.
inline __m128 wordLevels(uint32_t word)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero));
}

// packStraight on the colour lanes of straight: each lane takes the same
// steps, and fa * clamp01(c) + 0.5 never truncates above a.
inline uint32_t packLanes(uint32_t a, __m128 straight)
{
    const __m128 c = _mm_min_ps(_mm_max_ps(straight, _mm_setzero_ps()), _mm_set1_ps(1.f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(float(a)), c), _mm_set1_ps(0.5f)));
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v)));
    return (a << 24) | (packed & 0xFFFFFFu);
}

// addGrain's step on one pixel of a row whose hashes start at base.
inline uint32_t grainedPixel(uint32_t p, uint32_t base, int x, float strength)
{
    const uint32_t a = p >> 24;
    if (a == 0)
        return p;
    float r, g, b;
    unpremultiply(p, r, g, b);
    const uint32_t h = hash32(base + uint32_t(x) * 1973u);
    const float n = float(h & 0xFFFFFFu) * (1.f / 16777216.f);
    const float delta = (1.f - std::fabs(luma(r, g, b) - 0.5f)) * (n - 0.5f) * strength;
    const float inv = a < 255 ? 1.f / float(a) : 0.003921569f;
    const __m128 straight = _mm_mul_ps(wordLevels(p), _mm_set1_ps(inv));
    return packLanes(a, _mm_add_ps(straight, _mm_set1_ps(delta)));
}

// The centre of a picture, the step from distance to darkening and each
// column's squared distance across from the centre.
struct VignetteShape
{
    explicit VignetteShape(const QImage &picture)
        : cx(picture.width() * 0.5f)
        , cy(picture.height() * 0.5f)
        , k(1.f / std::max(std::sqrt(cx * cx + cy * cy), 1e-6f))
        , across(static_cast<size_t>(std::max(0, picture.width())))
    {
        for (int x = 0; x < picture.width(); ++x)
            across[size_t(x)] = (x - cx) * (x - cx);
    }
    float cx, cy, k;
    std::vector<float> across;
};

// addVignette's step on one pixel, across + down its squared distance from the centre.
inline uint32_t vignettedPixel(uint32_t p, float across, float down, float k, float amount)
{
    const uint32_t a = p >> 24;
    if (a == 0)
        return p;
    const float d = std::sqrt(across + down) * k;
    const float t = clamp01((d - 0.35f) / 0.69999993f);
    const float f = 1.f - t * t * (3.f - 2.f * t) * amount;
    if (f == 1.f) {
        // Unpremultiplying and packing back at factor 1 only caps each
        // channel at the alpha.
        return (a << 24) | (std::min((p >> 16) & 255, a) << 16) | (std::min((p >> 8) & 255, a) << 8)
            | std::min(p & 255, a);
    }
    const float inv = a < 255 ? 1.f / float(a) : 0.003921569f;
    const __m128 straight = _mm_mul_ps(wordLevels(p), _mm_set1_ps(inv));
    return packLanes(a, _mm_mul_ps(straight, _mm_set1_ps(f)));
}

} // namespace

void addGrain(QImage &picture, float amount, double t)
{
    if (!(amount > 0) || !std::isfinite(t))
        return;
    const uint32_t seed = uint32_t(std::lround(t * 30));
    const float strength = amount * 0.18f;
    const int W = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const uint32_t base = uint32_t(y) * 9277u + seed * 26699u;
            for (int x = 0; x < W; ++x)
                row[x] = grainedPixel(row[x], base, x, strength);
        }
    });
}

void addVignette(QImage &picture, float amount)
{
    if (!(amount > 0))
        return;
    const int W = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    const VignetteShape shape(picture);
    const float cy = shape.cy, k = shape.k;
    const std::vector<float> &across = shape.across;
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const float down = (y - cy) * (y - cy);
            for (int x = 0; x < W; ++x)
                row[x] = vignettedPixel(row[x], across[size_t(x)], down, k, amount);
        }
    });
}

namespace {

AFX_WIDE [[gnu::always_inline]] inline __m256 wideLevels(__m256i words, int shift)
{
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(words, shift), _mm256_set1_epi32(255)));
}

AFX_WIDE [[gnu::always_inline]] inline __m256i opaqueLevel(__m256 c)
{
    c = _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), _mm256_set1_ps(1.f));
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(255.f), c), _mm256_set1_ps(0.5f)));
}

// packLanes on eight opaque pixels, a channel to a register.
AFX_WIDE [[gnu::always_inline]] inline __m256i packOpaque8(__m256 r, __m256 g, __m256 b)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(int(0xff000000u)), _mm256_slli_epi32(opaqueLevel(r), 16)),
                           _mm256_or_si256(_mm256_slli_epi32(opaqueLevel(g), 8), opaqueLevel(b)));
}

// The vignette and the grain on eight opaque pixels from x on, each lane
// taking addVignette's and addGrain's float steps.
AFX_WIDE void vignetteAndGrain8(uint32_t *row, int x, const float *across, float down, float k, float vignette,
                                uint32_t base, float strength)
{
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x));
    const __m256 inv = _mm256_set1_ps(0.003921569f), one = _mm256_set1_ps(1.f);
    {
        const __m256 d = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_loadu_ps(across + x), _mm256_set1_ps(down))),
                                       _mm256_set1_ps(k));
        __m256 t = _mm256_div_ps(_mm256_sub_ps(d, _mm256_set1_ps(0.35f)), _mm256_set1_ps(0.69999993f));
        t = _mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), one);
        const __m256 f =
            _mm256_sub_ps(one,
                          _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(t, t),
                                                      _mm256_sub_ps(_mm256_set1_ps(3.f),
                                                                    _mm256_mul_ps(_mm256_set1_ps(2.f), t))),
                                        _mm256_set1_ps(vignette)));
        // At a factor of 1 an opaque pixel stays as it is.
        const __m256i same = _mm256_castps_si256(_mm256_cmp_ps(f, one, _CMP_EQ_OQ));
        const __m256i scaled = packOpaque8(_mm256_mul_ps(_mm256_mul_ps(wideLevels(p, 16), inv), f),
                                           _mm256_mul_ps(_mm256_mul_ps(wideLevels(p, 8), inv), f),
                                           _mm256_mul_ps(_mm256_mul_ps(wideLevels(p, 0), inv), f));
        p = _mm256_blendv_epi8(scaled, p, same);
    }
    {
        __m256i h = _mm256_add_epi32(_mm256_set1_epi32(int(base)),
                                     _mm256_mullo_epi32(_mm256_add_epi32(_mm256_set1_epi32(x),
                                                                         _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
                                                        _mm256_set1_epi32(1973)));
        h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
        h = _mm256_mullo_epi32(h, _mm256_set1_epi32(0x7feb352d));
        h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
        h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int(0x846ca68bu)));
        h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
        const __m256 n = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(h, _mm256_set1_epi32(0xFFFFFF))),
                                       _mm256_set1_ps(1.f / 16777216.f));
        const __m256 r = _mm256_mul_ps(wideLevels(p, 16), inv), g = _mm256_mul_ps(wideLevels(p, 8), inv),
                     b = _mm256_mul_ps(wideLevels(p, 0), inv);
        const __m256 l = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), r),
                                                     _mm256_mul_ps(_mm256_set1_ps(0.7152f), g)),
                                       _mm256_mul_ps(_mm256_set1_ps(0.0722f), b));
        const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
        const __m256 delta =
            _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one,
                                                      _mm256_and_ps(_mm256_sub_ps(l, _mm256_set1_ps(0.5f)), magnitude)),
                                        _mm256_sub_ps(n, _mm256_set1_ps(0.5f))),
                          _mm256_set1_ps(strength));
        p = packOpaque8(_mm256_add_ps(r, delta), _mm256_add_ps(g, delta), _mm256_add_ps(b, delta));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + x), p);
}

} // namespace

void addVignetteAndGrain(QImage &picture, float vignette, float grain, double t)
{
    const bool grains = grain > 0 && std::isfinite(t), vignettes = vignette > 0;
    if (!grains || !vignettes || !(__builtin_cpu_supports("avx2") && vfx::fast::avx2Allowed())) {
        addVignette(picture, vignette);
        addGrain(picture, grain, t);
        return;
    }
    const int W = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    const VignetteShape shape(picture);
    const float cy = shape.cy, k = shape.k;
    const std::vector<float> &across = shape.across;
    const uint32_t seed = uint32_t(std::lround(t * 30));
    const float strength = grain * 0.18f;
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const float down = (y - cy) * (y - cy);
            const uint32_t base = uint32_t(y) * 9277u + seed * 26699u;
            int x = 0;
            for (; x + 8 <= W; x += 8) {
                bool opaque = true;
                for (int j = x; j < x + 8; ++j)
                    opaque &= (row[j] >> 24) == 255;
                if (opaque) {
                    vignetteAndGrain8(row, x, across.data(), down, k, vignette, base, strength);
                    continue;
                }
                for (int j = x; j < x + 8; ++j)
                    row[j] =
                        grainedPixel(vignettedPixel(row[j], across[size_t(j)], down, k, vignette), base, j, strength);
            }
            for (; x < W; ++x)
                row[x] = grainedPixel(vignettedPixel(row[x], across[size_t(x)], down, k, vignette), base, x, strength);
        }
    });
}

QImage blurred(const QImage &source, int radius)
{
    QImage out;
    blurredInto(source, radius, out);
    return out;
}

void blurredInto(const QImage &source, int radius, QImage &out)
{
    const QImage in = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = in.width(), H = in.height();
    if (W == 0 || H == 0) {
        out = in;
        return;
    }
    const int box = std::max(1, std::max(1, radius) / 2);
    const uint32_t d = uint32_t(2 * box + 1);
    const bool shifted = d <= kMaxShiftDivisor;
    const bool wide = shifted && vfx::fast::detail::wideRows();
    const ShiftDivider shift(shifted ? d : 1);
    const PlainDivider plain(d);
    if (out.size() != in.size() || out.format() != QImage::Format_ARGB32_Premultiplied || !out.isDetached()
        || out.constBits() == in.constBits())
        out = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    if (!bits)
        return;
    const qsizetype stride = out.bytesPerLine();
    inBands(H, [&](int y0, int y1) {
        if (wide)
            blurBand<ShiftDivider, BoxForm::Eight>(in, bits, stride, y0, y1, box, shift);
        else if (shifted)
            blurBand<ShiftDivider, BoxForm::Four>(in, bits, stride, y0, y1, box, shift);
        else
            blurBand<PlainDivider, BoxForm::Plain>(in, bits, stride, y0, y1, box, plain);
    });
}

QImage smoothScaled(const QImage &source, QSize size)
{
    QImage out = SmoothScale::scaled(source, size);
    if (!out.isNull() && out.colorSpace() != source.colorSpace())
        out.setColorSpace(source.colorSpace());
    return out;
}

void drawBehind(QImage &picture, const QImage &background)
{
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.drawImage(0, 0, background);
}

} // namespace editor::afx
