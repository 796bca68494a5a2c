// 3D motion graphics: turning solids, tunnels, grids, orbits, point clouds
// and swarms drawn with the painter alone, with the first line as a title.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/meshdrawing.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "common/onepassfill.h"
#include "editor/graphics/motion/painterhelpers.h"
#include "editor/graphics/motion/solids.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws one frame of a 3D-looking animation with plain 2D painter calls. draw3D and draw3DMore
// fill a Scene from the context and pass it to the function for the look number. Points are built
// in a space where z grows away from the viewer and y points down, turned with rotateXYZ, then
// brought to the picture by project; solids go through drawMesh. There is no depth buffer, so
// where overlap matters, items are sorted or looped from far to near before painting.
struct Scene
{
    Ctx &c;
    QPainter &g;
    // W and H are the picture's size, s the drawing scale, and e the opening ease, which many
    // looks multiply into their size.
    double t, W, H, s, e;
    QPointF C;
    QColor colour, a2;
    QString title;
};

// The Scene refers to the context and its painter, so both must exist for as long as it is used.
Scene sceneOf(Ctx &c)
{
    return Scene{c,
                 *c.painter,
                 c.t,
                 c.width,
                 c.height,
                 c.scale,
                 easeOutBack(c.t),
                 c.centre,
                 c.colour,
                 vividHue(c.colour, 50),
                 c.line(0, {})};
}

// Clamped first, so a time before the start gives 0 and one after the end gives 1.
double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

QPen pen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Perspective for an eye 4 units in front of the origin: z = 0 keeps its size, z = 4 halves it and
// z = -2 doubles it. B is the length of one unit at z = 0 in picture units. The 0.2 floor limits
// the enlargement to 20 and avoids a division by zero for points at or behind the eye.
QPointF project(const Scene &k, const Point3 &p, double B)
{
    const double f = 4 / std::max(p.z + 4, 0.2);
    return QPointF(k.C.x() + p.x * f * B, k.C.y() + p.y * f * B);
}

void title(const Scene &k, QPointF at, double px, double alpha)
{
    fillText(k.g, k.title, k.c.typeFont(px, true), at, fadeColour(Qt::white, alpha));
}

// Fades in between t = 0.5 and 1, below the main object.
void bottomTitle(const Scene &k)
{
    title(k, QPointF(k.C.x(), 0.88 * k.H), 0.05 * k.H, smooth((k.t - 0.5) / 0.5));
}

// Built once, read on every thread afterwards.
const Mesh &keptGem()
{
    // The language runs this initialiser once, even when several threads arrive together, and the
    // const mesh can then be shared without a lock. Callers must not try to change it.
    static const Mesh mesh = icosahedronSolid();
    return mesh;
}
const Mesh &keptWaveCube()
{
    static const Mesh mesh = cubeEdges();
    return mesh;
}
const Mesh &keptExplodeCube()
{
    static const Mesh mesh = cubeEdges();
    return mesh;
}
const Mesh &keptPrism()
{
    static const Mesh mesh = pyramidSolid();
    return mesh;
}

void rotatingCube(Scene &k)
{
    drawMesh(k.g, cubeEdges(), 0.7 * k.t + 0.4, 1.1 * k.t, 0, k.C, 0.26 * k.H * k.e, k.colour, true);
    title(k, QPointF(k.C.x(), 0.88 * k.H), 0.05 * k.H, 1);
}

