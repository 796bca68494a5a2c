// Vector animation: flat icons drawn stroke by stroke, with the first text line under them.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws a flat icon stroke by stroke from the clip time, then the first text line beneath it. Both
// entry points build the same bundle of centre, radius, line scale and time; the second also sets
// a pop-in factor p and an accent colour for its icons, while those of the first see p = 1 and an
// unset accent. The icons share one painter whose pen and brush stay as the last step left them,
// so the order of drawing decides both what covers what and how a shape is painted.
struct Icon
{
    Ctx &c;
    QPainter &g;
    QPointF I;
    double a;
    double s;
    double t;
    double p = 1;
    QColor accent;
};

double B(double x)
{
    return easeOutBack(x);
}

double C(double x)
{
    return easeOutCubic(x);
}

double O(double x)
{
    return easeOutBounce(x);
}

double smooth(double x)
{
    return smoothStep(0, 1, x);
}

QPen pen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap, Qt::PenJoinStyle join = Qt::BevelJoin)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, join);
}

// Leaves the painter without a pen and with this brush: cloudAndRain draws its flat base with
// both, and lightBulb draws its rounded base without setting a pen.
void disc(QPainter &g, const QColor &colour, double r, QPointF at)
{
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawEllipse(at, r, r);
}

// Starts at the top and runs clockwise, as the sweep is negative, so a stroke that grows along it
// begins at twelve o'clock.
QPainterPath ring(const Icon &i)
{
    const QRectF box(i.I - QPointF(i.a, i.a), QSizeF(2 * i.a, 2 * i.a));
    QPainterPath path;
    path.arcMoveTo(box, 90);
    path.arcTo(box, 90, -360);
    return path;
}

QPainterPath line(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

void fillPolygon(QPainter &g, const QPolygonF &polygon, const QColor &colour)
{
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawPolygon(polygon);
}

// `below` is a fraction of the height, measured from c.cy(). The text fades in from 1 s to 1.5 s,
// and an empty line draws nothing.
void label(Ctx &c, double below)
{
    const QString text = c.line(0, QString());
    if (!text.isEmpty())
        fillText(*c.painter, text, c.typeFont(0.05 * c.height, true), QPointF(c.cx(), c.cy() + below * c.height),
                 fadeColour(Qt::white, smooth(2 * (c.t - 1))));
}

void checkMark(Icon &i)
{
    strokeAlong(i.g, ring(i), i.c.colour, 12 * i.s, easeInOutCubic(i.t / 1.1));
    // Fills over the ring from 1 s, a little before its stroke ends at 1.1 s. The tick is drawn
    // after it so that it lies on top, from 1.2 s to 1.7 s.
    if (i.t > 1)
        disc(i.g, i.c.colour, i.a * B(2 * (i.t - 1)), i.I);
    const QPointF I = i.I;
    const double a = i.a;
    strokeAlong(i.g,
                line({I + QPointF(-0.45 * a, 0.02 * a), I + QPointF(-0.12 * a, 0.35 * a),
                      I + QPointF(0.5 * a, -0.35 * a)}),
                Qt::white, 16 * i.s, 2 * (i.t - 1.2));
}

void heartBeat(Icon &i)
{
    const double W = i.c.width, H = i.c.height;
    const double d = std::fmod(i.t, 1.0);
    // Paired by index with ys: xs in frame widths, ys in frame heights from the icon's centre,
    // negative upward. Pair 4 is the tall spike, 0.48 across and 0.35 up. The loop's 11 must match
    // both lengths.
    static const double xs[] = {0.3, 0.36, 0.4, 0.44, 0.48, 0.52, 0.56, 0.6, 0.64, 0.7, 0.95};
    static const double ys[] = {0, 0, -0.08, 0.1, -0.35, 0.3, -0.05, 0, 0, 0, 0};
    QPainterPath trace(QPointF(0.05 * W, i.I.y()));
    for (int k = 0; k < 11; ++k)
        trace.lineTo(xs[k] * W, i.I.y() + ys[k] * H);
    // Progress passes 1 at 1.6 s and starts over at 1.92 s, so the finished trace has 0.32 s
    // before it is drawn anew.
    strokeAlong(i.g, trace, fadeColour(Qt::white, 0.5), 4 * i.s, std::fmod(i.t / 1.6, 1.2));
    // A second, weaker thump a quarter of a second into the beat, added to the damped swing that
    // restarts every second through d.
    const double k = d > 0.25 ? 0.08 * std::exp(-10 * (d - 0.25)) : 0.0;
    const double size = i.a * B(i.t / 0.6) * (1 + 0.13 * std::exp(-10 * d) * std::sin(30 * d) + k);
    fillPolygon(i.g, rotatePolygon(heartPolygon(), i.I, size, 0), i.c.colour);
}

void playButton(Icon &i)
{
    i.g.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // Ripple k waits until 0.6 + 0.4 * k seconds, held at u = 0 by the max, then repeats every
        // 1.4 s, growing to 1.8 radii as it fades.
        const double u = std::fmod(std::max(i.t - 0.6 - 0.4 * k, 0.0), 1.4) / 1.4;
        i.g.setPen(pen(fadeColour(i.c.colour, 1 - u), 5 * i.s));
        i.g.setBrush(Qt::NoBrush);
        const double r = i.a * (1 + 0.8 * u);
        i.g.drawEllipse(i.I, r, r);
    }
    disc(i.g, i.c.colour, i.a * B(i.t / 0.6), i.I);
    fillPolygon(i.g,
                rotatePolygon(starPolygon(3, M_PI / 2, 0), i.I + QPointF(0.08 * i.a, 0), 0.5 * i.a * B(2 * (i.t - 0.3)),
                              0),
                Qt::white);
}

