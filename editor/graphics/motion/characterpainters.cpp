// Character animation: stick figures that walk, wave, jump, dance, point,
// clap, shrug or think, and a ball with eyes, a talking face, a robot, a
// jelly blob, a bird and a waving crowd.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kInk(30, 30, 36);

double radians(double degrees)
{
    return degrees * M_PI / 180;
}

// The eyes are shut for the first 0.12 of every 2.6, which includes t = 0.
bool blinking(double t)
{
    return std::fmod(t, 2.6) < 0.12;
}

// Angles are in degrees. Shoulders and hips are measured from straight down, with 90 to the right,
// 180 up and negative values to the left. Elbows and knees are added to the angle of the limb
// above them, so 0 means straight. mouthLift shifts the smile upwards and has no effect while
// frown is set.
struct FigurePose
{
    double shoulderA = 200, shoulderB = -20, elbowA = 0, elbowB = 0;
    double hipA = 8, hipB = -8, kneeA = 0, kneeB = 0;
    double lean = 0, headTilt = 0;
    bool eyesClosed = false;
    double mouthLift = 0.6;
    bool frown = false;
};

// What a look needs for one frame. S is the figure's size, G the y of the ground line and H the y
// of the hips of a standing figure.
struct Cast
{
    Ctx &c;
    QPainter &g;
    double t, w, h, s, S, G, H;
    QColor accent;
};

Cast castOf(Ctx &c)
{
    // A frame 1000 high gives S = 260, G = 780 and H = 566.8. The 0.82 is a little less than a
    // straight leg of two 0.42 segments, so the feet still reach the ground line when the hips are
    // spread.
    const double S = 0.26 * c.height, G = 0.78 * c.height;
    // Filled by position in the order of the fields. Most are doubles, so a swapped pair would
    // compile unnoticed.
    return Cast{c, *c.painter, c.t, c.width, c.height, c.scale, S, G, G - 0.82 * S, vividHue(c.colour, 160)};
}

// Starting point for the single figures: the default pose with the shared blink, from which a look
// changes only what it moves.
FigurePose pose(const Cast &k)
{
    FigurePose p;
    p.eyesClosed = blinking(k.t);
    return p;
}

// Draws two segments of 0.42 size with the pen already set. y grows downwards, so (sin, cos) makes
// angle 0 point down. With a = 0 and b = 90 the joint lies straight below the start and the end
// lies to its right.
void drawLimb(QPainter &g, QPointF start, double a, double b, double size)
{
    const double L = 0.42 * size;
    const QPointF J = start + L * QPointF(std::sin(radians(a)), std::cos(radians(a)));
    const QPointF E = J + L * QPointF(std::sin(radians(a + b)), std::cos(radians(a + b)));
    // One path for both segments lets the pen's round join shape the elbow or knee. The caller
    // must have cleared the brush, since drawPath would also fill the bend.
    QPainterPath path(start);
    path.lineTo(J);
    path.lineTo(E);
    g.drawPath(path);
}

