/*
 * Draws one of a fixed list of animated overlays on top of a picture. paint() clamps the clip's
 * kind, turns the frame into a time, an eased entrance and a closing fade, packs them into a Frame
 * and calls the function at that kind's place in a table. The drawing functions keep nothing from
 * one frame to the next: scattered positions come from overlayHash() and movement from the time,
 * so frames can be drawn in any order. Outlines that draw themselves on go through partialPath().
 */
#include "editor/graphics/overlays/overlays.h"

#include "editor/graphics/overlays/radialplus.h"
#include "editor/model/generators.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <optional>

namespace editor::Overlays {

namespace {

// The name stays an untranslated key here, and name() looks it up when asked. A row's position is
// its kind number.
struct KindRow
{
    const char *name;
    QRgb colour;
};

// The order matters: the clip's overlay number, the table in paint(), additive() and kFirstShape
// count by the same rows. A row put in the middle shifts all later kinds. "Snow" is row 9, so
// kFirstShape 10 means "Circle burst".
const KindRow kKinds[] = {
    {QT_TRANSLATE_NOOP("editor::Overlays", "Light leak"), qRgb(255, 140, 40)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Lens flare sweep"), qRgb(255, 220, 160)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Bokeh lights"), qRgb(255, 200, 120)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Old film: dust and scratches"), qRgb(240, 235, 220)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "VHS scan lines"), qRgb(255, 255, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Cinema bars sliding in"), qRgb(0, 0, 0)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Glowing frame"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Spotlight sweep"), qRgb(0, 0, 0)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Shine sweep"), qRgb(255, 255, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Snow"), qRgb(255, 255, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Circle burst"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Ripples"), qRgb(120, 200, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Line sweep"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Rectangle drawing on"), qRgb(255, 255, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Lower third bar"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Underline"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Corner brackets"), qRgb(255, 255, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Turning square"), qRgb(90, 200, 160)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Bouncing dots"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Spinning triangle"), qRgb(240, 80, 110)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Arrow drawing on"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Star burst"), qRgb(255, 220, 90)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Wave line"), qRgb(120, 200, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Circle to square"), qRgb(245, 166, 35)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Solid colour"), qRgb(30, 167, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Gradient"), qRgb(127, 0, 255)},
    {QT_TRANSLATE_NOOP("editor::Overlays", "Null (a layer to hang others on)"), qRgb(245, 166, 35)},
};
constexpr int kCount = int(std::size(kKinds));
constexpr int kFirstShape = 10;
constexpr double kReferenceWidth = 1920;
// Spreads neighbouring item or frame numbers far apart before they are hashed. The products wrap
// around in 32 unsigned bits, which is well defined.
constexpr quint32 kStep = 374761393u;
// Chords in a whole path when partialPath() samples it; half a path takes 60.
constexpr int kPathSteps = 120;

// Keeps the table lookups in bounds: -1 becomes 0, and 27 or more becomes 26, the last row.
int limited(int kind)
{
    return std::clamp(kind, 0, kCount - 1);
}

// NaN fails the first comparison and comes out as 0, which std::clamp would not give.
double clamp01(double x)
{
    return x > 0 ? (x < 1 ? x : 1.0) : 0.0;
}

// Cubic ease-out, quick at first and slow at the end: 0.5 gives 1 - 0.125 = 0.875. Input outside 0
// to 1 is clamped, so callers can pass a time before their start and get 0.
double overlayEase(double x)
{
    return 1 - std::pow(1 - clamp01(x), 3);
}

// Multiplies the colour's own alpha instead of replacing it, so a half-transparent colour asked
// for 0.4 ends at 0.2. The factor is clamped, so callers need not bound it.
QColor withAlpha(const QColor &colour, double a)
{
    QColor out = colour;
    out.setAlphaF(float(out.alphaF() * clamp01(a)));
    return out;
}

double u(quint32 n)
{
    return overlayHash(n);
}

QPen pen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// What every kind reads of the call.
struct Frame
{
    QPainter &g;
    QColor c;
    // W and H are the picture in pixels and s the pixels per design unit. g_ rises from 0 to 1
    // while t goes from 0 to 0.7; f falls from 1 to 0 over the last 0.4 before the clip's length,
    // so a length of 5 gives f = 0.5 at t = 4.8.
    double W, H, s, n, t, g_, f;
    // The frame without its fraction, used to seed what changes from frame to frame.
    quint64 N;
    QPointF C;
    QColor end; // of the gradient
    // The image g is painting on; lightLeak() also writes to it directly.
    QImage &picture;
};

