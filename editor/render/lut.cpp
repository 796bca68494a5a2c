#include "editor/render/lut.h"

#include "common/vectorforms.h"
#include "editor/render/lookrows.h"
#include "editor/render/looks.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace editor {
namespace {

QString notCubeText()
{
    return QObject::tr("This is not a 3D .cube look file.");
}

QString oneDimensionalText()
{
    return QObject::tr("This .cube file holds a 1D table; only 3D look files can be used.");
}

QString cannotOpenText()
{
    return QObject::tr("The look file cannot be opened.");
}

// Most files the cache keeps; past it the least recently asked for goes.
constexpr int kMaxKeptTables = 64;
// Most bytes of tables and their red planes the cache keeps beyond the
// newest table: a few large lattices, or many small ones.
constexpr qint64 kMaxKeptBytes = 256ll * 1024 * 1024;
// A table made by hand (not read through the cache) of up to this many points
// per axis is mixed along red ahead of the pixels in planes of the calling
// thread's own (256 x 33 x 33 points of 12 bytes, 3.3 MB, at most). A table
// the cache read has its planes shared by every thread, whatever its size.
constexpr int kRedPlaneLimit = 33;

// Floats of the red planes of a lattice of n points per axis: (r, g, b) per
// point, packed, and one spare at the end, as a point is read as four floats.
size_t redPlaneFloats(int n)
{
    return size_t(256) * n * n * 3 + 1;
}

// A table the cache read of up to this many points per axis also has its
// red planes laid out by cell: the four points a pixel mixes, side by side
// in one 64-byte line (4.2 MB for 17 points), so that every pixel reads one
// line whatever its colour.
constexpr int kCellLimit = 17;

// Floats of the cells of a lattice of n points per axis: per red value and
// (blue, green) cell, the points (g, b), (g, b + 1), (g + 1, b), (g + 1, b + 1)
// as (r, g, b, 0).
size_t cellFloats(int n)
{
    return size_t(256) * (n - 1) * (n - 1) * 16;
}

// Bytes of the red planes of a lattice of n points per axis, and of its cells.
qint64 redPlaneBytes(int n)
{
#if defined(__SSE2__)
    return qint64((redPlaneFloats(n) + (n <= kCellLimit ? cellFloats(n) : 0)) * sizeof(float));
#else
    Q_UNUSED(n);
    return 0;
#endif
}

// A table the cache read, and its red planes: made by the first picture
// that wants them, then only read, by every thread. A table read through the
// cache is never changed, so its address names it for as long as it lives.
struct CachedTable
{
    explicit CachedTable(Lut read);
    ~CachedTable();
    CachedTable(const CachedTable &) = delete;
    CachedTable &operator=(const CachedTable &) = delete;

    const Lut table;
    std::once_flag planesOnce;
    std::vector<float> planes;
    std::vector<float> cellStore; // up to kCellLimit points, else empty
    const float *cells = nullptr; // its first 64-byte line
    // Pixels mixed at full amount so far, and whether a thread makes the
    // whole cube (see wholeCube); the cube itself is kept by WholeCubes.
    std::atomic<int64_t> fullPixels{0};
    std::atomic<bool> makingCube{false};
    // What a thousand pixels cost mixed and looked up in the cube of late
    // (see mixRows), and the pictures timed.
    std::atomic<int64_t> mixCost{0};
    std::atomic<int64_t> cubeCost{0};
    std::atomic<uint32_t> timedPictures{0};
};

// The result of every colour (24 bits) through a table at full amount, for
// the tables the most pixels went through lately: a film graded with one
// look sends hundreds of millions of pixels through it, and one read of the
// cube (64 MB) costs a pixel less than mixing its eight points, while its
// making costs what eight 1080p pictures do. Kept for a few tables only.
constexpr int kWholeCubes = 2;
// Pixels a table mixes at full amount before its cube is made: a monitor's
// still or a short preview never pays for one.
constexpr int64_t kPixelsBeforeCube = int64_t(4) << 24;
// Every this many pictures through a cube the way not chosen is timed again.
constexpr uint32_t kRetimeEvery = 32;

struct WholeCubes
{
    struct Kept
    {
        const CachedTable *of = nullptr;
        std::shared_ptr<const std::vector<QRgb>> cube;
        uint64_t used = 0;
    };
    std::mutex mutex;
    std::vector<Kept> kept;
    uint64_t clock = 0;
};

WholeCubes &wholeCubes()
{
    static WholeCubes *cubes = new WholeCubes; // may be asked for during static destruction
    return *cubes;
}

// The tables the cache made, by the address of their Lut. Never destroyed:
// a table may be let go after static destruction has begun.
struct CachedTables
{
    QMutex mutex;
    QHash<const Lut *, CachedTable *> byTable;
};

CachedTables &cachedTables()
{
    static CachedTables *tables = new CachedTables;
    return *tables;
}

CachedTable::CachedTable(Lut read)
    : table(std::move(read))
{
    CachedTables &all = cachedTables();
    QMutexLocker lock(&all.mutex);
    all.byTable.insert(&table, this);
}

CachedTable::~CachedTable()
{
    {
        WholeCubes &cubes = wholeCubes();
        std::lock_guard<std::mutex> lock(cubes.mutex);
        cubes.kept.erase(std::remove_if(cubes.kept.begin(), cubes.kept.end(),
                                        [this](const WholeCubes::Kept &k) { return k.of == this; }),
                         cubes.kept.end());
    }
    CachedTables &all = cachedTables();
    QMutexLocker lock(&all.mutex);
    all.byTable.remove(&table);
}

// The cache's record of table, or null for a table made elsewhere.
[[maybe_unused]] CachedTable *cachedTable(const Lut &table)
{
    CachedTables &all = cachedTables();
    QMutexLocker lock(&all.mutex);
    return all.byTable.value(&table, nullptr);
}

// One slot per file version. The first thread to want a version reads it
// under the slot's own once-flag, outside the cache's lock; others wanting
// that version wait on the flag, everyone else goes on.
struct Slot
{
    std::once_flag once;
    std::shared_ptr<const Lut> table;
    quint64 used = 0;
    qint64 bytes = 0; // counted in the cache's total once read
};

struct LutCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<Slot>> entries;
    quint64 clock = 0;
    qint64 bytes = 0;

