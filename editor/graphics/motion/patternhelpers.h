#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include <functional>

class QPainter;

namespace editor {

struct Ctx;

// One premultiplied ARGB value for field pixel (x, y) of a width x height field.
using PixelFunction = std::function<quint32(int x, int y, int width, int height)>;

// A faint grid whose lines pass through the frame's centre.
void drawGuideGrid(const Ctx &c, double strength);
// The pattern computed on a field 200 pixels wide and stretched, smoothed, over the frame.
void drawPixelField(const Ctx &c, double fade, const PixelFunction &pixel);
// The field's height for a frame of that size (the width taken as at least 1).
int pixelFieldHeight(double width, double height);
// The colour's red, green and blue (its own alpha ignored) at alpha, premultiplied.
quint32 premultipliedPixel(const QColor &colour, double alpha);

// Cells around seed points (fractions of the field) with bright borders.
quint32 cellEdgePixel(const QList<QPointF> &seeds, const Ctx &c, int x, int y, int width, int height);
// Soft blobs around the seeds that merge; their cores in the core colour.
quint32 metaballPixel(const QList<QPointF> &seeds, const QColor &core, const Ctx &c, int x, int y, int width,
                      int height);
// Marble bands drifting with the clip's time.
quint32 marblePixel(const Ctx &c, int x, int y, int width, int height);

// A two-way tree growing one level per unit of growth; angle in radians.
void drawBranch(QPainter &painter, QPointF from, double angle, double length, int depth, double growth, double sway,
                const QColor &colour, double scale);
// A three-way tree in the clip's colour that sways with the clip's time.
void swayBranch(const Ctx &c, QPointF from, double angle, double length, int depth, double growth);

} // namespace editor
