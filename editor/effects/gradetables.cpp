#include "editor/effects/gradetables.h"

#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/gradecube.h"
#include "editor/effects/gradekernels.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>

// GCC 12 takes the intrinsics' undefined sources for uninitialised values.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace editor::afx {

namespace {

constexpr int kFilmSize = 33;
constexpr int kFilmCount = 8;
// Tables whose four-wide entries are kept before the least recently used is dropped.
constexpr int kPreparedTables = 64;

struct Corners
{
    const float *c000, *c100, *c010, *c110, *c001, *c101, *c011, *c111;
    float fr, fg, fb;
};

inline void cell(const Table &t, float r, float g, float b, Corners &k)
{
    const int n = t.size;
    const float xr = lutCoordinate(t, 0, r), xg = lutCoordinate(t, 1, g), xb = lutCoordinate(t, 2, b);
    const int ir = std::min(int(xr), n - 2), ig = std::min(int(xg), n - 2), ib = std::min(int(xb), n - 2);
    k.fr = xr - float(ir);
    k.fg = xg - float(ig);
    k.fb = xb - float(ib);
    const size_t sg = size_t(n) * 3, sb = size_t(n) * size_t(n) * 3;
    const float *base = t.data.data() + size_t(ib) * sb + size_t(ig) * sg + size_t(ir) * 3;
    k.c000 = base;
    k.c100 = base + 3;
    k.c010 = base + sg;
    k.c110 = base + sg + 3;
    k.c001 = base + sb;
    k.c101 = base + sb + 3;
    k.c011 = base + sb + sg;
    k.c111 = base + sb + sg + 3;
}

// What a table's pixel loops read, worked out once per table.
struct Entries
{
    std::vector<float> padded; // the entries as (b, g, r, 0)
    // Whether each output channel follows its own input channel only (a
    // curve per channel, as a power or gamma look): between two lattice
    // points the mix is then the same whatever the other channels are.
    bool channelsApart = false;
};

// Whether every entry's channel c equals that of the entry with the same
// index along c and 0 along the other axes.
bool channelsApart(const Table &t)
{
    const size_t n = size_t(t.size);
    const float *d = t.data.data();
    size_t i = 0;
    for (size_t b = 0; b < n; ++b)
        for (size_t g = 0; g < n; ++g)
            for (size_t r = 0; r < n; ++r, ++i)
                if (d[i * 3] != d[r * 3] || d[i * 3 + 1] != d[g * n * 3 + 1] || d[i * 3 + 2] != d[b * n * n * 3 + 2])
                    return false;
    return true;
}

struct Prepared
{
    const Table *key;
    std::weak_ptr<const Table> table; // a dead table's address may come back for another
    std::shared_ptr<const Entries> entries;
};

// The table's entries prepared once per table and shared by every rendering thread.
std::shared_ptr<const Entries> preparedEntries(const std::shared_ptr<const Table> &table)
{
    static QMutex mutex;
    static std::list<Prepared> order; // most recently used first
    {
        QMutexLocker lock(&mutex);
        for (auto it = order.begin(); it != order.end(); ++it)
            if (it->key == table.get() && it->table.lock() == table) {
                order.splice(order.begin(), order, it);
                return order.front().entries;
            }
    }
    // Made outside the lock: a large table holds up no other thread.
    auto made = std::make_shared<const Entries>(Entries{gradecube::padded(table->data), channelsApart(*table)});
    QMutexLocker lock(&mutex);
    order.remove_if([](const Prepared &p) { return p.table.expired(); });
    order.push_front({table.get(), table, made});
    if (int(order.size()) > kPreparedTables)
        order.pop_back();
    return made;
}

#define TABLE_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

// What the opaque pixel loop reads per level: the cell start (in floats) and
// fraction on each axis.
struct Levels
{
    std::array<std::array<int, 256>, 3> offset;
    std::array<std::array<float, 256>, 3> fraction;
};

// The one 128-bit lane of each of the four pixels given its own value of v.
TABLE_WIDEST inline __m512 perPixel(__m128 v)
{
    const __m512i lanes = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    return _mm512_maskz_permutexvar_ps(0xFFFF, lanes, _mm512_castps128_ps512(v));
}

TABLE_WIDEST inline __m512 corners(const float *d, const int at[4])
{
    const __m512 lo = _mm512_castps256_ps512(
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(d + at[0])), _mm_loadu_ps(d + at[1]), 1));
    const __m256 hi = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(d + at[2])), _mm_loadu_ps(d + at[3]), 1);
    return _mm512_insertf32x8(lo, hi, 1);
}