    // Drops the least recently asked for entry other than keep; false when there is none.
    bool dropOldest(const QString &keep)
    {
        auto oldest = entries.end();
        for (auto i = entries.begin(); i != entries.end(); ++i)
            if (i.key() != keep && (oldest == entries.end() || i.value()->used < oldest.value()->used))
                oldest = i;
        if (oldest == entries.end())
            return false;
        bytes -= oldest.value()->bytes;
        entries.erase(oldest);
        return true;
    }
};

LutCache &cache()
{
    static LutCache c;
    return c;
}

std::shared_ptr<const Lut> failed(const QString &why)
{
    auto table = std::make_shared<Lut>();
    table->error = why;
    return table;
}

Lut readFile(const QString &path, qint64 size)
{
    Lut table;
    if (size > MaxLutFileBytes) {
        table.error = QObject::tr("The look file is too large.");
        return table;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) {
        table.error = cannotOpenText();
        return table;
    }
    const QByteArray text = file.read(MaxLutFileBytes + 1);
    if (text.size() > MaxLutFileBytes) {
        table.error = QObject::tr("The look file is too large.");
        return table;
    }
    return parseCubeLut(text);
}

bool readTriple(const QList<QByteArray> &parts, std::array<float, 3> &out)
{
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        out[size_t(i)] = parts.at(i + 1).toFloat(&ok);
        if (!ok || !std::isfinite(out[size_t(i)]))
            return false;
    }
    return true;
}

#if defined(__SSE2__)
// The mix along red, which comes first, made once per red value for every
// (green, blue) point of the lattice: a pixel then reads four points instead
// of eight, and three mixes are left. offsetR and fracR are the red cell
// (in floats into the table) and fraction per red value. Points are 12 bytes
// apart, not 16: a quarter less memory to read through. Reading one as four
// floats takes the next one's red into the lane no result comes from.
void makeRedPlanes(std::vector<float> &planes, const Lut &table, const std::array<int, 256> &offsetR,
                   const std::array<float, 256> &fracR)
{
    const int n = table.size;
    const int strideG = n * 3, strideB = n * n * 3;
    planes.resize(redPlaneFloats(n));
    float *all = planes.data();
    const float *d = table.data.data();
    inBands(256, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const __m128 fr = _mm_set1_ps(fracR[size_t(r)]);
            float *plane = all + size_t(r) * n * n * 3;
            const float *row = d + offsetR[size_t(r)];
            for (int b = 0; b < n; ++b)
                for (int g = 0; g < n; ++g) {
                    const float *q = row + b * strideB + g * strideG;
                    const __m128 lo = _mm_setr_ps(q[0], q[1], q[2], 0.f);
                    const __m128 next = _mm_setr_ps(q[3], q[4], q[5], 0.f);
                    alignas(16) float v[4];
                    _mm_store_ps(v, _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(next, lo), fr)));
                    std::memcpy(plane + (b * n + g) * 3, v, 3 * sizeof(float));
                }
        }
    });
}

// The red planes laid out by cell (see cellFloats), from the planes.
const float *makeCells(std::vector<float> &store, const std::vector<float> &planes, int n)
{
    const int m = n - 1;
    store.resize(cellFloats(n) + 16);
    float *all = store.data() + (16 - (reinterpret_cast<uintptr_t>(store.data()) / sizeof(float)) % 16) % 16;
    const float *from = planes.data();
    inBands(256, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            for (int b = 0; b < m; ++b)
                for (int g = 0; g < m; ++g) {
                    float *cell = all + ((size_t(r) * m + b) * m + g) * 16;
                    const float *plane = from + size_t(r) * n * n * 3;
                    const int points[4][2] = {{g, b}, {g, b + 1}, {g + 1, b}, {g + 1, b + 1}};
                    for (int k = 0; k < 4; ++k) {
                        std::memcpy(cell + k * 4, plane + (points[k][1] * n + points[k][0]) * 3, 3 * sizeof(float));
                        cell[k * 4 + 3] = 0.f;
                    }
                }
    });
    return all;
}

// The red-mixed planes of a lattice and where a pixel's points lie in them.
struct PlaneMix
{
    const float *base;
    int n;
    const int *pointG;
    const int *pointB;
    const float *fracG;
    const float *fracB;
};

// Channel values 0..255 in lanes (r, g, b, -) as an opaque pixel.
inline QRgb packedPixel(__m128i v)
{
    const __m128i bgr = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(bgr, bgr), bgr);
    return QRgb((uint32_t(_mm_cvtsi128_si32(bytes)) & 0xFFFFFFu) | 0xFF000000u);
}

bool hasAvx2()
{
    return vectorforms::avx2();
}

// Both pixels of a pair have the colour of the last pair's second pixel (alpha
// does not choose the result): a flat run reuses the last result.
inline bool sameAsLast(QRgb p, QRgb q, uint32_t lastIn)
{
    return ((p ^ lastIn) & 0xFFFFFFu) == 0 && ((q ^ lastIn) & 0xFFFFFFu) == 0;
}

// Two pixels' mixes (the first's in the low half) in 0..255, as opaque
// pixels stored at out; out-of-range, infinite or NaN values end up in range.
// Made once a row, for its constants to stay in registers.
struct PairFinish
{
    __m256 zero, top, half;
    // toPixel: each half's (r, g, b) as the bytes of one pixel; bothLow: both pixels side by side.
    __m256i toPixel, opaque, bothLow;

