/*
 * Draws one frame of a transition between two pictures. A static table gives each style a kind and
 * two integer parameters; renderTransition looks the style up, prepares the canvas and calls the
 * drawing rule stored under that kind. Flat rules start from a copy of picture A and mostly clip,
 * move or scale B over it, while 3D rules start from black and send flat rectangles through a
 * perspective mapping of their four corners. Progress reaches the rules linear, and each applies
 * its own easing or delays. Nothing but the table outlives a call, so a frame depends only on its
 * arguments.
 */
#include "studio/engine/transitionlibrary.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Steps are in picture coordinates with y running down, so Up is -1. Diagonals are not unit
// length; bandPath normalises them.
struct Direction
{
    const char *name;
    int dx;
    int dy;
};
// The index is the first parameter of the directional styles, so the order is fixed. The first
// four also serve renderTilt, whose style names are listed in the same order.
constexpr Direction kDirections[8] = {{"Left", -1, 0},     {"Right", 1, 0},     {"Up", 0, -1},
                                      {"Down", 0, 1},      {"Up-Left", -1, -1}, {"Up-Right", 1, -1},
                                      {"Down-Left", -1, 1}, {"Down-Right", 1, 1}};

// The shapes of the iris styles, numbered as their first parameter.
enum class IrisShape { Circle = 0, Box = 1, Diamond = 2, Star = 3 };
// The order in which blocks appear, numbered as the blocks styles' second parameter.
enum class BlockOrder { Checker = 0, Across = 1, Down = 2, Diagonal = 3, DiagonalReverse = 4, FromCentre = 5, Random = 6 };
// The zooms, numbered as their first parameter; from 4 on they grow from a corner.
enum class Zoom { In = 0, Out = 1, CrashIn = 2, CrashOut = 3, FromCorner = 4 };
// The order in which 3D tiles turn, numbered as the tile styles' second parameter.
enum class TileOrder { SweepVertical = 0, SweepHorizontal = 1, FromCentre = 2, Scatter = 3 };

// Eases 0..1 with zero slope at both ends: 0.25 gives (3 - 0.5) * 0.0625 = 0.156, and 0.5 stays
// 0.5. Input is not clamped. The flat rules write the same formula inline as e.
double smooth(double x)
{
    return (3.0 - 2.0 * x) * x * x;
}

// Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int nearest(double x)
{
    return int(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// A style's number is its position in this list, so inserting or moving an entry renumbers those
// after it. Kinds must match the positions in kRules, and parameters must match what the rule of
// that kind reads.
QList<TransitionStyle> buildRegistry()
{
    QList<TransitionStyle> r;
    // The 3D flag follows from the kind alone; renderTransition uses it to choose between black
    // and picture A as the starting canvas.
    auto add = [&r](const char *family, const char *name, int kind, int p1, int p2) {
        r.append({family, name, kind, p1, p2, kind >= 14});
    };
    const char *directional[5] = {"Wipe", "Soft Wipe", "Slide In", "Slide Out", "Push"};
    for (int kind = 0; kind < 5; ++kind) {
        // These take numbers 0 to 39 as kind * 8 + direction, so Push Left is 4 * 8 + 0 = 32.
        for (int d = 0; d < 8; ++d)
            add(directional[kind], kDirections[d].name, kind, d, 0);
    }
    // Styles whose first parameter counts from 0 in the order named.
    auto series = [&add](const char *family, int kind, std::initializer_list<const char *> names) {
        // The counter starts again at 0 for each call, so a series cannot be split over two calls
        // without repeating parameters.
        int p1 = 0;
        for (const char *name : names)
            add(family, name, kind, p1++, 0);
    };
    // This order is shared by the cube's side, the door's hinge and the tilt's direction, which
    // all read it as 0 to 3.
    const auto sides = {"Left", "Right", "Up", "Down"};
    // The order must match the regions array in split().
    series("Split", 5, {"Horizontal Open", "Horizontal Close", "Vertical Open", "Vertical Close", "Cross Open",
                        "Cross Close"});
    // Each iris shape closes in, then opens out.
    const char *iris[8] = {"Circle In", "Circle Out", "Box In", "Box Out", "Diamond In", "Diamond Out",
                           "Star In", "Star Out"};
    // For example i = 3, Box Out, gives shape 1 and a second parameter of 1.
    for (int i = 0; i < 8; ++i)
        add("Iris", iris[i], 6, i / 2, i % 2);
    // The first parameter is the number of wedges and the second the sign of their sweep. With 0
    // wedges the sweep runs about a corner, and the second parameter picks which one.
    add("Clock", "Clockwise", 7, 1, 1);
    add("Clock", "Counter-Clockwise", 7, 1, -1);
    add("Clock", "Double Clockwise", 7, 2, 1);
    add("Clock", "Double Counter-Clockwise", 7, 2, -1);
    add("Clock", "Fan 4", 7, 4, 1);
    add("Clock", "Fan 8", 7, 8, 1);
    add("Clock", "Corner Top-Left", 7, 0, 0);
    add("Clock", "Corner Bottom-Right", 7, 0, 1);
    // The first parameter counts the slats. The second picks the layout: 0 and 4 are rows, 1 and 5
    // columns, 2 and 3 diagonals; 4 and 5 grow from the far edge of each slat.
    add("Blinds", "Horizontal 6", 8, 6, 0);
    add("Blinds", "Horizontal 14", 8, 14, 0);
    add("Blinds", "Vertical 8", 8, 8, 1);
    add("Blinds", "Vertical 20", 8, 20, 1);
    add("Blinds", "Diagonal", 8, 10, 2);
    add("Blinds", "Diagonal Reverse", 8, 10, 3);
    add("Blinds", "Horizontal Reverse", 8, 6, 4);
    add("Blinds", "Vertical Reverse", 8, 8, 5);
    // The first parameter is the number of columns; blocks() derives the rows from it. The second
    // is a BlockOrder.
    add("Blocks", "Checker Small", 9, 16, 0);
    add("Blocks", "Checker Large", 9, 8, 0);
    add("Blocks", "Across", 9, 12, 1);
    add("Blocks", "Down", 9, 12, 2);
    add("Blocks", "Diagonal", 9, 12, 3);
    add("Blocks", "Diagonal Reverse", 9, 12, 4);
    add("Blocks", "From Center", 9, 12, 5);
    add("Blocks", "Random Small", 9, 24, 6);
    add("Blocks", "Random Medium", 9, 14, 6);
    add("Blocks", "Random Large", 9, 8, 6);
    series("Zoom", 10, {"In", "Out", "Crash In", "Crash Out", "Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right"});
    // Spins go in, then out; each turns clockwise, then counter-clockwise.
    const char *spin[4] = {"In Clockwise", "In Counter-Clockwise", "Out Clockwise", "Out Counter-Clockwise"};
    for (int i = 0; i < 4; ++i)
        add("Spin", spin[i], 11, i / 2, i % 2 ? -1 : 1);
    series("Dip", 12, {"White", "Black", "Flash", "Gold"});
    // The first parameter is the number of strips; a second parameter of 0 makes them rows, 1
    // columns.
    add("Strips", "Horizontal 8", 13, 8, 0);
    add("Strips", "Horizontal 16", 13, 16, 0);
    add("Strips", "Vertical 12", 13, 12, 1);
    add("Strips", "Vertical 24", 13, 24, 1);
    series("3D Cube", 14, sides);
    // A first parameter of 1 turns about the vertical axis, 0 about the horizontal one. The second
    // is the sign of the turn.
    add("3D Flip", "Horizontal", 15, 1, 1);
    add("3D Flip", "Horizontal Reverse", 15, 1, -1);
    add("3D Flip", "Vertical", 15, 0, 1);
    add("3D Flip", "Vertical Reverse", 15, 0, -1);
    series("3D Door", 16, sides);
    add("3D Double Door", "Horizontal", 17, 1, 0);
    add("3D Double Door", "Vertical", 17, 0, 0);
    // The first parameter is the number of columns, from which tiles() derives the rows: 8 gives 4
    // and 4 gives 2.
    add("3D Tiles", "Small Horizontal", 18, 8, 1);
    add("3D Tiles", "Small Vertical", 18, 8, 0);
    add("3D Tiles", "Large Horizontal", 18, 4, 1);
    add("3D Tiles", "Large Vertical", 18, 4, 0);
    // Here the first parameter is a sign that multiplies the angle, not an index.
    add("3D Carousel", "Left", 19, 1, 0);
    add("3D Carousel", "Right", 19, -1, 0);
    series("3D Tilt", 20, sides);
    // A family need not be contiguous: these two belong with the other 3D Tiles but are numbered
    // after the tilts.
    add("3D Tiles", "From the Centre", 18, 8, 2);
    add("3D Tiles", "Scatter", 18, 8, 3);
    return r;
}

// The strip between two lines perpendicular to the direction, from/to as
// fractions of the frame's extent along it.
QPainterPath bandPath(double w, double h, double dx, double dy, double from, double to)
{
    // The direction must not be zero in both parts, or the division below has no meaning.
    const double len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    // Seen from the origin, no frame corner lies further than w + h along the strip's lines, so
    // strips of this half-length span the frame at any angle.
    const double l = w + h;
    const QPointF n(-uy * l, ux * l);
    // Projecting the corners finds the frame's extent whatever the sign of the direction. For Left
    // on a 1920 wide frame the extent is -1920 to 0; fractions 0 to 0.25 give -1920 to -1440,
    // which is x from 1920 down to 1440, so a leftward wipe begins at the right edge.
    const double proj[4] = {0.0, ux * w, uy * h, ux * w + uy * h};
    const double lo = *std::min_element(proj, proj + 4);
    const double hi = *std::max_element(proj, proj + 4);
    const double p = lo + (hi - lo) * from;
    const double q = lo + (hi - lo) * to;
    const QPointF u(ux, uy);
    QPainterPath path;
    path.addPolygon(QPolygonF({p * u + n, p * u - n, q * u - n, q * u + n}));
    path.closeSubpath();
    return path;
}

// Clipping is switched off afterwards rather than restored, so a clip set earlier by the caller
// does not survive.
void drawClipped(QPainter &p, const QPainterPath &clip, const QImage &b)
{
    p.setClipPath(clip, Qt::ReplaceClip);
    p.drawImage(0, 0, b);
    p.setClipping(false);
}

// Drawing B clipped to a region is copying the region's rectangles of B;
// copying them one by one spares the clip, which costs far more with many
// stripes or blocks.
void drawClipped(QPainter &p, const QRegion &clip, const QImage &b)
{
    // Source and target share the same position, so B has to line up with the output pixel for
    // pixel.
    for (const QRect &r : clip)
        p.drawImage(r.topLeft(), b, r);
}

// Scales about the anchor, which stays where it is. With s = 0.5 and the anchor at the centre of a
// 1920x1080 picture, the target starts at (480, 270) and measures 960x540. Opacity is put back to
// 1 for the next draw.
void drawScaled(QPainter &p, const QImage &img, QPointF anchor, double s, double opacity)
{
    p.setOpacity(opacity);
    p.drawImage(QRectF((1 - s) * anchor.x(), (1 - s) * anchor.y(), s * img.width(), s * img.height()), img);
    p.setOpacity(1.0);
}

// Scales and turns about the picture's centre. Calls on the transform act on points in reverse
// order: centre to origin, scale, turn, then back. Positive angles turn clockwise because y runs
// down.
void drawRotated(QPainter &p, const QImage &img, double angle, double s, double opacity)
{
    QTransform t;
    t.translate(img.width() / 2.0, img.height() / 2.0);
    t.rotate(angle);
    t.scale(s, s);
    t.translate(-img.width() / 2.0, -img.height() / 2.0);
    p.setTransform(t);
    p.setOpacity(opacity);
    p.drawImage(0, 0, img);
    p.resetTransform();
    p.setOpacity(1.0);
}

// Replaces the canvas pixels, alpha included, instead of blending. Rules that move A over B use it
// to swap the starting A for B, and it returns to the SourceOver mode they draw with.
void drawSource(QPainter &p, const QImage &img)
{
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, img);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The arguments of a drawing rule: the painter over the starting picture,
// the style, the outgoing and incoming pictures, linear progress and size.
struct Draw
{
    // The rules unpack this struct by position with structured bindings, so the member order must
    // stay as it is. The references are borrowed for the length of one rule call.
    QPainter &p;
    const TransitionStyle &st;
    const QImage &a;
    const QImage &b;
    double t;
    double w;
    double h;
};

// Reveals B in a band growing from the edge opposite the direction of travel. The first parameter
// indexes kDirections unchecked, so it must be 0 to 7.
void wipe(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const double dx = kDirections[st.param1].dx;
    const double dy = kDirections[st.param1].dy;
    drawClipped(p, bandPath(w, h, dx, dy, 0, e), b);
}

// A wipe with a feathered edge: solid B up to v, then 14 bands of falling opacity covering the
// next 0.14 of the extent.
void softWipe(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const double dx = kDirections[st.param1].dx;
    const double dy = kDirections[st.param1].dy;
    // Stretching by 1.14 makes room for the feather. At e = 0 it lies wholly before the frame
    // (-0.14 to 0), and at e = 1 the solid part reaches 1 with the feather past the far edge.
    const double v = 1.14 * e - 0.14;
    const double u = std::max(v, 0.0);
    if (u > 0)
        drawClipped(p, bandPath(w, h, dx, dy, 0, u), b);
    for (int k = 0; k < 14; ++k) {
        const double lo = v + k * 0.14 / 14;
        const double hi = v + (k + 1) * 0.14 / 14;
        // Bands outside the frame are skipped and those straddling an edge are cut to it. Sampling
        // opacity at the band's middle gives about 0.96 for the first and 0.04 for the last.
        if (hi > 0 && lo < 1) {
            p.setOpacity(1.0 - (k + 0.5) / 14);
            drawClipped(p, bandPath(w, h, dx, dy, std::max(lo, 0.0), std::min(hi, 1.0)), b);
        }
    }
    p.setOpacity(1.0);
}

// B starts one whole frame back along its direction and comes to rest at the origin. For Left,
// 1920 wide, at e = 0.25 it is drawn at x = 1440. A stays still underneath.
void slideIn(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const double dx = kDirections[st.param1].dx;
    const double dy = kDirections[st.param1].dy;
    p.drawImage(QPointF(-dx * w * (1 - e), -dy * h * (1 - e)), b);
}

// B has to go down first, since the canvas still holds A at rest and would show it where the
// moving copy has left.
void slideOut(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const double dx = kDirections[st.param1].dx;
    const double dy = kDirections[st.param1].dy;
    drawSource(p, b);
    p.drawImage(QPointF(dx * w * e, dy * h * e), a);
}

// Both pictures share one offset and B trails A by exactly one frame, so for the four straight
// directions their edges stay joined.
void push(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const double dx = kDirections[st.param1].dx;
    const double dy = kDirections[st.param1].dy;
    p.drawImage(QPointF(dx * w * e, dy * h * e), a);
    p.drawImage(QPointF(dx * w * e - dx * w, dy * h * e - dy * h), b);
}

void split(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const int W = int(w);
    const int H = int(h);
    // Each half extent is rounded once and used on both sides, which keeps the opening symmetric.
    // At width 1920 and e = 0.25 it is 240: the centre column covers x 720 to 1199, the sides 0 to
    // 239 and 1680 to 1919.
    const int hw = nearest(e * w * 0.5), hh = nearest(e * h * 0.5);
    const QRegion centreColumn(W / 2 - hw, 0, 2 * hw, H);
    const QRegion centreRow(0, H / 2 - hh, W, 2 * hh);
    const QRegion sides = QRegion(0, 0, hw, H) | QRegion(W - hw, 0, hw, H);
    const QRegion rows = QRegion(0, 0, W, hh) | QRegion(0, H - hh, W, hh);
    const QRegion regions[6] = {centreColumn, sides, centreRow, rows, centreColumn | centreRow, sides | rows};
    drawClipped(p, regions[std::clamp(st.param1, 0, 5)], b);
}

// Builds a centred shape of relative size k. Going in, B fills the growing shape; going out, the
// shape shrinks around what is left of A and B fills everything outside it. At k = 1 each shape
// must cover the frame's corners, which sets its size.
void iris(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const QPointF c(w * 0.5, h * 0.5);
    const double k = st.param2 != 0 ? 1 - e : e;
    QPainterPath shape;
    switch (IrisShape(st.param1)) {
    case IrisShape::Circle: {
        const double r = std::hypot(w, h) * 0.5 * k;
        shape.addEllipse(c, r, r);
        break;
    }
    case IrisShape::Box:
        shape.addRect(QRectF(c.x() - k * w * 0.5, c.y() - k * h * 0.5, k * w, k * h));
        break;
    case IrisShape::Diamond: {
        // A corner is w/2 + h/2 from the centre when the two axes are summed, so this
        // half-diagonal just reaches it.
        const double d = (w + h) * 0.5 * k;
        shape.addPolygon(QPolygonF({QPointF(c.x(), c.y() - d), QPointF(c.x() + d, c.y()),
                                    QPointF(c.x(), c.y() + d), QPointF(c.x() - d, c.y())}));
        shape.closeSubpath();
        break;
    }
    default: {
        // The star's notches sit at 0.45 of its points' radius. 2.3 * 0.45 = 1.035 half diagonals,
        // so even the notches clear the corners at full size.
        const double r = std::hypot(w, h) * 0.5 * 2.3 * k;
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten vertices 36 degrees apart, starting straight up, alternate between point and
            // notch.
            const double ang = i * M_PI / 5 - M_PI / 2;
            const double rad = i % 2 == 0 ? r : 0.45 * r;
            star << QPointF(c.x() + std::cos(ang) * rad, c.y() + std::sin(ang) * rad);
        }
        shape.addPolygon(star);
        shape.closeSubpath();
        break;
    }
    }
    if (st.param2 == 0) {
        drawClipped(p, shape, b);
    } else {
        QPainterPath frame;
        frame.addRect(QRectF(0, 0, w, h));
        drawClipped(p, frame.subtracted(shape), b);
    }
}

void clock(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const QPointF c(w * 0.5, h * 0.5);
    // Longer than the frame's diagonal, so the curved ends of the wedges stay out of sight even
    // when the sweep is centred on a corner.
    const double r = (w + h) * 1.2;
    QPainterPath clip;
    if (st.param1 == 0) {
        const QPointF corner = st.param2 == 0 ? QPointF(0, 0) : QPointF(w, h);
        // Qt measures arc angles counter-clockwise from three o'clock, so the negative sweep runs
        // clockwise. From the top-left it goes from the top edge to the left edge; from the
        // bottom-right it starts at 180, along the bottom edge.
        const double start = st.param2 == 0 ? 0 : 180;
        clip.moveTo(corner);
        clip.arcTo(QRectF(corner.x() - r, corner.y() - r, 2 * r, 2 * r), start, -90 * e);
        clip.closeSubpath();
    } else {
        const int n = st.param1;
        // Wedges start evenly spaced from twelve o'clock and each sweeps its own share of the
        // circle. With 4 wedges at e = 0.5 each covers 45 of its 90 degrees, so all close together
        // at e = 1.
        for (int k = 0; k < n; ++k) {
            QPainterPath wedge;
            wedge.moveTo(c);
            wedge.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90.0 - k * 360.0 / n,
                        -st.param2 * e * 360.0 / n);
            wedge.closeSubpath();
            clip = clip.united(wedge);
        }
    }
    drawClipped(p, clip, b);
}