void sun(Icon &i)
{
    disc(i.g, i.c.colour, 0.55 * i.a * B(i.t / 0.7), i.I);
    i.g.setPen(pen(i.c.colour, 10 * i.s, Qt::RoundCap));
    for (int j = 0; j < 12; ++j) {
        const double th = j * M_PI / 6 + 0.5 * i.t;
        const double g = C((i.t - 0.4 - 0.04 * j) / 0.4);
        const QPointF dir(std::cos(th), std::sin(th));
        i.g.drawLine(i.I + 0.75 * i.a * dir, i.I + (0.75 * i.a + g * (0.25 + 0.1 * std::sin(4 * i.t + j)) * i.a) * dir);
    }
}

void starBurst(Icon &i)
{
    const double k = B(i.t / 0.7);
    i.g.setPen(pen(fadeColour(Qt::white, 1 - smooth((i.t - 0.6) / 0.8)), 5 * i.s, Qt::RoundCap));
    const double r = (0.9 + 0.8 * C((i.t - 0.3) / 0.8)) * i.a;
    for (int j = 0; j < 10; ++j) {
        const QPointF dir(std::cos(j * M_PI / 5), std::sin(j * M_PI / 5));
        i.g.drawLine(i.I + r * dir, i.I + (r + 0.25 * i.a) * dir);
    }
    // The star unwinds as it grows: at k = 0 it is turned 3 radians, at k = 1 only the small
    // rocking is left, and the overshoot of k carries the turn slightly past.
    fillPolygon(i.g, rotatePolygon(starPolygon(5, 0, 0.45), i.I, k * i.a, 0.1 * std::sin(2 * i.t) + 3 * (1 - k)),
                i.c.colour);
}

