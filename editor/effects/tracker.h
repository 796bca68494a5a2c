#pragma once

// The motion trackers: parts of a clip's picture followed frame by frame
// through its source file, on small greyscale copies of the frames. They
// take everything by value and touch no project, so a worker thread can run
// them on a snapshot; progress and Stop go through a callback that must not
// process events.

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

namespace editor {

class Project;
struct Clip;

// Called as (done, total) before each frame after the start; false stops.
using TrackProgress = std::function<bool(int, int)>;

// What a tracker reads: the clip's media file, its natural picture size and
// its source range, at the project's frame rate.
struct TrackSource
{
    QString mediaPath;
    bool movingFile = false; // a moving picture from a file (not a still, not generated)
    int fps = 25;
    QSizeF natural;   // W x H of the clip's picture
    qint64 first = 0; // the clip's in point
    qint64 last = 0;  // in + source length - 1
};

TrackSource trackSource(const Project &project, const Clip &clip);

// One map per part: the part's centre (picture coordinates: natural pixels,
// origin at the centre) at every source frame followed, the start included.
// Empty with the reason on failure; a stop keeps what was followed, and so
// does a later frame that cannot be read (why then says where it stopped).
QList<QMap<qint64, QPointF>> followPart(TrackSource source, QList<QRectF> parts, qint64 fromFrame, int direction,
                                        TrackProgress progress, QString *why);

// The whole-pixel block tracker of a mask: the offset (natural pixels) of
// the mask's block at every frame from start towards the end (step > 0) or
// the start (step <= 0) of the range, the start (offset 0) included. The
// block is the shape's bounding box cut to the picture. Empty with the
// reason on failure; a stop or a later unreadable frame keeps what was
// followed (why then says where it stopped).
QMap<qint64, QPointF> followMaskBlock(TrackSource source, QPolygonF shape, qint64 start, int step,
                                      TrackProgress progress, QString *why);

} // namespace editor