// What a radial gradient added onto the picture can change: past its radius
// it pads with its last colour, clear here, which adds nothing. Each row is
// kept from its left end, as the gradient is worked out along the row from
// where its span starts; only rows and the row ends it cannot reach are left.
QRectF litBy(const Frame &k, QPointF centre, double radius)
{
    // A centre at y = 100 with radius 50 gives rows 48 to 152. The two spare pixels leave room for
    // rounding at the edge. A circle wholly outside the picture ends as an empty rectangle, which
    // callers test for.
    const QRectF part(QPointF(0, std::floor(centre.y() - radius) - 2),
                      QPointF(std::ceil(centre.x() + radius) + 2, std::ceil(centre.y() + radius) + 2));
    return part.intersected(QRectF(0, 0, k.W, k.H));
}

void lightLeak(Frame &k)
{
    constexpr int kLeaks = 3;
    QBrush leaks[kLeaks];
    std::optional<RadialPlus> added[kLeaks];
    QPointF centres[kLeaks];
    double radii[kLeaks];
    QRectF lit[kLeaks];
    for (int i = 0; i < kLeaks; ++i) {
        centres[i] = QPointF((0.1 + 0.35 * i + 0.25 * std::sin(1.7 * i + 0.4 * k.t)) * k.W,
                             (0.3 + 0.25 * std::cos(i + 0.3 * k.t)) * k.H);
        QRadialGradient leak(centres[i], (0.35 + 0.1 * std::sin(i + 0.6 * k.t)) * k.W);
        // The middle leak has a lighter core, but all three fade out to the clear form of the
        // plain colour.
        const QColor base = i == 1 ? k.c.lighter(130) : k.c;
        leak.setColorAt(0, withAlpha(base, 0.55 + 0.25 * std::sin(2 * i + 0.8 * k.t)));
        leak.setColorAt(1, withAlpha(k.c, 0));
        radii[i] = leak.radius();
        lit[i] = litBy(k, centres[i], radii[i]);
        leaks[i] = QBrush(leak);
        added[i].emplace(leak);
    }
    // The leaks are added straight onto the picture where that gives the
    // painter's bytes: no transform, clip or opacity on it.
    const bool direct = k.picture.format() == QImage::Format_ARGB32_Premultiplied && !k.g.hasClipping()
        && k.g.deviceTransform().isIdentity() && k.g.opacity() == 1
        && k.g.compositionMode() == QPainter::CompositionMode_Plus;
    // Band by band, all leaks in turn, so each band of the picture is still in
    // the cache for the next leak. Every row is worked out on its own, so the
    // bands leave the pixels as one fill per leak would; a band's rows end
    // where the circle's widest row in the band does.
    constexpr double kBandRows = 32;
    for (double top = 0; top < k.H; top += kBandRows) {
        const QRectF band(0, top, k.W, kBandRows);
        for (int i = 0; i < kLeaks; ++i) {
            QRectF part = lit[i].intersected(band);
            if (part.isEmpty())
                continue;
            // Distance from the centre to the band's nearest row, 0 when the centre is inside the
            // band. By Pythagoras a radius of 500 with dy = 300 reaches 400 sideways, so the fill
            // stops 100 pixels sooner than the full circle would need.
            const double dy = std::max({0.0, part.top() - centres[i].y(), centres[i].y() - part.bottom()});
            const double reach = dy < radii[i] ? std::sqrt(radii[i] * radii[i] - dy * dy) : 0.0;
            part.setRight(std::min(part.right(), std::ceil(centres[i].x() + reach) + 2));
            if (part.isEmpty())
                continue;
            // toRect() rounds, so the test below compares the result with the original: a part
            // that is not on whole pixels goes through the painter instead.
            const QRect pixels = part.toRect();
            if (direct && added[i]->exact() && QRectF(pixels) == part)
                added[i]->add(k.picture, pixels);
            else
                k.g.fillRect(part, leaks[i]);
        }
    }
}

