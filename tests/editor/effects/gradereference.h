/*
 * Works out grading and scope results with plain scalar arithmetic, for byte-by-byte comparison.
 * The scopes count pixels into cells and turn the counts into brightness on a log scale; the other
 * passes change the picture in place. For nodes, a chain is evaluated colour by colour, baked into
 * a cube, and the cube is then applied to pixels. The kernels take their settings by position from
 * the tool in Ctx, and gradeFinish reads its own at one frame. Results depend on the order of
 * operations and on float or double, so even an algebraically equal rewrite can change a byte.
 */
#pragma once

// The former floating-point paths of the limiter, the picture scopes, the
// node chain and the cube passes, kept as references: the table, integer and
// four-wide paths must give the same bytes.

#include "editor/effects/afx.h"
#include "editor/effects/gradegamut.h"
#include "editor/effects/gradekernels.h"
#include "editor/effects/gradematch.h"
#include "editor/effects/gradenodes.h"
#include "editor/effects/gradestages.h"
#include "editor/effects/gradetables.h"
#include "editor/effects/scopes.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace gradereference {

using namespace editor;

// The window that legalize pulls a colour into. It is 0.002 narrower at both ends than the -0.2 to
// 1.2 tested there, which leaves a margin for rounding to whole bytes.
constexpr double kLegalLow = -0.198;
constexpr double kLegalHigh = 1.198;

inline double clamp01d(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Adds a half and truncates towards zero, so halves go up for values from 0. Values below -0.5 are
// not rounded to the nearest, which does no harm here because the callers clamp the result at 0.
inline int roundUp(double v)
{
    return int(v + 0.5);
}

// The scopes read straight colour, so premultiplied pictures are converted first. A picture
// already in this format is shared, not copied.
inline QImage asArgb(const QImage &picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

// The const access never detaches the image, so several bands may read it at once.
inline const QRgb *line(const QImage &img, int y)
{
    return reinterpret_cast<const QRgb *>(img.constScanLine(y));
}

// Counts over rows in bands, each band into its own table, summed at the end.
template <typename F>
inline std::vector<int> countInBands(const QImage &img, size_t cells, F count)
{
    std::vector<int> total(cells, 0);
    std::mutex merge;
    afx::inBands(img.height(), [&](int y0, int y1) {
        // Each band counts into a table of its own and takes the lock only to add it to the total.
        // The sums are whole numbers, so the order in which bands finish makes no difference. The
        // callback runs on several bands at once and must write only to the table it is given.
        std::vector<int> local(cells, 0);
        for (int y = y0; y < y1; ++y)
            count(line(img, y), local);
        std::lock_guard<std::mutex> lock(merge);
        for (size_t i = 0; i < cells; ++i)
            total[i] += local[i];
    });
    return total;
}

// A count equal to the norm behind normLog gives 60 + 195 = 255, and larger counts stay there.
// Even a single hit is easy to see: with a norm of 4, a count of 1 gives 195 x ln 2 / ln 5 + 60,
// floored to 143.
inline int brightness(int n, double normLog)
{
    return std::min(int(std::floor(std::log(1.0 + n) * 195 / normLog + 60)), 255);
}

inline int lumaRow(double v, int h)
{
    // Never negative for v in 0..255: halves rounded up as std::lround does.
    return std::clamp(int((1 - v / 255) * (h - 1) + 0.5), 0, h - 1);
}

// Pulls colours whose chroma is too strong for their luma towards the grey of that luma, leaving
// the rest untouched.
inline void legalize(QImage &picture)
{
    if (picture.isNull())
        return;
    // Opaque and premultiplied pictures keep their format. Any other, straight ARGB included,
    // comes back premultiplied.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    picture.detach();
    const int w = picture.width();
    // The pointer is taken once, before the bands start, because non-const access from inside them
    // could detach the picture while others write.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = reinterpret_cast<QRgb *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                QRgb v = p[x];
                const uint32_t alpha = qAlpha(v);
                if (premultiplied) {
                    if (alpha == 0)
                        continue;
                    if (alpha < 255)
                        v = qUnpremultiply(v);
                }
                // Chroma at most 1.0056 x (max - min) / 255: a spread of 50 levels stays
                // below 0.2, inside the window whatever the luma.
                const int hi = std::max({qRed(v), qGreen(v), qBlue(v)}), lo = std::min({qRed(v), qGreen(v), qBlue(v)});
                if (hi - lo <= 50)
                    continue;
                const double r = qRed(v), g = qGreen(v), b = qBlue(v);
                const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
                const double u = 0.492 * (b / 255 - y), vv = 0.877 * (r / 255 - y);
                const double c2 = u * u + vv * vv;
                // Inside when y - c >= -0.2 and y + c <= 1.2; compared squared to spare the root.
                const double room = std::min(y - kCompositeLow, kCompositeHigh - y);
                if (c2 <= room * room)
                    continue;
                const double a = std::max(std::sqrt(c2), 1e-9);
                // Scales the distance from grey so that the chroma just fits the nearer limit.
                // Pure blue has y = 0.0722 and chroma 0.461, so k = 0.2702 / 0.461 = 0.586, and
                // (0, 0, 255) becomes (8, 8, 157). Scaling around y keeps the luma, apart from
                // rounding.
                const double k = clamp01d(std::min((y - kLegalLow) / a, (kLegalHigh - y) / a));
                const double y255 = 255 * y;
                const auto limit = [&](double c) {
                    return uint32_t(std::clamp(roundUp((c - y255) * k + y255), 0, 255));
                };
                QRgb out = (alpha << 24) | (limit(r) << 16) | (limit(g) << 8) | limit(b);
                if (premultiplied && alpha < 255)
                    out = qPremultiply(out);
                p[x] = out;
            }
        }
    });
}

