/*
 * Builds the description of the name title layer, drawn by the same Compositor::drawTitle as GFX
 * graphics and news straps.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// A name title of the character generator.
SourceKindInfo nameTitleKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("name-title");
    k.stored = int(SourceKind::NameTitle);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Name title");
    k.flags = SourceKindFlag::Graphic | SourceKindFlag::OutsideZoom;
    // Only the canvas size is left out; the time goes on to drawTitle.
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64 time) { compositor.drawTitle(painter, source, rect, time); };
    return k;
}
