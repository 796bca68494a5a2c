// 3D typography: the title as an extruded slab that flips, spins and flies in perspective.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/gradienttext.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws a title as thick 3D lettering whose pose is worked out afresh from the clip time on each
// call, with no state kept between frames. Both draw functions take the title, size and resting
// point from one shared helper, let the chosen look turn time into angles, depth and scale through
// easing curves, and normally draw the slab first and the second text line after it. Angles are in
// degrees, and an untouched pose faces the viewer at full size. Two looks skip the shared pose and
// give each letter its own through a callback.
struct Pose
{
    double pitch = 0;
    double yaw = 0;
    double depth = 28;
    double scale = 1;
    double roll = 0;
};

struct Frame
{
    Ctx &c;
    QString title;
    double S;
    QPointF anchor;
};

Frame frameOf(Ctx &c)
{
    const QString title = c.line(0, QStringLiteral("JORV"));
    // Size shrinks as the title grows but is capped at a fifth of the height: on 1920 by 1080, 4
    // characters give min(768, 216) = 216 and 20 give 153.6. The floor of 3 also keeps an empty
    // title from dividing by zero.
    const double S = std::min(1.6 * c.width / std::max(double(title.size()), 3.0), 0.2 * c.height);
    return {c, title, S, QPointF(c.cx(), c.cy() - 0.03 * c.height)};
}

double B(double x)
{
    return easeOutBack(x);
}

double C(double x)
{
    return easeOutCubic(x);
}

void slab(const Frame &f, const Pose &p, QPointF anchor)
{
    gradientText(f.c, f.title, f.S, p.pitch, p.yaw, p.depth, p.scale, anchor, p.roll);
}

void subtitle(const Frame &f)
{
    const Ctx &c = f.c;
    const QString line = c.line(1, QString());
    if (line.isEmpty())
        return;
    fillText(*c.painter, line, c.typeFont(0.04 * c.height, false), QPointF(c.cx(), c.cy() + 0.17 * c.height),
             fadeColour(Qt::white, smoothStep(0, 1, (c.t - 0.9) / 0.5)));
}

} // namespace

void drawType3D(Ctx &c, int look)
{
    const Frame f = frameOf(c);
    const double t = c.t, L = c.length;
    Pose p;
    switch (look) {
    case 0:
        p.pitch = 90 * B(t / 1.1) - 90;
        break;
    case 1:
        p.yaw = 360 * (1 - C(t / 1.8)) - 15;
        p.scale = B(t / 0.9);
        break;
    case 2:
        p.pitch = 8;
        p.yaw = 55 * std::exp(-1.1 * t) * std::cos(5.5 * t);
        break;
    case 3:
        p.pitch = 12;
        p.yaw = 10 * std::sin(0.8 * t) - 22;
        p.depth = 60 * C(t / 1.6);
        p.scale = B(t / 0.9);
        break;
    case 4: {
        // e covers the last 0.8 s. With L = 5 it is 0 up to 4.2 s and 0.5 at 4.6 s, where the cube
        // makes the growth only 1.31; at the end it is 3.5.
        const double e = clamp01((t - (L - 0.8)) / 0.8);
        p.yaw = 60 * C(t / 1.2) - 70;
        p.scale = (0.05 + 0.95 * C(t / 1.2)) * (1 + 2.5 * e * e * e);
        break;
    }
    default:
        p.pitch = 12 * std::sin(1.1 * t);
        p.yaw = 25 * std::sin(0.7 * t);
        p.scale = B(t / 0.9);
        break;
    }
    slab(f, p, f.anchor);
    subtitle(f);
}

