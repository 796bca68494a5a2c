// Particle typography: the clip's text as a cloud of small particles that
// assemble into the letters, sparkle, drift, fall, swirl or blow away.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

enum class Style { Dot, Square, Star, Ring, Streak, Glow };

// Lives for one frame only. drawCloud fills in defaults, a rule changes what it needs, and paint
// reads the result.
struct Particle
{
    QPointF p; // its place in the letters
    int i = 0;
    // Numbers hashed from the index, so they are the same in every frame. That lets the rules work
    // out a position from the time alone, with nothing remembered between frames.
    double A = 0, B = 0, E = 0;
    QPointF q;    // where it is drawn
    QPointF tail; // of a streak
    QColor colour;
    double alpha = 1;
    double size = 1;
    Style style = Style::Dot;
};

// What the particles of one frame have in common. It refers to the context and painter, and so
// must not outlive them; the rules only read it.
struct Cloud
{
    Ctx &c;
    QPainter &g;
    double t, w, h, s, v;
    QPointF centre;
    QColor accent;
    QPointF magnet;
    double scanX = 0;
    QPolygonF points;
};

// Smoothstep: 0 up to x = 0, 1 from x = 1, level at both ends. For example, 0.25 gives 0.156.
double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

Cloud cloudOf(Ctx &c)
{
    // The order follows the fields of Cloud. v, the basic particle size, never falls below 1, so
    // particles stay visible in small frames.
    Cloud k{c, *c.painter, c.t, c.width, c.height, c.scale, std::max(2.6 * c.scale, 1.0), c.centre};
    const QString text = c.lines.mid(0, 2).join(QLatin1Char('\n')).trimmed();
    // Blank text is replaced by a fixed word, so there are still letters to form.
    const QString shown = text.isEmpty() ? QStringLiteral("JORV") : text;
    const int n = int(shown.section(QLatin1Char('\n'), 0, 0).size());
    // Only the first line's length sets the size, counted as at least 3 letters. Ten letters in a
    // 1080 by 1920 frame give min(151.2, 384) = 151.2; in 1920 by 1080 the height wins, with 216.
    const QFont font = c.typeFont(std::min(1.4 * k.w / std::max(n, 3), 0.2 * k.h), true);
    k.points = textPoints(shown, font, QSize(int(k.w), int(k.h)), std::max(6.5 * k.s, 3.0));
    k.accent = vividHue(c.colour, 40);
    k.magnet = QPointF(c.cx() + 0.3 * k.w * std::cos(1.3 * k.t), c.cy() + 0.2 * k.h * std::sin(2.1 * k.t));
    // The beam travels from 5 % left of the frame to 5 % right of it, starting and ending out of
    // sight; at the halfway point of the easing it is at 0.5 * w.
    k.scanX = -0.05 * k.w + 1.1 * k.w * easeInOutCubic(0.5 * k.t);
    return k;
}