// Paints back to front: legs, torso, arms, head. The hip is the origin, so lean turns the whole
// figure around it, and the head adds its own tilt on top. It takes a Ctx instead of a Cast so
// that a tinted copy can be passed in.
void drawFigure(const Ctx &c, QPointF hip, double s, const FigurePose &p)
{
    QPainter &g = *c.painter;
    g.save();
    g.translate(hip);
    g.rotate(p.lean);
    const QPen limb(c.colour, 0.11 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    g.setPen(limb);
    g.setBrush(Qt::NoBrush);
    drawLimb(g, QPointF(0, 0), p.hipA, p.kneeA, s);
    drawLimb(g, QPointF(0, 0), p.hipB, p.kneeB, s);
    g.setPen(QPen(c.colour, 0.176 * s, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // The torso ends at 0.9 s, just above the shoulders at 0.82 s, and is 1.6 times as thick as a
    // limb.
    g.drawLine(QPointF(0, 0), QPointF(0, -0.9 * s));
    g.setPen(limb);
    drawLimb(g, QPointF(0, -0.82 * s), p.shoulderA, p.elbowA, s);
    drawLimb(g, QPointF(0, -0.82 * s), p.shoulderB, p.elbowB, s);
    // Moves the origin to the middle of the head, inside the leaned frame, so the face can be laid
    // out in units of r and follows both rotations.
    g.translate(0, -1.18 * s);
    g.rotate(p.headTilt);
    const double r = 0.3 * s;
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(0, 0), r, r);
    g.setBrush(kInk);
    if (p.eyesClosed) {
        g.drawRect(QRectF(-0.45 * r, -0.15 * r, 0.28 * r, 0.07 * r));
        g.drawRect(QRectF(0.17 * r, -0.15 * r, 0.28 * r, 0.07 * r));
    } else {
        g.drawEllipse(QPointF(-0.32 * r, -0.12 * r), 0.1 * r, 0.14 * r);
        g.drawEllipse(QPointF(0.32 * r, -0.12 * r), 0.1 * r, 0.14 * r);
    }
    g.setPen(QPen(kInk, 0.08 * r, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    g.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. 320 and 2240 run
    // from 20 to 160 degrees over the top, a frown; the negated pair runs along the bottom, a
    // smile.
    if (p.frown)
        g.drawArc(QRectF(-0.35 * r, 0.3 * r, 0.7 * r, 0.5 * r), 320, 2240);
    else
        g.drawArc(QRectF(-0.4 * r, -0.1 * r - 0.2 * r * p.mouthLift, 0.8 * r, 0.6 * r), -320, -2240);
    // Gives back the caller's pen, brush and transform; without it a second figure would be placed
    // relative to the head of the first.
    g.restore();
}

QPen groundPen(const Cast &k)
{
    return QPen(fadeColour(Qt::white, 0.25), 3 * k.s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void drawGround(const Cast &k)
{
    k.g.setPen(groundPen(k));
    k.g.drawLine(QPointF(0.08 * k.w, k.G), QPointF(0.92 * k.w, k.G));
}

// Eases from 0 to 1 with level ends, clamped outside that range: 0.25 gives 0.156 and 0.5 gives
// 0.5.
double smooth(double x)
{
    const double u = clamp01(x);
    return u * u * (3 - 2 * u);
}

// Fades in between t = 0.5 and t = 1. The looks pass different heights to keep the line clear of
// raised arms and hops.
void drawCharacterCaption(const Cast &k, double y)
{
    fillText(k.g, k.c.line(0, {}), k.c.typeFont(0.05 * k.h, true), QPointF(k.c.cx(), y),
             fadeColour(Qt::white, smooth(2 * (k.t - 0.5))));
}

// The copy still refers to the same painter, so a second character can have its own colour without
// changing the caller's Ctx.
Ctx tinted(const Ctx &c, const QColor &colour)
{
    Ctx copy = c;
    copy.colour = colour;
    return copy;
}

// Legs and arms follow one sine in opposite directions, and the leg that is forward has the deeper
// knee bend.
void walk(Cast &k)
{
    const double w7 = std::sin(7 * k.t);
    FigurePose p = pose(k);
    p.hipA = 28 * w7;
    p.hipB = -28 * w7;
    p.kneeA = w7 > 0 ? -25 : -5;
    p.kneeB = w7 < 0 ? -25 : -5;
    p.shoulderA = -22 * w7;
    p.shoulderB = 22 * w7;
    p.elbowA = p.elbowB = 20;
    // Crosses from 0.1 w left of the frame to 0.1 w right of it during the clip; the lower bound
    // of 1 avoids dividing by zero. The cosine lifts the body most when the legs pass each other,
    // at sin = 0, and not at all at full stride.
    drawFigure(k.c,
               QPointF(-0.1 * k.w + 1.2 * k.w * k.t / std::max(k.c.length, 1.0),
                       k.H - 0.04 * k.S * std::abs(std::cos(7 * k.t))),
               k.S, p);
}

void waveHello(Cast &k)
{
    FigurePose p = pose(k);
    p.shoulderA = 15;
    // Swings between -170 and -130, an arm raised to the left. The forearm runs one radian ahead,
    // so the two parts do not move as one stiff piece.
    p.shoulderB = 20 * std::sin(9 * k.t) - 150;
    p.elbowB = 25 * std::sin(9 * k.t + 1) - 25;
    p.headTilt = 6 * std::sin(3 * k.t);
    p.mouthLift = 1;
    drawFigure(k.c, QPointF(k.c.cx(), k.H), k.S, p);
    drawCharacterCaption(k, 0.075 * k.h);
}

void jump(Cast &k)
{
    // One jump takes 1.3. The crouch fills the first quarter and peaks at p = 0.125, the flight
    // runs from 0.25 to 0.85 with its top at 0.55, and the rest is a pause on the ground. The two
    // do not overlap, so the hip offsets below can simply be added.
    const double p = std::fmod(k.t, 1.3) / 1.3;
    const double air = std::sin(M_PI * clamp01((p - 0.25) / 0.6));
    const double crouch = p < 0.25 ? std::sin(4 * M_PI * p) : 0;
    FigurePose f = pose(k);
    f.shoulderA = air > 0 ? 135 : 30;
    f.shoulderB = air > 0 ? -135 : -30;
    f.kneeA = f.kneeB = -40 * crouch - 20 * air;
    f.hipA = 15 + 20 * crouch;
    f.hipB = -15 - 20 * crouch;
    f.mouthLift = 1;
    drawFigure(k.c, QPointF(k.c.cx(), k.H - 0.32 * air * k.S + 0.15 * crouch * k.S), k.S, f);
    drawCharacterCaption(k, 0.075 * k.h);
}

void dance(Cast &k)
{
    // A quarter cycle lies between d and e, so the elbows bend most while the body passes the
    // middle.
    const double d = std::sin(6 * k.t), e = std::cos(6 * k.t);
    FigurePose p = pose(k);
    p.lean = 10 * d;
    // Both shoulders get the same +50 d, so the raised arms sweep to one side together instead of
    // opening and closing.
    p.shoulderA = 120 + 50 * d;
    p.shoulderB = -120 + 50 * d;
    p.elbowA = 40 * e;
    p.elbowB = -40 * e;
    p.hipA = 20 + 10 * d;
    p.hipB = -20 + 10 * d;
    p.kneeA = d > 0 ? -30 : 0;
    p.kneeB = d < 0 ? -30 : 0;
    p.headTilt = 12 * std::sin(12 * k.t);
    p.mouthLift = 1;
    drawFigure(k.c, QPointF(k.c.cx() + 0.04 * k.w * d, k.H), k.S, p);
    drawCharacterCaption(k, 0.075 * k.h);
}

// White eyes with ink pupils while open; a slit while the blink closes them.
void eyes(QPainter &g, double R, QPointF left, QPointF right, QSizeF eye, QPointF pupilLeft, QPointF pupilRight,
          QSizeF pupil, bool closed)
{
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    const double ry = closed ? 0.03 * R : eye.height();
    g.drawEllipse(left, eye.width(), ry);
    g.drawEllipse(right, eye.width(), ry);
    // Open pupils would stick out above and below the slit.
    if (closed)
        return;
    g.setBrush(kInk);
    g.drawEllipse(pupilLeft, pupil.width(), pupil.height());
    g.drawEllipse(pupilRight, pupil.width(), pupil.height());
}

void bouncingBall(Cast &k)
{
    // Height of the bounce, 0 on the ground and 1 at the top, repeating every 0.9.
    const double f = std::sin(M_PI * std::fmod(k.t, 0.9) / 0.9);
    const double R = 0.12 * k.h;
    // Squash acts only near the ground, while f is below 1/6. On contact the ball is 1.35 wide and
    // 0.7 high; at the top it is 0.88 wide and 1.15 high.
    const double q = std::max(1 - 6 * f, 0.0);
    const double sy = 1 - 0.3 * q + 0.15 * f, sx = 1 + 0.35 * q - 0.12 * f;
    // Subtracting the squashed radius sy * R, not R, keeps the ball's lowest point on the ground
    // line when f = 0.
    const double X = k.c.cx() + 0.25 * k.w * std::sin(1.2 * k.t), Y = k.G - sy * R - 0.4 * f * k.h;
    k.g.setPen(Qt::NoPen);
    // The shadow stays on the ground while the ball rises, shrinking to 0.6 R and fading from 0.35
    // to 0.14.
    k.g.setBrush(fadeColour(Qt::black, clamp01(0.35 * (1 - 0.6 * f))));
    k.g.drawEllipse(QPointF(X, k.G), (1 - 0.4 * f) * R, 0.25 * R);
    k.g.save();
    k.g.translate(X, Y);
    k.g.scale(sx, sy);
    // Set in the ball's own coordinates, so the highlight is squashed together with the ball.
    QRadialGradient ball(QPointF(-0.3 * R, -0.35 * R), 1.4 * R);
    ball.setColorAt(0, k.c.colour.lighter(160));
    ball.setColorAt(1, shadeColour(k.c.colour, 0.6));
    k.g.setBrush(ball);
    k.g.drawEllipse(QPointF(0, 0), R, R);
    eyes(k.g, R, QPointF(-0.3 * R, -0.2 * R), QPointF(0.3 * R, -0.2 * R), QSizeF(0.2 * R, 0.24 * R),
         QPointF(-0.27 * R, -0.16 * R), QPointF(0.33 * R, -0.16 * R), QSizeF(0.09 * R, 0.11 * R), blinking(k.t));
    k.g.restore();
    // Needs the frame's coordinates, so it comes after restore(). It is drawn here because the
    // shadow has to lie beneath the line.
    drawGround(k);
    fillText(k.g, k.c.line(0, {}), k.c.typeFont(0.05 * k.h, true), QPointF(k.c.cx(), 0.14 * k.h), Qt::white);
}

void talkingFace(Cast &k)
{
    const double F = 0.22 * k.h * easeOutBack(k.t / 0.7);
    // The matching restore() also brings back the ground pen that drawCharacter set, which then
    // outlines the bubble.
    k.g.save();
    k.g.translate(0.32 * k.w, k.c.cy());
    k.g.rotate(6 * std::sin(2.2 * k.t));
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(k.c.colour);
    k.g.drawEllipse(QPointF(0, 0), F, F);
    k.g.setBrush(Qt::white);
    const double ry = blinking(k.t) ? 0.03 * F : 0.16 * F;
    k.g.drawEllipse(QPointF(-0.35 * F, -0.2 * F), 0.14 * F, ry);
    k.g.drawEllipse(QPointF(0.35 * F, -0.2 * F), 0.14 * F, ry);
    k.g.setBrush(kInk);
    // While talking, the mouth's half height moves between 0.13 F and 0.2 F; for the last 1 of the
    // clip it rests at 0.06 F.
    const double open =
        k.t < k.c.length - 1 ? 0.06 * F + 0.14 * F * (0.5 + 0.5 * std::abs(std::sin(11 * k.t))) : 0.06 * F;
    k.g.drawEllipse(QPointF(0, 0.35 * F), 0.3 * F, open);
    k.g.restore();
    const double b = easeOutBack((k.t - 0.5) / 0.6);
    // Before 0.5 there is no bubble, and a size of zero or less must not reach the drawing below.
    if (!(b > 0))
        return;
    const QRectF bubble(0.5 * k.w, k.c.cy() - 0.22 * k.h, 0.4 * k.w * b, 0.26 * k.h * b);
    k.g.setBrush(Qt::white);
    k.g.drawRoundedRect(bubble, 0.03 * k.h, 0.03 * k.h);
    // The tail is painted over the bubble's lower left corner and points towards the face.
    k.g.drawPolygon(QPolygonF{QPointF(bubble.left() + 0.02 * k.w, bubble.bottom() - 0.04 * k.h),
                              QPointF(bubble.left() - 0.05 * k.w, bubble.bottom() + 0.02 * k.h),
                              QPointF(bubble.left() + 0.05 * k.w, bubble.bottom() - 0.02 * k.h)},
                    Qt::OddEvenFill);
    // Waits until the bubble is nearly full size, so the words do not spill over its edges.
    if (b > 0.95) {
        // Types 20 letters per 1 of t, starting at 1.1; at 1.28 that is 3. The lower bound matters
        // because left() with a negative count returns the whole string.
        const int n = std::max(0, int((k.t - 1.1) * 20));
        fillText(k.g, k.c.line(0, QStringLiteral("Hi!")).left(n), k.c.typeFont(0.045 * k.h, true), bubble.center(),
                 kInk);
    }
}

// The walk with a longer stride, deeper knees, bent elbows and a forward lean.
void run(Cast &k)
{
    const double r = std::sin(11 * k.t);
    FigurePose p = pose(k);
    p.lean = 10;
    p.hipA = 45 * r;
    p.hipB = -45 * r;
    p.kneeA = r > 0 ? -60 : -10;
    p.kneeB = r < 0 ? -60 : -10;
    p.shoulderA = -45 * r;
    p.shoulderB = 45 * r;
    p.elbowA = p.elbowB = 70;
    // The crossing takes 0.8 of the clip, so the runner has left on the right before the clip
    // ends.
    drawFigure(k.c,
               QPointF(-0.1 * k.w + 1.2 * k.w * k.t / std::max(0.8 * k.c.length, 1.0),
                       k.H - 0.08 * k.S * std::abs(std::cos(11 * k.t))),
               k.S, p);
    drawCharacterCaption(k, 0.14 * k.h);
}

void idle(Cast &k)
{
    // One slow breath drives arms and hips together, while the head turns at its own rate.
    const double b = std::sin(2 * k.t);
    FigurePose p = pose(k);
    p.shoulderA = 12 + 3 * b;
    p.shoulderB = -12 - 3 * b;
    p.elbowA = -8;
    p.elbowB = 8;
    p.headTilt = 3 * std::sin(0.9 * k.t);
    drawFigure(k.c, QPointF(k.c.cx(), k.H - 0.01 * b * k.S), k.S, p);
    drawCharacterCaption(k, 0.14 * k.h);
}

void point(Cast &k)
{
    const double r = easeOutBack((k.t - 0.3) / 0.6);
    FigurePose p = pose(k);
    p.shoulderA = 15;
    // The arm swings from -15, hanging at the left, to 92, just above level at the right, then
    // trembles by 3 degrees. The text stands at 0.8 S above the hips, about shoulder height, where
    // the arm points.
    p.shoulderB = 107 * r - 15 + 3 * std::sin(3 * k.t);
    p.lean = -3;
    p.mouthLift = 1;
    drawFigure(k.c, QPointF(0.3 * k.w, k.H), k.S, p);
    fillText(k.g, k.c.line(0, QStringLiteral("Look!")), k.c.typeFont(0.06 * k.h, true),
             QPointF(0.7 * k.w, k.H - 0.8 * k.S), fadeColour(Qt::white, smooth((k.t - 0.8) / 0.4)));
}

// Draws short rays around a point, between two distances given in units of S. angle returns
// radians and is a plain function pointer, so a lambda passed here cannot capture anything. The
// pen stays changed afterwards.
void burstLines(const Cast &k, QPointF at, const QColor &colour, int count, double from, double to,
                double (*angle)(int))
{
    k.g.setPen(QPen(colour, 3 * k.s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 0; i < count; ++i) {
        const QPointF d(std::cos(angle(i)), std::sin(angle(i)));
        k.g.drawLine(at + from * k.S * d, at + to * k.S * d);
    }
}

void clap(Cast &k)
{
    const double p = std::abs(std::sin(6 * k.t));
    FigurePose f = pose(k);
    f.shoulderA = 120 + 25 * p;
    f.shoulderB = -120 - 25 * p;
    f.elbowA = 30 * p - 60;
    f.elbowB = 60 - 30 * p;
    f.mouthLift = 1;
    drawFigure(k.c, QPointF(k.c.cx(), k.H), k.S, f);
    // The rays flash for the short time around p = 0, when the arms are at the inner end of their
    // swing. Five rays fan out 0.4 radians apart, with the middle one, i = 2, pointing straight
    // up.
    if (p < 0.2)
        burstLines(k, QPointF(k.c.cx(), k.H - 1.25 * k.S), k.c.colour, 5, 0.2, 0.32,
                   [](int i) { return 0.4 * (i - 2) - M_PI / 2; });
    drawCharacterCaption(k, 0.14 * k.h);
}

void cheer(Cast &k)
{
    // Both terms repeat after the same time, so there is one shake of the arms for each hop.
    const double a = std::abs(std::sin(5 * k.t)), b = std::sin(10 * k.t);
    FigurePose p = pose(k);
    p.shoulderA = 165 + 10 * b;
    p.shoulderB = -165 - 10 * b;
    p.hipA = 12 + 8 * a;
    p.hipB = -12 - 8 * a;
    p.mouthLift = 1;
    drawFigure(k.c, QPointF(k.c.cx(), k.H - 0.15 * a * k.S), k.S, p);
    drawCharacterCaption(k, 0.075 * k.h);
}

void thinking(Cast &k)
{
    FigurePose p = pose(k);
    p.shoulderA = 10;
    p.shoulderB = -25;
    // Added to the upper arm's -25 this makes -175, so the forearm folds back up towards the chin.
    p.elbowB = -150;
    p.headTilt = -8;
    p.mouthLift = 0.2;
    const double x = 0.35 * k.w;
    drawFigure(k.c, QPointF(x, k.H), k.S, p);
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(fadeColour(Qt::white, 0.9));
    // The dots lead from the head up to the bubble, growing from 0.04 S to 0.1 S and starting 0.25
    // apart.
    for (int i = 0; i < 3; ++i) {
        const double a = easeOutBack((k.t - 0.4 - 0.25 * i) / 0.4);
        if (!(a > 0))
            continue;
        const double r = (0.04 + 0.03 * i) * k.S * a;
        k.g.drawEllipse(QPointF(x + (0.35 + 0.25 * i) * k.S, k.H - 1.2 * k.S - (0.15 + 0.25 * i) * k.S), r, r);
    }
    const double e = easeOutBack(2 * (k.t - 1.2));
    if (!(e > 0))
        return;
    // Grows from its top left corner, and the text waits until the size has nearly settled.
    const QRectF bubble(x + 0.7 * k.S, k.H - 2.05 * k.S, 1.5 * k.S * e, 0.6 * k.S * e);
    k.g.setBrush(Qt::white);
    k.g.drawRoundedRect(bubble, 0.25 * k.S, 0.25 * k.S);
    if (e > 0.95)
        fillText(k.g, k.c.line(0, QStringLiteral("Hmm...")), k.c.typeFont(0.04 * k.h, true), bubble.center(), kInk);
}

void shrug(Cast &k)
{
    // A raised cosine starts at 0 with no speed, so the shrug begins from rest and moves between 0
    // and 1.
    const double s = 0.5 - 0.5 * std::cos(2.5 * k.t);
    FigurePose p = pose(k);
    p.shoulderA = 50 + 20 * s;
    p.shoulderB = -50 - 20 * s;
    p.elbowA = -20 - 90 * s;
    p.elbowB = 20 + 90 * s;
    p.headTilt = 10 * s;
    p.mouthLift = 0.3;
    drawFigure(k.c, QPointF(k.c.cx(), k.H - 0.03 * s * k.S), k.S, p);
    drawCharacterCaption(k, 0.14 * k.h);
}

void highFive(Cast &k)
{
    // m brings the figures together until 1.4, and r raises the arms from 1 to 1.4, so both finish
    // at the same moment.
    const double m = easeInOutCubic(k.t / 1.4), r = easeOutCubic((k.t - 1) / 0.4);
    // Fading the swing with 1 - m brings the legs to rest as the figures arrive.
    const double swing = 20 * std::sin(7 * k.t) * (1 - m);
    FigurePose p = pose(k);
    p.hipA = swing;
    p.hipB = -swing;
    p.mouthLift = 1;
    FigurePose left = p, right = p;
    left.shoulderB = -20 - 130 * r;
    right.shoulderA = 20 + 130 * r;
    // Each figure's distance from the middle shrinks from 0.35 w to 0.09 w.
    const double apart = (0.35 - 0.26 * m) * k.w;
    drawFigure(k.c, QPointF(k.c.cx() - apart, k.H), k.S, left);
    drawFigure(tinted(k.c, k.accent), QPointF(k.c.cx() + apart, k.H), k.S, right);
    // The rays appear just before the arrival at 1.4. Eight rays, 45 degrees apart, make a full
    // circle.
    if (k.t > 1.35 && k.t < 1.9)
        burstLines(k, QPointF(k.c.cx(), k.H - 1.75 * k.S), Qt::white, 8, 0.12, 0.25,
                   [](int i) { return i * M_PI / 4; });
    drawCharacterCaption(k, 0.12 * k.h);
}

void dizzy(Cast &k)
{
    FigurePose p = pose(k);
    // Lean, head and arms use different rates, so the swaying does not settle into a plain
    // repeating beat.
    p.lean = 14 * std::sin(2.4 * k.t);
    p.headTilt = 15 * std::sin(3.1 * k.t);
    p.shoulderA = 40 + 20 * std::sin(2 * k.t);
    p.shoulderB = -40 + 20 * std::sin(2.3 * k.t);
    // Overrides the blink that pose() put in.
    p.eyesClosed = true;
    p.mouthLift = 0.1;
    drawFigure(k.c, QPointF(k.c.cx(), k.H), k.S, p);
    // Follows the head: it uses the same sine as the lean, and 0.25 S is close to the 0.285 S that
    // a 14 degree lean moves a head 1.18 S above the hip.
    const QPointF C(k.c.cx() + 0.25 * k.S * std::sin(2.4 * k.t), k.H - 1.35 * k.S);
    static const QPolygonF star = starPolygon(5, 0, 0.45);
    k.g.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Four stars a quarter turn apart circle on a flat ellipse, 0.45 S by 0.12 S, which reads
        // as a ring seen from the side.
        const double th = 3 * k.t + i * M_PI / 2;
        k.g.setBrush(i % 2 ? k.c.colour : QColor(Qt::white));
        k.g.drawPolygon(rotatePolygon(star, C + QPointF(0.45 * k.S * std::cos(th), 0.12 * k.S * std::sin(th)),
                                      0.07 * k.S, 0),
                        Qt::OddEvenFill);
    }
    drawCharacterCaption(k, 0.12 * k.h);
}

void sadWalk(Cast &k)
{
    const double s = std::sin(4 * k.t);
    FigurePose p = pose(k);
    p.hipA = 18 * s;
    p.hipB = -18 * s;
    p.shoulderA = 8 + 5 * s;
    p.shoulderB = -8 + 5 * s;
    p.headTilt = 18;
    p.lean = 4;
    p.frown = true;
    // Runs from right to left, the reverse of walk, and without its bounce.
    drawFigure(k.c, QPointF(1.1 * k.w - 1.2 * k.w * k.t / std::max(k.c.length, 1.0), k.H), k.S, p);
    drawCharacterCaption(k, 0.14 * k.h);
}

void robot(Cast &k)
{
    const double s = std::sin(4 * k.t), S = k.S, G = k.G, cx = k.c.cx();
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(shadeColour(k.c.colour, 0.7));
    // The two max() terms take opposite halves of the sine, so one leg lifts while the other
    // stands. The body is painted afterwards and covers the top of the lifted leg.
    k.g.drawRect(QRectF(cx - 0.28 * S, G - 0.6 * S - 0.1 * S * std::max(s, 0.0), 0.18 * S, 0.6 * S));
    k.g.drawRect(QRectF(cx + 0.1 * S, G - 0.6 * S - 0.1 * S * std::max(-s, 0.0), 0.18 * S, 0.6 * S));
    const QRectF body(cx - 0.45 * S, G - 1.45 * S, 0.9 * S, 0.85 * S);
    k.g.setBrush(k.c.colour);
    k.g.drawRoundedRect(body, 0.08 * S, 0.08 * S);
    k.g.save();
    // Puts the origin at the shoulder so the arm turns around its upper end. The second arm gets
    // the opposite angle, and restore() keeps the two rotations apart.
    k.g.translate(body.left() - 0.05 * S, body.top() + 0.15 * S);
    k.g.rotate(30 * s);
    k.g.drawRect(QRectF(-0.08 * S, 0, 0.14 * S, 0.6 * S));
    k.g.restore();
    k.g.save();
    k.g.translate(body.right() + 0.05 * S, body.top() + 0.15 * S);
    k.g.rotate(-30 * s);
    k.g.drawRect(QRectF(-0.06 * S, 0, 0.14 * S, 0.6 * S));
    k.g.restore();
    const QColor metal(200, 200, 210);
    const QRectF head(cx - 0.32 * S, body.top() - 0.55 * S, 0.64 * S, 0.5 * S);
    k.g.setBrush(metal);
    k.g.drawRoundedRect(head, 0.06 * S, 0.06 * S);
    k.g.setBrush(blinking(k.t) ? QColor(40, 40, 46) : QColor(80, 220, 255));
    k.g.drawRect(QRectF(head.left() + 0.1 * S, head.top() + 0.15 * S, 0.14 * S, 0.1 * S));
    k.g.drawRect(QRectF(head.right() - 0.24 * S, head.top() + 0.15 * S, 0.14 * S, 0.1 * S));
    k.g.setPen(QPen(metal, 3 * k.s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    k.g.drawLine(QPointF(cx, head.top()), QPointF(cx, head.top() - 0.15 * S));
    // The lamp would otherwise get the antenna's grey outline.
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(std::fmod(k.t, 1.0) < 0.5 ? QColor(230, 50, 50) : QColor(90, 20, 20));
    k.g.drawEllipse(QPointF(cx, head.top() - 0.17 * S), 0.05 * S, 0.05 * S);
    drawCharacterCaption(k, 0.12 * k.h);
}

void jellyBlob(Cast &k)
{
    // One hop takes 1.2: squash until p = 0.3, flight until 0.8, then rest until the next round.
    const double p = std::fmod(k.t, 1.2) / 1.2;
    const double a = std::sin(M_PI * clamp01(2 * (p - 0.3)));
    const double q = p < 0.3 ? std::sin(M_PI * p / 0.3) : 0;
    const double R = 0.13 * k.h;
    const QPointF B(k.c.cx(), k.G - R * (1 - 0.3 * q) - 0.25 * a * k.h);
    const double ky = 1 - 0.3 * q + 0.15 * a, kx = 1 + 0.35 * q - 0.08 * a;
    QPolygonF outline;
    for (int i = 0; i < 80; ++i) {
        const double th = 2 * M_PI * i / 80;
        // Three bulges of 6 percent travel around the outline as t advances.
        const double v = 1 + 0.06 * std::sin(8 * k.t + 3 * th);
        // The min() flattens the underside at the ground line, so neither the squash nor the
        // wobble pushes the blob through it.
        outline.append(
            QPointF(B.x() + R * kx * v * std::cos(th), B.y() + std::min(R * ky * v * std::sin(th), k.G - B.y())));
    }
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(fadeColour(k.c.colour, 0.92));
    k.g.drawPolygon(outline, Qt::OddEvenFill);
    eyes(k.g, R, B + QPointF(-0.35 * R, -0.25 * R), B + QPointF(0.35 * R, -0.25 * R), QSizeF(0.18 * R, 0.22 * R),
         B + QPointF(-0.32 * R, -0.2 * R), B + QPointF(0.38 * R, -0.2 * R), QSizeF(0.08 * R, 0.1 * R), blinking(k.t));
    drawCharacterCaption(k, 0.14 * k.h);
}

void bird(Cast &k)
{
    const double U = 0.06 * k.h;
    const double X = -0.1 * k.w + 1.2 * k.w * k.t / std::max(k.c.length, 1.0);
    const double Y = k.c.cy() + 0.06 * k.h * std::sin(3 * k.t);
    const double f = std::sin(14 * k.t);
    // Bird coordinates: units of U from the middle of the body, with negative y upwards.
    const auto at = [&](double x, double y) { return QPointF(X + x * U, Y + y * U); };
    k.g.setPen(Qt::NoPen);
    // The far wing is darker and painted before the body, so the body hides its root. The near
    // wing comes after the body and flaps on the same sine, a little further.
    k.g.setBrush(shadeColour(k.c.colour, 0.8));
    k.g.drawPolygon(QPolygonF{at(-0.2, -0.2), at(-0.6, -2 * f), at(0.6, -0.2)}, Qt::OddEvenFill);
    k.g.setBrush(k.c.colour);
    k.g.drawEllipse(QPointF(X, Y), 1.3 * U, 0.8 * U);
    k.g.drawEllipse(at(1.2, -0.5), 0.55 * U, 0.55 * U);
    k.g.setBrush(QColor(245, 180, 40));
    k.g.drawPolygon(QPolygonF{at(1.7, -0.6), at(2.3, -0.45), at(1.7, -0.3)}, Qt::OddEvenFill);
    k.g.setBrush(Qt::white);
    k.g.drawEllipse(at(1.35, -0.62), 0.15 * U, 0.15 * U);
    k.g.setBrush(k.c.colour.lighter(130));
    k.g.drawPolygon(QPolygonF{at(-0.4, 0), at(0, -2.2 * f), at(0.7, 0)}, Qt::OddEvenFill);
    k.g.drawPolygon(QPolygonF{at(-1.2, 0), at(-2, -0.5), at(-2, 0.4)}, Qt::OddEvenFill);
    drawCharacterCaption(k, 0.16 * k.h);
}

void crowdWave(Cast &k)
{
    for (int i = 0; i < 5; ++i) {
        // Each figure lags its left neighbour by 0.7, so the raised arms travel to the right.
        // Cutting off the negative half leaves the arms down for half of the cycle.
        const double v = std::max(std::sin(3 * k.t - 0.7 * i), 0.0);
        // Built without pose() because the blink is shifted for each figure, so they do not all
        // blink at once.
        FigurePose p;
        p.shoulderA = 12 + 158 * v;
        p.shoulderB = -12 - 158 * v;
        p.eyesClosed = blinking(k.t + 0.7 * i);
        p.mouthLift = 0.6 + 0.4 * v;
        // At 0.7 of the usual size the hips belong 0.82 * 0.7 = 0.574 S above the ground; the two
        // numbers must change together.
        drawFigure(tinted(k.c, vividHue(k.c.colour, 45 * i)),
                   QPointF((0.16 + 0.17 * i) * k.w, k.G - 0.574 * k.S - 0.05 * v * k.S), 0.7 * k.S, p);
    }
    drawCharacterCaption(k, 0.12 * k.h);
}

} // namespace

void drawCharacter(Ctx &c, int look)
{
    Cast k = castOf(c);
    // The talking face strokes its bubble with the ground pen but draws no ground.
    if (look >= 0 && look <= 3)
        drawGround(k);
    else if (look != 4)
        k.g.setPen(groundPen(k));
    switch (look) {
    case 0:
        return walk(k);
    case 1:
        return waveHello(k);
    case 2:
        return jump(k);
    case 3:
        return dance(k);
    case 4:
        return bouncingBall(k);
    default:
        return talkingFace(k);
    }
}

void drawCharacterMore(Ctx &c, int look)
{
    using Look = void (*)(Cast &);
    // Indexed by look - 6, so look 6 is run and look 18 is bird. The order is part of the
    // numbering, and the 18 tested below has to follow the bird if it moves.
    static const Look looks[] = {run,      idle,  point,   clap,  cheer,     thinking, shrug,
                                 highFive, dizzy, sadWalk, robot, jellyBlob, bird};
    Cast k = castOf(c);
    // The bird flies across the middle of the frame and gets no ground line.
    if (look != 18)
        drawGround(k);
    // A look below 6 or above 18 falls outside the table and draws the crowd.
    const int i = look - 6;
    (i >= 0 && i < int(std::size(looks)) ? looks[i] : crowdWave)(k);
}

} // namespace editor