// Plots brightness upwards over the picture's width. With parade set, red, green and blue get a
// panel each, side by side; otherwise there is one plot of luma.
inline QImage waveformImage(const QImage &picture, QSize size, bool parade)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (picture.isNull() || size.isEmpty())
        return out;
    const QImage img = asArgb(picture);
    const int w = size.width(), h = size.height(), sw = img.width();
    const int parts = parade ? 3 : 1, cw = w / parts;
    // A parade narrower than three pixels has no column to give a panel and stays blank.
    if (cw <= 0)
        return out;
    // Source columns of each output column: bands over output columns write
    // disjoint cells, so no band's counts need merging.
    std::vector<int> firstSource(static_cast<size_t>(cw) + 1, sw);
    // Output column c reads the source columns from firstSource[c] up to, but not including,
    // firstSource[c + 1]. Going downwards leaves the smallest x in each entry, and the extra last
    // entry stays at sw to close the final range.
    for (int x = sw - 1; x >= 0; --x)
        firstSource[size_t(std::clamp(int(qint64(x) * cw / sw), 0, cw - 1))] = x;
    // Columns that no source column maps to take the start of the next one, so their range is
    // empty. With 4 source and 8 output columns the table becomes 0, 1, 1, 2, 2, 3, 3, 4, 4, and
    // every second column counts nothing.
    for (int c = cw - 1; c >= 0; --c)
        firstSource[size_t(c)] = std::min(firstSource[size_t(c)], firstSource[size_t(c) + 1]);
    // Row of each component value, worked out once; luma parts by channel keep the sum's order.
    std::array<int, 256> rowOf;
    std::array<double, 256> lr, lg, lb;
    for (int v = 0; v < 256; ++v) {
        rowOf[size_t(v)] = lumaRow(v, h);
        lr[size_t(v)] = 0.2126 * v;
        lg[size_t(v)] = 0.7152 * v;
        lb[size_t(v)] = 0.0722 * v;
    }
    std::vector<int> count(size_t(w) * size_t(h), 0);
    const int rows = img.height();
    // A band owns output columns, not rows, so it walks through the whole height. In a parade it
    // writes the same column in all three panels, which no other band touches.
    afx::inBands(cw, [&](int c0, int c1) {
        for (int y = 0; y < rows; ++y) {
            const QRgb *p = line(img, y);
            for (int col = c0; col < c1; ++col)
                for (int x = firstSource[size_t(col)]; x < firstSource[size_t(col) + 1]; ++x) {
                    const QRgb v = p[x];
                    // Fully transparent pixels carry no colour worth plotting. Partly transparent
                    // ones count as much as opaque ones.
                    if (qAlpha(v) == 0)
                        continue;
                    if (!parade) {
                        const double l = lr[size_t(qRed(v))] + lg[size_t(qGreen(v))] + lb[size_t(qBlue(v))];
                        ++count[size_t(lumaRow(l, h)) * size_t(w) + size_t(col)];
                    } else {
                        ++count[size_t(rowOf[size_t(qRed(v))]) * size_t(w) + size_t(col)];
                        ++count[size_t(rowOf[size_t(qGreen(v))]) * size_t(w) + size_t(cw + col)];
                        ++count[size_t(rowOf[size_t(qBlue(v))]) * size_t(w) + size_t(2 * cw + col)];
                    }
                }
        }
    });
    const int peak = std::max(1, *std::max_element(count.begin(), count.end()));
    // Cells with a third of the highest count are already at full brightness, so one crowded cell
    // does not darken the rest. The floor of 4 keeps a sparse plot from being stretched to full
    // brightness.
    const int norm = std::max(4, peak / 3);
    const double normLog = std::log(1.0 + norm);
    for (int y = 0; y < h; ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = count[size_t(y) * size_t(w) + size_t(x)];
            if (n <= 0)
                continue;
            const uint32_t b = uint32_t(brightness(n, normLog));
            if (b == 0)
                continue;
            uint32_t r, g, bl;
            if (!parade) {
                r = 150 * b / 255, g = b, bl = 170 * b / 255;
            } else {
                // When the width does not divide by three, the last one or two columns lie past
                // the third panel. The cap keeps the part valid there, though no counts reach
                // them.
                const int part = std::min(x / std::max(cw, 1), 2);
                if (part == 0)
                    r = b, g = 70 * b / 255, bl = 60 * b / 255;
                else if (part == 1)
                    r = 70 * b / 255, g = b, bl = 80 * b / 255;
                else
                    r = 80 * b / 255, g = 120 * b / 255, bl = b;
            }
            // Brightness doubles as alpha, and no channel exceeds it, so the pixel is valid
            // premultiplied colour.
            o[x] = (b << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    return out;
}

// Plots blue minus luma to the right and red minus luma upwards, so greys gather in the centre and
// strong colours lie further out.
inline QImage vectorscopeImage(const QImage &picture, int side)
{
    const int t = std::max(side, 1);
    QImage out(t, t, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (picture.isNull())
        return out;
    const QImage img = asArgb(picture);
    const int sw = img.width();
    const std::vector<int> count = countInBands(img, size_t(t) * size_t(t), [&](const QRgb *p, std::vector<int> &c) {
        for (int x = 0; x < sw; ++x) {
            const QRgb v = p[x];
            if (qAlpha(v) == 0)
                continue;
            const double r = qRed(v) / 255.0, g = qGreen(v) / 255.0, b = qBlue(v) / 255.0;
            const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // The divisors bring both differences into -0.5 to 0.5, and 0.9 leaves a margin at the
            // edge. With t = 200, pure blue lands near column 190 and row 108: 0.5 x 180 right of
            // the centre, and 0.0722 / 1.5748 x 180 = 8.25 below it.
            const int cx = std::clamp(int((b - y) / 1.8556 * 0.9 * t + t / 2), 0, t - 1);
            const int cy = std::clamp(int(t / 2 - (r - y) / 1.5748 * 0.9 * t), 0, t - 1);
            ++c[size_t(cy) * size_t(t) + size_t(cx)];
        }
    });
    const int peak = std::max(1, *std::max_element(count.begin(), count.end()));
    // Full brightness starts at a quarter of the highest count here, not at a third as in the
    // waveform.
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

inline Histogram histogram(const QImage &picture)
{
    Histogram out;
    if (picture.isNull())
        return out;
    const QImage img = asArgb(picture);
    const int sw = img.width();
    std::array<double, 256> lr, lg, lb;
    for (int v = 0; v < 256; ++v) {
        lr[size_t(v)] = 0.2126 * v;
        lg[size_t(v)] = 0.7152 * v;
        lb[size_t(v)] = 0.0722 * v;
    }
    // Four tables of 256 lie end to end in one vector: red from 0, green from 256, blue from 512
    // and luma from 768.
    const std::vector<int> count = countInBands(img, 4 * 256, [&](const QRgb *p, std::vector<int> &c) {
        for (int x = 0; x < sw; ++x) {
            const QRgb v = p[x];
            if (qAlpha(v) == 0)
                continue;
            ++c[size_t(qRed(v))];
            ++c[256 + size_t(qGreen(v))];
            ++c[512 + size_t(qBlue(v))];
            // Dividing and multiplying by 255 cancel only on paper. The cast truncates, so a
            // difference in the last bit can move a pixel to the bin next door, and dropping the
            // pair could change the counts.
            const int l = int((lr[size_t(qRed(v))] + lg[size_t(qGreen(v))] + lb[size_t(qBlue(v))]) / 255 * 255);
            ++c[768 + size_t(std::clamp(l, 0, 255))];
        }
    });
    int peak = 1;
    for (size_t t = 0; t < 4; ++t)
        for (size_t i = 0; i < 256; ++i) {
            out.counts[t][i] = count[t * 256 + i];
            // The two end bins are left out of the peak, so large areas of pure black or white do
            // not flatten the rest. Their counts may therefore exceed the peak, which is at least
            // 1 even for an empty picture.
            if (i >= 1 && i <= 254)
                peak = std::max(peak, out.counts[t][i]);
        }
    out.peak = peak;
    return out;
}

namespace nodes {

// One colour through a node, every setting worked out for it.
inline NodeColor evalColorNode(const ColorNode &node, const NodeColor &in)
{
    constexpr double kPi = 3.14159265358979;
    // Settings are held to their ranges here, so a node with values outside them behaves as if set
    // to the nearest limit.
    const double exposure = std::clamp(node.exposure, -4.0, 4.0);
    const double contrast = std::clamp(node.contrast, -100.0, 100.0);
    const double saturation = std::clamp(node.saturation, -100.0, 100.0);
    const double temperature = std::clamp(node.temperature, -100.0, 100.0);
    const double tint = std::clamp(node.tint, -100.0, 100.0);
    const double lift = std::clamp(node.lift, -0.5, 0.5);
    const double gamma = std::clamp(node.gamma, -0.5, 0.5);
    const double gain = std::clamp(node.gain, 0.0, 2.0);
    const double mix = std::clamp(node.mix, 0.0, 100.0);
    // Exposure doubles the light per stop. Temperature at 100 multiplies red by 1.35 and blue by
    // 0.65; tint at 100 multiplies red and blue by 1.15 and green by 0.7.
    const double e = std::pow(2.0, exposure), t = 0.35 * temperature / 100, n = tint / 100;
    NodeColor c = {in[0] * e * (1 + t) * (1 + 0.15 * n), in[1] * e * (1 - 0.3 * n),
                   in[2] * e * (1 - t) * (1 + 0.15 * n)};
    const double power = std::pow(2.0, -2 * gamma);
    for (double &x : c) {
        // Lift sets where black goes and gain where white goes: x = 0 gives lift, x = 1 gives
        // gain.
        const double y = lift * (1 - x) + gain * x;
        // A negative base with a fractional power has no real result, so it is cut to 0 first.
        // Gamma 0.5 gives a power of 0.5 and brightens the middle tones; -0.5 gives 2 and darkens
        // them.
        const double z = std::pow(y > 0 ? y : 0.0, power);
        x = (z - 0.5) * (1 + contrast / 100) + 0.5;
    }
    if (node.hue != 0) {
        // Turns the two colour axes of YIQ by the hue angle and leaves Y as it is, so the
        // brightness survives the turn.
        const double th = node.hue * kPi / 180, cs = std::cos(th), sn = std::sin(th);
        const double Y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        const double I = 0.596 * c[0] - 0.274 * c[1] - 0.322 * c[2];
        const double Q = 0.211 * c[0] - 0.523 * c[1] + 0.312 * c[2];
        const double I2 = I * cs - Q * sn, Q2 = Q * cs + I * sn;
        c = {Y + 0.956 * I2 + 0.621 * Q2, Y - 0.272 * I2 - 0.647 * Q2, Y - 1.106 * I2 + 1.703 * Q2};
    }
    const double L = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double S = 1 + saturation / 100;
    // This is the first clamp at the upper end. Earlier steps may go above 1, and saturation can
    // still bring such values back.
    for (double &x : c)
        x = std::clamp((x - L) * S + L, 0.0, 1.0);
    double w = 1;
    if (node.key) {
        // The key looks at the colour that entered the node, so the node's own changes cannot move
        // a pixel in or out of the selection.
        const double r = in[0], g = in[1], b = in[2];
        const double M = std::max({r, g, b}), m = std::min({r, g, b}), d = M - m;
        const double s = M > 1e-9 ? d / M : 0;
        double H = 0;
        if (d > 1e-9) {
            if (M == r)
                H = 60 * std::fmod((g - b) / d, 6.0);
            else if (M == g)
                H = 60 * ((b - r) / d + 2);
            else
                H = 60 * ((r - g) / d + 4);
        }
        // The remainder keeps the sign of g - b, so reds that lean towards blue come out negative
        // and need a full turn added.
        if (H < 0)
            H += 360;
        // The hue of an almost grey pixel says little, so such pixels are never selected.
        if (s < 0.08) {
            w = 0;
        } else {
            const double R = std::max(node.keyRange, 1.0);
            const double inner = (1 - std::clamp(node.keySoftness, 0.0, 100.0) / 100) * R;
            // Hues form a circle: 350 against a key of 10 differs by 340, which becomes 20. With
            // range 40 and softness 50, the weight is full up to 20 degrees, 0.5 at 30 and zero
            // from 40.
            double D = std::fabs(H - node.keyHue);
            D = std::min(D, 360 - D);
            w = inner >= D ? 1 : D >= R ? 0 : (R - D) / std::max(R - inner, 1e-6);
        }
    }
    const double k = mix / 100 * w;
    return {in[0] + (c[0] - in[0]) * k, in[1] + (c[1] - in[1]) * k, in[2] + (c[2] - in[2]) * k};
}

inline void evalNodeChain(const QList<ColorNode> &chain, NodeColor &color, int count)
{
    // A negative count means the whole chain. Otherwise only the first nodes up to that count take
    // part.
    const int n = count < 0 ? int(chain.size()) : std::min(int(chain.size()), count);
    int i = 0;
    while (i < n) {
        // Collects a node and the parallel ones directly after it. They all receive the same input
        // colour, and their results are averaged before the next group starts.
        int end = i + 1;
        while (end < n && chain.at(end).parallel)
            ++end;
        NodeColor sum = {0, 0, 0};
        int on = 0;
        for (int j = i; j < end; ++j) {
            if (!chain.at(j).on)
                continue;
            const NodeColor out = nodes::evalColorNode(chain.at(j), color);
            for (size_t c = 0; c < 3; ++c)
                sum[c] += out[c];
            ++on;
        }
        // Switched-off nodes are left out of the average as well: of three parallel nodes with one
        // off, the sum is halved. When none is on, the colour passes unchanged.
        if (on == 1)
            color = sum;
        else if (on > 1)
            for (size_t c = 0; c < 3; ++c)
                color[c] = sum[c] / on;
        i = end;
    }
}

// The cube's entries lattice point by lattice point.
inline std::vector<float> bakeNodeCube(const QList<ColorNode> &chain, int count)
{
    constexpr int n = NodeCube::kSize;
    std::vector<float> data(size_t(n) * n * n * 3);
    for (int ib = 0; ib < n; ++ib)
        for (int ig = 0; ig < n; ++ig)
            for (int ir = 0; ir < n; ++ir) {
                // The step is 1/32, so index 32 stands for full value. applyNodeCube multiplies by
                // 32 to match, and both have to change together.
                NodeColor c = {ir * 0.03125, ig * 0.03125, ib * 0.03125};
                nodes::evalNodeChain(chain, c, count);
                // Red runs fastest, then green, then blue, with three floats per point. The
                // strides sg and sb in applyNodeCube rely on this layout.
                float *e = data.data() + 3 * (size_t(ir) + size_t(n) * (size_t(ig) + size_t(n) * size_t(ib)));
                for (size_t k = 0; k < 3; ++k)
                    e[k] = float(c[k]);
            }
    return data;
}

} // namespace nodes

// Every pixel through a node cube, channel by channel.
inline void applyNodeCube(QImage &picture, const NodeCube &cube)
{
    constexpr int n = NodeCube::kSize;
    // A cube with too few entries leaves the picture as it was.
    if (picture.isNull() || cube.data.size() < size_t(n) * n * n * 3)
        return;
    const QImage::Format f = picture.format();
    // Formats other than these three end up as RGB32 and so lose their transparency.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    std::array<int, 256> cell;
    std::array<float, 256> fraction;
    // Splits a byte into a lattice cell and the position inside it: 128 becomes 16.06, which is
    // cell 16 and about 0.06. The cell stops at n - 2 because the blend also reads the next point
    // up.
    for (int v = 0; v < 256; ++v) {
        const float c = float(v) / 255.f * 32.f;
        cell[size_t(v)] = std::min(int(c), n - 2);
        fraction[size_t(v)] = c - float(cell[size_t(v)]);
    }
    const float *d = cube.data.data();
    constexpr int sg = n * 3, sb = n * n * 3;
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            QRgb p = row[x];
            const int a = qAlpha(p);
            if (premultiplied) {
                if (a == 0)
                    continue;
                if (a < 255)
                    p = qUnpremultiply(p);
            }
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const float fr = fraction[size_t(r)], fg = fraction[size_t(g)], fb = fraction[size_t(b)];
            const float *e = d + cell[size_t(b)] * sb + cell[size_t(g)] * sg + cell[size_t(r)] * 3;
            int out[3];
            for (int c = 0; c < 3; ++c) {
                const float *q = e + c;
                // Blends the eight corners along red first, then green, then blue. Another order
                // gives the same value on paper but may round differently in float.
                const float c00 = q[0] + (q[3] - q[0]) * fr;
                const float c10 = q[sg] + (q[sg + 3] - q[sg]) * fr;
                const float c01 = q[sb] + (q[sb + 3] - q[sb]) * fr;
                const float c11 = q[sb + sg] + (q[sb + sg + 3] - q[sb + sg]) * fr;
                const float c0 = c00 + (c10 - c00) * fg;
                const float c1 = c01 + (c11 - c01) * fg;
                const float v = c0 + (c1 - c0) * fb;
                out[c] = int((v < 0.f ? 0.f : v > 1.f ? 1.f : v) * 255.f + 0.5f);
            }
            QRgb result = qRgba(out[0], out[1], out[2], a);
            if (premultiplied)
                result = qPremultiply(result);
            row[x] = result;
        }
    }
}

// Every visible premultiplied pixel through a look table, one at a time.
inline void applyTable(QImage &image, const afx::Table &table, float strength, bool tetrahedral, float exposureGain,
                       bool logShaper)
{
    // A table without at least two points a side, or with too little data, changes nothing.
    if (table.size < 2 || table.data.size() < size_t(table.size) * size_t(table.size) * size_t(table.size) * 3)
        return;
    const bool transfer = exposureGain != 1.f || logShaper;
    // Exposure is applied in linear light, between decoding and encoding. The shaper replaces only
    // the final encoding, for tables that expect S-Log3 input.
    const auto transferred = [&](float c) {
        const float lin = afx::srgbDecode(c) * exposureGain;
        return logShaper ? afx::slog3Encode(lin) : afx::srgbEncode(lin);
    };
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 0)
                continue;
            float r, g, b;
            afx::unpremultiply(p, r, g, b);
            float in[3] = {r, g, b};
            // Only the coordinates for the lookup go through the transfer. The blend below starts
            // from the untouched colour, so strength 0 keeps the original exposure too.
            if (transfer)
                for (float &c : in)
                    c = transferred(c);
            float t[3];
            afx::sampleTable(table, in[0], in[1], in[2], tetrahedral, t);
            r += (t[0] - r) * strength;
            g += (t[1] - g) * strength;
            b += (t[2] - b) * strength;
            const float fa = float(a);
            const auto back = [a, fa](float c) {
                // Rounding up must not lift a channel above its alpha, which premultiplied pixels
                // do not allow.
                const uint32_t v = uint32_t(fa * afx::clamp01(c) + 0.5f);
                return v > a ? a : v;
            };
            row[x] = (a << 24) | (back(r) << 16) | (back(g) << 8) | back(b);
        }
    }
}

