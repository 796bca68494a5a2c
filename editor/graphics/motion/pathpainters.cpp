// Path animation: lines, dots, arrows and words travelling along paths.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QColor at(const QColor &colour, double a)
{
    return fadeColour(colour, a);
}

QColor white(double a)
{
    return fadeColour(Qt::white, a);
}

double S(double x)
{
    return smoothStep(0, 1, x);
}

// Rounding down rather than towards zero keeps the result between 0 and 1 for negative input too:
// -0.006 becomes 0.994, where std::fmod would return -0.006.
double frac(double x)
{
    return x - std::floor(x);
}

QPen plainPen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void stroke(QPainter &p, const QPainterPath &path, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void disc(QPainter &p, const QColor &colour, double r, QPointF centre)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, r, r);
}

// The first fraction of the path, drawn with the pen's own shape.
void reveal(QPainter &p, const QPainterPath &path, QPen pen, double fraction)
{
    const double length = path.length();
    const double w = pen.widthF() > 0 ? pen.widthF() : 1.0;
    // One dash covers the revealed share, and the gap after it is as long as the whole path, so no
    // second dash can begin. Qt counts dashes in pen widths: a length of 700, width 7 and fraction
    // 0.25 give 25 widths drawn and 100 skipped. The floor of 0.01 keeps both entries above zero,
    // so at fraction 0 a round cap still leaves a dot.
    pen.setDashPattern({std::max(length * clamp01(fraction) / w, 0.01), std::max(length / w, 0.01)});
    stroke(p, path, pen);
}

// On curves QPainterPath's percent follows the Bézier parameter, not the distance covered. Going
// through the length lets a point move evenly along the path when its fraction grows evenly.
double percentAt(const QPainterPath &path, double fraction)
{
    return percentAtLength(path, lengthOf(path) * clamp01(fraction));
}

QPointF pointAt(const QPainterPath &path, double fraction)
{
    return path.pointAtPercent(percentAt(path, fraction));
}

// Labels are numbered from 1 while the clip's lines count from 0. A missing or empty line draws
// nothing, so painters can ask for labels the clip does not supply.
void label(Ctx &c, int i, double size, QPointF centre, const QColor &colour)
{
    const QString text = c.line(i - 1, QString());
    if (!text.isEmpty())
        fillText(*c.painter, text, c.typeFont(size * c.height, true), centre, colour);
}

// Discs from the tail to the head, each lagging `lag(n)` behind the head.
template <typename Fraction>
void comet(Ctx &c, const QPainterPath &path, int N, Fraction fraction, const QColor &trail, double a, double b)
{
    for (int n = N; n >= 0; --n) {
        // k is 0 at the end of the tail and 1 at the head, and drives both opacity and size. With
        // N = 40, a = 10 and b = 3, disc 40 has radius 3, disc 20 radius 8 at half strength, and
        // the head is white with radius 13, all times the scale.
        const double k = 1 - double(n) / N;
        disc(*c.painter, at(n > 0 ? trail : QColor(Qt::white), k), (k * a + b) * c.scale, pointAt(path, fraction(n)));
    }
}

QPainterPath polyline(const QPolygonF &points)
{
    QPainterPath path;
    path.addPolygon(points);
    return path;
}

QPainterPath baseRoute(const Ctx &c)
{
    QPainterPath r;
    r.moveTo(0.1 * c.width, 0.7 * c.height);
    r.cubicTo(QPointF(0.3 * c.width, 0.1 * c.height), QPointF(0.55 * c.width, 0.95 * c.height),
              QPointF(0.9 * c.width, 0.3 * c.height));
    return r;
}

// Movement starts at time 0.2 and ends at 2.4; at 1.3 the result is 0.5. Several painters time
// their closing effects by the clock around that 2.4, so a change here has to be carried over to
// them.
double travel(const Ctx &c)
{
    return easeInOutCubic((c.t - 0.2) / 2.2);
}