// Four opaque pixels' places in the cube and tetrahedra. The weights are the
// differences of the sorted fractions, which each tetrahedron's formula
// spells out; at a tie the corner told apart gets the weight 0, so either
// corner gives the same sum.
struct Tetrahedra
{
    alignas(16) int at[4][4]; // [corner][pixel]: float offsets of the four corners
    __m128 w[4];              // [corner]: each pixel's weight in its lane
};

__attribute__((target("sse4.1"), always_inline)) inline void tetrahedra(const uint32_t *px, const Levels &k,
                                                                       std::ptrdiff_t sg, std::ptrdiff_t sb,
                                                                       Tetrahedra &t)
{
    alignas(16) float fr[4], fg[4], fb[4];
    for (int i = 0; i < 4; ++i) {
        const uint32_t p = px[i];
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        t.at[0][i] = k.offset[2][b] + k.offset[1][g] + k.offset[0][r];
        fr[i] = k.fraction[0][r];
        fg[i] = k.fraction[1][g];
        fb[i] = k.fraction[2][b];
    }
    const __m128 r = _mm_load_ps(fr), g = _mm_load_ps(fg), b = _mm_load_ps(fb);
    const __m128 hi = _mm_max_ps(_mm_max_ps(r, g), b), lo = _mm_min_ps(_mm_min_ps(r, g), b);
    const __m128 mid = _mm_max_ps(_mm_min_ps(r, g), _mm_min_ps(_mm_max_ps(r, g), b));
    // The corner after the first steps along the largest fraction's axis; the
    // one before the last leaves out the smallest's.
    const __m128i redTop = _mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(r, g), _mm_cmpge_ps(r, b)));
    const __m128i greenTop = _mm_andnot_si128(redTop, _mm_castps_si128(_mm_cmpge_ps(g, b)));
    const __m128i redLow = _mm_castps_si128(_mm_and_ps(_mm_cmple_ps(r, g), _mm_cmple_ps(r, b)));
    const __m128i greenLow = _mm_andnot_si128(redLow, _mm_castps_si128(_mm_cmple_ps(g, b)));
    const __m128i stepR = _mm_set1_epi32(4), stepG = _mm_set1_epi32(int(sg)), stepB = _mm_set1_epi32(int(sb));
    const __m128i top = _mm_blendv_epi8(_mm_blendv_epi8(stepB, stepG, greenTop), stepR, redTop);
    const __m128i low = _mm_blendv_epi8(_mm_blendv_epi8(stepB, stepG, greenLow), stepR, redLow);
    const __m128i base = _mm_load_si128(reinterpret_cast<const __m128i *>(t.at[0]));
    const __m128i whole = _mm_set1_epi32(int(4 + sg + sb));
    _mm_store_si128(reinterpret_cast<__m128i *>(t.at[1]), _mm_add_epi32(base, top));
    _mm_store_si128(reinterpret_cast<__m128i *>(t.at[2]), _mm_add_epi32(base, _mm_sub_epi32(whole, low)));
    _mm_store_si128(reinterpret_cast<__m128i *>(t.at[3]), _mm_add_epi32(base, whole));
    const __m128 one = _mm_set1_ps(1.f);
    t.w[0] = _mm_sub_ps(one, hi), t.w[1] = _mm_sub_ps(hi, mid), t.w[2] = _mm_sub_ps(mid, lo), t.w[3] = lo;
}

