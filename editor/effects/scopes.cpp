#include "editor/effects/scopes.h"

#include "common/unittexts.h"
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/gradegamut.h"
#include "editor/effects/gradewidest.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

// The wide vectors only pass between functions inlined into their wide forms.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSpectrumFrames = 4096;

QImage asArgb(const QImage &picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

// The picture's words as ARGB32 for the traces: RGB32 is read in place with
// *opaque set to the alpha byte its conversion would force; other formats
// are converted.
QImage argbWords(const QImage &picture, uint32_t *opaque)
{
    *opaque = picture.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    return *opaque != 0 ? picture : asArgb(picture);
}

inline const QRgb *line(const QImage &img, int y)
{
    return reinterpret_cast<const QRgb *>(img.constScanLine(y));
}

// Counts over rows in bands, each band into its own table, summed at the end.
template <typename F>
std::vector<int> countInBands(const QImage &img, size_t cells, F count)
{
    std::vector<int> total(cells, 0);
    std::mutex merge;
    afx::inBands(img.height(), [&](int y0, int y1) {
        std::vector<int> local(cells, 0);
        for (int y = y0; y < y1; ++y)
            count(line(img, y), local);
        std::lock_guard<std::mutex> lock(merge);
        for (size_t i = 0; i < cells; ++i)
            total[i] += local[i];
    });
    return total;
}

inline int brightness(int n, double normLog)
{
    return std::min(int(std::floor(std::log(1.0 + n) * 195 / normLog + 60)), 255);
}

inline int lumaRow(double v, int h)
{
    // Never negative for v in 0..255: halves rounded up as std::lround does.
    return std::clamp(int((1 - v / 255) * (h - 1) + 0.5), 0, h - 1);
}

// Rec. 709 luma of 8-bit levels scaled by 10 000 (weights 2126, 7152, 722): exact.
inline int lumaTimes10k(QRgb v)
{
    return 2126 * int(qRed(v)) + 7152 * int(qGreen(v)) + 722 * int(qBlue(v));
}

// Coordinates worked from that exact luma form in 24.40 fixed point: the
// scale's rounding moves them by less than 2^-19 of a cell.
constexpr int kFixedBits = 40;
constexpr int64_t kFixedOne = int64_t(1) << kFixedBits;
constexpr int64_t kFixedEdge = kFixedOne >> 16;

inline int64_t fixedScale(double scale)
{
    return std::llround(scale * double(kFixedOne));
}

// The whole part of a fixed-point coordinate; false below 2^-16 or within
// 2^-16 of a whole number, where rounding in the floating form could tip it,
// so the caller works it out that way instead.
inline bool cellOf(int64_t v, int cells, int *cell)
{
    const int64_t fraction = v & (kFixedOne - 1);
    if (v < kFixedEdge || uint64_t(fraction - kFixedEdge) >= uint64_t(kFixedOne - 2 * kFixedEdge))
        return false;
    *cell = std::min(int(v >> kFixedBits), cells - 1);
    return true;
}

// Output heights up to which the luma trace's rows are worked out in single
// precision: there a row's value is off by less than h x 1.8e-7 < kRowDoubt,
// and a value that near a row's edge is worked out the exact way instead.
constexpr int kFloatRows = 4096;
constexpr float kRowDoubt = 1.f / 1024;
// Rows ahead of the one counted whose pixels are fetched.
constexpr int kRowsAhead = 8;
// Counts up to which the trace's brightness is kept once worked out.
constexpr int kKeptBrightness = 1 << 16;

// What a trace's counting reads: cells column after column, h rows each.
struct TraceCells
{
    const int *columnStart; // per source column: the first cell of its output column
    int *cells;
    int h;
    uint32_t opaque;
    float scale;      // (h - 1) / 2 550 000
    int64_t rowScale; // the same in fixed point
    const double *lr, *lg, *lb;
    // The parade's: the cells of one part, the row of each level and
    // lumaRow's (h - 1) / 255 for its single-precision form.
    int part;
    const int *rowOf;
    float levelScale;
};

// lumaRow of the luma's table sum, from the exact luma form where it tells.
inline int traceRow(QRgb v, const TraceCells &t)
{
    int row;
    if (!cellOf((2550000 - lumaTimes10k(v)) * t.rowScale + kFixedOne / 2, t.h, &row))
        row = lumaRow(t.lr[qRed(v)] + t.lg[qGreen(v)] + t.lb[qBlue(v)], t.h);
    return row;
}

// Counts the luma trace of the pixels x .. x1 of a row, one by one.
void lumaExact(const QRgb *p, int x, int x1, const TraceCells &t)
{
    for (; x < x1; ++x) {
        const QRgb v = p[x] | t.opaque;
        if (qAlpha(v) != 0)
            ++t.cells[t.columnStart[x] + traceRow(v, t)];
    }
}

// The words of lanes pixels from x, with the alpha their format gives, and
// the first cells of their columns.
template <typename I>
__attribute__((always_inline)) inline void laneWords(const QRgb *p, int x, const TraceCells &t, I &v, I &start)
{
    std::memcpy(&v, p + x, sizeof v);
    std::memcpy(&start, t.columnStart + x, sizeof start);
    v |= int32_t(t.opaque);
}

// The same, a vector of lanes at a time. Tests read the sign of a difference
// (built outside the wide forms, sixteen-lane comparisons would be split lane
// by lane); a lane whose row is in doubt takes the exact way, the tail goes
// one by one.
template <typename F, typename I>
__attribute__((always_inline)) inline void lumaLanes(const QRgb *p, int x, int x1, const TraceCells &t)
{
    constexpr int lanes = int(sizeof(I) / 4);
    for (; x + lanes <= x1; x += lanes) {
        I v, start;
        laneWords(p, x, t, v, start);
        const F r = __builtin_convertvector((v >> 16) & 255, F), g = __builtin_convertvector((v >> 8) & 255, F),
                b = __builtin_convertvector(v & 255, F);
        // Y times 10 000: whole numbers below 2^24, so exact.
        const F y = 2126.f * r + 7152.f * g + 722.f * b;
        const F at = (2550000.f - y) * t.scale + 0.5f;
        const I row = __builtin_convertvector(at, I);
        const F fraction = at - __builtin_convertvector(row, F);
        const uint32_t clear = uint32_t(afx::wide::laneBits(((v >> 24) & 255) - 1));
        const uint32_t doubt = uint32_t(afx::wide::laneBits(I(fraction - kRowDoubt) | I((1 - kRowDoubt) - fraction)));
        // Stored and read back (the empty statement keeps them in memory):
        // cheaper than taking the lanes out of the register one by one.
        alignas(sizeof(I)) int cell[lanes];
        *reinterpret_cast<I *>(cell) = start + row;
        asm("" : : "m"(cell));
        if ((clear | doubt) == 0) {
            for (int i = 0; i < lanes; ++i)
                ++t.cells[cell[i]];
            continue;
        }
        for (int i = 0; i < lanes; ++i)
            if (!(clear >> i & 1))
                ++t.cells[doubt >> i & 1 ? t.columnStart[x + i] + traceRow(p[x + i] | t.opaque, t) : cell[i]];
    }
    lumaExact(p, x, x1, t);
}

// Counts the parade of the pixels x .. x1 of a row, one by one.
void paradeExact(const QRgb *p, int x, int x1, const TraceCells &t)
{
    for (; x < x1; ++x) {
        const QRgb v = p[x] | t.opaque;
        if (qAlpha(v) == 0)
            continue;
        int *const column = t.cells + t.columnStart[x];
        ++column[t.rowOf[qRed(v)]];
        ++column[t.part + t.rowOf[qGreen(v)]];
        ++column[2 * t.part + t.rowOf[qBlue(v)]];
    }
}

// The same, a vector of lanes at a time, as lumaLanes: a level's row in
// single precision, the exact way for a lane where any of its three is in
// doubt (lumaRow's value is never that near an edge, so it is a guard).
template <typename F, typename I>
__attribute__((always_inline)) inline void paradeLanes(const QRgb *p, int x, int x1, const TraceCells &t)
{
    constexpr int lanes = int(sizeof(I) / 4);
    for (; x + lanes <= x1; x += lanes) {
        I v, start;
        laneWords(p, x, t, v, start);
        const uint32_t clear = uint32_t(afx::wide::laneBits(((v >> 24) & 255) - 1));
        alignas(sizeof(I)) int cell[3][lanes];
        uint32_t doubt = 0;
        for (int k = 0; k < 3; ++k) {
            const F level = __builtin_convertvector((v >> (16 - 8 * k)) & 255, F);
            const F at = (255.f - level) * t.levelScale + 0.5f;
            const I row = __builtin_convertvector(at, I);
            const F fraction = at - __builtin_convertvector(row, F);
            doubt |= uint32_t(afx::wide::laneBits(I(fraction - kRowDoubt) | I((1 - kRowDoubt) - fraction)));
            *reinterpret_cast<I *>(cell[k]) = start + k * t.part + row;
        }
        asm("" : : "m"(cell));
        if ((clear | doubt) == 0) {
            for (int i = 0; i < lanes; ++i) {
                ++t.cells[cell[0][i]];
                ++t.cells[cell[1][i]];
                ++t.cells[cell[2][i]];
            }
            continue;
        }
        for (int i = 0; i < lanes; ++i) {
            if (clear >> i & 1)
                continue;
            if (doubt >> i & 1) {
                paradeExact(p, x + i, x + i + 1, t);
                continue;
            }
            ++t.cells[cell[0][i]];
            ++t.cells[cell[1][i]];
            ++t.cells[cell[2][i]];
        }
    }
    paradeExact(p, x, x1, t);
}

// The luma trace's or the parade's lanes, built for each width.
template <bool parade, typename F, typename I>
__attribute__((always_inline)) inline void traceLanes(const QRgb *p, int x0, int x1, const TraceCells &t)
{
    if constexpr (parade)
        paradeLanes<F, I>(p, x0, x1, t);
    else
        lumaLanes<F, I>(p, x0, x1, t);
}

template <bool parade>
GRADE_WIDEST __attribute__((flatten)) void traceWidest(const QRgb *p, int x0, int x1, const TraceCells &t)
{
    traceLanes<parade, afx::wide::F16, afx::wide::I16>(p, x0, x1, t);
}

template <bool parade>
GRADE_WIDE __attribute__((flatten)) void traceWide(const QRgb *p, int x0, int x1, const TraceCells &t)
{
    traceLanes<parade, afx::wide::F8, afx::wide::I8>(p, x0, x1, t);
}

template <bool parade>
void tracePlain(const QRgb *p, int x0, int x1, const TraceCells &t)
{
    traceLanes<parade, afx::wide::F4, afx::wide::I4>(p, x0, x1, t);
}

// The trace's counting for this thread's widest vectors.
template <bool parade>
auto traceForm(int h)
{
    const auto exact = parade ? paradeExact : lumaExact;
    return h > kFloatRows                 ? exact
        : vfx::fast::detail::widestRows() ? traceWidest<parade>
        : vfx::fast::detail::wideRows()   ? traceWide<parade>
                                          : tracePlain<parade>;
}

} // namespace