void routeLine(Ctx &c, const QPainterPath &R, double p)
{
    QPainter &g = *c.painter;
    const double s = c.scale;
    QPen ghost = plainPen(white(0.3), 3 * s);
    ghost.setStyle(Qt::DashLine);
    stroke(g, R, ghost);
    QPen route = plainPen(c.colour, 7 * s);
    route.setCapStyle(Qt::RoundCap);
    reveal(g, R, route, p);
    const QPointF q = pointAt(R, p);
    disc(g, at(c.colour, 0.35), (12 + 8 * std::sin(6 * c.t)) * 1.8 * s, q);
    disc(g, Qt::white, 9 * s, q);
    label(c, 1, 0.035, R.pointAtPercent(0) + QPointF(0, 0.06 * c.height), Qt::white);
    if (p >= 0.999) {
        const double u = easeOutBack(2 * (c.t - 2.4));
        const QPointF end = R.pointAtPercent(1);
        disc(g, c.colour, 0.025 * c.height * u, end - QPointF(0, 0.05 * c.height * u));
        label(c, 2, 0.035, end + QPointF(0, 0.05 * c.height), white(u));
    }
}

void comet1(Ctx &c)
{
    QPainterPath path;
    path.addEllipse(c.centre, 0.38 * c.width, 0.3 * c.height);
    const double phi = frac(c.t / 2.6);
    // The trail spans 40 * 0.006 = 0.24 of the ellipse. Early in each lap phi is smaller than the
    // lag, and frac() carries those discs back to the end of the closed curve.
    comet(
        c, path, 40, [phi](int n) { return frac(phi - 0.006 * n); }, c.colour, 10, 3);
    label(c, 1, 0.07, c.centre, white(S((c.t - 0.4) / 0.6)));
}

void signature(Ctx &c, double p)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height;
    QPolygonF pts;
    pts.reserve(261);
    for (int k = 0; k <= 260; ++k) {
        // x keeps moving right: its slope over u is 0.76 + 0.66 cos(22 u), which never drops below
        // 0.1. The writing sways without turning back on itself.
        const double u = k / 260.0;
        pts.append(QPointF((0.12 + 0.76 * u) * W + 0.03 * W * std::sin(22 * u),
                           c.cy() + 0.1 * H * std::sin(9 * u) + 0.06 * H * std::cos(22 * u)));
    }
    reveal(g, polyline(pts), QPen(QBrush(Qt::white), 6 * c.scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), p);
    const double e = easeOutCubic((c.t - 2.2) / 0.6);
    g.setPen(plainPen(c.colour, 4 * c.scale));
    g.drawLine(QPointF(0.15 * W, 0.78 * H), QPointF(0.15 * W + 0.7 * W * e, 0.78 * H));
    const QString text = c.line(0, QString());
    if (!text.isEmpty())
        fillText(g, text, c.typeFont(0.035 * H, false), QPointF(c.cx(), 0.85 * H), white(S(2 * (c.t - 2.4))));
}

void orbits(Ctx &c)
{
    QPainter &g = *c.painter;
    const double s = c.scale;
    const double grow = easeOutCubic(c.t / 0.8);
    for (int k = 0; k < 3; ++k) {
        const double rx = (0.2 + 0.09 * k) * c.width;
        const double ry = (0.12 + 0.07 * k) * c.height;
        g.setPen(plainPen(white(0.22), 2 * s));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(c.centre, rx * grow, ry * grow);
        const double theta = (1.6 - 0.4 * k) * c.t + 2 * k;
        disc(g, k == 1 ? QColor(Qt::white) : c.colour, 12 * s,
             c.centre + QPointF(rx * std::cos(theta), ry * std::sin(theta)));
    }
    disc(g, c.colour, 0.08 * c.height * easeOutBack(c.t / 0.6), c.centre);
    label(c, 1, 0.03, c.centre, Qt::white);
}

void arrow(Ctx &c, const QPainterPath &R, double p)
{
    QPainter &g = *c.painter;
    QPen pen = plainPen(c.colour, 14 * c.scale);
    pen.setCapStyle(Qt::FlatCap);
    reveal(g, R, pen, p);
    const double pct = percentAt(R, p);
    const QPointF q = R.pointAtPercent(pct);
    // Qt gives the angle in degrees, counter-clockwise, while y grows downwards in the picture, so
    // the sign is flipped before cos and sin are applied.
    const double b = -R.angleAtPercent(pct) * M_PI / 180;
    const double r = 0.045 * c.height;
    // The tip lies r ahead of q and the rear corners 2.5 radians to either side, about 0.8 r back
    // and 0.6 r out. The flat-capped shaft ends at q, inside this triangle, so its blunt end stays
    // hidden.
    const QPolygonF head = {q + r * QPointF(std::cos(b), std::sin(b)),
                            q + r * QPointF(std::cos(b + 2.5), std::sin(b + 2.5)),
                            q + r * QPointF(std::cos(b - 2.5), std::sin(b - 2.5))};
    g.setPen(Qt::NoPen);
    g.setBrush(c.colour);
    g.drawPolygon(head);
    label(c, 1, 0.05, QPointF(c.cx(), 0.15 * c.height), white(smoothStep(0.3, 0.8, c.t)));
}