void lensFlare(Frame &k)
{
    // One pass takes 3 of t. The light runs from -0.1 to 1.1 of the width, so its centre is
    // outside the picture when the cycle restarts, and halfway it stands at 0.5 W, 0.35 H.
    const double p = std::fmod(k.t / 3, 1.0);
    const QPointF F((1.2 * p - 0.1) * k.W, (0.25 + 0.1 * std::sin(M_PI * p)) * k.H);
    QRadialGradient glow(F, 0.22 * k.W);
    glow.setColorAt(0, withAlpha(Qt::white, 0.95));
    glow.setColorAt(0.08, withAlpha(k.c, 0.8));
    glow.setColorAt(1, withAlpha(k.c, 0));
    const QRectF lit = litBy(k, F, glow.radius());
    if (!lit.isEmpty())
        k.g.fillRect(lit, glow);
    k.g.fillRect(QRectF(0, F.y() - 1.5 * k.s, k.W, 3 * k.s), withAlpha(k.c, 0.35));
    static const double radii[] = {40, 90, 25, 140, 60};
    static const QRgb colours[] = {qRgb(120, 200, 255), qRgb(255, 160, 80), qRgb(160, 255, 160), qRgb(255, 120, 200),
                                   qRgb(255, 230, 120)};
    for (int i = 0; i < 5; ++i) {
        // The ghosts lie on the line from the light through the picture's centre, from 0.4 to 1.8
        // times that distance beyond the centre. With the light at 0.35 H the last ghost sits 0.27
        // H below the centre.
        const QPointF G = k.C + (0.4 + 0.35 * i) * (k.C - F);
        const double r = radii[i] * k.s;
        if (!(r > 0))
            continue;
        QRadialGradient ghost(G, r);
        const QColor colour(colours[i]);
        ghost.setColorAt(0, withAlpha(colour, 0.1));
        ghost.setColorAt(0.85, withAlpha(colour, 0.25));
        ghost.setColorAt(1, withAlpha(colour, 0));
        k.g.setBrush(ghost);
        k.g.drawEllipse(G, r, r);
    }
}

void bokeh(Frame &k)
{
    for (quint32 i = 0; i < 28; ++i) {
        // The seed depends on the light's number and not on the frame, so a light keeps its size,
        // speed and column. Separate offsets give each property its own value, and the
        // subtractions wrap around as unsigned.
        const quint32 B = i * kStep;
        const double r = (30 + 70 * u(B + 668265263u)) * k.s;
        // Falls as t grows, so the lights rise. Taking off the floor wraps negative values too:
        // -0.3 becomes 0.7, where fmod would leave -0.3. The height below spans -r to H + r, so a
        // light is out of sight when it jumps back to the bottom.
        const double raw = u(B + 2004795789u) + 1 - (0.02 + 0.05 * u(B + 1336530526u)) * k.t;
        const double p = raw - std::floor(raw);
        const QPointF at(u(B - 1621906244u) * k.W + 30 * k.s * std::sin(i + 0.5 * k.t), p * (k.H + 2 * r) - r);
        const double a = 0.15 + (0.6 + 0.4 * std::sin(i + 1.3 * k.t)) * 0.25 * u(B - 953640981u);
        if (!(r > 0))
            continue;
        QRadialGradient light(at, r);
        light.setColorAt(0, withAlpha(k.c, 0.6 * a));
        light.setColorAt(0.8, withAlpha(k.c, a));
        light.setColorAt(1, withAlpha(k.c, 0));
        k.g.setBrush(light);
        k.g.drawEllipse(at, r, r);
    }
}

void oldFilm(Frame &k)
{
    // Seeded by the whole frame number, so the dust, the hairs and the strength of the wash change
    // with each frame.
    const quint32 F = quint32(k.N) * kStep;
    k.g.fillRect(QRectF(0, 0, k.W, k.H), withAlpha(k.c, 0.06 + 0.04 * u(F + 1733751597u)));
    for (quint32 i = 0; i < 40; ++i) {
        const quint32 P = F + i * 2004795789u;
        k.g.setBrush(withAlpha(i % 3 == 0 ? k.c : QColor(20, 18, 15), 0.7));
        const double r = (1 + 4 * u(P + 1336530526u)) * k.s;
        k.g.drawEllipse(QPointF(u(P) * k.W, u(P + 668265263u) * k.H), r, (0.6 + u(F + i * 668265263u)) * r);
    }
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(pen(withAlpha(QColor(20, 18, 15), 0.8), 1.5 * k.s));
    for (quint32 i = 0; i < 3; ++i) {
        const quint32 Q = F + i * 668265263u;
        // Each of the three possible hairs is drawn about half the time, so their number varies
        // from frame to frame.
        if (u(Q - 874817588u) > 0.5)
            continue;
        const QPointF p0(u(Q + 1527199272u) * k.W, u(Q - 365751164u) * k.H);
        QPainterPath hair(p0);
        hair.cubicTo(p0 + QPointF(30, 10) * k.s, p0 + QPointF(10, 40) * k.s, p0 + QPointF(50, 50) * k.s);
        k.g.drawPath(hair);
    }
    // The whole-number division holds the scratch in place for six frames: 12 to 17 all give 2.
    // Within that time just its top end sways.
    const double x0 = (0.2 + 0.6 * u(quint32(k.N / 6) * kStep + 2036265696u)) * k.W;
    k.g.setPen(pen(withAlpha(k.c, 0.45), 1.5 * k.s));
    k.g.drawLine(QPointF(x0 + 3 * k.s * std::sin(k.n), 0), QPointF(x0, k.H));
    k.g.setPen(Qt::NoPen);
}