void blinds(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const int W = int(w);
    const int H = int(h);
    const int n = st.param1;
    const int type = st.param2;
    if (type == 2 || type == 3) {
        QPainterPath clip;
        for (int k = 0; k < n; ++k)
            clip.addPath(bandPath(w, h, type == 2 ? 1 : -1, 1, double(k) / n, (k + e) / n));
        // The default odd-even rule would leave holes wherever neighbouring bands overlap.
        clip.setFillRule(Qt::WindingFill);
        drawClipped(p, clip, b);
    } else {
        const bool horizontal = type == 0 || type == 4;
        const int l = horizontal ? H : W;
        QRegion region;
        for (int i = 0; i < n; ++i) {
            // Computing both bounds from the index makes slats meet without gaps when the size
            // does not divide evenly: 1080 in 14 gives a first slat of 77 pixels and a last of 78.
            const int s0 = (i * l) / n, s1 = ((i + 1) * l) / n;
            const int len = nearest((s1 - s0) * e);
            // Reversed slats keep their far edge fixed and grow back towards the start.
            const int pos = (type == 4 || type == 5) ? s1 - len : s0;
            region |= horizontal ? QRegion(0, pos, W, len) : QRegion(pos, 0, len, H);
        }
        drawClipped(p, region, b);
    }
}

