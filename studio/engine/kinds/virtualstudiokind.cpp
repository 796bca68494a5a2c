#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/virtualset.h"

#include <QPainter>

// A drawn virtual set; its JSON is parsed once per text and its static
// layer drawn once per text and size.
SourceKindInfo virtualStudioKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("virtual-studio");
    k.stored = int(SourceKind::VirtualStudio);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Virtual studio");
    k.draw = [](Compositor &, QPainter &painter, const Source &source, const QRect &rect, const QSize &, qint64 time) {
        VirtualSet::cached(source.path)->paint(&painter, QRectF(rect), time);
    };
    // Its main screen's picture; one that fails is tried again at the next load.
    k.prepare = [](const Source &source) { VirtualSet::preloadPicture(VirtualSet::cached(source.path)->picture); };
    return k;
}