void locationPin(Icon &i)
{
    const double a = i.a, H = i.c.height, cx = i.c.cx();
    const double d = O(i.t);
    const QPointF ground(cx, i.I.y() + 0.9 * a);
    i.g.setPen(Qt::NoPen);
    i.g.setBrush(fadeColour(Qt::black, clamp01(0.35 * d)));
    i.g.drawEllipse(ground, 0.4 * a * d, 0.12 * a * d);
    const double u = std::fmod(std::max(i.t - 1, 0.0), 1.4) / 1.4;
    i.g.setBrush(Qt::NoBrush);
    i.g.setPen(pen(fadeColour(i.c.colour, 1 - u), 4 * i.s));
    i.g.drawEllipse(ground, u * a, 0.3 * u * a);
    // At d = 0 the head is 0.3 H above the top of the frame, at d = 1 it is 0.15 a above I. The
    // tip then sits -0.15 + 1.05 = 0.9 a below I, which is where `ground` lies, so these three
    // offsets must change together.
    const double yh = -0.3 * H + (i.I.y() - 0.15 * a + 0.3 * H) * d;
    const double yt = yh + 1.05 * a;
    QPainterPath pin(QPointF(cx, yt));
    pin.cubicTo(QPointF(cx - 0.6 * a, yh + 0.35 * a), QPointF(cx - 0.65 * a, yh - 0.55 * a),
                QPointF(cx, yh - 0.55 * a));
    pin.cubicTo(QPointF(cx + 0.65 * a, yh - 0.55 * a), QPointF(cx + 0.6 * a, yh + 0.35 * a), QPointF(cx, yt));
    i.g.setPen(Qt::NoPen);
    i.g.setBrush(i.c.colour);
    i.g.drawPath(pin);
    disc(i.g, Qt::white, 0.22 * a, QPointF(cx, yh - 0.05 * a));
}

void crossMark(Icon &i)
{
    const QPointF I = i.I;
    const double a = i.a;
    strokeAlong(i.g, ring(i), i.c.colour, 12 * i.s, easeInOutCubic(i.t / 0.9));
    strokeAlong(i.g, line({I + QPointF(-0.4 * a, -0.4 * a), I + QPointF(0.4 * a, 0.4 * a)}), i.c.colour, 16 * i.s,
                (i.t - 0.8) / 0.3);
    strokeAlong(i.g, line({I + QPointF(0.4 * a, -0.4 * a), I + QPointF(-0.4 * a, 0.4 * a)}), i.c.colour, 16 * i.s,
                (i.t - 1.05) / 0.3);
}

void bell(Icon &i)
{
    const double a = i.a;
    i.g.save();
    // Moves the origin to the hanging point above the bell, so that the rotation swings and p
    // scales about it; the coordinates below are relative to that point.
    i.g.translate(i.I.x(), i.I.y() - 0.8 * a);
    i.g.rotate(25 * std::sin(10 * i.t) * std::exp(-1.5 * std::fmod(i.t, 2.0)) * clamp01(2 * i.t));
    i.g.scale(i.p, i.p);
    QPainterPath body(QPointF(-0.75 * a, 1.35 * a));
    body.cubicTo(QPointF(-0.6 * a, a), QPointF(-0.7 * a, 0.15 * a), QPointF(0, 0.12 * a));
    body.cubicTo(QPointF(0.7 * a, 0.15 * a), QPointF(0.6 * a, a), QPointF(0.75 * a, 1.35 * a));
    body.closeSubpath();
    i.g.setPen(Qt::NoPen);
    i.g.setBrush(i.c.colour);
    i.g.drawPath(body);
    disc(i.g, i.c.colour, 0.16 * a, QPointF(0, 1.5 * a));
    disc(i.g, i.c.colour, 0.1 * a, QPointF(0, 0.05 * a));
    i.g.restore();
}

void lightBulb(Icon &i)
{
    const double a = i.a;
    const bool lit = i.t > 1;
    if (lit) {
        const double e = smoothStep(1, 1.3, i.t);
        i.g.setPen(pen(fadeColour(i.c.colour, e), 6 * i.s, Qt::RoundCap));
        for (int j = 0; j < 7; ++j) {
            // Seven rays 30 degrees apart from -180 to 0, which is the upper half since y points
            // down.
            const double th = j * M_PI / 6 - M_PI;
            const QPointF dir(std::cos(th), std::sin(th));
            i.g.drawLine(i.I + 0.8 * a * dir, i.I + (1 + 0.1 * std::sin(6 * i.t + j)) * a * dir);
        }
    }
    disc(i.g, lit ? i.c.colour : QColor(90, 90, 96), 0.55 * a * i.p, i.I + QPointF(0, -0.1 * a));
    i.g.setBrush(QColor(170, 170, 176));
    i.g.drawRoundedRect(QRectF(i.I.x() - 0.25 * a, i.I.y() + 0.38 * a, 0.5 * a, 0.35 * a * i.p), 4 * i.s, 4 * i.s);
}