// Gives each block a delay d from 0 (first) to 1 (last) and grows it from its own centre once its
// time comes. Progress is the linear t; the delays do the pacing.
void blocks(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const int W = int(w);
    const int H = int(h);
    const int cols = std::max(1, st.param1);
    // Roughly square blocks on a 16:9 frame, rounded down: 16 columns give 9 rows, 12 give 6.
    const int rows = std::max(1, (cols * 9) / 16);
    QRegion region;
    for (int r = 0; r < rows; ++r) {
        const int y0 = (r * H) / rows, rowH = ((r + 1) * H) / rows - y0;
        for (int col = 0; col < cols; ++col) {
            const int x0 = (col * W) / cols, colW = ((col + 1) * W) / cols - x0;
            // Positions run from 0 at the first block to 1 at the last; the check avoids dividing
            // by zero with a single column or row.
            const double u = cols > 1 ? double(col) / (cols - 1) : 0.0;
            const double v = rows > 1 ? double(r) / (rows - 1) : 0.0;
            double d = 0;
            switch (BlockOrder(st.param2)) {
            case BlockOrder::Checker: d = (col + r) % 2 ? 1 : 0; break;
            case BlockOrder::Across: d = u; break;
            case BlockOrder::Down: d = v; break;
            case BlockOrder::Diagonal: d = (u + v) * 0.5; break;
            case BlockOrder::DiagonalReverse: d = ((1 - u) + v) * 0.5; break;
            // The divisor is a hair above the centre-to-corner distance of 0.70711, so corner
            // blocks come last with a delay just under 1.
            case BlockOrder::FromCentre: d = std::min(std::hypot(u - 0.5, v - 0.5) / 0.7072, 1.0); break;
            default: {
                // The scatter is hashed from column and row, so a block keeps its delay in every
                // frame; a fresh random number per call would make blocks flicker. Sixteen bits of
                // the hash are scaled to 0..1.
                quint32 hsh = (quint32(col) * 6747229u) ^ (quint32(r) * 2572447u);
                hsh *= 3635633u;
                d = double((hsh >> 8) & 0xFFFFu) / 65535.0;
            }
            }
            // Each block grows for 0.35 of the duration, starting at 0.65 * d. With d = 0.5 it
            // runs from 0.325 to 0.675, and with d = 1 it finishes exactly at t = 1.
            const double s = std::clamp((t - d * 0.65) / 0.35, 0.0, 1.0);
            const int bw = nearest(colW * s), bh = nearest(rowH * s);
            if (bw > 0 && bh > 0)
                region |= QRegion(x0 + (colW - bw) / 2, y0 + (rowH - bh) / 2, bw, bh);
        }
    }
    drawClipped(p, region, b);
}

