/*
 * Builds the description of the news strap layer, which is drawn through Compositor::drawTitle.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// A news strap of the character generator.
SourceKindInfo newsStrapKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("news-strap");
    // The stored number is that of TitleVariant, not of an enumerator named like the id, so search
    // for both names.
    k.stored = int(SourceKind::TitleVariant);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "News strap");
    k.flags = SourceKindFlag::Graphic | SourceKindFlag::OutsideZoom;
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64 time) { compositor.drawTitle(painter, source, rect, time); };
    return k;
}