QStringList scopeModeNames()
{
    return {QObject::tr("Waveform (luma)"), QObject::tr("RGB parade"),         QObject::tr("Vectorscope"),
            QObject::tr("Histogram"),       QObject::tr("Goniometer (phase)"), QObject::tr("Spectrum"),
            QObject::tr("Loudness")};
}

QImage gamutOverlay(const QImage &frame, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (frame.isNull() || size.isEmpty())
        return out;
    const QImage scaled = asArgb(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    for (int y = 0; y < out.height(); ++y) {
        const QRgb *in = line(scaled, y);
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(in[x]) != 0 && outOfGamut(in[x]))
                o[x] = 0xFFFFFFFFu;
    }
    return out;
}

QImage waveformImage(const QImage &picture, QSize size, bool parade)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const int w = size.width(), h = size.height(), parts = parade ? 3 : 1, cw = w / parts;
    // Cells are counted in int: a trace of more cells than that stays empty.
    if (picture.isNull() || size.isEmpty() || cw <= 0 || qint64(w) * h > std::numeric_limits<int>::max()) {
        out.fill(Qt::transparent);
        return out;
    }
    uint32_t opaque;
    const QImage img = argbWords(picture, &opaque);
    const int sw = img.width();
    // Source columns of each output column: bands over output columns write
    // disjoint cells, so no band's counts need merging.
    std::vector<int> firstSource(static_cast<size_t>(cw) + 1, sw);
    for (int x = sw - 1; x >= 0; --x)
        firstSource[size_t(std::clamp(int(qint64(x) * cw / sw), 0, cw - 1))] = x;
    for (int c = cw - 1; c >= 0; --c)
        firstSource[size_t(c)] = std::min(firstSource[size_t(c)], firstSource[size_t(c) + 1]);
    // Row of each component value, worked out once; luma parts by channel keep the sum's order.
    std::array<int, 256> rowOf;
    std::array<double, 256> lr, lg, lb;
    for (int v = 0; v < 256; ++v) {
        rowOf[size_t(v)] = lumaRow(v, h);
        lr[size_t(v)] = kLumaRed * v;
        lg[size_t(v)] = kLumaGreen * v;
        lb[size_t(v)] = kLumaBlue * v;
    }
    // The cells column after column, so a band's columns are one stretch of
    // memory and each column's rows lie together; each band clears its own.
    const std::unique_ptr<int[]> count(new int[size_t(w) * size_t(h)]);
    std::fill(count.get() + size_t(parts * cw) * size_t(h), count.get() + size_t(w) * size_t(h), 0);
    // The first cell of each source column's output column (those of a band of columns are contiguous).
    std::vector<int> columnStart(static_cast<size_t>(sw), (cw - 1) * h);
    for (int c = 0; c < cw; ++c)
        for (int x = firstSource[size_t(c)]; x < firstSource[size_t(c) + 1]; ++x)
            columnStart[size_t(x)] = c * h;
    // lumaRow's (1 - l / 255) (h - 1) + 0.5 with l = Y / 10 000.
    const size_t part = size_t(cw) * size_t(h);
    const TraceCells t{columnStart.data(), count.get(), h, opaque, float(double(h - 1) / 2550000),
                       fixedScale(double(h - 1) / 2550000), lr.data(), lg.data(), lb.data(), int(part),
                       rowOf.data(), float(double(h - 1) / 255)};
    const auto trace = parade ? traceForm<true>(h) : traceForm<false>(h);
    const int rows = img.height();
    int peak = 1;
    std::mutex merge;
    // Twice as many bands as threads: one that starts late on a busy machine takes fewer.
    afx::inFineBands(cw, [&](int c0, int c1) {
        int *const cells = t.cells;
        for (int k = 0; k < parts; ++k)
            std::fill(cells + size_t(k) * part + size_t(c0) * size_t(h), cells + size_t(k) * part + size_t(c1) * size_t(h),
                      0);
        const int x0 = firstSource[size_t(c0)], x1 = firstSource[size_t(c1)];
        for (int y = 0; y < rows; ++y) {
            const QRgb *p = line(img, y);
            // The band's stretch of a row a few rows ahead: the rows lie too far
            // apart for the processor to fetch them ahead by itself.
            if (y + kRowsAhead < rows)
                for (const QRgb *ahead = line(img, y + kRowsAhead) + x0, *end = ahead + (x1 - x0); ahead < end; ahead += 16)
                    __builtin_prefetch(ahead);
            trace(p, x0, x1, t);
        }
        int most = 1;
        for (int k = 0; k < parts; ++k)
            most = std::max(most, *std::max_element(cells + size_t(k) * part + size_t(c0) * size_t(h),
                                                    cells + size_t(k) * part + size_t(c1) * size_t(h)));
        std::lock_guard<std::mutex> lock(merge);
        peak = std::max(peak, most);
    });
    const int norm = std::max(4, peak / 3);
    const double normLog = std::log(1.0 + norm);
    // The word of each brightness in each part's colours; 0 stays transparent.
    std::array<std::array<uint32_t, 256>, 3> words{};
    for (uint32_t b = 1; b < 256; ++b) {
        const auto word = [b](uint32_t r, uint32_t g, uint32_t bl) { return (b << 24) | (r << 16) | (g << 8) | bl; };
        if (!parade) {
            words[0][b] = word(150 * b / 255, b, 170 * b / 255);
            continue;
        }
        words[0][b] = word(b, 70 * b / 255, 60 * b / 255);
        words[1][b] = word(70 * b / 255, b, 80 * b / 255);
        words[2][b] = word(80 * b / 255, 120 * b / 255, b);
    }
    uchar *const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int *const cells = count.get();
    afx::inFineBands(h, [&](int y0, int y1) {
        // Each count's brightness, worked out once (every count above 0 is at least 60).
        std::vector<uint8_t> kept(size_t(std::min(peak, kKeptBrightness)) + 1, 0);
        for (int y = y0; y < y1; ++y) {
            auto *o = reinterpret_cast<QRgb *>(bits + stride * y);
            for (int k = 0; k < parts; ++k) {
                const uint32_t *const colour = words[size_t(k)].data();
                for (int x = k * cw, end = k == parts - 1 ? w : x + cw; x < end; ++x) {
                    const int n = cells[size_t(x) * size_t(h) + size_t(y)];
                    int b = 0;
                    if (n > kKeptBrightness) {
                        b = brightness(n, normLog);
                    } else if (n > 0) {
                        uint8_t &known = kept[size_t(n)];
                        if (known == 0)
                            known = uint8_t(brightness(n, normLog));
                        b = known;
                    }
                    o[x] = colour[b];
                }
            }
        }
    });
    return out;
}

