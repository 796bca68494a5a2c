// Countdown leader, commercial slate, colour bars and placeholder: the
// technical full-frame kinds, none of which fades.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QCoreApplication>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Paints four full-frame graphics without any opacity ramp, each covering the previous content
// with its own ground first. Three of them show a number derived from c.remaining through
// wholeSecondsLeft, and two turn the fraction of the current second into an angle. The bars depend
// on no time at all. This constant is the slack for comparing times in seconds, so that rounding
// noise cannot shift a switch by a frame or a digit by one.
constexpr double kTiny = 1e-9;

// Indexed from 0 to 7, left to right, by paintColourBars, so the number of entries must match the
// eight divisions in colourBarEdge.
const QColor kBars[] = {
    {255, 255, 255}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0}, {191, 0, 191}, {191, 0, 0}, {0, 0, 191}, {0, 0, 0},
};

// Rounds up, so a digit stays for the full second it announces: 2.3 gives 3. The small subtraction
// keeps 3.0000000001 at 3 instead of jumping to 4.
qint64 wholeSecondsLeft(double remaining)
{
    return qint64(std::ceil(remaining - kTiny));
}

} // namespace

// Edge i in pixels for i from 0 to 8. The right edge of one bar is the same call as the left edge
// of the next, so rounding can open neither gap nor overlap. At width 1366 edges 1 and 2 are 171
// and 342, making bars of 171 pixels, and edge 8 is 1366.
int colourBarEdge(int i, double width)
{
    return int(std::lround(i * width / 8));
}

void paintCountdownLeader(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const QRectF all(0, 0, c.width, c.height);
    // Black starts one frame after the two-second mark: at 25 fps from 1.96 s left. This test has
    // to precede the next one, whose condition is also true for these times.
    if (c.remaining <= 2 - 1.0 / c.fps + kTiny) {
        p.fillRect(all, Qt::black);
        return;
    }
    // Only the frame at two seconds left gets here, which makes the "2" a flash of a single frame.
    if (c.remaining <= 2.000000001) {
        p.fillRect(all, broadcastPaper);
        c.textInRect(all, Qt::AlignCenter, QStringLiteral("2"), 420, 900, Qt::black, false);
        return;
    }
    p.fillRect(all, QColor(70, 70, 74));
    const qint64 n = wholeSecondsLeft(c.remaining);
    const QPointF centre(c.width / 2, c.height / 2);
    const double r = 0.36 * c.height;
    const QRectF disc(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 116));
    // Qt measures these angles in sixteenths of a degree: 1440 is twelve o'clock, 5760 a full
    // turn, and a negative span runs clockwise. With 4.25 s left n is 5, so the wedge is 0.75 of a
    // turn; on a whole second it is empty and starts again.
    p.drawPie(disc, 1440, int(-(double(n) - c.remaining) * 5760));
    // With the wedge's brush still set, the circles would be filled and hide the sweep.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(broadcastPaper, 6 * s));
    p.drawEllipse(centre, r, r);
    p.drawEllipse(centre, 0.86 * r, 0.86 * r);
    QColor cross = broadcastPaper;
    cross.setAlphaF(0.7f);
    p.setPen(QPen(cross, 3 * s));
    p.drawLine(QPointF(0, centre.y()), QPointF(c.width, centre.y()));
    p.drawLine(QPointF(centre.x(), 0), QPointF(centre.x(), c.height));
    c.textInRect(all, Qt::AlignCenter, QString::number(n), 420, 900, broadcastPaper, false);
    if (!c.line(1).isEmpty())
        c.textInRect(QRectF(c.safe.left(), c.safe.top(), c.safe.width(), 60 * s), Qt::AlignLeft | Qt::AlignTop,
                     c.line(1), 40, 700, c.accent, true);
}

