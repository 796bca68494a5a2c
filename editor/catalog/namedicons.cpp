/*
 * Draws the editor's icons in code from a table that pairs a name with a drawing on a 24 by 24
 * grid. paintNamedIcon looks the name up and runs its drawing through Ink, which wraps a painter
 * and one colour; namedIconPixmap supplies that painter already scaled to the wanted size.
 * namedIcon and tintedIcon collect such pixmaps into icons, and the former keeps its results for
 * the life of the application. The brand picture is separate: it comes from a resource, with a
 * drawn replacement when that cannot be loaded.
 */
#include "editor/catalog/namedicons.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// Drawings use 0..24 on both axes with y growing downwards, whatever the pixel size. At 48 pixels
// the scale is 2, so the basic pen of 1.75 becomes 3.5 pixels wide.
constexpr double kGrid = 24.0;
constexpr double kBasePen = 1.75;
const int kIconSizes[] = {16, 18, 20, 24, 32, 48};

// Holds the painter by reference and must not outlive it. Outline calls use the painter's current
// pen and brush, while the filled ones set their own and put the old ones back, so a drawing can
// mix both without setting the pen again.
struct Ink
{
    QPainter &p;
    QColor c;

    // Also switches the brush off, so a drawing that wants a filled outline has to set its brush
    // after this call. An invalid colour, the default, means the icon's own.
    void pen(double width = kBasePen, Qt::PenCapStyle cap = Qt::RoundCap,
             Qt::PenJoinStyle join = Qt::RoundJoin, QColor color = QColor())
    {
        QPen pn(color.isValid() ? color : c, width, Qt::SolidLine, cap, join);
        p.setPen(pn);
        p.setBrush(Qt::NoBrush);
    }
    void line(double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    void poly(std::initializer_list<QPointF> pts) { p.drawPolyline(pts.begin(), int(pts.size())); }
    void closed(std::initializer_list<QPointF> pts) { p.drawPolygon(pts.begin(), int(pts.size())); }
    void filled(std::initializer_list<QPointF> pts)
    {
        // The save and restore pair keeps the missing pen and the solid brush from leaking into
        // the strokes that follow.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(pts.begin(), int(pts.size()));
        p.restore();
    }
    void bar(double x, double y, double w, double h, double r = 0)
    {
        p.save();
        // Without a pen the shape covers just the given rectangle; an outline would add half the
        // pen's width on each side.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        if (r > 0)
            p.drawRoundedRect(QRectF(x, y, w, h), r, r);
        else
            p.drawRect(QRectF(x, y, w, h));
        p.restore();
    }
    void disc(double cx, double cy, double r)
    {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(cx, cy), r, r);
        p.restore();
    }
    void ring(double cx, double cy, double r) { p.drawEllipse(QPointF(cx, cy), r, r); }
    // Unlike bar, this strokes with the current pen and is hollow unless a brush was set.
    void box(double x, double y, double w, double h, double r = 0)
    {
        if (r > 0)
            p.drawRoundedRect(QRectF(x, y, w, h), r, r);
        else
            p.drawRect(QRectF(x, y, w, h));
    }
    // With the round cap of the basic pen, a point shows as a dot 1.75 units wide.
    void point(double x, double y) { p.drawPoint(QPointF(x, y)); }
    void path(const QPainterPath &path) { p.drawPath(path); }
    void fillPath(const QPainterPath &path)
    {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(path);
        p.restore();
    }
    // Two arms leaving the tip backwards, 2.5 radians either side of the direction.
    void arrow(double x, double y, double degrees, double length)
    {
        // As y grows downwards, 0 degrees points right, 90 down and -90 up. arrow(12, 3.5, -90, 5)
        // puts the ends of its arms near (15, 7.5) and (9, 7.5), below the tip.
        const double t = degrees * M_PI / 180.0;
        const QPointF tip(x, y);
        const QPointF a = tip + length * QPointF(std::cos(t + 2.5), std::sin(t + 2.5));
        const QPointF b = tip + length * QPointF(std::cos(t - 2.5), std::sin(t - 2.5));
        const QPointF pts[] = {a, tip, b};
        p.drawPolyline(pts, 3);
    }
    // h is the distance from the centre to a corner, so the shape is 2h wide and high.
    void diamond(double cx, double cy, double h)
    {
        filled({{cx, cy - h}, {cx + h, cy}, {cx, cy + h}, {cx - h, cy}});
    }
};

