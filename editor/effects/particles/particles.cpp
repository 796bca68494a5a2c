/*
 * Holds the built-in particle kinds and paints a clip's particles for one moment in time. Nothing
 * is simulated from frame to frame: time is cut into numbered birth slots, and a hash of the slot
 * number decides whether a particle is born there and how it moves, looks and ages. Frames can
 * therefore be drawn in any order and agree with one another. A kind's row supplies the look at
 * drawing time, while its numeric defaults are copied into the clip's parameters once and read
 * from there afterwards. The state kept between calls is the constant tables and paths and a
 * mutex-guarded cache of glow sprites.
 */
#include "editor/effects/particles/particles.h"

#include "editor/model/animation.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Must match the context given to QT_TRANSLATE_NOOP in the table, or the lookup finds no
// translation and the source text is shown.
constexpr const char *kContext = "editor::Particles";
// Birth slots lie this far apart: 400 a second.
constexpr double kSlot = 0.0025;
// The inverse of kSlot; change both together. A rate divided by this is a slot's chance of a
// birth: 80 gives 0.2, and 400 or more fills every slot.
constexpr double kSlotsPerSecond = 400;
constexpr double kBurstSeconds = 0.25;
constexpr int kSpriteSide = 64;
constexpr double kPi = 3.14159265358979323846;

// The random streams of a particle, by what they choose.
namespace stream {
// The values are hashed together with the slot number, so reordering or inserting an entry
// reshuffles existing particles. Two choices sharing a stream would be correlated.
enum : uint32_t {
    Birth,
    Life,
    PlaceX,
    Direction,
    Speed,
    PlaceY,
    WobbleX,
    WobbleY,
    Size,
    Twinkle,
    Colour,
    Rotation,
    SpinSpeed,
    FlipSpeed
};
} // namespace stream

using S = ParticleShape;

// The defaults are indexed by parameter id minus PartRate, the order that applyPreset and
// particlePreviewFrame rely on.
ParticleKind kind(const char *name, S shape, QList<QRgb> colours, bool additive, double direction,
                  std::array<double, 12> defaults, int sizeOverLife, bool spin, bool twinkle, bool burst,
                  double opacity)
{
    ParticleKind k;
    k.name = name, k.shape = shape, k.colours = std::move(colours), k.additive = additive;
    k.direction = direction, k.defaults = defaults, k.sizeOverLife = sizeOverLife;
    k.spin = spin, k.twinkle = twinkle, k.burst = burst, k.opacity = opacity;
    return k;
}

// Eight corners alternate between radius 1 and 0.22, starting straight up, which gives four
// points. Like the heart and the leaf it is drawn around the origin at about unit radius, so
// scaling by R gives its size in pixels.
const QPainterPath &starPath()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        for (int i = 0; i < 8; ++i) {
            const double angle = i * kPi / 4 - kPi / 2, r = i % 2 == 0 ? 1.0 : 0.22;
            const QPointF at(r * std::cos(angle), r * std::sin(angle));
            if (i == 0)
                p.moveTo(at);
            else
                p.lineTo(at);
        }
        p.closeSubpath();
        return p;
    }();
    return path;
}

// Runs from the bottom tip up the left side to the notch at (0, -0.35) and back down the right,
// ending where it began.
const QPainterPath &heartPath()
{
    static const QPainterPath path = [] {
        QPainterPath p(QPointF(0, 0.9));
        p.cubicTo(QPointF(-1.2, 0.1), QPointF(-0.9, -0.9), QPointF(0, -0.35));
        p.cubicTo(QPointF(0.9, -0.9), QPointF(1.2, 0.1), QPointF(0, 0.9));
        return p;
    }();
    return path;
}

// Two mirrored curves join the tips at (0, -1) and (0, 1).
const QPainterPath &leafPath()
{
    static const QPainterPath path = [] {
        QPainterPath p(QPointF(0, -1));
        p.cubicTo(QPointF(0.75, -0.45), QPointF(0.75, 0.45), QPointF(0, 1));
        p.cubicTo(QPointF(-0.75, 0.45), QPointF(-0.75, -0.45), QPointF(0, -1));
        return p;
    }();
    return path;
}

} // namespace

