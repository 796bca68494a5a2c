#include "editor/effects/pathpull.h"
#include "editor/effects/colourops.h"

#include "common/bands.h"
#include "editor/effects/afx.h"

#include <QColorSpace>
#include <QLineF>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace editor::afx {

namespace {

constexpr int kPathUse = int(MaskUse::Path);
constexpr int kShapeKind = int(MaskKind::Shape);
// A reciprocal-made tap position is within 1e-12 of the divided one; nearer
// than this to a whole pixel the division decides.
constexpr double kNearWhole = 1e-9;
// Below this a square root's length is replaced by the exact one before the
// smallest length is tested.
constexpr double kRootedLength = 0.0002;
constexpr int kBandsPerThread = 4;
constexpr int kTileColumns = 128;

struct PullSegment
{
    QPointF a, b;
    double from = 0, to = 0;
};

struct PullNode
{
    float vx = 0, vy = 0, strength = 0, fraction = 0;
};

// The smear's tap weights and their sum for each tap count, added in the same
// order as a pixel would.
struct TapWeights
{
    std::array<double, 28> w {};
    double total = 0;
    double inverseLast = 0; // 1 / (count - 1)
};

// A pixel to smear: where, how strongly, along which way, how far and in how
// many taps (and, for the hue look, how far along its path it lies). Left
// uninitialised, so a row's worth is not cleared before it is filled.
struct Smear
{
    int x;
    double S, dx, dy, G;
    int count;
    double fraction;
    double vx, vy; // the way before it is made a unit
    bool exact;    // (dx, dy) is (vx, vy) over their hypot
};

#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
#define JORV_PULL_SSE2 1
// A grid cell's corners as doubles, two fields to a register, blended as a
// pixel blends each field on its own: (n00 (1 - fx) + n10 fx) (1 - fy) +
// (n01 (1 - fx) + n11 fx) fy.
struct CellCorners
{
    __m128d way[4], pull[4]; // (vx, vy) and (strength, fraction) of n00, n10, n01, n11

    void load(const PullNode &n00, const PullNode &n10, const PullNode &n01, const PullNode &n11)
    {
        const PullNode *corners[4] = {&n00, &n10, &n01, &n11};
        for (int k = 0; k < 4; ++k) {
            way[k] = _mm_set_pd(double(corners[k]->vy), double(corners[k]->vx));
            pull[k] = _mm_set_pd(double(corners[k]->fraction), double(corners[k]->strength));
        }
    }
    static __m128d blend(const __m128d *c, double fx, double fy)
    {
        const __m128d hx = _mm_set1_pd(1 - fx), gx = _mm_set1_pd(fx), hy = _mm_set1_pd(1 - fy), gy = _mm_set1_pd(fy);
        return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(c[0], hx), _mm_mul_pd(c[1], gx)), hy),
                          _mm_mul_pd(_mm_add_pd(_mm_mul_pd(c[2], hx), _mm_mul_pd(c[3], gx)), gy));
    }
};
#endif

inline uint8_t byteAt(uint32_t p, int shift)
{
    return uint8_t((p >> shift) & 255);
}

// The squared distance from (x, y) to a segment, its closest point and where
// along the segment that lies.
inline double squaredToSegment(const PullSegment &sg, double x, double y, double &t, double &px, double &py)
{
    const QPointF ab = sg.b - sg.a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    t = std::clamp(((x - sg.a.x()) * ab.x() + (y - sg.a.y()) * ab.y()) / len2, 0.0, 1.0);
    px = sg.a.x() + ab.x() * t, py = sg.a.y() + ab.y() * t;
    return (x - px) * (x - px) + (y - py) * (y - py);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define JORV_PULL_AVX2 1
// Lanes whose position truncates to another pixel than some point within
// kNearWhole of it: only there may the shortcuts below change a tap.
__attribute__((target("avx2"))) inline int nearWholeAvx2(__m256d v, __m128i whole)
{
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d f = _mm256_and_pd(_mm256_sub_pd(v, _mm256_cvtepi32_pd(whole)), magnitude);
    return _mm256_movemask_pd(_mm256_or_pd(_mm256_cmp_pd(f, _mm256_set1_pd(kNearWhole), _CMP_LT_OQ),
                                           _mm256_cmp_pd(f, _mm256_set1_pd(1 - kNearWhole), _CMP_GT_OQ)));
}

__attribute__((target("avx2"))) inline __m256d addTapAvx2(__m256d acc, uint32_t p, double w)
{
    const __m256d channels = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(p))));
    return _mm256_add_pd(acc, _mm256_mul_pd(_mm256_set1_pd(w), channels));
}

// One pixel's taps: its position, the way back along which it smears and its
// weights. The way starts as a square root's (within an ulp or two of the
// exact one's) and becomes the exact one the first time a tap lies near a
// whole pixel.
struct SmearTaps
{
    __m256d g, last, inverse, x, y, dx, dy;
    const double *weight;
    const Smear *smear;
    bool exact;
    // The lanes checked: tap 0 sits on the pixel itself, and a zero way
    // across an axis stays zero.
    int checkX, checkY;

    __attribute__((target("avx2"))) void makeExact()
    {
        if (exact)
            return;
        const double lambda = std::hypot(smear->vx, smear->vy);
        dx = _mm256_set1_pd(smear->vx / lambda);
        dy = _mm256_set1_pd(smear->vy / lambda);
        exact = true;
    }
};

__attribute__((target("avx2"))) inline SmearTaps smearTaps(int y, const Smear &q, const std::array<TapWeights, 29> &tw)
{
    return {_mm256_set1_pd(q.G),
            _mm256_set1_pd(double(q.count - 1)),
            _mm256_set1_pd(tw[size_t(q.count)].inverseLast),
            _mm256_set1_pd(double(q.x)),
            _mm256_set1_pd(double(y)),
            _mm256_set1_pd(q.dx),
            _mm256_set1_pd(q.dy),
            tw[size_t(q.count)].w.data(),
            &q,
            q.exact,
            q.dx != 0 ? 15 : 0,
            q.dy != 0 ? 15 : 0};
}