// Shared with "redo", which mirrors it. The arrow's tip lies half a unit left of the path's start,
// so the head closes the open end of the stroke.
void drawUndo(Ink &k)
{
    QPainterPath path(QPointF(6, 9.5));
    path.lineTo(14, 9.5);
    path.cubicTo(22, 9.5, 22, 19, 14, 19);
    path.lineTo(9, 19);
    k.path(path);
    k.arrow(5.5, 9.5, 180, 4.6);
}

// The tray and shaft that "export" and "import" have in common; they differ in the end of the
// shaft, y 3.5 or 15, that gets the arrowhead.
void drawTray(Ink &k)
{
    k.poly({{4, 13.5}, {4, 19.5}, {20, 19.5}, {20, 13.5}});
    k.line(12, 3.5, 12, 15);
}

// Sits in the upper right corner around (19.5, 6). Drawings that add it keep their own strokes
// clear of that corner.
void drawPlus(Ink &k)
{
    k.line(16.7, 6, 22.3, 6);
    k.line(19.5, 3.2, 19.5, 8.8);
}

// Draws the lens with the minus sign. "zoomIn" adds the upright stroke that turns it into a plus.
void drawLens(Ink &k)
{
    k.ring(10, 10, 6);
    k.pen(2.4);
    k.line(14.5, 14.5, 20, 20);
    // Back to the basic pen after the thicker handle, for the minus here and for the stroke
    // "zoomIn" adds afterwards.
    k.pen();
    k.line(7, 10, 13, 10);
}

// A four-pointed star with tips at distance t. The centre is the control point of all four curves,
// which pulls the sides inwards.
QPainterPath sparkle(double cx, double cy, double t)
{
    QPainterPath path(QPointF(cx, cy - t));
    path.quadTo(cx, cy, cx + t, cy);
    path.quadTo(cx, cy, cx, cy + t);
    path.quadTo(cx, cy, cx - t, cy);
    path.quadTo(cx, cy, cx, cy - t);
    return path;
}

using Drawing = std::function<void(Ink &)>;

