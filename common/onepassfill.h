#pragma once

#include <QBrush>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRect>

#include <functional>

class QPainter;

namespace editor {

// The painter's drawPath, drawPolygon, drawPolyline and drawEllipse with its
// own pen and brush, giving the raster engine's pixels to the bit. Qt's
// antialiasing rasterizer keeps a few kilobytes of cells and walks the whole
// outline again for every band of rows that fits in them, so one long thin
// stroke across a 1080p picture is walked dozens of times; here a solid
// colour over an ARGB32 premultiplied picture is scan-converted in one walk
// with the same fixed-point arithmetic and blended as the engine blends it.
// Anything else (clips, gradients, other modes or formats, perspective,
// dashes, hairlines) is handed to the painter as it stands.
void drawPathOnePass(QPainter &painter, const QPainterPath &path);
void drawPolygonOnePass(QPainter &painter, const QPolygonF &polygon, Qt::FillRule rule = Qt::OddEvenFill);
void drawPolylineOnePass(QPainter &painter, const QPolygonF &polyline);
void drawEllipseOnePass(QPainter &painter, QPointF centre, double rx, double ry);
// The painter's drawRoundedRect with absolute radii.
void drawRoundedRectOnePass(QPainter &painter, const QRectF &rect, double rx, double ry);
// The painter's drawLine for each line in turn, with the pen of each (its
// index into pens) set first; a pen with round caps is stroked here. The
// painter keeps the last.
void drawLinesOnePass(QPainter &painter, const QList<QLineF> &lines, const QList<int> &penOf, const QList<QPen> &pens);
// The painter's drawLine for each line in turn.
void drawLinesOnePass(QPainter &painter, const QList<QLineF> &lines);

// One way of drawing a path: its pen, brush and opacity.
struct PathLayer
{
    QPen pen;
    QBrush brush;
    double opacity = 1;
};
// drawPathOnePass of the path with each layer in turn. Where the outlines
// of every layer run straight up and down over many rows (a tall bar), each
// of those rows takes the same coverage, so it is found once and blended
// down the rows: the same pixels as the layers drawn one by one.
void drawPathLayersOnePass(QPainter &painter, const QPainterPath &path, const QList<PathLayer> &layers);

// The painter's brush blended `times` times over every pixel of the device
// rows [top, bottom): the bytes of as many fills of a shape that covers
// those rows whole (its sides on the picture's edges), one after another.
// False, with nothing drawn, where the one-pass fills would hand a fill to
// the painter or keep to a window.
bool blendRowsOnePass(QPainter &painter, int top, int bottom, int times);

// While one lives on a thread, the one-pass fills made there are held and
// blended together when the last ends (or before the painter draws in their
// place), row by row and each in drawing order: the same pixels, with each
// row of the picture fetched from memory once for all of them. Meanwhile
// only the calls above may draw on the picture.
class OnePassBatch
{
public:
    OnePassBatch();
    ~OnePassBatch();
    OnePassBatch(const OnePassBatch &) = delete;
    OnePassBatch &operator=(const OnePassBatch &) = delete;
};

// While one lives on a thread, drawPathOnePass there touches only the device
// pixels of `window` (the painter otherwise unclipped), which get the bytes of
// the whole drawing: threads each drawing one band of a picture leave the
// others' pixels alone. What it hands back to the painter is drawn clipped to
// the window. Scopes nest; the innermost wins.
class OnePassWindow
{
public:
    explicit OnePassWindow(const QRect &window);
    ~OnePassWindow();
    OnePassWindow(const OnePassWindow &) = delete;
    OnePassWindow &operator=(const OnePassWindow &) = delete;

private:
    QRect m_outer;
    bool m_outerSet;
};

// Whether drawPolygonOnePass, and drawEllipseOnePass with no pen, draw the
// shape in one walk with the painter as it stands rather than hand it to the
// painter (which under an OnePassWindow they would draw unclipped).
bool drawsPolygonOnePass(QPainter &painter, const QPolygonF &polygon);
bool drawsEllipseOnePass(QPainter &painter, double rx, double ry);

// The painter's fillRect(rect, brush) where its transform has perspective,
// brush a solid colour or a gradient LinearShade takes, as the engine fills
// it (under an OnePassWindow, the window's pixels of it). False, with
// nothing drawn, where it is left to the painter (which would draw it
// unclipped): not such a fill, or a gradient entry not settled.
bool fillRectOnePass(QPainter &painter, const QRectF &rect, const QBrush &brush);
// The painter's fill of path with its solid brush (no pen) under an
// OnePassWindow, through a clip set by setClipRect(clip) while the painter's
// transform was clipTransform, both in perspective, as the engine clips: each
// span's coverage times the clip's, over 255. False, with nothing drawn,
// where it is left to the painter.
bool fillPathThroughOnePass(QPainter &painter, const QPainterPath &path, const QRectF &clip,
                            const QTransform &clipTransform);

// The spans an antialiased clip to path (its fill rule, under the painter's
// transform) holds as the engine makes them, each handed to span(device x,
// device y, count, coverage) in turn: the coverage that scales every span
// drawn through it. False, with none handed, where the one walk does not
// take the path or the painter (clipped, in perspective, not a plain picture).
bool clipSpansOnePass(QPainter &painter, const QPainterPath &path, const std::function<void(int, int, int, int)> &span);

} // namespace editor