// The grading kernels as they were: a pass per step, the library's fmod and
// pow on every pixel.
namespace kernels {

using namespace editor::afx;

inline float frac(double v)
{
    return float(v / 100);
}

inline float gainOfStops(double stops)
{
    return float(std::pow(2.0, stops));
}

inline float mixTo(float x, float target, float w)
{
    return x + (target - x) * w;
}

template <typename F>
void perChannel(float &r, float &g, float &b, F f)
{
    r = f(r, 0);
    g = f(g, 1);
    b = f(b, 2);
}

// Says how much a colour looks like skin, as a product of hue, saturation and brightness weights.
// The saturation ramp rises from 0.08 to 0.2 and falls from 0.6 to 0.85, and the brightness ramp
// rises from 0.15 to 0.3. If one of them is zero the product is too, and the hue is not weighed at
// all.
inline float skinWeight(float r, float g, float b)
{
    float h, s, v;
    rgbToHsv(r, g, b, h, s, v);
    const float low = ss((s - 0.08f) / 0.12f), high = 1 - ss((s - 0.6f) * 4), lit = ss((v - 0.15f) / 0.15f);
    if (low == 0.f || high == 0.f || lit == 0.f)
        return 0.f;
    return hueWeight(h, 24.f, 14.f, 18.f) * low * high * lit;
}

// One film look: shadow and highlight are added to the channels, and contrast and fade are added
// to the user's own settings.
struct CineLook
{
    std::array<float, 3> shadow, highlight;
    float saturation, contrast, fade;
};

// The row is picked by the tool's first setting, so the order of rows is part of the meaning. A
// new row also needs the array size here and the upper limit in cineGrade raised. The sixth row
// has no saturation, and cineGrade turns skin protection off for it.
constexpr std::array<CineLook, 7> kCineLooks{{
    {{0.02f, 0.f, -0.03f}, {0.06f, 0.02f, -0.05f}, 0.95f, 0.05f, 0.f},
    {{-0.04f, 0.02f, 0.06f}, {-0.02f, 0.03f, 0.05f}, 0.8f, 0.1f, 0.f},
    {{0.04f, 0.01f, -0.04f}, {0.1f, 0.05f, -0.08f}, 1.1f, 0.05f, 0.f},
    {{-0.05f, -0.01f, 0.08f}, {-0.04f, 0.f, 0.07f}, 0.6f, 0.05f, 0.f},
    {{0.05f, 0.04f, 0.06f}, {0.03f, 0.f, 0.04f}, 0.7f, -0.1f, 0.08f},
    {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 0.f, 0.3f, 0.f},
    {{-0.02f, 0.04f, 0.f}, {0.05f, 0.04f, -0.06f}, 0.75f, 0.05f, 0.04f},
}};

inline void aces(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int input = choiceOf(v[0]), output = choiceOf(v[4]);
    const float gain = gainOfStops(v[1]), tone = frac(v[2]), sat = frac(v[3]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float lr = acesDecode(input, r) * gain, lg = acesDecode(input, g) * gain, lb = acesDecode(input, b) * gain;
        float tr = 1.6f * lr, tg = 1.6f * lg, tb = 1.6f * lb;
        // The fitted curve takes the three channels together and overwrites them, so the plain
        // linear values are kept apart for the mix below.
        acesFitted(tr, tg, tb);
        const auto mapped = [&](float lin, float t) {
            const float u = std::min(lin, 1.f);
            // The tone setting mixes in linear light, before encoding: 0 gives the light simply
            // cut at 1, and 1 gives the fitted curve.
            return acesEncode(output, u + (clamp01(t) - u) * tone);
        };
        r = mapped(lr, tr), g = mapped(lg, tg), b = mapped(lb, tb);
        saturate(r, g, b, sat);
    });
}

