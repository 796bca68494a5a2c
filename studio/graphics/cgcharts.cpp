/*
 * Paints the chart objects of a page from their text, which is parsed anew at each call. A chart's
 * look follows from the object, the time since the take and the moment of the take; a takenAt of 0
 * means off air and gives the finished picture. paintCgChart sends timelines and comparisons to
 * their own painters, and for the other kinds reads the entries, gets their moving values from
 * animatedChartValues and draws them. What outlasts a frame is the glide kept in the object, which
 * cgCarryChartGlide must hand on when an edited object takes the place of the old one.
 */
#include "studio/graphics/cgcharts.h"

#include "common/fontfallback.h"
#include "studio/graphics/cgpage.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 kForever = qint64(1) << 40; // not on air: every animation has finished

// Fast at first, slow at the end: t 0.5 gives 1 - 0.125 = 0.875. The clamp lets callers write a
// delay as a subtraction, as the time before it gives 0 and the time after the end gives 1.
double ease(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

// Leaves its pen and font set on the painter, so shapes drawn afterwards without an outline must
// clear the pen again.
void text(QPainter *p, const QRectF &r, int flags, const QString &s, const QFont &f, const QColor &c)
{
    p->setFont(f);
    p->setPen(c);
    p->drawText(r, flags, s);
}

// The rounded object size, at least 8, sets the value font and is the unit for many distances.
// Labels take 0.62 of it: size 40 gives a value font of 40 and a label font of 25.
struct Fonts
{
    QFont value, label;
    double l = 8;
};

Fonts fontsOf(const CgObject &o)
{
    Fonts f;
    f.l = std::max(8.0, double(std::lround(o.size)));
    f.value = designFont(o.font, f.l, o.bold ? 700 : 400, o.italic);
    f.label = designFont(o.font, std::max(8.0, double(std::lround(0.62 * f.l))), 400, o.italic);
    return f;
}

QFont resized(const QFont &f, double px)
{
    QFont out = f;
    // Qt takes only pixel sizes above 0, and sizes derived from a very small chart can round to 0.
    out.setPixelSize(std::max(1, int(std::lround(px))));
    return out;
}

// Marks the place of a chart without usable entries. Callers draw it only off air, so an empty
// chart shows nothing on air.
void placeholder(QPainter *p, const QRectF &r)
{
    p->setPen(QPen(QColor(255, 255, 255, 90), 2, Qt::DashLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r);
}

QString caps(const CgObject &o, const QString &s) { return o.caps ? s.toUpper() : s; }

QStringList entriesOf(const QString &t)
{
    static const QRegularExpression sep(QStringLiteral("[\n;]"));
    QStringList out;
    for (const QString &s : t.split(sep))
        if (!s.trimmed().isEmpty())
            out.append(s.trimmed());
    return out;
}

// Cuts the first colour out of the text so that it is not shown as words. Without one the text
// stays as it is and the colour is invalid, which callers test before using their own.
QColor takeColor(QString &s)
{
    static const QRegularExpression re(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return {};
    const QColor c = QColor::fromString(m.captured(0));
    s.remove(m.capturedStart(), m.capturedLength());
    s = s.trimmed();
    return c;
}

// Entries read "when: what". The axis runs down the left side when the object is taller than wide,
// else across at 0.42 of its height, and the entries appear one after the other along it.
void paintTimeline(QPainter *p, const CgObject &o, qint64 elapsed, qint64 takenAt, const Fonts &f)
{
    struct E
    {
        QString when, what;
        QColor color;
    };
    QList<E> es;
    for (QString s : entriesOf(o.text)) {
        E e;
        e.color = takeColor(s);
        // A colon with a space is tried first so that times stay whole: "10:30: Opening" gives
        // "10:30" and "Opening". Only without one does the first bare colon divide, and without
        // any colon the whole text is the when part.
        qsizetype at = s.indexOf(QStringLiteral(": "));
        qsizetype len = 2;
        if (at < 0) {
            at = s.indexOf(QLatin1Char(':'));
            len = 1;
        }
        e.when = at < 0 ? s : s.left(at).trimmed();
        e.what = at < 0 ? QString() : s.mid(at + len).trimmed();
        es.append(e);
    }
    const QRectF r = o.rect;
    if (es.isEmpty()) {
        if (takenAt == 0)
            placeholder(p, r);
        return;
    }
    const qint64 t = takenAt ? elapsed : kForever;
    const int n = int(es.size());
    const double V = f.value.pixelSize();
    const double dot = std::max(0.28 * V, 6.0);
    const bool vertical = r.height() > r.width();
    // Entry i starts at 300 + 350 * i ms and takes 500, so the last of 4 ends at 1850 ms; the
    // axis, begun at 150 and running 1800, ends at 1950, just after it.
    const double axis = ease((t - 150) / double(350 * n + 400));
    p->setPen(QPen(alpha(o.ink, 90), std::max(0.08 * V, 2.0), Qt::SolidLine, Qt::RoundCap));
    if (vertical)
        p->drawLine(QPointF(r.left() + 2 * dot, r.top()), QPointF(r.left() + 2 * dot, r.top() + r.height() * axis));
    else
        p->drawLine(QPointF(r.left(), r.top() + 0.42 * r.height()),
                    QPointF(r.left() + r.width() * axis, r.top() + 0.42 * r.height()));
    for (int i = 0; i < n; ++i) {
        const double a = ease((t - 300 - 350 * i) / 500.0);
        if (a <= 0)
            continue;
        const E &e = es[i];
        const QColor col = e.color.isValid() ? e.color : o.fill;
        p->save();
        // Multiplied rather than set, so a fade the caller has put on the painter still holds.
        p->setOpacity(p->opacity() * a);
        QPointF d;
        QRectF whenBox, whatBox;
        int whenFlags, whatFlags;
        if (vertical) {
            // Each entry has an equal slot with its dot in the middle: 4 entries on a height of
            // 400 have dots at 50, 150, 250 and 350. The two text boxes together fill 0.96 of the
            // slot, which keeps neighbours apart.
            d = QPointF(r.left() + 2 * dot, r.top() + r.height() / n * (i + 0.5));
            const double x0 = r.left() + 4.5 * dot;
            whenBox = QRectF(x0, d.y() - 0.48 * r.height() / n, r.right() - x0, 1.2 * V);
            whatBox = QRectF(x0, whenBox.bottom(), r.right() - x0, 0.96 * r.height() / n - 1.2 * V);
            whenFlags = Qt::AlignLeft | Qt::AlignVCenter;
            whatFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        } else {
            d = QPointF(r.left() + r.width() / n * (i + 0.5), r.top() + 0.42 * r.height());
            whenBox = QRectF(d.x() - r.width() / (2 * n), r.top(), r.width() / n, d.y() - r.top() - 1.8 * dot);
            whatBox = QRectF(d.x() - 0.48 * r.width() / n, d.y() + 2 * dot, 0.96 * r.width() / n, r.bottom() - d.y() - 2 * dot);
            whenFlags = Qt::AlignHCenter | Qt::AlignBottom;
            whatFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        }
        p->setPen(QPen(o.ink, std::max(0.35 * dot, 2.0)));
        p->setBrush(col);
        p->drawEllipse(d, a * dot, a * dot);
        // The texts start 0.6 of the font size too low and rise into place as the entry fades in.
        const QPointF down(0, (1 - a) * 0.6 * V);
        text(p, whenBox.translated(down), whenFlags, caps(o, e.when), f.value, col);
        text(p, whatBox.translated(down), whatFlags, e.what, f.label, o.ink);
        // On air the last entry keeps sending out a ring: every 1400 ms it grows from 1 to 3.2 dot
        // radii while its alpha falls from 220 to 0.
        if (takenAt && i == n - 1) {
            const double q = std::fmod(elapsed / 1400.0, 1.0);
            p->setPen(QPen(alpha(col, std::clamp(int(std::lround((1 - q) * 220)), 0, 255)), 2.5));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(d, (1 + 2.2 * q) * dot, (1 + 2.2 * q) * dot);
        }
        p->restore();
    }
}

// Rows read "label: a | b" and grow as two bars from a middle column that holds the label. A line
// with a bar sign but no colon before it names the two sides, and the last such line counts.
void paintComparison(QPainter *p, const CgObject &o, qint64 elapsed, qint64 takenAt, const Fonts &f)
{
    struct Row
    {
        QString label;
        double a = 0, b = 0;
        QString ua, ub;
        int decimals = 0;
    };
    QString nameA, nameB;
    QList<Row> rows;
    for (QString s : entriesOf(o.text)) {
        const qsizetype bar = s.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        // Looked for only before the bar sign, and the last one is taken, so colons in the label
        // or in the right half do no harm.
        const qsizetype colon = s.left(bar).lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            nameA = s.left(bar).trimmed();
            nameB = s.mid(bar + 1).trimmed();
            continue;
        }
        Row row;
        row.label = s.left(colon).trimmed();
        int da = 0, db = 0;
        // Both halves need a number, otherwise the whole row is left out.
        if (!cgNumberInText(s.mid(colon + 1, bar - colon - 1), &row.a, &da, &row.ua)
            || !cgNumberInText(s.mid(bar + 1), &row.b, &db, &row.ub))
            continue;
        // Both sides show the finer precision of the two, so "3 | 2.75" reads 3.00 and 2.75.
        row.decimals = std::max(da, db);
        rows.append(row);
    }
    const QRectF r = o.rect;
    if (rows.isEmpty()) {
        if (takenAt == 0)
            placeholder(p, r);
        return;
    }
    const qint64 t = takenAt ? elapsed : kForever;
    const double V = f.value.pixelSize();
    double top = r.top();
    if (!nameA.isEmpty() || !nameB.isEmpty()) {
        p->save();
        p->setOpacity(p->opacity() * ease((t - 100) / 500.0));
        text(p, QRectF(r.left(), top, 0.42 * r.width(), 1.5 * V), Qt::AlignLeft | Qt::AlignVCenter, caps(o, nameA), f.value, o.fill);
        text(p, QRectF(r.right() - 0.42 * r.width(), top, 0.42 * r.width(), 1.5 * V), Qt::AlignRight | Qt::AlignVCenter,
             caps(o, nameB), f.value, o.fill2);
        text(p, QRectF(r.center().x() - 2 * V, top, 4 * V, 1.5 * V), Qt::AlignCenter, QStringLiteral("—"), f.label,
             alpha(o.ink, 160));
        p->restore();
        // The rows move down by the heading's 1.8 font sizes only if at least one side has a name.
        top += 0.3 * V + 1.5 * V;
    }
    const auto valueText = chartComparisonText;
    const QFontMetricsF fm(f.value);
    // Measured on the final numbers and not on the ones counting up, so the bars' full length
    // stays the same through the animation.
    double F = 0;
    for (const Row &row : rows)
        F = std::max({F, fm.horizontalAdvance(valueText(row.a, row.decimals, row.ua)),
                      fm.horizontalAdvance(valueText(row.b, row.decimals, row.ub))});
    // Each side has half the width less 0.15 for the label column, minus room for the number:
    // width 1000, font 40 and widest number 80 give 350 - 100 = 250.
    const double L = 0.35 * r.width() - (0.5 * V + F);
    const double cl = r.center().x() - 0.15 * r.width(), cr = r.center().x() + 0.15 * r.width();
    const int n = int(rows.size());
    const double R = (r.bottom() - top) / n;
    const double b = std::min(1.1 * V, R / 2);
    const double radius = std::min(b / 2, o.corner);
    p->setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const Row &row = rows[i];
        const double mid = top + R * (i + 0.5);
        const double ai = ease((t - 300 - 200 * i) / 900.0);
        // Each row has its own scale, its larger magnitude filling the side: with a length of 250,
        // "30 | 60" gives bars of 125 and 250. Lengths therefore do not compare between rows. The
        // 1e-9 keeps a row of two zeros from dividing by zero.
        const double scale = std::max({std::abs(row.a), std::abs(row.b), 1e-9});
        p->setBrush(alpha(o.ink, 18));
        p->drawRoundedRect(QRectF(cl - L, mid - b / 2, L, b), radius, radius);
        p->drawRoundedRect(QRectF(cr, mid - b / 2, L, b), radius, radius);
        const double la = std::abs(row.a) * L / scale * ai, lb = std::abs(row.b) * L / scale * ai;
        // The left bar grows leftwards from the middle, so its gradient is laid from the moving
        // end to the fixed one.
        QLinearGradient ga(cl - la, 0, cl, 0);
        ga.setColorAt(0, o.fill.lighter(115));
        ga.setColorAt(1, o.fill.darker(120));
        p->setBrush(ga);
        p->drawRoundedRect(QRectF(cl - la, mid - b / 2, la, b), radius, radius);
        QLinearGradient gb(cr, 0, cr + lb, 0);
        gb.setColorAt(0, o.fill2.darker(120));
        gb.setColorAt(1, o.fill2.lighter(115));
        p->setBrush(gb);
        p->drawRoundedRect(QRectF(cr, mid - b / 2, lb, b), radius, radius);
        const QColor big = o.ink, small = alpha(o.ink, 170);
        // The smaller number is dimmed. Magnitudes decide, as for the bars, so -5 stands out
        // against 3, and equal ones both stay bright.
        const bool equal = std::abs(row.a) == std::abs(row.b);
        text(p, QRectF(r.left(), mid - R / 2, cl - la - 0.3 * V - r.left(), R), Qt::AlignRight | Qt::AlignVCenter,
             valueText(row.a * ai, row.decimals, row.ua), f.value, equal || std::abs(row.a) > std::abs(row.b) ? big : small);
        text(p, QRectF(cr + lb + 0.3 * V, mid - R / 2, r.right() - (cr + lb + 0.3 * V), R), Qt::AlignLeft | Qt::AlignVCenter,
             valueText(row.b * ai, row.decimals, row.ub), f.value, equal || std::abs(row.b) > std::abs(row.a) ? big : small);
        text(p, QRectF(cl + 0.2 * V, mid - R / 2, cr - cl - 0.4 * V, R), Qt::AlignCenter | Qt::TextWordWrap,
             caps(o, row.label), f.label, o.ink);
        p->setPen(Qt::NoPen);
    }
}

} // namespace

