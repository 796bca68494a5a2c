/*
 * Builds the description of the GFX layer, with a draw callback that passes the frame's time on.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// A graphic of the GFX templates.
SourceKindInfo gfxKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("gfx");
    k.stored = int(SourceKind::Gfx);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "GFX graphic");
    k.flags = SourceKindFlag::Graphic | SourceKindFlag::OutsideZoom;
    // Name titles and news straps go through drawTitle as well, so a change there reaches all
    // three kinds.
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64 time) { compositor.drawTitle(painter, source, rect, time); };
    return k;
}