// The source picture for the vector taps: its first pixel and its row
// stride in pixels, so a tap's address is one multiply-add of its position.
struct SourcePixels
{
    const uint32_t *first;
    int stride, W, H;
};

// Tap numbers as doubles, four loaded at a time.
alignas(32) constexpr double kTapNumbers[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};

// Where taps j .. j + 3 read, as offsets into the source: positions as the
// one-by-one loop makes them, the division and the exact way wherever a
// shortcut could move a tap.
__attribute__((target("avx2"))) inline void fourTapOffsets(SmearTaps &t, int j, int *at, __m128i maxX, __m128i maxY,
                                                           __m128i stride)
{
    const __m256d taps = _mm256_mul_pd(_mm256_load_pd(kTapNumbers + j), t.g);
    __m256d back = _mm256_mul_pd(taps, t.inverse);
    const __m256d sx = _mm256_sub_pd(t.x, _mm256_mul_pd(t.dx, back));
    const __m256d sy = _mm256_sub_pd(t.y, _mm256_mul_pd(t.dy, back));
    __m128i ix = _mm256_cvttpd_epi32(sx), iy = _mm256_cvttpd_epi32(sy);
    const int first = j == 0 ? 14 : 15;
    if ((nearWholeAvx2(sx, ix) & t.checkX & first) | (nearWholeAvx2(sy, iy) & t.checkY & first)) {
        t.makeExact();
        back = _mm256_div_pd(taps, t.last);
        ix = _mm256_cvttpd_epi32(_mm256_sub_pd(t.x, _mm256_mul_pd(t.dx, back)));
        iy = _mm256_cvttpd_epi32(_mm256_sub_pd(t.y, _mm256_mul_pd(t.dy, back)));
    }
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(at + j),
                     _mm_add_epi32(_mm_mullo_epi32(_mm_min_epi32(_mm_max_epi32(iy, zero), maxY), stride),
                                   _mm_min_epi32(_mm_max_epi32(ix, zero), maxX)));
}

// Where each of a pixel's taps reads.
__attribute__((target("avx2"))) inline void tapOffsets(const Smear &q, int y, const std::array<TapWeights, 29> &tw,
                                                       const SourcePixels &src, int *at)
{
    SmearTaps t = smearTaps(y, q, tw);
    const __m128i maxX = _mm_set1_epi32(src.W - 1), maxY = _mm_set1_epi32(src.H - 1);
    const __m128i stride = _mm_set1_epi32(src.stride);
    int j = 0;
    for (; j + 3 < q.count; j += 4)
        fourTapOffsets(t, j, at, maxX, maxY, stride);
    if (j < q.count)
        t.makeExact();
    const double dx = _mm256_cvtsd_f64(t.dx), dy = _mm256_cvtsd_f64(t.dy);
    for (; j < q.count; ++j) {
        const double back = j * q.G / (q.count - 1);
        const int ix = std::clamp(int(q.x - dx * back), 0, src.W - 1);
        const int iy = std::clamp(int(y - dy * back), 0, src.H - 1);
        at[j] = iy * src.stride + ix;
    }
}

// The weighted sums of pixel a and, when b is given, of pixel b on row y:
// products and sums in the one-by-one loop's order, the four channels of a
// tap in one register, no fused multiply-add (it would round differently),
// and the two chains of dependent additions interleaved.
__attribute__((target("avx2"))) void smearPairAvx2(const SourcePixels &src, int y, const Smear &a, const Smear *b,
                                                   const std::array<TapWeights, 29> &tw, double sums[2][4])
{
    alignas(16) int atA[28], atB[28];
    tapOffsets(a, y, tw, src, atA);
    const double *wA = tw[size_t(a.count)].w.data();
    __m256d accA = _mm256_setzero_pd();
    int j = 0;
    if (b) {
        tapOffsets(*b, y, tw, src, atB);
        const double *wB = tw[size_t(b->count)].w.data();
        __m256d accB = _mm256_setzero_pd();
        for (const int both = std::min(a.count, b->count); j < both; ++j) {
            accA = addTapAvx2(accA, src.first[atA[j]], wA[j]);
            accB = addTapAvx2(accB, src.first[atB[j]], wB[j]);
        }
        for (int k = j; k < b->count; ++k)
            accB = addTapAvx2(accB, src.first[atB[k]], wB[k]);
        _mm256_storeu_pd(sums[1], accB);
    }
    for (; j < a.count; ++j)
        accA = addTapAvx2(accA, src.first[atA[j]], wA[j]);
    _mm256_storeu_pd(sums[0], accA);
}

// A smeared pixel from its weighted sums (b, g, r, a) as the one-by-one
// finish makes it: each step is one correctly rounded operation per lane.
__attribute__((target("avx2"))) inline uint32_t finishedSmearAvx2(uint32_t own, const double *sums, double weights,
                                                                  double S)
{
    const __m256d target = _mm256_div_pd(_mm256_loadu_pd(sums), _mm256_set1_pd(weights));
    const __m256d old = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(own))));
    const __m256d mixed =
        _mm256_add_pd(_mm256_add_pd(old, _mm256_mul_pd(_mm256_sub_pd(target, old), _mm256_set1_pd(S))),
                      _mm256_set1_pd(0.5));
    __m128i bytes = _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(mixed), _mm_setzero_si128()), _mm_set1_epi32(255));
    // Colours no higher than alpha; alpha against itself stays.
    bytes = _mm_min_epi32(bytes, _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 3, 3, 3)));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(bytes, bytes), bytes)));
}

