// 2D motion graphics: flat rings, stripes, dots, shapes, bars, confetti,
// sweeps, arcs, rays, flips, waves, pills and ripples around a title.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "common/onepassfill.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws one frame of a flat animation, with positions, sizes and fades worked out afresh from the
// time, so frames can be drawn in any order. draw2D and draw2DMore gather the frame's values in a
// Flat and hand it to the function for the look number. Repeated items get their stagger by
// subtracting a small delay times their index from the time before easing. The functions paint
// back to front on one shared painter, usually with the title last, and later steps often rely on
// the pen or brush an earlier step left.
struct Flat
{
    // References into the caller's context, so a Flat is good only for the draw call it was made
    // for.
    Ctx &c;
    QPainter &g;
    double t, w, h, s;
    QColor colour, accent;
    QString title;
};

// The painter is dereferenced here and must be set. The accent is derived from the main colour, so
// changing one changes both.
Flat flatOf(Ctx &c)
{
    return Flat{c, *c.painter, c.t, c.width, c.height, c.scale, c.colour, vividHue(c.colour, 40), c.line(0, {})};
}

double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

// The default cap and join are those of a plain QPen; they are spelled out because the constructor
// that takes a cap needs the line style too.
QPen pen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap, Qt::PenJoinStyle join = Qt::BevelJoin)
{
    return QPen(colour, width, Qt::SolidLine, cap, join);
}

void title(const Flat &f, double px, QPointF at, const QColor &colour = Qt::white)
{
    fillText(f.g, f.title, f.c.typeFont(px, true), at, colour);
}

void title(const Flat &f, double px)
{
    title(f, px, f.c.centre);
}

// Leaves the pen off and the brush set, which callers that draw an ellipse or rectangle next can
// build on.
void fill(QPainter &g, const QPolygonF &polygon, const QColor &colour)
{
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    drawPolygonOnePass(g, polygon, Qt::OddEvenFill);
}

void shapeBurst(Flat &f)
{
    f.g.setBrush(Qt::NoBrush);
    for (int j = 0; j < 6; ++j) {
        // u is the ring's age within a 1.8 cycle, from 0 up to 1. The max holds a ring that has
        // not started at radius 0. For j = 2 at t = 1.34, u is 0.5: radius 0.275 of the width,
        // half faded, pen 6.5 scaled units.
        const double u = std::fmod(std::max(f.t - 0.22 * j, 0.0), 1.8) / 1.8;
        f.g.setPen(pen(fadeColour(j % 2 ? QColor(Qt::white) : f.colour, clamp01(1 - u)), (10 - 7 * u) * f.s));
        drawEllipseOnePass(f.g, f.c.centre, 0.55 * u * f.w, 0.55 * u * f.w);
    }
    // The disc is painted after the rings, so they seem to come out from behind it.
    const double r = easeOutBack(f.t / 0.7) * 0.16 * f.h;
    f.g.setPen(Qt::NoPen);
    f.g.setBrush(f.colour);
    f.g.drawEllipse(f.c.centre, r, r);
    title(f, 0.07 * f.h);
}

void stripeSwipe(Flat &f)
{
    const double Z = f.w / 6, half = 0.16 * f.h, cy = f.c.cy();
    for (int k = 0; k < 7; ++k) {
        const double in = easeOutCubic((f.t - 0.06 * k) / 0.7);
        // The exit starts 0.9 before the end. The last stripe waits another 0.24 and takes 0.6, so
        // it is through 0.06 before the end. A longer stagger or more stripes would cut it off.
        const double out = clamp01((f.t - (f.c.length - 0.9) - 0.04 * k) / 0.6);
        // Three parts: the entry from 1.4 widths to the left, the exit to the right, cubed so that
        // it gathers speed, and the stripe's resting place.
        const double x = -1.4 * f.w * (1 - in) + 1.6 * f.w * out * out * out + 0.55 * Z * k;
        // The top edge sits 0.4 Z further right than the bottom one, which gives the slant; both
        // are 1.6 Z long.
        const QPolygonF p{QPointF(x, cy - half), QPointF(x + 1.6 * Z, cy - half), QPointF(x + 1.2 * Z, cy + half),
                          QPointF(x - 0.4 * Z, cy + half)};
        fill(f.g, p, k % 3 == 0 ? f.colour : k % 3 == 1 ? f.accent : shadeColour(f.colour, 0.6));
    }
    // Multiplying keeps an opacity the caller has already set, so an outer fade still works on the
    // title.
    f.g.setOpacity(f.g.opacity() * smooth((f.t - 0.5) / 0.4));
    title(f, 0.09 * f.h);
}