// A row's position is the index stored in Animation::particles, so moving rows changes what stored
// indices draw. Each row needs at least one colour, because drawParticles takes a remainder by
// their number.
const QList<ParticleKind> &particlePresets()
{
    static const QList<ParticleKind> table = {
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Snow"), S::Glow, {qRgb(255, 255, 255)}, false, 90,
             {80, 6, 60, 10, 10, 20, 12, 40, 50, -3, 110, 0}, 0, false, false, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Rain"), S::Streak, {qRgb(170, 190, 230)}, false, 100,
             {300, 2, 1400, 300, 0, 3, 1.2, 0, 50, -5, 120, 0}, 0, false, false, false, 0.7),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Sparks"), S::Streak,
             {qRgb(255, 210, 90), qRgb(255, 150, 40), qRgb(255, 250, 220)}, true, -90,
             {150, 3, 700, 900, 0, 70, 1.4, 5, 50, 85, 2, 0}, 2, false, false, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Confetti"), S::Confetti,
             {qRgb(255, 70, 90), qRgb(255, 200, 40), qRgb(60, 200, 120), qRgb(70, 140, 255), qRgb(200, 90, 255)}, false,
             90, {120, 10, 150, 120, 0, 60, 7, 60, 50, -5, 100, 0}, 0, true, false, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Fire"), S::Glow,
             {qRgb(255, 230, 120), qRgb(255, 140, 30), qRgb(230, 60, 10)}, true, -90,
             {250, 40, 220, -60, 0, 25, 1.1, 40, 50, 95, 30, 0}, 2, false, false, false, 0.55),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Smoke"), S::Glow, {qRgb(150, 150, 155), qRgb(110, 110, 115)},
             false, -90, {40, 90, 70, -10, 20, 30, 6, 30, 50, 100, 40, 0}, 1, false, false, false, 0.25),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Bubbles"), S::Ring, {qRgb(200, 240, 255)}, false, -90,
             {25, 22, 90, -20, 0, 25, 9, 50, 50, 105, 90, 0}, 0, false, false, false, 0.8),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Stars"), S::Star, {qRgb(255, 255, 255), qRgb(255, 225, 150)}, true,
             0, {30, 10, 0, 0, 0, 360, 4, 0, 50, 50, 100, 100}, 0, false, true, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Dust"), S::Glow, {qRgb(255, 240, 210)}, false, 0,
             {60, 3, 15, 0, 5, 360, 8, 25, 50, 50, 100, 100}, 0, false, false, false, 0.6),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Magic"), S::Star,
             {qRgb(190, 120, 255), qRgb(90, 220, 255), qRgb(255, 255, 255)}, true, -90,
             {120, 7, 120, -40, 0, 360, 2.5, 80, 50, 50, 30, 10}, 2, false, true, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Fireflies"), S::Glow, {qRgb(220, 255, 120), qRgb(255, 230, 90)},
             true, 0, {15, 8, 25, 0, 0, 360, 8, 60, 50, 60, 100, 70}, 0, false, true, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Embers"), S::Glow, {qRgb(255, 150, 40), qRgb(255, 80, 20)}, true,
             -90, {50, 5, 90, -30, 20, 40, 5, 70, 50, 100, 100, 0}, 2, false, true, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Petals"), S::Leaf, {qRgb(255, 170, 200), qRgb(255, 210, 225)},
             false, 90, {25, 16, 70, 15, 40, 40, 12, 60, 50, -5, 110, 0}, 0, true, false, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Hearts"), S::Heart, {qRgb(255, 60, 100), qRgb(255, 130, 170)},
             false, -90, {20, 26, 110, -15, 0, 40, 6, 40, 50, 105, 80, 0}, 0, false, false, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Leaves"), S::Leaf,
             {qRgb(230, 120, 30), qRgb(200, 70, 20), qRgb(240, 190, 40), qRgb(150, 90, 30)}, false, 90,
             {15, 26, 80, 20, 60, 40, 12, 80, 50, -5, 110, 0}, 0, true, false, false, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Bokeh"), S::Disc,
             {qRgb(255, 200, 120), qRgb(120, 180, 255), qRgb(255, 120, 180)}, true, 0,
             {8, 120, 10, 0, 0, 360, 10, 10, 50, 50, 100, 100}, 1, false, false, false, 0.22),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Explosion"), S::Glow,
             {qRgb(255, 240, 180), qRgb(255, 160, 40), qRgb(255, 80, 20)}, true, 0,
             {400, 14, 900, 200, 0, 360, 1.6, 10, 50, 50, 1, 1}, 2, false, false, true, 1),
        kind(QT_TRANSLATE_NOOP("editor::Particles", "Fountain"), S::Disc, {qRgb(150, 200, 255), qRgb(230, 245, 255)},
             false, -90, {300, 5, 900, 1400, 0, 12, 1.6, 5, 50, 95, 1, 0}, 0, false, false, false, 0.8),
    };
    return table;
}

