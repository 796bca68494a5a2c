/*
 * Supplies motion painters with easing curves, colour picks, text and panel drawing, and polygon
 * outlines. The functions keep no state between calls, and those that draw save and restore the
 * painter around their changes. Both morph cycles work alike: they find the current pair of shapes
 * from the time, resample both to n points and let blend mix them by an eased share.
 */
#include "editor/graphics/motion/motionroutines.h"

#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiontext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kBackOvershoot = 1.70158;
// The square of kBounceSpan (2.75 * 2.75 = 7.5625), which makes each arc of easeOutBounce reach
// exactly 1 where it meets the next; change the two together.
constexpr double kBounce = 7.5625;
constexpr double kBounceSpan = 2.75;
constexpr double kShapeHold = 0.45;
constexpr double kShapeMorph = 0.8;

// Pairs points by index, so b needs at least as many points as a; the callers resample both to the
// same n.
QPolygonF blend(const QPolygonF &a, const QPolygonF &b, double e)
{
    QPolygonF out(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = a.at(i) + (b.at(i) - a.at(i)) * e;
    return out;
}

} // namespace

double easeInCubic(double t)
{
    const double x = clamp01(t);
    return x * x * x;
}

double easeOutCubic(double t)
{
    const double u = 1 - clamp01(t);
    return 1 - u * u * u;
}

// Rises above 1 before settling: the peak is about 1.1 near t = 0.58, so a value driven by it
// passes its target.
double easeOutBack(double t)
{
    const double u = clamp01(t) - 1;
    return 1 + (kBackOvershoot + 1) * u * u * u + kBackOvershoot * u * u;
}

double easeOutBounce(double t)
{
    const double x = clamp01(t);
    if (x < 1 / kBounceSpan)
        return kBounce * x * x;
    // At t = 0.5, u is about -0.045 and the result about 0.766, just above this arc's low point of
    // 0.75.
    if (x < 2 / kBounceSpan) {
        const double u = x - 1.5 / kBounceSpan;
        return kBounce * u * u + 0.75;
    }
    if (x < 2.5 / kBounceSpan) {
        const double u = x - 2.25 / kBounceSpan;
        return kBounce * u * u + 0.9375;
    }
    const double u = x - 2.625 / kBounceSpan;
    return kBounce * u * u + 0.984375;
}

QColor vividHue(const QColor &colour, int step)
{
    int h = 0, s = 0, v = 0, a = 0;
    colour.getHsv(&h, &s, &v, &a);
    // Qt reports hue -1 for greys, which counts as 0 here. Adding 360 keeps the sum from going
    // negative for steps down to -360: hue 30 with step -90 gives 300.
    return QColor::fromHsv((step + std::max(h, 0) + 360) % 360, std::max(s, 90), std::max(v, 160), a);
}

QColor inkFor(const QColor &background)
{
    // Alpha is not counted. Pure green gives 0.7152 and dark ink, pure red 0.2126 and white.
    const double luma = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luma > 0.6 ? QColor(14, 15, 19) : QColor(255, 255, 255);
}

void fillText(QPainter &painter, const QString &text, const QFont &font, const QPointF &centre, const QColor &colour)
{
    if (text.isEmpty())
        return;
    const QPainterPath path = textPath(text, font, centre);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    drawPathInPieces(painter, path);
    painter.restore();
}