void dotGridWave(Flat &f)
{
    f.g.setPen(Qt::NoPen);
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 16; ++col) {
            const QPointF at((col + 0.5) * f.w / 16, (row + 0.5) * f.h / 9);
            // Distance from the centre in picture widths. It delays a dot's first appearance by
            // 1.4 r and its pulse by a phase of 14 r, so the waves run outwards.
            const double r = std::hypot(at.x() - f.c.cx(), at.y() - f.c.cy()) / f.w;
            const double a = clamp01((f.t - 1.4 * r) / 0.4);
            const double pulse = 0.5 + 0.5 * std::sin(3.2 * f.t - 14 * r);
            f.g.setBrush(fadeColour((row % 2) == (col % 2) ? f.colour : f.accent, 0.85));
            // At most 0.018 of the width, so a dot is 0.036 across in a cell of 0.0625 and
            // neighbours do not touch.
            const double radius = pulse * smooth(a) * 0.018 * f.w;
            f.g.drawEllipse(at, radius, radius);
        }
    }
    title(f, 0.08 * f.h);
}

void bouncingShapes(Flat &f)
{
    for (int m = 0; m < 3; ++m) {
        const double b = easeOutBounce((f.t - 0.18 * m) / 1.1);
        // At b = 0 the shape is 0.2 of the height above the picture; at b = 1 the two 0.2 terms
        // cancel and it rests just above the centre. The turn is tied to 1 - b, so it lands
        // upright.
        const QPointF at(f.c.cx() + (m - 1) * 0.18 * f.w, -0.2 * f.h + (f.c.cy() - 0.05 * f.h + 0.2 * f.h) * b);
        fill(f.g, rotatePolygon(shapePolygon(m), at, 0.09 * f.h, 2 * (1 - b)),
             m == 0       ? f.colour
                 : m == 1 ? QColor(Qt::white)
                          : f.accent);
    }
    f.g.setOpacity(f.g.opacity() * smooth((f.t - 1) / 0.4));
    title(f, 0.06 * f.h, QPointF(f.c.cx(), f.c.cy() + 0.16 * f.h));
}

void cornerFrames(Flat &f)
{
    const double intro = easeOutCubic(f.t / 0.9);
    const double L = 0.12 * f.w * intro, x0 = 0.09 * f.w, y0 = 0.09 * f.h, x1 = 0.91 * f.w, y1 = 0.91 * f.h;
    f.g.setPen(pen(f.colour, 7 * f.s));
    // dx and dy point into the picture: the top right corner has -1 and 1, so its arms run left
    // and down.
    const struct
    {
        double x, y, dx, dy;
    } corners[] = {{x0, y0, 1, 1}, {x1, y0, -1, 1}, {x1, y1, -1, -1}, {x0, y1, 1, -1}};
    for (const auto &k : corners) {
        f.g.drawLine(QPointF(k.x, k.y), QPointF(k.x + k.dx * L, k.y));
        f.g.drawLine(QPointF(k.x, k.y), QPointF(k.x, k.y + k.dy * 0.6 * L));
    }
    title(f, 0.08 * f.h, QPointF(f.c.cx(), f.c.cy() - 0.02 * f.h), fadeColour(Qt::white, smooth(2 * (f.t - 0.3))));
    // Half the underline's length, so it grows both ways from the middle. It runs from t = 0.5 to
    // 1.2, between the start of the title's fade and that of the second line.
    const double half = easeOutCubic((f.t - 0.5) / 0.7) * 0.25 * f.w;
    f.g.setPen(pen(f.colour, 5 * f.s));
    f.g.drawLine(QPointF(f.c.cx() - half, f.c.cy() + 0.07 * f.h), QPointF(f.c.cx() + half, f.c.cy() + 0.07 * f.h));
    fillText(f.g, f.c.line(1, {}), f.c.typeFont(0.035 * f.h, false), QPointF(f.c.cx(), f.c.cy() + 0.13 * f.h),
             fadeColour(Qt::white, smooth((f.t - 0.9) / 0.4)));
}