int particleKindCount()
{
    return int(particlePresets().size());
}

QString particleKindName(int kind)
{
    return QCoreApplication::translate(kContext,
                                       particlePresets().at(std::clamp(kind, 0, particleKindCount() - 1)).name);
}

void Particles::applyPreset(Animation &animation, int kind)
{
    const int index = std::clamp(kind, 0, particleKindCount() - 1);
    animation.particles = index;
    const ParticleKind &row = particlePresets().at(index);
    // Relies on the twelve particle parameters having consecutive ids from PartRate. Keys and loop
    // are reset as well, so no animation made for the previous kind stays on them.
    for (int j = 0; j < 12; ++j) {
        Param &p = animation.params[PartRate + j];
        p.value = row.defaults[size_t(j)];
        p.keys.clear();
        p.loop = 0;
    }
}

double particlePreviewFrame(int kind, int fps)
{
    constexpr double kPreviewSeconds = 2.4;
    const ParticleKind &row = particlePresets().at(std::clamp(kind, 0, particleKindCount() - 1));
    // The shortest life of a burst is 0.6 of its longest.
    const double seconds = row.burst ? kBurstSeconds + 0.3 * row.defaults[size_t(PartLife - PartRate)] : kPreviewSeconds;
    return seconds * std::max(fps, 1);
}

// A pure integer hash whose unsigned arithmetic wraps by definition, so the same slot and stream
// give the same number on every call and thread.
float particleRandom(uint32_t n, uint32_t k)
{
    const uint32_t offset = 0x27D4EB2Du + k * 0x85EBCA77u;
    uint32_t h = (n * 0x9E3779B1u) ^ offset;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216. More bits could
    // round up to 1 and break the half-open range.
    return float(h & 0xFFFFFFu) / 16777216.f;
}

QImage particleSprite(QRgb colour)
{
    static QMutex lock;
    static QHash<QRgb, QImage> sprites;
    // Dropping the alpha lets colours that differ only there share a sprite. QColor::fromRgb makes
    // the key opaque again.
    const QRgb key = colour & 0xFFFFFFu;
    // Held while painting too, so two threads asking for a new colour do not both build it.
    const QMutexLocker locker(&lock);
    const auto found = sprites.constFind(key);
    if (found != sprites.constEnd())
        return *found;
    QImage sprite(kSpriteSide, kSpriteSide, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        // The block ends this painter before the sprite is stored, since copying an image that is
        // still being painted makes a deep copy.
        QPainter p(&sprite);
        QRadialGradient glow(QPointF(32, 32), 32);
        const QColor c = QColor::fromRgb(key);
        QColor mid = c, edge = c;
        mid.setAlpha(140);
        edge.setAlpha(0);
        glow.setColorAt(0, c);
        glow.setColorAt(0.35, mid);
        glow.setColorAt(1, edge);
        p.fillRect(sprite.rect(), glow);
    }
    sprites.insert(key, sprite);
    return sprite;
}