// A number within 0.05 of a whole one loses its decimals, others keep one: 12.04 gives "12" and
// 12.3 gives "12.3". A percent sign follows directly, other units after a space.
QString chartNumberText(double x, const QString &unit)
{
    QString s;
    if (std::abs(x - std::round(x)) < 0.05)
        s = QString::number(qint64(std::round(x)));
    else
        s = QString::number(x, 'f', 1);
    // Grouping starts at 10000, so 9999 stays unbroken. Going from right to left keeps the
    // positions still to come valid, and the lower bound stops a gap right after the minus:
    // -100000 is cut once, before the last three digits.
    if (std::abs(x) >= 10000) {
        const bool minus = s.startsWith(QLatin1Char('-'));
        qsizetype end = s.indexOf(QLatin1Char('.'));
        if (end < 0)
            end = s.size();
        for (qsizetype at = end - 3; at > (minus ? 1 : 0); at -= 3)
            s.insert(at, QChar(0x202F));
    }
    if (unit.startsWith(QLatin1Char('%')))
        s += unit;
    else if (!unit.isEmpty())
        s += QLatin1Char(' ') + unit;
    return s;
}

// Without decimals the value is rounded first, as counting up passes through fractions: 12.4 shows
// as "12". With decimals their number stays fixed, trailing zeros included, and the digits are not
// grouped.
QString chartComparisonText(double v, int decimals, const QString &unit)
{
    QString s = decimals > 0 ? QString::number(v, 'f', decimals) : chartNumberText(std::round(v), QString());
    if (unit.startsWith(QLatin1Char('%')))
        s += unit;
    else if (!unit.isEmpty())
        s += QLatin1Char(' ') + unit;
    return s;
}