// Four opaque pixels through the cube's tetrahedra, each 128-bit lane one
// pixel as gradecube::tetrahedral computes it.
TABLE_WIDEST inline void tetrahedralFour(uint32_t *px, const float *d, const Levels &k, std::ptrdiff_t sg,
                                         std::ptrdiff_t sb, float strength)
{
    Tetrahedra q;
    tetrahedra(px, k, sg, sb, q);
    __m512 t = _mm512_mul_ps(perPixel(q.w[0]), corners(d, q.at[0]));
    for (int c = 1; c < 4; ++c)
        t = _mm512_add_ps(t, _mm512_mul_ps(perPixel(q.w[c]), corners(d, q.at[c])));
    // The incoming levels as (b, g, r, 0), level * 0.003921569 as unpremultiply gives them.
    const __m512i words = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i *>(px)));
    const __m512 o = _mm512_maskz_mul_ps(0x7777, _mm512_maskz_cvtepi32_ps(0xFFFF, words), _mm512_set1_ps(0.003921569f));
    const __m512 mixed = _mm512_add_ps(o, _mm512_mul_ps(_mm512_sub_ps(t, o), _mm512_set1_ps(strength)));
    const __m512 unit = _mm512_min_ps(_mm512_max_ps(mixed, _mm512_setzero_ps()), _mm512_set1_ps(1.f));
    const __m512i v =
        _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(unit, _mm512_set1_ps(255.f)), _mm512_set1_ps(0.5f)));
    const __m128i bytes = _mm_or_si128(_mm512_cvtepi32_epi8(v), _mm_set1_epi32(int(0xFF000000u)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(px), bytes);
}

#define TABLE_WIDE __attribute__((target("avx2")))

// tetrahedralFour with AVX2: the pixels two a register, each 128-bit lane
// one pixel, the same float steps lane for lane.
TABLE_WIDE inline void tetrahedralFourWide(uint32_t *px, const float *d, const Levels &k, std::ptrdiff_t sg,
                                           std::ptrdiff_t sb, float strength)
{
    Tetrahedra q;
    tetrahedra(px, k, sg, sb, q);
    const __m256 s = _mm256_set1_ps(strength), zero = _mm256_setzero_ps();
    for (int i = 0; i < 4; i += 2) {
        // Pixel i's value in the low lane, pixel i + 1's in the high.
        const __m256i pick = _mm256_setr_epi32(i, i, i, i, i + 1, i + 1, i + 1, i + 1);
        __m256 t = zero;
        for (int c = 0; c < 4; ++c) {
            const __m256 w = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(q.w[c]), pick);
            const __m256 e = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(d + q.at[c][i])),
                                                  _mm_loadu_ps(d + q.at[c][i + 1]), 1);
            t = c == 0 ? _mm256_mul_ps(w, e) : _mm256_add_ps(t, _mm256_mul_ps(w, e));
        }
        const __m256i words = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(px + i)));
        const __m256 o =
            _mm256_blend_ps(zero, _mm256_mul_ps(_mm256_cvtepi32_ps(words), _mm256_set1_ps(0.003921569f)), 0x77);
        const __m256 mixed = _mm256_add_ps(o, _mm256_mul_ps(_mm256_sub_ps(t, o), s));
        const __m256 unit = _mm256_min_ps(_mm256_max_ps(mixed, zero), _mm256_set1_ps(1.f));
        const __m256i v =
            _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(unit, _mm256_set1_ps(255.f)), _mm256_set1_ps(0.5f)));
        const __m128i halves = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        const __m128i bytes = _mm_or_si128(_mm_packus_epi16(halves, halves), _mm_set1_epi32(int(0xFF000000u)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(px + i), bytes);
    }
}

TABLE_WIDE int tetrahedralRunWide(uint32_t *px, int n, const float *d, const Levels &k, std::ptrdiff_t sg,
                                  std::ptrdiff_t sb, float strength)
{
    int i = 0;
    for (; i + 4 <= n && (px[i] & px[i + 1] & px[i + 2] & px[i + 3]) >> 24 == 255; i += 4)
        tetrahedralFourWide(px + i, d, k, sg, sb, strength);
    return i;
}