QImage vectorscopeImage(const QImage &picture, int side)
{
    const int t = std::max(side, 1);
    QImage out(t, t, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (picture.isNull())
        return out;
    uint32_t opaque;
    const QImage img = argbWords(picture, &opaque);
    const int sw = img.width();
    const int64_t xScale = fixedScale(0.9 * t / (1.8556 * 2550000)), yScale = fixedScale(0.9 * t / (1.5748 * 2550000));
    const int64_t half = int64_t(t / 2) << kFixedBits;
    const std::vector<int> count = countInBands(img, size_t(t) * size_t(t), [&](const QRgb *p, std::vector<int> &c) {
        for (int x = 0; x < sw; ++x) {
            const QRgb v = p[x] | opaque;
            if (qAlpha(v) == 0)
                continue;
            // B - Y and R - Y times 2 550 000, exact.
            const int luma = lumaTimes10k(v);
            const int bMinusY = 10000 * int(qBlue(v)) - luma, rMinusY = 10000 * int(qRed(v)) - luma;
            int cx, cy;
            if (!cellOf(bMinusY * xScale + half, t, &cx) || !cellOf(half - rMinusY * yScale, t, &cy)) {
                const double r = qRed(v) / 255.0, g = qGreen(v) / 255.0, b = qBlue(v) / 255.0;
                const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                cx = std::clamp(int((b - y) / 1.8556 * 0.9 * t + t / 2), 0, t - 1);
                cy = std::clamp(int(t / 2 - (r - y) / 1.5748 * 0.9 * t), 0, t - 1);
            }
            ++c[size_t(cy) * size_t(t) + size_t(cx)];
        }
    });
    const int peak = std::max(1, *std::max_element(count.begin(), count.end()));
    const double normLog = std::log(1.0 + std::max(4, peak / 4));
    for (int y = 0; y < t; ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < t; ++x) {
            const int n = count[size_t(y) * size_t(t) + size_t(x)];
            if (n <= 0)
                continue;
            const uint32_t b = uint32_t(brightness(n, normLog));
            if (b != 0)
                o[x] = (b << 24) | ((170 * b / 255) << 16) | (b << 8) | (190 * b / 255);
        }
    }
    return out;
}