void connectTheDots(Ctx &c)
{
    QPainter &g = *c.painter;
    const double s = c.scale;
    // At least three points keep the divisor n - 1 above zero and give a zigzag even without text;
    // lines after the seventh are not shown.
    const int n = std::clamp(int(c.lines.size()), 3, 7);
    QList<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        pts.append(QPointF((0.12 + 0.76 * i / (n - 1)) * c.width, (0.5 + 0.18 * std::sin(2.1 * i + 0.5)) * c.height));
    }
    // Segment i is drawn while v runs from i to i + 1, which takes half a unit of time: segment 2
    // grows from 1.3 to 1.8.
    const double v = 2 * (c.t - 0.3);
    g.setPen(plainPen(c.colour, 5 * s));
    for (int i = 0; i + 1 < n; ++i) {
        // Segments whose turn has not come are skipped, because a zero-length line with square
        // caps would already leave a mark.
        if (clamp01(v - i) > 0)
            g.drawLine(pts.at(i), pts.at(i) + (pts.at(i + 1) - pts.at(i)) * easeInOutCubic(v - i));
    }
    for (int i = 0; i < n; ++i) {
        const double grow = easeOutBack(v - i + 0.2);
        if (!(grow > 0))
            continue;
        disc(g, Qt::white, 14 * s * grow, pts.at(i));
        disc(g, c.colour, 7 * s * grow, pts.at(i));
        const double dy = (i % 2 == 0 ? -0.055 : 0.055) * c.height;
        label(c, i + 1, 0.028, pts.at(i) + QPointF(0, dy), white(grow));
    }
}

void flight(Ctx &c, double p)
{
    QPainter &g = *c.painter;
    const double s = c.scale, H = c.height;
    const QPointF P(0.12 * c.width, 0.72 * H), Q(0.88 * c.width, 0.6 * H);
    QPainterPath path(P);
    path.quadTo(QPointF(c.cx(), 0.05 * H), Q);
    QPen ghost = plainPen(white(0.35), 3 * s);
    ghost.setStyle(Qt::DashLine);
    stroke(g, path, ghost);
    strokeAlong(g, path, c.colour, 5 * s, p);
    const double pct = percentAt(path, p);
    // The plane is drawn around the origin with its nose towards positive x. Without the restore
    // the end markers and labels would be moved and turned with it.
    g.save();
    g.translate(path.pointAtPercent(pct));
    g.rotate(-path.angleAtPercent(pct));
    const double d = 0.03 * H;
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawPolygon(QPolygonF({QPointF(1.4 * d, 0), QPointF(-d, -0.25 * d), QPointF(-0.2 * d, -1.2 * d),
                             QPointF(-0.5 * d, 0), QPointF(-0.2 * d, 1.2 * d), QPointF(-d, 0.25 * d)}));
    g.restore();
    disc(g, c.colour, 10 * s, P);
    disc(g, c.colour, 10 * s * smoothStep(2.2, 2.5, c.t), Q);
    label(c, 1, 0.035, P + QPointF(0, 0.05 * H), Qt::white);
    label(c, 2, 0.035, Q + QPointF(0, 0.05 * H), white(smoothStep(2.2, 2.6, c.t)));
}

