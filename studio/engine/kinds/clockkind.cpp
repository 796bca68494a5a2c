/*
 * Builds the description of the clock layer, whose draw callback forwards to
 * Compositor::drawClock.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// The time of day in the layer's format.
SourceKindInfo clockKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("clock");
    k.stored = int(SourceKind::Clock);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Clock");
    k.flags = SourceKindFlag::OutsideZoom;
    // The canvas size and the time argument are dropped here, so drawClock gets only the layer and
    // its rectangle.
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64) { compositor.drawClock(painter, source, rect); };
    return k;
}