void cloudAndRain(Icon &i)
{
    const double a = i.a;
    const QColor cloud = fadeColour(Qt::white, 0.95);
    disc(i.g, cloud, 0.38 * a * i.p, i.I + QPointF(-0.45 * a, 0.1 * a));
    disc(i.g, cloud, 0.5 * a * i.p, i.I + QPointF(0, -0.15 * a));
    disc(i.g, cloud, 0.4 * a * i.p, i.I + QPointF(0.45 * a, 0.08 * a));
    i.g.drawRoundedRect(QRectF(i.I.x() - 0.8 * a, i.I.y() + 0.05 * a, 1.6 * a, 0.42 * a * i.p), 0.2 * a, 0.2 * a);
    // Rain waits until p has run its 0.6 s and the cloud has its full size.
    if (i.t < 0.6)
        return;
    i.g.setPen(pen(i.c.colour, 5 * i.s, Qt::RoundCap));
    for (int j = 0; j < 9; ++j) {
        // The offset per drop keeps the drops out of step; z wraps at 1, so a drop starts again
        // under the cloud about every 0.71 s.
        const double z = std::fmod(1.4 * i.t + 2 * hash01(j), 1.0);
        const QPointF top(i.I.x() + 0.17 * a * (j - 4), i.I.y() + 0.6 * a + 0.9 * a * z);
        i.g.drawLine(top, top + QPointF(-0.05 * a, 0.15 * a));
    }
}

void envelope(Icon &i)
{
    const double a = i.a, p = i.p;
    const QRectF R(i.I.x() - 0.9 * a * p, i.I.y() - 0.55 * a * p, 1.8 * a * p, 1.1 * a * p);
    const double g = C((i.t - 1) / 0.6);
    i.g.setPen(Qt::NoPen);
    // Drawn before the body, which hides the sheet's lower part, so the sheet seems to slide out
    // of it from 1 s to 1.6 s.
    if (g > 0) {
        i.g.setBrush(Qt::white);
        i.g.drawRect(QRectF(R.left() + 0.15 * a, R.top() - 0.5 * a * g, R.width() - 0.3 * a, 0.7 * a));
    }
    i.g.setBrush(i.c.colour);
    i.g.drawRect(R);
    strokeAlong(i.g, line({R.topLeft(), QPointF(R.center().x(), R.center().y() + 0.1 * a), R.topRight()}), Qt::white,
                6 * i.s, 2 * (i.t - 0.4));
}

void clock(Icon &i)
{
    const double a = i.a * i.p;
    i.g.setBrush(Qt::NoBrush);
    i.g.setPen(pen(i.c.colour, 10 * i.s));
    i.g.drawEllipse(i.I, a, a);
    i.g.setPen(pen(fadeColour(Qt::white, 0.6), 4 * i.s));
    for (int j = 0; j < 12; ++j) {
        const QPointF dir(std::cos(j * M_PI / 6), std::sin(j * M_PI / 6));
        i.g.drawLine(i.I + 0.82 * a * dir, i.I + 0.92 * a * dir);
    }
    // Angle left to turn: 12 pi is six turns, the cube slows it down, and it is 0 from 2 s on. At
    // 1 s, 12 pi / 8 leaves three quarters of a turn.
    const double w = 12 * M_PI * std::pow(1 - clamp01(i.t / 2), 3);
    // Turns by about a twelfth of the long hand's angle. -pi / 2 points straight up, so at rest
    // the long hand stands at twelve and the short one 1 radian further on, close to two.
    const double h = 0.083 * w - M_PI / 2 + 1;
    const double m = w - M_PI / 2;
    i.g.setPen(pen(Qt::white, 10 * i.s, Qt::RoundCap));
    i.g.drawLine(i.I, i.I + 0.45 * a * QPointF(std::cos(h), std::sin(h)));
    i.g.setPen(pen(i.c.colour.lighter(130), 7 * i.s, Qt::RoundCap));
    i.g.drawLine(i.I, i.I + 0.7 * a * QPointF(std::cos(m), std::sin(m)));
}

