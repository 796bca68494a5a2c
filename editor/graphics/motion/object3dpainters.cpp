// 3D object animation: one lit solid popping in and turning over a soft
// floor shadow, with an optional caption.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/meshdrawing.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/solids.h"

#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace editor {

namespace {

// One frame's measurements, shared by the helpers below. It holds references to the context and
// its painter, so it must not outlive the Ctx it was made from.
struct Stage
{
    Ctx &c;
    QPainter &g;
    double t, w, h, B;
    QPointF C;
};

// The initialisers follow the field order of Stage. B, the solid's size, grows to 0.3 of the frame
// height over 0.9 s and passes that mark briefly, because easeOutBack overshoots. The centre C
// sits 4 % of the height above the middle, leaving room for shadow and caption.
Stage stageOf(Ctx &c)
{
    return Stage{c,
                 *c.painter,
                 c.t,
                 c.width,
                 c.height,
                 easeOutBack(c.t / 0.9) * 0.3 * c.height,
                 QPointF(c.cx(), c.cy() - 0.04 * c.height)};
}

// Since the ellipse is sized from B, the shadow pops in with the solid. In a frame 1080 high, B
// settles at 324 and the half axes at about 356 by 71.
void shadow(const Stage &k, double radius)
{
    const QPointF at(k.c.cx(), 0.82 * k.h);
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0))
        return;
    QRadialGradient soft(at, radius);
    soft.setColorAt(0, fadeColour(Qt::black, 0.45));
    soft.setColorAt(1, fadeColour(Qt::black, 0));
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(soft);
    k.g.drawEllipse(at, 1.1 * k.B, 0.22 * k.B);
}

// Shows the first line only, fading in from 0.6 s to 1.1 s. F * F * (3 - 2 * F) eases both ends:
// at 0.85 s F is 0.5 and so is the opacity. Without lines, value(0) yields an empty string.
void caption(const Stage &k)
{
    const double F = clamp01((k.t - 0.6) / 0.5);
    fillText(k.g, k.c.lines.value(0).trimmed(), k.c.typeFont(0.05 * k.h, true), QPointF(k.c.cx(), 0.92 * k.h),
             fadeColour(Qt::white, F * F * (3 - 2 * F)));
}

// A slow nod between 0.2 and 0.7, one cycle taking about 10.5 s.
double ax0(const Stage &k)
{
    return 0.45 + 0.25 * std::sin(0.6 * k.t);
}

// Seven corners in unit coordinates, mirrored about y = 0, with the tip at x = 1 and the shaft
// ending at x = -0.9.
QPolygonF arrowOutline()
{
    return QPolygonF{{1, 0}, {0.2, -0.7}, {0.2, -0.3}, {-0.9, -0.3}, {-0.9, 0.3}, {0.2, 0.3}, {0.2, 0.7}};
}

// Built once, read on every thread afterwards.
const std::array<Mesh, 6> &firstMeshes()
{
    // The position in this array is the look number that drawObject3D picks with, so the order
    // matters.
    static const std::array<Mesh, 6> meshes = {sphereSolid(14, 24), cubeEdges(),    torusSolid(30, 14, 0.7, 0.3),
                                               prismSolid(28),      pyramidSolid(), icosahedronSolid()};
    return meshes;
}

// Indexes into moreMeshes, whose initialisers must stand in the same order. kMoreMeshes stays last
// because it gives the array its size.
enum MoreMesh {
    kOcta,
    kTetra,
    kHexPrism,
    kCone,
    kEllipsoid,
    kRing,
    kStarPrism,
    kPlanet,
    kWire,
    kLowPoly,
    kArrow,
    kCoin,
    kHeart,
    kMoreMeshes
};

// Kept apart from firstMeshes, so these solids are built only once a look that needs them is
// drawn.
const std::array<Mesh, kMoreMeshes> &moreMeshes()
{
    static const std::array<Mesh, kMoreMeshes> meshes = {
        octahedronSolid(),
        tetrahedronSolid(),
        extrudeSolid(starPolygon(6, 0, 0), 0.45),
        coneSolid(28),
        scaleMesh(sphereSolid(14, 24), {1, 0.62, 1}),
        torusSolid(40, 10, 0.8, 0.12),
        extrudeSolid(starPolygon(5, 0, 0.45), 0.25),
        sphereSolid(16, 28),
        sphereSolid(10, 18),
        sphereSolid(5, 8),
        extrudeSolid(arrowOutline(), 0.22),
        extrudeSolid(starPolygon(40, 0, 0), 0.08),
        extrudeSolid(heartPolygon(), 0.25),
    };
    return meshes;
}