void routeStops(Ctx &c, double p)
{
    QPainter &g = *c.painter;
    const double s = c.scale, W = c.width, H = c.height;
    const QStringList names = c.linesFrom(0, {});
    // Two to six stops are drawn whatever the number of names, so the name lookup below checks the
    // real count separately.
    const int n = std::clamp(int(names.size()), 2, 6);
    QList<QPointF> stops;
    for (int i = 0; i < n; ++i)
        stops.append(QPointF((0.12 + 0.76 * i / (n - 1)) * W, (i % 2 == 0 ? 0.35 : 0.6) * H));
    QPainterPath path(stops.first());
    for (int i = 1; i < n; ++i) {
        const QPointF &a = stops.at(i - 1), &b = stops.at(i);
        // Both control points lie level with their stops, so the curve passes each stop
        // horizontally and neighbouring pieces join without a kink.
        path.cubicTo(QPointF(a.x() + 0.08 * W, a.y()), QPointF(b.x() - 0.08 * W, b.y()), b);
    }
    strokeAlong(g, path, c.colour, 6 * s, p);
    const QFont font = c.typeFont(0.03 * H, true);
    for (int i = 0; i < n; ++i) {
        // The pieces have the same width and mirror each other vertically, hence equal length, so
        // i / (n - 1) is also the stop's share of the path. With five stops, stop 2 is reached at
        // p = 0.5.
        const double share = double(i) / (n - 1);
        if (share > p + 0.001)
            continue;
        const double grow = easeOutBack((p - share) * 6 + 1);
        disc(g, Qt::white, 13 * s * grow, stops.at(i));
        disc(g, c.colour, 6 * s * grow, stops.at(i));
        if (i < names.size())
            fillText(g, names.at(i), font, stops.at(i) + QPointF(0, (i % 2 == 0 ? -0.055 : 0.055) * H), white(grow));
    }
}

void spiral(Ctx &c, double p)
{
    QPolygonF pts;
    pts.reserve(401);
    for (int k = 0; k <= 400; ++k) {
        const double r = 0.4 * c.height * k / 400;
        pts.append(c.centre + QPointF(r * std::cos(0.06 * k), r * std::sin(0.06 * k)));
    }
    const QPainterPath path = polyline(pts);
    strokeAlong(*c.painter, path, c.colour, 5 * c.scale, p);
    disc(*c.painter, Qt::white, 9 * c.scale, pointAt(path, p));
    label(c, 1, 0.05, QPointF(c.cx(), 0.92 * c.height), white(smoothStep(2, 2.5, c.t)));
}

void infinity(Ctx &c)
{
    QPolygonF pts;
    pts.reserve(201);
    for (int k = 0; k <= 200; ++k) {
        const double th = 2 * M_PI * k / 200;
        pts.append(QPointF(c.cx() + 0.32 * c.width * std::cos(th), c.cy() + 0.16 * c.height * std::sin(2 * th)));
    }
    const QPainterPath path = polyline(pts);
    stroke(*c.painter, path, plainPen(at(c.colour, 0.3 * easeOutCubic(c.t / 0.8)), 10 * c.scale));
    const double t = c.t;
    // Adding ten whole laps leaves the remainder unchanged but keeps the fmod argument positive.
    // At t = 0 the last disc has -0.12, which becomes 9.88 and so 0.88.
    comet(
        c, path, 30, [t](int n) { return std::fmod(t / 3 - 0.004 * n + 10, 1.0); }, c.colour.lighter(130), 8, 4);
    label(c, 1, 0.05, QPointF(c.cx(), 0.86 * c.height), white(S(2 * (c.t - 0.5))));
}

void pulseLine(Ctx &c)
{
    const double shift = std::fmod(0.35 * c.t, 1.0);
    QPolygonF pts;
    pts.reserve(301);
    for (int k = 0; k <= 300; ++k) {
        // d is the position inside one beat, and a beat covers 0.33 of the width. As shift grows,
        // the beats slide to the left.
        const double d = std::fmod(k / 300.0 + shift, 0.33) / 0.33;
        // e is a share of the height, negative upwards: a small step, a sharp peak at d = 0.48,
        // then a dip at 0.53. At d = 0.47 the peak branch gives -0.32 * (1 - 0.5) = -0.16.
        double e = 0;
        if (d > 0.4 && d < 0.46)
            e = -0.06;
        else if (d >= 0.46 && d < 0.5)
            e = -0.32 * (1 - std::abs(d - 0.48) / 0.02);
        else if (d >= 0.5 && d < 0.56)
            e = 0.18 * (1 - std::abs(d - 0.53) / 0.03);
        pts.append(QPointF(c.width * k / 300, c.cy() + e * c.height));
    }
    const QPainterPath path = polyline(pts);
    stroke(*c.painter, path, plainPen(at(c.colour, 0.3), 12 * c.scale));
    strokeAlong(*c.painter, path, c.colour, 4 * c.scale, c.t / 1.5);
    label(c, 1, 0.05, QPointF(c.cx(), 0.82 * c.height), white(smoothStep(0.8, 1.3, c.t)));
}

