/*
 * Registers a generator for "jvscene" clips that hands the canvas, clip, frame and rate to
 * SceneDesign::paintClip; the last argument of the callback is left unused, as paintClip takes no
 * such value.
 */
#include "editor/graphics/scenes/scenegenerator.h"

#include "editor/graphics/scenes/scenedesign.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

namespace editor {

void installScenes(EditorContext &context)
{
    context.registerGenerator(canvasGenerator(QStringLiteral("jvscene"), QT_TRANSLATE_NOOP("Media", "3D scene"),
                                              [](QImage &canvas, const Clip &clip, double frame, int rate, double) {
                                                  SceneDesign::paintClip(canvas, clip, frame, rate);
                                              }));
}

} // namespace editor