// The plain smear of n pixels on row y, four at a time (the last ones two at a
// time), each finished where it is.
__attribute__((target("avx2"))) void smearQueuedAvx2(const SourcePixels &src, int y, const Smear *queued, int n,
                                                     const std::array<TapWeights, 29> &tw, uint32_t *row)
{
    int i = 0;
    for (; i + 3 < n; i += 4) {
        alignas(16) int at[4][28];
        const double *w[4];
        int both = 28;
        for (int k = 0; k < 4; ++k) {
            tapOffsets(queued[i + k], y, tw, src, at[k]);
            w[k] = tw[size_t(queued[i + k].count)].w.data();
            both = std::min(both, queued[i + k].count);
        }
        __m256d acc[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
        int j = 0;
        for (; j < both; ++j)
            for (int k = 0; k < 4; ++k)
                acc[k] = addTapAvx2(acc[k], src.first[at[k][j]], w[k][j]);
        for (int k = 0; k < 4; ++k) {
            const Smear &q = queued[i + k];
            for (int m = j; m < q.count; ++m)
                acc[k] = addTapAvx2(acc[k], src.first[at[k][m]], w[k][m]);
            double sums[4];
            _mm256_storeu_pd(sums, acc[k]);
            row[q.x] = finishedSmearAvx2(row[q.x], sums, tw[size_t(q.count)].total, q.S);
        }
    }
    for (; i < n; i += 2) {
        double sums[2][4];
        const Smear &a = queued[i];
        const Smear *b = i + 1 < n ? &queued[i + 1] : nullptr;
        smearPairAvx2(src, y, a, b, tw, sums);
        row[a.x] = finishedSmearAvx2(row[a.x], sums[0], tw[size_t(a.count)].total, a.S);
        if (b)
            row[b->x] = finishedSmearAvx2(row[b->x], sums[1], tw[size_t(b->count)].total, b->S);
    }
}

// The same taps with the baseline instructions, two doubles a register: the
// way, positions and shortcuts as the four-lane form takes them, lane by lane.
inline int nearWholeSse2(__m128d v, __m128i whole)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d f = _mm_and_pd(_mm_sub_pd(v, _mm_cvtepi32_pd(whole)), magnitude);
    return _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(f, _mm_set1_pd(kNearWhole)), _mm_cmpgt_pd(f, _mm_set1_pd(1 - kNearWhole))));
}

// A tap's channels (b, g) and (r, a) times its weight (in both lanes), added to the sums.
inline void addTapSse2(__m128d acc[2], uint32_t p, __m128d weight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
    acc[0] = _mm_add_pd(acc[0], _mm_mul_pd(weight, _mm_cvtepi32_pd(words)));
    acc[1] = _mm_add_pd(acc[1], _mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(words, _MM_SHUFFLE(3, 2, 3, 2)))));
}

inline void addTapSse2(__m128d acc[2], uint32_t p, double w)
{
    addTapSse2(acc, p, _mm_set1_pd(w));
}

inline void storeSumsSse2(double *sums, const __m128d acc[2])
{
    _mm_storeu_pd(sums, acc[0]);
    _mm_storeu_pd(sums + 2, acc[1]);
}

// v held to [0, most], lane by lane, with the baseline's 32-bit compares.
inline __m128i clampedSse2(__m128i v, __m128i most)
{
    v = _mm_andnot_si128(_mm_srai_epi32(v, 31), v);
    const __m128i over = _mm_cmpgt_epi32(v, most);
    return _mm_or_si128(_mm_and_si128(over, most), _mm_andnot_si128(over, v));
}

// Where each of a pixel's taps reads, two taps at a time. Inside: every tap
// lies well within the picture, so none needs holding to its edges.
template <bool Inside>
inline void tapOffsetsSse2(const Smear &q, int y, const std::array<TapWeights, 29> &tw, const SourcePixels &src,
                           int *at)
{
    const __m128d g = _mm_set1_pd(q.G), last = _mm_set1_pd(double(q.count - 1));
    const __m128d inverse = _mm_set1_pd(tw[size_t(q.count)].inverseLast);
    const __m128d px = _mm_set1_pd(double(q.x)), py = _mm_set1_pd(double(y));
    const __m128i maxX = _mm_set1_epi32(src.W - 1), maxY = _mm_set1_epi32(src.H - 1);
    const __m128i stride = _mm_set1_epi32(src.stride);
    __m128d dx = _mm_set1_pd(q.dx), dy = _mm_set1_pd(q.dy);
    bool exact = q.exact;
    const auto makeExact = [&] {
        if (exact)
            return;
        const double lambda = std::hypot(q.vx, q.vy);
        dx = _mm_set1_pd(q.vx / lambda), dy = _mm_set1_pd(q.vy / lambda);
        exact = true;
    };
    // Tap 0 sits on the pixel itself, and a zero way across an axis stays zero.
    const int checkX = q.dx != 0 ? 3 : 0, checkY = q.dy != 0 ? 3 : 0;
    int j = 0;
    for (; j + 1 < q.count; j += 2) {
        const __m128d taps = _mm_mul_pd(_mm_load_pd(kTapNumbers + j), g);
        __m128d back = _mm_mul_pd(taps, inverse);
        const __m128d sx = _mm_sub_pd(px, _mm_mul_pd(dx, back)), sy = _mm_sub_pd(py, _mm_mul_pd(dy, back));
        __m128i ix = _mm_cvttpd_epi32(sx), iy = _mm_cvttpd_epi32(sy);
        const int first = j == 0 ? 2 : 3;
        if ((nearWholeSse2(sx, ix) & checkX & first) | (nearWholeSse2(sy, iy) & checkY & first)) {
            makeExact();
            back = _mm_div_pd(taps, last);
            ix = _mm_cvttpd_epi32(_mm_sub_pd(px, _mm_mul_pd(dx, back)));
            iy = _mm_cvttpd_epi32(_mm_sub_pd(py, _mm_mul_pd(dy, back)));
        }
        // Rows times the stride in 64-bit lanes (the baseline has no 32-bit
        // multiply), then back to two 32-bit offsets.
        if constexpr (!Inside) {
            iy = clampedSse2(iy, maxY);
            ix = clampedSse2(ix, maxX);
        }
        const __m128i rows = _mm_mul_epu32(_mm_shuffle_epi32(iy, _MM_SHUFFLE(3, 1, 2, 0)), stride);
        const __m128i offsets = _mm_add_epi32(_mm_shuffle_epi32(rows, _MM_SHUFFLE(3, 1, 2, 0)), ix);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(at + j), offsets);
    }
    if (j < q.count) {
        makeExact();
        const double back = j * q.G / (q.count - 1);
        const int ix = std::clamp(int(q.x - _mm_cvtsd_f64(dx) * back), 0, src.W - 1);
        const int iy = std::clamp(int(y - _mm_cvtsd_f64(dy) * back), 0, src.H - 1);
        at[j] = iy * src.stride + ix;
    }
}