void writeOn(Ctx &c)
{
    const QString text = c.line(0, QStringLiteral("JORV"));
    // Counting at least three letters limits the size of very short words and avoids dividing by
    // zero. At 1920 by 1080 the height cap of 194.4 holds up to 14 letters; 15 letters give 1.5 *
    // 1920 / 15 = 192.
    const double m = std::max(double(text.size()), 3.0);
    const QFont font = c.typeFont(std::min(1.5 * c.width / m, 0.18 * c.height), false);
    const QPainterPath outline = textPath(text, font, c.centre);
    // The outline is complete at time 2, while the fill fades in from 1.8 to 2.4, so the two
    // overlap. The fill goes on last and covers the inner half of the stroke.
    strokeAlong(*c.painter, outline, Qt::white, 3 * c.scale, easeInOutCubic(0.5 * c.t));
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(at(c.colour, smoothStep(1.8, 2.4, c.t)));
    c.painter->drawPath(outline);
}

void marchingAnts(Ctx &c)
{
    const double g = easeOutCubic(c.t / 0.6);
    QPen pen = plainPen(c.colour, 4 * c.scale);
    pen.setDashPattern({4, 3});
    // Dashes and offset are both counted in pen widths. The pattern is 7 long, so -12 per unit of
    // time moves the dashes forward by 12 / 7 patterns, however wide the pen is.
    pen.setDashOffset(-12 * c.t);
    c.painter->setPen(pen);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(
        QRectF(c.cx() - 0.25 * c.width * g, c.cy() - 0.18 * c.height, 0.5 * c.width * g, 0.36 * c.height));
    label(c, 1, 0.06, c.centre, white(smoothStep(0.4, 0.8, c.t)));
}

void circuit(Ctx &c, const QColor &A)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height, s = c.scale;
    for (int i = 0; i < 8; ++i) {
        const double y0 = (0.1 + 0.8 * hash01(3.1 * i)) * H;
        const double run = (0.2 + 0.25 * hash01(5.7 * i)) * W;
        // i - 3.5 centres the eight ends: they stay within 0.07 of the height from the middle,
        // inside the chip's half height of 0.1.
        const double y1 = c.cy() + (i - 3.5) * 0.02 * H;
        const double dx = 0.6 * std::abs(y1 - y0);
        QPolygonF pts;
        // Even traces enter from the left, odd ones mirror them from the right. They stop 0.12 of
        // the width from the centre, which is the edge of the full-size chip.
        if (i % 2 == 0)
            pts = {QPointF(0, y0), QPointF(run, y0), QPointF(run + dx, y1), QPointF(c.cx() - 0.12 * W, y1)};
        else
            pts = {QPointF(W, y0), QPointF(W - run, y0), QPointF(W - run - dx, y1), QPointF(c.cx() + 0.12 * W, y1)};
        strokeAlong(g, polyline(pts), i % 3 == 0 ? A : c.colour, 3 * s, (c.t - 0.12 * i) / 1.2);
        if (c.t - 0.12 * i > 1.2)
            disc(g, Qt::white, 5 * s, pts.last());
    }
    const double chip = easeOutBack(2 * (c.t - 1.2));
    if (chip > 0) {
        const QSizeF size(0.24 * W * chip, 0.2 * H * chip);
        g.setPen(plainPen(c.colour, 3 * s));
        g.setBrush(QColor(10, 10, 14, 217));
        g.drawRoundedRect(QRectF(c.centre - QPointF(size.width() / 2, size.height() / 2), size), 8 * s, 8 * s);
    }
    label(c, 1, 0.04, c.centre, white(smoothStep(1.4, 1.8, c.t)));
}

