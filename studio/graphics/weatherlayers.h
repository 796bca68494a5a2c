#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <functional>
#include <vector>

class QPainter;

// Pictures of the weather painters that depend on their key alone (a sky at
// a size, a cloud at a size and colour, the still part of a card), drawn once
// and reused by every frame on every thread. A hit gives the pixels the drawing
// would have given.
namespace weatherlayers {

struct Layer
{
    QImage image;
    QList<QRect> runs; // the parts of the image that are not fully transparent, in row order
};

// The picture for key, drawn by draw into a transparent premultiplied image of
// size when it is not kept yet (then *drawn is set).
Layer cached(const QByteArray &key, const QSize &size, const std::function<void(QPainter &)> &draw,
             bool *drawn = nullptr);

// Whether rect falls on whole device pixels of the painter, so that a kept
// picture can stand in for drawing into it; the device offset goes to origin.
bool onPixels(const QPainter &painter, const QRectF &rect, QPoint *origin);

// Whether rect holds the painter's whole device, so that clipping to it would cut nothing.
bool coversDevice(const QPainter &painter, const QRectF &rect);

// Draws a kept picture with its top-left at a device pixel, whole or only its
// runs (cheaper for a sparse picture).
void blit(QPainter &painter, const QPoint &devicePoint, const Layer &layer);
void blitRuns(QPainter &painter, const QPoint &devicePoint, const Layer &layer);

// A kept picture waiting to go on the frame, whole or only its runs.
struct Placed
{
    QPoint devicePoint;
    Layer layer;
    bool runs = false;
};

// Puts the pictures on in their order, as blit and blitRuns one after another would. Under a
// full-frame picture they go on in one pass over bands of rows on all cores, so that the
// sprites over a sky cost no pass and no engine call of their own.
void blitAll(QPainter &painter, const std::vector<Placed> &pictures);

// blitAll, with meanwhile drawing on the painter while the pictures go on: inside holes (device pixels) they
// are put first, on all cores; then meanwhile runs on this thread while the band threads put them on elsewhere,
// whose pixels meanwhile must never touch (an image drawn there counts in whole, clear pixels too).
void blitAllAround(QPainter &painter, const std::vector<Placed> &pictures, const QList<QRect> &holes,
                   const std::function<void()> &meanwhile);

} // namespace weatherlayers