// Whether every tap of the pixel lies at least a pixel inside the picture:
// the taps lie between the pixel and its smear's far end, and the square
// root's way strays from the exact one by far less than that margin.
inline bool tapsInside(const Smear &q, int y, const SourcePixels &src)
{
    const double ex = q.x - q.dx * q.G, ey = y - q.dy * q.G;
    return std::min(double(q.x), ex) >= 1 && std::max(double(q.x), ex) <= src.W - 2 && std::min(double(y), ey) >= 1
        && std::max(double(y), ey) <= src.H - 2;
}

inline void tapOffsetsSse2(const Smear &q, int y, const std::array<TapWeights, 29> &tw, const SourcePixels &src,
                           int *at)
{
    if (tapsInside(q, y, src))
        tapOffsetsSse2<true>(q, y, tw, src, at);
    else
        tapOffsetsSse2<false>(q, y, tw, src, at);
}

void smearPairSse2(const SourcePixels &src, int y, const Smear &a, const Smear *b, const std::array<TapWeights, 29> &tw,
                   double sums[2][4])
{
    alignas(16) int atA[28], atB[28];
    tapOffsetsSse2(a, y, tw, src, atA);
    const double *wA = tw[size_t(a.count)].w.data();
    __m128d accA[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
    int j = 0;
    if (b) {
        tapOffsetsSse2(*b, y, tw, src, atB);
        const double *wB = tw[size_t(b->count)].w.data();
        __m128d accB[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
        for (const int both = std::min(a.count, b->count); j < both; ++j) {
            addTapSse2(accA, src.first[atA[j]], wA[j]);
            addTapSse2(accB, src.first[atB[j]], wB[j]);
        }
        for (int k = j; k < b->count; ++k)
            addTapSse2(accB, src.first[atB[k]], wB[k]);
        storeSumsSse2(sums[1], accB);
    }
    for (; j < a.count; ++j)
        addTapSse2(accA, src.first[atA[j]], wA[j]);
    storeSumsSse2(sums[0], accA);
}

// finishedSmearAvx2 two lanes at a time.
inline uint32_t finishedSmearSse2(uint32_t own, const double *sums, double weights, double S)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(own)), zero), zero);
    const __m128d old[2] = {_mm_cvtepi32_pd(words), _mm_cvtepi32_pd(_mm_shuffle_epi32(words, _MM_SHUFFLE(3, 2, 3, 2)))};
    __m128i whole[2];
    for (int k = 0; k < 2; ++k) {
        const __m128d target = _mm_div_pd(_mm_loadu_pd(sums + 2 * k), _mm_set1_pd(weights));
        const __m128d mixed =
            _mm_add_pd(_mm_add_pd(old[k], _mm_mul_pd(_mm_sub_pd(target, old[k]), _mm_set1_pd(S))), _mm_set1_pd(0.5));
        whole[k] = _mm_cvttpd_epi32(mixed);
    }
    // Saturating packs clamp to 0..255 as the one-by-one finish does.
    const __m128i lanes = _mm_unpacklo_epi64(whole[0], whole[1]);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lanes, lanes), zero);
    // Colours no higher than alpha.
    const __m128i alpha = _mm_shufflelo_epi16(_mm_unpacklo_epi8(_mm_srli_epi32(bytes, 24), zero), 0);
    return uint32_t(_mm_cvtsi128_si32(_mm_min_epu8(bytes, _mm_packus_epi16(alpha, alpha))));
}

// smearQueuedAvx2 with the baseline instructions.
void smearQueuedSse2(const SourcePixels &src, int y, const Smear *queued, int n, const std::array<TapWeights, 29> &tw,
                     uint32_t *row)
{
    int i = 0;
    for (; i + 3 < n; i += 4) {
        alignas(16) int at[4][28];
        const double *w[4];
        int both = 28;
        for (int k = 0; k < 4; ++k) {
            tapOffsetsSse2(queued[i + k], y, tw, src, at[k]);
            w[k] = tw[size_t(queued[i + k].count)].w.data();
            both = std::min(both, queued[i + k].count);
        }
        __m128d acc[4][2] = {};
        int j = 0;
        if (w[0] == w[1] && w[1] == w[2] && w[2] == w[3]) {
            // One tap count, one weight a tap for all four.
            for (; j < both; ++j) {
                const __m128d weight = _mm_set1_pd(w[0][j]);
                for (int k = 0; k < 4; ++k)
                    addTapSse2(acc[k], src.first[at[k][j]], weight);
            }
        }
        for (; j < both; ++j)
            for (int k = 0; k < 4; ++k)
                addTapSse2(acc[k], src.first[at[k][j]], w[k][j]);
        for (int k = 0; k < 4; ++k) {
            const Smear &q = queued[i + k];
            for (int m = j; m < q.count; ++m)
                addTapSse2(acc[k], src.first[at[k][m]], w[k][m]);
            double sums[4];
            storeSumsSse2(sums, acc[k]);
            row[q.x] = finishedSmearSse2(row[q.x], sums, tw[size_t(q.count)].total, q.S);
        }
    }
    for (; i < n; i += 2) {
        double sums[2][4];
        const Smear &a = queued[i];
        const Smear *b = i + 1 < n ? &queued[i + 1] : nullptr;
        smearPairSse2(src, y, a, b, tw, sums);
        row[a.x] = finishedSmearSse2(row[a.x], sums[0], tw[size_t(a.count)].total, a.S);
        if (b)
            row[b->x] = finishedSmearSse2(row[b->x], sums[1], tw[size_t(b->count)].total, b->S);
    }
}