// tetrahedralFour over the run of opaque fours that starts at px, at most n
// pixels; returns the pixels done.
TABLE_WIDEST int tetrahedralRun(uint32_t *px, int n, const float *d, const Levels &k, std::ptrdiff_t sg,
                                std::ptrdiff_t sb, float strength)
{
    int i = 0;
    for (; i + 4 <= n && (px[i] & px[i + 1] & px[i + 2] & px[i + 3]) >> 24 == 255; i += 4)
        tetrahedralFour(px + i, d, k, sg, sb, strength);
    return i;
}

} // namespace

void sampleTable(const Table &table, float r, float g, float b, bool tetrahedral, float out[3])
{
    Corners k;
    cell(table, r, g, b, k);
    const float fr = k.fr, fg = k.fg, fb = k.fb;
    if (!tetrahedral) {
        for (int c = 0; c < 3; ++c) {
            const float c00 = k.c000[c] + (k.c100[c] - k.c000[c]) * fr;
            const float c10 = k.c010[c] + (k.c110[c] - k.c010[c]) * fr;
            const float c01 = k.c001[c] + (k.c101[c] - k.c001[c]) * fr;
            const float c11 = k.c011[c] + (k.c111[c] - k.c011[c]) * fr;
            const float c0 = c00 + (c10 - c00) * fg;
            const float c1 = c01 + (c11 - c01) * fg;
            out[c] = c0 + (c1 - c0) * fb;
        }
        return;
    }
    // The cell split into six tetrahedra along its main diagonal.
    const float *p1, *p2;
    float w0, w1, w2, w3;
    if (fr > fg) {
        if (fg > fb) {
            w0 = 1 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb, p1 = k.c100, p2 = k.c110;
        } else if (fr > fb) {
            w0 = 1 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg, p1 = k.c100, p2 = k.c101;
        } else {
            w0 = 1 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg, p1 = k.c001, p2 = k.c101;
        }
    } else {
        if (fb > fg) {
            w0 = 1 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr, p1 = k.c001, p2 = k.c011;
        } else if (fb > fr) {
            w0 = 1 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr, p1 = k.c010, p2 = k.c011;
        } else {
            w0 = 1 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb, p1 = k.c010, p2 = k.c110;
        }
    }
    for (int c = 0; c < 3; ++c)
        out[c] = w0 * k.c000[c] + w1 * p1[c] + w2 * p2[c] + w3 * k.c111[c];
}

float slog3Encode(float x)
{
    return x >= 0.01125f ? (420.f + 261.5f * std::log10((x + 0.01f) / 0.19f)) / 1023.f
                         : (95.f + x * 76.2103f / 0.01125f) / 1023.f;
}

