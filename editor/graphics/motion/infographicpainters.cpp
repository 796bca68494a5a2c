/*
 * Draws one frame of an animated chart from the clip's lines: bars, a donut, one big number,
 * percentage rings, a line or a timeline. drawInfographic builds an InfographicData for the frame
 * and passes it with the Ctx to the painter chosen by the look number. The painters keep no state
 * of their own: they derive progress from c.t, and those that show several rows start later rows
 * later. Positions are fractions of the frame, while thin strokes and dots follow c.scale. The
 * text and colour helpers before the unnamed namespace are also declared in the header, so they
 * can be called from elsewhere.
 */
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/infographicpieces.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace editor {

// Holds a reference to c, so the data must not outlive the Ctx it was built from.
InfographicData::InfographicData(const Ctx &c)
    : ctx(c),
      labelFont(c.typeFont(0.03 * c.height, false)),
      valueFont(c.typeFont(0.035 * c.height, true))
{
    rows = splitCounter(c.lines);
    if (rows.isEmpty())
        rows = splitCounter({QStringLiteral("A: 40"), QStringLiteral("B: 70"), QStringLiteral("C: 55")});
    // "nan" and "inf" parse as numbers; a chart must stay finite.
    for (CounterRow &row : rows) {
        // Taken by reference so the repair lands in the row itself. Each row must hold at least
        // one value, since first() on an empty list is not allowed.
        double &v = row.values.first();
        if (!std::isfinite(v))
            v = 0;
    }
    n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        // peak starts at 1, so dividing by it is possible even when all values are zero or
        // negative. Values of 0.2 and 0.5 leave it at 1, and the second bar then fills half the
        // height.
        peak = std::max(peak, value(i));
        total += std::max(value(i), 0.0);
    }
}

QColor InfographicData::colour(int i) const
{
    return infographicColour(ctx, i);
}

double InfographicData::share(int i) const
{
    // With 40, 70 and 55 the total is 165 and row 0 gets 40 / 165, about 0.24. When no value is
    // positive the small divisor turns 0 / 0 into a share of 0.
    return std::max(value(i), 0.0) / std::max(total, 1e-9);
}

QColor infographicColour(const Ctx &c, int i)
{
    // Row 3 takes the colour of row 0 again.
    switch (i % 3) {
    case 0:
        return c.colour;
    case 1:
        return vividHue(c.colour, 45);
    default:
        return vividHue(c.colour, 200);
    }
}

