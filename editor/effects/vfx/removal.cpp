/*
 * Paints an ellipse or a line out of a picture and fills the hole from the colours round it.
 * objectRemoval and wireRemoval turn the tool's values into a soft mask and a region enclosing it,
 * measure the grain there with grainLevel and pass all three to paintOut. paintOut treats the
 * pixels outside the mask as known, lets pushPull spread them inwards, and blends the result back
 * under new grain. The grain has to be measured first, because paintOut overwrites the pixels it
 * is read from.
 */
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor::afx {

namespace {

// The fill reads colour from this far round the area.
constexpr int kFillMargin = 12;
// Weights at or under this keep their own colour as fill source.
constexpr float kKnownWeight = 0.02f;

// The weights add up to 32, so the result stays within 0 to 255. The colour bytes are taken as
// stored, without regard to alpha.
int grey(uint32_t p)
{
    return int((11 * ((p >> 16) & 255) + 16 * ((p >> 8) & 255) + 5 * (p & 255)) / 32);
}

} // namespace

// Averages the grey step from a pixel to its right and lower neighbours, over every third pixel of
// every third row, as a share of 255: steps of 5 levels give about 0.02. Edges inside the
// rectangle count as grain too.
float grainLevel(const QImage &picture, const QRect &rect)
{
    // Leaving out the border keeps the reads at x + 1 and y + 1 inside the picture.
    const QRect r = rect.intersected(picture.rect().adjusted(1, 1, -1, -1));
    if (r.isEmpty())
        return 0;
    double sum = 0;
    double count = 0;
    for (int y = r.top(); y <= r.bottom(); y += 3) {
        const auto *row = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
        const auto *below = reinterpret_cast<const uint32_t *>(picture.constScanLine(y + 1));
        for (int x = r.left(); x <= r.right(); x += 3) {
            const int g = grey(row[x]);
            sum += std::abs(g - grey(row[x + 1])) + std::abs(g - grey(below[x]));
            count += 2;
        }
    }
    return count > 0 ? float(sum / count / 255.0) : 0.f;
}

// Fills unknown pixels from ever coarser copies: known pixels are averaged two by two, the
// half-size grid is filled by the same function down to 1 by 1, and the way back interpolates.
// colour holds four floats a pixel, known one weight a pixel, and both are changed in place. If
// nothing is known, the fill is 0.
void pushPull(std::vector<float> &colour, std::vector<float> &known, int w, int h)
{
    if (w <= 1 && h <= 1)
        return;
    // Rounding up gives an odd last row or column a cell of its own: a width of 5 becomes 3.
    const int bw = std::max(1, (w + 1) / 2), bh = std::max(1, (h + 1) / 2);
    std::vector<float> coarse(size_t(bw) * size_t(bh) * 4, 0.f), weight(size_t(bw) * size_t(bh), 0.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const size_t c = size_t(y / 2) * size_t(bw) + size_t(x / 2);
            const float k = known[i];
            for (int j = 0; j < 4; ++j)
                coarse[c * 4 + size_t(j)] += k * colour[i * 4 + size_t(j)];
            weight[c] += k;
        }
    // The division must come before the cap. Three known pixels of weight 1 give their sum / 3 and
    // then a weight of 1. Cells without a known pixel stay at weight 0 for the coarser level to
    // fill.
    for (size_t c = 0; c < weight.size(); ++c)
        if (weight[c] > 1e-6f) {
            for (int j = 0; j < 4; ++j)
                coarse[c * 4 + size_t(j)] /= weight[c];
            weight[c] = std::min(weight[c], 1.f);
        }
    if (bw < w || bh < h)
        pushPull(coarse, weight, bw, bh);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const float k = known[i];
            if (k >= 0.999f)
                continue;
            // Maps the pixel's centre onto the coarse grid: x = 3 gives 1.25, three quarters of
            // cell 1 and one quarter of cell 2. The clamp repeats the border cells.
            const float u = std::clamp((float(x) + 0.5f) * 0.5f - 0.5f, 0.f, float(bw - 1));
            const float v = std::clamp((float(y) + 0.5f) * 0.5f - 0.5f, 0.f, float(bh - 1));
            const int x0 = int(u), y0 = int(v), x1 = std::min(x0 + 1, bw - 1), y1 = std::min(y0 + 1, bh - 1);
            const float fx = u - float(x0), fy = v - float(y0);
            for (int j = 0; j < 4; ++j) {
                const auto at = [&](int cx, int cy) {
                    return coarse[(size_t(cy) * size_t(bw) + size_t(cx)) * 4 + size_t(j)];
                };
                const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                const float c = top + (bottom - top) * fy;
                colour[i * 4 + size_t(j)] = c * (1 - k) + k * colour[i * 4 + size_t(j)];
            }
            known[i] = 1;
        }
}