void equalizerBars(Flat &f)
{
    const double intro = easeOutCubic(f.t / 0.9);
    const double step = 0.7 * f.w / 28, cy = f.c.cy();
    f.g.setPen(Qt::NoPen);
    for (int i = 0; i < 28; ++i) {
        // Neighbouring bars sample nearby noise and so move alike, while time moves along the
        // other axis. v is half the bar's height, since bars extend equally above and below the
        // middle.
        const double v = (0.08 + 0.32 * valueNoise(0.6 * i, 3.5 * f.t)) * f.h * intro;
        const double x = 0.15 * f.w + i * step;
        QLinearGradient gradient(QPointF(0, cy - v), QPointF(0, cy + v));
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(0.5, f.colour);
        gradient.setColorAt(1, Qt::white);
        f.g.setBrush(gradient);
        // The bar takes 0.7 of its step, with 0.15 left free on both sides.
        f.g.drawRoundedRect(QRectF(x + 0.15 * step, cy - v, 0.7 * step, 2 * v), 0.3 * step, 0.3 * step);
    }
    title(f, 0.05 * f.h, QPointF(f.c.cx(), 0.85 * f.h));
}

// Serves two looks, stars or squares, which turn in opposite directions as their rings grow.
void burstRings(Flat &f, bool stars)
{
    const QPolygonF shape = stars ? starPolygon(5, 0, 0.5) : starPolygon(4, M_PI / 4, 0);
    const double turn = stars ? -1 : 1.5;
    f.g.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        // The same cycle as in shapeBurst, with a period of 2. Turn, fade and pen width hang on u,
        // so a ring restarts small, unturned and opaque.
        const double u = std::fmod(std::max(f.t - 0.25 * i, 0.0), 2.0) / 2;
        f.g.setPen(pen(fadeColour(i % 2 ? QColor(Qt::white) : f.colour, clamp01(1 - u)), (9 - 6 * u) * f.s,
                       Qt::RoundCap, Qt::RoundJoin));
        drawPolygonOnePass(f.g, rotatePolygon(shape, f.c.centre, 0.6 * u * f.w, turn * u), Qt::OddEvenFill);
    }
    fill(f.g, rotatePolygon(shape, f.c.centre, 0.2 * f.h * easeOutBack(f.t / 0.7), 0.4 * f.t), f.colour);
    title(f, 0.06 * f.h);
}

void fallingBars(Flat &f)
{
    f.g.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        const double in = easeOutCubic((f.t - 0.05 * i) / 0.6);
        // Doubling makes the fall last 0.5. The last bar starts it 0.53 before the end and is gone
        // with 0.03 to spare.
        const double out = clamp01(2 * (f.t - (f.c.length - 0.8) - 0.03 * i));
        const double fall = out * out * out;
        // The top edge is at fall and the bottom edge at in, both as parts of the height. With in
        // = 1 and fall = 0.25 the bar covers the lower three quarters, so bars enter from the top
        // and leave through the bottom.
        const double height = (in - fall) * f.h;
        // Skips bars that have not started or have fallen out.
        if (!(height > 0))
            continue;
        f.g.setBrush(i % 3 == 0 ? f.colour : i % 3 == 1 ? f.accent : shadeColour(f.colour, 0.6));
        // The extra unit of width overlaps the next bar, so no gap shows where the edges fall
        // between pixels.
        f.g.drawRect(QRectF(i * f.w / 10, fall * f.h, f.w / 10 + 1, height));
    }
    title(f, 0.08 * f.h, f.c.centre, fadeColour(Qt::white, smooth((f.t - 0.5) / 0.4)));
}

void squareGridWave(Flat &f)
{
    const QPolygonF square = starPolygon(4, M_PI / 4, 0);
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 16; ++col) {
            // Grows along the diagonal from 0 at the top left to 0.92 at the bottom right, so the
            // wave crosses from corner to corner.
            const double d = (row + col) / 25.0;
            const double a = clamp01((f.t - d) / 0.4);
            const double size = (0.5 + 0.5 * std::sin(3 * f.t - 10 * d)) * smooth(a) * 0.03 * f.w;
            const QPointF at((col + 0.5) * f.w / 16, (row + 0.5) * f.h / 9);
            fill(f.g, rotatePolygon(square, at, size, 4 * d + f.t),
                 fadeColour((row + col) % 2 == 0 ? f.accent : f.colour, 0.85));
        }
    }
    title(f, 0.08 * f.h);
}