void tunnel(Scene &k, int rings, double speed, bool circles, bool hexagons)
{
    k.g.setBrush(Qt::NoBrush);
    for (int n = rings - 1; n >= 0; --n) {
        // Depth of the ring, falling with time so that it comes nearer, then wrapping to the far
        // end. Adding 10 * rings keeps the value positive for fmod while speed * t is below that
        // sum. With 16 rings, n = 0 at t = 1 gives 157.6, which wraps to 13.6, so d is 14. The 0.4
        // keeps the divisions by d finite.
        const double d = std::fmod(n - speed * k.t + 10.0 * rings, double(rings)) + 0.4;
        const double R = 1.1 * k.H / d;
        // The colour follows n, not depth, so a ring keeps it while it moves. The callers pass
        // even counts, so colours also alternate across the wrap.
        const QColor ink = n % 2 ? k.colour : (hexagons ? QColor(Qt::white) : k.a2);
        // Far rings fade: at the far end d / rings is about 1, which leaves an alpha near 0.3. The
        // width has a floor of 1, so distant rings do not vanish.
        k.g.setPen(pen(fadeColour(ink, clamp01(k.e * clamp01(1.3 - d / rings))), std::max(18 * k.s / d, 1.0)));
        // The nearest rings pass around the picture entirely.
        if (circles) {
            if (!strokeMissesDevice(k.g, k.C, R))
                drawEllipseOnePass(k.g, k.C, R, R);
            continue;
        }
        // Adding a part of d to the angle twists each ring against the next, which makes the
        // tunnel spiral.
        const QPolygonF ring = hexagons ? rotatePolygon(starPolygon(6, 0.25 * d + 0.3 * k.t, 0), k.C, R, 0)
                                        : rotatePolygon(starPolygon(4, 0.15 * d + M_PI / 4, 0), k.C, R, 0);
        if (!strokeMissesDevice(k.g, ring))
            drawPolygonOnePass(k.g, ring, Qt::OddEvenFill);
    }
    title(k, k.C, 0.07 * k.H, smooth((k.t - 0.6) / 0.6));
}

void gridFloor(Scene &k)
{
    const QPointF sun(k.C.x(), 0.45 * k.H);
    QRadialGradient glow(sun, 0.22 * k.H);
    glow.setColorAt(0, vividHue(k.colour, 30));
    glow.setColorAt(0.7, fadeColour(k.colour, 0.9));
    // Same colour with zero alpha, so the glow melts into the background and has no hard edge.
    glow.setColorAt(1, fadeColour(k.colour, 0));
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(glow);
    k.g.drawEllipse(sun, 0.22 * k.H * k.e, 0.22 * k.H * k.e);
    k.g.setPen(pen(fadeColour(k.colour, 0.9), 2.5 * k.s));
    for (int i = 0; i < 18; ++i) {
        // Lines crowd at the horizon, 0.55 of the height, and spread as they come nearer. A
        // remainder of 0.6 gives 0.72 / 1.6 = 0.45, exactly the bottom edge; smaller ones fall
        // outside, hence the check below.
        const double y = 0.55 * k.H + 0.45 * k.H * 1.6 / (std::fmod(i - 2 * k.t + 180, 18.0) + 1);
        if (y <= k.H)
            k.g.drawLine(QPointF(0, y), QPointF(k.W, y));
    }
    for (int i = -14; i <= 14; ++i)
        k.g.drawLine(QPointF(k.C.x() + 0.01 * i * k.W, 0.55 * k.H), QPointF(k.C.x() + 0.16 * i * k.W, k.H));
    title(k, QPointF(k.C.x(), 0.43 * k.H), 0.08 * k.H, smooth((k.t - 0.5) / 0.5));
}

struct Ball
{
    QPointF at;
    // A larger z is farther away; r is the radius after perspective.
    double z = 0, r = 0;
    QColor colour;
};