void paintCommercialSlate(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    QLinearGradient g(0, 0, 0, c.height);
    g.setColorAt(0, QColor(36, 38, 46));
    g.setColorAt(1, QColor(14, 15, 19));
    p.fillRect(QRectF(0, 0, c.width, c.height), g);
    p.fillRect(QRectF(c.safe.left(), c.safe.top(), c.safe.width(), 8 * s), c.accent);
    // The rows take 66% of the safe width and the clock 30% at the right, so the two cannot touch.
    const QRectF area(c.safe.left(), c.safe.top() + 40 * s, 0.66 * c.safe.width(), c.safe.height() - 80 * s);
    const int n = int(c.lines.size());
    // Rows shrink to fit when there are many and stop growing at 110 units when there are few. The
    // std::max avoids dividing by zero when there are no lines.
    const double h = std::min(area.height() / std::max(1, n), 110 * s);
    for (int i = 0; i < n; ++i) {
        const QString line = c.lines.at(i).trimmed();
        const int colon = line.indexOf(QLatin1Char(':'));
        QString label;
        QString value = line;
        // Splits at the first colon only, so "Length: 0:30" gives "Length" and "0:30". A line
        // without a colon, or one starting with it, is shown whole as the value with no label.
        if (colon > 0) {
            label = line.left(colon).trimmed();
            value = line.mid(colon + 1).trimmed();
        }
        const QRectF row(area.left(), area.top() + i * h, area.width(), h);
        p.fillRect(QRectF(row.left(), row.bottom() - s, row.width(), s), QColor(255, 255, 255, 40));
        c.textInRect(QRectF(row.left(), row.top(), 0.32 * row.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                     label.toUpper(), 30, 700, c.accent, true);
        // The first row is set larger and heavier, as the title of the slate.
        c.textInRect(QRectF(row.left() + 0.33 * row.width(), row.top(), 0.67 * row.width(), h),
                     Qt::AlignLeft | Qt::AlignVCenter, value, i == 0 ? 58 : 44, i == 0 ? 900 : 600, broadcastPaper,
                     true);
    }
    const double side = 0.3 * c.safe.width();
    const QRectF clock(c.safe.right() - side, c.safe.center().y() - side / 2, side, side);
    const qint64 n2 = wholeSecondsLeft(c.remaining);
    p.setPen(QPen(c.accent, 8 * s));
    p.setBrush(Qt::NoBrush);
    // The reverse of the leader's wedge: the arc shows what is left of the current second. With
    // 4.25 s left it spans a quarter turn, and on a whole second it is full again.
    p.drawArc(clock.adjusted(20 * s, 20 * s, -20 * s, -20 * s), 1440, int(-(1 - (double(n2) - c.remaining)) * 5760));
    c.textInRect(clock, Qt::AlignCenter, QString::number(n2), 220, 900, broadcastPaper, false);
}

void paintColourBars(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double barsHeight = 0.75 * c.height;
    // Whole-pixel edges, so the bars tile without antialiased seams.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 8; ++i) {
        const int x0 = colourBarEdge(i, c.width);
        const int x1 = colourBarEdge(i + 1, c.width);
        p.fillRect(QRectF(x0, 0, x1 - x0, barsHeight), kBars[i]);
    }
    p.fillRect(QRectF(0, barsHeight, c.width, c.height - barsHeight), Qt::black);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Blank lines are left out so that no stray separators appear in the joined text. If nothing
    // remains, the lower quarter stays plain black.
    QStringList ident;
    for (const QString &line : c.lines)
        if (!line.trimmed().isEmpty())
            ident.append(line.trimmed());
    if (!ident.isEmpty())
        c.textInRect(QRectF(c.safe.left(), barsHeight, c.safe.width(), 0.25 * c.height), Qt::AlignCenter,
                     ident.join(QStringLiteral("   \u00b7   ")), 54, 700, broadcastPaper, true);
    Q_UNUSED(s)
}

void paintPlaceholder(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    // The striped ground is the same on every frame of a size.
    const auto ground = [&c, s](QPainter &p) {
        p.fillRect(QRectF(0, 0, c.width, c.height), QColor(34, 36, 42));
        p.save();
        p.setPen(QPen(QColor(255, 255, 255, 14), 18 * s));
        // Stripes run at 45 degrees from the bottom edge up to the right. Starting at -height
        // makes the first one end in the top left corner, so the left side is covered as well.
        for (double x = -c.height; x < c.width; x += 90 * s)
            p.drawLine(QPointF(x, c.height), QPointF(x + c.height, 0));
        p.restore();
    };
    QColor frame = c.accent;
    frame.setAlphaF(float(frame.alphaF() * 0.8));
    // Ground and dashed frame go together in one lambda, since the frame must land on top of the
    // ground whichever thread paints them. The key spells the scale with 17 significant digits,
    // enough to tell any two doubles apart, because stripe width and spacing depend on it.
    const auto shapes = [&c, s, &ground, &frame](QPainter &p) {
        if (!BroadcastCtx::keptBackdrop(p, QStringLiteral("placeholder %1").arg(s, 0, 'g', 17), ground))
            ground(p);
        p.setPen(QPen(frame, 4 * s, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(c.safe);
    };
    if (!c.onPoolThread(shapes))
        shapes(p);
    QString tag = QCoreApplication::translate("editor::Broadcast", "PLACEHOLDER");
    if (!c.line(2).isEmpty())
        tag += QStringLiteral("  \u00b7  ") + c.line(2);
    const double inner = c.safe.width() - 60 * s;
    c.textInRect(QRectF(c.safe.left() + 30 * s, c.safe.top() + 20 * s, inner, 50 * s), Qt::AlignLeft | Qt::AlignVCenter,
                 tag, 36, 700, c.accent, true);
    c.textInRect(QRectF(c.safe.left() + 30 * s, 0.36 * c.height, inner, 0.2 * c.height), Qt::AlignCenter, c.line(1),
                 110, 900, broadcastPaper, true);
    if (!c.line(3).isEmpty())
        c.textInRect(QRectF(c.safe.left() + 30 * s, 0.57 * c.height, inner, 0.08 * c.height), Qt::AlignCenter,
                     c.line(3), 40, 400, QColor(200, 200, 205), true);
    // Counts down in minutes and padded seconds: 75.2 s left rounds up to 76 and reads "1:16".
    const qint64 n = wholeSecondsLeft(c.remaining);
    c.textInRect(QRectF(c.safe.left() + 30 * s, c.safe.bottom() - 90 * s, inner, 70 * s),
                 Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("%1:%2").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0')), 60, 700, broadcastPaper,
                 false);
}

} // namespace editor