Histogram histogram(const QImage &picture)
{
    Histogram out;
    if (picture.isNull())
        return out;
    uint32_t opaque;
    const QImage img = argbWords(picture, &opaque);
    const int sw = img.width();
    std::array<double, 256> lr, lg, lb;
    for (int v = 0; v < 256; ++v) {
        lr[size_t(v)] = 0.2126 * v;
        lg[size_t(v)] = 0.7152 * v;
        lb[size_t(v)] = 0.0722 * v;
    }
    std::array<int, 256> greyLuma;
    for (size_t v = 0; v < 256; ++v)
        greyLuma[v] = std::clamp(int((lr[v] + lg[v] + lb[v]) / 255 * 255), 0, 255);
    // Four sets of tables, neighbouring pixels in different sets, so runs of
    // one level do not wait on one counter; summed at the end.
    constexpr size_t kSets = 4, kSet = 4 * 256;
    const std::vector<int> count = countInBands(img, kSets * kSet, [&](const QRgb *p, std::vector<int> &cells) {
        for (int x = 0; x < sw; ++x) {
            int *const c = cells.data() + size_t(x & 3) * kSet;
            const QRgb v = p[x] | opaque;
            if (qAlpha(v) == 0)
                continue;
            ++c[size_t(qRed(v))];
            ++c[256 + size_t(qGreen(v))];
            ++c[512 + size_t(qBlue(v))];
            // Y / 10 000 truncated; a whole Y / 10 000 is worked out the floating way,
            // whose rounding can land just below it (greys from a table).
            const int luma = lumaTimes10k(v);
            int l = luma / 10000;
            if (l * 10000 == luma) {
                if (qRed(v) == qGreen(v) && qGreen(v) == qBlue(v))
                    l = greyLuma[size_t(qRed(v))];
                else
                    l = std::clamp(int((lr[size_t(qRed(v))] + lg[size_t(qGreen(v))] + lb[size_t(qBlue(v))]) / 255
                                       * 255),
                                   0, 255);
            }
            ++c[768 + size_t(l)];
        }
    });
    int peak = 1;
    for (size_t t = 0; t < 4; ++t)
        for (size_t i = 0; i < 256; ++i) {
            for (size_t set = 0; set < kSets; ++set)
                out.counts[t][i] += count[set * kSet + t * 256 + i];
            if (i >= 1 && i <= 254)
                peak = std::max(peak, out.counts[t][i]);
        }
    out.peak = peak;
    return out;
}

