/*
 * Draws one of thirteen animated chart looks from the clip's data series. drawDataMore builds the
 * series, finds the largest value, bundles both with the painter in a More and hands that to the
 * painter function chosen by the look number. The functions read the current, possibly fractional
 * step from d.step; most also scale by d.grow or time their entry by the clip's seconds. They keep
 * nothing between frames, so a frame depends on its context alone. None of them saves painter
 * state, so each shape has to set the pen and brush it needs.
 */
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/datapieces.h"
#include "editor/graphics/motion/infographicpieces.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace editor {

namespace {

QColor white(double a)
{
    return fadeColour(Qt::white, a);
}

// The default cap and join are those of a plain QPen. Arcs that must end exactly at their angle
// pass a flat cap, since the others extend past the end by half the pen width.
QPen penOf(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap,
           Qt::PenJoinStyle join = Qt::BevelJoin)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, join);
}

// Leaves the painter without a pen and with a solid brush, so callers that stroke afterwards must
// set both again.
void dot(QPainter &p, QPointF centre, double radius, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

// What the chart functions share during one call. It holds references to the context and to a
// local of drawDataMore, so it must not outlive that call.
struct More
{
    Ctx &c;
    const DataSeries &d;
    QPainter &p;
    // peakAll starts at 1 and is only ever raised, so dividing by it is sound even when all values
    // are zero or negative. Data that stays below 1 does not fill the chart: 0.5 reaches half
    // height.
    double w, h, peakAll = 1;

    QColor hue(int i) const { return vividHue(c.colour, 37 * i); }
    double v(int i) const { return d.now(i); }
    const QString &label(int i) const { return d.series.at(i).label; }
    // Steps count from 0 but are shown from 1, switching halfway between two: 1.4 shows 2, 1.6
    // shows 3.
    QString stepLabel() const { return QString::number(qint64(std::round(d.step)) + 1); }
    // Rows under a pixel high cannot show: thousands of pasted series must not stall playback.
    int rowsFor(double pitch) const { return pitch >= 1 ? d.n : 0; }
};

// Traces each series up to the current step as 61 samples, then places the labels in a second
// pass, because their spacing depends on where all the lines end.
void lineRace(More &m)
{
    // Width share of one step: with 5 steps it is 0.25, so step 4 lands at the right edge of the
    // plot. A single step would divide by zero; 0 keeps its points at the left edge.
    const double span = m.d.steps < 2 ? 0 : 1.0 / (m.d.steps - 1);
    QList<QPair<double, int>> ends;
    QList<double> endX;
    for (int i = 0; i < m.d.n; ++i) {
        const CounterRow &s = m.d.series.at(i);
        // A series with fewer values stops at its own last one while the others run on.
        const double end = std::min(double(s.values.size() - 1), m.d.step);
        QPainterPath path;
        for (int k = 0; k <= 60; ++k) {
            const double u = k * end / 60;
            const QPointF point(0.1 * m.w + 0.68 * m.w * u * span,
                                0.82 * m.h - 0.64 * m.h * sampleSeries(s, u) / m.peakAll);
            if (k == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        // dot() left a solid brush in the previous round, which would fill the area under this
        // line.
        m.p.setBrush(Qt::NoBrush);
        m.p.setPen(penOf(m.hue(i), 5 * m.c.scale, Qt::RoundCap, Qt::RoundJoin));
        m.p.drawPath(path);
        dot(m.p, path.currentPosition(), 9 * m.c.scale, m.hue(i));
        // The index travels with the height because ends is sorted below, while endX stays in
        // series order.
        ends.append({path.currentPosition().y(), i});
        endX.append(path.currentPosition().x());
    }
    std::sort(ends.begin(), ends.end());
    // Low enough that the first label keeps its own height.
    double previous = -1e300;
    for (qsizetype k = 0; k < ends.size(); ++k) {
        // Pushes a label down when it would sit closer than 4.5% of the height to the one above.
        // In a picture 1000 high, ends at 400, 410 and 500 give labels at 400, 445 and 500.
        const double y = std::max(ends.at(k).first, previous + 0.045 * m.h);
        previous = y;
        if (y > m.h + 0.05 * m.h)
            break; // the rest are pushed below the picture
        const int i = ends.at(k).second;
        baselineText(m.p, m.label(i) + QStringLiteral("  ") + formatNumber(m.v(i)), m.d.labelFont,
                     QPointF(endX.at(i) + 0.015 * m.w, y + 0.01 * m.h), Qt::white);
    }
}

// Negative values count as zero in both the total and the shares, so the shares cannot add up to
// more than a full turn.
void pieOrDonut(More &m, bool donut)
{
    double total = 0;
    for (int i = 0; i < m.d.n; ++i)
        total += std::max(m.v(i), 0.0);
    // With all values at zero this avoids a division by zero, and every share becomes 0.
    total = std::max(total, 1e-9);
    const double cy = m.c.cy(), r = 0.3 * m.h * m.d.grow;
    double start = 90;
    for (int i = 0; i < m.d.n; ++i) {
        const double share = std::max(m.v(i), 0.0) / total;
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
        // at 90 with negative spans runs clockwise from the top: for values 1 and 3 the first
        // slice is 1440, -1440 and the second 0, -4320.
        const int a = int(start * 16), span = int(-share * 360 * 16);
        if (donut) {
            m.p.setBrush(Qt::NoBrush);
            m.p.setPen(penOf(m.hue(i), 0.1 * m.h, Qt::FlatCap));
            // The arc is the middle line of the ring. Fully grown it lies at 0.24 of the height,
            // and the pen makes the ring reach from 0.19 to 0.29.
            m.p.drawArc(QRectF(0.38 * m.w - 0.8 * r, cy - 0.8 * r, 1.6 * r, 1.6 * r), a, span);
        } else {
            m.p.setBrush(m.hue(i));
            m.p.setPen(penOf(QColor(14, 14, 18), 2 * m.c.scale));
            m.p.drawPie(QRectF(0.38 * m.w - r, cy - r, 2 * r, 2 * r), a, span);
        }
        // Has to come before the skip below, so that slices whose legend row is off the picture
        // still take their angle.
        start -= share * 360;
        const double y = cy + (i - (m.d.n - 1) / 2.0) * 0.08 * m.h;
        if (y < -0.04 * m.h || y > 1.04 * m.h)
            continue;
        dot(m.p, QPointF(0.68 * m.w, y), 10 * m.c.scale, m.hue(i));
        baselineText(m.p, QStringLiteral("%1  %2%").arg(m.label(i)).arg(qint64(std::round(share * 100))), m.d.labelFont,
                     QPointF(0.7 * m.w, y + 0.01 * m.h), Qt::white);
    }
    if (donut)
        fillText(m.p, m.stepLabel(), m.c.typeFont(0.07 * m.h, true), QPointF(0.38 * m.w, cy), Qt::white);
}

void columns(More &m)
{
    const double slot = 0.76 * m.w / m.d.n;
    // The width test is the same for all columns, so either all are drawn or none: a 1920-wide
    // frame takes up to 1021. With no series the slot is infinite and the loop ends at once.
    for (int i = 0; i < m.d.n && 0.7 * slot >= 1; ++i) {
        const double height = 0.6 * m.h * m.v(i) / m.peakAll * m.d.grow;
        const double mid = 0.12 * m.w + (i + 0.5) * slot;
        m.p.setPen(Qt::NoPen);
        m.p.setBrush(m.hue(i));
        m.p.drawRect(QRectF(0.12 * m.w + (i + 0.15) * slot, 0.8 * m.h - height, 0.7 * slot, height));
        fillText(m.p, formatNumber(m.v(i)), m.d.valueFont, QPointF(mid, 0.8 * m.h - height - 0.03 * m.h), Qt::white);
        fillText(m.p, m.label(i), m.d.labelFont, QPointF(mid, 0.84 * m.h), Qt::white);
    }
    fillText(m.p, m.stepLabel(), m.c.typeFont(0.12 * m.h, true), QPointF(0.88 * m.w, 0.14 * m.h), white(0.25));
}

void heatGrid(More &m)
{
    const double cw = 0.7 * m.w / m.d.steps, ch = 0.6 * m.h / m.d.n;
    const QColor k0 = m.c.colour;
    for (int i = 0; i < m.rowsFor(ch); ++i) {
        const double top = 0.2 * m.h + i * ch;
        boxText(m.p, QRectF(0.02 * m.w, top, 0.18 * m.w, ch), Qt::AlignRight | Qt::AlignVCenter, m.label(i),
                m.d.labelFont, Qt::white);
        const QList<double> &values = m.d.series.at(i).values;
        for (int j = 0; j < values.size(); ++j) {
            // Column j fades in while the step moves from j - 1 to j: at step 2.25, column 2 is
            // full, column 3 has 0.25 and column 4 is skipped.
            const double appear = std::clamp(m.d.step + 1 - j, 0.0, 1.0);
            if (appear <= 0)
                continue;
            const double heat = values.at(j) / m.peakAll;
            // Blends from a near-black blue at heat 0 to the clip's colour at heat 1; the clamp
            // keeps channels valid when a value is negative.
            const QColor cell = QColor::fromRgbF(float(clamp01(0.1 + (k0.redF() - 0.1) * heat)),
                                                 float(clamp01(0.1 + (k0.greenF() - 0.1) * heat)),
                                                 float(clamp01(0.15 + (k0.blueF() - 0.15) * heat)), 1);
            const QRectF box(0.22 * m.w + j * cw + 2, top + 2, cw - 4, ch - 4);
            m.p.setPen(Qt::NoPen);
            m.p.setBrush(fadeColour(cell, appear));
            m.p.drawRect(box);
            // Numbers appear only where the cells are wide enough: 13 steps give 0.054 of the
            // width and pass, 15 give 0.047 and do not.
            if (cw > 0.05 * m.w)
                fillText(m.p, formatNumber(values.at(j)), m.d.labelFont, box.center(), white(appear));
        }
    }
}

void dotRace(More &m)
{
    // Up to six rows keep the full pitch of 0.11; from seven on they share 0.7 of the height. Rows
    // are centred on the frame, so three rows lie at -1, 0 and 1 pitch.
    const double pitch = std::min(0.7 * m.h / m.d.n, 0.11 * m.h);
    for (int i = 0; i < m.rowsFor(pitch); ++i) {
        const double y = (i - (m.d.n - 1) / 2.0) * pitch + m.c.cy();
        m.p.setPen(penOf(white(0.2), 2 * m.c.scale));
        m.p.drawLine(QPointF(0.22 * m.w, y), QPointF(0.88 * m.w, y));
        // The track spans 0.22 to 0.88 of the width, so a fully grown peak value sits on its right
        // end.
        const double x = 0.22 * m.w + 0.66 * m.w * m.v(i) / m.peakAll * m.d.grow;
        dot(m.p, QPointF(x, y), 14 * m.c.scale, m.hue(i));
        boxText(m.p, QRectF(0.02 * m.w, y - pitch / 2, 0.18 * m.w, pitch), Qt::AlignRight | Qt::AlignVCenter,
                m.label(i), m.d.labelFont, Qt::white);
        baselineText(m.p, formatNumber(m.v(i)), m.d.valueFont, QPointF(x + 0.02 * m.w, y - 0.02 * m.h), Qt::white);
    }
}

// Stacks the series from the bottom up, each using the upper edge of the one before as its floor.
// Negative values add no height.
void stackedArea(More &m)
{
    double peakTotal = 1;
    // Takes the tallest stack over all steps, not just the current one, so the vertical scale does
    // not shift while the chart plays.
    for (int j = 0; j < m.d.steps; ++j) {
        double sum = 0;
        for (const CounterRow &s : m.d.series)
            sum += std::max(sampleSeries(s, j), 0.0);
        peakTotal = std::max(peakTotal, sum);
    }
    // The share of the plot width reached so far. The 61 points are spread over it just as the
    // samples are spread over 0 to step, so with 5 steps, step 2 lies at half the width.
    const double reach = m.d.steps < 2 ? 1 : m.d.step / (m.d.steps - 1);
    QPolygonF base;
    for (int k = 0; k <= 60; ++k)
        base.append(QPointF(0.1 * m.w + 0.8 * m.w * (k / 60.0) * reach, 0.82 * m.h));
    for (int i = 0; i < m.d.n; ++i) {
        QPolygonF top;
        for (int k = 0; k <= 60; ++k)
            top.append(QPointF(base.at(k).x(),
                               base.at(k).y()
                                   - std::max(sampleSeries(m.d.series.at(i), k * m.d.step / 60), 0.0) * 0.64 * m.h
                                       / peakTotal));
        QPolygonF shape = top;
        // Walking the floor backwards closes the band into one outline without crossing itself.
        for (qsizetype k = base.size() - 1; k >= 0; --k)
            shape.append(base.at(k));
        m.p.setPen(Qt::NoPen);
        m.p.setBrush(fadeColour(m.hue(i), 0.85));
        m.p.drawPolygon(shape, Qt::OddEvenFill);
        baselineText(m.p, m.label(i), m.d.labelFont,
                     QPointF(top.at(60).x() + 0.01 * m.w, (base.at(60).y() + top.at(60).y()) / 2), Qt::white);
        // Comes last because the polygon and the label still need the old floor.
        base = top;
    }
}

// Reads the first series alone, as a percentage, and therefore needs at least one. Growth is part
// of k, so arc, needle and number rise together.
void gaugeOverTime(More &m)
{
    const double k = std::clamp(m.v(0), 0.0, 100.0) / 100 * m.d.grow;
    const QPointF hub(m.c.cx(), m.c.cy() + 0.12 * m.h);
    const double r = 0.32 * m.h;
    const QRectF square(hub.x() - r, hub.y() - r, 2 * r, 2 * r);
    m.p.setBrush(Qt::NoBrush);
    m.p.setPen(penOf(white(0.15), 0.05 * m.h, Qt::FlatCap));
    m.p.drawArc(square, 0, 180 * 16);
    m.p.setPen(penOf(m.c.colour, 0.05 * m.h, Qt::FlatCap));
    m.p.drawArc(square, 180 * 16, int(-k * 180 * 16));
    // Screen y points down, so this angle moves the needle along the arc: k of 0 points left, 0.5
    // up and 1 right.
    const double a = M_PI + k * M_PI;
    m.p.setPen(penOf(Qt::white, 6 * m.c.scale, Qt::RoundCap));
    m.p.drawLine(hub, hub + 0.85 * r * QPointF(std::cos(a), std::sin(a)));
    fillText(m.p, QStringLiteral("%1%").arg(qint64(std::round(k * 100))), m.c.typeFont(0.07 * m.h, true),
             QPointF(hub.x(), hub.y() + 0.09 * m.h), Qt::white);
    fillText(m.p, m.label(0), m.d.labelFont, QPointF(hub.x(), hub.y() + 0.16 * m.h), Qt::white);
}

void counterSteps(More &m)
{
    const double cx = m.c.cx(), cy = m.c.cy();
    fillText(m.p, formatNumber(m.v(0)), m.c.typeFont(0.22 * m.h, true), QPointF(cx, cy - 0.04 * m.h), Qt::white);
    for (int i = 0; i < m.d.steps; ++i) {
        const double x = cx + (i - (m.d.steps - 1) / 2.0) * 0.03 * m.w;
        if (x < -0.03 * m.w || x > 1.03 * m.w)
            continue;
        // The small tolerance lights a dot when rounding leaves the step just short of its number:
        // 1.995 already lights dot 2.
        dot(m.p, QPointF(x, cy + 0.1 * m.h), 8 * m.c.scale, m.d.step + 0.01 >= i ? m.c.colour : white(0.2));
    }
    fillText(m.p, m.label(0), m.c.typeFont(0.05 * m.h, false), QPointF(cx, cy + 0.18 * m.h), Qt::white);
}

void leaderboard(More &m)
{
    // Ranks follow the nearest whole step, so rows change places once, halfway between two steps,
    // while the printed values keep moving with the fractional step.
    const double at = std::round(m.d.step);
    QList<int> order(m.d.n);
    std::iota(order.begin(), order.end(), 0);
    QList<double> values;
    for (const CounterRow &s : m.d.series)
        values.append(sampleSeries(s, at));
    // Sorts largest first; being stable, it leaves tied rows in series order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values.at(a) > values.at(b); });
    const double pitch = std::min(0.7 * m.h / m.d.n, 0.1 * m.h);
    for (int row = 0; row < m.rowsFor(pitch); ++row) {
        const int i = order.at(row);
        const QRectF box(0.2 * m.w, (row - (m.d.n - 1) / 2.0) * pitch + m.c.cy() - 0.42 * pitch, 0.6 * m.w,
                         0.84 * pitch);
        // Rows enter 0.08 s apart and fade over 0.3 s with a smoothstep: row 2 starts at 0.16 s
        // and is full at 0.46 s.
        const double f = clamp01((m.c.t - 0.08 * row) / 0.3), fade = f * f * (3 - 2 * f);
        m.p.setPen(Qt::NoPen);
        m.p.setBrush(row == 0 ? fadeColour(m.c.colour, 0.9 * fade) : white(0.1 * fade));
        m.p.drawRect(box);
        boxText(m.p, box.adjusted(0.015 * m.w, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("%1.").arg(row + 1), m.d.valueFont, white(fade));
        boxText(m.p, box.adjusted(0.06 * m.w, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m.label(i), m.d.labelFont,
                white(fade));
        boxText(m.p, box.adjusted(0, 0, -0.015 * m.w, 0), Qt::AlignRight | Qt::AlignVCenter,
                formatNumber(sampleSeries(m.d.series.at(i), m.d.step)), m.d.valueFont, white(fade));
    }
}

void radialBars(More &m)
{
    const double cx = m.c.cx(), cy = m.c.cy();
    for (int i = 0; i < m.d.n; ++i) {
        const double r = (0.12 + 0.07 * i) * m.h;
        // Compares the ring's inner edge with the frame's diagonal. Radii grow with i, so stopping
        // here loses no visible ring.
        if (r - 0.0225 * m.h > std::hypot(m.w, m.h))
            break; // every further ring lies outside the picture
        const QRectF square(cx - r, cy - r, 2 * r, 2 * r);
        m.p.setBrush(Qt::NoBrush);
        m.p.setPen(penOf(white(0.1), 0.045 * m.h, Qt::FlatCap));
        // Runs clockwise from the top to nine o'clock, leaving the upper left quarter free for the
        // labels, which end just left of each ring's start.
        m.p.drawArc(square, 90 * 16, -270 * 16);
        m.p.setPen(penOf(m.hue(i), 0.045 * m.h, Qt::RoundCap));
        // At full growth a value of half the peak sweeps 135 degrees of the 270.
        m.p.drawArc(square, 90 * 16, int(-270 * m.v(i) / m.peakAll * m.d.grow * 16));
        boxText(m.p, QRectF(cx - 0.3 * m.w, cy - r - 0.02 * m.h, 0.29 * m.w, 0.04 * m.h),
                Qt::AlignRight | Qt::AlignVCenter, m.label(i) + QStringLiteral("  ") + formatNumber(m.v(i)),
                m.d.labelFont, Qt::white);
    }
}

// Compares first and last values and ignores the current step; the motion comes from clip time
// alone. Every series needs at least one value.
void slopeChart(More &m)
{
    m.p.setPen(penOf(white(0.4), 2 * m.c.scale));
    m.p.drawLine(QPointF(0.3 * m.w, 0.82 * m.h), QPointF(0.3 * m.w, 0.18 * m.h));
    m.p.drawLine(QPointF(0.7 * m.w, 0.82 * m.h), QPointF(0.7 * m.w, 0.18 * m.h));
    for (int i = 0; i < m.d.n; ++i) {
        const QList<double> &values = m.d.series.at(i).values;
        const double a = values.first(), z = values.last();
        const double ya = 0.82 * m.h - 0.64 * m.h * a / m.peakAll, yz = 0.82 * m.h - 0.64 * m.h * z / m.peakAll;
        // Lines start 0.15 s apart, so series 2 sets off at 0.6 s. The left label stands from the
        // start, the right one waits until its line has arrived.
        const double k = easeInOutCubic(m.c.t - 0.3 - 0.15 * i);
        if (k > 0) {
            m.p.setPen(penOf(m.hue(i), 5 * m.c.scale, Qt::RoundCap));
            m.p.drawLine(QPointF(0.3 * m.w, ya), QPointF(0.3 * m.w + 0.4 * m.w * k, ya + (yz - ya) * k));
        }
        boxText(m.p, QRectF(0.02 * m.w, ya - 0.02 * m.h, 0.26 * m.w, 0.04 * m.h), Qt::AlignRight | Qt::AlignVCenter,
                m.label(i) + QStringLiteral("  ") + formatNumber(a), m.d.labelFont, Qt::white);
        if (k >= 1)
            baselineText(m.p, formatNumber(z), m.d.labelFont, QPointF(0.72 * m.w, yz + 0.01 * m.h), Qt::white);
    }
}

void stepColumns(More &m)
{
    const QList<double> &values = m.d.series.first().values;
    const int n = int(values.size());
    // Scales by this series' own maximum rather than the shared peak, with 1 as the floor for the
    // division. The list must not be empty, since the iterator is dereferenced.
    const double top = std::max(1.0, *std::max_element(values.begin(), values.end()));
    const double slot = 0.8 * m.w / n;
    for (int i = 0; i < n && 0.7 * slot >= 1; ++i) {
        // Column i grows while the step moves from i - 1 to i. At step 2.4, column 3 is 0.4 along
        // and stays half transparent until the step reaches 3.
        const double rise = std::clamp(m.d.step + 1 - i, 0.0, 1.0);
        if (rise <= 0)
            continue;
        // The back easing overshoots before settling, so a column briefly stands above its value;
        // its number uses the same height and moves along.
        const double height = 0.6 * m.h * values.at(i) / top * easeOutBack(rise);
        m.p.setPen(Qt::NoPen);
        m.p.setBrush(m.d.step >= i ? m.c.colour : fadeColour(m.c.colour, 0.5));
        m.p.drawRect(QRectF(0.1 * m.w + (i + 0.15) * slot, 0.8 * m.h - height, 0.7 * slot, height));
        fillText(m.p, formatNumber(values.at(i)), m.d.valueFont,
                 QPointF(0.1 * m.w + (i + 0.5) * slot, 0.8 * m.h - height - 0.03 * m.h), Qt::white);
    }
    fillText(m.p, m.label(0), m.c.typeFont(0.045 * m.h, true), QPointF(m.c.cx(), 0.12 * m.h), Qt::white);
}

void progress(More &m)
{
    const double pitch = std::min(0.7 * m.h / m.d.n, 0.11 * m.h);
    for (int i = 0; i < m.rowsFor(pitch); ++i) {
        const double y = (i - (m.d.n - 1) / 2.0) * pitch + m.c.cy();
        // Clamping keeps the bar inside its track. The printed percentage leaves out d.grow, so it
        // shows the full value while the bar is still extending.
        const double q = std::clamp(m.v(i), 0.0, 100.0);
        boxText(m.p, QRectF(0.15 * m.w, y - pitch / 2, 0.5 * m.w, pitch / 2), Qt::AlignLeft | Qt::AlignBottom,
                m.label(i), m.d.labelFont, Qt::white);
        // Overlaps the name's box across the middle; the two are aligned to opposite ends and
        // share one line above the bar.
        boxText(m.p, QRectF(0.35 * m.w, y - pitch / 2, 0.5 * m.w, pitch / 2), Qt::AlignRight | Qt::AlignBottom,
                QStringLiteral("%1%").arg(qint64(std::round(q))), m.d.valueFont, Qt::white);
        m.p.setPen(Qt::NoPen);
        m.p.setBrush(white(0.15));
        m.p.drawRoundedRect(QRectF(0.15 * m.w, y + 0.01 * m.h, 0.7 * m.w, 0.016 * m.h), 4, 4, Qt::AbsoluteSize);
        m.p.setBrush(m.hue(i));
        m.p.drawRoundedRect(QRectF(0.15 * m.w, y + 0.01 * m.h, 0.7 * m.w * q / 100 * m.d.grow, 0.016 * m.h), 4, 4,
                            Qt::AbsoluteSize);
    }
}

} // namespace

void drawDataMore(Ctx &c, int look)
{
    const DataSeries d(c);
    // The initialiser stops before peakAll, which thus keeps its default of 1 until the loop
    // raises it.
    More m{c, d, *c.painter, c.width, c.height};
    // Covers every step, not just the current one, so bars and lines keep one scale throughout the
    // clip.
    for (const CounterRow &s : d.series)
        for (double v : s.values)
            m.peakAll = std::max(m.peakAll, v);
    switch (look) {
    case 6:
        lineRace(m);
        break;
    case 7:
    case 14:
        pieOrDonut(m, look == 14);
        break;
    case 8:
        columns(m);
        break;
    case 9:
        heatGrid(m);
        break;
    case 10:
        dotRace(m);
        break;
    case 11:
        stackedArea(m);
        break;
    case 12:
        gaugeOverTime(m);
        break;
    case 13:
        counterSteps(m);
        break;
    case 15:
        leaderboard(m);
        break;
    case 16:
        radialBars(m);
        break;
    case 17:
        slopeChart(m);
        break;
    case 18:
        stepColumns(m);
        break;
    // Any number not listed above, below 6 or beyond 18, ends up here as well.
    default:
        progress(m);
        break;
    }
}

} // namespace editor