void circularEqualizer(Flat &f)
{
    // R is where the rays begin and grow scales their length, so the ring and its rays open
    // together.
    const double R = easeOutBack(f.t / 0.7) * 0.17 * f.h, grow = easeOutCubic(f.t / 0.8);
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * M_PI * i / 64 + 0.3 * f.t;
        const double length = grow * (0.03 + 0.16 * valueNoise(0.4 * i, 3.2 * f.t)) * f.h;
        const QPointF dir(std::cos(a), std::sin(a));
        f.g.setPen(pen(i % 2 ? f.colour : f.accent, 0.012 * f.h, Qt::RoundCap));
        f.g.drawLine(f.c.centre + R * dir, f.c.centre + (R + length) * dir);
    }
    f.g.setPen(Qt::NoPen);
    f.g.setBrush(fadeColour(Qt::white, 0.12));
    // Slightly smaller than R, to leave a gap between the disc and the feet of the rays.
    f.g.drawEllipse(f.c.centre, 0.92 * R, 0.92 * R);
    title(f, 0.045 * f.h);
}

void confetti(Flat &f)
{
    f.g.setPen(Qt::NoPen);
    for (int i = 0; i < 160; ++i) {
        // Hashing the index gives a piece the same values on each frame, which is what makes it
        // one moving piece and not flicker. a sets birth and sway, b fall speed, spin and hue, c
        // column and tumbling.
        const double a = hash01(1.3 * i), b = hash01(2.9 * i + 3), c = hash01(4.1 * i + 7);
        const double age = f.t - 1.5 * a;
        if (age < 0)
            continue;
        // Pieces start just above the picture. With b = 0.5 and an age of 1, y is 0.28 - 0.05 =
        // 0.23 of the height.
        const double y = (0.18 + 0.2 * b) * age * f.h - 0.05 * f.h;
        if (y > 1.05 * f.h)
            continue;
        // The transforms add up on the painter, so each piece has to be wrapped in its own save
        // and restore.
        f.g.save();
        f.g.translate(c * f.w + 0.03 * f.w * std::sin((3 * a + 2) * age + i), y);
        f.g.rotate(200 * age * (b - 0.5));
        // Squeezing the height by a cosine looks like a turn in depth. It comes after the
        // rotation, so the squeeze follows the piece's own axis.
        f.g.scale(1, std::cos((4 * c + 4) * age));
        f.g.setBrush(vividHue(f.colour, int(300 * b)));
        f.g.drawRect(QRectF(-0.008 * f.w, -0.005 * f.w, 0.016 * f.w, 0.01 * f.w));
        f.g.restore();
    }
    title(f, 0.1 * f.h, f.c.centre, fadeColour(Qt::white, smooth(2 * (f.t - 0.3))));
}

void lineSweep(Flat &f)
{
    for (int i = 0; i < 9; ++i) {
        const double y = f.c.cy() + (i - 4) * 0.035 * f.h;
        const double k = easeInOutCubic((f.t - 0.07 * i) / 0.9);
        const QColor colour = i == 4 ? QColor(Qt::white) : i % 2 ? f.colour : f.accent;
        f.g.setPen(pen(colour, (i == 4 ? 3 : 6) * f.s, Qt::RoundCap));
        // Even lines grow from the left edge and odd ones from the right: at k = 0.25 an odd line
        // covers the last quarter of the width.
        if (i % 2 == 0)
            f.g.drawLine(QPointF(0, y), QPointF(k * f.w, y));
        else
            f.g.drawLine(QPointF((1 - k) * f.w, y), QPointF(f.w, y));
    }
    // Without a title there must be no dark plate across the lines.
    if (f.title.isEmpty())
        return;
    const double v = smooth((f.t - 0.8) / 0.4);
    f.g.setPen(Qt::NoPen);
    f.g.setBrush(fadeColour(QColor(12, 12, 16), 0.9 * v));
    f.g.drawRect(QRectF(f.c.cx() - 0.25 * f.w, f.c.cy() - 0.07 * f.h, 0.5 * f.w, 0.14 * f.h));
    title(f, 0.08 * f.h, f.c.centre, fadeColour(Qt::white, v));
}

