// Shape morphing: one shape, or a small group, flowing from one basic
// outline into the next, with the first text line as a caption.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws one frame of a morph from scratch; no animation state is kept, so the picture follows from
// the context alone. drawMorph and drawMorphMore copy the frame's values into a Morph, pick a
// function from a table by look number, run it and then lay the caption on top. Most of those
// functions take a blended outline from a cycle helper, place it round the centre at radius R and
// fill it. They share one painter and leave their pen and brush on it, so a new function has to
// set both before it draws.
struct Morph
{
    Ctx &c;
    QPainter &g;
    // R already contains the opening ease, whose argument runs from 0 to 1 by t = 0.8, so it can
    // be zero on the first frame.
    double t, w, h, s, R;
    QPointF centre;
    QColor colour, accent;
};

// The result holds references to the context and its painter, so it must not outlive them. The
// painter pointer is dereferenced here and has to be set beforehand.
Morph morphOf(Ctx &c)
{
    return Morph{c,
                 *c.painter,
                 c.t,
                 c.width,
                 c.height,
                 c.scale,
                 0.24 * c.height * easeOutBack(c.t / 0.8),
                 c.centre,
                 c.colour,
                 vividHue(c.colour, 50)};
}

// The clamp holds the result at 0 before the ramp and at 1 after it, and the cubic is flat at both
// ends, so fades start and stop gently. For x = 0.25 it gives 0.0625 * 2.5 = 0.156.
double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

// Switching the pen off keeps an earlier stroke from edging the shape. With the odd-even rule, a
// region the outline covers twice stays empty.
void fill(QPainter &g, const QPolygonF &polygon, const QBrush &brush)
{
    g.setPen(Qt::NoPen);
    g.setBrush(brush);
    g.drawPolygon(polygon, Qt::OddEvenFill);
}

// A 64-sided polygon instead of an ellipse, because blending and resampling work on point lists.
QPolygonF circle()
{
    return starPolygon(64, 0, 0);
}

QPolygonF levelSquare()
{
    return starPolygon(4, M_PI / 4, 0);
}

// Alpha climbs from 0 at t = 0.6 to full at t = 1.1, after the shape has had time to appear.
void caption(const Morph &m)
{
    fillText(m.g, m.c.line(0, {}), m.c.typeFont(0.05 * m.h, true), QPointF(m.c.cx(), 0.88 * m.h),
             fadeColour(Qt::white, smooth((m.t - 0.6) / 0.5)));
}

void circleSquareTriangle(Morph &m)
{
    fill(m.g, rotatePolygon(morphShapeCycle({0, 1, 2}, m.t, 120), m.centre, m.R, 0), m.colour);
}