void zoom(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const double t2 = t * t;
    const QPointF c(w * 0.5, h * 0.5);
    switch (Zoom(st.param1)) {
    // Here and below, 0.001 keeps the target rectangle from collapsing to nothing. The zooming
    // picture fades over a third of the time: at the start for In, at the end for Out.
    case Zoom::In:
        drawScaled(p, b, c, std::max(e, 0.001), std::clamp(3 * t, 0.0, 1.0));
        break;
    case Zoom::Out:
        drawSource(p, b);
        drawScaled(p, a, c, std::max(1 - e, 0.001), std::clamp(3 * (1 - t), 0.0, 1.0));
        break;
    // A grows to four times its size while B rises from half size, fading in between t = 0.35 and
    // 0.75.
    case Zoom::CrashIn:
        drawScaled(p, a, c, 1 + 3 * t2, 1.0);
        drawScaled(p, b, c, 0.5 + 0.5 * e, std::clamp((t - 0.35) / 0.4, 0.0, 1.0));
        break;
    // Both pictures are partly transparent during the crossfade, and A shrinks inside the frame,
    // so black replaces the starting A first.
    case Zoom::CrashOut: {
        p.fillRect(QRectF(0, 0, w, h), Qt::black);
        const double k = std::clamp((t - 0.35) / 0.4, 0.0, 1.0);
        drawScaled(p, a, c, std::max(1 - 0.6 * t, 0.001), 1 - k);
        drawScaled(p, b, c, 2.5 - 1.5 * e, k);
        break;
    }
    default: {
        const QPointF corners[4] = {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)};
        // The chosen corner is the fixed point: parameter 5 keeps B pinned at the top-right.
        drawScaled(p, b, corners[std::clamp(st.param1 - 4, 0, 3)], std::max(e, 0.001), 1.0);
    }
    }
}

// The moving picture makes one full turn while scaling. Going in, B's angle runs down to 0 so that
// it lands upright; going out, A's starts at 0 over a B already in place.
void spin(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    if (st.param1 == 0) {
        drawRotated(p, b, st.param2 * (1 - e) * 360.0, std::max(e, 0.001), 1.0);
    } else {
        drawSource(p, b);
        drawRotated(p, a, st.param2 * e * 360.0, std::max(1 - e, 0.001), 1.0);
    }
}

// The colour rises to full cover at t = 0.5 and falls again. The cut from A to B happens at that
// same moment, hidden under the opaque fill.
void dip(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const QColor colors[4] = {Qt::white, Qt::black, Qt::white, QColor(217, 164, 65)};
    if (t >= 0.5)
        p.drawImage(0, 0, b);
    double m = 1 - std::abs(t - 0.5) * 2;
    // Cubing narrows the peak into a short burst: at t = 0.25 the cover is 0.125 instead of 0.5.
    if (st.param1 == 2)
        m = m * m * m;
    p.setOpacity(m);
    p.fillRect(QRectF(0, 0, w, h), colors[std::clamp(st.param1, 0, 3)]);
    p.setOpacity(1.0);
}