void stream(Ctx &c)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height, s = c.scale;
    QPainterPath path(QPointF(0.05 * W, 0.75 * H));
    path.cubicTo(QPointF(0.35 * W, 0.05 * H), QPointF(0.6 * W, 0.95 * H), QPointF(0.95 * W, 0.25 * H));
    stroke(g, path, plainPen(white(0.15), 2 * s));
    // Particles ahead of this front are skipped, so the stream pours in from the start of the path
    // during the first unit of time.
    const double filled = easeOutCubic(c.t);
    for (int e = 0; e < 70; ++e) {
        const double f = std::fmod(e / 70.0 + 0.25 * c.t, 1.0);
        if (f > filled)
            continue;
        // The jitter depends on e, not on time, so a particle keeps its offset while it travels
        // instead of trembling.
        const QPointF jitter((hash01(e) - 0.5) * 14 * s, (hash01(e + 50) - 0.5) * 14 * s);
        disc(g, e % 3 != 0 ? at(c.colour, 0.85) : white(0.85), (2 + 3 * hash01(7 * e)) * s, pointAt(path, f) + jitter);
    }
    label(c, 1, 0.05, QPointF(c.cx(), 0.12 * H), white(S(2 * (c.t - 0.5))));
}

void sineTravellers(Ctx &c, const QColor &A)
{
    for (int i = 0; i < 4; ++i) {
        QPolygonF pts;
        pts.reserve(121);
        for (int j = 0; j <= 120; ++j)
            pts.append(
                QPointF(c.width * j / 120, (0.3 + 0.13 * i) * c.height + 0.04 * c.height * std::sin(0.08 * j + i)));
        const QPainterPath path = polyline(pts);
        stroke(*c.painter, path, plainPen(white(0.18), 2 * c.scale));
        disc(*c.painter, i % 2 == 1 ? A : c.colour, 10 * c.scale,
             pointAt(path, std::fmod((0.15 + 0.05 * i) * c.t + 0.2 * i, 1.0)));
    }
}