void scanLines(Frame &k)
{
    // At least one pixel a step, so no scale can stall the frame.
    const double step = std::max(4 * k.s, 1.0);
    const QColor line = withAlpha(Qt::black, 0.22);
    for (double y = 0; y < k.H; y += step)
        k.g.fillRect(QRectF(0, y, k.W, 1.6 * k.s), line);
    // The bright band's middle goes from -0.1 H to 1.1 H and starts again after 4.8 of t.
    const double yb = std::fmod(0.25 * k.t, 1.2) * k.H - 0.1 * k.H;
    QLinearGradient band(QPointF(0, yb - 40 * k.s), QPointF(0, yb + 40 * k.s));
    band.setColorAt(0, withAlpha(k.c, 0));
    band.setColorAt(0.5, withAlpha(k.c, 0.18));
    band.setColorAt(1, withAlpha(k.c, 0));
    k.g.fillRect(QRectF(0, yb - 40 * k.s, k.W, 80 * k.s), band);
    for (quint32 i = 0; i < 12; ++i) {
        // Twelve short streaks get new places and lengths each frame, 20 to 140 units long, in two
        // alternating colours.
        const quint32 P = quint32(k.N) * kStep + i * 668265263u;
        k.g.fillRect(QRectF(u(P) * k.W, u(P - 946475218u) * k.H, (20 + 120 * u(P + 14331526u)) * k.s, 2 * k.s),
                     withAlpha(i % 2 ? QColor(255, 0, 120) : QColor(0, 220, 255), 0.25));
    }
}

// Masks the picture down to a 2.39:1 window. At 1920 x 1080 the window is about 803 high, so each
// bar ends at about 138. The entrance slides the bars in and the fade draws them back. A picture
// already that wide gives b of 0 or less and is left alone.
void cinemaBars(Frame &k)
{
    const double b = (k.H - k.W / 2.39) * 0.5 * k.g_ * k.f;
    if (!(b > 0))
        return;
    k.g.fillRect(QRectF(0, 0, k.W, b), k.c);
    k.g.fillRect(QRectF(0, k.H - b, k.W, b), k.c);
}

void glowingFrame(Frame &k)
{
    const QRectF R(40 * k.s, 40 * k.s, k.W - 80 * k.s, k.H - 80 * k.s);
    const double radius = 18 * k.s, q = (0.6 + 0.4 * std::sin(2.4 * k.t)) * 0.08;
    k.g.setBrush(Qt::NoBrush);
    // Six strokes share one outline, going from 36 wide and faint to 6 wide and strongest. They
    // pile up along the middle, which makes the glow without a blur.
    for (int i = 1; i <= 6; ++i) {
        k.g.setPen(pen(withAlpha(k.c, i * q * k.g_ * k.f), (42 - 6 * i) * k.s));
        k.g.drawRoundedRect(R, radius, radius);
    }
    QPainterPath frame;
    frame.addRoundedRect(R, radius, radius);
    k.g.setPen(pen(withAlpha(k.c.lighter(120), k.f), 4 * k.s));
    // The sharp line is laid over the glow and runs once round the frame while t goes from 0 to 1.
    k.g.drawPath(partialPath(frame, overlayEase(k.t)));
    k.g.setPen(Qt::NoPen);
}

void spotlight(Frame &k)
{
    const double R = 0.45 * k.H;
    const QPointF L((0.5 + 0.3 * std::sin(0.7 * k.t)) * k.W, (0.5 + 0.2 * std::sin(1.1 * k.t)) * k.H);
    const double a = 0.82 * k.g_ * k.f;
    QRadialGradient light(L, R);
    light.setColorAt(0, withAlpha(k.c, 0));
    // This second clear stop keeps the inner 55% of the radius fully open; the darkening ramps up
    // from there to the edge.
    light.setColorAt(0.55, withAlpha(k.c, 0));
    light.setColorAt(1, withAlpha(k.c, a));
    k.g.fillRect(QRectF(0, 0, k.W, k.H), light);
    QPainterPath dark;
    dark.addRect(QRectF(0, 0, k.W, k.H));
    QPainterPath lit;
    lit.addEllipse(L, R, R);
    k.g.setBrush(withAlpha(k.c, a));
    k.g.drawPath(dark.subtracted(lit));
}