    __attribute__((target("avx2"))) PairFinish()
        : zero(_mm256_setzero_ps()),
          top(_mm256_set1_ps(255.0f)),
          half(_mm256_set1_ps(0.5f)),
          toPixel(_mm256_setr_epi8(8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, 4, 0, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1)),
          opaque(_mm256_set1_epi32(int(0xFF000000u))),
          bothLow(_mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4))
    {
    }

    __attribute__((target("avx2"))) void store(__m256 v, QRgb *out) const
    {
        const __m256 q255 = _mm256_add_ps(_mm256_mul_ps(v, top), half);
        const __m256i ints = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(q255, zero), top));
        const __m256i bytes = _mm256_or_si256(_mm256_shuffle_epi8(ints, toPixel), opaque);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, bothLow)));
    }
};

// One pixel's mix in 0..255 as an opaque pixel.
inline QRgb finishedPixel(__m128 v)
{
    const __m128 q255 = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    return packedPixel(_mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(q255, _mm_setzero_ps()), _mm_set1_ps(255.0f))));
}

// A row through the planes at full amount, two pixels at a time in the two
// halves of each register: per lane the same float steps as the single-pixel mix.
// A pair that repeats the pixel before it (flat areas of graphics, titles,
// mattes) takes that pixel's result instead of being mixed again.
__attribute__((target("avx2"))) void planeRowAvx2(const QRgb *in, QRgb *out, int w, const PlaneMix &m)
{
    // The mix's fields as locals: the pixels written could otherwise alias
    // them, and they would be read again for every pair.
    const int n = m.n;
    const float *const base = m.base;
    const int *const pointG = m.pointG, *const pointB = m.pointB;
    const float *const fracG = m.fracG, *const fracB = m.fracB;
    const size_t plane = size_t(n) * n * 3;
    const int rowB = 3 * n;
    // One point of each pixel, the first pixel's in the low half.
#define JORV_BOTH(a, b) _mm256_setr_m128(_mm_loadu_ps(a), _mm_loadu_ps(b))
    const PairFinish finish;
    int x = 0;
    // Only the colour channels choose the result; the first pixel never matches.
    uint32_t lastIn = w > 0 ? ~in[0] & 0xFFFFFFu : 0;
    QRgb lastOut = 0;
    for (; x + 2 <= w; x += 2) {
        const QRgb p = in[x], q = in[x + 1];
        if (sameAsLast(p, q, lastIn)) {
            out[x] = out[x + 1] = lastOut;
            continue;
        }
        const int rp = qRed(p), gp = qGreen(p), bp = qBlue(p);
        const int rq = qRed(q), gq = qGreen(q), bq = qBlue(q);
        const __m256 fg = _mm256_setr_m128(_mm_set1_ps(fracG[gp]), _mm_set1_ps(fracG[gq]));
        const __m256 fb = _mm256_setr_m128(_mm_set1_ps(fracB[bp]), _mm_set1_ps(fracB[bq]));
        const float *e = base + size_t(rp) * plane + pointB[bp] + pointG[gp];
        const float *f = base + size_t(rq) * plane + pointB[bq] + pointG[gq];
        const __m256 c00 = JORV_BOTH(e, f), c10 = JORV_BOTH(e + 3, f + 3);
        const __m256 c01 = JORV_BOTH(e + rowB, f + rowB), c11 = JORV_BOTH(e + rowB + 3, f + rowB + 3);
        const __m256 c0 = _mm256_add_ps(c00, _mm256_mul_ps(_mm256_sub_ps(c10, c00), fg));
        const __m256 c1 = _mm256_add_ps(c01, _mm256_mul_ps(_mm256_sub_ps(c11, c01), fg));
        finish.store(_mm256_add_ps(c0, _mm256_mul_ps(_mm256_sub_ps(c1, c0), fb)), out + x);
        lastOut = out[x + 1];
        lastIn = q;
    }
    for (; x < w; ++x) {
        const QRgb p = in[x];
        const int rp = qRed(p), gp = qGreen(p), bp = qBlue(p);
        const __m128 fg = _mm_set1_ps(fracG[gp]);
        const __m128 fb = _mm_set1_ps(fracB[bp]);
        const float *e = base + size_t(rp) * plane + pointB[bp] + pointG[gp];
        const __m128 c00 = _mm_loadu_ps(e), c10 = _mm_loadu_ps(e + 3);
        const __m128 c01 = _mm_loadu_ps(e + rowB), c11 = _mm_loadu_ps(e + rowB + 3);
        const __m128 c0 = _mm_add_ps(c00, _mm_mul_ps(_mm_sub_ps(c10, c00), fg));
        const __m128 c1 = _mm_add_ps(c01, _mm_mul_ps(_mm_sub_ps(c11, c01), fg));
        out[x] = finishedPixel(_mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), fb)));
    }
#undef JORV_BOTH
}

// The cells of a lattice and where a pixel's cell lies in them.
struct CellMix
{
    const float *base;
    const int *cellR;
    const int *cellG;
    const int *cellB;
    const float *fracG;
    const float *fracB;
};

// (c0 | c1) of pixel p: its cell's points mixed along green.
__attribute__((target("avx2"))) inline __m256 alongGreen(const float *base, const int *cellR, const int *cellG,
                                                         const int *cellB, const float *fracG, QRgb p)
{
    const int g = qGreen(p);
    const float *e = base + cellR[qRed(p)] + cellB[qBlue(p)] + cellG[g];
    const __m256 lo = _mm256_load_ps(e), hi = _mm256_load_ps(e + 8);
    return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), _mm256_set1_ps(fracG[g])));
}