void raceLines(Ctx &c)
{
    QPainter &g = *c.painter;
    const double W = c.width, H = c.height, s = c.scale;
    const QStringList lanes = c.linesFrom(0, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const qsizetype n = lanes.size();
    const QFont font = c.typeFont(0.03 * H, true);
    const double progress = clamp01((c.t - 0.3) / 2.5);
    // Only the lanes that reach into the picture: a long text costs no more than what shows.
    const double reach = 0.04 * H + 7 * s;
    const double spacing = 0.1 * H;
    const double top = c.cy() - (n - 1) / 2.0 * spacing;
    // With height 1000, centre 500, scale 1 and 100 lanes, top is -4450 and reach 47, so first is
    // 44 and last 56. Clamping to 0 and n keeps the indices valid and leaves nothing to draw for
    // an empty list.
    const qsizetype first = std::clamp<qsizetype>(qsizetype(std::floor((-reach - top) / spacing)), 0, n);
    const qsizetype last = std::clamp<qsizetype>(qsizetype(std::ceil((H + reach - top) / spacing)) + 1, 0, n);
    for (qsizetype i = first; i < last; ++i) {
        const double y = top + double(i) * spacing;
        g.setPen(plainPen(white(0.15), 2 * s));
        g.drawLine(QPointF(0.18 * W, y), QPointF(0.9 * W, y));
        // A lane's factor lies between 0.7 and 1, so lanes differ in pace and in where they
        // finish: 0.7 ends at 0.892 of the track, 1 at its full length.
        const double v = easeInOutCubic((0.7 + 0.3 * hash01(3.3 * double(i))) * progress);
        QPen bar = plainPen(vividHue(c.colour, int((40 * i) % 360)), 7 * s);
        bar.setCapStyle(Qt::RoundCap);
        g.setPen(bar);
        g.drawLine(QPointF(0.18 * W, y), QPointF(0.18 * W + 0.7 * W * v, y));
        // Right-aligned in (0.02 W, y - 0.04 H, 0.14 W, 0.08 H), centred on y.
        const QString &name = lanes.at(i);
        fillText(g, name, font, QPointF(0.16 * W - textWidth(name, font) / 2, y), Qt::white);
    }
}

void starPath(Ctx &c)
{
    QPainterPath path;
    path.addPolygon(rotatePolygon(starPolygon(5, 0, 0.42), c.centre, 0.35 * c.height, 0));
    // Closing the outline makes a lap end where it began, so the comet's wrap from 1 to 0 does not
    // show as a jump.
    path.closeSubpath();
    stroke(*c.painter, path, plainPen(at(c.colour, 0.3), 3 * c.scale));
    const double t = c.t;
    comet(
        c, path, 24, [t](int n) { return std::fmod(t / 3 - 0.005 * n + 10, 1.0); }, c.colour, 8, 3);
    label(c, 1, 0.04, c.centre, Qt::white);
}

void scribble(Ctx &c)
{
    const double H = c.height;
    const QString text = c.line(0, QStringLiteral("JORV"));
    const QFont font = c.typeFont(0.1 * H, true);
    fillText(*c.painter, text, font, QPointF(c.cx(), c.cy() - 0.04 * H), white(smoothStep(0, 0.5, c.t)));
    const double w = textWidth(text, font);
    const double y0 = c.cy() + 0.05 * H;
    QPolygonF pts;
    pts.reserve(81);
    // The first 40 points run left to right under the word, the next 40 come back slightly lower,
    // and the point added after the loop sends one long stroke to the right again. Its sin(72) is
    // the wobble for k = 80.
    for (int k = 0; k < 80; ++k) {
        if (k < 40)
            pts.append(QPointF(c.cx() - w / 2 + w * k / 40, y0 + 0.006 * H * std::sin(0.9 * k)));
        else
            pts.append(QPointF(c.cx() + w / 2 - w * (k - 40) / 40, y0 + 0.015 * H + 0.006 * H * std::sin(0.9 * k)));
    }
    pts.append(QPointF(c.cx() + w / 2, y0 + 0.015 * H + 0.006 * H * std::sin(72.0)));
    strokeAlong(*c.painter, polyline(pts), c.colour, 6 * c.scale, (c.t - 0.4) / 0.9);
}

void boomerang(Ctx &c)
{
    const double W = c.width, H = c.height;
    QPainterPath path(QPointF(0.15 * W, 0.7 * H));
    path.quadTo(QPointF(c.cx(), 0.1 * H), QPointF(0.85 * W, 0.7 * H));
    QPen ghost = plainPen(white(0.2), 2 * c.scale);
    ghost.setStyle(Qt::DashLine);
    stroke(*c.painter, path, ghost);
    const double t = c.t;
    // The head leaves at 0, turns at the far end at time pi / 1.6, about 1.96, and is back at
    // about 3.93. The lag is applied to time rather than position, so the trail bunches up at the
    // turn and follows the head back. The max holds discs at the start until their time comes.
    comet(
        c, path, 20, [t](int n) { return 0.5 - 0.5 * std::cos(1.6 * std::max(t - 0.025 * n, 0.0)); }, c.colour, 9, 3);
    label(c, 1, 0.05, QPointF(c.cx(), 0.85 * H), white(S(2 * (c.t - 0.4))));
}

} // namespace

void drawPath(Ctx &c, int look)
{
    const QPainterPath R = baseRoute(c);
    const double p = travel(c);
    // The default takes look 5 and any number not listed, so an unknown look still draws
    // something.
    switch (look) {
    case 0:
        return routeLine(c, R, p);
    case 1:
        return comet1(c);
    case 2:
        return signature(c, p);
    case 3:
        return orbits(c);
    case 4:
        return arrow(c, R, p);
    default:
        return connectTheDots(c);
    }
}

void drawPathMore(Ctx &c, int look)
{
    const QColor A = vividHue(c.colour, 45);
    const double p = travel(c);
    c.painter->setBrush(Qt::NoBrush);
    // The numbering carries on from drawPath() at 6; numbers without a case of their own end in
    // boomerang().
    switch (look) {
    case 6:
        return flight(c, p);
    case 7:
        return routeStops(c, p);
    case 8:
        return spiral(c, p);
    case 9:
        return infinity(c);
    case 10:
        return pulseLine(c);
    case 11:
        return writeOn(c);
    case 12:
        return marchingAnts(c);
    case 13:
        return circuit(c, A);
    case 14:
        return stream(c);
    case 15:
        return sineTravellers(c, A);
    case 16:
        return raceLines(c);
    case 17:
        return starPath(c);
    case 18:
        return scribble(c);
    default:
        return boomerang(c);
    }
}

} // namespace editor