// Depth comes from drawing order: the ring's far dots, then the sphere over them, then the near
// dots over the sphere. Swapping these steps would put the ring wholly in front or behind.
void planet(const Stage &k)
{
    QPolygonF far, nearer;
    for (int i = 0; i <= 90; ++i) {
        const double phi = 2 * M_PI * i / 90;
        Point3 p{1.6 * std::cos(phi), 0, 1.6 * std::sin(phi)};
        rotateXYZ(p, 0.35, 0.3 * k.t, 0.25);
        // Perspective for a viewer 4 units away: a dot at z = 1 is scaled by 0.8, one at z = -1 by
        // 1.33. Larger z is therefore farther, which decides the list a dot joins. The floor of
        // 0.2 keeps the divisor above zero.
        const double f = 4 / std::max(p.z + 4, 0.2);
        (p.z > 0 ? far : nearer).append(QPointF(k.c.cx() + p.x * f * k.B, k.C.y() + p.y * f * k.B));
    }
    const QColor dots = vividHue(k.c.colour, 50);
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(QPen(fadeColour(dots, 0.6), 0.03 * k.h, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    k.g.drawPoints(far);
    drawMesh(k.g, moreMeshes()[kPlanet], 0.3, 0.45 * k.t, 0, k.C, 0.85 * k.B, k.c.colour, false);
    k.g.setBrush(Qt::NoBrush);
    k.g.setPen(QPen(dots, 0.03 * k.h, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    k.g.drawPoints(nearer);
}

} // namespace

// Rebuilt for the current time rather than cached, because the slabs move. Slab i starts falling
// at 0.3 * i seconds from 2.5 units above its place and takes 0.8 s, so the third lands at 1.4 s.
// The slabs narrow upwards, with resting heights of 0.6, 0.14 and -0.32.
Mesh cubeStackMesh(const Ctx &c)
{
    Mesh out;
    for (int i = 0; i < 3; ++i) {
        const double drop = easeOutBounce((c.t - 0.3 * i) / 0.8);
        const double across = (0.5 - 0.1 * i) / 0.8;
        out.append(
            translateMesh(scaleMesh(cubeEdges(), {across, 0.275, across}), {0, 0.6 - 0.46 * i - 2.5 * (1 - drop), 0}));
    }
    return out;
}

void drawObject3D(Ctx &c, int look)
{
    Stage k = stageOf(c);
    shadow(k, 1.1 * k.B);
    // The second modulo brings negative looks into range: -1 becomes 5.
    const int which = ((look % 6) + 6) % 6;
    drawMesh(k.g, firstMeshes()[which], ax0(k), 0.9 * k.t, look == 2 ? 0.3 : 0, k.C, k.B, c.colour,
             look == 1 || look == 5);
    caption(k);
}

// Handles looks 6 to 18 one by one; the heart takes every other value.
void drawObject3DMore(Ctx &c, int look)
{
    Stage k = stageOf(c);
    // The added 1 keeps the gradient's radius above zero while B is still 0.
    shadow(k, 1.1 * k.B + 1);
    const auto &m = moreMeshes();
    const double a = ax0(k), b = 0.9 * k.t;
    const QColor &colour = c.colour;
    switch (look) {
    case 6:
        drawMesh(k.g, m[kOcta], a, b, 0, k.C, k.B, colour, true);
        break;
    case 7:
        drawMesh(k.g, m[kTetra], a, b, 0, k.C, k.B, colour, true);
        break;
    case 8:
        drawMesh(k.g, m[kHexPrism], a + 0.6, b, 0, k.C, 0.9 * k.B, colour, false);
        break;
    case 9:
        drawMesh(k.g, m[kCone], 0.6 * a, b, 0, k.C, k.B, colour, false);
        break;
    case 10:
        drawMesh(k.g, m[kEllipsoid], a, b, 0.3, k.C, k.B, colour, false);
        break;
    case 11:
        drawMesh(k.g, m[kRing], 1 + 0.3 * std::sin(k.t), b, 0, k.C, 1.1 * k.B, colour, false);
        break;
    case 12:
        drawMesh(k.g, m[kStarPrism], 0.3 * std::sin(0.8 * k.t), b, 0, k.C, 1.1 * k.B, colour, false);
        break;
    case 13:
        drawMesh(k.g, cubeStackMesh(c), 0.4, 0.54 * k.t, 0, k.C, k.B, colour, true);
        break;
    case 14:
        planet(k);
        break;
    case 15:
        drawSolid(k.g, m[kWire], a, b, 0, k.C, k.B, colour, 1.6 * c.scale);
        break;
    case 16:
        drawMesh(k.g, m[kLowPoly], a, b, 0, k.C, k.B, colour, true);
        break;
    // The arrow swings to and fro instead of turning round, while its centre drifts by up to 3 %
    // of the frame width at a different pace.
    case 17:
        drawMesh(k.g, m[kArrow], 0.3, 0.9 * std::sin(1.2 * k.t), 0,
                 QPointF(c.cx() + 0.03 * k.w * std::sin(2 * k.t), k.C.y()), k.B, colour, false);
        break;
    // The size is eased twice, by the stage's pop and by a bounce. The colour is fixed, so the
    // clip's own colour has no effect here.
    case 18:
        drawMesh(k.g, m[kCoin], 3 * k.t, 0.2, 0, k.C, easeOutBounce(k.t) * k.B, QColor(230, 180, 60), false);
        break;
    // The size pulses by 5 % either way, roughly once a second.
    default:
        drawMesh(k.g, m[kHeart], 0.1, 0.8 * std::sin(1.3 * k.t), M_PI, k.C, (1 + 0.05 * std::sin(6 * k.t)) * k.B,
                 colour, false);
        break;
    }
    caption(k);
}

} // namespace editor