void paint(const Cloud &k, const Particle &a)
{
    // Rules may let size or opacity sink to zero or below; such particles end here.
    if (a.alpha <= 0.01 || a.size <= 0.05)
        return;
    const QColor ink = fadeColour(a.colour, a.alpha);
    const double r = a.size;
    QPainter &g = k.g;
    switch (a.style) {
    case Style::Dot:
        g.setPen(Qt::NoPen);
        g.setBrush(ink);
        g.drawEllipse(a.q, r, r);
        break;
    case Style::Square:
        g.setPen(Qt::NoPen);
        g.setBrush(ink);
        g.drawRect(QRectF(a.q.x() - r, a.q.y() - r, 2 * r, 2 * r));
        break;
    case Style::Star: {
        // Built on first use and shared afterwards; only the placed and scaled copy is made per
        // particle.
        static const QPolygonF star = starPolygon(4, 0, 0.35);
        g.setPen(Qt::NoPen);
        g.setBrush(ink);
        g.drawPolygon(rotatePolygon(star, a.q, 1.6 * r, 0), Qt::OddEvenFill);
        break;
    }
    case Style::Ring:
        g.setPen(QPen(ink, std::max(0.8 * k.s, 0.8), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(a.q, r, r);
        break;
    // Needs a tail set by the rule, since the default is the painter's origin.
    case Style::Streak:
        g.setPen(QPen(ink, 1.4 * r, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        g.drawLine(a.tail, a.q);
        break;
    // The halo, three times as wide at a quarter of the opacity, goes first so that the solid core
    // lies on top.
    case Style::Glow:
        g.setPen(Qt::NoPen);
        g.setBrush(fadeColour(a.colour, 0.25 * a.alpha));
        g.drawEllipse(a.q, 3 * r, 3 * r);
        g.setBrush(ink);
        g.drawEllipse(a.q, r, r);
        break;
    }
}

// Distance and angle of p around the centre, and the point back from them.
void polar(const Cloud &k, QPointF p, double &d, double &phi)
{
    const QPointF r = p - k.centre;
    d = std::hypot(r.x(), r.y());
    phi = std::atan2(r.y(), r.x());
}

// Reverses polar, so rules can change the distance or angle in between. At the centre itself both
// are 0, and the point maps back to the centre.
QPointF fromPolar(const Cloud &k, double d, double phi)
{
    return k.centre + d * QPointF(std::cos(phi), std::sin(phi));
}

// Sets a's place and look for the look; false when it is not drawn this frame.
using Rule = bool (*)(const Cloud &, Particle &);

// Starting points are spread over an area 20 % larger than the frame on every side. The delay of
// 0.7 * E plus 1.3 s of travel has the letters complete by 2 s.
bool assemble(const Cloud &k, Particle &a)
{
    const QPointF S(k.w * (1.4 * a.A - 0.2), k.h * (1.4 * a.B - 0.2));
    const double e = easeInOutCubic((k.t - 0.7 * a.E) / 1.3);
    a.q = S + (a.p - S) * e;
    a.alpha = 0.3 + 0.7 * e;
    return true;
}

bool blowAway(const Cloud &k, Particle &a)
{
    // Stays 0 until 1.8 s before the clip's end, so the text rests before it leaves. Points
    // further right go later, by up to 0.6 s across the frame, and the square of e makes the
    // sideways flight speed up.
    const double e = std::max(k.t - (k.c.length - 1.8) - 0.6 * a.p.x() / k.w, 0.0);
    a.q = QPointF(a.p.x() + e * e * (500 * a.A + 200) * k.s,
                  a.p.y() + 20 * k.s * e * std::sin(4 * e + 9 * a.E) - (160 * a.B + 80) * e * k.s);
    a.alpha = smooth(k.t / 0.6) * clamp01(1 - 0.9 * e);
    return true;
}

bool sparkle(const Cloud &k, Particle &a)
{
    a.alpha = smooth((k.t - 0.8 * a.B) / 0.4);
    // The few particles above this threshold flash white and larger. Their size falls to 0 in each
    // cycle, and paint leaves them out for that moment.
    if (a.E > 0.985) {
        a.colour = Qt::white;
        a.size = (0.5 + 0.5 * std::sin(5 * k.t + 10 * a.A)) * 2.8 * k.v;
    } else {
        a.size = (0.6 + 0.9 * (0.5 + 0.5 * std::sin(6 * k.t + 40 * a.A))) * k.v;
    }
    return true;
}

bool dustDrift(const Cloud &k, Particle &a)
{
    // Subtracting 0.5 centres the noise on the particle's place, so the cloud drifts around the
    // letters without leaving them. The separate factors and the offset of 40 keep the two axes
    // from moving alike.
    a.q =
        a.p + 14 * k.s * QPointF(valueNoise(0.11 * a.i, 0.6 * k.t) - 0.5, valueNoise(0.17 * a.i + 40, 0.6 * k.t) - 0.5);
    a.alpha = smooth((k.t - a.A) / 0.8) * (0.55 + 0.45 * a.B);
    return true;
}

bool rainIn(const Cloud &k, Particle &a)
{
    const double e = easeOutBounce((k.t - 0.9 * a.A - 0.4 * a.p.x() / k.w) / 0.9);
    // A drop that has not started is skipped, not parked above the letters at y0.
    if (!(e > 0))
        return false;
    const double y0 = -0.1 * k.h - 0.5 * a.B * k.h;
    a.q = QPointF(a.p.x(), y0 + (a.p.y() - y0) * e);
    return true;
}

bool swirl(const Cloud &k, Particle &a)
{
    const double e = easeInOutCubic((k.t - 0.5 * a.A) / 1.6);
    double d, phi;
    polar(k, a.p, d, phi);
    // The distance is multiplied, from 2.5 times down to 1, while the last 7 radians unwind.
    // Points near the centre therefore travel little, unlike in spiralIn.
    a.q = fromPolar(k, d * (2.5 - 1.5 * e), phi + 7 * (1 - e));
    a.alpha = 0.2 + 0.8 * e;
    return true;
}

bool explodeIn(const Cloud &k, Particle &a)
{
    const double e = easeOutCubic((k.t - 0.4 * a.A) / 1.2);
    if (!(e > 0))
        return false;
    // Particles start on a small ring around the centre, with B choosing the angle.
    const QPointF S = k.centre + 10 * k.s * QPointF(std::cos(2 * M_PI * a.B), std::sin(2 * M_PI * a.B));
    a.q = S + (a.p - S) * e;
    a.alpha = 0.4 + 0.6 * e;
    return true;
}

bool spiralIn(const Cloud &k, Particle &a)
{
    const double e = easeInOutCubic((k.t - 0.3 * a.A) / 1.8);
    double d, phi;
    polar(k, a.p, d, phi);
    // Adds a distance instead of multiplying one, so even points near the centre come in from 0.6
    // of the frame width away.
    a.q = fromPolar(k, d + 0.6 * k.w * (1 - e), phi - 9 * (1 - e));
    a.alpha = 0.15 + 0.85 * e;
    return true;
}

bool pixelRows(const Cloud &k, Particle &a)
{
    // The factor 2 gives a square half a second to grow; rows start from the top, the lowest up to
    // 1.2 s later. Clamping e below keeps the overshoot out of the size.
    const double e = easeOutBack(2 * (k.t - 1.2 * a.p.y() / k.h - 0.2 * a.A));
    if (!(e > 0))
        return false;
    a.style = Style::Square;
    a.size = 1.3 * k.v * clamp01(e);
    const double cell = 4 * k.v;
    // A checkerboard with cells of 4 * v, taken from the place in the letters, so the pattern does
    // not shimmer.
    a.colour = (int(a.p.x() / cell) + int(a.p.y() / cell)) % 2 ? k.c.colour : k.accent;
    return true;
}

bool fireflies(const Cloud &k, Particle &a)
{
    a.q =
        a.p + 30 * k.s * QPointF(valueNoise(0.13 * a.i, 0.5 * k.t) - 0.5, valueNoise(0.19 * a.i + 9, 0.5 * k.t) - 0.5);
    a.colour = k.c.colour.lighter(140);
    a.alpha = (0.4 + 0.6 * (0.5 + 0.5 * std::sin(4 * k.t + 30 * a.B))) * smooth((k.t - 1.2 * a.A) / 0.5);
    a.style = Style::Glow;
    return true;
}

bool magnet(const Cloud &k, Particle &a)
{
    const QPointF away = a.p - k.magnet;
    const double d = std::hypot(away.x(), away.y());
    // The particles are pushed away from the moving point. With w = 1000 and d = 75, f is 0.5 and
    // the push is 0.25 * 80 = 20. Beyond 0.15 * w nothing moves, and the floor of 1 under d avoids
    // dividing by zero.
    const double f = std::max(1 - d / (0.15 * k.w), 0.0);
    a.q = a.p + away / std::max(d, 1.0) * f * f * 0.08 * k.w;
    a.colour = f > 0.05 ? QColor(Qt::white) : k.c.colour;
    a.alpha = smooth(k.t / 0.6);
    return true;
}

bool snowSettles(const Cloud &k, Particle &a)
{
    const double e = easeOutCubic((k.t - 1.6 * a.A) / 1.4);
    if (!(e > 0))
        return false;
    const double y0 = -0.05 * k.h - 0.3 * a.E * k.h;
    // The sway shrinks with 1 - e, so a flake comes to rest exactly on its place.
    a.q = QPointF(a.p.x() + 25 * k.s * (1 - e) * std::sin(2 * k.t + 9 * a.B), y0 + (a.p.y() - y0) * e);
    a.colour = a.E < 0.5 ? QColor(Qt::white) : k.c.colour;
    a.alpha = 0.5 + 0.5 * e;
    return true;
}

bool ripple(const Cloud &k, Particle &a)
{
    const QPointF out = a.p - k.centre;
    const double d = std::hypot(out.x(), out.y());
    // Subtracting the time from the distance term sends the waves outwards. They fade
    // exponentially, halving about every 2.3 s.
    const double wave = 10 * k.s * std::exp(-0.3 * k.t) * std::sin(0.025 * d / k.s - 6 * k.t);
    a.q = a.p + out / std::max(d, 1.0) * wave;
    a.alpha = smooth(2 * k.t);
    return true;
}

bool scan(const Cloud &k, Particle &a)
{
    if (a.p.x() > k.scanX)
        return false;
    // Distance behind the beam in tenths of the frame width. A particle appears at 2.5 times its
    // size and shrinks to normal at e = 1; it is white for the first half of that.
    const double e = (k.scanX - a.p.x()) / (0.1 * k.w);
    a.size = (1 + 1.5 * std::max(1 - e, 0.0)) * k.v;
    a.colour = e < 0.5 ? QColor(Qt::white) : k.c.colour;
    return true;
}

bool starDust(const Cloud &k, Particle &a)
{
    a.style = Style::Star;
    a.size = ((0.5 + 0.5 * std::sin(5 * k.t + 40 * a.A)) * 1.6 + 1.2) * k.v;
    a.alpha = smooth((k.t - a.B) / 0.6);
    return true;
}

bool dissolveAway(const Cloud &k, Particle &a)
{
    // Each particle leaves at its own moment in the last 2 s, delayed by A. It has faded out once
    // e reaches 0.83.
    const double e = std::max(k.t - (k.c.length - 2) - a.A, 0.0);
    a.q = QPointF(a.p.x() + 40 * k.s * e * (a.B - 0.5), a.p.y() - (120 * a.E + 60) * e * k.s);
    a.alpha = smooth(k.t / 0.6) * clamp01(1 - 1.2 * e);
    return true;
}

bool streaks(const Cloud &k, Particle &a)
{
    const double e = easeOutCubic((k.t - 0.6 * a.A - 0.5 * a.p.x() / k.w) / 0.9);
    if (!(e > 0))
        return false;
    a.q = QPointF(-0.2 * k.w + (a.p.x() + 0.2 * k.w) * e, a.p.y());
    // The tail shortens as the particle slows, from a quarter of the frame width to a stub of 2 *
    // s.
    a.tail = QPointF(a.q.x() - (0.25 * k.w * (1 - e) + 2 * k.s), a.p.y());
    a.style = Style::Streak;
    return true;
}

bool rainbow(const Cloud &k, Particle &a)
{
    // The hue spans 300 degrees across the frame and moves on by 80 a second; the modulo wraps it
    // at 360.
    a.colour = vividHue(k.c.colour, int(300 * a.p.x() / k.w + 80 * k.t) % 360);
    a.alpha = smooth((k.t - 0.6 * a.A) / 0.4);
    return true;
}

bool bubbles(const Cloud &k, Particle &a)
{
    const double e = easeInOutCubic((k.t - 1.2 * a.A) / 1.3);
    if (!(e > 0))
        return false;
    // Bubbles start below the bottom edge, at 1.05 to 1.25 of the height, and shrink from 3.2 * v
    // to 1.2 * v as they arrive.
    const double y0 = 1.05 * k.h + 0.2 * a.E * k.h;
    a.q = QPointF(a.p.x() + 30 * k.s * (1 - e) * std::sin(3 * k.t + 9 * a.B), y0 + (a.p.y() - y0) * e);
    a.style = Style::Ring;
    a.size = (1.2 + 2 * (1 - e)) * k.v;
    a.alpha = 0.6 + 0.4 * e;
    return true;
}

bool vortexOut(const Cloud &k, Particle &a)
{
    const double e = std::max(k.t - (k.c.length - 1.8), 0.0);
    double d, phi;
    polar(k, a.p, d, phi);
    // With e squared the motion starts gently, 1.8 s before the end. At e = 1 and A = 0.2 the
    // distance has doubled and the point has turned by 3 radians.
    a.q = fromPolar(k, d * (1 + e * e * (a.A + 0.8)), phi + 3 * e * e);
    a.alpha = smooth(k.t / 0.6) * clamp01(1 - 0.6 * e);
    return true;
}

// Sets the defaults before calling the rule, so a rule that leaves out place, colour or size gets
// a resting particle in the letters, about a quarter of them white.
void drawCloud(const Cloud &k, Rule rule)
{
    for (int i = 0; i < k.points.size(); ++i) {
        Particle a;
        a.p = a.q = k.points.at(i);
        a.i = i;
        a.A = hash01(1.37 * i);
        a.B = hash01(2.71 * i + 5);
        a.E = hash01(0.53 * i + 9);
        a.colour = a.E < 0.25 ? QColor(Qt::white) : k.c.colour;
        a.size = k.v;
        if (rule(k, a))
            paint(k, a);
    }
}

// Takes the beam's position from the same Cloud as scan, so the line stands exactly where letters
// appear. The glow trails on the left, the side already uncovered, and nothing is drawn while the
// beam is outside the frame.
void scanLine(const Cloud &k)
{
    if (!(k.scanX > 0 && k.scanX < k.w))
        return;
    k.g.setPen(Qt::NoPen);
    QLinearGradient band(QPointF(k.scanX - 0.04 * k.w, 0), QPointF(k.scanX, 0));
    band.setColorAt(0, fadeColour(k.c.colour, 0));
    band.setColorAt(1, fadeColour(k.c.colour, 0.5));
    k.g.fillRect(QRectF(k.scanX - 0.04 * k.w, 0, 0.04 * k.w, k.h), band);
    k.g.fillRect(QRectF(k.scanX - 1.5 * k.s, 0, 3 * k.s, k.h), Qt::white);
}

} // namespace

void drawParticleType(Ctx &c, int look)
{
    static const Rule rules[] = {assemble, blowAway, sparkle, dustDrift, rainIn};
    const Cloud k = cloudOf(c);
    // Looks 0 to 4 come from the table; anything else swirls.
    drawCloud(k, look >= 0 && look < int(std::size(rules)) ? rules[look] : swirl);
}

void drawParticleTypeMore(Ctx &c, int look)
{
    static const Rule rules[] = {explodeIn, spiralIn, pixelRows,    fireflies, magnet,  snowSettles, ripple,
                                 scan,      starDust, dissolveAway, streaks,   rainbow, bubbles};
    const Cloud k = cloudOf(c);
    // Looks start at 6 here: 6 is explodeIn, 18 is bubbles, and values outside the table fall to
    // vortexOut.
    const int i = look - 6;
    drawCloud(k, i >= 0 && i < int(std::size(rules)) ? rules[i] : vortexOut);
    // 13 is scan's place in the table, 7, plus 6. Reordering the table means changing this number
    // too.
    if (look == 13)
        scanLine(k);
}

} // namespace editor
