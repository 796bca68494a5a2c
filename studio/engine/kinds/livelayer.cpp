/*
 * Draws a layer from the compositor's live picture, shared as the draw callback by several capture
 * kinds.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"

void drawLiveLayer(
    Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &, qint64)
{
    QImage picture = compositor.livePicture(source);
    // Keying comes before fitting and is told the rectangle's size.
    if (ColorKey::fromString(source.text).enabled)
        picture = compositor.keyedPicture(source, picture, rect.size());
    drawFitted(painter, picture, rect);
}