// A row through the cells at full amount, two pixels at a time: each pixel
// reads its four points as two registers of one line, mixes along green in
// one step and, with the other pixel, along blue in the next; per lane the
// same float steps as planeRowAvx2, so the same result to the bit.
__attribute__((target("avx2"))) void cellRowAvx2(const QRgb *in, QRgb *out, int w, const CellMix &m)
{
    const float *const base = m.base;
    const int *const cellR = m.cellR, *const cellG = m.cellG, *const cellB = m.cellB;
    const float *const fracG = m.fracG, *const fracB = m.fracB;
    const PairFinish finish;
    int x = 0;
    uint32_t lastIn = w > 0 ? ~in[0] & 0xFFFFFFu : 0;
    QRgb lastOut = 0;
    for (; x + 2 <= w; x += 2) {
        const QRgb p = in[x], q = in[x + 1];
        if (sameAsLast(p, q, lastIn)) {
            out[x] = out[x + 1] = lastOut;
            continue;
        }
        const int bp = qBlue(p), bq = qBlue(q);
        const __m256 cp = alongGreen(base, cellR, cellG, cellB, fracG, p);
        const __m256 cq = alongGreen(base, cellR, cellG, cellB, fracG, q);
        const __m256 c0 = _mm256_permute2f128_ps(cp, cq, 0x20);
        const __m256 c1 = _mm256_permute2f128_ps(cp, cq, 0x31);
        const __m256 fb = _mm256_setr_m128(_mm_set1_ps(fracB[bp]), _mm_set1_ps(fracB[bq]));
        finish.store(_mm256_add_ps(c0, _mm256_mul_ps(_mm256_sub_ps(c1, c0), fb)), out + x);
        lastOut = out[x + 1];
        lastIn = q;
    }
    for (; x < w; ++x) {
        const QRgb p = in[x];
        const __m256 c = alongGreen(base, cellR, cellG, cellB, fracG, p);
        const __m128 c0 = _mm256_castps256_ps128(c), c1 = _mm256_extractf128_ps(c, 1);
        out[x] = finishedPixel(_mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), _mm_set1_ps(fracB[qBlue(p)]))));
    }
}

// GCC 12 takes the undefined vectors inside its own 512-bit intrinsics for
// uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

bool hasAvx512()
{
    return vectorforms::avx512();
}

// The cells of a lattice of n points per axis (see cellFloats), and green's
// and blue's domains.
struct WideCells
{
    const float *base;
    int n;
    float greenLo, greenSpan, blueLo, blueSpan;
};

// Lattice coordinates of sixteen channel values (0..255) as lutCoordinate
// finds them, float step for float step, with its clamping: the same to the
// bit. A domain of 0..1 (plain) needs neither the shift nor the clamps (v /
// 255 - 0, divided by 1, is v / 255 itself, in 0..1), and its v / 255 is
// the product with 1 / 255 corrected by one fused step, which is the
// rounded quotient for every v of 0..255 (a division costs more).
template <bool plain>
__attribute__((target("avx512f"))) inline __m512 wideCoordinate(__m512i v, float lo, float span, float last)
{
    const __m512 vf = _mm512_cvtepi32_ps(v);
    const __m512 r = _mm512_set1_ps(1.0f / 255.0f);
    const __m512 q = _mm512_mul_ps(vf, r);
    __m512 u = _mm512_fmadd_ps(_mm512_fnmadd_ps(q, _mm512_set1_ps(255.0f), vf), r, q);
    if (!plain) {
        const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
        u = _mm512_div_ps(_mm512_sub_ps(u, _mm512_set1_ps(lo)), _mm512_set1_ps(span));
        u = _mm512_mask_mov_ps(zero, _mm512_cmp_ps_mask(u, zero, _CMP_GE_OQ), u);
        u = _mm512_mask_mov_ps(u, _mm512_cmp_ps_mask(u, one, _CMP_GT_OQ), one);
    }
    return _mm512_mul_ps(u, _mm512_set1_ps(last));
}

// Sixteen pixels' offsets into the cells (to offset) and fractions along
// green and blue.
template <bool plain>
__attribute__((target("avx512f"))) inline void wideCells(const QRgb *in, const WideCells &m, int32_t *offset,
                                                         __m512 &fg, __m512 &fb)
{
    const __m512i byte = _mm512_set1_epi32(0xFF);
    const __m512i lastCell = _mm512_set1_epi32(m.n - 2);
    const float last = float(m.n - 1);
    const __m512i p = _mm512_loadu_si512(in);
    const __m512i r = _mm512_and_si512(_mm512_srli_epi32(p, 16), byte);
    const __m512 xg =
        wideCoordinate<plain>(_mm512_and_si512(_mm512_srli_epi32(p, 8), byte), m.greenLo, m.greenSpan, last);
    const __m512 xb = wideCoordinate<plain>(_mm512_and_si512(p, byte), m.blueLo, m.blueSpan, last);
    const __m512i cg = _mm512_min_epi32(_mm512_cvttps_epi32(xg), lastCell);
    const __m512i cb = _mm512_min_epi32(_mm512_cvttps_epi32(xb), lastCell);
    fg = _mm512_sub_ps(xg, _mm512_cvtepi32_ps(cg));
    fb = _mm512_sub_ps(xb, _mm512_cvtepi32_ps(cb));
    // Floats between cells: 16 a cell, (n - 1) cells a blue row, (n - 1)^2 a red value.
    const int cells = m.n - 1;
    const __m512i atRed = _mm512_mullo_epi32(r, _mm512_set1_epi32(cells * cells * 16));
    const __m512i atGreen = _mm512_slli_epi32(cg, 4);
    const __m512i atBlue = _mm512_mullo_epi32(cb, _mm512_set1_epi32(cells * 16));
    _mm512_store_si512(offset, _mm512_add_epi32(atRed, _mm512_add_epi32(atGreen, atBlue)));
}

