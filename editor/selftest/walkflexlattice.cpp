// The flex warp on the model alone: the rest lattice, the surface through a
// moved point and the picture carried with it, straight and smooth lines,
// the cage, the soft radius, saving, reset and the fit round a layer.
#include "editor/effects/flexwarp.h"
#include "editor/model/animation.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/monitors/flexeditor.h"

#include <cstdlib>

namespace editor {

namespace {

// Red rises with x from 0 to 255 and green equals y, so a pixel's colour tells where it came from.
// A sideways shift of 10 pixels changes red by about 8.
QImage gradient()
{
    QImage g(320, 180, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < g.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(g.scanLine(y));
        for (int x = 0; x < g.width(); ++x)
            row[x] = qRgb(x * 255 / 319, y, 90);
    }
    return g;
}

// Compares one row over the width of the first picture, so the second must be at least as wide and
// both must contain row y.
bool rowsSame(const QImage &a, const QImage &b, int y)
{
    for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y))
            return false;
    return true;
}

} // namespace

// Needs no window: it calls the warp's functions directly. The later cases work on copies of one
// warp, so the point moved early on is still moved in them unless they clear it.
void walkFlexLattice(WalkRun &run)
{
    const QImage g = gradient();
    FlexWarp warp;
    warp.on = true;
    // The box is centred on (0, 0) with points 50 apart across and 40 apart down, so point 6 rests
    // at (-50, -20) and point 12 at (0, 20).
    warp.box = QRectF(-100, -60, 200, 120);
    const QPolygonF r = warp.restPoints();
    const auto at = [](const FlexWarp &w, const QPolygonF &points, double u, double v) {
        return flexLatticeAt(w, points, u, v);
    };
    run.check(r.size() == 20 && pointsClose(r.value(6), at(warp, r, 0.25, 1.0 / 3), 1e-6) &&
                  pointsClose(QPointF(0, 0), at(warp, r, 0.5, 0.5), 1e-6) && !warp.isActiveAt(0),
              QStringLiteral("flex warp: at rest the lattice is the plain grid"));

    // applyFlex changes the picture it is given, so each test works on a copy of the gradient.
    QImage still = g;
    applyFlex(still, warp, 0, 1.0);
    run.check(still == g, QStringLiteral("flex warp leaves the picture alone while no point has moved"));

    // Point 12 goes from (0, 20) to (30, 20). Its place on the surface stays u = 2/4 and v = 2/3,
    // and asking there must give the new position.
    QPolygonF v = r;
    v[12] += QPointF(30, 0);
    warp.lattice.setShapeAt(0, v, false, nullptr);
    run.check(warp.isActiveAt(0) && pointsClose(at(warp, v, 0.5, 2.0 / 3), v[12], 1e-6) &&
                  pointsClose(at(warp, v, 0, 0), warp.box.topLeft(), 1e-6),
              QStringLiteral("flex warp: the surface goes through the moved point and the far corners stay"));

    QImage bent = g;
    applyFlex(bent, warp, 0, 1.0);
    // With the origin at the picture's centre, (160, 90), point 12 moves from pixel (160, 110) to
    // (190, 110). Red there must become about 127, the value from 160, where the plain gradient
    // has 151.
    const bool carried = std::abs(qRed(bent.pixel(190, 110)) - qRed(g.pixel(160, 110))) <= 3;
    // The box covers rows 30 to 150, so rows 10 and 170 lie outside it.
    const bool outside = rowsSame(bent, g, 10) && rowsSame(bent, g, 170);
    // Halfway along the move, content from further left must have arrived, so red falls clearly
    // below the gradient's 139.
    const bool pulled = qRed(bent.pixel(175, 110)) < qRed(g.pixel(175, 110)) - 5;
    run.check(carried && outside && pulled, QStringLiteral("flex warp carries the picture with the point, smoothly, "
                                                           "and nothing outside the lattice changes"));

    FlexWarp straight = warp;
    straight.smooth = false;
    // Halfway between point 11 at (-50, 20) and the moved point 12 at (30, 20) is (-10, 20).
    // Straight lines pass through it at u = 0.375; the smooth curve must miss it by more than 0.5.
    const QPointF m = (v[11] + v[12]) / 2;
    run.check(pointsClose(at(straight, v, 0.375, 2.0 / 3), m, 1e-6) && !pointsClose(at(warp, v, 0.375, 2.0 / 3), m, 0.5),
              QStringLiteral("flex warp: straight lines between the points, or smooth curves through them"));

    FlexWarp cage = warp;
    cage.cage = true;
    QPolygonF cu = r;
    // Border point 2 goes up by 30 and inside point 6 is pushed away by (40, 40). In cage mode the
    // second must have no effect.
    cu[2] += QPointF(0, -30);
    cu[6] += QPointF(40, 40);
    // Clears the shape copied from warp, so that the cage is tested with its own points alone.
    cage.lattice.shapes.clear();
    cage.lattice.setShapeAt(0, cu, false, nullptr);
    const QPointF q = at(cage, cu, 0.5, 1.0 / 3);
    // The surface below the raised border, at the rest place of point 7, must rise by some of the
    // 30 but not all: between 3 and 27.
    run.check(pointsClose(at(cage, cu, 0.5, 0), cu[2], 1e-6) && q.y() > r[7].y() - 27 && q.y() < r[7].y() - 3 &&
                  pointsClose(at(cage, cu, 0.25, 1.0 / 3), r[6], 1.0),
              QStringLiteral("flex warp's cage: the border bends and the inside follows evenly, not its own points"));

    const auto soft = [](double d, double radius) { return FlexEditor::softFalloff(d, radius); };
    // The last case is a radius of 0, where a neighbour 50 away must not move at all.
    run.check(soft(0, 100) == 1 && soft(100, 100) == 0 && soft(60, 100) < soft(30, 100) && soft(60, 100) > 0 &&
                  soft(50, 0) == 0,
              QStringLiteral("flex warp's soft radius: full at the point, less further out, nothing past it"));

    Animation anim;
    anim.flex = warp;
    anim.flex.cage = true;
    anim.flex.soft = 120;
    anim.flex.lattice.keyed = true;
    anim.flex.lattice.setShapeAt(10, r, true, nullptr);
    // Gives the new key an ease of 1, so that the round trip below also has an easing to carry.
    for (ShapeKey &key : anim.flex.lattice.shapes)
        if (key.frame == 10)
            key.ease = 1;
    const Animation read = readAnimation(writeAnimation(anim));
    run.check(flexWarpsEqual(read.flex, anim.flex) && !anim.isDefault() && !anim.isPlainAt(0) && anim.hasKeyframes() &&
                  anim.keyFrames().contains(10),
              QStringLiteral("flex warp is saved and opened again, with its keys"));

    // The stored shapes must go along with the switch, or the old lattice would remain in the
    // clip.
    Animation reset = anim;
    reset.resetLook();
    run.check(!reset.flex.on && reset.flex.lattice.shapes.isEmpty(),
              QStringLiteral("resetting the picture takes the flex warp away"));

    QImage content(200, 100, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    for (int y = 40; y < 60; ++y)
        for (int x = 50; x < 150; ++x)
            content.setPixel(x, y, qRgba(255, 255, 255, 255));
    // The block covers 50 to 150 by 40 to 60 in a picture shown at twice its size. Measured from
    // the centre that is -100 to 100 by -20 to 20, and the fit must lie a little outside it, by
    // less than 20.
    const QRectF fit = contentBounds(content, QSizeF(400, 200));
    run.check(fit.left() > -120 && fit.left() < -100 && fit.right() > 100 && fit.right() < 120 && fit.top() > -40 &&
                  fit.top() < -20,
              QStringLiteral("flex warp fits its lattice round what the layer shows"));
}

} // namespace editor
