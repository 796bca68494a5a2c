/*
 * Builds the description of the layer that shows scenes, drawn through Compositor::drawNested.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// Other scenes of the studio inside the layer.
SourceKindInfo sceneInSceneKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("scene-in-scene");
    k.stored = int(SourceKind::SceneInScene);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Scene");
    // Both the canvas size and the time are handed on, so the nested drawing gets the outer
    // frame's values.
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas,
                 qint64 time) { compositor.drawNested(painter, source, rect, canvas, time); };
    return k;
}