// A row through the cells at full amount, sixteen pixels at a time: the
// cells and fractions of all sixteen are found side by side, then each four
// pixels mix as cellRowAvx2 mixes two, lane for lane the same float steps,
// so the same result to the bit. What a pixel costs does not depend on its
// colour beyond where its cell lies in memory. A run of sixteen that repeats
// the pixel before it (flat graphics, mattes) takes its result.
template <bool plain>
__attribute__((target("avx512f"))) void cellRowAvx512(const QRgb *in, QRgb *out, int w, const WideCells &m,
                                                      const CellMix &narrow)
{
    const float *const base = m.base;
    const __m512i colour = _mm512_set1_epi32(0xFFFFFF);
    const __m512 zero = _mm512_setzero_ps(), top = _mm512_set1_ps(255.0f), half = _mm512_set1_ps(0.5f);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    // Per pair of pixels the first's fraction in the low half, the second's
    // in the high; per four pixels each one's in a quarter.
    __m512i pairOf[8], quadOf[4];
    for (int j = 0; j < 8; ++j)
        pairOf[j] = _mm512_setr_epi32(2 * j, 2 * j, 2 * j, 2 * j, 2 * j, 2 * j, 2 * j, 2 * j, 2 * j + 1, 2 * j + 1,
                                      2 * j + 1, 2 * j + 1, 2 * j + 1, 2 * j + 1, 2 * j + 1, 2 * j + 1);
    for (int j = 0; j < 4; ++j)
        quadOf[j] = _mm512_setr_epi32(4 * j, 4 * j, 4 * j, 4 * j, 4 * j + 1, 4 * j + 1, 4 * j + 1, 4 * j + 1, 4 * j + 2,
                                      4 * j + 2, 4 * j + 2, 4 * j + 2, 4 * j + 3, 4 * j + 3, 4 * j + 3, 4 * j + 3);
    // The cells and fractions of the next sixteen are found while these
    // sixteen mix: each step of finding them waits on the one before.
    alignas(64) int32_t offsets[2][16];
    __m512 fgNext = zero, fbNext = zero;
    const auto find = [&](const QRgb *from, int32_t *offset) { wideCells<plain>(from, m, offset, fgNext, fbNext); };
    int x = 0;
    uint32_t lastIn = w > 0 ? ~in[0] & 0xFFFFFFu : 0;
    QRgb lastOut = 0;
    if (w >= 16)
        find(in, offsets[0]);
    for (int turn = 0; x + 16 <= w; x += 16, turn ^= 1) {
        const __m512 fg = fgNext, fb = fbNext;
        const int32_t *const offset = offsets[turn];
        if (x + 32 <= w)
            find(in + x + 16, offsets[turn ^ 1]);
        const __m512i p = _mm512_loadu_si512(in + x);
        if (_mm512_cmpneq_epi32_mask(_mm512_and_si512(p, colour), _mm512_set1_epi32(int(lastIn))) == 0) {
            _mm512_storeu_si512(out + x, _mm512_set1_epi32(int(lastOut)));
            continue;
        }
        // Read before the results go over it: out may be in.
        const uint32_t tail = in[x + 15] & 0xFFFFFFu;
        for (int q = 0; q < 4; ++q) {
            // Along green, two pixels a register: (c0 | c1) of each.
            __m512 mixed[2];
            for (int h = 0; h < 2; ++h) {
                const int k = 4 * q + 2 * h;
                const __m512 a = _mm512_load_ps(base + offset[k]);
                const __m512 c = _mm512_load_ps(base + offset[k + 1]);
                const __m512 lo = _mm512_shuffle_f32x4(a, c, _MM_SHUFFLE(1, 0, 1, 0));
                const __m512 hi = _mm512_shuffle_f32x4(a, c, _MM_SHUFFLE(3, 2, 3, 2));
                const __m512 f = _mm512_permutexvar_ps(pairOf[2 * q + h], fg);
                mixed[h] = _mm512_add_ps(lo, _mm512_mul_ps(_mm512_sub_ps(hi, lo), f));
            }
            // Along blue, four pixels a register.
            const __m512 c0 = _mm512_shuffle_f32x4(mixed[0], mixed[1], _MM_SHUFFLE(2, 0, 2, 0));
            const __m512 c1 = _mm512_shuffle_f32x4(mixed[0], mixed[1], _MM_SHUFFLE(3, 1, 3, 1));
            const __m512 f = _mm512_permutexvar_ps(quadOf[q], fb);
            const __m512 v = _mm512_add_ps(c0, _mm512_mul_ps(_mm512_sub_ps(c1, c0), f));
            const __m512 q255 = _mm512_add_ps(_mm512_mul_ps(v, top), half);
            // (r, g, b, -) to (b, g, r, -), the bytes of a pixel in memory.
            const __m512 bgr =
                _mm512_permute_ps(_mm512_min_ps(_mm512_max_ps(q255, zero), top), _MM_SHUFFLE(3, 0, 1, 2));
            const __m128i pixels = _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(bgr));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 4 * q), _mm_or_si128(pixels, opaque));
        }
        lastIn = tail;
        lastOut = out[x + 15];
    }
    if (x < w)
        cellRowAvx2(in + x, out + x, w - x, narrow);
}

#pragma GCC diagnostic pop

#endif

// Runs row(in, out, width) over every row of picture in bands: in place, or
// from a picture shared with others into a new one.
template <typename F>
void everyRow(QImage &picture, F row)
{
    const int w = picture.width();
    QImage target;
    if (!picture.isDetached())
        target = reusedPicture(picture.size(), QImage::Format_RGB32);
    QImage &out = target.isNull() ? picture : target;
    const uchar *source = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine();
    const PixelRows rows(out);
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            row(reinterpret_cast<const QRgb *>(source + qsizetype(y) * sourceStride), rows[y], w);
    });
    if (!target.isNull())
        picture = target;
}

