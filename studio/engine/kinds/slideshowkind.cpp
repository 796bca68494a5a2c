#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// The pictures of a folder in turn, from the slides module.
SourceKindInfo slideshowKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("slideshow");
    k.stored = int(SourceKind::Slideshow);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Slideshow");
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64 time) { compositor.drawSlideshow(painter, source, rect, time); };
    return k;
}