void applyTable(QImage &image, const std::shared_ptr<const Table> &shared, float strength, bool tetrahedral,
                float exposureGain, bool logShaper)
{
    if (!shared)
        return;
    const Table &table = *shared;
    const int n = table.size;
    if (n < 2 || table.data.size() < size_t(n) * size_t(n) * size_t(n) * 3)
        return;
    uchar *bits = image.bits();
    if (!bits)
        return;
    const bool transfer = exposureGain != 1.f || logShaper;
    const auto transferred = [&](float c) {
        const float lin = srgbDecode(c) * exposureGain;
        return logShaper ? slog3Encode(lin) : srgbEncode(lin);
    };
    // Opaque channels take 256 values only: their level, lookup input, cell
    // start and fraction per axis are worked out once, from the very value the
    // pixel loop unpremultiplies to.
    const std::shared_ptr<const Entries> entries = preparedEntries(shared);
    const float *d = entries->padded.data();
    const std::ptrdiff_t sg = std::ptrdiff_t(n) * 4, sb = std::ptrdiff_t(n) * n * 4;
    std::array<float, 256> level;
    Levels levels;
    auto &offset = levels.offset;
    auto &fraction = levels.fraction;
    for (int v = 0; v < 256; ++v) {
        level[size_t(v)] = float(v) * 0.003921569f;
        const float in = transfer ? transferred(level[size_t(v)]) : level[size_t(v)];
        const std::ptrdiff_t step[3] = {4, sg, sb};
        for (int axis = 0; axis < 3; ++axis) {
            const float x = lutCoordinate(table, axis, in);
            const int cell = std::min(int(x), n - 2);
            fraction[size_t(axis)][size_t(v)] = x - float(cell);
            offset[size_t(axis)][size_t(v)] = int(cell * step[axis]);
        }
    }
    // Channels apart, an opaque pixel's every channel is a curve of its own
    // level: the tetrahedron's weights along the channel's axis add up to its
    // fraction, the other corners' values being equal. Each level's result
    // is worked out once (the same sums but for their order, so within a
    // rounding step of the cube's).
    std::array<std::array<uint8_t, 256>, 3> curve{};
    if (entries->channelsApart) {
        for (int axis = 0; axis < 3; ++axis) {
            const int lane = 2 - axis; // of a (b, g, r, 0) entry
            for (int v = 0; v < 256; ++v) {
                const float *e = d + offset[size_t(axis)][size_t(v)] + lane;
                const std::ptrdiff_t next = axis == 0 ? 4 : axis == 1 ? sg : sb;
                const float f = fraction[size_t(axis)][size_t(v)];
                const float t = tetrahedral ? (1 - f) * e[0] + f * e[next] : e[0] + (e[next] - e[0]) * f;
                const float o = level[size_t(v)];
                const float mixed = o + (t - o) * strength;
                const float unit = mixed > 0.f ? std::min(mixed, 1.f) : 0.f; // NaN to 0, as packed() does
                curve[size_t(axis)][size_t(v)] = uint8_t(int(unit * 255.f + 0.5f));
            }
        }
    }
    const __m128 s = _mm_set1_ps(strength);
    const bool apart = entries->channelsApart;
    const bool four = !apart && tetrahedral && vfx::fast::detail::widestRows();
    const bool fourWide = !apart && tetrahedral && !four && vfx::fast::detail::wideRows();
    const vfx::fast::ChannelRun channelRun = vfx::fast::opaqueChannelRunHere();
    const int w = image.width();
    const qsizetype stride = image.bytesPerLine();
    inBands(image.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                if (apart) {
                    x += channelRun(row + x, row + x, w - x, curve[0].data(), curve[1].data(), curve[2].data());
                    if (x >= w)
                        break;
                }
                if (four || fourWide) {
                    const int done = four ? tetrahedralRun(row + x, w - x, d, levels, sg, sb, strength)
                                          : tetrahedralRunWide(row + x, w - x, d, levels, sg, sb, strength);
                    x += done;
                    if (x >= w)
                        break;
                }
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 255 && apart) {
                    row[x] = 0xFF000000u | uint32_t(curve[0][(p >> 16) & 255]) << 16
                        | uint32_t(curve[1][(p >> 8) & 255]) << 8 | curve[2][p & 255];
                    continue;
                }
                if (a == 255) {
                    const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                    const float *e = d + offset[2][b] + offset[1][g] + offset[0][r];
                    const float fr = fraction[0][r], fg = fraction[1][g], fb = fraction[2][b];
                    const __m128 t = tetrahedral ? gradecube::tetrahedral(e, sg, sb, fr, fg, fb)
                                                 : gradecube::trilinear(e, sg, sb, fr, fg, fb);
                    const __m128 o = _mm_set_ps(0.f, level[r], level[g], level[b]);
                    row[x] = 0xFF000000u | gradecube::packed(_mm_add_ps(o, _mm_mul_ps(_mm_sub_ps(t, o), s)));
                    continue;
                }
                if (a == 0)
                    continue;
                float r, g, b;
                unpremultiply(p, r, g, b);
                float in[3] = {r, g, b};
                if (transfer)
                    for (float &c : in)
                        c = transferred(c);
                float t[3];
                sampleTable(table, in[0], in[1], in[2], tetrahedral, t);
                r += (t[0] - r) * strength;
                g += (t[1] - g) * strength;
                b += (t[2] - b) * strength;
                row[x] = packStraight(a, r, g, b);
            }
        }
    });
}

