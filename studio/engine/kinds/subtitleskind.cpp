/*
 * Builds the description of the subtitles layer, whose draw callback forwards to
 * Compositor::drawSubtitles.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// The current subtitle line, lifted above the graphics.
SourceKindInfo subtitlesKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("subtitles");
    k.stored = int(SourceKind::Subtitles);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Subtitles");
    k.flags = SourceKindFlag::OutsideZoom;
    // The canvas size goes along because the rectangle alone does not tell how large the whole
    // picture is; the time is dropped.
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas,
                 qint64) { compositor.drawSubtitles(painter, source, rect, canvas); };
    return k;
}