// The segments' starts and ways side by side, padded to whole fours.
struct SegmentLanes
{
    explicit SegmentLanes(const std::vector<PullSegment> &segments)
        : count(int(segments.size()))
    {
        const size_t padded = (segments.size() + 3) / 4 * 4;
        for (std::vector<double> *v : {&ax, &ay, &abx, &aby, &len2})
            v->assign(padded, 1.0);
        for (size_t i = 0; i < segments.size(); ++i) {
            const QPointF ab = segments[i].b - segments[i].a;
            ax[i] = segments[i].a.x(), ay[i] = segments[i].a.y(), abx[i] = ab.x(), aby[i] = ab.y();
            len2[i] = ab.x() * ab.x() + ab.y() * ab.y();
        }
        // Each four's box, widened by far more than a rounded closest point can stray.
        for (size_t i = 0; i < segments.size(); i += 4) {
            std::array<double, 4> box{segments[i].a.x(), segments[i].a.y(), segments[i].a.x(), segments[i].a.y()};
            for (size_t k = i; k < std::min(i + 4, segments.size()); ++k)
                for (const QPointF &p : {segments[k].a, segments[k].b}) {
                    box[0] = std::min(box[0], p.x() - kBoxSlack), box[1] = std::min(box[1], p.y() - kBoxSlack);
                    box[2] = std::max(box[2], p.x() + kBoxSlack), box[3] = std::max(box[3], p.y() + kBoxSlack);
                }
            boxes.push_back(box);
        }
    }
    // How much nearer than its box a four's computed distance may come.
    static constexpr double kBoxSlack = 1e-6;
    int count;
    std::vector<double> ax, ay, abx, aby, len2;
    std::vector<std::array<double, 4>> boxes; // left, top, right, bottom
};

// The squared distance from (x, y) to a four's box, below any distance the
// four's segments give (NaN when a coordinate is).
inline double squaredToBox(const std::array<double, 4> &box, double x, double y)
{
    const double ex = x < box[0] ? box[0] - x : (x > box[2] ? x - box[2] : 0.0);
    const double ey = y < box[1] ? box[1] - y : (y > box[3] ? y - box[3] : 0.0);
    return (ex * ex + ey * ey) * (1 - 1e-9);
}

// The first segment nearest (x, y), as the one-by-one loop finds it, a vector
// of segments' distances at a time with the same steps (each four as one or
// two vectors, taken in order); -1 when none is nearer
// than best. Fours whose box lies beyond bound, a distance some segment
// reaches, hold no nearest one and are passed over.
template <typename D>
[[gnu::always_inline]] inline int nearestSegmentOf(const SegmentLanes &s, double x, double y, double bound,
                                                   double &best, double &bestT, double &bestX, double &bestY)
{
    constexpr int lanes = int(sizeof(D) / sizeof(double));
    const D vx = D{} + x, vy = D{} + y, zero = D{}, one = D{} + 1.0;
    int found = -1;
    for (int i = 0; i < s.count; i += 4) {
        if (squaredToBox(s.boxes[size_t(i / 4)], x, y) > bound)
            continue;
        for (int h = i; h < i + 4 && h < s.count; h += lanes) {
            D ax, ay, abx, aby, len2;
            std::memcpy(&ax, s.ax.data() + h, sizeof ax);
            std::memcpy(&ay, s.ay.data() + h, sizeof ay);
            std::memcpy(&abx, s.abx.data() + h, sizeof abx);
            std::memcpy(&aby, s.aby.data() + h, sizeof aby);
            std::memcpy(&len2, s.len2.data() + h, sizeof len2);
            D t = ((vx - ax) * abx + (vy - ay) * aby) / len2;
            // std::clamp: below 0 gives 0, above 1 gives 1, anything else itself.
            t = t < zero ? zero : t;
            t = one < t ? one : t;
            const D px = ax + abx * t, py = ay + aby * t;
            const D ex = vx - px, ey = vy - py;
            const D d2 = ex * ex + ey * ey;
            for (int k = 0; k < lanes && h + k < s.count; ++k)
                if (d2[k] < best) {
                    best = d2[k], bestT = t[k], bestX = px[k], bestY = py[k];
                    found = h + k;
                }
        }
    }
    return found;
}

typedef double PullD2 __attribute__((vector_size(16)));
typedef double PullD4 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) int nearestSegmentAvx2(const SegmentLanes &s, double x, double y, double bound,
                                                       double &best, double &bestT, double &bestX, double &bestY)
{
    return nearestSegmentOf<PullD4>(s, x, y, bound, best, bestT, bestX, bestY);
}

int nearestSegmentSse2(const SegmentLanes &s, double x, double y, double bound, double &best, double &bestT,
                       double &bestX, double &bestY)
{
    return nearestSegmentOf<PullD2>(s, x, y, bound, best, bestT, bestX, bestY);
}

bool haveAvx2ForPull()
{
    static const bool yes = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
    return yes;
}
#endif

} // namespace

QList<QPolygonF> pullPaths(const Ctx &ctx, const CurveBuilder &curve)
{
    QList<QPolygonF> out;
    if (!ctx.img)
        return out;
    const double W = ctx.img->width(), H = ctx.img->height();
    const double s = ctx.layerScale > 0 ? ctx.layerScale : ctx.scale;
    if (ctx.anim) {
        for (const Mask &m : ctx.anim->masks) {
            if (m.use != kPathUse || m.kind != kShapeKind || m.shapes.isEmpty())
                continue;
            QPolygonF points = m.pointsAt(ctx.sourceFrame);
            if (points.size() < 2)
                continue;
            for (QPointF &p : points)
                p = QPointF(s * p.x() + W / 2, s * p.y() + H / 2);
            QList<QPointF> handles = m.handlesAt(ctx.sourceFrame);
            for (QPointF &h : handles)
                if (!std::isnan(h.x()) && !std::isnan(h.y()))
                    h *= s;
            out.append(curve(points, handles, m.smooth).toFillPolygon());
        }
    }
    if (out.isEmpty()) {
        const QPolygonF s4 {QPointF(0.08 * W, 0.72 * H), QPointF(0.36 * W, 0.30 * H), QPointF(0.64 * W, 0.70 * H),
                            QPointF(0.92 * W, 0.28 * H)};
        out.append(curve(s4, {}, true).toFillPolygon());
    }
    for (QPolygonF &p : out)
        if (p.size() > 2 && p.last() == p.first())
            p.removeLast();
    return out;
}

