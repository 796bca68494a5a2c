/*
 * Computes procedural patterns in two ways: pixel by pixel on a coarse grid, and as recursive
 * branches drawn straight onto the painter. drawPixelField() asks a pixel function for each cell
 * of a small image and stretches the result over the picture. The cell, metaball and marble
 * functions work out one such cell from its position, the grid size and the clip, and return it
 * packed by premultipliedPixel() in the image's format. The branch functions pass a growth value
 * down the tree, so that a level starts once the one before it is complete.
 */
#include "editor/graphics/motion/patternhelpers.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kFieldWidth = 200;
constexpr double kFar = 1e9;

double smooth(double e)
{
    return e * e * (3 - 2 * e);
}

QPen branchPen(const QColor &colour, double width)
{
    return QPen(colour, std::max(width, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
}

} // namespace

void drawGuideGrid(const Ctx &c, double strength)
{
    c.guideGrid(strength);
}

int pixelFieldHeight(double width, double height)
{
    // Rows follow the picture's proportions: 1920 by 1080 gives floor(112.5) = 112. The limits
    // keep the division and the conversion to int valid for extreme sizes, and the result is at
    // least 1.
    const double h = std::floor(height * kFieldWidth / std::max(width, 1.0));
    return h > 1 ? int(std::min(h, 1e6)) : 1;
}

void drawPixelField(const Ctx &c, double fade, const PixelFunction &pixel)
{
    if (!pixel)
        return;
    const int rows = pixelFieldHeight(c.width, c.height);
    QImage field(kFieldWidth, rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows; ++y) {
        auto *line = reinterpret_cast<quint32 *>(field.scanLine(y));
        for (int x = 0; x < kFieldWidth; ++x)
            line[x] = pixel(x, y, kFieldWidth, rows);
    }
    QPainter &g = *c.painter;
    g.save();
    // Multiplying keeps an opacity the caller has already set; restore() then brings it back.
    g.setOpacity(g.opacity() * fade);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.drawImage(QRectF(0, 0, c.width, c.height), field);
    g.restore();
}

quint32 premultipliedPixel(const QColor &colour, double alpha)
{
    const double a = clamp01(alpha);
    const QColor k = colour.toRgb();
    // Premultiplied colour must not exceed its alpha. Both are rounded down, so this holds: 200 at
    // alpha 0.5 gives 100 beside an alpha byte of 127.
    const auto part = [a](int v) { return quint32(int(v * a)) & 0xff; };
    return (quint32(int(255 * a)) << 24) | (part(k.red()) << 16) | (part(k.green()) << 8) | part(k.blue());
}

quint32 cellEdgePixel(const QList<QPointF> &seeds, const Ctx &c, int x, int y, int width, int height)
{
    double d1 = kFar, d2 = kFar;
    for (const QPointF &s : seeds) {
        const double d = std::hypot(x - width * s.x(), y - height * s.y());
        if (d < d1) {
            // The old nearest distance becomes the second nearest, so it has to be saved before d1
            // is overwritten.
            d2 = d1;
            d1 = d;
        } else {
            d2 = std::min(d2, d);
        }
    }
    // On a line equally far from the two nearest seeds the border is 1; it fades to 0 once the
    // distances differ by 2 cells. With a single seed d2 stays at kFar and no border appears.
    const double border = 1 - smooth(clamp01((d2 - d1) * 0.5));
    const double glow = std::max((1 - d1 / 40) * 0.15, border);
    return premultipliedPixel(border > 0.5 ? QColor(Qt::white) : c.colour, glow);
}

quint32 metaballPixel(const QList<QPointF> &seeds, const QColor &core, const Ctx &c, int x, int y, int width,
                      int height)
{
    double sum = 0;
    for (const QPointF &s : seeds) {
        const double dx = x - width * s.x(), dy = y - height * s.y();
        // The 1 keeps the value finite on the seed itself. A lone seed reaches the lower threshold
        // of 0.9 at a distance of about 10 cells, and nearby seeds add up, which makes their blobs
        // flow together.
        sum += 90 / (dx * dx + dy * dy + 1);
    }
    return premultipliedPixel(sum > 1.6 ? core : c.colour, smooth(clamp01((sum - 0.9) / 0.2)));
}

quint32 marblePixel(const Ctx &c, int x, int y, int width, int height)
{
    const double u = 4.0 * x / std::max(width, 1), v = 3.0 * y / std::max(height, 1);
    const double p = valueNoise(2.1 * u, 0.15 * c.t + 1.7 * v);
    const double q = valueNoise(u + 0.25 * c.t, 0.6 * v);
    const double m = 0.5 + 0.5 * std::sin(14 * (0.5 * p + q) + 3 * v);
    const QColor light = c.colour.lighter(130).toRgb();
    const QColor dark = shadeColour(c.colour, 0.35).toRgb();
    const auto mix = [m](double d, double l) { return float(d + (l - d) * m); };
    const QColor k = QColor::fromRgbF(mix(dark.redF(), light.redF()), mix(dark.greenF(), light.greenF()),
                                      mix(dark.blueF(), light.blueF()));
    return premultipliedPixel(k, 1);
}

// The whole part of growth counts finished levels: 2.5 draws two levels in full and the third at
// half length. Sway is added again at each level, so the bend increases towards the tips. Each
// level doubles the calls, so depth 10 can mean 1023 lines.
void drawBranch(QPainter &painter, QPointF from, double angle, double length, int depth, double growth, double sway,
                const QColor &colour, double scale)
{
    if (depth <= 0 || !(growth > 0))
        return;
    const QPointF end = from + QPointF(std::cos(angle), std::sin(angle)) * (length * clamp01(growth));
    painter.setPen(branchPen(depth <= 2 ? colour.lighter(150) : colour, 1.6 * depth * scale));
    painter.drawLine(from, end);
    if (growth < 1)
        return;
    drawBranch(painter, end, angle - 0.42 + sway, length * 0.74, depth - 1, growth - 1, sway, colour, scale);
    drawBranch(painter, end, angle + 0.38 + sway, length * 0.7, depth - 1, growth - 1, sway, colour, scale);
}

void swayBranch(const Ctx &c, QPointF from, double angle, double length, int depth, double growth)
{
    if (depth <= 0 || !(growth > 0))
        return;
    const QPointF end = from + QPointF(std::cos(angle), std::sin(angle)) * (length * clamp01(growth));
    c.painter->setPen(branchPen(depth <= 3 ? c.colour.lighter(150) : c.colour, 1.2 * depth * c.scale));
    c.painter->drawLine(from, end);
    if (growth < 1)
        return;
    // Mixing depth into the phase makes the levels swing out of step.
    const double sway = 0.04 * std::sin(1.5 * c.t + depth);
    swayBranch(c, end, angle + 0.05 + sway, length * 0.85, depth - 1, growth - 1);
    // Side shoots subtract 1.2 instead of 1, so they start a little after the main stem has moved
    // on.
    swayBranch(c, end, angle - 1 + sway, length * 0.38, depth - 1, growth - 1.2);
    swayBranch(c, end, angle + 1 + sway, length * 0.38, depth - 1, growth - 1.2);
}

} // namespace editor