// Built at the first call. The order of the entries is the order namedIconNames returns, and names
// have to be unique, because drawingIndex keeps one position per name. A drawing starts with the
// basic pen and no brush, and may leave both changed, since paintNamedIcon restores the painter.
const QList<QPair<QString, Drawing>> &drawings()
{
    static const QList<QPair<QString, Drawing>> table = {
        {"play", [](Ink &k) { k.filled({{7, 4}, {20.5, 12}, {7, 20}}); }},
        {"pause", [](Ink &k) { k.bar(6.5, 4.5, 4.2, 15, 0.8); k.bar(13.3, 4.5, 4.2, 15, 0.8); }},
        {"start", [](Ink &k) { k.bar(4, 5, 2.6, 14); k.filled({{19, 5}, {8, 12}, {19, 19}}); }},
        {"end", [](Ink &k) { k.filled({{5, 5}, {16, 12}, {5, 19}}); k.bar(17.4, 5, 2.6, 14); }},
        {"back", [](Ink &k) { k.filled({{15, 5}, {4, 12}, {15, 19}}); k.bar(17, 5, 2.6, 14); }},
        {"forward", [](Ink &k) { k.bar(4.4, 5, 2.6, 14); k.filled({{9, 5}, {20, 12}, {9, 19}}); }},
        {"folder", [](Ink &k) {
             k.closed({{3.5, 18.5}, {3.5, 6}, {9, 6}, {11, 8.2}, {20.5, 8.2}, {20.5, 18.5}});
             k.line(3.5, 11, 20.5, 11);
         }},
        {"undo", [](Ink &k) { drawUndo(k); }},
        {"redo", [](Ink &k) {
             k.p.save();
             // Moving by the grid's width and then flipping maps x to 24 - x, so the tip at 5.5
             // lands on 18.5 and the picture stays on the grid.
             k.p.translate(kGrid, 0);
             k.p.scale(-1, 1);
             drawUndo(k);
             k.p.restore();
         }},
        {"export", [](Ink &k) { drawTray(k); k.arrow(12, 3.5, -90, 5); }},
        {"import", [](Ink &k) { drawTray(k); k.arrow(12, 15, 90, 5); }},
        {"key", [](Ink &k) {
             k.ring(7.5, 12, 3.8);
             k.line(11.3, 12, 20.5, 12);
             k.line(17, 12, 17, 15.5);
             k.line(20.5, 12, 20.5, 16);
         }},
        {"select", [](Ink &k) {
             k.pen(1.4);
             // Has to follow pen, which clears the brush. The outline is then filled in its own
             // colour, and the stroke's round joins soften the corners.
             k.p.setBrush(k.c);
             k.closed({{6, 3.5}, {6, 18.5}, {9.8, 14.8}, {12.6, 20.8}, {15.2, 19.6}, {12.4, 13.8}, {17.6, 13.8}});
         }},
        {"blade", [](Ink &k) {
             k.box(3, 7, 18, 10, 1.5);
             k.line(9, 12, 15, 12);
             k.ring(7.5, 12, 1.1);
             k.ring(16.5, 12, 1.1);
             k.line(12, 7, 12, 4);
             k.line(12, 17, 12, 20);
         }},
        {"roll", [](Ink &k) {
             k.poly({{3, 5}, {10.5, 5}, {10.5, 15}, {3, 15}});
             k.poly({{21, 5}, {13.5, 5}, {13.5, 15}, {21, 15}});
             k.line(5, 19.5, 19, 19.5);
             // The tips reach half a unit beyond the line at both ends, so the line's round caps
             // do not blunt the arrowheads.
             k.arrow(4.5, 19.5, 180, 3.2);
             k.arrow(19.5, 19.5, 0, 3.2);
         }},
        {"slip", [](Ink &k) {
             k.box(3, 6, 18, 12, 1.5);
             k.line(7, 12, 17, 12);
             k.arrow(6.5, 12, 180, 3);
             k.arrow(17.5, 12, 0, 3);
         }},
        {"rippleEdit", [](Ink &k) {
             k.poly({{3, 5}, {11, 5}, {11, 15}, {3, 15}});
             k.box(15, 5, 6, 10, 1);
             k.line(11, 3, 11, 17);
             k.line(9, 19.5, 20, 19.5);
             k.arrow(20.5, 19.5, 0, 3.2);
         }},
        {"slide", [](Ink &k) {
             k.box(2.5, 7, 5, 10);
             k.box(16.5, 7, 5, 10);
             k.box(8.5, 5, 7, 14, 1.2);
             k.line(7, 21, 17, 21);
             k.arrow(6.5, 21, 180, 2.6);
             k.arrow(17.5, 21, 0, 2.6);
         }},
        {"stretch", [](Ink &k) {
             k.box(3, 6, 12, 12, 1.5);
             for (double x : {6.0, 9.0, 12.0})
                 k.line(x, 9, x, 15);
             k.line(15, 12, 20.5, 12);
             k.arrow(21, 12, 0, 3);
         }},
        {"trackSelect", [](Ink &k) {
             k.line(4, 4, 4, 20);
             k.box(7, 5, 13, 5, 1);
             k.box(10, 14, 10, 5, 1);
             k.line(4, 12, 8, 12);
             k.arrow(8.5, 12, 0, 2.8);
         }},
        {"montage", [](Ink &k) {
             k.box(3, 5, 18, 14, 1.5);
             k.line(3, 8.5, 21, 8.5);
             k.line(3, 15.5, 21, 15.5);
             k.line(10, 8.5, 10, 15.5);
             k.line(14, 8.5, 14, 15.5);
         }},
        {"mic", [](Ink &k) {
             k.box(9, 3, 6, 11, 3);
             QPainterPath cup(QPointF(6, 10));
             // The curve's lowest point is y = 16 at x = 12, so the stand that starts at 16.5
             // touches its stroke.
             cup.cubicTo(6, 18, 18, 18, 18, 10);
             k.path(cup);
             k.line(12, 16.5, 12, 20.5);
             k.line(8.5, 20.5, 15.5, 20.5);
         }},
        {"magnet", [](Ink &k) {
             QPainterPath u(QPointF(6.5, 4));
             u.lineTo(6.5, 12.5);
             // Qt counts angles anticlockwise from three o'clock, so starting at 180 and sweeping
             // 180 runs from the left arm through the bottom to the right one. The rectangle's
             // middle is y = 12.5, where the left arm ends.
             u.arcTo(QRectF(6.5, 7, 11, 11), 180, 180);
             u.lineTo(17.5, 4);
             // The flat cap ends both arms squarely at y = 4; a round one would lengthen them by
             // 1.6.
             k.pen(3.2, Qt::FlatCap);
             k.path(u);
             // A fixed dark colour, whatever the icon's own, so the two strokes across the arms
             // read as gaps. They are 4 units long against an arm width of 3.2 and so cut right
             // through.
             k.pen(1.2, Qt::SquareCap, Qt::BevelJoin, QColor(13, 13, 15));
             k.line(4.5, 7.5, 8.5, 7.5);
             k.line(15.5, 7.5, 19.5, 7.5);
         }},
        {"scissors", [](Ink &k) {
             k.ring(7, 17, 2.8);
             k.ring(17, 17, 2.8);
             k.line(8.8, 14.8, 17, 3.5);
             k.line(15.2, 14.8, 7, 3.5);
         }},
        {"trash", [](Ink &k) {
             k.line(4, 6.5, 20, 6.5);
             k.poly({{9.5, 6.5}, {9.5, 4}, {14.5, 4}, {14.5, 6.5}});
             k.poly({{6, 6.5}, {7.2, 20}, {16.8, 20}, {18, 6.5}});
             k.line(10.3, 10, 10.6, 16.5);
             k.line(13.7, 10, 13.4, 16.5);
         }},
        {"ripple", [](Ink &k) {
             k.box(3, 7, 5, 10, 1);
             k.box(16, 7, 5, 10, 1);
             k.line(14, 12, 9.5, 12);
             k.arrow(9.5, 12, 180, 3);
         }},
        {"link", [](Ink &k) { k.box(2.5, 8.5, 11, 7, 3.5); k.box(10.5, 8.5, 11, 7, 3.5); }},
        {"videoTrack", [](Ink &k) {
             k.box(2.5, 6, 14, 12, 1.5);
             for (double x : {5.0, 9.5, 14.0}) {
                 k.point(x, 8.5);
                 k.point(x, 15.5);
             }
             drawPlus(k);
         }},
        {"audioTrack", [](Ink &k) {
             const double heights[] = {4, 8, 12, 7, 10, 5};
             for (int i = 0; i < 6; ++i) {
                 // Six bars centred on y = 13, from x = 3.5 to 16.5. The last one is 5 high and
                 // starts at 10.5, which leaves the corner above it free for the plus.
                 const double x = 3.5 + 2.6 * i;
                 k.line(x, 13 - heights[i] / 2, x, 13 + heights[i] / 2);
             }
             drawPlus(k);
         }},
        {"zoomIn", [](Ink &k) { drawLens(k); k.line(10, 7, 10, 13); }},
        {"zoomOut", [](Ink &k) { drawLens(k); }},
        {"fit", [](Ink &k) {
             k.line(3.5, 5, 3.5, 19);
             k.line(20.5, 5, 20.5, 19);
             k.line(7, 12, 17, 12);
             k.arrow(6.5, 12, 180, 3);
             k.arrow(17.5, 12, 0, 3);
         }},
        {"markIn", [](Ink &k) {
             k.poly({{13, 4}, {8, 4}, {8, 20}, {13, 20}});
             k.filled({{12, 8.5}, {17.5, 12}, {12, 15.5}});
         }},
        {"markOut", [](Ink &k) {
             k.poly({{11, 4}, {16, 4}, {16, 20}, {11, 20}});
             k.filled({{12, 8.5}, {6.5, 12}, {12, 15.5}});
         }},
        {"insert", [](Ink &k) {
             k.box(2.5, 14, 6, 6, 1);
             k.box(15.5, 14, 6, 6, 1);
             k.line(12, 3.5, 12, 18);
             k.arrow(12, 19, 90, 3.6);
             k.line(17, 11, 20.5, 11);
             k.arrow(21, 11, 0, 2.4);
         }},
        {"overwrite", [](Ink &k) {
             k.box(3, 15, 18, 5, 1);
             k.line(12, 3.5, 12, 11.5);
             k.arrow(12, 12.5, 90, 3.6);
         }},
        {"marker", [](Ink &k) { k.filled({{7, 4}, {17, 4}, {17, 14}, {12, 19.5}, {7, 14}}); }},
        {"copy", [](Ink &k) {
             k.box(8, 8, 12, 12, 1.5);
             k.poly({{5, 15.5}, {4, 15.5}, {4, 4}, {15.5, 4}, {15.5, 5}});
         }},
        {"check", [](Ink &k) { k.pen(2.2); k.poly({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}); }},
        {"stopwatch", [](Ink &k) {
             k.ring(12, 13.5, 7);
             k.line(10, 3.5, 14, 3.5);
             k.line(12, 3.5, 12, 6.5);
             k.line(12, 13.5, 15, 10.5);
             k.line(18, 6, 19.5, 7.5);
         }},
        {"keyframe", [](Ink &k) { k.filled({{12, 5}, {19, 12}, {12, 19}, {5, 12}}); }},
        {"keyPrev", [](Ink &k) { k.filled({{15, 6}, {8, 12}, {15, 18}}); }},
        {"keyNext", [](Ink &k) { k.filled({{9, 6}, {16, 12}, {9, 18}}); }},
        {"preset", [](Ink &k) { k.fillPath(sparkle(10, 10, 7)); k.fillPath(sparkle(18, 17, 4)); }},
        {"paste", [](Ink &k) {
             k.box(5, 5, 14, 16, 1.5);
             k.box(9, 3, 6, 4, 1);
             k.line(8.5, 12, 15.5, 12);
             k.line(8.5, 16, 13.5, 16);
         }},
        {"reset", [](Ink &k) {
             const QRectF r(4.5, 4.5, 15, 15);
             QPainterPath arc;
             // Moves to the start of the arc first; without this, arcTo would draw a line from the
             // origin to it. Sweeping 300 degrees from 120 ends at 60, which leaves the gap at the
             // top.
             arc.arcMoveTo(r, 120);
             arc.arcTo(r, 120, 300);
             k.path(arc);
             // The arc starts at about (8.25, 5.5), so this tip sits on its open left end.
             k.arrow(8.2, 5.6, 200, 4);
         }},
        {"close", [](Ink &k) { k.line(6, 6, 18, 18); k.line(18, 6, 6, 18); }},
        {"pen", [](Ink &k) {
             k.closed({{17, 3.5}, {20.5, 7}, {10, 17.5}, {5.5, 18.5}, {6.5, 14}});
             k.line(14.5, 6, 18, 9.5);
         }},
        {"rect", [](Ink &k) {
             k.box(4.5, 6.5, 15, 11);
             // Handles of 3.2 units, moved back by half of that to centre them on the rectangle's
             // corners.
             for (const QPointF &c : {QPointF(4.5, 6.5), QPointF(19.5, 6.5), QPointF(4.5, 17.5), QPointF(19.5, 17.5)})
                 k.bar(c.x() - 1.6, c.y() - 1.6, 3.2, 3.2);
         }},
        {"ellipse", [](Ink &k) { k.p.drawEllipse(QRectF(4, 6, 16, 12)); }},
        {"brush", [](Ink &k) {
             k.closed({{18, 3.5}, {21, 6.5}, {11, 16.5}, {7, 17.5}, {8, 13.5}});
             k.line(16, 5.5, 19, 8.5);
             QPainterPath stroke(QPointF(3, 20.5));
             stroke.quadTo(6, 18, 9, 20.5);
             stroke.quadTo(12, 23, 15, 20.5);
             k.path(stroke);
         }},
        {"maskBrush", [](Ink &k) {
             QPainterPath stroke(QPointF(4, 18));
             stroke.cubicTo(8, 12, 11, 20, 15, 13);
             QColor soft = k.c;
             // Replaces the colour's alpha instead of scaling it: 110 of 255 is about 43 per cent,
             // even if the icon's colour was already translucent.
             soft.setAlpha(110);
             k.pen(4.5, Qt::RoundCap, Qt::RoundJoin, soft);
             k.path(stroke);
             // Returns to the solid, thinner pen, or the ring and handle would be as wide and
             // faint as the stroke.
             k.pen();
             k.ring(17.5, 9.5, 3.5);
             k.line(20, 7, 22, 3);
         }},
        {"shapes", [](Ink &k) {
             k.box(3.5, 10.5, 9, 9);
             k.closed({{15.5, 2.5}, {17.2, 7}, {21.5, 7.2}, {18.2, 10}, {19.3, 14.5},
                       {15.5, 12}, {11.7, 14.5}, {12.8, 10}, {9.5, 7.2}, {13.8, 7}});
         }},
        {"fadeLinear", [](Ink &k) {
             k.box(4.5, 4.5, 15, 15);
             // Four bands side by side, 3.6 wide, each 0.28 fainter than the one before. They
             // cover x from 5 to 19.4, just inside the frame that ends at 19.5.
             const double opacity[] = {1, 0.72, 0.44, 0.16};
             for (int i = 0; i < 4; ++i) {
                 k.p.save();
                 // Opacity belongs to the painter's saved state, so the surrounding pair ends it
                 // with the band; bar's own save inherits it meanwhile.
                 k.p.setOpacity(opacity[i]);
                 k.bar(5 + 3.6 * i, 5, 3.6, 14);
                 k.p.restore();
             }
         }},
        {"fadeRadial", [](Ink &k) {
             k.ring(12, 12, 8.5);
             k.p.save();
             k.p.setOpacity(0.35);
             k.disc(12, 12, 6);
             k.p.restore();
             // Drawn after the restore, so the core is solid on top of the faint disc.
             k.disc(12, 12, 3);
         }},
        {"picker", [](Ink &k) {
             k.closed({{14, 6}, {18, 10}, {8.5, 19.5}, {5, 20.5}, {4.5, 19}, {5.5, 15.5}});
             k.disc(17.8, 6.2, 3.3);
         }},
        {"frames", [](Ink &k) {
             k.box(6.5, 2.5, 11, 19);
             k.line(6.5, 8.5, 17.5, 8.5);
             k.line(6.5, 15.5, 17.5, 15.5);
             for (double y : {4.0, 7.0, 10.0, 13.0, 16.0, 19.0}) {
                 // The y values are the middles of the holes; taking off 0.8 centres the height of
                 // 1.6. Both columns stand clear of the frame, which runs from 6.5 to 17.5.
                 k.bar(3, y - 0.8, 1.8, 1.6);
                 k.bar(19.2, y - 0.8, 1.8, 1.6);
             }
         }},
        {"markerPen", [](Ink &k) {
             k.filled({{6.5, 12}, {12, 17.5}, {9, 20.5}, {3.5, 20.5}, {3.5, 15}});
             k.closed({{15, 3.5}, {20.5, 9}, {12, 17.5}, {6.5, 12}});
         }},
        {"highlighter", [](Ink &k) {
             k.closed({{14, 3.5}, {20.5, 10}, {13, 17.5}, {6.5, 11}});
             k.closed({{6.5, 11}, {13, 17.5}, {10, 19}, {5, 14}});
             k.p.save();
             k.p.setOpacity(0.55);
             // Set between save and restore, so the wide pen goes away together with the opacity.
             k.pen(3.2, Qt::FlatCap);
             k.line(3, 21.5, 13, 21.5);
             k.p.restore();
         }},
        {"neon", [](Ink &k) {
             QPainterPath wave(QPointF(4, 17));
             wave.cubicTo(8, 4, 12, 22, 20, 7);
             k.p.save();
             k.p.setOpacity(0.3);
             // The same curve twice: a wide stroke at 30 per cent for the glow, then the basic pen
             // over it. In the other order the glow would tint the line.
             k.pen(5);
             k.path(wave);
             k.p.restore();
             k.pen();
             k.path(wave);
         }},
        {"line", [](Ink &k) { k.line(4.5, 19.5, 19.5, 4.5); }},
        {"arrowTool", [](Ink &k) { k.line(4.5, 19.5, 18, 6); k.arrow(19.5, 4.5, -45, 5); }},
        {"eraser", [](Ink &k) {
             k.closed({{13, 4}, {20.5, 11.5}, {12, 20}, {4.5, 12.5}});
             k.line(8.5, 8.5, 16, 16);
             k.line(12, 20, 20.5, 20);
         }},
        {"track", [](Ink &k) {
             k.ring(15, 12, 5);
             k.ring(15, 12, 1.5);
             // Made by hand because Ink's pen produces solid lines only. It stays set until
             // paintNamedIcon restores the painter, so a solid stroke added after it needs pen()
             // first.
             QPen dotted(k.c, kBasePen, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin);
             k.p.setPen(dotted);
             k.line(3, 17, 10.5, 14);
         }},
        {"library", [](Ink &k) {
             for (double y : {4.5, 13.0})
                 for (double x : {4.5, 13.0})
                     k.box(x, y, 6.5, 6.5, 1.5);
         }},
        {"camera", [](Ink &k) {
             k.box(3.5, 7.5, 12, 10, 1.5);
             k.poly({{15.5, 11}, {20.5, 8}, {20.5, 17}, {15.5, 14}});
             k.ring(7, 5, 2);
             k.ring(12, 5, 2);
         }},
        {"text", [](Ink &k) {
             k.line(5, 5.5, 19, 5.5);
             k.line(12, 5.5, 12, 19);
             k.line(9, 19, 15, 19);
         }},
        {"particles", [](Ink &k) {
             for (const QPointF &d : {QPointF(6, 7), QPointF(12, 5), QPointF(18, 8), QPointF(8, 13),
                                      QPointF(15, 13), QPointF(11, 18), QPointF(18, 18)})
                 k.disc(d.x(), d.y(), 1.6);
         }},
        {"undock", [](Ink &k) {
             k.box(3.5, 7.5, 13, 13, 1.5);
             k.line(11, 13, 20, 4);
             k.poly({{14, 4}, {20, 4}, {20, 10}});
         }},
        {"redock", [](Ink &k) {
             k.box(3.5, 7.5, 13, 13, 1.5);
             k.line(20, 4, 11, 13);
             k.poly({{11, 7}, {11, 13}, {17, 13}});
         }},
        {"mixer", [](Ink &k) {
             for (double x : {6.0, 12.0, 18.0})
                 k.line(x, 4, x, 20);
             for (const QPointF &c : {QPointF(6, 14), QPointF(12, 8), QPointF(18, 12)})
                 k.box(c.x() - 2.5, c.y() - 1.8, 5, 3.6, 1);
         }},
        {"color", [](Ink &k) { k.ring(12, 12, 8); k.ring(12, 12, 3.5); k.disc(15.5, 8.5, 1.8); }},
        {"sequence", [](Ink &k) {
             k.box(2.5, 5.5, 19, 13, 1.5);
             for (double x : {5.5, 10.0, 14.5})
                 k.box(x, 9, 4, 6);
         }},
        {"proxy", [](Ink &k) { k.box(2.5, 4.5, 14, 10, 1.5); k.box(12.5, 12.5, 9, 7, 1.2); }},
        {"cube", [](Ink &k) {
             // The outline is a hexagon; the three lines that meet at (12, 11.5) turn it into the
             // visible edges of a cube.
             k.closed({{12, 3.5}, {19.5, 7.5}, {19.5, 16.5}, {12, 20.5}, {4.5, 16.5}, {4.5, 7.5}});
             k.line(4.5, 7.5, 12, 11.5);
             k.line(19.5, 7.5, 12, 11.5);
             k.line(12, 11.5, 12, 20.5);
         }},
        {"keyboard", [](Ink &k) {
             k.box(2.5, 6.5, 19, 11, 2);
             // Five dots from x = 5.5 to 18.5; the second row has four from 7 to 16.9, offset like
             // the rows of a keyboard.
             for (int i = 0; i < 5; ++i)
                 k.point(5.5 + 3.25 * i, 9.5);
             for (int i = 0; i < 4; ++i)
                 k.point(7 + 3.3 * i, 12);
             k.line(8, 14.8, 16, 14.8);
         }},
        {"graph", [](Ink &k) {
             QPainterPath ease(QPointF(3, 19));
             // The control points share the height of their ends, so the curve leaves and arrives
             // level. That lets the handle drawn next, along y = 19, lie on its tangent.
             ease.cubicTo(12, 19, 12, 5, 21, 5);
             k.path(ease);
             k.line(3, 19, 9, 19);
             k.disc(9, 19, 1.6);
             k.diamond(3, 19, 2.5);
             k.diamond(21, 5, 2.5);
         }},
    };
    return table;
}