void pathPull(Ctx &ctx, const CurveBuilder &curve)
{
    QImage &img = *ctx.img;
    const int W = img.width(), H = img.height();
    if (W < 4 || H < 4 || !ctx.tool)
        return;
    const std::array<double, 6> &v = ctx.tool->v;
    const int travel = std::clamp(int(std::lround(v[0])), 0, 3);
    const int look = std::clamp(int(std::lround(v[1])), 0, 3);
    const float lengthF = float(v[2] / 100), reachF = float(v[3] / 100);
    const float T = float(v[4] / 100), F = float(v[5] / 100);
    const double L = lengthF * 0.4 * W;
    const double R = std::max(reachF * 0.5 * std::min(W, H), 2.0);
    if (L < 0.5)
        return;
    const float tau = float(std::max(ctx.t, 0.0));

    std::vector<PullSegment> segments;
    for (const QPolygonF &line : pullPaths(ctx, curve)) {
        double total = 0;
        for (qsizetype i = 1; i < line.size(); ++i)
            total += QLineF(line.at(i - 1), line.at(i)).length();
        double run = 0;
        for (qsizetype i = 1; i < line.size(); ++i) {
            const double d = QLineF(line.at(i - 1), line.at(i)).length();
            if (d < 1e-6)
                continue;
            segments.push_back({line.at(i - 1), line.at(i), run / std::max(total, 1e-6), (run + d) / std::max(total, 1e-6)});
            run += d;
        }
    }
    if (segments.empty())
        return;

    const int c = std::max(int(std::lround(6 * std::max(ctx.scale, 0.5))), 4);
    const int cols = W / c + 2, rows = H / c + 2;
    std::vector<PullNode> grid(size_t(cols) * size_t(rows));
    const float D = F * tau;
#if defined(JORV_PULL_AVX2)
    const std::vector<PullSegment> none;
    const std::optional<SegmentLanes> wideSegments{segments};
    const auto nearestSegment = haveAvx2ForPull() ? nearestSegmentAvx2 : nearestSegmentSse2;
    const std::vector<PullSegment> &oneByOne = wideSegments ? none : segments;
#else
    const std::vector<PullSegment> &oneByOne = segments;
#endif
#if defined(JORV_PULL_AVX2)
    // Nodes farther than this from every segment are left still.
    const double reachSquared = R * R * (1 + 1e-9);
#endif
    // Rows near the path cost more: fine bands share them out.
    inFineBands(rows, [&](int r0, int r1) {
        for (int gy = r0; gy < r1; ++gy) {
#if defined(JORV_PULL_AVX2)
            // The segment nearest the node before, whose distance bounds the next node's search.
            int near = -1;
#endif
            for (int gx = 0; gx < cols; ++gx) {
                const double x = gx * c, y = gy * c;
                double best = 1e30, cx = 0, cy = 0, tx = 1, ty = 0, fraction = 0;
#if defined(JORV_PULL_AVX2)
                if (wideSegments) {
                    // No segment beyond the reach pulls, so the search looks no farther.
                    double t = 0, bound = reachSquared;
                    if (near >= 0) {
                        double px, py;
                        // Widened past the rounding the vector steps may differ by.
                        bound = std::min(bound, squaredToSegment(segments[size_t(near)], x, y, t, px, py) * (1 + 1e-9));
                    }
                    const int found = nearestSegment(*wideSegments, x, y, bound, best, t, cx, cy);
                    near = found;
                    if (found >= 0) {
                        const PullSegment &sg = segments[size_t(found)];
                        const QPointF ab = sg.b - sg.a;
                        const double len = std::sqrt(ab.x() * ab.x() + ab.y() * ab.y());
                        tx = ab.x() / len;
                        ty = ab.y() / len;
                        fraction = sg.from + (sg.to - sg.from) * t;
                    }
                }
#endif
                for (const PullSegment &sg : oneByOne) {
                    double t, px, py;
                    const double d2 = squaredToSegment(sg, x, y, t, px, py);
                    if (d2 < best) {
                        best = d2;
                        cx = px;
                        cy = py;
                        const QPointF ab = sg.b - sg.a;
                        const double len = std::sqrt(ab.x() * ab.x() + ab.y() * ab.y());
                        tx = ab.x() / len;
                        ty = ab.y() / len;
                        fraction = sg.from + (sg.to - sg.from) * t;
                    }
                }
                const double delta = std::sqrt(best);
                const float q = std::clamp(float(delta / R), 0.f, 1.f);
                const float w = 1 - (3 - 2 * q) * q * q;
                if (w <= 0)
                    continue;
                double nx, ny;
                if (delta > 0.001) {
                    nx = (x - cx) / delta;
                    ny = (y - cy) / delta;
                } else {
                    nx = -ty;
                    ny = tx;
                }
                double bx = tx, by = ty;
                if (travel == 1) {
                    bx = -nx;
                    by = -ny;
                } else if (travel == 2) {
                    bx = nx;
                    by = ny;
                } else if (travel == 3) {
                    bx = -ny;
                    by = nx;
                }
                const float E = float(5 * x / W);
                const double angle = (fbm(E + 0.7f * D, float(5 * y / H) - 0.4f * D, 3) - 0.5) * T * 3.6;
                const double ca = std::cos(angle), sa = std::sin(angle);
                PullNode &n = grid[size_t(gy) * size_t(cols) + size_t(gx)];
                n.vx = float(bx * ca - by * sa);
                n.vy = float(bx * sa + by * ca);
                n.strength = std::max(((valueNoise(2 * E + 31, 2.5f * D) - 0.5f) * F * 0.9f + 1) * w, 0.f);
                n.fraction = float(fraction);
            }
        }
    });

    // The picture as it was, and the one drawn into starting as its copy,
    // copied band by band: a shared picture is kept as the source rather
    // than copied again when it is written. The copy of a picture of our own
    // is kept by the calling thread between pictures, so its pages are not
    // mapped afresh for every frame.
    thread_local QImage keptSource;
    QImage shared;
    const QImage *source = &shared;
    auto copyInBands = [&](const QImage &from, QImage &to) {
        uchar *toBits = to.bits();
        const uchar *fromBits = from.constBits();
        const qsizetype toLine = to.bytesPerLine(), fromLine = from.bytesPerLine();
        inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(toBits + toLine * y, fromBits + fromLine * y, size_t(W) * 4);
        });
    };
    if (img.isDetached()) {
        if (keptSource.size() != img.size() || keptSource.format() != img.format() || !keptSource.isDetached())
            keptSource = QImage(img.size(), img.format());
        copyInBands(img, keptSource);
        source = &keptSource;
    } else {
        shared = img;
        QImage drawn(img.size(), img.format());
        drawn.setColorSpace(img.colorSpace());
        drawn.setDevicePixelRatio(img.devicePixelRatio());
        drawn.setDotsPerMeterX(img.dotsPerMeterX());
        drawn.setDotsPerMeterY(img.dotsPerMeterY());
        drawn.setOffset(img.offset());
        copyInBands(shared, drawn);
        img = drawn;
    }
    const int phase = int(std::floor((10 * F + 2) * tau));
    const double renderScale = std::max(ctx.scale, 0.5);
    const uint32_t seed = uint32_t(ctx.clipId);
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    std::vector<const uint32_t *> sourceRows(static_cast<size_t>(H));
    for (int y = 0; y < H; ++y)
        sourceRows[size_t(y)] = reinterpret_cast<const uint32_t *>(source->constScanLine(y));
    auto sample = [&](double sx, double sy) {
        const int ix = std::clamp(int(sx), 0, W - 1), iy = std::clamp(int(sy), 0, H - 1);
        return sourceRows[size_t(iy)][ix];
    };
    std::array<TapWeights, 29> tapWeights;
    for (int count = 4; count <= 28; ++count)
        for (int j = 0; j < count; ++j) {
            tapWeights[size_t(count)].w[size_t(j)] = 1 - 0.7 * j / count;
            tapWeights[size_t(count)].total += tapWeights[size_t(count)].w[size_t(j)];
            tapWeights[size_t(count)].inverseLast = 1 / double(count - 1);
        }
    // A pixel's smear from its weighted sums (and, for light trails, its glow).
    auto finish = [&](uint32_t *row, const Smear &q, const double *sum, const double *glow) {
        const uint32_t own = row[q.x];
        const double weights = tapWeights[size_t(q.count)].total;
        double target[4]; // b, g, r, a
        for (int k = 0; k < 4; ++k)
            target[k] = sum[k] / weights;
        if (glow) {
            const double own3[3] = {double(byteAt(own, 16)), double(byteAt(own, 8)), double(byteAt(own, 0))};
            target[2] = std::max(std::min(own3[0] + 0.9 * glow[0], 255.0), own3[0]);
            target[1] = std::max(std::min(own3[1] + 0.9 * glow[1], 255.0), own3[1]);
            target[0] = std::max(std::min(own3[2] + 0.9 * glow[2], 255.0), own3[2]);
            target[3] = byteAt(own, 24);
        } else if (look == 3 && target[3] > 0) {
            const double A = target[3];
            float h, s, val;
            rgbToHsv(float(target[2] / A), float(target[1] / A), float(target[0] / A), h, s, val);
            const float hue = float(std::fmod(h + 360 * q.fraction + (120 * F + 20) * tau, 360.0));
            float r, g, b;
            hsvToRgb(hue, std::min(0.4f * s + 0.6f, 1.f), val, r, g, b);
            target[2] = r * A;
            target[1] = g * A;
            target[0] = b * A;
        }
        uint32_t bytes[4];
        for (int k = 0; k < 4; ++k) {
            const double old = byteAt(own, 8 * k);
            bytes[k] = uint32_t(std::clamp(int(old + (target[k] - old) * q.S + 0.5), 0, 255));
        }
        for (int k = 0; k < 3; ++k)
            bytes[k] = std::min(bytes[k], bytes[3]);
        row[q.x] = (bytes[3] << 24) | (bytes[2] << 16) | (bytes[1] << 8) | bytes[0];
    };