inline void cineGrade(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const CineLook &look = kCineLooks[size_t(std::clamp(choiceOf(v[0]), 0, 6))];
    const float strength = frac(v[1]), k = frac(v[2]) + look.contrast, fade = frac(v[3]) * 0.12f + look.fade;
    const float vignette = frac(v[4]), protect = look.saturation == 0 ? 0.f : frac(v[5]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float ir = r, ig = g, ib = b;
        const float Y = luma(r, g, b);
        // Shadows weigh most at black and highlights at white. At luma 0.5 both weigh 0.25, so
        // middle tones get a little of each tint.
        const float sh = (1 - Y) * (1 - Y), hi = Y * Y;
        perChannel(r, g, b,
                   [&](float c, int ch) { return c + sh * look.shadow[size_t(ch)] + hi * look.highlight[size_t(ch)]; });
        saturate(r, g, b, look.saturation);
        // Fade lifts black to the fade value and keeps 1 at 1.
        perChannel(r, g, b, [&](float c, int) { return contrastCurve(clamp01(c), k) * (1 - fade) + fade; });
        // Skin is recognised in the colour as it came in, since the tints above would shift its
        // hue.
        const float p = skinWeight(ir, ig, ib) * protect;
        const float in[3] = {ir, ig, ib};
        perChannel(r, g, b, [&](float c, int ch) {
            // Protection takes back up to 60 percent of the change, and strength then scales what
            // is left. With full protection and strength 0.5, a channel that went from 0.5 to 0.7
            // is pulled back to 0.58 and ends at 0.54.
            const float back = c - 0.6f * p * (c - in[ch]);
            return in[ch] + (back - in[ch]) * strength;
        });
    });
    addVignette(*ctx.img, vignette * 0.7f);
}

