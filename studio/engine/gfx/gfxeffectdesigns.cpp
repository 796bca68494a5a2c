/*
 * Paints the video effects: paintVideoEffectDesign reads the presence once, turns the design
 * number into a family, and the family picks its look by style. Particles and falling objects
 * share one pattern: a loop works out position, size and colour, moves the painter there and calls
 * a shape function that draws around the origin, between save and restore. Most streaks come from
 * a table of directions, with a painter of its own for warp, while the nature looks paint whole
 * scenes. The presence E multiplies the alphas, and motion is computed from the time alone, so no
 * state passes from frame to frame.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/gfxeffects.h"
#include "studio/engine/gfx/gfxlayer.h"
#include "studio/engine/gfx/gfxtimerclock.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>

// Floating particles, streaks, falling objects and nature: every value that
// looks random comes from gfxRandom of fixed element numbers, so any thread
// draws the same picture for the same item, size and time.

using namespace gfxfx;

namespace {

using EffectFamily = void (*)(const GfxPaintContext &, double);
// The position is the design number. The last entry, index 10, also serves numbers outside the
// table, so an added family needs the fallback in paintVideoEffectDesign looked at too.
constexpr std::array<EffectFamily, 11> kFamilies = {paintEffectParticles, paintEffectStreaks, paintEffectLooks,
                                                    paintEffectScreen,    paintEffectFalling, paintEffectBeams,
                                                    paintEffectFrames,    paintEffectNature,  paintEffectParty,
                                                    paintEffectTech,      paintEffectLens};

const QColor kWhite(255, 255, 255);

// Like the other particle shapes, relies on paintEffectParticles: the origin is already at the
// particle, the pen is off, the colour carries its final alpha, and changes to the painter are
// undone afterwards.
void particleGlowDust(QPainter &p, double s, const QColor &c, int, double)
{
    QRadialGradient g(QPointF(0, 0), 2 * s);
    g.setColorAt(0, c);
    g.setColorAt(1, withAlpha(c, 0));
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 2 * s, 2 * s);
}

void particleSquare(QPainter &p, double s, const QColor &c, int i, double T)
{
    // Noise sets a turning rate between -20 and 20 degrees per second, and 30 degrees per index
    // makes neighbours start at different angles.
    p.rotate((r(i, 7) - 0.5) * 40 * T + 30 * i);
    p.setBrush(withAlpha(c, alphaRound(0.8 * c.alpha())));
    p.drawRect(QRectF(-s, -s, 2 * s, 2 * s));
}

void particleRing(QPainter &p, double s, const QColor &c, int, double)
{
    p.setPen(QPen(c, 0.3 * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 1.4 * s, 1.4 * s);
    p.setPen(Qt::NoPen);
}

void particleStar(QPainter &p, double s, const QColor &c, int i, double T)
{
    p.rotate(20 * T + 17 * i);
    p.setBrush(c);
    // The four curves share the centre as control point, which pulls the sides inwards and leaves
    // four slender points.
    QPainterPath star(QPointF(0, -2 * s));
    star.quadTo(QPointF(0, 0), QPointF(2 * s, 0));
    star.quadTo(QPointF(0, 0), QPointF(0, 2 * s));
    star.quadTo(QPointF(0, 0), QPointF(-2 * s, 0));
    star.quadTo(QPointF(0, 0), QPointF(0, -2 * s));
    p.drawPath(star);
}

void particleHexagon(QPainter &p, double s, const QColor &c, int i, double T)
{
    p.rotate((r(i, 8) - 0.5) * 15 * T);
    QPolygonF hexagon;
    for (int m = 0; m < 6; ++m)
        hexagon << QPointF(1.6 * s * std::cos(kPi / 3 * m), 1.6 * s * std::sin(kPi / 3 * m));
    p.setPen(QPen(c, 0.25 * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The fill takes 18 % of the alpha, so a particle of alpha 200 gets a fill of 36 under a full
    // outline.
    p.setBrush(withAlpha(c, alphaRound(0.18 * c.alpha())));
    p.drawPolygon(hexagon);
    p.setPen(Qt::NoPen);
}

using ParticleShape = void (*)(QPainter &, double, const QColor &, int, double);
constexpr std::array<ParticleShape, 5> kParticles = {particleGlowDust, particleSquare, particleRing, particleStar,
                                                     particleHexagon};

// The streaks that travel in one direction.
struct StreakKind
{
    // Direction of travel with y pointing down; it need not have length 1, as paintEffectStreaks
    // normalises it.
    double dx, dy;
    int count;
    // Picture diagonals per second before the noise factor of 0.6 to 1.2: 2.4 gives streaks
    // between 1.44 and 2.88 diagonals per second.
    double speed;
    // In picture heights, varied per streak by a factor of 0.6 to 1.6.
    double length;
    // Gives a thicker, brighter streak in one lightened accent colour with a glowing head.
    bool meteor;
};
constexpr std::array<StreakKind, 5> kStreaks = {{{-1, 0.35, 50, 2.4, 0.22, false},
                                                 {0, -1, 45, 0.7, 0.08, false},
                                                 {-0.8, 0.6, 9, 1.3, 0.3, true},
                                                 {0, 0, 0, 0, 0, false}, // Warp shoots out of the centre
                                                 {1, 0.05, 60, 1.8, 0.16, false}}};
// Index of the all-zero row in kStreaks. That row has no direction to normalise, so the style must
// branch off to paintWarp before the division by the length.
constexpr int kWarpStyle = 3;

void paintWarp(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    for (int i = 0; i < 90; ++i) {
        const double theta = 2 * kPi * r(i, 1);
        // Progress of the streak from 0 at the centre to 1 outside, running through 0.5 to 1.5
        // times a second from a random start.
        const double q = std::fmod(r(i, 3) + (r(i, 2) + 0.5) * T, 1.0);
        // The square makes streaks speed up outwards: halfway through its time one has covered
        // only a quarter of the way. In a 16:9 picture the end, 0.7 W + 0.08 H, lies beyond the
        // corners, so streaks restart out of sight.
        const double rho1 = 0.7 * W * q * q + 0.08 * H;
        const double rho2 = rho1 + (0.12 * q + 0.02) * H;
        // Alpha grows with progress, so a new streak starts invisible near the centre instead of
        // popping up.
        const QColor color = withAlpha(mixColor(kWhite, c.item->accent, r(i, 4)), alphaRound(220 * q * E));
        p.setPen(QPen(color, (0.003 * q + 0.001) * H, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        const QPointF d(std::cos(theta), std::sin(theta));
        const QPointF centre(W / 2, H / 2);
        p.drawLine(centre + rho1 * d, centre + rho2 * d);
    }
}

// Draws with the brush and the switched-off pen that paintEffectFalling has set, as the star and
// the scrap do.
void fallingPetal(QPainter &p, double s, int, const GfxPaintContext &c, double E)
{
    Q_UNUSED(E);
    Q_UNUSED(c);
    p.drawEllipse(QRectF(-s, -0.5 * s, 2 * s, s));
}

void fallingLeaf(QPainter &p, double s, int i, const GfxPaintContext &, double E)
{
    static const std::array<QColor, 4> leaves = {QColor(214, 96, 32), QColor(230, 160, 40), QColor(170, 50, 30),
                                                 QColor(140, 110, 40)};
    // Takes its colour from the index and sets its own brush, so the one set by the caller has no
    // effect here.
    const QColor color = leaves[std::size_t(i % 4)];
    // Two curves between the same tips. A quadratic curve reaches only half the height of its
    // control point, so the leaf is 2.4 s long and 0.9 s wide.
    QPainterPath leaf(QPointF(-1.2 * s, 0));
    leaf.quadTo(QPointF(0, -0.9 * s), QPointF(1.2 * s, 0));
    leaf.quadTo(QPointF(0, 0.9 * s), QPointF(-1.2 * s, 0));
    p.setBrush(withAlpha(color, alphaRound(225 * E)));
    p.drawPath(leaf);
    p.setPen(QPen(withAlpha(towardBlack(color, 0.35), alphaRound(200 * E)), 0.08 * s, Qt::SolidLine, Qt::SquareCap,
                  Qt::BevelJoin));
    p.drawLine(QPointF(-1.1 * s, 0), QPointF(1.1 * s, 0));
    p.setPen(Qt::NoPen);
}

void fallingHeart(QPainter &p, double s, int, const GfxPaintContext &, double)
{
    // Icon 1 is the heart. drawGfxIcon wants a colour, so it is read back from the brush the
    // caller set, alpha included.
    drawGfxIcon(p, 1, QRectF(-1.2 * s, -1.2 * s, 2.4 * s, 2.4 * s), p.brush().color());
}

void fallingStar(QPainter &p, double s, int, const GfxPaintContext &, double)
{
    QPolygonF star;
    // Ten corners 36 degrees apart, alternating between the outer and the inner radius; the -90
    // puts the first outer point at the top.
    for (int m = 0; m < 10; ++m) {
        const double a = (36 * m - 90) * kPi / 180;
        const double radius = m % 2 ? 0.45 * s : 1.1 * s;
        star << QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    p.drawPolygon(star);
}

void fallingScrap(QPainter &p, double s, int, const GfxPaintContext &, double)
{
    p.drawRect(QRectF(-0.9 * s, -0.6 * s, 1.8 * s, 1.2 * s));
}

using FallingColor = QColor (*)(const QColor &accent, int i);
// Runs parallel to kFalling: both are indexed by the same style, so an entry added or moved in one
// needs the same in the other.
constexpr std::array<FallingColor, 5> kFallingColors =
    {[](const QColor &A, int i) { return mixColor(QColor(255, 190, 210), A, 0.3 * r(i, 8)); },
     [](const QColor &, int) { return QColor(); }, // each leaf takes its own
     [](const QColor &A, int i) { return mixColor(QColor(255, 70, 110), A, 0.35 * r(i, 8)); },
     [](const QColor &, int i) { return mixColor(QColor(255, 230, 140), QColor(255, 255, 255), r(i, 8)); },
     [](const QColor &A, int i) {
         const int k = i % 3;
         return k == 0 ? A : k == 1 ? QColor(250, 250, 250) : towardWhite(A, 0.5);
     }};

using FallingShape = void (*)(QPainter &, double, int, const GfxPaintContext &, double);
constexpr std::array<FallingShape, 5> kFalling = {fallingPetal, fallingLeaf, fallingHeart, fallingStar, fallingScrap};
// Must stay the index of fallingScrap in kFalling, because the tumbling in paintEffectFalling
// depends on it.
constexpr int kScrapStyle = 4;

void thunderstorm(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QRectF all(0, 0, W, H);
    p.fillRect(all, QColor(10, 14, 30, alphaInt(70 * E)));
    p.setPen(QPen(QColor(200, 215, 240, alphaInt(110 * E)), std::max(0.0018 * H, 1.0), Qt::SolidLine, Qt::SquareCap,
                  Qt::BevelJoin));
    for (int i = 0; i < 140; ++i) {
        // Drops fall 1.6 to 2.6 heights per second and wrap between -0.05 H and 1.05 H, just
        // outside the picture.
        const double y = std::fmod((r(i, 2) + 1.6) * H * T + 1.1 * H * r(i, 3), 1.1 * H) - 0.05 * H;
        // Subtracting a part of y drifts the drop left as it falls. The extra 1.2 W keeps the sum
        // positive, since fmod would return a negative result for a negative one and leave a gap
        // on the right.
        const double x = std::fmod(1.2 * W * r(i, 1) - 0.2 * y + 1.2 * W, 1.2 * W);
        p.drawLine(QPointF(x - 0.1 * W, y), QPointF(x - 0.1 * W - 0.012 * H, y + 0.05 * H));
    }
    // A strike starts every 4.5 seconds, the first at time 0: n is its number and k the seconds
    // since it began. At 10 seconds n is 2 and k is 1.
    const int n = int(T / 4.5);
    const double k = T - 4.5 * n;
    if (k >= 0.35)
        return;
    // The flash flickers: full, down to 0.3, up to 0.8, then fading from 0.6 to nothing at 0.35
    // seconds. At k = 0.265 half of the fade is over and g is 0.3.
    const double g = k < 0.06 ? 1 : k < 0.12 ? 0.3 : k < 0.18 ? 0.8 : (0.35 - k) / 0.17 * 0.6;
    p.setPen(Qt::NoPen);
    p.fillRect(all, QColor(220, 230, 255, alphaInt(100 * g * E)));
    // The noise depends on the strike number and not on the time, so the bolt keeps its shape
    // during the flash and the next one differs.
    double x = (0.6 * r(n, 7) + 0.2) * W;
    QPainterPath bolt(QPointF(x, 0));
    // Nine steps of 0.07 H end the bolt at 0.63 H, each shifting it sideways by at most 0.03 W.
    // The 13 per strike exceeds the nine steps, so no two strikes share a noise index.
    for (int j = 0; j < 9; ++j) {
        x += (r(j + 13 * n, 8) - 0.5) * 0.06 * W;
        bolt.lineTo(x, 0.07 * H * (j + 1));
    }
    // drawPath would also fill the open zigzag if a brush were set.
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(QColor(170, 190, 255, alphaInt(110 * g * E)), 0.012 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawPath(bolt);
    // The same path again, thin and white over the wide bluish stroke, gives a bright core with a
    // glow.
    p.setPen(
        QPen(QColor(255, 255, 255, alphaInt(255 * g * E)), 0.004 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawPath(bolt);
}

void bubbles(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QColor b = towardWhite(c.item->accent, 0.6);
    const QPen rim(QColor(255, 255, 255, alphaInt(120 * E)), std::max(0.0015 * H, 1.0), Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    const QColor glint(255, 255, 255, alphaInt(200 * E));
    for (int i = 0; i < 45; ++i) {
        const double rise = std::fmod((0.12 * r(i, 2) + 0.06) * T * H + 1.3 * H * r(i, 3), 1.3 * H);
        // Rises from 1.1 H to -0.2 H. The largest radius is 0.045 H, so a bubble is outside the
        // picture at both ends of the cycle.
        const double y = 1.1 * H - rise;
        const double x = 0.03 * H * std::sin((r(i, 5) + 0.8) * T + i) + r(i, 4) * W;
        const double R = (0.035 * r(i, 1) + 0.01) * H;
        QRadialGradient g(QPointF(x - 0.35 * R, y - 0.35 * R), 1.3 * R);
        g.setColorAt(0, QColor(255, 255, 255, alphaInt(80 * E)));
        g.setColorAt(0.7, withAlpha(b, alphaRound(25 * E)));
        g.setColorAt(1, withAlpha(b, 0));
        // The rim pen is set anew for each bubble because the glint at the end of the loop turns
        // it off.
        p.setPen(rim);
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), R, R);
        p.setPen(Qt::NoPen);
        p.setBrush(glint);
        p.drawEllipse(QPointF(x - 0.4 * R, y - 0.4 * R), 0.18 * R, 0.18 * R);
    }
}

void fireflies(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    p.fillRect(QRectF(0, 0, W, H), QColor(4, 10, 8, alphaInt(60 * E)));
    const QColor f = mixColor(QColor(200, 255, 120), c.item->accent, 0.2);
    p.setPen(Qt::NoPen);
    for (int m = 0; m < 60; ++m) {
        const double x = (0.05 * std::sin((0.4 * r(m, 2) + 0.3) * T + m) + r(m, 1)) * W;
        // Keeps the fireflies below about 0.21 H, so the top fifth of the picture has none apart
        // from the outer glow.
        const double y = (0.04 * std::cos((0.3 * r(m, 4) + 0.4) * T + 2 * m) + 0.75 * r(m, 3) + 0.25) * H;
        // The pulse is squared in the alphas below, which keeps a firefly dim for longer: at g =
        // 0.5 the centre has a quarter of its peak, about 57 of 230.
        const double g = 0.5 * std::sin((2 * r(m, 5) + 1.5) * T + 3 * m) + 0.5;
        QRadialGradient glow(QPointF(x, y), 0.03 * H);
        glow.setColorAt(0, withAlpha(f, alphaRound(230 * g * g * E)));
        glow.setColorAt(0.25, withAlpha(f, alphaRound(90 * g * g * E)));
        glow.setColorAt(1, withAlpha(f, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, y), 0.03 * H, 0.03 * H);
    }
}

void underwater(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    QLinearGradient sea(0, 0, 0, H);
    sea.setColorAt(0, QColor(30, 140, 170, alphaInt(60 * E)));
    sea.setColorAt(1, QColor(5, 40, 80, alphaInt(110 * E)));
    p.fillRect(QRectF(0, 0, W, H), sea);
    p.setPen(Qt::NoPen);
    QLinearGradient shaft(0, 0, 0, 0.9 * H);
    shaft.setColorAt(0, QColor(220, 255, 250, alphaInt(70 * E)));
    shaft.setColorAt(1, QColor(220, 255, 250, 0));
    // The gradient is fixed to the picture and not to a shaft, so one brush serves all nine.
    p.setBrush(shaft);
    p.setRenderHint(QPainter::Antialiasing, false); // soft shafts; see the beams
    for (int k = 0; k < 9; ++k) {
        const double cx = 0.04 * W * std::sin(1.7 * k + 0.5 * T) + (k + 0.5) * W / 9;
        // Top width, swaying between 0.02 W and 0.05 W. The polygon opens to four times that at
        // 0.9 H and leans 0.05 W to the right.
        const double w = ((0.5 * std::sin(k + 0.9 * T) + 0.5) * 0.03 + 0.02) * W;
        p.drawPolygon(QPolygonF({QPointF(cx - w / 2, 0), QPointF(cx + w / 2, 0),
                                 QPointF(cx + 2 * w + 0.05 * W, 0.9 * H), QPointF(cx - 2 * w + 0.05 * W, 0.9 * H)}));
    }
    // The small specks that follow are hard-edged and need the smoothing again.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(QColor(230, 255, 255, alphaInt(110 * E)));
    for (int j = 0; j < 50; ++j) {
        // The drift goes either way and the specks below rise, so the sums turn negative as time
        // grows; fmod alone would leave such values negative, outside the picture.
        const double x = wrap(r(j, 1) * W + 0.01 * W * T * (r(j, 2) - 0.3), W);
        const double y = wrap(r(j, 3) * H - 0.02 * H * T * (r(j, 4) + 0.5), H);
        p.drawEllipse(QPointF(x, y), 0.0025 * H, 0.0025 * H);
    }
}

void cloudShadows(const GfxPaintContext &c, double E)
{
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    // Soft shadows and sun only: drawn at a quarter of the resolution (see drawSoftLayer).
    drawSoftLayer(*c.painter, W, H, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            // Drifts right at 0.0175 to 0.0425 widths per second, with centres running from -0.4 W
            // to 1.4 W so that clouds come and go past the sides.
            const double cx = std::fmod(0.025 * W * T * (r(i, 3) + 0.7) + 1.8 * W * r(i, 2), 1.8 * W) - 0.4 * W;
            const double cy = (0.8 * r(i, 4) + 0.1) * H;
            const double ry = (0.3 * r(i, 1) + 0.35) * H;
            const double rx = 1.6 * ry;
            QRadialGradient g(QPointF(cx, cy), rx);
            g.setColorAt(0, QColor(0, 0, 0, alphaInt(70 * E)));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            p.setBrush(g);
            p.drawEllipse(QPointF(cx, cy), rx, ry);
        }
        // Beyond its radius a gradient continues with its last colour, here transparent, so
        // filling the whole picture lights only the area around the upper right corner.
        QRadialGradient sun(QPointF(0.92 * W, 0.05 * H), 0.7 * H);
        sun.setColorAt(0, QColor(255, 235, 180, alphaInt(60 * E)));
        sun.setColorAt(1, QColor(255, 235, 180, 0));
        p.fillRect(QRectF(0, 0, W, H), sun);
    });
}

constexpr std::array<EffectFamily, 5> kNature = {thunderstorm, bubbles, fireflies, underwater, cloudShadows};

} // namespace

void GfxPaintContext::paintVideoEffectDesign() const
{
    const double e = gfxPresence(*this);
    // Numbers outside the table fall back to entry 10, the lens family: both -1 and 11 end up
    // there.
    kFamilies[pick(kFamilies, design >= 0 && design < int(kFamilies.size()) ? design : 10)](*this, e);
}

void paintEffectParticles(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const ParticleShape shape = kParticles[pick(kParticles, c.style)];
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        // The inner remainder grows with time and is subtracted, so particles rise. Adding 1.2
        // first keeps the sum from going negative: noise 0.5 and a phase of 0.9 give 0.6 + 0.3 =
        // 0.9, drawn at 0.8 H. The range of -0.1 H to 1.1 H hides the wrap.
        const double y =
            std::fmod(1.2 * r(i, 1) + 1.2 - std::fmod((0.05 * r(i, 2) + 0.025) * T, 1.2), 1.2) * H - 0.1 * H;
        const double x = 0.015 * W * std::sin(i + 0.6 * T) + r(i, 3) * W;
        // Twinkles between 0.1 and 1 of the peak, an alpha of 20 to 200 at full strength, so a
        // particle does not go out completely.
        const int a = alphaRound((0.45 * std::sin((2 * r(i, 5) + 1) * T + i) + 0.55) * 200 * E);
        const QColor color = withAlpha(mixColor(kWhite, c.item->accent, r(i, 6)), a);
        const double s = (0.012 * r(i, 4) + 0.004) * H;
        // Shapes rotate the painter and change pen and brush; without the save and restore these
        // changes would add up from particle to particle.
        p.save();
        p.translate(x, y);
        shape(p, s, color, i, T);
        p.restore();
    }
}

void paintEffectStreaks(const GfxPaintContext &c, double E)
{
    if (c.style == kWarpStyle) {
        paintWarp(c, E);
        return;
    }
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const StreakKind &kind = kStreaks[pick(kStreaks, c.style)];
    const double norm = std::hypot(kind.dx, kind.dy);
    const QPointF u(kind.dx / norm, kind.dy / norm);
    const QPointF n(-u.y(), u.x());
    // The path is 1.3 diagonals long and centred on the picture, so heads start and end 0.65
    // diagonals from the centre, outside it for any direction.
    const double L = 1.3 * std::hypot(W, H);
    const QPointF S = QPointF(W / 2, H / 2) - (L / 2) * u;
    const QColor meteor = towardWhite(c.item->accent, 0.5);
    for (int i = 0; i < kind.count; ++i) {
        // Share of the path covered, from 0 to 1. Dividing by 1.3 cancels the extra path length,
        // which is what makes speed count in diagonals.
        const double q = std::fmod((0.6 * r(i, 1) + 0.6) * kind.speed * T / 1.3 + r(i, 2), 1.0);
        // The first part moves the head along the direction; the second puts it on a random lane
        // up to L / 2 to either side, so the lanes cover the whole picture however the streaks
        // slant.
        const QPointF head = S + q * L * u + (r(i, 3) - 0.5) * L * n;
        const double l = (r(i, 4) + 0.6) * kind.length * H;
        const QPointF tail = head - l * u;
        const QColor color = kind.meteor ? meteor : mixColor(kWhite, c.item->accent, r(i, 5));
        // Runs from a transparent tail to the bright head, so it must be built for each streak
        // from its current ends.
        QLinearGradient g(tail, head);
        g.setColorAt(0, withAlpha(color, 0));
        g.setColorAt(1, withAlpha(color, alphaRound((kind.meteor ? 240 : 150) * E)));
        p.setPen(QPen(QBrush(g), (kind.meteor ? 0.004 : 0.0018) * H, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        p.drawLine(tail, head);
        if (kind.meteor) {
            // The streak's gradient pen would otherwise outline the glow; the next round sets its
            // own pen again.
            p.setPen(Qt::NoPen);
            QRadialGradient glow(head, 0.012 * H);
            glow.setColorAt(0, QColor(255, 255, 255, alphaRound(230 * E)));
            glow.setColorAt(1, withAlpha(color, 0));
            p.setBrush(glow);
            p.drawEllipse(head, 0.012 * H, 0.012 * H);
        }
    }
}

void paintEffectFalling(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const FallingShape shape = kFalling[pick(kFalling, c.style)];
    const FallingColor colorOf = kFallingColors[pick(kFallingColors, c.style)];
    p.setPen(Qt::NoPen);
    const int a = alphaRound(225 * E);
    for (int i = 0; i < 46; ++i) {
        // Falls from -0.08 H to 1.07 H in about 8 to 19 seconds, depending on the element's noise,
        // and wraps outside the picture.
        const double y = std::fmod((0.08 * r(i, 2) + 0.06) * T + r(i, 1), 1.15) * H - 0.08 * H;
        const double x = 0.03 * W * std::sin((r(i, 4) + 0.8) * T + i) + r(i, 3) * W;
        p.save();
        p.translate(x, y);
        const double turn = (120 * r(i, 6) + 60) * T;
        // Odd elements turn one way and even ones the other, at 60 to 180 degrees per second.
        p.rotate(i % 2 ? turn : -turn);
        // The cosine squeezes the width through zero to its mirror image, so the flat scrap seems
        // to tumble. Coming after the rotation, the squeeze follows the scrap's own axis.
        if (c.style == kScrapStyle)
            p.scale(std::cos((3 * r(i, 7) + 2) * T + i), 1);
        p.setBrush(withAlpha(colorOf(c.item->accent, i), a));
        shape(p, (0.012 * r(i, 5) + 0.01) * H, i, c, E);
        p.restore();
    }
}

void paintEffectNature(const GfxPaintContext &c, double E)
{
    kNature[pick(kNature, c.style)](c, E);
}