void orbitingSpheres(Scene &k)
{
    QList<Ball> balls;
    for (int n = 0; n < 7; ++n) {
        const double phi = 2 * M_PI * n / 7 + 1.3 * k.t;
        // A circle of radius 1.2 tipped by 0.45 radians about the x axis. z stays within about 1.1
        // of zero, so the division by p.z + 4 below is well clear of zero.
        const Point3 p{1.2 * std::cos(phi), -1.2 * std::sin(phi) * std::sin(0.45),
                       1.2 * std::sin(phi) * std::cos(0.45)};
        balls.append(
            {project(k, p, 0.3 * k.H * k.e), p.z, 0.2 * k.H / (p.z + 4), n % 2 ? k.colour : vividHue(k.colour, 60)});
    }
    // The middle ball joins the list at z = 0, so sorting places it behind the near balls and in
    // front of the far ones.
    balls.append({k.C, 0, 0.12 * k.H * k.e, Qt::white});
    std::stable_sort(balls.begin(), balls.end(), [](const Ball &a, const Ball &b) { return a.z > b.z; });
    k.g.setPen(Qt::NoPen);
    for (const Ball &b : balls) {
        // The middle ball's radius carries the opening ease and can be zero at the start, when
        // there is nothing to shade.
        if (!(b.r > 0))
            continue;
        QRadialGradient shade(b.at - QPointF(0.35 * b.r, 0.35 * b.r), 1.3 * b.r);
        shade.setColorAt(0, b.colour.lighter(170));
        shade.setColorAt(0.6, b.colour);
        shade.setColorAt(1, shadeColour(b.colour, 0.35));
        k.g.setBrush(shade);
        k.g.drawEllipse(b.at, b.r, b.r);
    }
    title(k, QPointF(k.C.x(), 0.88 * k.H), 0.05 * k.H, 1);
}

void cubeField(Scene &k)
{
    const Mesh cube = cubeEdges();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 6; ++j) {
            const double p = clamp01((k.t - 0.07 * (i + j)) / 0.8);
            // An ease written out: 0 at p = 0, 1 at p = 1, and past 1 on the way, for instance
            // 1.088 at p = 0.5, so the cubes pop in slightly too large and settle.
            const double b = 1 + 2.70158 * std::pow(p - 1, 3) + 1.70158 * std::pow(p - 1, 2);
            drawMesh(k.g, cube, 0.4 * j + 1.2 * k.t, 0.9 * k.t + 0.5 * i, 0,
                     QPointF((0.14 + 0.145 * j) * k.W, (0.28 + 0.22 * i) * k.H), 0.07 * k.H * b,
                     (i + j) % 2 ? k.colour : vividHue(k.colour, 50), false);
        }
    }
}

// Two passes over the same steps: first the rungs, then the balls, so that the balls cover the
// rungs' ends.
void doubleHelix(Scene &k)
{
    struct Step
    {
        double x, phi, f;
    };
    QList<Step> steps;
    for (int j = 0; j < 34; ++j)
        steps.append({(0.1 + 0.8 * j / 33.0) * k.W, 0.42 * j + 2.2 * k.t, smooth((k.t - 0.03 * j) / 0.3)});
    for (const Step &st : steps) {
        k.g.setPen(pen(fadeColour(Qt::white, 0.25 * st.f), 2 * k.s));
        const double dy = 0.2 * k.H * std::sin(st.phi);
        k.g.drawLine(QPointF(st.x, k.C.y() + dy), QPointF(st.x, k.C.y() - dy));
    }
    k.g.setPen(Qt::NoPen);
    const QColor far = shadeColour(k.colour, 0.55);
    for (const Step &st : steps) {
        for (int strand = 0; strand < 2; ++strand) {
            const double sign = strand == 0 ? 1 : -1;
            // The strands are mirror images, so when one is near the other is far. Negative is
            // near and gets the bright colour and the larger ball: 0.0264 of the height at -0.8
            // against 0.0136 at 0.8.
            const double depth = sign * 0.8 * std::cos(st.phi);
            const double r = ((1 - depth) * 0.008 + 0.012) * k.H * st.f;
            k.g.setBrush(depth < 0 ? k.colour : far);
            k.g.drawEllipse(QPointF(st.x, k.C.y() + sign * 0.2 * k.H * std::sin(st.phi)), r, r);
        }
    }
    title(k, QPointF(k.C.x(), 0.86 * k.H), 0.05 * k.H, 1);
}

void rotatingGem(Scene &k)
{
    drawMesh(k.g, keptGem(), 0.6 * k.t, 0.9 * k.t, 0.2, k.C, 0.3 * k.H * k.e, k.colour, true);
    bottomTitle(k);
}