inline void dayForNight(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // The first setting counts stops downwards, so 2 gives a gain of a quarter.
    const float gain = gainOfStops(-v[0]), blue = frac(v[1]), desaturate = frac(v[2]), contrast = frac(v[3]),
                vignette = frac(v[4]), keep = frac(v[5]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float ir = r, ig = g, ib = b;
        perChannel(r, g, b, [&](float c, int) { return srgbEncode(gain * srgbDecode(c)); });
        saturate(r, g, b, 1 - 0.8f * desaturate);
        // At full blue, red keeps 60 percent and green 85. Blue gains 15 percent plus a small lift
        // that tints even black, and is cut at 1.
        r *= 1 - 0.4f * blue;
        g *= 1 - 0.15f * blue;
        b = std::min(b * (1 + 0.15f * blue) + 0.02f * blue, 1.f);
        perChannel(r, g, b, [&](float c, int) { return contrastCurve(clamp01(c), contrast); });
        // Lamps and other bright spots are found by their luma before darkening, on a ramp from
        // 0.8 to 0.97. They are mixed back towards the input, with red and green slightly lowered.
        const float q = ss((luma(ir, ig, ib) - 0.8f) / 0.17f) * keep;
        r = mixTo(r, 0.8f * ir, q);
        g = mixTo(g, 0.85f * ig, q);
        b = mixTo(b, ib, q);
    });
    addVignette(*ctx.img, vignette * 0.8f);
}