void battery(Icon &i)
{
    const double a = i.a;
    const QRectF R(i.I.x() - 0.8 * a, i.I.y() - 0.4 * a, 1.5 * a * i.p, 0.8 * a);
    i.g.setBrush(Qt::NoBrush);
    i.g.setPen(pen(Qt::white, 8 * i.s));
    i.g.drawRoundedRect(R, 0.1 * a, 0.1 * a);
    i.g.setPen(Qt::NoPen);
    i.g.setBrush(Qt::white);
    i.g.drawRect(QRectF(R.right() + 0.03 * a, i.I.y() - 0.15 * a, 0.1 * a, 0.3 * a));
    const double g = std::fmod(0.5 * i.t, 1.2);
    // Cells are added at g = 0.25, 0.5 and 0.75, that is 0.5 s apart. g runs on to 1.2, where the
    // formula would give 5, so the min holds 4 from 1.5 s to the restart at 2.4 s.
    const int n = std::min(1 + int(std::floor(4 * g)), 4);
    i.g.setBrush(n < 4 ? i.c.colour : QColor(60, 200, 110));
    for (int j = 0; j < n; ++j)
        i.g.drawRect(QRectF(R.left() + 0.08 * a + 0.35 * a * j, R.top() + 0.1 * a, 0.28 * a, 0.6 * a));
}

void wifi(Icon &i)
{
    const double a = i.a;
    const QPointF dot(i.I.x(), i.I.y() + 0.6 * a);
    disc(i.g, i.c.colour, 0.12 * a * i.p, dot);
    i.g.setBrush(Qt::NoBrush);
    for (int j = 1; j <= 3; ++j) {
        // Arc j lights 0.25 * j seconds into a cycle of about 1.67 s, and the three go dim
        // together when it wraps.
        const bool on = std::fmod(1.2 * i.t, 2.0) > 0.3 * j;
        i.g.setPen(pen(fadeColour(i.c.colour, on ? 1 : 0.15), 0.12 * a, Qt::RoundCap));
        const double r = 0.38 * a * j;
        i.g.drawArc(QRectF(dot - QPointF(r, r), QSizeF(2 * r, 2 * r)), 45 * 16, 90 * 16);
    }
}

void download(Icon &i)
{
    const double a = i.a, L = i.c.length;
    const QPointF I = i.I;
    i.g.setBrush(Qt::NoBrush);
    i.g.setPen(pen(Qt::white, 10 * i.s, Qt::RoundCap, Qt::RoundJoin));
    i.g.drawPolyline(QPolygonF({I + QPointF(-0.8 * a, 0.4 * a), I + QPointF(-0.8 * a, 0.8 * a),
                                I + QPointF(0.8 * a, 0.8 * a), I + QPointF(0.8 * a, 0.4 * a)}));
    // The bounce spans 1 s of the 1.6 s cycle, which leaves 0.6 s for the arrow to rest before it
    // starts again at the top.
    const double b = O(std::fmod(i.t, 1.6));
    const double y = I.y() - 0.6 * a + 1.15 * a * b;
    const double x = I.x();
    fillPolygon(i.g,
                QPolygonF({QPointF(x, y), QPointF(x - 0.35 * a, y - 0.35 * a), QPointF(x - 0.13 * a, y - 0.35 * a),
                           QPointF(x - 0.13 * a, y - 0.85 * a), QPointF(x + 0.13 * a, y - 0.85 * a),
                           QPointF(x + 0.13 * a, y - 0.35 * a), QPointF(x + 0.35 * a, y - 0.35 * a)}),
                i.c.colour);
    const QRectF bar(I.x() - 0.8 * a, I.y() + a, 1.6 * a, 0.08 * a);
    i.g.setBrush(fadeColour(Qt::white, 0.2));
    i.g.drawRect(bar);
    // A clip of 0.6 s or less has no time to fill the bar: it stays empty.
    const double span = L - 0.6;
    // Full 0.6 s before the clip ends: with L = 5 the span is 4.4 s and the bar is half full at
    // 2.2 s.
    const double filled = span > 0 ? clamp01(i.t / span) : 0.0;
    i.g.setBrush(i.c.colour);
    i.g.drawRect(QRectF(bar.topLeft(), QSizeF(1.6 * a * filled, bar.height())));
}