void shine(Frame &k)
{
    // A cycle lasts 2 of t, but p reaches 1 after 70% of it. The band crosses in 1.4 and then
    // waits beyond the right edge at 1.2 W for the remaining 0.6.
    const double cycle = std::fmod(0.5 * k.t, 1.0), p = clamp01(cycle / 0.7);
    k.g.save();
    k.g.translate(1.4 * k.W * p - 0.2 * k.W, k.H / 2);
    k.g.rotate(20);
    QLinearGradient band(QPointF(-90 * k.s, 0), QPointF(90 * k.s, 0));
    band.setColorAt(0, withAlpha(k.c, 0));
    band.setColorAt(0.5, withAlpha(k.c, (1 - cycle) * 0.55));
    band.setColorAt(1, withAlpha(k.c, 0));
    // The band reaches H to both sides of the middle, twice the picture's height, so its ends stay
    // out of view after the 20 degree turn.
    k.g.fillRect(QRectF(-90 * k.s, -k.H, 180 * k.s, 2 * k.H), band);
    k.g.restore();
}

void snow(Frame &k)
{
    for (quint32 i = 0; i < 160; ++i) {
        const quint32 B = i * kStep;
        const double r = (1.5 + 4 * u(B - 1239016699u)) * k.s;
        // Flakes fall from 10 units above the picture to 10 below it and wrap there. The largest
        // radius is 5.5 units, so the jump is not seen.
        const double y =
            std::fmod((0.06 + 0.12 * u(B - 570751436u)) * k.t + u(B + 97513827u), 1.0) * (k.H + 20 * k.s) - 10 * k.s;
        // The extra W keeps the sum positive when the sway goes left of 0, since fmod would return
        // a negative x; the second W wraps the flake across the picture.
        const double x = std::fmod(25 * k.s * std::sin(i + 0.8 * k.t) + u(B + 765779090u) * k.W + k.W, k.W);
        k.g.setBrush(withAlpha(k.c, 0.5 + 0.5 * u(B + 1434044353u)));
        k.g.drawEllipse(QPointF(x, y), r, r);
    }
}

QPen capped(const QColor &colour, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    return QPen(colour, width, Qt::SolidLine, cap, join);
}

void circleBurst(Frame &k)
{
    k.g.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double p = std::fmod(i / 3.0 + k.t, 1.0);
        const double r = (1 - std::pow(1 - p, 3)) * 0.45 * k.H;
        k.g.setPen(pen(withAlpha(k.c, (1 - p) * k.f), ((1 - p) * 14 + 2) * k.s));
        k.g.drawEllipse(k.C, r, r);
    }
}

void ripples(Frame &k)
{
    k.g.setBrush(Qt::NoBrush);
    for (int i = 0; i < 5; ++i) {
        const double p = std::fmod(i / 5.0 + 0.35 * k.t, 1.0);
        k.g.setPen(pen(withAlpha(k.c, (1 - p) * 0.8 * k.f * k.g_), 3 * k.s));
        // Unlike the circle burst these grow at a steady pace, and the 0.55 flattens them into
        // ellipses.
        k.g.drawEllipse(k.C, 0.4 * p * k.W, 0.55 * 0.4 * p * k.W);
    }
}

void lineSweep(Frame &k)
{
    // The easing makes the sweep rush in and slow down towards the right edge, once per 1.6 of t.
    // The gradient trails 400 units behind x, with the dot at its head.
    const double x = overlayEase(std::fmod(k.t / 1.6, 1.0)) * k.W, L = 400 * k.s;
    QLinearGradient line(QPointF(x - L, 0), QPointF(x, 0));
    line.setColorAt(0, withAlpha(k.c, 0));
    line.setColorAt(1, withAlpha(k.c, k.f));
    k.g.fillRect(QRectF(x - L, 0.62 * k.H, L, 6 * k.s), line);
    k.g.setBrush(withAlpha(k.c.lighter(140), k.f));
    k.g.drawEllipse(QPointF(x, 0.62 * k.H + 3 * k.s), 9 * k.s, 9 * k.s);
}