GamutVerdict broadcastVerdict(const QImage &picture)
{
    GamutVerdict v;
    qint64 counted = 0, out = 0;
    if (!picture.isNull()) {
        const QImage img = asArgb(picture);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *p = line(img, y);
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(p[x]) == 0)
                    continue;
                ++counted;
                out += outOfGamut(p[x]);
            }
        }
    }
    v.share = counted > 0 ? 100.0 * double(out) / double(counted) : 0;
    v.safe = v.share < kUnsafeShare;
    if (v.safe) {
        v.text = QObject::tr("Broadcast safe: the picture stays inside the composite gamut (-20%..120%).");
        v.color = QColor(90, 210, 120);
    } else {
        const QString share = figureText(v.share, v.share < 1 ? 2 : 1);
        v.text = QObject::tr("Not broadcast safe: %1% of the picture is outside the composite gamut (-20%..120%). "
                             "The monitor's guides menu can mark it.")
                     .arg(share);
        v.color = QColor(245, 166, 35);
    }
    return v;
}

double stereoCorrelation(const std::vector<float> &samples)
{
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const double l = samples[i], r = samples[i + 1];
        lr += l * r, ll += l * l, rr += r * r;
    }
    if (samples.size() < 2 || !(ll > 1e-9) || !(rr > 1e-9))
        return 0;
    return lr / std::sqrt(ll * rr);
}