void lock(Icon &i)
{
    const double a = i.a;
    const QPointF I = i.I;
    const double w = O((i.t - 0.6) / 0.6);
    // How far the shackle is lifted: 0.35 a until the bounce starts at 0.6 s, 0 once it ends at
    // 1.2 s. The arc and the right leg move with it, while the left leg's foot stays put inside
    // the body.
    const double v = 0.35 * a * (1 - w);
    i.g.setBrush(Qt::NoBrush);
    i.g.setPen(pen(Qt::white, 0.14 * a, Qt::FlatCap));
    i.g.drawArc(QRectF(I.x() - 0.42 * a, I.y() - 0.95 * a - v, 0.84 * a, 0.9 * a), 0, 180 * 16);
    i.g.drawLine(QPointF(I.x() - 0.42 * a, I.y() - 0.5 * a - v), QPointF(I.x() - 0.42 * a, I.y() - 0.1 * a));
    i.g.drawLine(QPointF(I.x() + 0.42 * a, I.y() - 0.5 * a - v), QPointF(I.x() + 0.42 * a, I.y() - 0.2 * a - v));
    i.g.setPen(Qt::NoPen);
    i.g.setBrush(w >= 0.99 ? QColor(60, 200, 110) : i.c.colour);
    i.g.drawRoundedRect(QRectF(I.x() - 0.7 * a * i.p, I.y() - 0.15 * a, 1.4 * a * i.p, a), 0.12 * a, 0.12 * a);
    disc(i.g, QColor(20, 20, 24), 0.12 * a, I + QPointF(0, 0.3 * a));
}

QPainterPath gear(int teeth, QPointF at, double size, double angle, double hole)
{
    QPainterPath outline;
    outline.addPolygon(rotatePolygon(gearPolygon(teeth), at, size, angle));
    outline.closeSubpath();
    QPainterPath circle;
    circle.addEllipse(at, hole, hole);
    return outline.subtracted(circle);
}

void gears(Icon &i)
{
    const double a = i.a * i.p;
    i.g.setPen(Qt::NoPen);
    i.g.setBrush(i.c.colour);
    i.g.drawPath(gear(10, i.I, a, 1.2 * i.t, 0.35 * a));
    i.g.setBrush(i.accent);
    // Turns the other way at 10 / 7 of the speed, so that the teeth of both wheels pass at the
    // same rate: 10 * 1.2 = 12 and 7 * 1.714 = 12. The place uses i.a, without p, so only the size
    // pops in.
    i.g.drawPath(gear(7, i.I + QPointF(1.25 * i.a, 0.6 * i.a), 0.55 * a, 0.2 - 1.2 * i.t * 10 / 7, 0.18 * a));
}

void musicNotes(Icon &i)
{
    const double a = i.a;
    for (int k = 0; k < 3; ++k) {
        const double x = i.I.x() + 0.8 * a * (k - 1);
        const double y = i.I.y() + 0.5 * a - 0.25 * a * std::abs(std::sin(1.2 * k + 4 * i.t));
        const double A = B(2 * (i.t - 0.15 * k));
        if (A <= 0)
            continue;
        const QColor colour = k == 1 ? i.accent : i.c.colour;
        i.g.save();
        i.g.translate(x, y);
        i.g.scale(A, A);
        i.g.rotate(-20);
        i.g.setPen(Qt::NoPen);
        i.g.setBrush(colour);
        i.g.drawEllipse(QPointF(0, 0), 0.22 * a, 0.16 * a);
        // Tilt and scale were for the note's head alone; the stem and flag are drawn upright in
        // frame coordinates, so they multiply by A themselves.
        i.g.restore();
        i.g.setPen(pen(colour, 0.06 * a * A));
        const QPointF top(x + 0.2 * a * A, y - 0.9 * a * A);
        i.g.drawLine(QPointF(x + 0.2 * a * A, y - 0.03 * a), top);
        i.g.drawLine(top, QPointF(x + 0.45 * a * A, y - 0.7 * a * A));
        i.g.setPen(Qt::NoPen);
    }
}