inline void bleachBypass(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float strength = frac(v[0]), contrast = frac(v[1]), silver = frac(v[2]), grainAmount = frac(v[3]);
    const float crush = frac(v[4]) * 0.1f;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        const float Y = luma(r, g, b);
        perChannel(r, g, b, [&](float c, int) {
            const float m = clamp01(c);
            // Overlays the luma on each channel. A channel at 0.5 becomes 0.25 where luma is 0.25
            // and 0.75 where it is 0.75. The two halves meet at luma 0.5, where the channel stays
            // as it is.
            return Y < 0.5f ? 2 * m * Y : 1 - 2 * (1 - m) * (1 - Y);
        });
        saturate(r, g, b, 1 - 0.7f * silver);
        perChannel(r, g, b, [&](float c, int ch) {
            float x = contrastCurve(clamp01(c), contrast);
            // Moves the crush level down to black and stretches the rest, so white stays at 1.
            if (crush > 0)
                x = std::max((x - crush) / (1 - crush), 0.f);
            return in[ch] + (x - in[ch]) * strength;
        });
    });
    // Grain goes on after the strength mix, so lowering the strength does not weaken it.
    addGrain(*ctx.img, grainAmount, ctx.t);
}

struct Preset
{
    float a, b;
};
// Indexed by the reference choice. Choice 0 is handled before this table is read, so its entry
// only keeps the index in step.
constexpr Preset kPresets[] = {{0, 0}, {0, 0}, {3, 14}, {-1, -9}};

// Undoes the Lab curve: a cube above the threshold and a straight line below it. Both give about
// 0.008856 at 0.206893, so there is no jump.
inline float labInverse(float f)
{
    return f > 0.206893f ? f * f * f : (f - 16.f / 116.f) / 7.787f;
}