std::vector<double> spectrumLevels(const std::vector<float> &samples, int sampleRate, int points)
{
    if (samples.size() < size_t(2 * kSpectrumFrames) || sampleRate <= 0)
        return {};
    std::vector<std::complex<double>> x(kSpectrumFrames);
    const size_t first = (samples.size() / 2 - kSpectrumFrames) * 2;
    for (int i = 0; i < kSpectrumFrames; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * kPi * i / (kSpectrumFrames - 1));
        x[size_t(i)] = window * (samples[first + 2 * size_t(i)] + samples[first + 2 * size_t(i) + 1]) / 2;
    }
    fftInPlace(x);
    const int n = std::max(10, points);
    std::vector<double> levels(size_t(n) + 1);
    const auto freq = [n](int i) { return 20 * std::pow(1000.0, double(i) / n); };
    for (int i = 0; i <= n; ++i) {
        const int k0 = int(std::floor(freq(i) * kSpectrumFrames / sampleRate));
        const int k1 = int(std::floor(freq(i + 1) * kSpectrumFrames / sampleRate));
        double m = 0;
        for (int k = k0; k < std::max(k0 + 1, k1) && k <= kSpectrumFrames / 2 - 1; ++k)
            m = std::max(m, std::abs(x[size_t(k)]));
        const double level = std::max(m * 4 / kSpectrumFrames, 1e-9);
        levels[size_t(i)] = std::clamp(-20 * std::log10(level) / 90, 0.0, 1.0);
    }
    return levels;
}