void gridCorridor(Scene &k)
{
    k.g.setPen(pen(fadeColour(k.colour, 0.9), 2.5 * k.s));
    // One pass for the ceiling and one for the floor, both running away from the centre line.
    for (int side : {-1, 1}) {
        const double edge = side < 0 ? 0 : k.H;
        for (int m = 0; m < 16; ++m) {
            // The same receding lines as in gridFloor, mirrored by side. The nearest ones would
            // land outside the picture and are skipped.
            const double y = k.C.y() + side * 0.8 * k.H / (std::fmod(m - 2 * k.t + 160, 16.0) + 1);
            if (side < 0 ? y >= 0 : y <= k.H)
                k.g.drawLine(QPointF(0, y), QPointF(k.W, y));
        }
        for (int E = -12; E <= 12; ++E)
            k.g.drawLine(QPointF(k.C.x() + 0.01 * E * k.W, k.C.y()), QPointF(k.C.x() + 0.14 * E * k.W, edge));
    }
    title(k, k.C, 0.08 * k.H, smooth((k.t - 0.5) / 0.5));
}

void atom(Scene &k)
{
    k.g.setBrush(Qt::NoBrush);
    const double B = 0.3 * k.H * k.e;
    for (int E = 0; E < 3; ++E) {
        QPolygonF orbit;
        // Runs to 72 inclusive, so the last point repeats the first and the open polyline closes.
        for (int l = 0; l <= 72; ++l) {
            Point3 p{1.2 * std::cos(2 * M_PI * l / 72), 0, 1.2 * std::sin(2 * M_PI * l / 72)};
            orbit.append(project(k, rotateXYZ(p, 1.2, E * M_PI / 3, 0), B));
        }
        k.g.setPen(pen(fadeColour(Qt::white, 0.35), 2 * k.s));
        k.g.drawPolyline(orbit);
        const double a = (0.5 * E + 2) * k.t + 2 * E;
        Point3 p{1.2 * std::cos(a), 0, 1.2 * std::sin(a)};
        k.g.setPen(Qt::NoPen);
        k.g.setBrush(E == 1 ? k.a2 : k.colour);
        // The electron gets the same rotation and scale as its orbit, so it stays on the line.
        // Changing one call means changing the other.
        k.g.drawEllipse(project(k, rotateXYZ(p, 1.2, E * M_PI / 3, 0), B), 0.018 * k.H, 0.018 * k.H);
        k.g.setBrush(Qt::NoBrush);
    }
    QRadialGradient nucleus(k.C - QPointF(0.02 * k.H, 0.02 * k.H), 0.08 * k.H);
    nucleus.setColorAt(0, Qt::white);
    nucleus.setColorAt(1, k.colour);
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(nucleus);
    // Painted last, so the nucleus covers whatever passes through the middle, in front or behind.
    k.g.drawEllipse(k.C, 0.06 * k.H * k.e, 0.06 * k.H * k.e);
    bottomTitle(k);
}

void cubeWave(Scene &k)
{
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 9; ++col) {
            // 0 at the bottom left and 14 at the top right. It delays the cube's appearance and
            // shifts its phase, so the wave travels along that diagonal.
            const int E = 6 - row + col;
            // Row 0 has the largest z, so the rows are painted from far to near and nearer cubes
            // cover those behind.
            Point3 p{0.3 * (col - 4), 0.1 - 0.125 * std::sin(3 * k.t - 0.6 * E), 0.3 * (3 - row)};
            // rotateXYZ changes its argument in place, and the returned value is not needed here.
            // The cubes are drawn with the same two angles, so they stay square to the grid.
            rotateXYZ(p, 0.55, 0.5, 0);
            // The size passed to drawMesh knows nothing of the cube's place in the field, so
            // perspective is applied here by hand.
            const double size = easeOutBack((k.t - 0.04 * E) / 0.6) * 0.045 * k.H * 4 / (p.z + 4);
            drawMesh(k.g, keptWaveCube(), 0.55, 0.5, 0, project(k, p, 0.42 * k.H), size, E % 2 ? k.colour : k.a2,
                     false);
        }
    }
}