void spinningArcs(Flat &f)
{
    f.g.setBrush(Qt::NoBrush);
    for (int k = 0; k < 5; ++k) {
        const double r = easeOutBack((f.t - 0.08 * k) / 0.7) * (0.08 + 0.05 * k) * f.h;
        f.g.setPen(pen(k % 2 ? f.colour : f.accent, 0.016 * f.h, Qt::RoundCap));
        // Odd arcs turn clockwise and even ones counter-clockwise, in degrees.
        const double start = (k % 2 ? -120 : 160) * f.t + 50 * k;
        const double span = 90 + 60 * std::sin(k + f.t);
        // Qt counts arc angles in sixteenths of a degree, hence the factor 16. The span swings
        // between 30 and 150 degrees.
        f.g.drawArc(QRectF(f.c.cx() - r, f.c.cy() - r, 2 * r, 2 * r), int(start * 16), int(span * 16));
    }
    title(f, 0.04 * f.h);
}

void blockReveal(Flat &f)
{
    const QFont font = f.c.typeFont(0.1 * f.h, true);
    // With an empty title a fixed word is measured instead, so the block keeps a sensible width;
    // that word is not painted.
    const double width =
        QFontMetricsF(font).horizontalAdvance(f.title.isEmpty() ? QStringLiteral("JORV") : f.title) + 0.06 * f.w;
    const double height = 0.16 * f.h;
    const double left = f.c.cx() - width / 2, top = f.c.cy() - height / 2;
    // The cover grows from the left until t = 0.6, then its left edge moves right until 1.2. At
    // the change both branches describe the full block, so nothing jumps.
    const double k = easeInOutCubic(f.t / 0.6), u = easeInOutCubic((f.t - 0.6) / 0.6);
    f.g.setPen(Qt::NoPen);
    f.g.setBrush(f.colour);
    if (u <= 0)
        f.g.drawRect(QRectF(left, top, width * k, height));
    else
        f.g.drawRect(QRectF(left + width * u, top, width * (1 - u), height));
    if (u > 0) {
        f.g.save();
        // The clip ends at the cover's left edge, so the text shows only where the cover has
        // passed. ReplaceClip drops a clip already in place, and the restore brings it back.
        f.g.setClipRect(QRectF(0, 0, left + width * u, f.h), Qt::ReplaceClip);
        fillText(f.g, f.title, font, f.c.centre, Qt::white);
        f.g.restore();
    }
    f.g.setBrush(f.accent);
    f.g.drawRect(QRectF(left, top + height + 0.01 * f.h, easeOutCubic((f.t - 1) / 0.6) * width, 0.012 * f.h));
}

void sunburstRays(Flat &f)
{
    // The picture's diagonal, so that fully grown rays reach past the corners.
    const double D = std::hypot(f.w, f.h), g = easeOutCubic(f.t);
    const QColor ray = fadeColour(f.colour, 0.55);
    // Steps of two draw twelve wedges of 15 degrees with equal gaps between them.
    for (int i = 0; i < 24; i += 2) {
        const double a = 2 * M_PI * i / 24 + 0.25 * f.t, b = 2 * M_PI * (i + 1) / 24 + 0.25 * f.t;
        fill(f.g,
             QPolygonF{f.c.centre, f.c.centre + D * g * QPointF(std::cos(a), std::sin(a)),
                       f.c.centre + D * g * QPointF(std::cos(b), std::sin(b))},
             ray);
    }
    const double r = easeOutBack((f.t - 0.3) / 0.6) * 0.14 * f.h;
    // The pen is still off from the last fill, so the disc gets no edge.
    f.g.setBrush(f.accent);
    f.g.drawEllipse(f.c.centre, r, r);
    title(f, 0.05 * f.h);
}

void checkerFlip(Flat &f)
{
    const double W = f.w / 12, H = f.h / 7;
    f.g.setPen(Qt::NoPen);
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 12; ++col) {
            const double v = clamp01(2 * (f.t - 0.05 * (row + col)));
            // The tile's width follows |c|. The colour changes where c passes zero and the tile
            // has no width, so the swap is not seen. The last tile starts at 0.85 and is done at
            // 1.35.
            const double c = std::cos(M_PI * v);
            const QColor face = c > 0 ? f.colour : f.accent;
            f.g.setBrush((row + col) % 2 ? face : shadeColour(face, 0.6));
            f.g.drawRect(QRectF((col + 0.5) * W - 0.45 * W * std::abs(c), (row + 0.5) * H - 0.45 * H,
                                0.9 * W * std::abs(c), 0.9 * H));
        }
    }
    title(f, 0.1 * f.h, f.c.centre, fadeColour(Qt::white, smoothStep(1, 1.4, f.t)));
}