void aperture(Icon &i)
{
    const double a = i.a, p = i.p;
    const double o = 0.5 + 0.5 * std::sin(1.8 * i.t);
    disc(i.g, fadeColour(Qt::white, 0.12), a * p, i.I);
    // Pushes the blades' inner corners out by up to 0.35 a as the iris opens; the same o turns the
    // blades by up to 25 degrees.
    const double b = 0.35 * a * o;
    for (int k = 0; k < 6; ++k) {
        i.g.save();
        i.g.translate(i.I);
        i.g.rotate(60 * k + 25 * o);
        fillPolygon(i.g,
                    QPolygonF({QPointF(0.15 * a + b, -0.05 * a), QPointF(a * p, -0.6 * a * p),
                               QPointF(a * p, 0.2 * a * p), QPointF(0.2 * a + b, 0.35 * a)}),
                    k % 2 == 1 ? i.c.colour : mixColours(i.c.colour, 0.75));
        i.g.restore();
    }
    // Without this the rim's ellipse would be filled over the blades just drawn.
    i.g.setBrush(Qt::NoBrush);
    i.g.setPen(pen(Qt::white, 6 * i.s));
    i.g.drawEllipse(i.I, a * p, a * p);
}

void warning(Icon &i)
{
    const double a = i.a, q = 1 + 0.06 * std::sin(7 * i.t);
    const double k = a * q * i.p;
    const QPointF I = i.I;
    i.g.setPen(pen(i.c.colour, 0.1 * a, Qt::RoundCap, Qt::RoundJoin));
    i.g.setBrush(fadeColour(i.c.colour, 0.85));
    i.g.drawPolygon(QPolygonF({QPointF(I.x(), I.y() - k), QPointF(I.x() + 1.05 * k, I.y() + 0.85 * k),
                               QPointF(I.x() - 1.05 * k, I.y() + 0.85 * k)}));
    // The mark is sized by a, not k, so it keeps still while the triangle pulses around it.
    if (i.t > 0.5) {
        i.g.setPen(Qt::NoPen);
        i.g.setBrush(QColor(20, 20, 24));
        i.g.drawRoundedRect(QRectF(I.x() - 0.07 * a, I.y() - 0.4 * a, 0.14 * a, 0.75 * a), 0.05 * a, 0.05 * a);
        i.g.drawEllipse(I + QPointF(0, 0.55 * a), 0.08 * a, 0.08 * a);
    }
}

Icon iconOf(Ctx &c)
{
    return {c, *c.painter, QPointF(c.cx(), c.cy() - 0.06 * c.height), 0.2 * c.height, c.scale, c.t, 1, QColor()};
}

} // namespace

void drawVector(Ctx &c, int look)
{
    Icon i = iconOf(c);
    switch (look) {
    case 0:
        checkMark(i);
        break;
    case 1:
        heartBeat(i);
        break;
    case 2:
        playButton(i);
        break;
    case 3:
        sun(i);
        break;
    case 4:
        starBurst(i);
        break;
    default:
        locationPin(i);
        break;
    }
    label(c, 0.28);
}

void drawVectorMore(Ctx &c, int look)
{
    Icon i = iconOf(c);
    // The curve overshoots, so p goes a little past 1 before it settles; shapes sized by p must
    // allow for that.
    i.p = B(c.t / 0.6);
    i.accent = vividHue(c.colour, 40);
    c.painter->setPen(Qt::NoPen);
    switch (look) {
    case 6:
        crossMark(i);
        break;
    case 7:
        bell(i);
        break;
    case 8:
        lightBulb(i);
        break;
    case 9:
        cloudAndRain(i);
        break;
    case 10:
        envelope(i);
        break;
    case 11:
        clock(i);
        break;
    case 12:
        battery(i);
        break;
    case 13:
        wifi(i);
        break;
    case 14:
        download(i);
        break;
    case 15:
        lock(i);
        break;
    case 16:
        gears(i);
        break;
    case 17:
        musicNotes(i);
        break;
    case 18:
        aperture(i);
        break;
    default:
        warning(i);
        break;
    }
    label(c, 0.32);
}

} // namespace editor