void starfield(Scene &k)
{
    k.g.setPen(Qt::NoPen);
    const double rise = 1 - std::pow(1 - clamp01(2 * k.t), 3);
    for (int i = 0; i < 500; ++i) {
        const double u = hash01(1.7 * i) - 0.5, v = hash01(3.3 * i) - 0.5;
        // Stars approach from z = 4.05 to 0.05 and start again. The 400 keeps the value positive
        // while 1.2 * t is below it, and the 0.05 keeps the division by z finite.
        const double z = std::fmod(4 * hash01(5.1 * i) - 1.2 * k.t + 400, 4.0) + 0.05;
        const double r = std::max((2.5 - 0.55 * z) * 1.6 * k.s, 0.6);
        // Stars are faint at the far end, about 0.19, and reach full strength at z = 0.8, which
        // hides the jump back.
        k.g.setBrush(fadeColour(i % 7 == 0 ? k.colour : QColor(Qt::white), clamp01(rise * clamp01(1.2 - 0.25 * z))));
        k.g.drawEllipse(QPointF(k.C.x() + u * k.W / z, k.C.y() + v * k.H / z), r, r);
    }
    title(k, k.C, 0.08 * k.H, smooth((k.t - 0.8) / 0.5));
}

void pointSphere(Scene &k)
{
    struct Dot
    {
        QPointF at;
        double z;
    };
    QList<Dot> dots;
    dots.reserve(600);
    for (int j = 0; j < 600; ++j) {
        // Equal steps in height cover equal areas of a sphere, so the dots do not crowd at the
        // poles. The values run from 0.998 to -0.998.
        const double y0 = 1 - (2.0 * j + 1) / 600;
        const double rho = std::sqrt(std::max(1 - y0 * y0, 0.0));
        // The radius swells by up to 8% in bands that move along the axis.
        const double f = 1 + 0.08 * std::sin(6 * y0 + 3 * k.t);
        const double phi = 2.39996 * j;
        Point3 p{rho * f * std::cos(phi), y0 * f, rho * f * std::sin(phi)};
        rotateXYZ(p, 0.3, 0.6 * k.t, 0);
        dots.append({project(k, p, 0.3 * k.H * k.e), p.z});
    }
    std::stable_sort(dots.begin(), dots.end(), [](const Dot &a, const Dot &b) { return a.z > b.z; });
    k.g.setPen(Qt::NoPen);
    const QColor back = fadeColour(k.a2, 0.45);
    for (const Dot &d : dots) {
        // Rotation keeps a point's distance, so z lies within 1.08 of zero and the radius stays
        // positive.
        const double r = (2.2 - d.z) * 1.4 * k.s;
        k.g.setBrush(d.z < 0 ? k.colour : back);
        k.g.drawEllipse(d.at, r, r);
    }
    bottomTitle(k);
}

void risingColumns(Scene &k)
{
    for (int F = 0; F < 7; ++F) {
        const double h = easeOutBack((k.t - 0.2 - 0.1 * F) / 0.8) * (0.3 + 0.7 * hash01(4.4 * F));
        // Leaves out columns that have not started or are still too flat to draw.
        if (h <= 0.01)
            continue;
        // The height argument and the shift add up to 0.6 at any h, so the foot stays put while
        // the column grows upwards.
        const Mesh column = translateMesh(boxSolid(0.15, 0.6 * h, 0.15), {0.4 * (F - 3), 0.6 - 0.6 * h, 0});
        drawMesh(k.g, column, 0.35, 0.1 * std::sin(0.6 * k.t) - 0.45, 0, k.C, 0.32 * k.H, vividHue(k.colour, 12 * F),
                 false);
    }
    bottomTitle(k);
}