// Maps a name to its position in the table, so a lookup neither walks the list nor copies a
// drawing. The positions stay valid because the table does not change after it is built.
const QHash<QString, int> &drawingIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &table = drawings();
        for (int i = 0; i < table.size(); ++i)
            h.insert(table[i].first, i);
        return h;
    }();
    return index;
}

// Off and On are the two states of a checkable button, pale and amber; Active is the brighter tone
// of each. Disabled has one grey for both states.
QColor kNormalOff(222, 220, 214);
QColor kActiveOff(255, 255, 255);
QColor kNormalOn(245, 166, 35);
QColor kActiveOn(255, 196, 92);
QColor kDisabled(88, 88, 94);

} // namespace

QStringList namedIconNames()
{
    QStringList names;
    for (const auto &entry : drawings())
        names.append(entry.first);
    return names;
}

// Draws at the painter's current scale in grid units, so the caller has to map 24 units to the
// wanted size. An unknown name draws nothing and reports nothing.
void paintNamedIcon(QPainter &painter, const QString &name, const QColor &color)
{
    const auto it = drawingIndex().constFind(name);
    if (it == drawingIndex().constEnd())
        return;
    // Protects the caller's pen, brush and transform from whatever the drawing leaves set.
    painter.save();
    Ink ink{painter, color};
    ink.pen();
    drawings().at(it.value()).second(ink);
    painter.restore();
}