// A value already in percent is shown as it is. Others become their share of the total, scaled by
// g as the chart opens: 30 of 120 is 25%, and 13% at g 0.5. Shares are rounded one by one and need
// not add up to 100.
QString chartShareText(double value, const QString &unit, double total, double g)
{
    if (unit == QStringLiteral("%"))
        return chartNumberText(value, unit);
    return QString::number(std::lround(std::max(value, 0.0) * 100 / (total > 0 ? total : 1) * g)) + QLatin1Char('%');
}

QString chartProgressText(double value, const QString &unit, double goal)
{
    // With no unit and a goal of exactly 100 the value is itself a percentage and gets the sign.
    return chartNumberText(value, unit.isEmpty() && goal == 100 ? QStringLiteral("%") : unit);
}

// An entry's own colour comes first, then the object's fill, then its second fill if the gradient
// is on. Later entries turn the fill's hue by 47 degrees each: hue 200 gives 341 for i 3 and 28
// for i 4.
QColor chartItemColor(const CgObject &o, const QList<CgChartItem> &items, int i)
{
    if (i >= 0 && i < items.size() && items[i].color.isValid())
        return items[i].color;
    if (i == 0)
        return o.fill;
    if (i == 1 && o.grad)
        return o.fill2;
    int h, s, v, a;
    o.fill.getHsv(&h, &s, &v, &a);
    // Qt gives a hue of -1 for greys, which counts as 0 here; the least saturation of 90 then
    // makes the turned hues visible even from a grey fill.
    h = (std::max(h, 0) + 47 * i) % 360;
    s = std::max(s, 90);
    if (i % 2)
        v = std::max(v - 30, 120);
    return QColor::fromHsv(h, s, v, o.fill.alpha());
}