void gyroscope(Scene &k)
{
    k.g.setBrush(Qt::NoBrush);
    const QColor inks[] = {k.colour, Qt::white, k.a2};
    for (int i = 0; i < 3; ++i) {
        QPolygonF ring;
        const double r = 1 - 0.18 * i;
        for (int l = 0; l <= 90; ++l) {
            Point3 p{r * std::cos(2 * M_PI * l / 90), r * std::sin(2 * M_PI * l / 90), 0};
            // Each ring has its own speeds: about x they rise, 0.9, 1.3 and 1.7, and about y they
            // fall, 0.6, 0.3 and 0, so the rings do not move as one.
            ring.append(
                project(k, rotateXYZ(p, (0.9 + 0.4 * i) * k.t + i, (0.6 - 0.3 * i) * k.t, 0.7 * i), 0.3 * k.H * k.e));
        }
        k.g.setPen(pen(inks[i], 0.012 * k.H));
        k.g.drawPolyline(ring);
    }
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(k.colour);
    k.g.drawEllipse(k.C, 0.03 * k.H, 0.03 * k.H);
    bottomTitle(k);
}

void waveSurface(Scene &k)
{
    k.g.setPen(Qt::NoPen);
    const double grow = 1 - std::pow(1 - clamp01(k.t / 1.2), 3);
    const QColor up = fadeColour(k.colour, 0.9), down = fadeColour(k.a2, 0.9);
    for (int n = 25; n >= 0; --n) {
        for (int l = 0; l <= 25; ++l) {
            const double u = (l - 13) / 13.0, v = (n - 13) / 13.0;
            // The phase depends on the distance from the middle minus time, so circular ripples
            // run outwards; grow lifts them from a flat sheet until t = 1.2.
            const double y0 = 0.25 * std::sin(6 * std::sqrt(u * u + v * v) - 3 * k.t) * grow;
            Point3 p{1.3 * u, y0, 1.3 * v};
            rotateXYZ(p, 0.5, 0.2 * k.t, 0);
            const double f = 4 / std::max(p.z + 4, 0.2);
            const double r = 2.4 * k.s * 4 / (p.z + 4);
            // Uses the height before the rotation, so colour marks crest and trough and not the
            // place on the screen.
            k.g.setBrush(y0 > 0 ? up : down);
            // The same projection as project, with the surface moved down by 0.05 of the height.
            k.g.drawEllipse(QPointF(k.C.x() + p.x * f * 0.34 * k.H, k.C.y() + 0.05 * k.H + p.y * f * 0.34 * k.H), r, r);
        }
    }
    bottomTitle(k);
}

void cubeExplode(Scene &k)
{
    // 0 while packed, 1 while apart: opens from t = 0.8 to 2 and closes from 1.4 before the end.
    // It spreads the grid spacing g from 0.5 to 1.3.
    const double x = easeInOutCubic((k.t - 0.8) / 1.2) - easeInOutCubic(k.t - (k.c.length - 1.4));
    const double g = 0.5 * (1 + 1.6 * x);
    struct Piece
    {
        Point3 at;
        int q;
    };
    QList<Piece> pieces;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            for (int cc = -1; cc <= 1; ++cc) {
                // Numbers the 27 pieces 0 to 26; a = 1, b = -1, cc = 0 gives 18 + 0 + 1 = 19. It
                // fixes a piece's colour and how far it spins, whatever the sorting does.
                const int q = 9 * (a + 1) + 3 * (b + 1) + (cc + 1);
                // The piece's centre is turned about x by 0.5 t, then about y by 0.7 t. drawMesh
                // gets the same two angles, so at x = 0 the pieces line up as one cube.
                const double A = g * (b * std::sin(0.5 * k.t) + cc * std::cos(0.5 * k.t));
                pieces.append({{A * std::sin(0.7 * k.t) + g * a * std::cos(0.7 * k.t),
                                g * (b * std::cos(0.5 * k.t) - cc * std::sin(0.5 * k.t)),
                                A * std::cos(0.7 * k.t) - g * a * std::sin(0.7 * k.t)},
                               q});
            }
        }
    }
    // drawMesh orders faces within a single mesh only, so whole pieces must be sorted far to near
    // here.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &l, const Piece &r) { return l.at.z > r.at.z; });
    for (const Piece &p : pieces) {
        drawMesh(k.g, keptExplodeCube(), 0.3 * p.q * x + 0.5 * k.t, 0.7 * k.t, 0, project(k, p.at, 0.25 * k.H * k.e),
                 0.075 * k.H * 4 / (p.at.z + 4) * k.e, p.q % 2 ? k.colour : k.a2, false);
    }
    bottomTitle(k);
}