QPixmap namedIconPixmap(const QString &name, const QColor &color, int size)
{
    // A size of zero or less becomes one pixel, since a null pixmap could not be painted on. The
    // area starts transparent, and stays so for an unknown name.
    QPixmap pm(qMax(1, size), qMax(1, size));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pm.width() / kGrid, pm.height() / kGrid);
    paintNamedIcon(p, name, color);
    return pm;
}

QIcon namedIcon(const QString &name)
{
    // Every button asks for its icon anew; drawn once per name and shared,
    // the six sizes in five colours are not held again by each of them.
    // Never freed, so no pixmap outlives the application at exit. GUI thread only.
    static auto *drawn = new QHash<QString, QIcon>;
    // Returning a copy is cheap, as QIcon shares its data implicitly.
    const auto found = drawn->constFind(name);
    if (found != drawn->cend())
        return *found;
    QIcon icon;
    for (int s : kIconSizes) {
        icon.addPixmap(namedIconPixmap(name, kNormalOff, s), QIcon::Normal, QIcon::Off);
        icon.addPixmap(namedIconPixmap(name, kActiveOff, s), QIcon::Active, QIcon::Off);
        icon.addPixmap(namedIconPixmap(name, kNormalOn, s), QIcon::Normal, QIcon::On);
        icon.addPixmap(namedIconPixmap(name, kActiveOn, s), QIcon::Active, QIcon::On);
        // Both states get their own grey pixmap, so Qt does not have to derive a disabled look
        // from the coloured ones.
        icon.addPixmap(namedIconPixmap(name, kDisabled, s), QIcon::Disabled, QIcon::Off);
        icon.addPixmap(namedIconPixmap(name, kDisabled, s), QIcon::Disabled, QIcon::On);
    }
    // Unknown names are stored too, as icons of empty pixmaps, so asking again does not repeat the
    // work.
    drawn->insert(name, icon);
    return icon;
}