void rectangleDrawingOn(Frame &k)
{
    const QRectF R(0.25 * k.W, 0.3 * k.H, 0.5 * k.W, 0.4 * k.H);
    // Starting halfway along the top edge makes the line grow clockwise from there; closeSubpath()
    // adds the last half edge back to the start.
    QPainterPath path(QPointF(R.center().x(), R.top()));
    path.lineTo(R.topRight());
    path.lineTo(R.bottomRight());
    path.lineTo(R.bottomLeft());
    path.lineTo(R.topLeft());
    path.closeSubpath();
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(capped(withAlpha(k.c, k.f), 6 * k.s, Qt::SquareCap, Qt::MiterJoin));
    k.g.drawPath(partialPath(path, overlayEase(k.t)));
}

// The three parts come in one after another: the post from t = 0 to 0.3, the panel from 0.15 to
// 0.75 and the strip from 0.3 to 0.9. Before its start a part has a negative input, which the
// easing turns into a width of 0. The strip covers the lowest 8 of the panel's 120 units.
void lowerThird(Frame &k)
{
    const double x0 = 0.06 * k.W, y0 = 0.74 * k.H;
    k.g.fillRect(QRectF(x0, y0, 10 * k.s, overlayEase(k.t / 0.3) * 120 * k.s), withAlpha(k.c, k.f));
    k.g.fillRect(QRectF(x0 + 14 * k.s, y0, overlayEase((k.t - 0.15) / 0.6) * 0.42 * k.W, 120 * k.s),
                 withAlpha(QColor(15, 15, 18), 0.82 * k.f));
    k.g.fillRect(QRectF(x0 + 14 * k.s, y0 + 112 * k.s, overlayEase((k.t - 0.3) / 0.6) * 0.42 * k.W, 8 * k.s),
                 withAlpha(k.c, 0.9 * k.f));
}

void underline(Frame &k)
{
    // Half the length, so the line grows from the middle both ways to 0.44 W.
    const double d = 0.22 * k.W * k.g_;
    k.g.setBrush(withAlpha(k.c, k.f));
    k.g.drawRoundedRect(QRectF(k.W / 2 - d, 0.62 * k.H, 2 * d, 8 * k.s), 4 * k.s, 4 * k.s);
}

void cornerBrackets(Frame &k)
{
    // e goes from 1 to 0, so the brackets close in: their left and right sides move from 0.12 and
    // 0.88 of the width to 0.22 and 0.78.
    const double e = 1 - k.g_, a = 70 * k.s;
    const QRectF R((0.22 - 0.1 * e) * k.W, (0.24 - 0.1 * e) * k.H, (0.56 + 0.2 * e) * k.W, (0.52 + 0.2 * e) * k.H);
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(capped(withAlpha(k.c, k.f * k.g_), 6 * k.s, Qt::SquareCap, Qt::MiterJoin));
    const QPointF TL = R.topLeft(), TR = R.topRight(), BR = R.bottomRight(), BL = R.bottomLeft();
    k.g.drawPolyline(QPolygonF{TL + QPointF(0, a), TL, TL + QPointF(a, 0)});
    k.g.drawPolyline(QPolygonF{TR - QPointF(a, 0), TR, TR + QPointF(0, a)});
    k.g.drawPolyline(QPolygonF{BR - QPointF(0, a), BR, BR - QPointF(a, 0)});
    k.g.drawPolyline(QPolygonF{BL + QPointF(a, 0), BL, BL - QPointF(0, a)});
}

void turningSquare(Frame &k)
{
    const double S = 160 * k.s * k.g_;
    k.g.translate(k.C);
    k.g.rotate(45 * k.t);
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(pen(withAlpha(k.c, k.f), 6 * k.s));
    k.g.drawRect(QRectF(-S, -S, 2 * S, 2 * S));
    // Rotations add up: after the 45 t above, this leaves the inner square turning at -45 t,
    // against the outer one. The transform is not put back, as the painter lives just for this one
    // call of paint().
    k.g.rotate(-90 * k.t);
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(withAlpha(k.c, 0.6 * k.f));
    k.g.drawRect(QRectF(-0.4 * S, -0.4 * S, 0.8 * S, 0.8 * S));
}

void bouncingDots(Frame &k)
{
    k.g.setBrush(withAlpha(k.c, k.f * k.g_));
    for (int i = 0; i < 3; ++i) {
        // Each dot lags the one before by 0.15 of a hop. The 3 keeps the fmod input from going
        // negative near t = 0 and, being whole, does not change the phase.
        const double y = k.H / 2 - std::abs(std::sin(std::fmod(1.4 * k.t - 0.15 * i + 3, 1.0) * M_PI)) * 60 * k.s;
        k.g.drawEllipse(QPointF(k.W / 2 + (70 * i - 70) * k.s, y), 20 * k.s, 20 * k.s);
    }
}