// Off air the values are final. After a take they grow from 0, and once a glide has begun later
// than the take they run from glideFrom to the new values instead.
QList<double> animatedChartValues(const CgObject &o, const QList<CgChartItem> &items, qint64 elapsed, qint64 takenAt)
{
    QList<double> out;
    if (takenAt == 0) {
        for (const CgChartItem &it : items)
            out.append(it.value);
        return out;
    }
    const qint64 now = takenAt + elapsed;
    // Both moments are on the same clock, so a glide left over from before this take is ignored
    // and the chart grows from 0 again.
    if (o.glideAt <= takenAt) {
        const double g = ease((elapsed - 150) / 900.0);
        for (const CgChartItem &it : items)
            out.append(it.value * g);
        return out;
    }
    // Going from 20 to 60, a glide stands at 20 + 40 * 0.875 = 55 after 350 of its 700 ms. Entries
    // that had no counterpart start at 0.
    const double q = ease((now - o.glideAt) / 700.0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const double from = i < o.glideFrom.size() ? o.glideFrom[i] : 0;
        out.append(from + (items[i].value - from) * q);
    }
    return out;
}

// To be called when an edited object replaces the one being shown, so that its chart moves on from
// what is on screen. Entries are matched by position, not by label.
void cgCarryChartGlide(const CgObject &before, CgObject &after, qint64 now, qint64 takenAt)
{
    if (after.kind() != CgKind::Chart || before.kind() != CgKind::Chart)
        return;
    const QList<CgChartItem> a = cgChartItems(before.text), b = cgChartItems(after.text);
    bool same = a.size() == b.size();
    for (qsizetype i = 0; same && i < a.size(); ++i)
        same = a[i].value == b[i].value;
    // Only the values are compared, so a changed label or colour neither restarts nor cuts short a
    // glide that is still running.
    if (same) {
        after.glideFrom = before.glideFrom;
        after.glideAt = before.glideAt;
        return;
    }
    // The start is what the old chart shows at this moment, even halfway through another glide, so
    // a quick second change makes no jump.
    after.glideFrom = animatedChartValues(before, a, now - takenAt, takenAt);
    after.glideAt = now;
}

