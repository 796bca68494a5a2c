/*
 * Blends two equally sized frames into one at a fraction between them, either by a plain
 * cross-fade or by following the motion between them. The motion comes from block matching on
 * small luma copies, which gives one vector per block; a median then smooths the grid. The vectors
 * are in full-size pixels and point from the first frame to the second. The blend interpolates
 * them for each output pixel, reads both frames along the vector and mixes the two samples. Work
 * is split into bands of rows, and each band writes just its own rows.
 */
#include "editor/effects/frameblend.h"

#include "editor/effects/afx.h"
#include "editor/effects/transitionrenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace editor {

namespace {

constexpr int kFlowWidth = 192;
constexpr int kBlock = 8;
// Reach in pixels of the small copy: for a frame 1920 wide, 7 steps are 70 full-size pixels either
// way.
constexpr int kSearch = 7;
constexpr int kPenalty = 4;

std::vector<uint8_t> lumaOf(const QImage &frame, int sw, int sh)
{
    // A box average, band by band: the luma copy is a tenth of a 1080p frame across.
    const QImage small = transitions::shrinkPicture(frame, QSize(sw, sh)).convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> out(size_t(sw) * size_t(sh));
    for (int y = 0; y < sh; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        // The weights add up to 256, so white stays 255 after the shift and the sum fits a byte.
        for (int x = 0; x < sw; ++x)
            out[size_t(y) * size_t(sw) + size_t(x)] =
                uint8_t((77 * qRed(row[x]) + 150 * qGreen(row[x]) + 29 * qBlue(row[x])) >> 8);
    }
    return out;
}

// Each channel (b w + a (256 - w)) >> 8, two channels to a word: a lane
// holds at most 255 * 256, so none carries into the next.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w)
{
    // w runs from 0 to 256 inclusive, and both ends return a or b exactly. With a = 100, b = 200,
    // w = 64 a channel becomes (200 * 64 + 100 * 192) >> 8 = 125.
    const uint32_t iw = 256 - w;
    const uint32_t low = (((b & 0xff00ff) * w + (a & 0xff00ff) * iw) >> 8) & 0xff00ff;
    const uint32_t high = (((b >> 8) & 0xff00ff) * w + ((a >> 8) & 0xff00ff) * iw) & 0xff00ff00;
    return low | high;
}

// The nearest pixel to v in 0 .. n - 1 (halves up; below zero is clamped anyway).
inline int nearestIn(double v, int n)
{
    return std::clamp(int(v + 0.5), 0, n - 1);
}

} // namespace

// Null or differently sized frames give the field as constructed, with no vectors filled in. A
// 1920 x 1080 pair is matched at 192 x 108, giving 24 x 13 blocks and a cell of 80 pixels.
FlowField opticalFlowField(const QImage &first, const QImage &second)
{
    FlowField field;
    if (first.isNull() || second.isNull() || first.size() != second.size())
        return field;
    const int W = first.width(), H = first.height();
    const int sw = std::min(W, kFlowWidth);
    // At least 8 rows, so that one block fits vertically even in a very wide, flat picture.
    const int sh = std::max(sw * H / std::max(W, 1), 8);
    const std::vector<uint8_t> la = lumaOf(first, sw, sh), lb = lumaOf(second, sw, sh);
    const int cols = std::max(sw / kBlock, 1), rows = std::max(sh / kBlock, 1);
    const double a = double(W) / sw;
    std::vector<QPointF> raw(size_t(cols) * size_t(rows), QPointF(0, 0));
    afx::inBands(rows, [&](int r0, int r1) {
        for (int by = r0; by < r1; ++by)
            for (int bx = 0; bx < cols; ++bx) {
                const int x0 = kBlock * bx, y0 = kBlock * by;
                int best = -1, bestDx = 0, bestDy = 0;
                for (int dy = -kSearch; dy <= kSearch; ++dy)
                    for (int dx = -kSearch; dx <= kSearch; ++dx) {
                        if (x0 + dx < 0 || y0 + dy < 0 || x0 + dx + kBlock > sw || y0 + dy + kBlock > sh)
                            continue;
                        // A copy narrower than a block has no valid candidate; best stays -1 and
                        // the vector stays zero.
                        if (x0 + kBlock > sw || y0 + kBlock > sh)
                            continue;
                        int sum = 0;
                        // Stops once the partial sum reaches the best cost: the penalty can only
                        // add to it, so the candidate has already lost.
                        for (int j = 0; j < kBlock && (best < 0 || sum < best); ++j) {
                            const uint8_t *pa = la.data() + size_t(y0 + j) * size_t(sw) + size_t(x0);
                            const uint8_t *pb = lb.data() + size_t(y0 + dy + j) * size_t(sw) + size_t(x0 + dx);
                            for (int i = 0; i < kBlock; ++i)
                                sum += std::abs(int(pa[i]) - int(pb[i]));
                        }
                        // The penalty favours short vectors. In a flat area each candidate sums
                        // alike, and without it the first one scanned, (-7, -7), would win instead
                        // of no motion.
                        const int cost = sum + kPenalty * (std::abs(dx) + std::abs(dy));
                        if (best < 0 || cost < best) {
                            best = cost;
                            bestDx = dx;
                            bestDy = dy;
                        }
                    }
                if (best >= 0)
                    raw[size_t(by) * size_t(cols) + size_t(bx)] = QPointF(bestDx * a, bestDy * a);
            }
    });
    field.cols = cols;
    field.rows = rows;
    field.cell = kBlock * a;
    field.vectors.resize(qsizetype(cols) * rows);
    // Median of x and of y separately over the 3 x 3 neighbourhood, which drops a lone wrong
    // match. It reads raw and writes elsewhere, so smoothed values never feed their neighbours. At
    // borders the count is even and the upper middle value is taken: 0, 0, 10, 10 gives 10.
    std::vector<double> xs, ys;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            xs.clear();
            ys.clear();
            for (int j = std::max(y - 1, 0); j <= std::min(y + 1, rows - 1); ++j)
                for (int i = std::max(x - 1, 0); i <= std::min(x + 1, cols - 1); ++i) {
                    xs.push_back(raw[size_t(j) * size_t(cols) + size_t(i)].x());
                    ys.push_back(raw[size_t(j) * size_t(cols) + size_t(i)].y());
                }
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            field.vectors[qsizetype(y) * cols + x] = QPointF(xs[xs.size() / 2], ys[ys.size() / 2]);
        }
    return field;
}

