/*
 * Describes the image layer and draws it: the picture is chosen for the given time, then fitted
 * into the layer's rectangle.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"
#include "studio/sources/animatedimages.h"

QImage imageLayerPicture(Compositor &compositor, const Source &source, qint64 time)
{
    QImage frame;
    // frameAt reports by its result whether it has a frame for this path; when it has none, the
    // compositor's cached image is used instead.
    if (!AnimatedImages::frameAt(source.path, time, frame))
        frame = compositor.cachedImage(source.path);
    return frame;
}

void drawImageLayer(
    Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &, qint64 time)
{
    drawFitted(painter, imageLayerPicture(compositor, source, time), rect);
}

// A picture file, animated ones at the frame of the moment.
SourceKindInfo imageKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("image");
    k.stored = int(SourceKind::Image);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Image");
    k.draw = &drawImageLayer;
    return k;
}