void filmLook(int film, float &r, float &g, float &b)
{
    const float y = luma(r, g, b);
    const auto cc = contrastCurve;
    float nr = r, ng = g, nb = b, s = 1;
    switch (std::clamp(film, 0, 7)) {
    case 0:
        nr = cc(r, 0.25f) * 1.04f + 0.01f, ng = cc(g, 0.22f), nb = cc(b, 0.2f) * 0.9f + (1 - b) * 0.03f, s = 0.9f;
        break;
    case 1:
        nr = cc(r, -0.1f) * 0.9f + 0.05f, ng = cc(g, -0.1f) * 0.92f + 0.05f, nb = cc(b, -0.1f) * 0.92f + 0.06f;
        s = 0.85f;
        break;
    case 2:
        nr = 0.95f * r + 0.06f + 0.04f * y, ng = 0.9f * g + 0.05f + 0.03f * y, nb = 0.75f * b + 0.04f, s = 0.8f;
        break;
    case 3:
        nr = cc(r, 0.45f), ng = cc(g, 0.3f) * 1.03f, nb = 0.62f * b + 0.18f, s = 1.25f;
        break;
    case 4:
        nr = 0.82f * r + 0.1f, ng = 0.8f * g + 0.09f, nb = 0.78f * b + 0.12f, s = 0.7f;
        break;
    case 5:
        nr = cc(r, 0.35f), ng = cc(g, 0.35f), nb = cc(b, 0.4f) * 1.04f, s = 1.35f;
        break;
    case 6: {
        const float v = cc(clamp01(0.42f * r + 0.46f * g + 0.12f * b), 0.3f);
        nr = ng = nb = v;
        break;
    }
    default: {
        const float v = cc(clamp01(0.3f * r + 0.59f * g + 0.11f * b), 0.45f);
        nr = 0.95f * v, ng = 0.99f * v, nb = std::min(1.f, 1.05f * v + 0.02f);
        break;
    }
    }
    if (film < 6)
        saturate(nr, ng, nb, s);
    r = clamp01(nr), g = clamp01(ng), b = clamp01(nb);
}

std::shared_ptr<const Table> filmTable(int film)
{
    static QMutex mutex;
    static std::array<std::shared_ptr<const Table>, kFilmCount> tables;
    film = std::clamp(film, 0, kFilmCount - 1);
    QMutexLocker lock(&mutex);
    if (tables[size_t(film)])
        return tables[size_t(film)];
    auto t = std::make_shared<Table>();
    t->size = kFilmSize;
    t->data.resize(size_t(kFilmSize) * kFilmSize * kFilmSize * 3);
    size_t i = 0;
    for (int bi = 0; bi < kFilmSize; ++bi)
        for (int gi = 0; gi < kFilmSize; ++gi)
            for (int ri = 0; ri < kFilmSize; ++ri) {
                float r = ri / 32.f, g = gi / 32.f, b = bi / 32.f;
                filmLook(film, r, g, b);
                t->data[i++] = r;
                t->data[i++] = g;
                t->data[i++] = b;
            }
    tables[size_t(film)] = t;
    return t;
}

std::shared_ptr<const Table> loadCubeTable(const QString &path)
{
    return readCubeLut(path);
}

void filmLut(Ctx &ctx)
{
    const FxTool &tool = *ctx.tool;
    const auto table = filmTable(std::clamp(choiceOf(tool.v[0]), 0, 7));
    applyTable(*ctx.img, table, float(tool.v[1] / 100), true, 1.f, false);
    addBloom(*ctx.img, float(tool.v[3] / 100 * 0.8), 0.78f, ctx.scale, 0xFF5A28u);
    addGrain(*ctx.img, float(tool.v[2] / 100), ctx.t);
}

void lut3d(Ctx &ctx)
{
    const FxTool &tool = *ctx.tool;
    std::shared_ptr<const Table> table;
    if (!tool.file.isEmpty())
        table = loadCubeTable(tool.file);
    else if (ctx.clipId < 0)
        table = filmTable(0);
    if (!table || table->size < 2 || !table->error.isEmpty())
        return;
    applyTable(*ctx.img, table, float(tool.v[0] / 100), choiceOf(tool.v[1]) == 0, float(std::pow(2.0, tool.v[2])),
               choiceOf(tool.v[3]) == 1);
}

} // namespace editor::afx
