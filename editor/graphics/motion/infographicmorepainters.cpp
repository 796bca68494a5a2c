/*
 * Paints a family of infographic charts from labelled values. drawInfographicMore builds the data
 * for the frame and hands it to the one painter its look number selects. The painters keep no
 * state: motion comes from the clip time passed through easing curves, in many of them with a
 * delay per item so that the parts arrive in turn. Apart from areaChart they leave their pen and
 * brush set on the painter, so whatever is drawn next must set its own. pieChart and funnel also
 * share a legend.
 */
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/infographicpieces.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace editor {

namespace {

QColor white(double a)
{
    return fadeColour(Qt::white, a);
}

// Square caps reach half a pen width past the ends, so gauge asks for flat ones to stop its arc
// level with the hub.
QPen penOf(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

void fillCircle(QPainter &p, QPointF centre, double radius, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void fillPolygon(QPainter &p, const QPolygonF &polygon, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(polygon, Qt::OddEvenFill);
}

void horizontalBars(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    // Four rows take 0.11 of the height each; ten shrink to 0.07. With four, middle is 1.5, so
    // rows lie 0.5 and 1.5 pitches either side of the centre.
    const double r = std::min(0.7 * h / d.n, 0.11 * h), middle = (d.n - 1) / 2.0;
    // Rows under a pixel high cannot show: thousands of pasted rows must not stall playback.
    const int drawn = r >= 1 ? d.n : 0;
    for (int i = 0; i < drawn; ++i) {
        const double y = c.cy() + (i - middle) * r;
        // Row 3 starts at 0.56 s and is full at 1.46 s. The printed number uses the same factor,
        // so it counts up in step with the bar.
        const double grow = easeOutCubic((c.t - 0.2 - 0.12 * i) / 0.9);
        const double length = 0.55 * w * d.value(i) / d.peak * grow;
        p.setPen(Qt::NoPen);
        p.setBrush(d.colour(i));
        p.drawRect(QRectF(0.25 * w, y - 0.35 * r, length, 0.7 * r));
        boxText(p, QRectF(0.02 * w, y - 0.5 * r, 0.21 * w, r), Qt::AlignRight | Qt::AlignVCenter, d.label(i),
                d.labelFont, Qt::white);
        boxText(p, QRectF(0.26 * w + length, y - 0.5 * r, 0.15 * w, r), Qt::AlignLeft | Qt::AlignVCenter,
                formatNumber(grow * d.value(i)), d.valueFont, Qt::white);
    }
}

void legend(Ctx &c, const InfographicData &d, bool withShares)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, x0 = 0.66 * w, middle = (d.n - 1) / 2.0;
    for (int i = 0; i < d.n; ++i) {
        const double a = smoothStep(0.4 + 0.15 * i, 0.7 + 0.15 * i, c.t);
        const double y = c.cy() + (i - middle) * 0.08 * h;
        // The spacing does not shrink with the number of entries, so a long legend runs off the
        // frame and the rows outside it are skipped.
        if (y < -0.04 * h || y > 1.04 * h)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(d.colour(i));
        p.drawRect(QRectF(x0 - 10 * c.scale, y - 10 * c.scale, 20 * c.scale * a, 20 * c.scale * a));
        const QString text =
            withShares ? QStringLiteral("%1  %2%").arg(d.label(i)).arg(std::lround(100 * d.share(i))) : d.label(i);
        baselineText(p, text, d.labelFont, QPointF(x0 + 0.02 * w, y + 0.01 * h), white(a));
    }
}

void pieChart(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double h = c.height;
    const QPointF centre(0.36 * c.width, c.cy());
    // The back easing overshoots, so the pie swells a little past its size and settles.
    const double r = easeOutBack(c.t / 0.6) * 0.3 * h;
    const double sweep = easeInOutCubic((c.t - 0.2) / 1.4);
    p.setPen(penOf(QColor(14, 14, 18), 2 * c.scale));
    // Qt measures angles counter-clockwise from three o'clock, so 90 is the top and the negative
    // span runs clockwise. drawPie takes sixteenths of a degree: a first share of 0.25 at full
    // sweep is passed as 1440 and -1440, and the next slice starts at 0.
    double start = 90;
    for (int i = 0; i < d.n; ++i) {
        // Every slice is scaled by the one sweep, so the pie opens like a fan and the slices stay
        // joined.
        const double span = 360 * d.share(i) * sweep;
        p.setBrush(d.colour(i));
        p.drawPie(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), int(start * 16), int(-span * 16));
        start -= span;
    }
    legend(c, d, true);
}

void stackedBar(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const QRectF box(0.1 * w, c.cy() - 0.06 * h, 0.8 * w, 0.12 * h);
    double x = box.left();
    for (int i = 0; i < d.n; ++i) {
        const double grow = easeOutCubic((c.t - 0.2 - 0.2 * i) / 0.6);
        const double length = d.share(i) * 0.8 * w * grow;
        // Segments under a pixel are left out only when there are more than 100; x still moves on
        // by their width, so the rest keep their places.
        if (d.share(i) * 0.8 * w < 1 && d.n > 100) {
            x += d.share(i) * 0.8 * w;
            continue;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(d.colour(i));
        p.drawRect(QRectF(x, box.top(), length, 0.12 * h));
        // The text waits for half the growth; the label then fades in, at half opacity when grow
        // is 0.75.
        if (grow > 0.5) {
            fillText(p, QStringLiteral("%1%").arg(std::lround(100 * d.share(i))), d.valueFont,
                     QPointF(x + length / 2, c.cy()), Qt::white);
            fillText(p, d.label(i), d.labelFont, QPointF(x + length / 2, box.bottom() + 0.045 * h),
                     white((grow - 0.5) * 2));
        }
        // Moves on by the full width, not the grown one, so each segment grows inside its own slot
        // and does not push the next.
        x += d.share(i) * 0.8 * w;
    }
}

void areaChart(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double left = 0.1 * w, right = 0.9 * w, bottom = 0.8 * h, top = 0.22 * h;
    // The outline starts and ends on the base line so that it closes into a fillable area.
    QPainterPath area(QPointF(left, bottom));
    QList<double> xs;
    for (int i = 0; i < d.n; ++i) {
        const double x = left + d.fraction(i) * (right - left);
        xs.append(x);
        // Height runs upwards although y grows downwards: the peak lands on top at 0.22 h and half
        // of it at 0.51 h.
        area.lineTo(x, bottom + d.value(i) / d.peak * (top - bottom));
    }
    area.lineTo(right, bottom);
    area.closeSubpath();
    p.save();
    // The whole area is drawn in each frame and a widening clip uncovers it from the left. The
    // clip replaces the painter's own, which the restore brings back before the labels are drawn.
    p.setClipRect(QRectF(0, 0, left + easeInOutCubic(c.t / 1.6) * (right - left), h), Qt::ReplaceClip);
    QLinearGradient fill(0, top, 0, bottom);
    fill.setColorAt(0, fadeColour(c.colour, 0.9));
    fill.setColorAt(1, fadeColour(c.colour, 0.1));
    p.setBrush(fill);
    p.setPen(penOf(c.colour.lighter(140), 4 * c.scale));
    p.drawPath(area);
    p.restore();
    for (int i = 0; i < d.n; ++i)
        fillText(p, d.label(i), d.labelFont, QPointF(xs.at(i), bottom + 0.04 * h), Qt::white);
}

void people(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double u = std::clamp(d.value(0), 0.0, 100.0);
    // The value is read as a percentage and shown in tenths: 47 lights five figures.
    const int filled = int(std::lround(easeOutCubic(c.t / 1.5) * u / 10));
    const double z = 0.05 * h, ground = c.cy() - 0.02 * h;
    for (int j = 0; j < 10; ++j) {
        const double x = (0.15 + 0.07 * j) * w;
        const double q = easeOutBack((c.t - 0.06 * j) * 2);
        if (q <= 0)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(j < filled ? c.colour : white(0.2));
        // Head and body scale with q about the same point on the ground line, so a figure pops up
        // from there as one piece.
        p.drawEllipse(QPointF(x, ground - 1.1 * z * q), 0.42 * z * q, 0.42 * z * q);
        p.drawRoundedRect(QRectF(x - 0.6 * z * q, ground - 0.55 * z * q, 1.2 * z * q, 1.5 * z * q), 0.4 * z, 0.4 * z,
                          Qt::AbsoluteSize);
    }
    fillText(p, QStringLiteral("%1 / 10").arg(filled), c.typeFont(0.07 * h, true), QPointF(c.cx(), c.cy() + 0.16 * h),
             Qt::white);
    fillText(p, d.label(0), d.labelFont, QPointF(c.cx(), c.cy() + 0.23 * h), Qt::white);
}

void statCards(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    // A fifth value and those after it are not shown.
    const int k = std::min(d.n, 4);
    for (int i = 0; i < k; ++i) {
        const double q = easeOutBack((c.t - 0.15 * i) / 0.6);
        if (q <= 0)
            continue;
        // Four cards get columns of 0.225 w with 0.01 w kept free on both sides. While q is below
        // 1 the card sits lower, and the overshoot lifts it slightly too high before it settles.
        const QRectF card((0.05 + 0.9 * i / k) * w + 0.01 * w, c.cy() - 0.15 * h + (1 - q) * 0.1 * h,
                          0.9 * w / k - 0.02 * w, 0.3 * h);
        p.setPen(Qt::NoPen);
        p.setBrush(fadeColour(QColor(20, 20, 26), 0.85));
        p.drawRoundedRect(card, 0.015 * h, 0.015 * h, Qt::AbsoluteSize);
        p.setBrush(d.colour(i));
        p.drawRect(QRectF(card.left(), card.top(), card.width(), 0.012 * h));
        const QPointF mid = card.center();
        // The count starts at 0.2 s for every card, so a later card arrives with its number
        // already under way.
        fillText(p, formatNumber(easeOutCubic((c.t - 0.2) / 1.5) * d.value(i)), c.typeFont(0.08 * h, true),
                 QPointF(mid.x(), mid.y() - 0.02 * h), Qt::white);
        fillText(p, d.label(i), d.labelFont, QPointF(mid.x(), mid.y() + 0.08 * h), white(0.8));
    }
}

void gauge(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double h = c.height;
    const double u = std::clamp(d.value(0), 0.0, 100.0);
    const double g = easeOutBack((c.t - 0.3) / 1.4) * u / 100;
    // The back easing overshoots: the needle may swing 5 percent past the end, while the printed
    // figure below is clamped to 100.
    const double shown = std::clamp(g, 0.0, 1.05);
    const QPointF hub(c.cx(), c.cy() + 0.12 * h);
    const double r = 0.32 * h;
    const QRectF square(hub.x() - r, hub.y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(penOf(white(0.15), 0.05 * h, Qt::FlatCap));
    p.drawArc(square, 0, 180 * 16);
    QConicalGradient ramp(hub, 180);
    ramp.setColorAt(0, QColor(60, 200, 110));
    ramp.setColorAt(0.25, c.colour);
    ramp.setColorAt(0.5, QColor(230, 70, 70));
    p.setPen(QPen(QBrush(ramp), 0.05 * h, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    p.drawArc(square, 180 * 16, int(-180 * shown * 16));
    // With y pointing down, pi is left and 1.5 pi is up, so shown = 0.5 stands the needle upright.
    const double phi = M_PI + M_PI * shown;
    p.setPen(penOf(Qt::white, 6 * c.scale, Qt::RoundCap));
    p.drawLine(hub, hub + 0.85 * r * QPointF(std::cos(phi), std::sin(phi)));
    fillCircle(p, hub, 12 * c.scale, Qt::white);
    fillText(p, QStringLiteral("%1%").arg(std::lround(100 * std::clamp(g, 0.0, 1.0))), c.typeFont(0.07 * h, true),
             QPointF(hub.x(), hub.y() + 0.09 * h), Qt::white);
    fillText(p, d.label(0), d.labelFont, QPointF(hub.x(), hub.y() + 0.16 * h), Qt::white);
}

void radar(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double h = c.height;
    // A polygon needs three corners, so one or two values get extra axes that stay at the centre
    // and have no label.
    const int k = std::max(d.n, 3);
    const double r = 0.32 * h;
    const QPointF centre(c.cx(), c.cy());
    auto along = [&](int j, double radius) {
        // The quarter turn back puts axis 0 at the top, and the rest follow clockwise.
        const double theta = 2 * M_PI * j / k - M_PI / 2;
        return centre + radius * QPointF(std::cos(theta), std::sin(theta));
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(penOf(white(0.15), 1.5 * c.scale));
    for (int q = 1; q <= 4; ++q) {
        QPolygonF web;
        for (int j = 0; j < k; ++j)
            web.append(along(j, 0.25 * q * r));
        p.drawPolygon(web, Qt::OddEvenFill);
    }
    // Kept from going negative, which would flip the shape through the centre before the start.
    const double e = std::max(easeOutBack(c.t - 0.3), 0.0);
    QPolygonF shape;
    for (int j = 0; j < k; ++j) {
        shape.append(along(j, r * (j < d.n ? d.value(j) / d.peak : 0) * e));
        if (j < d.n)
            fillText(p, d.label(j), d.labelFont, along(j, r + 0.05 * h), Qt::white);
    }
    QColor glaze = c.colour;
    glaze.setAlphaF(glaze.alphaF() * 0.4);
    p.setPen(penOf(c.colour, 3 * c.scale));
    p.setBrush(glaze);
    p.drawPolygon(shape, Qt::OddEvenFill);
}

void funnel(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, axis = 0.36 * w;
    const double step = 0.64 * h / d.n;
    // The step test does not change in the loop: it draws all stages or, when they would be under
    // a pixel high, none.
    for (int i = 0; i < d.n && step >= 1; ++i) {
        const double y = 0.18 * h + i * step;
        const double top = 0.5 * w * d.value(i) / d.peak;
        // Each stage ends at the width of the next, and the last at 0.7 of its own: values 100 and
        // 60 with a peak of 100 give widths 0.5 w to 0.3 w, then 0.3 w to 0.21 w.
        const double bottom = i + 1 < d.n ? 0.5 * w * d.value(i + 1) / d.peak : 0.7 * top;
        const double grow = easeOutCubic((c.t - 0.2 * i) / 0.6);
        fillPolygon(p,
                    QPolygonF({QPointF(axis - top * grow / 2, y), QPointF(axis + top * grow / 2, y),
                               QPointF(axis + bottom * grow / 2, y + 0.92 * step),
                               QPointF(axis - bottom * grow / 2, y + 0.92 * step)}),
                    d.colour(i));
        fillText(p, formatNumber(d.value(i)), d.valueFont, QPointF(axis, y + 0.46 * step), white(grow));
    }
    legend(c, d, false);
}

void percentList(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double r = std::min(0.7 * h / d.n, 0.11 * h), middle = (d.n - 1) / 2.0;
    const int drawn = r >= 1 ? d.n : 0;
    for (int i = 0; i < drawn; ++i) {
        const double y = c.cy() + (i - middle) * r;
        // The raw value is the percentage, not its share of the total, so 150 shows as 100%.
        const double u = std::clamp(d.value(i), 0.0, 100.0);
        const double grow = easeOutCubic(c.t - 0.2 - 0.12 * i);
        boxText(p, QRectF(0.15 * w, y - r / 2, 0.5 * w, r / 2), Qt::AlignLeft | Qt::AlignBottom, d.label(i),
                d.labelFont, Qt::white);
        boxText(p, QRectF(0.35 * w, y - r / 2, 0.5 * w, r / 2), Qt::AlignRight | Qt::AlignBottom,
                QStringLiteral("%1%").arg(std::lround(grow * u)), d.valueFont, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.15));
        p.drawRoundedRect(QRectF(0.15 * w, y + 0.01 * h, 0.7 * w, 0.014 * h), 4, 4, Qt::AbsoluteSize);
        p.setBrush(d.colour(i));
        p.drawRoundedRect(QRectF(0.15 * w, y + 0.01 * h, 0.7 * w * u / 100 * grow, 0.014 * h), 4, 4, Qt::AbsoluteSize);
    }
}

void dotPlot(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cy = c.cy();
    const double left = 0.12 * w, right = 0.88 * w;
    p.setPen(penOf(white(0.5), 3 * c.scale));
    p.drawLine(QPointF(left, cy), QPointF(left + easeOutCubic(c.t / 0.6) * (right - left), cy));
    for (int i = 0; i < d.n; ++i) {
        const double x = left + d.value(i) / d.peak * (right - left);
        const double b = easeOutBounce((c.t - 0.4 - 0.15 * i) / 0.7);
        if (b <= 0)
            continue;
        // Dots fall from above and rise from below in turn, which keeps the labels of neighbours
        // on opposite sides of the line.
        const double side = i % 2 == 0 ? -1 : 1;
        const double start = cy + side * 0.3 * h;
        fillCircle(p, QPointF(x, start + (cy - start) * b), 16 * c.scale, d.colour(i));
        fillText(p, d.label(i) + QStringLiteral("  ") + formatNumber(d.value(i)), d.labelFont,
                 QPointF(x, cy + side * 0.06 * h), white(b));
    }
}

void versus(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cy = c.cy();
    // A single value is shown on both sides.
    const int b = d.n > 1 ? 1 : 0;
    const double count = easeOutCubic((c.t - 0.3) / 1.4);
    const double slide = easeOutCubic(c.t / 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(fadeColour(c.colour, 0.85));
    p.drawRect(QRectF(0, 0.3 * h, 0.5 * w * slide, 0.4 * h));
    p.setBrush(fadeColour(vividHue(c.colour, 180), 0.85));
    // This panel slides in at its full width while the left one widens from the edge.
    p.drawRect(QRectF(w - 0.5 * w * slide, 0.3 * h, 0.5 * w, 0.4 * h));
    const QFont big = c.typeFont(0.12 * h, true);
    fillText(p, formatNumber(count * d.value(0)), big, QPointF(0.25 * w, cy - 0.03 * h), Qt::white);
    fillText(p, formatNumber(count * d.value(b)), big, QPointF(0.75 * w, cy - 0.03 * h), Qt::white);
    fillText(p, d.label(0), d.labelFont, QPointF(0.25 * w, cy + 0.12 * h), Qt::white);
    fillText(p, d.label(b), d.labelFont, QPointF(0.75 * w, cy + 0.12 * h), Qt::white);
    const double s = easeOutBack((c.t - 0.5) * 2);
    fillCircle(p, c.centre, 0.07 * h * s, Qt::white);
    // A font needs a size above zero, and s only rises above it after 0.5 s.
    fillText(p, QStringLiteral("VS"), c.typeFont(0.05 * h * std::max(s, 0.01), true), c.centre, QColor(20, 20, 24));
}

void steps(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cy = c.cy();
    const double slot = 0.84 * w / d.n;
    for (int i = 0; i < d.n && slot >= 1; ++i) {
        const double grow = easeOutCubic((c.t - 0.25 * i) * 2);
        if (grow <= 0)
            continue;
        const double x0 = 0.08 * w + i * slot;
        // The tip reaches 0.15 of a slot past the body and the notch cuts in as far, so neighbours
        // nest with an even gap.
        fillPolygon(p,
                    QPolygonF({QPointF(x0, cy - 0.08 * h), QPointF(x0 + 0.85 * slot, cy - 0.08 * h),
                               QPointF(x0 + slot, cy), QPointF(x0 + 0.85 * slot, cy + 0.08 * h),
                               QPointF(x0, cy + 0.08 * h), QPointF(x0 + 0.15 * slot, cy)}),
                    fadeColour(d.colour(i), grow));
        fillText(p, formatNumber(d.value(i)), d.valueFont, QPointF(x0 + 0.52 * slot, cy), white(grow));
        fillText(p, d.label(i), d.labelFont, QPointF(x0 + 0.52 * slot, cy + 0.13 * h), white(grow));
    }
}

void pyramid(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double top = 0.15 * h, bottom = 0.85 * h, half = 0.32 * w, axis = 0.4 * w;
    for (int i = 0; i < d.n && (bottom - top) / d.n >= 1; ++i) {
        // The same fractions set height and half-width, so the layers line up into one triangle.
        // Values do not shape the layers; they appear only in the text.
        const double f0 = double(i) / d.n, f1 = double(i + 1) / d.n;
        // The layers build from the base up: of four, the last starts at 0 s and the top one at
        // 0.6 s.
        const double grow = easeOutCubic((c.t - 0.2 * (d.n - 1 - i)) * 2);
        if (grow <= 0)
            continue;
        const double y0 = top + f0 * (bottom - top);
        const double y1 = top + f1 * (bottom - top) - 0.006 * h;
        QColor fill = d.colour(i);
        fill.setAlphaF(fill.alphaF() * std::clamp(grow, 0.0, 1.0));
        fillPolygon(p,
                    QPolygonF({QPointF(axis - f0 * half, y0), QPointF(axis + f0 * half, y0),
                               QPointF(axis + f1 * half, y1), QPointF(axis - f1 * half, y1)}),
                    fill);
        baselineText(p, d.label(i) + QStringLiteral("  ") + formatNumber(d.value(i)), d.labelFont,
                     QPointF(axis + f1 * half + 0.03 * w, (y0 + y1) / 2 + 0.01 * h), white(grow));
    }
}

} // namespace

void drawInfographicMore(Ctx &c, int look)
{
    const InfographicData d(c);
    // Numbers outside 6 to 18 draw the pyramid.
    switch (look) {
    case 6:
        horizontalBars(c, d);
        break;
    case 7:
        pieChart(c, d);
        break;
    case 8:
        stackedBar(c, d);
        break;
    case 9:
        areaChart(c, d);
        break;
    case 10:
        people(c, d);
        break;
    case 11:
        statCards(c, d);
        break;
    case 12:
        gauge(c, d);
        break;
    case 13:
        radar(c, d);
        break;
    case 14:
        funnel(c, d);
        break;
    case 15:
        percentList(c, d);
        break;
    case 16:
        dotPlot(c, d);
        break;
    case 17:
        versus(c, d);
        break;
    case 18:
        steps(c, d);
        break;
    default:
        pyramid(c, d);
        break;
    }
}

} // namespace editor