// Slices B into strips that slide in from alternating sides, even ones from the left or top and
// odd ones from the right or bottom, all landing at e = 1.
void strips(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = (3 - 2 * t) * t * t;
    const int W = int(w);
    const int H = int(h);
    const int n = std::max(1, st.param1);
    const bool horizontal = st.param2 == 0;
    const int l = horizontal ? H : W;
    const double inv = 1 - e;
    for (int i = 0; i < n; ++i) {
        const int s0 = (i * l) / n, s1 = ((i + 1) * l) / n;
        const double sign = i % 2 ? 1.0 : -1.0;
        const QRect src = horizontal ? QRect(0, s0, W, s1 - s0) : QRect(s0, 0, s1 - s0, H);
        const QPointF offset = horizontal ? QPointF(sign * w * inv, 0) : QPointF(0, sign * h * inv);
        p.drawImage(QPointF(src.topLeft()) + offset, b, src);
    }
}

} // namespace

// Built on first use; C++ guarantees that concurrent first calls build it once. The reference
// stays valid until the program shuts down.
const QList<TransitionStyle> &transitionRegistry()
{
    static const QList<TransitionStyle> registry = buildRegistry();
    return registry;
}

namespace TransitionLibrary {

// Takes points relative to the picture's centre, with positive z away from the viewer, who sits
// 1.6 widths in front. Points at z = 0 keep their size. At width 1920 the distance is 3072, so x =
// 400 at z = 3072 is halved and lands at 960 + 200 = 1160.
QPointF projectPoint(const Point3 &p, const FaceTransform &face, double w, double h)
{
    const Point3 q = face(p);
    const double f = 1.6 * w;
    // The floor caps enlargement at 20 times and stops points at or behind the eye from dividing
    // by zero or flipping over.
    const double s = f / std::max(0.05 * f, f + q.z);
    return QPointF(w / 2 + s * q.x, h / 2 + s * q.y);
}

// Draws the part of the picture inside rect as if it lay on a moved plane, then darkens it. Only
// the four corners go through the face; quadToQuad supplies the perspective between them. There is
// no depth test, so callers must draw far faces before near ones.
void drawProjected(QPainter &painter, const QImage &picture, const QRectF &rect, const FaceTransform &face, double shade)
{
    const double w = picture.width(), h = picture.height();
    const QPointF corners[4] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    QPolygonF src, dst;
    for (const QPointF &c : corners) {
        src << c;
        dst << projectPoint({c.x() - w / 2, c.y() - h / 2, 0}, face, w, h);
    }
    QTransform t;
    // A quad with no valid mapping, as when a face is seen edge-on, draws nothing.
    if (!QTransform::quadToQuad(src, dst, t))
        return;
    painter.setTransform(t, false);
    painter.drawImage(rect, picture, rect);
    // The shading polygon is already in output coordinates, so the transform has to go before it
    // is drawn.
    painter.resetTransform();
    if (shade > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(std::clamp(shade, 0.0, 1.0) * 255)));
        painter.drawPolygon(dst);
        painter.setBrush(Qt::NoBrush);
    }
}

// Shows two adjoining cube faces 90 degrees apart. A turns from 0 to a quarter turn while B comes
// from a quarter turn to 0.
void renderCube(QPainter &painter, const QImage &a, const QImage &b, double t, int side)
{
    const bool horizontal = side < 2;
    // The sign carries A's face towards the named side: for side 0 its centre moves to x = -half *
    // sin(phi).
    const double sense = (side == 0 || side == 3) ? 1.0 : -1.0;
    const double half = (horizontal ? a.width() : a.height()) * 0.5;
    const double phi = smooth(t) * M_PI / 2;
    const double alphaA = phi * sense;
    const double alphaB = (phi - M_PI / 2) * sense;
    auto face = [half, horizontal, phi](double alpha) -> FaceTransform {
        return [=](const Point3 &p) {
            const double c = std::cos(alpha), s = std::sin(alpha);
            const double dz = p.z - half;
            // The cube's centre is half a side behind the screen at rest, so the facing side lies
            // at z = 0. Mid-turn it backs off to 1.45 halves; the near edge then reaches 1.414
            // halves forward and stays just behind the screen plane.
            const double back = (1 + 0.45 * std::sin(2 * phi)) * half;
            if (horizontal)
                return Point3{c * p.x + s * dz, p.y, back + c * dz - s * p.x};
            return Point3{p.x, c * p.y - s * dz, back + c * dz + s * p.y};
        };
    };
    const QRectF rect = a.rect();
    // The face turned further away goes first, so the one facing the viewer more squarely ends up
    // on top.
    if (std::abs(alphaA) > std::abs(alphaB)) {
        drawProjected(painter, a, rect, face(alphaA), 0.75 * t);
        drawProjected(painter, b, rect, face(alphaB), 0.75 * (1 - t));
    } else {
        drawProjected(painter, b, rect, face(alphaB), 0.75 * (1 - t));
        drawProjected(painter, a, rect, face(alphaA), 0.75 * t);
    }
}