void drawType3DMore(Ctx &c, int look)
{
    const Frame f = frameOf(c);
    const double t = c.t, L = c.length;
    QPointF anchor = f.anchor;
    Pose p;
    switch (look) {
    case 6: {
        double a = std::fmod(72 * t, 360.0);
        // Within about 4.6 degrees of edge-on the slab would narrow to a sliver, so the turn skips
        // ahead: 90 is drawn as 98.
        if (std::abs(std::cos(a * M_PI / 180)) < 0.08)
            a += 8;
        p.pitch = 10;
        p.yaw = a;
        p.scale = B(t / 0.8);
        break;
    }
    case 7:
        extrudedLetters(c, f.S, f.title, anchor, [t](int i, double &pitch, double &, double &scale) {
            const double b = B((t - 0.1 * i) / 0.7);
            pitch = 88 * clamp01(b) - 88;
            // Holds a letter at scale 0 until its own delayed start; the clamp above drops the
            // overshoot, so it stops upright at 0.
            scale = b > 0.02 ? 1 : 0;
        });
        subtitle(f);
        return;
    case 8:
        p.pitch = 18;
        p.yaw = 8 * std::sin(0.7 * t) - 28;
        p.depth = 110;
        p.scale = B(t / 0.8);
        break;
    case 9:
        p.pitch = 80 - 68 * C(t);
        p.depth = 36;
        anchor.ry() += 0.15 * c.height * (1 - C(t));
        break;
    case 10:
        p.yaw = 20 * (1 - C(t / 1.2));
        p.scale = clamp01(1.2 * B(t / 1.2));
        p.roll = 180 * B(t / 1.2) - 180;
        break;
    case 11:
        p.pitch = 8;
        p.yaw = -15;
        p.depth = 150 - 120 * C(t / 1.1);
        p.scale = 0.1 + 0.9 * B(t / 1.1);
        break;
    case 12:
        p.pitch = 70 * std::exp(-1.4 * t) * std::sin(7 * t);
        p.yaw = 70 * std::exp(-1.4 * t) * std::cos(6 * t);
        p.scale = B(t / 0.6);
        break;
    case 13: {
        p.yaw = -12;
        p.depth = 26;
        p.scale = B(t / 0.8);
        if (p.scale <= 0.001)
            return;
        slab(f, p, anchor);
        QPainter &g = *c.painter;
        g.save();
        g.setOpacity(g.opacity() * 0.22);
        // Mirror line, half the size below the anchor. The translate and flip send y to 2 * line -
        // y, so with line = 600 a point at 500 lands on 700.
        const double line = anchor.y() + f.S / 2;
        g.translate(0, 2 * line);
        g.scale(1, -1);
        slab(f, p, anchor);
        g.restore();
        return;
    }
    case 14:
        p.yaw = 50 * C(t) - 70;
        p.depth = 40;
        anchor.rx() -= 0.5 * c.width * (1 - C(t));
        break;
    case 15:
        p.pitch = 15;
        p.yaw = -20;
        p.depth = 20 + 50 * (0.5 + 0.5 * std::sin(3 * t));
        p.scale = B(t / 0.8);
        break;
    case 16:
        extrudedLetters(c, f.S, f.title, anchor, [t](int i, double &pitch, double &yaw, double &scale) {
            pitch = 30 * std::sin(3 * t - 0.6 * i);
            yaw = -10;
            scale = B((t - 0.06 * i) / 0.6);
        });
        subtitle(f);
        return;
    case 17:
        p.pitch = std::clamp(85 * std::exp(-1.6 * t) * std::cos(5 * t), -84.0, 84.0);
        p.depth = 30;
        break;
    case 18: {
        // Runs for 1 s from 1.2 s before the end, so it is complete 0.2 s early: with L = 5, from
        // 3.8 s to 4.8 s.
        const double e = clamp01(t - (L - 1.2));
        p.pitch = 8;
        p.yaw = 70 * e * e * e - 15;
        p.scale = B(t / 0.8) * (1 + 1.5 * e * e * e);
        break;
    }
    default:
        p.pitch = 30;
        p.yaw = -35;
        p.depth = 70 + 10 * std::sin(t);
        p.scale = B(t / 0.9);
        break;
    }
    // B is 0 at the start; a slab of no size is skipped while the second line is still drawn.
    if (p.scale > 0.001)
        slab(f, p, anchor);
    subtitle(f);
}

} // namespace editor
