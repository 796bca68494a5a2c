/*
 * Builds the description of the ticker layer, whose draw callback forwards to
 * Compositor::drawTicker.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// The news ticker: running text in a frame design.
SourceKindInfo tickerKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("ticker");
    k.stored = int(SourceKind::Ticker);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Ticker");
    k.flags = SourceKindFlag::Graphic | SourceKindFlag::OutsideZoom;
    // Nothing is dropped here: drawTicker gets the canvas size besides the rectangle, and the
    // frame's time as well.
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas,
                 qint64 time) { compositor.drawTicker(painter, source, rect, canvas, time); };
    return k;
}