void baselineText(QPainter &painter, const QString &text, const QFont &font, QPointF origin, const QColor &colour)
{
    if (text.isEmpty())
        return;
    QPainterPath path;
    path.addText(origin, font, text);
    // Saved and restored so the caller's pen and brush survive; circle() below does not do this.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

// Turns a box and alignment flags into the baseline origin baselineText needs. Right is tested
// before centre and bottom before centre, and left and top are what remain when no flag matches.
// Text wider than the box is neither wrapped nor clipped.
void boxText(QPainter &painter, const QRectF &box, int flags, const QString &text, const QFont &font,
             const QColor &colour)
{
    const QFontMetricsF m(font);
    const double advance = m.horizontalAdvance(text);
    double x = box.left();
    if (flags & Qt::AlignRight)
        x = box.right() - advance;
    else if (flags & Qt::AlignHCenter)
        x = box.center().x() - advance / 2;
    // Font metrics put the baseline one ascent below the top of the text. In a box from 0 to 100
    // with ascent 16 and descent 4, the baseline is 16 at the top, 96 at the bottom and 56 when
    // centred.
    double y = box.top() + m.ascent();
    if (flags & Qt::AlignBottom)
        y = box.bottom() - m.descent();
    else if (flags & Qt::AlignVCenter)
        y = box.center().y() - (m.ascent() + m.descent()) / 2 + m.ascent();
    baselineText(painter, text, font, QPointF(x, y), colour);
}

namespace {

QColor white(double a)
{
    return fadeColour(Qt::white, a);
}

QPen penOf(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

int sixteenths(double degrees)
{
    // QPainter::drawArc counts in sixteenths of a degree, so 90 becomes 1440. The fraction is cut
    // off towards zero.
    return int(degrees * 16);
}

// Leaves the painter without a pen and with this fill, so a caller that strokes afterwards must
// set its pen again.
void circle(QPainter &p, QPointF centre, double radius, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void barChart(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    // Each row owns one slot: 0.18 of it is margin on either side and 0.64 is bar. With w = 1000
    // and three rows, slot is 233.3 and bar 0 runs from 192 to 341.3.
    const double left = 0.15 * w, base = 0.78 * h, span = 0.85 * w - left, slot = span / d.n;
    p.setPen(penOf(white(0.5), 2 * c.scale));
    p.drawLine(QPointF(left, base), QPointF(left + easeOutCubic(c.t / 0.6) * span, base));
    // Bars under a pixel wide cannot show: a pasted list of thousands of rows draws the baseline alone.
    const int drawn = 0.64 * slot >= 1 ? d.n : 0;
    for (int i = 0; i < drawn; ++i) {
        const double v = d.value(i);
        // Bar i starts at 0.3 + 0.12 * i and grows for 0.9. The same factor drives the height, the
        // number and the number's opacity, so they stay in step.
        const double grow = easeOutCubic((c.t - 0.3 - 0.12 * i) / 0.9);
        const double height = (base - 0.2 * h) * v / d.peak * grow;
        const double mid = left + (i + 0.5) * slot;
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 == 0 ? c.colour : vividHue(c.colour, 30));
        const QRectF bar(left + (i + 0.18) * slot, base - height, 0.64 * slot, height);
        p.drawRects(&bar, 1);
        fillText(p, formatNumber(grow * v), d.valueFont, QPointF(mid, base - height - 0.03 * h), white(grow));
        fillText(p, d.label(i), d.labelFont, QPointF(mid, base + 0.04 * h), Qt::white);
    }
}

void donutChart(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cy = c.cy();
    const double r = 0.28 * h;
    const QRectF ring(0.38 * w - r, cy - r, 2 * r, 2 * r);
    const double x0 = 0.68 * w, middle = (d.n - 1) / 2.0;
    // Qt measures angles anticlockwise from three o'clock, so 90 is the top and negative sweeps
    // run clockwise.
    double start = 90;
    for (int i = 0; i < d.n; ++i) {
        const QColor colour = i % 3 == 0 ? c.colour : i % 3 == 1 ? vividHue(c.colour, 45) : QColor(Qt::white);
        const double share = d.share(i);
        const double sweep = easeInOutCubic((c.t - 0.2 - 0.25 * i) / 0.6);
        p.setBrush(Qt::NoBrush);
        // Flat caps end the stroke exactly at the segment's angle; square or round ones would
        // reach into the neighbours. The stroke is centred on r, so the band covers 0.22 * h to
        // 0.34 * h.
        p.setPen(penOf(colour, 0.12 * h, Qt::FlatCap));
        p.drawArc(ring, sixteenths(start), sixteenths(-360 * share * sweep));
        // Moves on by the full share, not the animated sweep, so each segment grows from its final
        // place. It must stay ahead of the continue below, or rows without a visible legend entry
        // would shift the later segments.
        start -= 360 * share;
        const double y = cy + (i - middle) * 0.08 * h;
        if (y < -0.04 * h || y > 1.04 * h)
            continue;
        circle(p, QPointF(x0, y), 10 * c.scale * sweep, colour);
        baselineText(p, QStringLiteral("%1  %2%").arg(d.label(i)).arg(std::lround(100 * share)), d.labelFont,
                     QPointF(x0 + 0.02 * w, y + 0.01 * h), white(sweep));
    }
    fillText(p, formatNumber(easeOutCubic(c.t / 1.5) * d.total), c.typeFont(0.06 * h, true), QPointF(0.38 * w, cy),
             Qt::white);
}

void counter(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cx = c.cx(), cy = c.cy();
    const double target = d.value(0);
    // The count ends at t = 2.
    const double shown = easeOutCubic(c.t * 0.5) * target;
    // The target decides the form, so the text does not change style on the way up.
    const QString text =
        std::abs(target) >= 1000 ? QLocale().toString(qlonglong(std::llround(shown))) : formatNumber(shown);
    fillText(p, text, c.typeFont(0.22 * h, true), QPointF(cx, cy - 0.04 * h), Qt::white);
    const double half = easeOutCubic((c.t - 0.3) / 0.8) * 0.2 * w;
    p.setPen(penOf(c.colour, 8 * c.scale));
    p.drawLine(QPointF(cx - half, cy + 0.1 * h), QPointF(cx + half, cy + 0.1 * h));
    fillText(p, d.label(0), c.typeFont(0.05 * h, false), QPointF(cx, cy + 0.17 * h), white(smoothStep(0.6, 1.1, c.t)));
}

void progressRings(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    // Only the first four rows get a ring.
    const int k = std::min(d.n, 4);
    const double r = std::min(0.4 * w / k, 0.15 * h);
    for (int i = 0; i < k; ++i) {
        const QPointF centre(w * (i + 0.5) / k, c.cy() - 0.03 * h);
        // Values are read as percentages, so 250 fills the ring and shows 100%, and a negative
        // value shows 0%.
        const double u = std::clamp(d.value(i), 0.0, 100.0);
        const double grow = easeOutCubic((c.t - 0.2 - 0.15 * i) / 1.4);
        p.setBrush(Qt::NoBrush);
        p.setPen(penOf(white(0.18), 0.035 * h));
        p.drawEllipse(centre, r, r);
        p.setPen(penOf(i % 2 == 0 ? c.colour : vividHue(c.colour, 40), 0.035 * h, Qt::RoundCap));
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), sixteenths(90),
                  sixteenths(-360 * (u / 100) * grow));
        fillText(p, QStringLiteral("%1%").arg(std::lround(grow * u)), d.valueFont, centre, Qt::white);
        fillText(p, d.label(i), d.labelFont, QPointF(centre.x(), centre.y() + r + 0.06 * h), Qt::white);
    }
}

void lineChart(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double left = 0.12 * w, right = 0.88 * w, bottom = 0.78 * h, top = 0.22 * h;
    p.setPen(penOf(white(0.15), 1.5 * c.scale));
    for (int j = 0; j < 5; ++j) {
        const double y = bottom + 0.25 * j * (top - bottom);
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
    QList<QPointF> points;
    QPainterPath path;
    for (int i = 0; i < d.n; ++i) {
        // top - bottom is negative, which makes larger values rise. With h = 1000, a value of 35
        // against a peak of 70 lands at 780 - 280 = 500.
        const QPointF point(left + d.fraction(i) * (right - left), bottom + d.value(i) / d.peak * (top - bottom));
        points.append(point);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    strokeAlong(p, path, c.colour, 6 * c.scale, easeInOutCubic((c.t - 0.2) / 1.8));
    const double g = (c.t - 0.2) / 1.8;
    for (int i = 0; i < d.n; ++i) {
        // Dot i starts when g * (n - 1) reaches i - 1 and is complete at i. With three rows, dot 2
        // starts at g = 0.5 and finishes at g = 1, when the line does. For a single row the
        // argument stays 1.
        const double q = easeOutBack(g * (d.n - 1) - i + 1);
        if (q <= 0)
            continue;
        const QPointF point = points.at(i);
        circle(p, point, 10 * c.scale * q, Qt::white);
        fillText(p, formatNumber(d.value(i)), d.valueFont, QPointF(point.x(), point.y() - 0.05 * h), white(q));
        fillText(p, d.label(i), d.labelFont, QPointF(point.x(), bottom + 0.045 * h), Qt::white);
    }
}

void timeline(Ctx &c, const InfographicData &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cy = c.cy();
    p.setPen(penOf(white(0.6), 4 * c.scale));
    p.drawLine(QPointF(0.08 * w, cy), QPointF(0.08 * w + easeOutCubic(c.t) * 0.84 * w, cy));
    for (int i = 0; i < d.n; ++i) {
        const double x = w * (0.12 + 0.76 * d.fraction(i));
        // Entry i starts at 0.4 + 0.3 * i and takes 0.5. Even entries go above the axis and odd
        // ones below, which keeps neighbouring labels apart.
        const double q = easeOutBack((c.t - 0.4 - 0.3 * i) * 2);
        if (q <= 0)
            continue;
        const double side = i % 2 == 0 ? -1 : 1;
        circle(p, QPointF(x, cy), 16 * c.scale * q, c.colour);
        p.setPen(penOf(fadeColour(c.colour, q), 2 * c.scale));
        p.drawLine(QPointF(x, cy), QPointF(x, cy + side * 0.08 * h * q));
        fillText(p, formatNumber(d.value(i)), d.valueFont, QPointF(x, cy + side * 0.12 * h), white(q));
        fillText(p, d.label(i), d.labelFont, QPointF(x, cy + side * 0.17 * h), white(q));
    }
}

} // namespace

// Looks 0 to 4 have their own case; any other number draws the timeline.
void drawInfographic(Ctx &c, int look)
{
    const InfographicData d(c);
    switch (look) {
    case 0:
        barChart(c, d);
        break;
    case 1:
        donutChart(c, d);
        break;
    case 2:
        counter(c, d);
        break;
    case 3:
        progressRings(c, d);
        break;
    case 4:
        lineChart(c, d);
        break;
    default:
        timeline(c, d);
        break;
    }
}

} // namespace editor