FlowField motionField(const QImage &first, const QImage &second)
{
    return opticalFlowField(first, second);
}

// t = 0 gives the first frame and t = 1 the second; values outside are clamped. If the frames
// can't be paired, the result is a copy of the first, null if that is null.
QImage blendFrames(const QImage &first, const QImage &second, double t, bool opticalFlow)
{
    if (first.isNull() || second.isNull() || first.size() != second.size())
        return first.copy();
    t = afx::clampValue(t, 0.0, 1.0);
    const uint32_t w = uint32_t(std::lround(t * 256));
    // Premultiplied, so a transparent pixel's colour doesn't bleed into the mix and no colour
    // channel exceeds its alpha.
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    // Fetched once before the bands start, since a non-const bits() may detach the image.
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int W = a.width(), H = a.height();
    if (!opticalFlow) {
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
                const auto *pb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
                auto *po = reinterpret_cast<uint32_t *>(bits + stride * y);
                for (int x = 0; x < W; ++x)
                    po[x] = mix(pa[x], pb[x], w);
            }
        });
        return out;
    }
    const FlowField f = opticalFlowField(a, b);
    const double c = t;
    const uchar *aBits = a.constBits(), *bBits = b.constBits();
    const qsizetype aStride = a.bytesPerLine(), bStride = b.bytesPerLine();
    const bool field = f.cols >= 1 && f.rows >= 1;
    // The field's columns mixed down to one row per picture row; then each
    // pixel mixes two neighbours of that row.
    const int fieldCols = std::max(f.cols, 1);
    std::vector<int> cellOf(static_cast<size_t>(W));
    std::vector<double> cellFraction(static_cast<size_t>(W));
    for (int x = 0; x < W && field; ++x) {
        // Vectors sit at cell centres, hence the half offsets. With a cell of 80, x = 100 gives
        // 0.756: cell 0, about three quarters of the way to cell 1. Outside the outermost centres
        // the edge vector is held.
        const double gx = std::clamp((x + 0.5) / f.cell - 0.5, 0.0, double(f.cols - 1));
        cellOf[size_t(x)] = int(gx);
        cellFraction[size_t(x)] = gx - int(gx);
    }
    afx::inBands(H, [&](int y0, int y1) {
        // Scratch row owned by the band, so concurrent bands don't overwrite each other's.
        std::vector<QPointF> rowField(static_cast<size_t>(fieldCols));
        for (int y = y0; y < y1; ++y) {
            auto *po = reinterpret_cast<uint32_t *>(bits + stride * y);
            if (field) {
                const double gy = std::clamp((y + 0.5) / f.cell - 0.5, 0.0, double(f.rows - 1));
                const int iy = int(gy), iy1 = std::min(iy + 1, f.rows - 1);
                const double fy = gy - iy;
                for (int q = 0; q < f.cols; ++q)
                    rowField[size_t(q)] = (1 - fy) * f.vectors.at(qsizetype(iy) * f.cols + q)
                        + fy * f.vectors.at(qsizetype(iy1) * f.cols + q);
            }
            for (int x = 0; x < W; ++x) {
                double u = 0, v = 0;
                if (field) {
                    const int ix = cellOf[size_t(x)], ix1 = std::min(ix + 1, f.cols - 1);
                    const double fx = cellFraction[size_t(x)];
                    const QPointF m = (1 - fx) * rowField[size_t(ix)] + fx * rowField[size_t(ix1)];
                    u = m.x();
                    v = m.y();
                }
                // The vector is taken at the output pixel and split by time. With u = 40 and t =
                // 0.25 the first frame is read 10 pixels to the left and the second 30 to the
                // right, always 40 apart before clamping to the picture.
                const int ax = nearestIn(x - u * c, W), ay = nearestIn(y - v * c, H);
                const int bx = nearestIn(x + u * (1 - c), W), by = nearestIn(y + v * (1 - c), H);
                po[x] = mix(reinterpret_cast<const uint32_t *>(aBits + aStride * ay)[ax],
                            reinterpret_cast<const uint32_t *>(bBits + bStride * by)[bx], w);
            }
        }
    });
    return out;
}

} // namespace editor