// Table's whole cube, made with row (which mixes a row of opaque pixels at
// full amount) once `pixels` more have gone through it past
// kPixelsBeforeCube; null until then and while another thread makes it.
// Each entry is row's own result for that colour, so a picture looked up in
// the cube is the mixed one to the bit.
template <typename Row>
std::shared_ptr<const std::vector<QRgb>> wholeCube(CachedTable &table, int64_t pixels, Row row)
{
    WholeCubes &cubes = wholeCubes();
    {
        std::lock_guard<std::mutex> lock(cubes.mutex);
        for (WholeCubes::Kept &k : cubes.kept)
            if (k.of == &table) {
                k.used = ++cubes.clock;
                return k.cube;
            }
    }
    if (table.fullPixels.fetch_add(pixels) + pixels < kPixelsBeforeCube || table.makingCube.exchange(true))
        return nullptr;
    auto cube = std::make_shared<std::vector<QRgb>>(size_t(1) << 24);
    inBands(256, [&](int r0, int r1) {
        std::array<QRgb, 256> in;
        for (int r = r0; r < r1; ++r)
            for (int g = 0; g < 256; ++g) {
                const QRgb start = 0xFF000000u | QRgb(r) << 16 | QRgb(g) << 8;
                for (int b = 0; b < 256; ++b)
                    in[size_t(b)] = start | QRgb(b);
                row(in.data(), cube->data() + (size_t(r) << 16 | size_t(g) << 8), 256);
            }
    });
    std::lock_guard<std::mutex> lock(cubes.mutex);
    if (cubes.kept.size() >= size_t(kWholeCubes))
        cubes.kept.erase(std::min_element(cubes.kept.begin(), cubes.kept.end(),
                                          [](const auto &a, const auto &b) { return a.used < b.used; }));
    cubes.kept.push_back({&table, cube, ++cubes.clock});
    table.makingCube = false;
    return cube;
}

int64_t threadNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Runs row over every row of picture (see everyRow), or, once the table
// the cache read has its whole cube, looks every pixel up in it instead
// where that has cost less of late: a picture of many unlike colours side
// by side (noise in every channel) misses the cache at every pixel and
// mixes faster. Both give the same pixels; the one not chosen is timed
// again every few pictures.
template <typename Row>
void mixRows(QImage &picture, CachedTable *cached, Row row)
{
    const int64_t pixels = int64_t(picture.width()) * picture.height();
    const std::shared_ptr<const std::vector<QRgb>> cube = cached ? wholeCube(*cached, pixels, row) : nullptr;
    if (!cube || pixels <= 0) {
        everyRow(picture, row);
        return;
    }
    // Processor time per thousand pixels of each way, 0 until timed.
    const int64_t mixCost = cached->mixCost, cubeCost = cached->cubeCost;
    bool useCube = cubeCost == 0 || (mixCost != 0 && cubeCost <= mixCost);
    if (cached->timedPictures++ % kRetimeEvery == kRetimeEvery - 1)
        useCube = !useCube;
    const int64_t start = threadNanoseconds();
    if (useCube) {
        const QRgb *const colours = cube->data();
        everyRow(picture, [colours](const QRgb *in, QRgb *out, int w) {
            for (int x = 0; x < w; ++x)
                out[x] = colours[in[x] & 0xFFFFFFu];
        });
    } else {
        everyRow(picture, row);
    }
    const int64_t cost = std::max<int64_t>(1, (threadNanoseconds() - start) * 1000 / pixels);
    std::atomic<int64_t> &kept = useCube ? cached->cubeCost : cached->mixCost;
    const int64_t before = kept;
    kept = before == 0 ? cost : (3 * before + cost) / 4;
}

} // namespace

Lut parseCubeLut(const QByteArray &text)
{
    Lut table;
    const auto refuse = [&table](const QString &why) {
        Lut out;
        out.error = why;
        table = std::move(out);
        return table;
    };
    qint64 n = 0;
    const qint64 maxValues = qint64(kMaxLutSize) * kMaxLutSize * kMaxLutSize * 3;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        // Spaces and tabs both separate words and numbers.
        const QByteArray line = text.mid(start, end - start).simplified();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const char c = line.at(0);
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) {
            const QList<QByteArray> parts = line.split(' ');
            const QByteArray &word = parts.first();
            if (word == "LUT_3D_SIZE") {
                n = parts.size() == 2 ? parts.at(1).toLongLong() : 0;
                if (n > kMaxLutSize)
                    return refuse(notCubeText());
                if (n >= 2)
                    table.data.reserve(size_t(n * n * n * 3));
            } else if (word == "LUT_1D_SIZE") {
                return refuse(oneDimensionalText());
            } else if (word == "DOMAIN_MIN") {
                if (!readTriple(parts, table.domainMin))
                    return refuse(notCubeText());
            } else if (word == "DOMAIN_MAX") {
                if (!readTriple(parts, table.domainMax))
                    return refuse(notCubeText());
            }
            continue;
        }
        std::array<float, 3> v{};
        int count = 0;
        qsizetype from = 0;
        while (from <= line.size()) {
            qsizetype to = line.indexOf(' ', from);
            if (to < 0)
                to = line.size();
            if (count < 3)
                v[size_t(count)] = QByteArrayView(line.constData() + from, to - from).toFloat();
            ++count;
            from = to + 1;
        }
        if (count != 3)
            continue;
        if (qint64(table.data.size()) + 3 > maxValues)
            return refuse(notCubeText());
        table.data.insert(table.data.end(), v.begin(), v.end());
    }
    table.size = int(std::max<qint64>(n, 0));
    if (n < 2 || qint64(table.data.size()) != n * n * n * 3)
        table.error = notCubeText();
    for (size_t i = 0; i < 3 && table.error.isEmpty(); ++i)
        if (!(table.domainMax[i] > table.domainMin[i]))
            table.error = notCubeText();
    if (!table.error.isEmpty()) {
        table.data.clear();
        table.size = 0;
    }
    return table;
}