inline void colorMatch(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int reference = std::clamp(choiceOf(v[0]), 0, 3);
    const float strength = frac(v[1]), contrast = frac(v[3]);
    const bool keepBrightness = choiceOf(v[2]) == 1;
    // Measured once before a pixel changes. The target starts as a copy, so whatever is not
    // replaced below leaves that property alone.
    const LabStats source = labStats(*ctx.img);
    LabStats target = source;
    if (reference == 0 && !ctx.tool->file.isEmpty()) {
        target = referenceStats(ctx.tool->file);
        // A negative deviation marks a reference without usable statistics, and the picture is
        // left alone.
        if (target.devL < 0)
            return;
    } else if (reference == 0) {
        // Without a reference file, a clip is left unchanged. Otherwise the target is neutral,
        // with both colour means at zero.
        if (ctx.clipId >= 0)
            return;
        target.meanA = target.meanB = 0;
    } else {
        target.meanA = kPresets[reference].a;
        target.meanB = kPresets[reference].b;
    }
    // Contrast scales how far the spread moves towards the target: deviations of 20 against 10 at
    // contrast 0.5 give 1.5. The floor of 0.5 avoids dividing by nearly nothing on flat pictures,
    // and the clamp limits the stretch to between 0.3 and 3 times.
    const float dL = std::clamp((target.devL / std::max(source.devL, 0.5f) - 1) * contrast + 1, 0.3f, 3.f);
    const float da = std::clamp(target.devA / std::max(source.devA, 0.5f), 0.3f, 3.f);
    const float db = std::clamp(target.devB / std::max(source.devB, 0.5f), 0.3f, 3.f);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        float L, A, B;
        rgbToLab(r, g, b, L, A, B);
        const float Ln = keepBrightness ? L : (L - source.meanL) * dL + target.meanL;
        const float An = (A - source.meanA) * da + target.meanA;
        const float Bn = (B - source.meanB) * db + target.meanB;
        const float fy = (Ln + 16.f) / 116.f, fx = fy + An / 500.f, fz = fy - Bn / 200.f;
        // Goes from Lab to XYZ with the D65 white point, then to linear sRGB, which is encoded
        // below.
        const float X = 0.95047f * labInverse(fx), Y = labInverse(fy), Z = 1.08883f * labInverse(fz);
        const float out[3] = {srgbEncode(3.2406f * X - 1.5372f * Y - 0.4986f * Z),
                              srgbEncode(-0.9689f * X + 1.8758f * Y + 0.0415f * Z),
                              srgbEncode(0.0557f * X - 0.2040f * Y + 1.0570f * Z)};
        r = in[0] + (out[0] - in[0]) * strength;
        g = in[1] + (out[1] - in[1]) * strength;
        b = in[2] + (out[2] - in[2]) * strength;
    });
}

} // namespace kernels