void spinningTriangle(Frame &k)
{
    const double R = 150 * k.s * k.g_;
    k.g.translate(k.C);
    // The entrance adds half a turn that unwinds to 0 as the triangle grows to full size.
    k.g.rotate((1 - k.g_) * 180 + 120 * k.t);
    QPolygonF triangle;
    for (int i = 0; i < 3; ++i) {
        const double a = 2 * M_PI * i / 3;
        // The picture's y axis points down, so the minus puts the first corner at the top.
        triangle.append(QPointF(std::sin(a) * R, -std::cos(a) * R));
    }
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(capped(withAlpha(k.c, k.f), 8 * k.s, Qt::RoundCap, Qt::RoundJoin));
    k.g.drawPolygon(triangle);
}

void arrowDrawingOn(Frame &k)
{
    QPainterPath path(QPointF(0.25 * k.W, 0.6 * k.H));
    path.cubicTo(QPointF(0.4 * k.W, 0.4 * k.H), QPointF(0.55 * k.W, 0.65 * k.H), QPointF(0.72 * k.W, 0.45 * k.H));
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(capped(withAlpha(k.c, k.f), 9 * k.s, Qt::RoundCap, Qt::RoundJoin));
    const double d = overlayEase(k.t / 0.9);
    k.g.drawPath(partialPath(path, d));
    if (!(d > 0.95))
        return;
    const QPointF E = path.pointAtPercent(1);
    // Read just before the end to get the direction in which the curve arrives. Qt measures this
    // angle counter-clockwise with y up, so forward is (ct, -st) in the picture. For a curve
    // arriving level to the right, the barbs go from the tip by (-h, 0.6 h) and (-h, -0.6 h).
    const double th = path.angleAtPercent(0.99) * M_PI / 180;
    const double st = std::sin(th), ct = std::cos(th);
    // The barbs grow from 0 at t = 0.8 to 50 units at t = 1.05.
    const double h = overlayEase((k.t - 0.8) * 4) * 50 * k.s;
    k.g.drawPolyline(
        QPolygonF{E + h * QPointF(0.6 * st - ct, st + 0.6 * ct), E, E + h * QPointF(-ct - 0.6 * st, st - 0.6 * ct)});
}

void starBurst(Frame &k)
{
    k.g.translate(k.C);
    k.g.rotate(15 * k.t);
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        // Rays start at radius 60, so the outer end is held at 60 or more; early in the entrance a
        // smaller value would make them point inwards.
        const double L = std::max((i % 2 ? 200 : 320) * k.s * k.g_, 60 * k.s);
        const QPointF dir(std::cos(a), std::sin(a));
        k.g.setPen(capped(withAlpha(k.c, (0.6 + 0.4 * std::sin(i + 4 * k.t)) * k.f), (i % 2 ? 4 : 7) * k.s,
                          Qt::RoundCap, Qt::BevelJoin));
        k.g.drawLine(60 * k.s * dir, L * dir);
    }
}