std::shared_ptr<const Lut> readCubeLut(const QString &path)
{
    if (path.isEmpty())
        return failed(cannotOpenText());
    // Only a regular file: a device or pipe named as a look file would block or never end.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return failed(cannotOpenText());
    const QString key = canonical + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch())
        + QLatin1Char('|') + QString::number(info.size());

    LutCache &c = cache();
    std::shared_ptr<Slot> slot;
    {
        QMutexLocker lock(&c.mutex);
        auto it = c.entries.find(key);
        if (it == c.entries.end()) {
            if (c.entries.size() >= kMaxKeptTables)
                c.dropOldest(key);
            it = c.entries.insert(key, std::make_shared<Slot>());
        }
        slot = it.value();
        slot->used = ++c.clock;
    }
    std::call_once(slot->once, [&] {
        try {
            const auto read = std::make_shared<CachedTable>(readFile(canonical, info.size()));
            slot->table = std::shared_ptr<const Lut>(read, &read->table);
        } catch (...) {
            slot->table = failed(cannotOpenText());
        }
    });
    std::shared_ptr<const Lut> table = slot->table;
    QMutexLocker lock(&c.mutex);
    const auto it = c.entries.constFind(key);
    if (it == c.entries.cend() || it.value() != slot)
        return table;
    if (!table->error.isEmpty()) {
        // Not kept: the next call reads the file again.
        c.entries.erase(it);
    } else if (slot->bytes == 0) {
        // The red planes are counted from the start, though made at first use.
        slot->bytes = qint64(table->data.size() * sizeof(float)) + redPlaneBytes(table->size);
        c.bytes += slot->bytes;
        while (c.bytes > kMaxKeptBytes && c.dropOldest(key)) {
        }
    }
    return table;
}

QString cubeLutError(const QString &path)
{
    return readCubeLut(path)->error;
}