// gradeFinish as it was: the qualifier and skin line one pixel at a time in double precision.
namespace finish {

using Table = std::array<uint8_t, 256>;
constexpr double kSkinHue = 22;

inline double clamp01d(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

inline double smooth(double u)
{
    u = clamp01d(u);
    return u * u * (3 - 2 * u);
}

// The edges must differ, since their distance is the divisor. gradeFinish sees to that before it
// calls this.
inline double smoothstep(double a, double b, double x)
{
    return smooth((x - a) / (b - a));
}

// Gives what std::fmod gives for a positive y, but handles the first eight periods by subtraction:
// 770 by 360 is 50. As with fmod, a negative x keeps its sign, so callers that need a positive
// angle add a full turn.
inline double wrap(double x, double y)
{
    if (x >= 0) {
        for (int n = 0; n < 8; ++n)
            if (x < (n + 1) * y)
                return n == 0 ? x : x - n * y;
    } else if (x > -y) {
        return x;
    }
    return std::fmod(x, y);
}

inline int roundUp(double v)
{
    return int(v + 0.5);
}

// Takes the shorter way round the circle: 350 and 10 are 20 degrees apart, not 340.
inline double hueDistance(double h, double centre)
{
    double d = wrap(std::fabs(h - centre), 360.0);
    return d > 180 ? 360 - d : d;
}

template <typename F>
void eachRowPlain(QImage &picture, F row)
{
    for (int y = 0; y < picture.height(); ++y)
        row(reinterpret_cast<QRgb *>(picture.scanLine(y)), picture.width());
}

inline void gradeFinish(QImage &picture, const Animation &look, double frame)
{
    if (picture.isNull())
        return;
    const bool curvesOn =
        std::any_of(look.curves.cbegin(), look.curves.cend(), [](const auto &c) { return !c.isEmpty(); });
    const double skin = look.param(SkinTone).valueAt(frame) / 100;
    const bool qualifier = look.secondary;
    // With nothing switched on the picture is not touched at all. Otherwise changed pixels are
    // written with full alpha, so the pass is meant for opaque pictures.
    if (!curvesOn && !qualifier && skin <= 0)
        return;
    std::array<Table, 3> tables{};
    if (curvesOn) {
        const Table master = curveTable(look.curves[0]);
        for (size_t ch = 0; ch < 3; ++ch) {
            const Table own = curveTable(look.curves[ch + 1]);
            // The master curve comes first and the channel's own curve works on its result.
            // Swapping the two would give a different picture.
            for (size_t i = 0; i < 256; ++i)
                tables[ch][i] = own[master[i]];
        }
    }
    const double range = look.param(SecRange).valueAt(frame);
    const double centre = look.param(SecHue).valueAt(frame);
    const double half = range / 2;
    // Softness is a percentage of the range and adds to it on the outside. With range 60 and
    // softness 50, the weight is full up to 30 degrees from the centre and gone at 60. The minimum
    // of 1 degree keeps the ramp from having no width.
    const double soft = std::max(look.param(SecSoftness).valueAt(frame) * range / 100, 1.0);
    const double satMin = look.param(SecSatMin).valueAt(frame) / 100;
    const double shift = look.param(SecHueShift).valueAt(frame);
    const double satGain = look.param(SecSaturation).valueAt(frame) / 100;
    const double valGain = look.param(SecLightness).valueAt(frame) / 100;
    const bool matte = look.secondaryMatte;
    // The saturation limit is a ramp as well: a minimum of 0.4 fades in from 0.28 to 0.45.
    const double satLow = 0.7 * satMin, satHigh = satMin + 0.05;

    eachRowPlain(picture, [&](QRgb *p, int w) {
        for (int x = 0; x < w; ++x) {
            QRgb v = p[x];
            if (curvesOn)
                v = 0xFF000000u | (uint32_t(tables[0][qRed(v)]) << 16) | (uint32_t(tables[1][qGreen(v)]) << 8)
                    | tables[2][qBlue(v)];
            // With curves alone the pixel is finished, and skipping the trip through hue and
            // saturation keeps the curve's bytes exact.
            if (!qualifier && skin <= 0) {
                p[x] = v;
                continue;
            }
            const double r = qRed(v) / 255.0, g = qGreen(v) / 255.0, b = qBlue(v) / 255.0;
            const double V0 = std::max({r, g, b});
            const double C = V0 - std::min({r, g, b});
            double H = 0;
            if (C > 1e-9) {
                if (r == V0)
                    H = 60 * wrap((g - b) / C + 6, 6.0);
                else if (g == V0)
                    H = 60 * ((b - r) / C + 2);
                else
                    H = 60 * ((r - g) / C + 4);
            }
            double S = V0 > 0 ? C / V0 : 0, V = V0;
            bool changed = false;
            if (qualifier) {
                const double d = hueDistance(H, centre);
                const double wS = satLow < satHigh ? smoothstep(satLow, satHigh, S) : (S >= satHigh ? 1 : 0);
                const double wH = 1 - smoothstep(half, half + soft, d);
                const double wq = wH * wS;
                // The matte shows the selection itself as grey, and the skin step is skipped for
                // it.
                if (matte) {
                    const uint32_t level = uint32_t(std::clamp(roundUp(255.0 * wq), 0, 255));
                    p[x] = 0xFF000000u | (level << 16) | (level << 8) | level;
                    continue;
                }
                if (wq > 0) {
                    // The hue may leave 0 to 360 here. Both the skin step and the final conversion
                    // wrap it again.
                    H += wq * shift;
                    S *= 1 + wq * satGain;
                    V *= 1 + wq * valGain;
                    changed = true;
                }
            }
            if (skin > 0) {
                // Works on the hue, saturation and value the qualifier has just changed, so the
                // order of the two steps matters.
                const double dk = hueDistance(H, kSkinHue);
                // Four soft limits multiplied: saturation rises from 0.08 to 0.15 and falls from
                // 0.6 to 0.8, the hue fades out from 25 to 45 degrees away, and value rises from
                // 0.12 to 0.25.
                const double q = smooth((S - 0.08) / 0.07) * (1 - smooth((dk - 25) / 20))
                    * (1 - smooth((S - 0.6) / 0.2)) * smooth((V - 0.12) / 0.13);
                if (q > 0) {
                    // Turns the hue towards the skin line the short way. A hue of 40 gives -18 and
                    // a hue of 350 gives +32, so at full weight and strength both land on 22.
                    H += (wrap(kSkinHue - H + 540, 360.0) - 180) * q * skin;
                    changed = true;
                }
            }
            // A pixel nobody changed keeps its exact bytes, since converting to hue and back could
            // round differently.
            if (!changed) {
                p[x] = v;
                continue;
            }
            const double Vc = clamp01d(V), Sc = clamp01d(S);
            // The inner wrap may leave a negative angle, such as -10. Adding a turn and wrapping
            // again gives 350.
            const double Hc = wrap(wrap(H, 360.0) + 360, 360.0);
            const double K = Vc * Sc;
            const double X = K * (1 - std::fabs(wrap(Hc / 60, 2.0) - 1));
            const double m = Vc - K;
            double o[3];
            // Each sixth of the circle puts the full part, the partial part and zero in a
            // different order. Hue 90 at full saturation and value lies in sector 1 with X = 0.5,
            // which gives (0.5, 1, 0).
            switch (int(std::floor(Hc / 60)) % 6) {
            case 0:
                o[0] = K, o[1] = X, o[2] = 0;
                break;
            case 1:
                o[0] = X, o[1] = K, o[2] = 0;
                break;
            case 2:
                o[0] = 0, o[1] = K, o[2] = X;
                break;
            case 3:
                o[0] = 0, o[1] = X, o[2] = K;
                break;
            case 4:
                o[0] = X, o[1] = 0, o[2] = K;
                break;
            default:
                o[0] = K, o[1] = 0, o[2] = X;
                break;
            }
            // Adds the grey share m back to the channel before rounding, so that with saturation 0
            // all three equal the value.
            const auto ch = [&](double c) { return uint32_t(std::clamp(roundUp(255.0 * (m + c)), 0, 255)); };
            p[x] = 0xFF000000u | (ch(o[0]) << 16) | (ch(o[1]) << 8) | ch(o[2]);
        }
    });
}

} // namespace finish

} // namespace gradereference