// Replaces the picture by the fill in proportion to the mask. The region is widened by the margin
// so that there are known pixels to fill from, then clipped to the picture.
void paintOut(Ctx &ctx, const MaskFunction &mask, const QRect &region, float grain)
{
    QImage &picture = *ctx.img;
    const QRect r = region.adjusted(-kFillMargin, -kFillMargin, kFillMargin, kFillMargin).intersected(picture.rect());
    if (r.isEmpty())
        return;
    const int w = r.width(), h = r.height();
    std::vector<float> colour(size_t(w) * size_t(h) * 4), known(size_t(w) * size_t(h)), weight(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(picture.constScanLine(r.top() + y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const uint32_t p = row[r.left() + x];
            colour[i * 4 + 0] = float((p >> 16) & 255);
            colour[i * 4 + 1] = float((p >> 8) & 255);
            colour[i * 4 + 2] = float(p & 255);
            colour[i * 4 + 3] = float(p >> 24);
            // The mask value is kept apart from known, since pushPull raises known to 1 while the
            // blend below still needs the soft edge.
            weight[i] = mask(float(r.left() + x) + 0.5f, float(r.top() + y) + 0.5f);
            known[i] = weight[i] > kKnownWeight ? 0.f : 1.f;
        }
    }
    pushPull(colour, known, w, h);
    // Changes 30 times per second of ctx.t, so the grain moves, yet the same time gives the same
    // grain again.
    const uint32_t n = uint32_t(int64_t(ctx.t * 30));
    const float a = grain * 255.f * 0.9f;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(picture.scanLine(r.top() + y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const float m = weight[i];
            if (!(m > 0))
                continue;
            const uint32_t px = uint32_t(r.left() + x), py = uint32_t(r.top() + y);
            // One offset serves all three colours, which makes the grain grey.
            const float o = a > 0 ? (hash01(py * 1931u + px * 7349u + n * 13u) - 0.5f) * a : 0.f;
            const uint32_t p = row[r.left() + x];
            const float A = float(p >> 24);
            // Alpha is settled first because it is the upper limit for the colours below; a
            // premultiplied colour may not exceed its alpha.
            const int alpha = std::clamp(int(A + (colour[i * 4 + 3] - A) * m), 0, 255);
            const auto channel = [&](int shift, int j) {
                const float C = float((p >> shift) & 255);
                return uint32_t(std::clamp(int(C + (colour[i * 4 + size_t(j)] + o - C) * m + 0.5f), 0, alpha));
            };
            row[r.left() + x] = (uint32_t(alpha) << 24) | (channel(16, 0) << 16) | (channel(8, 1) << 8) | channel(0, 2);
        }
    }
}

void objectRemoval(Ctx &ctx)
{
    const QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const float W = float(picture.width()), H = float(picture.height());
    const float cx = (float(v[0]) / 100 + 0.5f) * W, cy = (float(v[1]) / 100 + 0.5f) * H;
    const float rx = W * float(v[2]) / 200, ry = H * float(v[3]) / 200;
    // The soft edge as a share of the radius: a value of 50 gives 0.22, so the mask falls from 1
    // at the ellipse to 0 at 1.22 radii. The added 0.02 keeps the divisor in the mask above 0.
    const float f = (float(v[4]) / 100) * 0.4f + 0.02f;
    const QRect region(int(cx - 1.5f * rx), int(cy - 1.5f * ry), 1 + int(3 * rx), 1 + int(3 * ry));
    const float amplitude = grainLevel(picture, region) * float(v[5]) / 100;
    const auto mask = [=](float x, float y) {
        const float r = std::sqrt((x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry));
        const float t = clamp01((r - 1) / ((1 + f) - 1));
        return 1 - t * t * (3 - 2 * t);
    };
    paintOut(ctx, mask, region, amplitude);
}

void wireRemoval(Ctx &ctx)
{
    const QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double W = picture.width(), H = picture.height();
    const QPointF p0((v[0] / 100 + 0.5) * W, (v[1] / 100 + 0.5) * H),
        p1((v[2] / 100 + 0.5) * W, (v[3] / 100 + 0.5) * H);
    // Half the wire's width plus one pixel, at least 1.5: a scaled width of 6 gives 4.
    const float hw = std::max(float(v[4] * ctx.scale), 1.f) * 0.5f + 1;
    const int d = int(hw);
    // The margin must hold the whole soft edge, which ends hw + 2.5 from the line: for hw = 4 it
    // is 8 against 6.5.
    const QRect region = QRectF(p0, p1).normalized().toAlignedRect().adjusted(-(d + 4), -(d + 4), d + 4, d + 4);
    const float amplitude = grainLevel(picture, region) * float(v[5]) / 100;
    const float ox = float(p0.x()), oy = float(p0.y());
    const float dx = float(p1.x() - p0.x()), dy = float(p1.y() - p0.y());
    const float l2 = dx * dx + dy * dy;
    const float reach = hw + 3.5f;
    const auto mask = [=](float x, float y) {
        // The nearest point of the segment, as a share of its length. The clamp gives the wire
        // round ends, and two equal end points make a dot.
        const float t = l2 > 0 ? std::clamp(((x - ox) * dx + (y - oy) * dy) / l2, 0.f, 1.f) : 0.f;
        const float ex = x - (ox + t * dx), ey = y - (oy + t * dy);
        // A pixel a whole one beyond the soft edge is sure to get 0, so it
        // skips the exact distance.
        if (ex * ex + ey * ey > reach * reach)
            return 0.f;
        const float dist = std::hypot(ex, ey);
        const float s = clamp01((dist - hw) / ((hw + 2.5f) - hw));
        return 1 - s * s * (3 - 2 * s);
    };
    paintOut(ctx, mask, region, amplitude);
}

} // namespace editor::afx