#if defined(JORV_PULL_AVX2)
    const bool avx2 = haveAvx2ForPull();
    const SourcePixels sourcePixels{sourceRows[0], int(source->bytesPerLine() / 4), W, H};
#endif
    // Each column's grid cell and where in it the column lies, the same on every row.
    std::vector<int> cellX(static_cast<size_t>(W));
    std::vector<double> alongX(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x) {
        const double gxf = double(x) / c;
        cellX[size_t(x)] = std::min(int(gxf), cols - 2);
        alongX[size_t(x)] = gxf - cellX[size_t(x)];
    }
    auto smearRow = [&](int y, int x0, int x1) {
        auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
        const double gyf = double(y) / c;
        const int iy = std::min(int(gyf), rows - 2);
        const double fy = gyf - iy;
        const PullNode *above = grid.data() + size_t(iy) * size_t(cols), *below = above + cols;
#if defined(JORV_PULL_AVX2)
        // The vector smear's pixels, gathered first so that working out one
        // pixel's way overlaps with another's taps.
        std::array<Smear, kTileColumns> queued;
        int n = 0;
#endif
        int cell = -1;
        bool still = false;
#if defined(JORV_PULL_SSE2)
        CellCorners corners{};
#endif
        for (int x = x0; x < x1; ++x) {
            const int ix = cellX[size_t(x)];
            if (ix != cell) {
                // A cell whose corners all pull less than 0.0099 pulls less
                // than 0.01 anywhere in it (its blend rounds by far less).
                cell = ix;
                constexpr float kStill = 0.0099f;
                still = above[ix].strength < kStill && above[ix + 1].strength < kStill && below[ix].strength < kStill
                    && below[ix + 1].strength < kStill;
#if defined(JORV_PULL_SSE2)
                if (!still)
                    corners.load(above[ix], above[ix + 1], below[ix], below[ix + 1]);
#endif
            }
            if (still)
                continue;
            const double fx = alongX[size_t(x)];
#if defined(JORV_PULL_SSE2)
            const __m128d pull = CellCorners::blend(corners.pull, fx, fy);
            const double S = std::min(_mm_cvtsd_f64(pull), 1.0);
            if (S < 0.01)
                continue;
            const __m128d way = CellCorners::blend(corners.way, fx, fy);
            const double vx = _mm_cvtsd_f64(way), vy = _mm_cvtsd_f64(_mm_unpackhi_pd(way, way));
            const double fraction = _mm_cvtsd_f64(_mm_unpackhi_pd(pull, pull));
#else
            const PullNode &n00 = above[ix], &n10 = above[ix + 1], &n01 = below[ix], &n11 = below[ix + 1];
            auto lerp = [&](float PullNode::*m) {
                return (n00.*m * (1 - fx) + n10.*m * fx) * (1 - fy) + (n01.*m * (1 - fx) + n11.*m * fx) * fy;
            };
            const double S = std::min(lerp(&PullNode::strength), 1.0);
            if (S < 0.01)
                continue;
            const double vx = lerp(&PullNode::vx), vy = lerp(&PullNode::vy);
            const double fraction = lerp(&PullNode::fraction);
#endif
#if defined(JORV_PULL_AVX2)
            // The vector taps take a square root's way and make it exact where it matters.
            const bool rooted = look == 0 || look == 3;
#else
            const bool rooted = false;
#endif
            double lambda = rooted ? std::sqrt(vx * vx + vy * vy) : 0;
            const bool exact = !(lambda >= kRootedLength);
            if (exact)
                lambda = std::hypot(vx, vy);
            if (lambda < 0.0001)
                continue;
            const double dx = vx / lambda, dy = vy / lambda;
            const double G = S * L;
            if (look == 2) {
                const int band = y / std::max(2, 2 * c);
                const double M = hash01(hash32(uint32_t(band) * 7919u + uint32_t(phase) * 104729u + seed));
                if (M > 0.5 * S + 0.35)
                    continue;
                const double K = 8 * std::lround(M * G * 0.125);
                const double e = 6 * S * renderScale + 2;
                const uint32_t pr = sample(x - dx * (e + K), y - dy * (e + K));
                const uint32_t pg = sample(x - dx * K, y - dy * K);
                const uint32_t pb = sample(x - dx * (K - e), y - dy * (K - e));
                // Colours stay within the alpha they are shown with.
                const uint32_t a = byteAt(pg, 24);
                row[x] = (a << 24) | (std::min<uint32_t>(byteAt(pr, 16), a) << 16)
                    | (std::min<uint32_t>(byteAt(pg, 8), a) << 8) | std::min<uint32_t>(byteAt(pb, 0), a);
                continue;
            }
            const int count = std::clamp(int(G / 3), 4, 28);
            // Filled in place field by field: a whole copy read back soon
            // after its parts were written stalls the load.
#if defined(JORV_PULL_AVX2)
            Smear &smear = queued[size_t(n)];
#else
            Smear here;
            Smear &smear = here;
#endif
            smear.x = x, smear.S = S, smear.dx = dx, smear.dy = dy, smear.G = G, smear.count = count;
            smear.fraction = look == 3 ? fraction : 0.0, smear.vx = vx, smear.vy = vy, smear.exact = exact;
#if defined(JORV_PULL_AVX2)
            if (look != 1) {
                ++n;
                continue;
            }
#endif
            double sum[4] = {0, 0, 0, 0};
            double glow[3] = {0, 0, 0};
            const TapWeights &tw = tapWeights[size_t(count)];
            for (int j = 0; j < count; ++j) {
                const double back = j * G / (count - 1);
                const uint32_t p = sample(x - dx * back, y - dy * back);
                const double wj = tw.w[size_t(j)];
                for (int k = 0; k < 4; ++k)
                    sum[k] += wj * byteAt(p, 8 * k);
                if (look == 1) {
                    const double r = byteAt(p, 16), g = byteAt(p, 8), b = byteAt(p, 0);
                    const double bright = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
                    const double q = std::clamp((bright - 0.45) / 0.45, 0.0, 1.0);
                    const double Q = (3 - 2 * q) * q * q * wj;
                    glow[0] = std::max(glow[0], r * Q);
                    glow[1] = std::max(glow[1], g * Q);
                    glow[2] = std::max(glow[2], b * Q);
                }
            }
            finish(row, smear, sum, look == 1 ? glow : nullptr);
        }
#if defined(JORV_PULL_AVX2)
        if (look == 0) {
            (avx2 ? smearQueuedAvx2 : smearQueuedSse2)(sourcePixels, y, queued.data(), n, tapWeights, row);
            return;
        }
        // Two pixels' sums at once: each is a chain of dependent additions.
        for (int i = 0; i < n; i += 2) {
            double sums[2][4];
            (avx2 ? smearPairAvx2 : smearPairSse2)(sourcePixels, y, queued[size_t(i)],
                                                   i + 1 < n ? &queued[size_t(i + 1)] : nullptr, tapWeights, sums);
            finish(row, queued[size_t(i)], sums[0], nullptr);
            if (i + 1 < n)
                finish(row, queued[size_t(i + 1)], sums[1], nullptr);
        }
#endif
    };
    // The streaks gather around the path: more bands than threads, so the
    // threads share the heavy rows; and columns a tile at a time, so the rows
    // the taps read stay in the core's cache from one row to the next.
    bands::run(H, bandCount() * kBandsPerThread, [&](int y0, int y1) {
        for (int x0 = 0; x0 < W; x0 += kTileColumns) {
            const int x1 = std::min(W, x0 + kTileColumns);
            for (int y = y0; y < y1; ++y)
                smearRow(y, x0, x1);
        }
    });
}

} // namespace editor::afx