void floatingPrisms(Scene &k)
{
    for (int l = 0; l < 9; ++l) {
        // Place, size and speeds come from hashes of the index, so they hold from frame to frame;
        // only the small sine bob moves the prism.
        const QPointF at((0.1 + 0.8 * hash01(2.2 * l)) * k.W,
                         (0.2 + 0.6 * hash01(3.7 * l)) * k.H + 0.03 * k.H * std::sin(1.5 * k.t + l));
        const double size = easeOutBack((k.t - 0.08 * l) / 0.7) * (0.04 + 0.05 * hash01(9.1 * l)) * k.H;
        drawMesh(k.g, keptPrism(), (hash01(l) + 0.5) * k.t + l, (hash01(l + 4) + 0.8) * k.t, l, at, size,
                 l % 2 ? k.colour : k.a2, false);
    }
    title(k, k.C, 0.08 * k.H, smooth((k.t - 0.6) / 0.5));
}

void spiralGalaxy(Scene &k)
{
    k.g.setPen(Qt::NoPen);
    const double fade = clamp01(0.8 * (1 - std::pow(1 - clamp01(k.t), 3)));
    // The tilt about x is the same for all points, so its sine and cosine are taken once outside
    // the loop.
    const double c1 = std::cos(1.0), s1 = std::sin(1.0);
    for (int i = 0; i < 900; ++i) {
        const double q = hash01(1.9 * i);
        // i % 3 picks one of three arms 120 degrees apart, 5 * q winds the arm up with distance,
        // and the hash scatters points around it.
        const double th = (hash01(7.3 * i) - 0.5) * 0.5 + (i % 3) * 2 * M_PI / 3 + 5 * q + 0.4 * k.t;
        const double x = 1.4 * q * std::cos(th), y = (hash01(4.4 * i) - 0.5) * 0.08, z = 1.4 * q * std::sin(th);
        const Point3 p{x, y * c1 - z * s1, z * c1 + y * s1};
        // Points near the middle are larger, and below q = 0.25 white, which builds the bright
        // core.
        const double r = ((1 - q) * 1.6 + 1.2) * k.s;
        k.g.setBrush(fadeColour(q < 0.25 ? QColor(Qt::white) : i % 2 ? k.colour : k.a2, fade));
        k.g.drawEllipse(project(k, p, 0.32 * k.H), r, r);
    }
    bottomTitle(k);
}

} // namespace

// Looks 0 to 4 have a case; 5 and unknown numbers draw the double helix.
void draw3D(Ctx &c, int look)
{
    Scene k = sceneOf(c);
    switch (look) {
    case 0:
        return rotatingCube(k);
    case 1:
        return tunnel(k, 16, 2.4, false, true);
    case 2:
        return gridFloor(k);
    case 3:
        return orbitingSpheres(k);
    case 4:
        return cubeField(k);
    default:
        return doubleHelix(k);
    }
}

void draw3DMore(Ctx &c, int look)
{
    Scene k = sceneOf(c);
    switch (look) {
    case 6:
        return rotatingGem(k);
    // Looks 7 and 8 are one tunnel, with circles for 7 and squares for 8.
    case 7:
    case 8:
        return tunnel(k, 18, 2.6, look == 7, false);
    case 9:
        return gridCorridor(k);
    case 10:
        return atom(k);
    case 11:
        return cubeWave(k);
    case 12:
        return starfield(k);
    case 13:
        return pointSphere(k);
    case 14:
        return risingColumns(k);
    case 15:
        return gyroscope(k);
    case 16:
        return waveSurface(k);
    case 17:
        return cubeExplode(k);
    case 18:
        return floatingPrisms(k);
    default:
        return spiralGalaxy(k);
    }
}

} // namespace editor
