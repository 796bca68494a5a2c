// Masks of every kind applied to small made-up pictures and read pixel by
// pixel, their shapes, and their trip through the project file. Nothing
// here touches the project.
#include "editor/model/animation.h"
#include "editor/model/mask.h"
#include "editor/render/maskpath.h"
#include "editor/render/masks.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace editor {

namespace {

// Builds masks in code, applies them to pictures 200 wide and 100 high and compares single pixels,
// then tests outlines and a write and read of every mask kind used. Mask points count from the
// picture's centre, so point x, y is pixel 100 + x, 50 + y. A NaN point has two uses: among a
// brush's points it parts the strokes, and among the handles it marks a sharp corner.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Mask maskOf(int kind, const QList<QPointF> &points)
{
    Mask m;
    m.kind = kind;
    m.shapes = {ShapeKey{0, points, 0, {}}};
    return m;
}

QList<QPointF> rectangle(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Covers pixels 50 to 150 across and 25 to 75 down. Many checks below depend on these edges, so
// changing them moves the sample points too.
Mask sharpRectangle()
{
    Mask m = maskOf(0, rectangle(-50, -25, 100, 50));
    m.smooth = false;
    return m;
}

Mask brushMask()
{
    // The NaN pair lifts the brush: a stroke from pixel 50 to 70, then a single dab at 150. Pixel
    // 100 between them must stay empty.
    Mask m = maskOf(1, {{-50, 0}, {-30, 0}, {kNaN, kNaN}, {50, 0}});
    m.brush = 20;
    return m;
}

Mask differenceMask()
{
    Mask m = sharpRectangle();
    m.mode = 4;
    // Starts at the centre, covering pixels 100 to 200, so it overlaps the plain rectangle from
    // 100 to 150 only.
    m.shapes = {ShapeKey{0, rectangle(0, -25, 100, 50), 0, {}}};
    return m;
}

// The checks below use 1 for blur, 2 for pixelate and 3 for black and white; the amount is the
// strength of the effect.
Mask insideMask(int use, double amount = 50)
{
    Mask m = sharpRectangle();
    m.use = use;
    m.amount = amount;
    return m;
}

QImage twoHalves(const QColor &left, const QColor &right)
{
    QImage p = solidPicture(left);
    // The painter is a temporary and ends with this statement, so the picture is finished before
    // it is returned.
    QPainter(&p).fillRect(QRect(100, 0, 100, 100), right);
    return p;
}

int alpha(const QImage &p, int x, int y)
{
    return alphaAt(p, x, y);
}

QString alphas(const QImage &p, const QList<QPoint> &at)
{
    QStringList out;
    for (const QPoint &a : at)
        out.append(QString::number(alpha(p, a.x(), a.y())));
    return out.join(QLatin1Char(' '));
}

// Shared by several checks and constant, so the one that masks in place takes a copy.
const QImage kWhite = solidPicture(Qt::white);

void pictureChecks(WalkRun &run)
{
    QImage p = maskedPicture(brushMask(), kWhite);
    run.check(alpha(p, 60, 50) == 255 && alpha(p, 150, 50) == 255 && alpha(p, 100, 50) == 0 && alpha(p, 60, 20) == 0,
              QStringLiteral("a brush mask keeps its strokes and dabs only (%1)")
                  .arg(alphas(p, {{60, 50}, {150, 50}, {100, 50}, {60, 20}})));

    // The fade spans the whole width, which puts pixel 100 halfway: about 128, give or take 20.
    p = maskedPicture(maskOf(2, {{-100, 0}, {100, 0}}), kWhite);
    run.check(alpha(p, 1, 50) > 245 && alpha(p, 198, 50) < 10 && std::abs(alpha(p, 100, 50) - 128) < 20,
              QStringLiteral("a straight fade goes from whole to gone (%1)")
                  .arg(alphas(p, {{1, 50}, {100, 50}, {198, 50}})));

    // Centre, outer ring at 80 and inner ring at 40: whole up to pixel 140, gone from 180. Pixel
    // 160 lies midway, so a wide range is accepted there.
    p = maskedPicture(maskOf(3, {{0, 0}, {80, 0}, {40, 0}}), kWhite);
    const int ring = alpha(p, 160, 50);
    run.check(alpha(p, 100, 50) == 255 && alpha(p, 135, 50) > 245 && ring > 60 && ring < 200 && alpha(p, 195, 50) == 0,
              QStringLiteral("a round fade is whole inside its inner ring and gone outside (%1)")
                  .arg(alphas(p, {{135, 50}, {160, 50}, {195, 50}})));

    Mask colour = maskOf(4, {{-50, 0}});
    // Close to the left half's colour but not equal to it, so the mask has to accept near matches
    // as well.
    colour.color = QColor(215, 35, 30);
    p = maskedPicture(colour, twoHalves(QColor(220, 30, 30), QColor(30, 40, 220)));
    run.check(alpha(p, 40, 50) > 245 && alpha(p, 160, 50) < 10,
              QStringLiteral("a colour mask keeps that colour only (%1)").arg(alphas(p, {{40, 50}, {160, 50}})));

    Mask out = sharpRectangle();
    out.softOut = 10;
    Mask in = sharpRectangle();
    in.softIn = 10;
    const QImage sharp = maskedPicture(sharpRectangle(), kWhite);
    const QImage softOut = maskedPicture(out, kWhite);
    const QImage softIn = maskedPicture(in, kWhite);
    // The edge is at pixel 150. At 155, five outside, only the outward softness may show; at 146,
    // four inside, the inward one must already have faded.
    run.check(alpha(sharp, 155, 50) == 0 && alpha(softOut, 155, 50) > 10 && alpha(softOut, 140, 50) > 245
                  && alpha(softIn, 155, 50) < 5 && alpha(softIn, 146, 50) < 230,
              QStringLiteral("the soft edge goes outwards or inwards on its own (out %1, in %2)")
                  .arg(alpha(softOut, 155, 50))
                  .arg(alpha(softIn, 146, 50)));

    Animation two;
    two.masks = {sharpRectangle(), differenceMask()};
    p = kWhite.copy();
    applyMasks(p, two, 0, 1);
    // Pixel 75 is in the first mask only, 125 in both and 175 in the second only.
    run.check(alpha(p, 75, 50) == 255 && alpha(p, 125, 50) == 0 && alpha(p, 175, 50) == 255,
              QStringLiteral("difference keeps where only one of them is (%1)")
                  .arg(alphas(p, {{75, 50}, {125, 50}, {175, 50}})));

    p = maskedPicture(insideMask(1), twoHalves(Qt::black, Qt::white));
    // Column 98 is black, two pixels from the white half. Inside the mask, at row 50, blur must
    // bring some white in; at row 5, outside it, the same column stays black.
    run.check(alpha(p, 10, 5) == 255 && qRed(p.pixel(98, 50)) > 30 && qRed(p.pixel(98, 5)) == 0,
              QStringLiteral("blur inside softens only what is inside and cuts nothing (%1)")
                  .arg(qRed(p.pixel(98, 50))));

    p = maskedPicture(insideMask(3, 100), solidPicture(QColor(200, 40, 40)));
    const QRgb mid = p.pixel(100, 50);
    const QRgb corner = p.pixel(5, 5);
    run.check(qRed(mid) == qGreen(mid) && qGreen(mid) == qBlue(mid) && qRed(corner) == 200 && qGreen(corner) == 40,
              QStringLiteral("black and white inside leaves the outside in colour"));

    // Each column is one grey step brighter than the last, so two equal neighbours inside can only
    // come from a block, while 5 and 6 outside must still differ.
    QImage ramp(200, 100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ramp.setPixel(x, y, qRgb(x, x, x));
    p = maskedPicture(insideMask(2), ramp);
    run.check(p.pixel(97, 50) == p.pixel(98, 50) && p.pixel(5, 5) == ramp.pixel(5, 5) && p.pixel(5, 5) != p.pixel(6, 5),
              QStringLiteral("pixelate inside turns only the inside into blocks"));
}

void shapeChecks(WalkRun &run)
{
    // The point 30, -8 lies just above the triangle's top side, so it is inside only once the
    // first handle pulls that side up.
    const QPolygonF triangle{{0, 0}, {100, 0}, {50, 80}};
    const QPainterPath plain = smoothPath(triangle, false);
    const QPainterPath bent = maskShapePath(triangle, {{30, -40}, {0, 0}, {0, 0}}, false);
    run.check(!plain.contains(QPointF(30, -8)) && bent.contains(QPointF(30, -8)),
              QStringLiteral("a point's own Bezier handle bends its side"));

    const QPolygonF square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // NaN on all four points must keep the square's bounds even with smoothing on, while the same
    // square smoothed without handles has other bounds.
    const QPainterPath sharp = maskShapePath(square, {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}, true);
    const QPainterPath smoothed = smoothPath(square, true);
    run.check(rectsEqual(sharp.boundingRect(), QRectF(0, 0, 100, 100))
                  && !rectsEqual(smoothed.boundingRect(), QRectF(0, 0, 100, 100)),
              QStringLiteral("sharp corners stay sharp on a curved mask"));

    // Gets values unlike each other, such as 4 and 9 for the two soft edges, so a field lost or
    // swapped on the way shows up.
    Mask first = sharpRectangle();
    first.smooth = true;
    first.shapes = {ShapeKey{0, square.toList(), 0, {{10, 5}, {kNaN, kNaN}, {0, 0}, {-3, 4}}}};
    first.softIn = 4;
    first.softOut = 9;
    first.opacity = 70;
    Mask brush = brushMask();
    brush.mode = 1;
    brush.keyed = true;
    brush.shapes.append(ShapeKey{10, {{1, 2}, {kNaN, kNaN}, {3, 4}}, 1, {}});
    Mask colour = maskOf(4, {{-50, 0}});
    colour.color = QColor(215, 35, 30);
    Animation all;
    all.masks = {first,
                 brush,
                 maskOf(2, {{-100, 0}, {100, 0}}),
                 maskOf(3, {{0, 0}, {80, 0}, {40, 0}}),
                 colour,
                 insideMask(1),
                 differenceMask()};
    const Animation back = readAnimation(writeAnimation(all));
    bool same = back.masks.size() == all.masks.size();
    // The sizes are compared first, so the index is valid in both lists. NaN does not equal
    // itself, so Mask's own comparison has to treat two NaN points as alike for this to hold.
    for (qsizetype i = 0; same && i < all.masks.size(); ++i)
        same = back.masks.at(i) == all.masks.at(i);
    run.check(same, QStringLiteral("every kind of mask is saved and read back as it was"));
}

} // namespace

void walkMasks(WalkRun &run)
{
    run.timeline->setSelection({});
    pictureChecks(run);
    shapeChecks(run);
}

} // namespace editor