void waveLines(Flat &f)
{
    const double a = easeOutCubic(f.t);
    const QColor colours[] = {f.colour, f.accent, fadeColour(Qt::white, 0.6)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath path;
        for (int j = 0; j <= 200; ++j) {
            // Later lines swing wider, 0.08, 0.12 and 0.16 of the height, and move faster, but are
            // drawn thinner.
            const QPointF p(j * f.w / 200,
                            f.c.cy() + a * std::sin((i + 3) * f.t + 0.06 * j + i) * 0.08 * f.h * (1 + 0.5 * i));
            if (j == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        strokeAlong(f.g, path, colours[i], (8 - 2 * i) * f.s, f.t);
    }
    title(f, 0.08 * f.h, QPointF(f.c.cx(), 0.25 * f.h));
}

void pillSlide(Flat &f)
{
    // Uses the text lines as items, one pill for each, so no separate title is drawn.
    const QStringList items = f.c.linesFrom(0, {QStringLiteral("JORV")});
    const QFont font = f.c.typeFont(0.055 * f.h, true);
    const QFontMetricsF m(font);
    const double P = 0.1 * f.h;
    const int n = int(items.size());
    f.g.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const double e = easeOutBack((f.t - 0.2 * i) / 0.7);
        const double o = m.horizontalAdvance(items.at(i)) + 0.06 * f.w;
        // Centres the stack whatever the count: three pills sit at -1.2 P, 0 and 1.2 P from the
        // middle.
        const double y = f.c.cy() + (i - (n - 1) / 2.0) * 1.2 * P;
        // At e = 0 the pill is just outside the left edge, at -o; at e = 1 it is centred. An ease
        // value above 1 carries it past the centre for a moment.
        const double x = -o + (f.c.cx() - o / 2 + o) * e;
        f.g.setBrush(i % 2 ? f.accent : f.colour);
        f.g.drawRoundedRect(QRectF(x, y - P / 2, o, P), P / 2, P / 2);
        fillText(f.g, items.at(i), font, QPointF(x + o / 2, y), Qt::white);
    }
}

void rippleDots(Flat &f)
{
    f.g.setPen(Qt::NoPen);
    for (int r = 1; r <= 8; ++r) {
        const double a = clamp01((f.t - 0.1 * r) / 0.4);
        const double pulse = 0.5 + 0.5 * std::sin(4 * f.t - 0.8 * r);
        // The added 1 keeps a small dot visible when the pulse is at zero or the ring has not
        // started.
        const double radius = pulse * smooth(a) * 0.012 * f.h + 1;
        f.g.setBrush(r % 2 ? f.colour : f.accent);
        // The dot count grows with the ring's radius, so the spacing along the rings stays equal.
        for (int i = 0; i < 8 * r; ++i) {
            const double angle = 2 * M_PI * i / (8 * r);
            f.g.drawEllipse(f.c.centre + 0.055 * r * f.h * QPointF(std::cos(angle), std::sin(angle)), radius, radius);
        }
    }
    title(f, 0.05 * f.h);
}

} // namespace

// Looks 0 to 4 have their own case; 5 and unknown numbers draw the equalizer bars.
void draw2D(Ctx &c, int look)
{
    Flat f = flatOf(c);
    switch (look) {
    case 0:
        return shapeBurst(f);
    case 1:
        return stripeSwipe(f);
    case 2:
        return dotGridWave(f);
    case 3:
        return bouncingShapes(f);
    case 4:
        return cornerFrames(f);
    default:
        return equalizerBars(f);
    }
}

// Carries on at look 6. Numbers without a case, 19 among them, draw the ripple dots.
void draw2DMore(Ctx &c, int look)
{
    Flat f = flatOf(c);
    switch (look) {
    case 6:
    case 7:
        return burstRings(f, look == 7);
    case 8:
        return fallingBars(f);
    case 9:
        return squareGridWave(f);
    case 10:
        return circularEqualizer(f);
    case 11:
        return confetti(f);
    case 12:
        return lineSweep(f);
    case 13:
        return spinningArcs(f);
    case 14:
        return blockReveal(f);
    case 15:
        return sunburstRays(f);
    case 16:
        return checkerFlip(f);
    case 17:
        return waveLines(f);
    case 18:
        return pillSlide(f);
    default:
        return rippleDots(f);
    }
}

} // namespace editor