QList<PlacedWord> wrapLines(const QStringList &words, const QFont &font, const QPointF &centre, double maxWidth)
{
    QList<PlacedWord> out;
    if (words.isEmpty())
        return out;
    const QFontMetricsF m(font);
    const double space = m.horizontalAdvance(QLatin1Char(' '));
    QList<QList<int>> lines(1);
    QList<double> widths(words.size());
    double running = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const double w = m.horizontalAdvance(words.at(i));
        widths[i] = w;
        // The empty check keeps an overlong first word from leaving a blank line. With words 40,
        // 30 and 50 wide, a space of 5 and a limit of 80, the second fits at 75 and the third, at
        // 130, starts a new line.
        if (!lines.last().isEmpty() && running + space + w > maxWidth) {
            lines.append(QList<int>());
            running = 0;
        }
        running += w + (lines.last().isEmpty() ? 0 : space);
        lines.last().append(int(i));
    }
    const double lineHeight = m.height() * 1.05;
    const qsizetype count = lines.size();
    out.reserve(words.size());
    for (qsizetype k = 0; k < count; ++k) {
        const double y = centre.y() - (count - 1) * lineHeight / 2 + k * lineHeight;
        double total = 0;
        for (int i : lines.at(k))
            total += widths.at(i);
        total += space * (lines.at(k).size() - 1);
        double cursor = centre.x() - total / 2;
        for (int i : lines.at(k)) {
            // The cursor is the word's left edge, while PlacedWord keeps the centre.
            out.append({words.at(i), cursor + widths.at(i) / 2, y, int(k)});
            cursor += widths.at(i) + space;
        }
    }
    return out;
}

void drawPanel(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &border, double borderWidth)
{
    painter.save();
    if (border.alpha() != 0)
        painter.setPen(QPen(border, borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        painter.setPen(Qt::NoPen);
    if (fill.alpha() != 0)
        painter.setBrush(fill);
    else
        painter.setBrush(Qt::NoBrush);
    const double r = rect.height() / 2;
    painter.drawRoundedRect(rect, r, r, Qt::AbsoluteSize);
    painter.restore();
}

QPolygonF gearPolygon(int teeth)
{
    QPolygonF out;
    if (teeth <= 0)
        return out;
    const int n = 4 * teeth;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        // Each tooth takes four points: 1 and 2 form the tip at radius 1, 3 and the next 0 the
        // root at 0.78.
        const double r = (i % 4 == 0 || i % 4 == 3) ? 0.78 : 1.0;
        out.append(QPointF(std::cos(a) * r, std::sin(a) * r));
    }
    return out;
}

QPolygonF heartPolygon()
{
    constexpr int kPoints = 64;
    QPolygonF out;
    out.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double a = i * 2 * M_PI / kPoints;
        const double s = std::sin(a);
        const double x = 16 * s * s * s / 17;
        // Negated because painter y grows downwards. Angle 0 gives the notch at about -0.19, half
        // a turn the lower tip at 1.1.
        const double y = -(13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a)) / 17 + 0.1;
        out.append(QPointF(x, y));
    }
    return out;
}

QPolygonF morphShapeCycle(const QList<int> &kinds, double t, int n)
{
    if (kinds.isEmpty() || n <= 0)
        return {};
    const double time = t > 0 ? t : 0;
    const double period = kShapeHold + kShapeMorph;
    const qint64 b = qint64(std::floor(time / period));
    const qsizetype size = kinds.size();
    const QPolygonF a = resamplePolygon(shapePolygon(kinds.at(b % size)), n);
    const QPolygonF z = resamplePolygon(shapePolygon(kinds.at((b + 1) % size)), n);
    // During the hold the argument is negative and clamps to 0, so the first shape stands still.
    // At t = 2.1, b is 1 and the share is (2.1 - 1.25 - 0.45) / 0.8 = 0.5, halfway from the second
    // shape to the third.
    return blend(a, z, easeInOutCubic((time - period * b - kShapeHold) / kShapeMorph));
}

QPolygonF morphPolygonCycle(const QList<QPolygonF> &polygons, double t, int n, double hold, double morph)
{
    const double period = hold + morph;
    // The negated test turns away a NaN period as well as zero or less, before the division below.
    if (polygons.isEmpty() || n <= 0 || !(period > 0))
        return {};
    const double time = t > 0 ? t : 0;
    const qint64 d = qint64(std::floor(time / period));
    const qsizetype size = polygons.size();
    const QPolygonF a = resamplePolygon(polygons.at(d % size), n);
    const QPolygonF z = resamplePolygon(polygons.at((d + 1) % size), n);
    // A zero morph time jumps at the end of the hold.
    const double e = morph > 0 ? easeInOutCubic((time - d * period - hold) / morph) : (time - d * period >= hold);
    return blend(a, z, e);
}

} // namespace editor