QString loudnessText(double value, const QString &unit)
{
    if (value <= -99)
        return QStringLiteral("\u2014");
    return QStringLiteral("%1 %2").arg(figureText(value, 1), unit);
}

QColor integratedColor(double lufs)
{
    if (lufs <= -99)
        return {};
    return std::fabs(lufs + 23) <= 1 ? QColor(90, 210, 120) : QColor(245, 166, 35);
}

QColor truePeakColor(double dbtp)
{
    if (dbtp <= -99)
        return {};
    return dbtp > -1 ? QColor(240, 80, 70) : QColor(90, 210, 120);
}

bool ScopeFeed::takeFrame(const QImage &frame)
{
    if (frame.isNull() || (m_throttle.isValid() && m_throttle.elapsed() < kScopeIntervalMs))
        return false;
    m_throttle.restart();
    const int width = std::min(frame.width(), kScopeWidth);
    m_picture = width == frame.width() ? frame : frame.scaledToWidth(width, Qt::FastTransformation);
    m_verdict = broadcastVerdict(m_picture);
    return true;
}

void ScopeFeed::setAudio(const std::vector<float> &samples, int rate)
{
    m_samples = samples;
    m_rate = rate;
    m_correlation = stereoCorrelation(m_samples);
}

void ScopeFeed::setLoudness(double momentary, double shortTerm, double integrated, double truePeak)
{
    m_loudness = {momentary, shortTerm, integrated, truePeak};
}

} // namespace editor