// Fills just the normal, unchecked pixmaps and leaves the other looks to Qt. Nothing is cached, so
// a caller that needs the same tint often should keep the result.
QIcon tintedIcon(const QString &name, const QColor &color)
{
    QIcon icon;
    for (int s : kIconSizes)
        icon.addPixmap(namedIconPixmap(name, color, s), QIcon::Normal, QIcon::Off);
    return icon;
}

QPixmap brandPixmap(int size)
{
    size = qMax(1, size);
    // Up to 64 pixels the small picture is used, which avoids shrinking the large one that far.
    const QString path = size <= 64 ? QStringLiteral(":/brand/jorv-64.png") : QStringLiteral(":/brand/jorv.png");
    // Asked for at every start, batch runs too: a missing resource must not
    // send the image reader through every format plugin in search of it.
    const QImage art = QFile::exists(path) ? QImage(path) : QImage();
    // Keeps the proportions, so art that is not square comes out smaller than size on one side.
    if (!art.isNull())
        return QPixmap::fromImage(art.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The replacement is laid out on its own grid of 64 units, not the 24 of the icons.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(40, 40, 45));
    tile.setColorAt(1, QColor(10, 10, 12));
    QLinearGradient gold(0, 0, 0, 64);
    gold.setColorAt(0, QColor(255, 210, 120));
    gold.setColorAt(1, QColor(196, 120, 14));
    // The border is 3 wide and centred on a rectangle inset by 3, so it stays 1.5 units inside the
    // picture's edge.
    p.setPen(QPen(QBrush(gold), 3));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(12, 18, 17, 30), 2.5, 2.5);
    p.drawRoundedRect(QRectF(35, 16, 17, 30), 2.5, 2.5);
    p.setBrush(QColor(16, 16, 18));
    // Perforations 2 units in from either side of the left strip, which spans 12 to 29: one column
    // starts at 14, the other ends at 27.
    for (double y : {21.0, 28.0, 35.0, 42.0}) {
        p.drawRect(QRectF(14, y, 3, 3.5));
        p.drawRect(QRectF(24, y, 3, 3.5));
    }
    // The right strip stands 2 units higher than the left, so its holes start at 19 instead of 21.
    for (double y : {19.0, 26.0, 33.0, 40.0}) {
        p.drawRect(QRectF(37, y, 3, 3.5));
        p.drawRect(QRectF(47, y, 3, 3.5));
    }
    // Drawn last, at x = 32, midway between the strips' inner edges at 29 and 35, and longer than
    // both.
    p.setPen(QPen(QColor(255, 236, 200), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 10), QPointF(32, 54));
    return pm;
}