// One outline is stroked twice: the wide translucent pen must go first, so that the white line
// lies on it and 8 scaled units of glow show on either side.
void outlineStarHeart(Morph &m)
{
    const QPolygonF outline = rotatePolygon(morphShapeCycle({3, 4, 5}, m.t, 120), m.centre, m.R, 0);
    m.g.setBrush(Qt::NoBrush);
    m.g.setPen(QPen(fadeColour(m.colour, 0.35), 22 * m.s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m.g.drawPolygon(outline, Qt::OddEvenFill);
    m.g.setPen(QPen(Qt::white, 6 * m.s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m.g.drawPolygon(outline, Qt::OddEvenFill);
}

void organicBlob(Morph &m)
{
    QPolygonF blob;
    for (int i = 0; i < 140; ++i) {
        const double a = 2 * M_PI * i / 140;
        // The noise is sampled along a circle of radius 1.6, so the last point lands next to the
        // first and the outline closes without a step. The time terms slide that circle through
        // the noise field, which makes the blob flow.
        const double r = m.R * (0.85 + 0.25 * valueNoise(1.6 * std::cos(a) + 0.8 * m.t, 1.6 * std::sin(a) + 0.6 * m.t));
        blob.append(m.centre + r * QPointF(std::cos(a), std::sin(a)));
    }
    QLinearGradient gradient(m.centre - QPointF(m.R, m.R), m.centre + QPointF(m.R, m.R));
    gradient.setColorAt(0, vividHue(m.colour, 50));
    gradient.setColorAt(1, m.colour);
    fill(m.g, blob, gradient);
}

void shapeGrid(Morph &m)
{
    for (int i = 0; i < 8; ++i) {
        // Four columns by two rows: i = 5 is column 1, row 1, at 0.4 of the width and 0.65 of the
        // height.
        const QPointF at(m.w * (0.2 + 0.2 * (i % 4)), m.h * (0.35 + 0.3 * (i / 4)));
        // The modulo keeps shape numbers within 0 to 7; cell 6 cycles through 6, 1 and 3. The time
        // offset keeps neighbours out of step.
        const QPolygonF shape = morphShapeCycle({i % 8, (i + 3) % 8, (i + 5) % 8}, m.t + 0.3 * i, 90);
        fill(m.g, rotatePolygon(shape, at, 0.08 * m.h * easeOutBack((m.t - 0.06 * i) / 0.7), 0),
             i % 2 ? m.colour : QColor(Qt::white));
    }
}

void morphAndTurn(Morph &m)
{
    // The first and last colour stops match, so the sweep has no visible seam. This angle is in
    // degrees, while the polygon's turn below is in radians.
    QConicalGradient gradient(m.centre, 90 * m.t);
    gradient.setColorAt(0, m.colour);
    gradient.setColorAt(0.5, vividHue(m.colour, 120));
    gradient.setColorAt(1, m.colour);
    fill(m.g, rotatePolygon(morphShapeCycle({1, 3, 6, 4}, m.t, 120), m.centre, m.R, 1.2 * m.t), gradient);
}

void liquid(Morph &m)
{
    const QPolygonF shape = morphShapeCycle({0, 6, 0, 5}, m.t, 120);
    // The wobble fades and starts afresh at intervals of 1.25. Below, x is multiplied by k and y
    // divided by it, so the area stays the same: k = 1.1 makes the shape 10% wider and about 9%
    // lower. As k stays within 0.88 to 1.12, the division cannot hit zero.
    const double k = 1 + 0.12 * std::sin(7 * m.t) * std::exp(-2 * std::fmod(m.t, 1.25));
    QPolygonF placed;
    placed.reserve(shape.size());
    for (const QPointF &p : shape)
        placed.append(QPointF(m.centre.x() + m.R * p.x() * k, m.centre.y() + m.R * p.y() / k));
    QRadialGradient gradient(m.centre + QPointF(-0.3 * m.R, -0.4 * m.R), 1.4 * m.R);
    gradient.setColorAt(0, m.colour.lighter(160));
    gradient.setColorAt(1, shadeColour(m.colour, 0.6));
    fill(m.g, placed, gradient);
}

void polygonSteps(Morph &m)
{
    const QList<QPolygonF> outlines = {starPolygon(3, 0, 0), levelSquare(),        starPolygon(5, 0, 0),
                                       starPolygon(6, 0, 0), starPolygon(8, 0, 0), circle()};
    fill(m.g, rotatePolygon(morphPolygonCycle(outlines, m.t, 120, 0.45, 0.8), m.centre, m.R, 0), m.colour);
}

void starPulse(Morph &m)
{
    const double k = 1 + 0.08 * std::sin(6 * m.t);
    const QList<QPolygonF> outlines = {starPolygon(5, 0, 0.42), circle(), starPolygon(8, 0, 0.6), circle()};
    fill(m.g, rotatePolygon(morphPolygonCycle(outlines, m.t, 160, 0.3, 0.6), m.centre, m.R * k, 0.5 * m.t), m.colour);
}

void heartAndCircle(Morph &m)
{
    // A beat at each whole unit of time: 10% larger at the start, down to about 1.4% a quarter
    // unit later.
    const double k = 1 + 0.1 * std::exp(-8 * std::fmod(m.t, 1.0));
    QRadialGradient gradient(m.centre + QPointF(-0.3 * m.R, -0.4 * m.R), 1.4 * m.R);
    gradient.setColorAt(0, m.colour.lighter(150));
    gradient.setColorAt(1, shadeColour(m.colour, 0.6));
    fill(m.g, rotatePolygon(morphPolygonCycle({heartPolygon(), circle()}, m.t, 128, 0.9, 0.6), m.centre, m.R * k, 0),
         gradient);
}

void plusAndCross(Morph &m)
{
    const QList<QPolygonF> outlines = {shapePolygon(7), levelSquare(), shapePolygon(7), circle()};
    // Whole steps of an eighth turn plus the eased part of the current one. The ease ends 1.2 into
    // a step of 2.5, and the shape then rests. At t = 3.7 this is 1 + 1 steps, and at t = 5 it is
    // 2 + 0, so the angle does not jump when the floor moves on.
    const double angle = M_PI / 4 * (std::floor(m.t / 2.5) + easeInOutCubic(std::fmod(m.t, 2.5) / 1.2));
    fill(m.g, rotatePolygon(morphPolygonCycle(outlines, m.t, 120, 0.45, 0.8), m.centre, m.R, angle), m.colour);
}

void rings(Morph &m)
{
    m.g.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        m.g.setPen(QPen(i % 2 ? m.accent : m.colour, 6 * m.s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m.g.drawPolygon(rotatePolygon(morphShapeCycle({0, 1, 2, 3}, m.t + 0.3 * i, 120), m.centre,
                                      (0.5 + 0.25 * i) * m.R, 0.2 * i),
                        Qt::OddEvenFill);
    }
}

void trails(Morph &m)
{
    // Counting down paints the oldest, faintest copy first and the solid shape last, on top.
    for (int n = 6; n >= 0; --n) {
        const double tn = m.t - 0.06 * n;
        const QColor brush = n > 0 ? fadeColour(m.accent, (7 - n) * 0.12 / 7) : m.colour;
        // Early in the animation tn is negative for the older copies. The morph clock is held at 0
        // for them, while the turn may take the negative value as it is.
        fill(m.g,
             rotatePolygon(morphShapeCycle({1, 3, 4, 0}, std::max(tn, 0.0), 120),
                           QPointF(m.centre.x() - 0.012 * n * m.w, m.centre.y()), m.R, 0.8 * tn),
             brush);
    }
}

void merge(Morph &m)
{
    // k rises between t = 0.6 and 1.8 and falls again from 1.4 before the end. At 0 a circle and a
    // square stand 0.2 of the width either side of the centre; at 1 both are full-size circles on
    // it.
    const double k = (1 - easeInOutCubic(m.t - (m.c.length - 1.4))) * easeInOutCubic((m.t - 0.6) / 1.2);
    const QPolygonF C = resamplePolygon(circle(), 120), S = resamplePolygon(levelSquare(), 120);
    const double d = 0.2 * (1 - k), r = (0.7 + 0.3 * k) * m.R;
    fill(m.g, rotatePolygon(C, QPointF(m.centre.x() - d * m.w, m.centre.y()), r, 0), fadeColour(m.colour, 0.9));
    // Points are blended index by index, which is why both outlines were resampled to the same
    // count.
    QPolygonF blend(S.size());
    for (int i = 0; i < S.size(); ++i)
        blend[i] = S.at(i) + (C.value(i) - S.at(i)) * k;
    fill(m.g, rotatePolygon(blend, QPointF(m.centre.x() + d * m.w, m.centre.y()), r, 0), fadeColour(m.accent, 0.9));
}

void jellySquare(Morph &m)
{
    const QPolygonF P = resamplePolygon(levelSquare(), 160);
    // The ripple dies down to about 9% of its strength by the end of each 1.6 period, then starts
    // again.
    const double decay = std::exp(-1.5 * std::fmod(m.t, 1.6));
    QPolygonF placed(P.size());
    for (int j = 0; j < P.size(); ++j)
        placed[j] = m.centre + m.R * (1 + 0.08 * std::sin(0.25 * j + 7 * m.t) * decay) * P.at(j);
    fill(m.g, placed, m.colour);
}

void pattern(Morph &m)
{
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 12; ++c) {
            const QPointF at((c + 0.5) * m.w / 12, (r + 0.5) * m.h / 7);
            // Distance from the centre as a fraction of the width drives delay, morph phase and
            // tilt, so the pattern spreads outwards. A tile at d = 0.3 begins to show at t = 0.3
            // and reaches its top alpha of 0.8 at t = 0.6.
            const double d = std::hypot(at.x() - m.centre.x(), at.y() - m.centre.y()) / m.w;
            const double a = 0.8 * smooth((m.t - d) / 0.3);
            fill(m.g, rotatePolygon(morphShapeCycle({0, 1, 2, 3}, m.t + 2 * d, 64), at, 0.03 * m.h, 3 * d),
                 fadeColour((c + r) % 2 ? m.colour : m.accent, a));
        }
    }
}

void spikes(Morph &m)
{
    const double f = 4 + 2 * std::sin(0.7 * m.t);
    QPolygonF outline;
    for (int i = 0; i < 180; ++i) {
        const double a = 2 * M_PI * i / 180;
        // The sixth power thins the lobes to spikes: 0.9 becomes 0.53, but 0.5 only 0.016.
        const double spike = std::pow(std::abs(std::sin(f * a + 2 * m.t)), 6);
        const double k = 1 + 0.25 * spike * (0.5 + 0.5 * valueNoise(0.1 * i, 2 * m.t));
        outline.append(m.centre + 0.8 * m.R * k * QPointF(std::cos(a), std::sin(a)));
    }
    fill(m.g, outline, m.colour);
}

void petals(Morph &m)
{
    // P drifts between 2 and 5 and is the number of lobes in a full turn. The 0.25 floor in q
    // keeps the outline off the centre.
    const double P = 2 + 3 * (0.5 - 0.5 * std::cos(0.9 * m.t));
    QPolygonF outline;
    for (int i = 0; i < 360; ++i) {
        const double a = 2 * M_PI * i / 360;
        const double q = 0.25 + 0.75 * std::abs(std::cos(0.5 * P * a));
        const double phi = a + 0.3 * m.t;
        outline.append(m.centre + m.R * q * QPointF(std::cos(phi), std::sin(phi)));
    }
    // A gradient needs a positive radius, and R may be zero or less while the opening ease runs.
    QRadialGradient gradient(m.centre, std::max(m.R, 1e-6));
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.4, m.accent);
    gradient.setColorAt(1, m.colour);
    fill(m.g, outline, gradient);
}

void breathingRing(Morph &m)
{
    // This s is the breath, from 0 to 1, not the drawing scale m.s. As the thick ring grows to R,
    // the thin one shrinks from 1.15 to 1.05 R.
    const double s = 0.5 + 0.5 * std::sin(2.2 * m.t);
    m.g.setBrush(Qt::NoBrush);
    m.g.setPen(
        QPen(m.colour, (0.02 + 0.08 * s) * m.h * easeOutBack(m.t / 0.8), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m.g.drawEllipse(m.centre, (0.8 + 0.2 * s) * m.R, (0.8 + 0.2 * s) * m.R);
    m.g.setPen(QPen(fadeColour(m.accent, 0.6), 3 * m.s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m.g.drawEllipse(m.centre, (1.15 - 0.1 * s) * m.R, (1.15 - 0.1 * s) * m.R);
}

void cascade(Morph &m)
{
    for (int i = 0; i < 6; ++i) {
        const QPointF at((0.12 + 0.152 * i) * m.w, m.centre.y());
        fill(m.g,
             rotatePolygon(morphShapeCycle({0, 1, 2, 3, 5}, std::max(m.t - 0.15 * i, 0.0), 90), at,
                           0.06 * m.h * easeOutBack((m.t - 0.08 * i) / 0.6), 0),
             i % 2 ? m.accent : m.colour);
    }
}

void squircle(Morph &m)
{
    double e = 1 + 3 * (0.5 + 0.5 * std::sin(1.4 * m.t));
    if (std::sin(0.7 * m.t) < -0.6)
        e -= 0.5;
    // The dip above can take e down to 0.5, so this floor does take effect.
    e = std::max(e, 0.6);
    fill(m.g, rotatePolygon(squirclePolygon(e, 120), m.centre, m.R, 0.3 * m.t), m.colour);
}

} // namespace

void drawMorph(Ctx &c, int look)
{
    using Look = void (*)(Morph &);
    // A function's place in the table is its look number, so entries must keep their order.
    // Numbers outside 0 to 4 draw the liquid look.
    static const Look looks[] = {circleSquareTriangle, outlineStarHeart, organicBlob, shapeGrid, morphAndTurn};
    Morph m = morphOf(c);
    (look >= 0 && look < int(std::size(looks)) ? looks[look] : liquid)(m);
    caption(m);
}

void drawMorphMore(Ctx &c, int look)
{
    using Look = void (*)(Morph &);
    static const Look looks[] = {polygonSteps, starPulse, heartAndCircle, plusAndCross, rings,         trails, merge,
                                 jellySquare,  pattern,   spikes,         petals,       breathingRing, cascade};
    Morph m = morphOf(c);
    m.g.setPen(Qt::NoPen);
    // This table starts at look 6 and ends at 18; other numbers, lower ones included, draw the
    // squircle.
    const int i = look - 6;
    (i >= 0 && i < int(std::size(looks)) ? looks[i] : squircle)(m);
    caption(m);
}

} // namespace editor