void renderFlip(QPainter &painter, const QImage &a, const QImage &b, double t, bool aboutVerticalAxis, double sense)
{
    const double theta = smooth(t) * M_PI;
    const bool front = theta < M_PI / 2;
    // Pushes the picture back most when it is edge-on and not at all at either end. At width 1920
    // the near edge would swing 960 forward; backing off 864 leaves 96, so it hardly grows.
    const double depth = a.width() * std::sin(theta) * 0.45;
    // Past a quarter turn B takes over at the angle minus 180 degrees, so it arrives upright at 0
    // rather than mirrored.
    const double angle = (front ? theta : theta - M_PI) * sense;
    const double c = std::cos(angle), s = std::sin(angle);
    FaceTransform face = [=](const Point3 &p) {
        if (aboutVerticalAxis)
            return Point3{c * p.x + s * p.z, p.y, c * p.z - s * p.x + depth};
        return Point3{p.x, c * p.y - s * p.z, c * p.z + s * p.y + depth};
    };
    drawProjected(painter, front ? a : b, a.rect(), face, 0.6 * std::sin(theta));
}

// Swings a panel of the picture away from the viewer about one edge: hinge 0 is left, 1 right, 2
// top and 3 bottom. The panel keeps its place in the picture, so half panels work as well as the
// whole.
void renderDoorPanel(QPainter &painter, const QImage &picture, const QRectF &panel, int hinge, double opening, double shade)
{
    const double cx = picture.width() * 0.5, cy = picture.height() * 0.5;
    // Must equal the viewing distance in projectPoint, or the fully open panel would not line up
    // with the eye.
    const double f = 1.6 * picture.width();
    const bool vertical = hinge < 2;
    const double hx = hinge == 0 ? panel.left() - cx : panel.right() - cx;
    const double hy = hinge == 2 ? panel.top() - cy : panel.bottom() - cy;
    const double alpha = vertical ? std::atan2(f, std::abs(hx)) : std::atan2(f, std::abs(hy));
    // A full opening stops where the panel's plane passes through the eye, so it is seen edge-on
    // and vanishes. At width 1920 with a left hinge, alpha is about 72.6 degrees and the door
    // opens 107.4. The sign of theta then makes each hinge swing backwards.
    const double angle = (M_PI - alpha) * opening;
    const double theta = (hinge == 0 || hinge == 3) ? -angle : angle;
    const double c = std::cos(theta), s = std::sin(theta);
    FaceTransform face = [=](const Point3 &p) {
        if (vertical)
            return Point3{s * p.z + c * (p.x - hx) + hx, p.y, c * p.z - s * (p.x - hx)};
        return Point3{p.x, c * (p.y - hy) - s * p.z + hy, s * (p.y - hy) + c * p.z};
    };
    drawProjected(painter, picture, panel, face, shade);
}

// Flips each tile about its own centre, from its part of A to the same part of B, with a delay d
// that depends on its place.
void renderTiles(QPainter &painter, const QImage &a, const QImage &b, double t, int columns, int rows, int type)
{
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    const double tileW = double(a.width()) / columns, tileH = double(a.height()) / rows;
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            double d = 0;
            bool verticalAxis = true;
            switch (TileOrder(type)) {
            case TileOrder::FromCentre:
                d = std::min(std::sqrt(std::pow((col + 0.5) / columns - 0.5, 2) + std::pow((r + 0.5) / rows - 0.5, 2)) / 0.7071, 1.0);
                break;
            case TileOrder::Scatter:
                // The remainder runs 0 to 16, so the delay covers 0 to 1 in sixteenths. It is
                // fixed per tile, which keeps the scatter steady between frames: row 1, column 2
                // gives 37 % 17 = 3, or 0.1875.
                d = ((13 * r + (5 * r + 7) * col) % 17) * 0.0625;
                verticalAxis = (col + r) % 2 == 0;
                break;
            default: {
                // A single tile has a span of 0, which must not be divided by.
                const int span = columns + rows - 2;
                d = span > 0 ? double(col + r) / span : 0.0;
                verticalAxis = TileOrder(type) == TileOrder::SweepHorizontal;
            }
            }
            // Each tile turns for half the duration, starting at d / 2, so the last one ends at t
            // = 1.
            const double s = std::clamp((t - d * 0.5) * 2, 0.0, 1.0);
            const double theta = smooth(s) * M_PI;
            const bool front = theta < M_PI / 2;
            const double angle = front ? theta : theta - M_PI;
            const QRectF tile(col * tileW, r * tileH, tileW, tileH);
            // The turning axis passes through the tile's centre, given relative to the picture's
            // centre as projectPoint expects.
            const QPointF o(tile.center().x() - a.width() * 0.5, tile.center().y() - a.height() * 0.5);
            const double c = std::cos(angle), sn = std::sin(angle);
            FaceTransform face = [=](const Point3 &p) {
                if (verticalAxis)
                    return Point3{o.x() + c * (p.x - o.x()) + sn * p.z, p.y, c * p.z - sn * (p.x - o.x())};
                return Point3{p.x, o.y() + c * (p.y - o.y()) - sn * p.z, c * p.z + sn * (p.y - o.y())};
            };
            drawProjected(painter, front ? a : b, tile, face, 0.5 * std::sin(theta));
        }
    }
}

