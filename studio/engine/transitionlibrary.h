#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

#include <functional>

class QPainter;

// One entry of the transition style table. Its position in the table is the
// style's stored identity: the order never changes.
struct TransitionStyle
{
    const char *family;
    const char *name;
    int kind;   // drawing rule, 0..20
    int param1;
    int param2;
    bool is3D;  // kinds 14..20 start from black, flat kinds from picture A
};

const QList<TransitionStyle> &transitionRegistry();

namespace TransitionLibrary {

struct Point3
{
    double x;
    double y;
    double z;
};
using FaceTransform = std::function<Point3(const Point3 &)>;

// Draws style `style` (clamped into the table) between the outgoing picture
// a and the incoming picture b at linear progress 0..1. a, b and out are
// distinct pictures of one size.
void renderTransition(int style, QImage &out, const QImage &a, const QImage &b, double progress);

// The 3D building blocks, exposed for the renderers of other windows.
QPointF projectPoint(const Point3 &p, const FaceTransform &face, double w, double h);
void drawProjected(QPainter &painter, const QImage &picture, const QRectF &rect, const FaceTransform &face, double shade);
void renderCube(QPainter &painter, const QImage &a, const QImage &b, double progress, int side);
void renderFlip(QPainter &painter, const QImage &a, const QImage &b, double progress, bool aboutVerticalAxis, double sense);
void renderDoorPanel(QPainter &painter, const QImage &picture, const QRectF &panel, int hinge, double opening, double shade);
void renderTiles(QPainter &painter, const QImage &a, const QImage &b, double progress, int columns, int rows, int type);
void renderCarousel(QPainter &painter, const QImage &a, const QImage &b, double progress, double sense);
void renderTilt(QPainter &painter, const QImage &a, const QImage &b, double progress, int direction);

} // namespace TransitionLibrary