void waveLine(Frame &k)
{
    const double A = 50 * k.s * k.g_;
    // A vertex every 6 pixels whatever the scale; the scale only shapes the wave.
    const double s = k.s > 0 ? k.s : 1;
    QPainterPath path;
    const int last = int(k.W);
    for (int x = 0; x <= last; x += 6) {
        // The faster sine travels along the line while the slower one varies its height between
        // 0.2 and 1 of A, around 0.7 H.
        const double y =
            (0.6 + 0.4 * std::sin(x / (500 * s) + k.t)) * std::sin(x / (180 * s) - 3 * k.t) * A + 0.7 * k.H;
        if (x == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(capped(withAlpha(k.c, k.f), 6 * k.s, Qt::RoundCap, Qt::BevelJoin));
    // The line is uncovered from left to right during the entrance and is drawn with all its
    // vertices once g_ reaches 1.
    k.g.drawPath(partialPath(path, k.g_));
}

void circleToSquare(Frame &k)
{
    // Swings from 0 to 1 and back in 2.5 of t. At 0 the corner radius equals half the side, which
    // is a circle; at 1 the corners are sharp and the shape has turned by 90 degrees.
    const double m = 0.5 - 0.5 * std::cos(0.8 * M_PI * k.t);
    const double S = 150 * k.s * k.g_;
    k.g.setBrush(withAlpha(k.c, k.f));
    k.g.translate(k.C);
    k.g.rotate(90 * m);
    k.g.drawRoundedRect(QRectF(-S, -S, 2 * S, 2 * S), (1 - m) * S, (1 - m) * S);
}

// Uses neither the entrance nor the fade, so the fill is at full strength from the first frame to
// the last; gradient() does the same.
void solidColour(Frame &k)
{
    k.g.fillRect(QRectF(0, 0, k.W, k.H), k.c);
}

void gradient(Frame &k)
{
    QLinearGradient fill(QPointF(0, 0), QPointF(k.W, k.H));
    fill.setColorAt(0, k.c);
    fill.setColorAt(1, k.end);
    k.g.fillRect(QRectF(0, 0, k.W, k.H), fill);
}

// Fills the last place in the table, so that kind can be called like the others and leaves the
// picture as it was.
void nothing(Frame &)
{
}

// The kinds that add light: the light leak, lens flare, bokeh and shine rows of kKinds.
// lightLeak() checks for this mode before it writes to the picture directly.
bool additive(int kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 8;
}

} // namespace

int count()
{
    return kCount;
}

QString name(int kind)
{
    return QCoreApplication::translate("editor::Overlays", kKinds[limited(kind)].name);
}

int firstShape()
{
    return kFirstShape;
}

QColor defaultColour(int kind)
{
    return QColor(kKinds[limited(kind)].colour);
}

// Mixes the bits and keeps the low 24, divided by the largest value they can hold, so the result
// runs from 0 to 1 with both ends possible. The same n gives the same result.
double overlayHash(quint32 n)
{
    const quint32 m = (n ^ (n >> 13)) * 1274126177u;
    return double((m ^ (m >> 16)) & 0xFFFFFFu) / 16777215.0;
}

QPainterPath partialPath(const QPainterPath &path, double fraction)
{
    const double f = clamp01(fraction);
    if (f >= 1)
        return path;
    QPainterPath out(path.pointAtPercent(0));
    // Rounds down, so f = 0.254 gives 30 chords and the closing lineTo adds the rest up to 0.254.
    // A tiny f still gets one chord, and the min in the loop stops that one from running past f.
    const int m = std::max(1, int(f * kPathSteps));
    for (int i = 1; i <= m; ++i)
        out.lineTo(path.pointAtPercent(std::min(double(i) / kPathSteps, f)));
    out.lineTo(path.pointAtPercent(f));
    return out;
}

// A null picture or a frame that is not finite draws nothing. What the picture already holds stays
// underneath, as it is not cleared first.
void paint(QImage &picture, const Clip &clip, double frame, int fps, double scale)
{
    if (picture.isNull() || !std::isfinite(frame))
        return;
    const int kind = limited(clip.fx->overlay);
    const double W = picture.width(), H = picture.height();
    const GeneratorTime time = generatorTime(clip, frame, fps);
    const double n = time.frame;
    const double t = time.t;
    const double length = time.length;
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    if (additive(kind))
        g.setCompositionMode(QPainter::CompositionMode_Plus);
    // Lengths are in 1920-wide pixels: no factor given means the width / 1920.
    Frame k{g,
            clip.fx->overlayColor.isValid() ? clip.fx->overlayColor : defaultColour(kind),
            W,
            H,
            scale > 0 && std::isfinite(scale) ? scale : W / kReferenceWidth,
            n,
            t,
            overlayEase(t / 0.7),
            clamp01(std::max(length - t, 0.0) / 0.4),
            quint64(n),
            QPointF(W / 2, H / 2),
            QColor(),
            picture};
    // Set after the Frame is built because the fallback darkens the colour chosen there, which may
    // itself be the kind's default.
    k.end = clip.fx->overlayColor2.isValid() ? clip.fx->overlayColor2 : k.c.darker(260);
    using Painter = void (*)(Frame &);
    // Must follow the order of kKinds.
    static const Painter painters[] =
        {lightLeak,  lensFlare, bokeh,          oldFilm,       scanLines,    cinemaBars,       glowingFrame,
         spotlight,  shine,     snow,           circleBurst,   ripples,      lineSweep,        rectangleDrawingOn,
         lowerThird, underline, cornerBrackets, turningSquare, bouncingDots, spinningTriangle, arrowDrawingOn,
         starBurst,  waveLine,  circleToSquare, solidColour,   gradient,     nothing};
    // Catches a missing or extra entry, but not two entries in the wrong order.
    static_assert(std::size(painters) == kCount);
    painters[kind](k);
}

} // namespace editor::Overlays