void paintCgChart(QPainter *p, const CgObject &o, qint64 elapsed, qint64 takenAt)
{
    const Fonts f = fontsOf(o);
    const CgChartKind kind = CgChartKind(o.chart);
    p->save();
    // These two kinds have a text form of their own and must leave before cgChartItems reads it.
    if (kind == CgChartKind::Timeline) {
        paintTimeline(p, o, elapsed, takenAt, f);
        p->restore();
        return;
    }
    if (kind == CgChartKind::Comparison) {
        paintComparison(p, o, elapsed, takenAt, f);
        p->restore();
        return;
    }
    QString unit;
    QList<CgChartItem> items = cgChartItems(o.text, &unit);
    const QRectF r = o.rect;
    if (items.isEmpty()) {
        if (takenAt == 0)
            placeholder(p, r);
        p->restore();
        return;
    }
    for (CgChartItem &it : items)
        it.label = caps(o, it.label);
    const qint64 t = takenAt ? elapsed : kForever;
    // Opens the parts that do not follow from the values alone: the line's clip, the pie's sweep
    // and the shares. It runs from the take, so a later change of values does not open them again.
    const double g = takenAt ? ease((elapsed - 150) / 900.0) : 1.0;
    const QList<double> v = animatedChartValues(o, items, elapsed, takenAt);
    // Taken from the final values and not from the moving ones; otherwise the largest column would
    // stand at full height from the first frame. With no value above 0 the 1 avoids a division by
    // zero.
    double maxV = 0;
    for (const CgChartItem &it : items)
        maxV = std::max(maxV, it.value);
    if (maxV <= 0)
        maxV = 1;
    const int n = int(items.size());
    const double l = f.l;
    const QFontMetricsF vm(f.value), lm(f.label);
    const double W = r.width(), H = r.height();

    switch (kind) {
    case CgChartKind::Columns: {
        // Room for the numbers above the columns and for the labels below them; the plot gets the
        // rest.
        const double hv = 1.1 * vm.height(), hl = 1.3 * lm.height();
        const QRectF plot(r.left(), r.top() + hv, W, H - hv - hl);
        p->setPen(QPen(alpha(o.ink, 70), 2));
        p->drawLine(plot.bottomLeft(), plot.bottomRight());
        // With 4 entries on a width of 800 each slot is 200 and each column 124, which leaves 38
        // free on either side.
        const double s = plot.width() / n, c = 0.62 * s;
        for (int i = 0; i < n; ++i) {
            // A negative value gets no height but still shows its number. With a plot of 300 and a
            // maximum of 50, 25 stands 150 high.
            const double h = plot.height() * std::max(v[i], 0.0) / maxV;
            const QRectF col(plot.left() + i * s + (s - c) / 2, plot.bottom() - h, c, h);
            const QColor color = chartItemColor(o, items, i);
            QLinearGradient grad(col.topLeft(), col.bottomLeft());
            grad.setColorAt(0, color.lighter(118));
            grad.setColorAt(1, color.darker(125));
            p->setPen(Qt::NoPen);
            p->setBrush(grad);
            const double rad = std::min(o.corner, c / 2);
            p->drawRoundedRect(col, rad, rad);
            text(p, QRectF(col.left() - 0.2 * s, col.top() - hv, 0.4 * s + c, hv), Qt::AlignHCenter | Qt::AlignBottom,
                 chartNumberText(v[i], unit), f.value, o.ink);
            text(p, QRectF(plot.left() + i * s, plot.bottom() + 4, s, hl), Qt::AlignHCenter | Qt::AlignTop,
                 items[i].label, f.label, alpha(o.ink, 220));
        }
        break;
    }
    case CgChartKind::Bars: {
        const double G = vm.horizontalAdvance(chartNumberText(maxV, unit));
        // Labels take the left 0.28 and the widest expected number its room at the right: width
        // 1000, size 40 and a number of 100 leave 1000 - 280 - 120 = 600 for the bars.
        const double L = W - 0.28 * W - (G + 0.5 * l);
        const double rh = H / n, b = 0.62 * rh;
        const double rad = std::min(o.corner, b / 2);
        for (int i = 0; i < n; ++i) {
            const double mid = r.top() + rh * (i + 0.5);
            const double x0 = r.left() + 0.28 * W;
            // The texts of the row before have left a pen that would outline this row's bars.
            p->setPen(Qt::NoPen);
            p->setBrush(alpha(o.ink, 22));
            p->drawRoundedRect(QRectF(x0, mid - b / 2, L, b), rad, rad);
            const double len = std::max(v[i], 0.0) * L / maxV;
            const QColor color = chartItemColor(o, items, i);
            QLinearGradient grad(x0, 0, x0 + len, 0);
            grad.setColorAt(0, color.darker(120));
            grad.setColorAt(1, color.lighter(115));
            p->setBrush(grad);
            p->drawRoundedRect(QRectF(x0, mid - b / 2, len, b), rad, rad);
            text(p, QRectF(r.left(), r.top() + rh * i, 0.28 * W - 0.4 * l, rh), Qt::AlignRight | Qt::AlignVCenter,
                 items[i].label, f.label, o.ink);
            text(p, QRectF(x0 + len + 0.3 * l, r.top() + rh * i, W, rh), Qt::AlignLeft | Qt::AlignVCenter,
                 chartNumberText(v[i], unit), f.value, o.ink);
        }
        break;
    }
    case CgChartKind::Line:
    case CgChartKind::Area: {
        const double hl = 1.3 * lm.height();
        const QRectF plot(r.left() + 0.4 * l, r.top() + 1.2 * l, W - 0.8 * l, H - hl - 1.2 * l);
        p->setPen(QPen(alpha(o.ink, 40), 1.5));
        for (int k = 0; k <= 4; ++k) {
            const double y = plot.bottom() - k * plot.height() / 4;
            p->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        // Zero is always in the range, and as maxV is above 0 the divisor below is too. For values
        // from -10 to 30 the range is 40 and zero lies a quarter of the way up.
        double minV = 0;
        for (const CgChartItem &it : items)
            minV = std::min(minV, it.value);
        QPolygonF pts;
        for (int i = 0; i < n; ++i) {
            // A single point goes to the middle, which also avoids dividing by n - 1 = 0.
            const double x = n == 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1);
            pts << QPointF(x, plot.bottom() - (v[i] - minV) * plot.height() / (maxV - minV));
        }
        p->save();
        // The clip opens from left to right. Its margin of one size keeps numbers and dots at the
        // edges whole, and intersecting keeps a clip the caller has set. It is lifted before the
        // labels, which show from the start.
        p->setClipRect(QRectF(r.left() - l, r.top() - l, (W + 2 * l) * g, H + 2 * l), Qt::IntersectClip);
        if (kind == CgChartKind::Area) {
            QPolygonF area = pts;
            // Closes the shape along the plot's bottom, which stands for the lowest value or for
            // zero if none is negative.
            area << QPointF(pts.last().x(), plot.bottom()) << QPointF(pts.first().x(), plot.bottom());
            QLinearGradient grad(plot.topLeft(), plot.bottomLeft());
            grad.setColorAt(0, alpha(o.fill, 170));
            grad.setColorAt(1, alpha(o.fill, 20));
            p->setPen(Qt::NoPen);
            p->setBrush(grad);
            p->drawPolygon(area);
        }
        p->setPen(QPen(o.fill, std::max(0.12 * l, 3.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(pts);
        for (int i = 0; i < n; ++i) {
            p->setPen(QPen(o.ink, std::max(0.06 * l, 2.0)));
            p->setBrush(o.fill);
            p->drawEllipse(pts[i], 0.16 * l, 0.16 * l);
            text(p, QRectF(pts[i].x() - 3 * l, pts[i].y() - 1.15 * l, 6 * l, l), Qt::AlignHCenter | Qt::AlignBottom,
                 chartNumberText(v[i], unit), f.label, o.ink);
        }
        p->restore();
        const double bw = plot.width() / std::max(n - 1, 1);
        for (int i = 0; i < n; ++i)
            text(p, QRectF(pts[i].x() - bw / 2, plot.bottom() + 4, bw, hl), Qt::AlignHCenter | Qt::AlignTop,
                 items[i].label, f.label, alpha(o.ink, 220));
        break;
    }
    case CgChartKind::Pie:
    case CgChartKind::Ring: {
        // The circle takes at most half the width, so the right half stays free for the legend.
        const double d = std::min(W / 2, H);
        const QRectF sq(r.left(), r.center().y() - d / 2, d, d);
        // The angles divide by the moving sum, so slices keep true proportions while the values
        // change; the shares in the legend divide by the final total.
        double sum = 0, total = 0;
        for (int i = 0; i < n; ++i) {
            sum += std::max(v[i], 0.0);
            total += std::max(items[i].value, 0.0);
        }
        if (total <= 0)
            total = 1;
        // Qt counts in sixteenths of a degree, counterclockwise from three o'clock. Starting at 90
        // * 16 and going negative runs clockwise from the top: 25 of 100 gives -1440, a quarter.
        int start = 90 * 16;
        for (int i = 0; i < n; ++i) {
            const int span = -int(std::lround(std::max(v[i], 0.0) * 360 * g / std::max(sum, 1e-9) * 16));
            const QColor color = chartItemColor(o, items, i);
            if (kind == CgChartKind::Pie) {
                p->setPen(o.strokeW > 0 ? QPen(o.stroke, o.strokeW) : QPen(Qt::NoPen));
                p->setBrush(color);
                p->drawPie(sq, start, span);
            } else {
                // The pen is 0.2 of the diameter wide and lies half on each side of its path, so
                // the path is drawn in by 0.1 to stay inside the square. Flat ends keep
                // neighbouring arcs from overlapping.
                p->setPen(QPen(color, 0.2 * d, Qt::SolidLine, Qt::FlatCap));
                p->setBrush(Qt::NoBrush);
                p->drawArc(sq.adjusted(0.1 * d, 0.1 * d, -0.1 * d, -0.1 * d), start, span);
            }
            // Adding the rounded span, not the exact one, makes each slice begin just where the
            // last one ended.
            start += span;
        }
        if (kind == CgChartKind::Ring)
            text(p, QRectF(sq.center().x() - 0.3 * d, sq.center().y() - 0.3 * d, 0.6 * d, 0.6 * d), Qt::AlignCenter,
                 chartNumberText(v[0], unit), f.value, o.ink);
        // Rows shrink when there are many, so the legend is never higher than the circle: size 40,
        // diameter 300 and 10 entries give min(64, 30) = 30.
        const double h = std::min(1.6 * l, d / n);
        const double blockTop = sq.center().y() - h * n / 2;
        for (int i = 0; i < n; ++i) {
            p->setPen(Qt::NoPen);
            p->setBrush(chartItemColor(o, items, i));
            p->drawRoundedRect(QRectF(sq.right() + 0.8 * l, blockTop + i * h + 0.25 * h, 0.5 * h, 0.5 * h), 4, 4);
            const QString share = unit == QStringLiteral("%") ? chartNumberText(v[i], unit)
                                                              : chartShareText(items[i].value, unit, total, g);
            const double x = sq.right() + 0.8 * l + 0.75 * h;
            text(p, QRectF(x, blockTop + i * h, r.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                 items[i].label + QStringLiteral("   ") + share, f.label, o.ink);
        }
        break;
    }
    case CgChartKind::BigNumber: {
        const int h = o.align == 1 ? Qt::AlignHCenter : o.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
        // The number fills the upper 0.68 of the height at up to three times the usual size: size
        // 40 in a height of 150 gives min(120, 93) = 93.
        text(p, QRectF(r.left(), r.top(), W, 0.68 * H), h | Qt::AlignBottom, chartNumberText(v[0], unit),
             resized(f.value, std::min(3 * l, 0.62 * H)), o.fill);
        text(p, QRectF(r.left(), r.top() + 0.7 * H, W, 0.3 * H), h | Qt::AlignTop, items[0].label, f.label, o.ink);
        break;
    }
    case CgChartKind::Progress: {
        // A second entry above 0 is the goal, otherwise it is 100. "Done: 45; Goal: 60" fills 0.75
        // of the circle, or 270 degrees.
        const double goal = n >= 2 && items[1].value > 0 ? items[1].value : 100;
        const double d = std::min(W, H), w = 0.12 * d;
        // Smaller by the pen's width, so the stroke's outer edge just meets the full diameter.
        const QRectF circle(r.center().x() - (d - w) / 2, r.center().y() - (d - w) / 2, d - w, d - w);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(alpha(o.ink, 38), w));
        p->drawEllipse(circle);
        p->setPen(QPen(o.fill, w, Qt::SolidLine, Qt::RoundCap));
        // Past the goal the ring stays closed, while the text below still shows the real value.
        p->drawArc(circle, 90 * 16, -int(std::lround(std::clamp(v[0] / goal, 0.0, 1.0) * 360 * 16)));
        text(p, QRectF(circle.left(), r.center().y() - 0.2 * d, circle.width(), 0.27 * d),
             Qt::AlignHCenter | Qt::AlignBottom, chartProgressText(v[0], unit, goal), resized(f.value, 0.24 * d), o.ink);
        QFont lf = f.label;
        // The label is only ever made smaller to suit the circle, not larger.
        if (lf.pixelSize() > std::lround(0.075 * d))
            lf = resized(lf, 0.075 * d);
        text(p, QRectF(r.center().x() - 0.3 * d, r.center().y() + 0.08 * d, 0.6 * d, 0.2 * d),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, items[0].label, lf, o.ink);
        break;
    }
    case CgChartKind::Facts: {
        const double c = W / n;
        double px = std::min(0.55 * H, 2.2 * l);
        QFont nf = resized(f.value, px);
        // All numbers share one size, cut by 5 percent at a time until the widest fits 0.9 of its
        // column or 8 is reached. Final values are measured, so the size does not change while the
        // numbers count up.
        for (int guard = 0; guard < 200 && px > 8; ++guard) {
            double widest = 0;
            const QFontMetricsF fm(nf);
            for (const CgChartItem &it : items)
                widest = std::max(widest, fm.horizontalAdvance(chartNumberText(it.value, unit)));
            if (widest <= 0.9 * c)
                break;
            px = std::max(8.0, px * 0.95);
            nf = resized(f.value, px);
        }
        for (int i = 0; i < n; ++i) {
            const double x = r.left() + c * i;
            if (i > 0) {
                p->setPen(QPen(alpha(o.ink, 50), 2));
                p->drawLine(QPointF(x, r.top() + 0.12 * H), QPointF(x, r.top() + 0.88 * H));
            }
            // Each column starts 180 ms after the one to its left and takes 700 ms to fade in and
            // rise; the dividing lines stand from the start.
            const double a = ease((t - 150 - 180 * i) / 700.0);
            p->save();
            p->setOpacity(p->opacity() * a);
            p->translate(0, (1 - a) * 0.6 * l);
            text(p, QRectF(x, r.top(), c, 0.6 * H), Qt::AlignHCenter | Qt::AlignBottom, chartNumberText(v[i], unit), nf,
                 items[i].color.isValid() ? items[i].color : o.fill);
            text(p, QRectF(x + 0.06 * c, r.top() + 0.62 * H, 0.88 * c, 0.38 * H),
                 Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, items[i].label, f.label, o.ink);
            p->restore();
        }
        break;
    }
    // Both have returned before the switch and are listed so that it names these kinds too.
    case CgChartKind::Timeline:
    case CgChartKind::Comparison:
        break;
    }
    p->restore();
}