// Walks the slots whose particles could still be alive and works out each one's state directly
// from its age. Positions and sizes are in project units until they are multiplied by scale, so a
// small preview has the same layout as the full picture. clip.fx is read unchecked and must be
// set.
void drawParticles(QImage &picture, const Clip &clip, double frame, int fps, double scale)
{
    if (picture.isNull())
        return;
    const ParticleKind &k = particlePresets().at(std::clamp(clip.fx->particles, 0, particleKindCount() - 1));
    const double e = clip.sourceFrameAt(frame);
    const double f = std::max(fps, 1);
    const double in = double(clip.in);
    // Seconds of source time now and at the clip's in point. With 30 fps, in = 60 and e = 90, T is
    // 3 and T0 is 2. Slots count from source time 0, so moving the in point does not renumber
    // them.
    const double T = (e - in) / f + in / f, T0 = in / f;
    // With an infinite T the slot counter would never pass last and the loop would not end.
    if (!std::isfinite(T))
        return;
    // Read at the current frame, so a keyed speed or size acts on living particles at once, even
    // on the path they have already travelled. The rate is the exception and is read at birth.
    const auto value = [&](int id) { return clip.fx->params[id].valueAt(e); };
    // The floor keeps life above zero for the division that gives q.
    const double lmax = std::max(value(PartLife), 0.05);
    const double size = value(PartSize), speed = value(PartSpeed), gravity = value(PartGravity);
    const double wind = value(PartWind), spreadDeg = value(PartSpread), turbulence = value(PartTurbulence);
    const double s = std::max(scale, 0.000001);
    // The frame size in project units: a picture 960 wide at scale 0.5 gives 1920.
    const double W = picture.width() / s, H = picture.height() / s;
    const double ex = value(PartEmitX) / 100 * W, ey = value(PartEmitY) / 100 * H;
    const double aw = value(PartAreaW) / 100 * W, ah = value(PartAreaH) / 100 * H;
    const Param &rateParam = clip.fx->params[PartRate];
    const int colours = int(k.colours.size());

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (k.additive)
        p.setCompositionMode(QPainter::CompositionMode_Plus);
    // Discs rely on there being no pen, so the streak and ring cases put this back after using
    // their own.
    p.setPen(Qt::NoPen);

    // Slots far outside any time are never reached: the life bounds the loop.
    const double first = std::max(std::floor((T - lmax) / kSlot), 0.0), last = std::floor(T / kSlot);
    for (double slot = first; slot <= last; ++slot) {
        const double tb = slot * kSlot;
        if (tb < T0)
            continue;
        // Birth times only rise along the loop, so no later slot can belong to the burst.
        if (k.burst && tb > T0 + kBurstSeconds)
            break;
        // Going through int64_t makes large slot numbers wrap, where a direct conversion of an
        // out-of-range double would be undefined.
        const uint32_t n = uint32_t(int64_t(slot));
        const auto r = [n](uint32_t stream) { return double(particleRandom(n, stream)); };
        // Taken at the birth time, so lowering a keyed rate thins later births without removing
        // particles already in flight.
        const double rate = rateParam.valueAt(double(fps) * tb);
        // Written as a negation so that a NaN rate gives no birth.
        if (!(r(stream::Birth) < rate / kSlotsPerSecond))
            continue;
        const double a = T - tb;
        // Between 0.6 and 1 times lmax. The loop's first slot and particlePreviewFrame depend on
        // these limits.
        const double life = (0.6 + 0.4 * r(stream::Life)) * lmax;
        if (a > life)
            continue;
        const double q = a / life;
        // The spread is centred on the kind's direction: 90 with a spread of 20 gives 80 to 100
        // degrees.
        const double theta = (k.direction + (r(stream::Direction) - 0.5) * spreadDeg) * kPi / 180;
        const double v = (0.6 + 0.8 * r(stream::Speed)) * speed;
        const double vx = v * std::cos(theta), vy = v * std::sin(theta);
        // Position in closed form: start, velocity times age, and half the acceleration times age
        // squared, plus a wobble. The wobble has a random phase, so it already shifts a particle
        // at age 0.
        const double x = turbulence * std::sin(2 * kPi * r(stream::WobbleX) + 1.3 * a) + (r(stream::PlaceX) - 0.5) * aw
            + ex + vx * a + 0.5 * wind * a * a;
        const double y = 0.6 * turbulence * std::cos(2 * kPi * r(stream::WobbleY) + 1.1 * a)
            + (r(stream::PlaceY) - 0.5) * ah + ey + vy * a + 0.5 * gravity * a * a;
        // From 0.5 to 1.5 times the size parameter. Over a life, a growing kind ends at 2.5 times
        // this and a shrinking one at 0.2.
        double m = (0.5 + r(stream::Size)) * size;
        if (k.sizeOverLife == 1)
            m *= 1 + 1.5 * q;
        else if (k.sizeOverLife == 2)
            m *= 1 - 0.8 * q;
        // Fades in over the first tenth of the life and out over the last three tenths: q = 0.05
        // and q = 0.85 both give half the kind's opacity.
        double o = std::min(q / 0.1, 1.0) * k.opacity * std::min((1 - q) / 0.3, 1.0);
        // Swings between 0.45 and 1 times the opacity, with a random phase so that particles do
        // not blink together.
        if (k.twinkle)
            o *= 0.45 + 0.55 * (0.5 + 0.5 * std::sin(2 * kPi * r(stream::Twinkle) + 8 * a));
        if (o <= 0.003 || m <= 0.05)
            continue;
        const QColor colour = QColor::fromRgb(k.colours.at(int(std::floor(r(stream::Colour) * colours)) % colours));
        const double X = x * scale, Y = y * scale;
        // m is a diameter, hence the half. The floor of 0.3 pixels keeps tiny particles drawable
        // at small scales.
        const double R = std::max(m * scale * 0.5, 0.3);
        // The margin exceeds the 2 R that a glow reaches from its centre, so glows do not pop at
        // the border.
        if (X < -4 * R || Y < -4 * R || X > picture.width() + 4 * R || Y > picture.height() + 4 * R)
            continue;
        p.setOpacity(std::clamp(o, 0.0, 1.0));
        switch (k.shape) {
        case S::Glow:
            p.drawImage(QRectF(X - 2 * R, Y - 2 * R, 4 * R, 4 * R), particleSprite(colour.rgb()));
            break;
        case S::Disc:
            p.setBrush(colour);
            p.drawEllipse(QPointF(X, Y), R, R);
            break;
        case S::Streak: {
            // The velocity at this age, matching the position formula without its wobble. The tail
            // points back along it and covers 0.035 s of travel: 1400 units a second gives 49
            // units.
            const double nx = vx + wind * a, ny = vy + gravity * a;
            // unit only guards the division; a particle at rest still gets a tail of length 0.
            const double now = std::hypot(nx, ny), unit = std::max(now, 0.000001);
            const double length = now * 0.035 * scale;
            QPen pen(colour, std::max(1.4 * R, 0.6), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
            p.setPen(pen);
            p.drawLine(QPointF(X, Y), QPointF(X - nx / unit * length, Y - ny / unit * length));
            p.setPen(Qt::NoPen);
            break;
        }
        case S::Ring: {
            QPen pen(colour, std::max(0.15 * R, 0.8), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(X, Y), R, R);
            p.setPen(Qt::NoPen);
            break;
        }
        case S::Confetti:
        case S::Star:
        case S::Heart:
        case S::Leaf: {
            p.save();
            p.translate(X, Y);
            // Follows the translation, so the shape turns about its own centre. Spinning kinds
            // turn at up to 270 degrees a second either way.
            p.rotate(360 * r(stream::Rotation) + (k.spin ? (r(stream::SpinSpeed) - 0.5) * a * 540 : 0));
            if (k.shape == S::Confetti) {
                // Squashes the height to suggest a tumbling piece of paper. The floor of 0.15
                // keeps it from vanishing when edge-on.
                const double flip =
                    k.spin ? std::max(std::fabs(std::cos((2 + 4 * r(stream::FlipSpeed)) * a)), 0.15) : 1.0;
                p.fillRect(QRectF(-R, -0.6 * R * flip, 2 * R, 1.2 * R * flip), colour);
            } else {
                p.scale(R, R);
                p.fillPath(k.shape == S::Star ? starPath() : k.shape == S::Heart ? heartPath() : leafPath(), colour);
            }
            // Drops the move, turn and scale, which would otherwise carry over to the next
            // particle.
            p.restore();
            break;
        }
        }
    }
}

} // namespace editor
