/*
 * Builds the description of the plain colour layer, painted here directly without the compositor.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// The layer's rectangle filled with its colour.
SourceKindInfo solidColorKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("solid-color");
    k.stored = int(SourceKind::SolidColor);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Solid color");
    k.draw = [](Compositor &, QPainter &painter, const Source &source, const QRect &rect, const QSize &, qint64) {
        // fillRect takes the colour itself and leaves the painter's pen and brush alone, so no
        // save and restore is needed.
        painter.fillRect(rect, source.color);
    };
    return k;
}
