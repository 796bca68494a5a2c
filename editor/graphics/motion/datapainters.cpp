/*
 * Paints animated charts of value series, one look per call. drawData builds a fresh DataSeries
 * for the frame, whose constructor turns the clip's lines into finite numbers and works out the
 * step clock, and passes it to the one painter chosen by the look number. The painters read values
 * through now, which samples a series at the shared fractional step, so numbers, bars and places
 * move together. Nothing is kept between frames, so a frame follows from its context alone.
 * Painters set their own pen and brush and do not put them back.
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
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace editor {

double sampleSeries(const CounterRow &series, double step)
{
    const int n = int(series.values.size());
    if (n == 0)
        return 0;
    const double whole = std::floor(step);
    const int k = whole > n - 1 ? n - 1 : whole < 0 ? 0 : int(whole);
    const int next = std::min(k + 1, n - 1);
    const double a = series.values.at(k), b = series.values.at(next);
    // For values 10, 40, 80 at step 1.5 this runs from 40 to 80 with an eased half, giving 60. On
    // the last value k and next are the same index, so the difference is 0 and the value holds.
    return a + (b - a) * easeInOutCubic(step - whole);
}

QList<double> seriesRanks(const QList<CounterRow> &series, double step)
{
    QList<int> order(series.size());
    std::iota(order.begin(), order.end(), 0);
    QList<double> values;
    for (const CounterRow &s : series)
        values.append(sampleSeries(s, step));
    // Greater-than puts the largest value first and needs comparable numbers, which the DataSeries
    // constructor ensures by zeroing nan and inf. The stable sort keeps equal series in line
    // order, so tied bars do not swap from frame to frame.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values.at(a) > values.at(b); });
    // Turns the order inside out: order lists series by place, ranks lists places by series.
    // Sampled values 80, 60, 90 give order 2, 0, 1 and ranks 1, 2, 0.
    QList<double> ranks(series.size());
    for (qsizetype place = 0; place < order.size(); ++place)
        ranks[order.at(place)] = double(place);
    return ranks;
}

DataSeries::DataSeries(const Ctx &c)
    : labelFont(c.typeFont(0.032 * c.height, false)),
      valueFont(c.typeFont(0.034 * c.height, true))
{
    series = splitCounter(c.lines);
    if (series.isEmpty())
        series = splitCounter(
            {QStringLiteral("A: 10, 40, 80"), QStringLiteral("B: 30, 35, 60"), QStringLiteral("C: 50, 20, 90")});
    // "nan" and "inf" parse as numbers; a chart must stay finite.
    for (CounterRow &s : series)
        for (double &v : s.values)
            if (!std::isfinite(v))
                v = 0;
    n = int(series.size());
    for (const CounterRow &s : series)
        steps = std::max(steps, int(s.values.size()));
    // The clock starts at 0.3 s and reaches the last step 1 s before the clip ends. With three
    // steps and a length of 5.3 s it runs for 4 s, so t = 2.3 gives step 1. The floor of 0.5 s
    // keeps the divisor positive in short clips, and a single step leaves the clock at 0.
    if (steps >= 2)
        step = (steps - 1) * clamp01((c.t - 0.3) / std::max(c.length - 1.3, 0.5));
    grow = easeOutCubic(c.t / 0.6);
}

namespace {

QColor white(double a)
{
    return fadeColour(Qt::white, a);
}

double nearest(double x)
{
    return std::round(x);
}

void fill(QPainter &p, const QRectF &rect, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(rect);
}

void barRace(Ctx &c, const DataSeries &d, double peakNow)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double whole = std::floor(d.step);
    // Places are whole numbers at whole steps, so a bar glides between its place at the step
    // behind and the one at the step ahead. At the last step both lists are equal and the bars
    // rest.
    const QList<double> from = seriesRanks(d.series, whole);
    const QList<double> to = seriesRanks(d.series, std::min(whole + 1, double(d.steps - 1)));
    const double e = easeInOutCubic(d.step - whole);
    const double pitch = std::min(0.66 * h / d.n, 0.1 * h), thick = 0.78 * pitch;
    // Bars under a pixel high cannot show: thousands of pasted series must not stall playback.
    const int drawn = thick >= 1 ? d.n : 0;
    for (int i = 0; i < drawn; ++i) {
        const double y = (from.at(i) + (to.at(i) - from.at(i)) * e) * pitch + 0.18 * h;
        const double v = d.now(i);
        // peakNow is at least 1 and follows the frame, so the leading bar stays at 0.6 of the
        // width once its value reaches 1 and the grow-in is over.
        const double length = 0.6 * w * v / peakNow * d.grow;
        fill(p, QRectF(0.22 * w, y, length, thick), vividHue(c.colour, 37 * i));
        boxText(p, QRectF(0.02 * w, y, 0.19 * w, thick), Qt::AlignRight | Qt::AlignVCenter, d.series.at(i).label,
                d.labelFont, Qt::white);
        boxText(p, QRectF(0.23 * w + length, y, 0.2 * w, thick), Qt::AlignLeft | Qt::AlignVCenter, formatNumber(v),
                d.valueFont, Qt::white);
    }
    fillText(p, QString::number(qint64(nearest(d.step)) + 1), c.typeFont(0.14 * h, true), QPointF(0.86 * w, 0.86 * h),
             white(0.25));
}

void bubbles(Ctx &c, const DataSeries &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    // Taken over all steps, unlike the bar race's peak of the frame, so a bubble's size can be
    // compared across time.
    double peakAll = 1;
    for (const CounterRow &s : d.series)
        for (double v : s.values)
            peakAll = std::max(peakAll, v);
    const double room = std::min(0.45 * w / d.n, 0.22 * h);
    for (int i = 0; i < d.n; ++i) {
        const double x = (i + 0.5) * w / d.n;
        if (room < 0.5)
            break;
        const double y = c.cy() + (i % 2 == 0 ? -0.08 : 0.08) * h;
        const double v = d.now(i);
        // The root makes the area, not the radius, follow the value: a quarter of the peak gives
        // half the radius. Negative values count as 0 and draw no disc, but their number and label
        // still appear.
        const double r = std::sqrt(std::max(v, 0.0) / peakAll) * room * d.grow;
        const QColor hue = vividHue(c.colour, 40 * i);
        if (r > 0) {
            QRadialGradient shade(QPointF(x - 0.3 * r, y - 0.3 * r), 1.3 * r);
            shade.setColorAt(0, hue.lighter(150));
            shade.setColorAt(1, hue);
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawEllipse(QPointF(x, y), r, r);
        }
        fillText(p, formatNumber(v), d.valueFont, QPointF(x, y), Qt::white);
        fillText(p, d.series.at(i).label, d.labelFont, QPointF(x, y + r + 0.04 * h), Qt::white);
    }
}

void percentGrid(Ctx &c, const DataSeries &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cx = c.cx(), cy = c.cy();
    // Reads the first series alone, as a percentage; a value of 150 fills the grid as 100 does.
    const int filled = int(nearest(easeOutCubic(c.t / 1.5) * std::clamp(d.now(0), 0.0, 100.0)));
    const double a = 0.052 * h, pitch = 1.15 * a, half = 5 * pitch;
    p.setPen(Qt::NoPen);
    for (int cell = 0; cell < 100; ++cell) {
        p.setBrush(cell < filled ? c.colour : white(0.15));
        p.drawRoundedRect(QRectF(cx - half - 0.15 * w + (cell % 10) * pitch, cy - half + (9 - cell / 10) * pitch, a, a),
                          0.2 * a, 0.2 * a, Qt::AbsoluteSize);
    }
    fillText(p, QStringLiteral("%1%").arg(filled), c.typeFont(0.12 * h, true), QPointF(0.72 * w, cy - 0.04 * h),
             Qt::white);
    fillText(p, d.series.at(0).label, d.labelFont, QPointF(0.72 * w, cy + 0.07 * h), Qt::white);
}

void comparison(Ctx &c, const DataSeries &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height, cy = c.cy();
    const double a = std::max(d.now(0), 0.0);
    const double b = d.n >= 2 ? std::max(d.now(1), 0.0) : 0.0;
    // With both values at 0 the bar splits evenly instead of dividing by zero.
    const double share = a + b > 0 ? a / (a + b) : 0.5;
    const QColor other = vividHue(c.colour, 180);
    const QRectF bar(0.1 * w, cy - 0.05 * h, 0.8 * w * d.grow, 0.1 * h);
    fill(p, bar, other);
    fill(p, QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), c.colour);
    const QFont big = c.typeFont(0.08 * h, true);
    const int left = int(nearest(share * 100));
    fillText(p, QStringLiteral("%1%").arg(left), big, QPointF(0.2 * w, cy - 0.14 * h), c.colour);
    // The right side gets the remainder rather than its own rounding, so the two figures add up to
    // 100.
    fillText(p, QStringLiteral("%1%").arg(100 - left), big, QPointF(0.8 * w, cy - 0.14 * h), other);
    fillText(p, d.series.at(0).label, d.labelFont, QPointF(0.2 * w, cy + 0.11 * h), Qt::white);
    if (d.n >= 2)
        fillText(p, d.series.at(1).label, d.labelFont, QPointF(0.8 * w, cy + 0.11 * h), Qt::white);
}

void sparklineTable(Ctx &c, const DataSeries &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double pitch = std::min(0.7 * h / d.n, 0.12 * h);
    const int drawn = pitch >= 1 ? d.n : 0;
    for (int i = 0; i < drawn; ++i) {
        const double yc = (i - (d.n - 1) / 2.0) * pitch + c.cy(), top = yc - pitch / 2;
        const double f = clamp01((c.t - 0.1 * i) / 0.4), fade = f * f * (3 - 2 * f);
        const CounterRow &s = d.series.at(i);
        boxText(p, QRectF(0.08 * w, top, 0.22 * w, pitch), Qt::AlignLeft | Qt::AlignVCenter, s.label, d.labelFont,
                white(fade));
        // Each row is scaled to its own range, so heights cannot be compared between rows. The
        // iterators are read only inside the loop, which an empty list never enters.
        const auto [lo, hi] = std::minmax_element(s.values.begin(), s.values.end());
        const int count = int(s.values.size());
        QPainterPath line;
        for (int j = 0; j < count; ++j) {
            const double x = 0.34 * w + (0.72 * w - 0.34 * w) * (count < 2 ? 0.5 : double(j) / (count - 1));
            // A flat series, including a single value, sits at mid-height, since its range of 0
            // cannot be divided by.
            const double norm = *hi > *lo ? (s.values.at(j) - *lo) / (*hi - *lo) : 0.5;
            const QPointF point(x, yc + 0.3 * pitch - 0.6 * pitch * norm);
            if (j == 0)
                line.moveTo(point);
            else
                line.lineTo(point);
        }
        strokeAlong(p, line, i % 2 == 0 ? c.colour : vividHue(c.colour, 40), 4 * c.scale,
                    d.steps < 2 ? 1.0 : d.step / (d.steps - 1));
        boxText(p, QRectF(0.76 * w, top, 0.16 * w, pitch), Qt::AlignRight | Qt::AlignVCenter, formatNumber(d.now(i)),
                d.valueFont, white(fade));
    }
}

void tickerTable(Ctx &c, const DataSeries &d)
{
    QPainter &p = *c.painter;
    const double w = c.width, h = c.height;
    const double pitch = std::min(0.7 * h / d.n, 0.11 * h), arrow = 0.22 * pitch;
    const int drawn = pitch >= 1 ? d.n : 0;
    for (int i = 0; i < drawn; ++i) {
        const double y = (i - (d.n - 1) / 2.0) * pitch + c.cy();
        const double v = d.now(i);
        // The trend looks half a step back, or to the start early on. No change counts as up, so
        // the arrows start out green.
        const double before = sampleSeries(d.series.at(i), std::max(d.step - 0.5, 0.0));
        const QRectF band(0.15 * w, y - 0.42 * pitch, 0.7 * w * d.grow, 0.84 * pitch);
        fill(p, band, fadeColour(i % 2 == 0 ? c.colour : QColor(Qt::white), 0.12));
        boxText(p, band.adjusted(0.02 * w, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, d.series.at(i).label,
                d.labelFont, Qt::white);
        boxText(p, band.adjusted(0, 0, -0.08 * w, 0), Qt::AlignRight | Qt::AlignVCenter, formatNumber(v), d.valueFont,
                Qt::white);
        const double x0 = band.right() - 0.04 * w;
        const bool up = v >= before;
        const QPolygonF shape = up ? QPolygonF({QPointF(x0, y - arrow), QPointF(x0 + arrow, y + 0.6 * arrow),
                                                QPointF(x0 - arrow, y + 0.6 * arrow)})
                                   : QPolygonF({QPointF(x0, y + arrow), QPointF(x0 + arrow, y - 0.6 * arrow),
                                                QPointF(x0 - arrow, y - 0.6 * arrow)});
        p.setPen(Qt::NoPen);
        p.setBrush(up ? QColor(60, 200, 110) : QColor(230, 70, 70));
        p.drawPolygon(shape, Qt::OddEvenFill);
    }
}

} // namespace

void drawData(Ctx &c, int look)
{
    const DataSeries d(c);
    // Starts at 1 because barRace divides by it; values all at 0 then give empty bars instead of a
    // division by zero.
    double peakNow = 1;
    for (int i = 0; i < d.n; ++i)
        peakNow = std::max(peakNow, d.now(i));
    switch (look) {
    case 0:
        barRace(c, d, peakNow);
        break;
    case 1:
        bubbles(c, d);
        break;
    case 2:
        percentGrid(c, d);
        break;
    case 3:
        comparison(c, d);
        break;
    case 4:
        sparklineTable(c, d);
        break;
    default:
        tickerTable(c, d);
        break;
    }
}

} // namespace editor