// Both pictures ride a ring whose centre lies 1.1 widths behind the screen, a fixed 56.25 degrees
// apart. The one at angle 0 sits exactly on the screen plane, so the start and end show a picture
// at its normal size.
void renderCarousel(QPainter &painter, const QImage &a, const QImage &b, double t, double sense)
{
    const double radius = a.width() * 1.1;
    const double e = smooth(t);
    constexpr double kArc = 0.9817477042468103; // 5/16 of a half turn
    auto face = [radius](double angle) -> FaceTransform {
        const double c = std::cos(angle), s = std::sin(angle);
        return [=](const Point3 &p) {
            return Point3{(p.z - radius) * s + c * p.x, p.y, radius + (p.z - radius) * c - s * p.x};
        };
    };
    const FaceTransform faceA = face(e * sense * kArc);
    const FaceTransform faceB = face((e - 1) * sense * kArc);
    // The picture further round the ring is drawn first; the two are level at e = 0.5, where the
    // order swaps.
    if (e < 0.5) {
        drawProjected(painter, b, a.rect(), faceB, (1 - e) * 0.5);
        drawProjected(painter, a, a.rect(), faceA, e * 0.5);
    } else {
        drawProjected(painter, a, a.rect(), faceA, e * 0.5);
        drawProjected(painter, b, a.rect(), faceB, (1 - e) * 0.5);
    }
}

// Tips A back and slides it off over a still B. Angle and shift both grow with t squared, so it
// starts slowly and leaves fast, ending at 60 degrees and 1.2 widths or 1.4 heights away.
void renderTilt(QPainter &painter, const QImage &a, const QImage &b, double t, int direction)
{
    direction = std::clamp(direction, 0, 3);
    painter.drawImage(0, 0, b);
    const double dx = kDirections[direction].dx, dy = kDirections[direction].dy;
    const double angle = t * t * M_PI / 3;
    const double tx = a.width() * dx * 1.2 * t * t, ty = a.height() * dy * 1.4 * t * t;
    const bool vertical = direction >= 2;
    const double theta = vertical ? -dy * angle : dx * angle;
    const double c = std::cos(theta), s = std::sin(theta);
    FaceTransform face = [=](const Point3 &p) {
        // The turn comes before the shift, so A rotates about its own centre rather than swinging
        // about the frame's.
        Point3 q = vertical ? Point3{p.x, c * p.y - s * p.z, s * p.y + c * p.z}
                            : Point3{s * p.z + c * p.x, p.y, c * p.z - s * p.x};
        q.x += tx;
        q.y += ty;
        return q;
    };
    drawProjected(painter, a, a.rect(), face, 0.45 * t * t);
}

namespace {

void cube(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    renderCube(p, a, b, t, st.param1);
}

void flip(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    renderFlip(p, a, b, t, st.param1 == 1, st.param2);
}

// B covers the black canvas first and shows through as the panel opens; at e = 1 the panel is
// edge-on and only B is left.
void door(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = smooth(t);
    p.drawImage(0, 0, b);
    renderDoorPanel(p, a, a.rect(), st.param1, e, 0.5 * e);
}

// Each half is hinged on its outer edge, so the gap opens from the middle.
void doubleDoor(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    const double e = smooth(t);
    p.drawImage(0, 0, b);
    if (st.param1 == 1) {
        renderDoorPanel(p, a, QRectF(0, 0, w / 2, h), 0, e, 0.5 * e);
        renderDoorPanel(p, a, QRectF(w / 2, 0, w / 2, h), 1, e, 0.5 * e);
    } else {
        renderDoorPanel(p, a, QRectF(0, 0, w, h / 2), 2, e, 0.5 * e);
        renderDoorPanel(p, a, QRectF(0, h / 2, w, h / 2), 3, e, 0.5 * e);
    }
}

// Rows follow from the columns for a 16:9 frame and never drop below one.
void tiles(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    renderTiles(p, a, b, t, st.param1, std::max(1, (st.param1 * 9) / 16), st.param2);
}

void carousel(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    renderCarousel(p, a, b, t, st.param1);
}

void tilt(const Draw &args)
{
    const auto &[p, st, a, b, t, w, h] = args;
    renderTilt(p, a, b, t, st.param1);
}

// The drawing rules by a style's kind; kinds from 14 on are 3D and start from black.
using DrawRule = void (*)(const Draw &);
// Indexed by kind, so the order must follow the kinds in buildRegistry. Entries 0 to 13 are flat;
// those from 14 on match its 3D flag.
constexpr std::array<DrawRule, 21> kRules = {wipe,  softWipe, slideIn, slideOut, push, split,      iris,
                                             clock, blinds,   blocks,  zoom,     spin, dip,        strips,
                                             cube,  flip,     door,    doubleDoor, tiles, carousel, tilt};

} // namespace

// Overwrites out with the frame for progress t, which is expected to run from 0 to 1 and is not
// clamped. An out of range style falls back to the first or last one. The rules place pictures
// without fitting them, so a and b should have the size of out.
void renderTransition(int style, QImage &out, const QImage &a, const QImage &b, double t)
{
    const QList<TransitionStyle> &reg = transitionRegistry();
    const TransitionStyle &st = reg.at(std::clamp(style, 0, int(reg.size()) - 1));
    const double w = out.width(), h = out.height();
    QPainter p(&out);
    // Source mode overwrites whatever a reused output image held, alpha included, rather than
    // blending with it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (st.is3D)
        p.fillRect(out.rect(), Qt::black);
    else
        p.drawImage(0, 0, a);
    // The rules rely on this mode for their opacity fades to blend with the canvas.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A kind without a rule leaves the starting canvas as the result.
    if (st.kind >= 0 && st.kind < int(kRules.size()))
        kRules[size_t(st.kind)](Draw{p, st, a, b, t, w, h});
}

} // namespace TransitionLibrary