void applyLut(QImage &picture, const Lut &table, double amount)
{
    const int n = table.size;
    if (picture.isNull() || n < 2 || qint64(table.data.size()) < qint64(n) * n * n * 3)
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int s = int(std::lround(std::clamp(amount, 0.0, 1.0) * 256));
    const int strideG = n * 3, strideB = n * n * 3;
    // Cell offset into the table and fraction per channel value and axis
    // (each axis has its own domain).
    std::array<std::array<int, 256>, 3> offset;
    std::array<std::array<float, 256>, 3> frac;
    const int axisStride[3] = {3, strideG, strideB};
    for (int axis = 0; axis < 3; ++axis)
        for (int v = 0; v < 256; ++v) {
            const float x = lutCoordinate(table, axis, float(v) / 255.0f);
            const int cell = std::min(int(x), n - 2);
            offset[size_t(axis)][size_t(v)] = cell * axisStride[axis];
            frac[size_t(axis)][size_t(v)] = x - float(cell);
        }
    const float *d = table.data.data();
    const auto blend = [s](int o, int q) { return o + ((s * (q - o)) >> 8); };
    // A picture shared with others (a decoded picture kept for several
    // renderers) is read and the result written to a new one, not copied first.
    const auto everyPixel = [&picture](auto f) {
        if (picture.isDetached()) {
            eachPixel(picture, f);
        } else {
            QImage out;
            eachPixelInto(picture, out, f);
            if (out.isNull())
                eachPixel(picture, f);
            else
                picture = out;
        }
    };
#if defined(__SSE2__)
    // The three channels side by side, each through the same float steps in
    // the same order as one channel alone, so the result is the same to the bit.
    const __m128 zero = _mm_setzero_ps();
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const auto finish = [&](__m128 v, int ro, int go, int bo) {
        // Out-of-range, infinite or NaN entries of a foreign file end up in
        // 0..255 (max takes its second operand for NaN).
        const __m128 q255 = _mm_add_ps(_mm_mul_ps(v, top), half);
        const __m128i out = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(q255, zero), top));
        if (s == 256)
            return packedPixel(out);
        alignas(16) int q[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(q), out);
        return qRgb(blend(ro, q[0]), blend(go, q[1]), blend(bo, q[2]));
    };
    // The mix along red made ahead per red value (see makeRedPlanes): shared
    // with every thread for a table the cache read; for another, a thread
    // keeps them with a copy of the table they came from, so picture after
    // picture of one look makes them once.
    const float *base = nullptr;
    const float *cells = nullptr;
    CachedTable *const cached = cachedTable(table);
    if (cached) {
        std::call_once(cached->planesOnce, [&] {
            makeRedPlanes(cached->planes, table, offset[0], frac[0]);
            if (n <= kCellLimit)
                cached->cells = makeCells(cached->cellStore, cached->planes, n);
        });
        base = cached->planes.data();
        cells = cached->cells;
    } else if (n <= kRedPlaneLimit) {
        thread_local std::vector<float> planes;
        thread_local Lut planesOf;
        const auto sameBytes = [](const auto &a, const auto &b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()) == 0;
        };
        const bool made = planesOf.size == n && sameBytes(planesOf.domainMin, table.domainMin)
            && sameBytes(planesOf.domainMax, table.domainMax) && sameBytes(planesOf.data, table.data);
        if (!made) {
            planesOf.size = 0;
            makeRedPlanes(planes, table, offset[0], frac[0]);
            planesOf.data = table.data;
            planesOf.domainMin = table.domainMin;
            planesOf.domainMax = table.domainMax;
            planesOf.size = n;
        }
        base = planes.data();
    }
    if (base) {
        // Offsets in the planes' floats: green steps by a point, blue by a row of them.
        std::array<int, 256> pointG, pointB;
        for (int v = 0; v < 256; ++v) {
            pointG[size_t(v)] = offset[1][size_t(v)] / strideG * 3;
            pointB[size_t(v)] = offset[2][size_t(v)] / strideB * n * 3;
        }
        if (s == 256 && cells && hasAvx2()) {
            // Offsets in the cells' floats, per channel value.
            std::array<int, 256> cellR, cellG, cellB;
            const int m = n - 1;
            for (int v = 0; v < 256; ++v) {
                cellR[size_t(v)] = v * m * m * 16;
                cellG[size_t(v)] = offset[1][size_t(v)] / strideG * 16;
                cellB[size_t(v)] = offset[2][size_t(v)] / strideB * m * 16;
            }
            const CellMix mix{cells, cellR.data(), cellG.data(), cellB.data(), frac[1].data(), frac[2].data()};
            if (hasAvx512()) {
                const WideCells wide{cells,
                                     n,
                                     table.domainMin[1],
                                     table.domainMax[1] - table.domainMin[1],
                                     table.domainMin[2],
                                     table.domainMax[2] - table.domainMin[2]};
                if (wide.greenLo == 0.f && wide.greenSpan == 1.f && wide.blueLo == 0.f && wide.blueSpan == 1.f)
                    mixRows(picture, cached,
                            [&](const QRgb *in, QRgb *out, int w) { cellRowAvx512<true>(in, out, w, wide, mix); });
                else
                    mixRows(picture, cached,
                            [&](const QRgb *in, QRgb *out, int w) { cellRowAvx512<false>(in, out, w, wide, mix); });
                return;
            }
            mixRows(picture, cached, [&mix](const QRgb *in, QRgb *out, int w) { cellRowAvx2(in, out, w, mix); });
            return;
        }
        if (s == 256 && hasAvx2()) {
            const PlaneMix mix{base, n, pointG.data(), pointB.data(), frac[1].data(), frac[2].data()};
            mixRows(picture, cached, [&mix](const QRgb *in, QRgb *out, int w) { planeRowAvx2(in, out, w, mix); });
            return;
        }
        everyPixel([&](QRgb pixel) {
            const int ro = qRed(pixel), go = qGreen(pixel), bo = qBlue(pixel);
            const __m128 fg = _mm_set1_ps(frac[1][size_t(go)]);
            const __m128 fb = _mm_set1_ps(frac[2][size_t(bo)]);
            const float *e = base + size_t(ro) * n * n * 3 + pointB[size_t(bo)] + pointG[size_t(go)];
            const __m128 c00 = _mm_loadu_ps(e), c10 = _mm_loadu_ps(e + 3);
            const __m128 c01 = _mm_loadu_ps(e + 3 * n), c11 = _mm_loadu_ps(e + 3 * n + 3);
            const __m128 c0 = _mm_add_ps(c00, _mm_mul_ps(_mm_sub_ps(c10, c00), fg));
            const __m128 c1 = _mm_add_ps(c01, _mm_mul_ps(_mm_sub_ps(c11, c01), fg));
            return finish(_mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), fb)), ro, go, bo);
        });
        return;
    }
    everyPixel([&](QRgb pixel) {
        const int ro = qRed(pixel), go = qGreen(pixel), bo = qBlue(pixel);
        const __m128 fr = _mm_set1_ps(frac[0][size_t(ro)]);
        const __m128 fg = _mm_set1_ps(frac[1][size_t(go)]);
        const __m128 fb = _mm_set1_ps(frac[2][size_t(bo)]);
        const float *e = d + offset[2][size_t(bo)] + offset[1][size_t(go)] + offset[0][size_t(ro)];
        // Entries (r, g, b) at q and q + 3, mixed along red; six floats read.
        const auto alongRed = [fr](const float *q) {
            const __m128 lo = _mm_loadu_ps(q);
            const __m128 hi = _mm_loadu_ps(q + 2);
            const __m128 next = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(3, 3, 2, 1));
            return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(next, lo), fr));
        };
        const __m128 c00 = alongRed(e);
        const __m128 c10 = alongRed(e + strideG);
        const __m128 c01 = alongRed(e + strideB);
        const __m128 c11 = alongRed(e + strideB + strideG);
        const __m128 c0 = _mm_add_ps(c00, _mm_mul_ps(_mm_sub_ps(c10, c00), fg));
        const __m128 c1 = _mm_add_ps(c01, _mm_mul_ps(_mm_sub_ps(c11, c01), fg));
        return finish(_mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), fb)), ro, go, bo);
    });
#else
    everyPixel([&](QRgb pixel) {
        const int ro = qRed(pixel), go = qGreen(pixel), bo = qBlue(pixel);
        const float fr = frac[0][size_t(ro)], fg = frac[1][size_t(go)], fb = frac[2][size_t(bo)];
        const float *e = d + offset[2][size_t(bo)] + offset[1][size_t(go)] + offset[0][size_t(ro)];
        int out[3];
        for (int ch = 0; ch < 3; ++ch) {
            const float *q = e + ch;
            const float c00 = q[0] + (q[3] - q[0]) * fr;
            const float c10 = q[strideG] + (q[strideG + 3] - q[strideG]) * fr;
            const float c01 = q[strideB] + (q[strideB + 3] - q[strideB]) * fr;
            const float c11 = q[strideB + strideG] + (q[strideB + strideG + 3] - q[strideB + strideG]) * fr;
            const float c0 = c00 + (c10 - c00) * fg;
            const float c1 = c01 + (c11 - c01) * fg;
            const float v = c0 + (c1 - c0) * fb;
            // Out-of-range, infinite or NaN entries of a foreign file end up in 0..255.
            const float q255 = v * 255.0f + 0.5f;
            out[ch] = q255 >= 255.0f ? 255 : q255 > 0.0f ? int(q255) : 0;
        }
        return qRgb(blend(ro, out[0]), blend(go, out[1]), blend(bo, out[2]));
    });
#endif
}

} // namespace editor
