/*
 * Registers the "overlay" generator with an editor context; its painter ignores the last argument
 * it receives and passes 0 as the scale, so Overlays::paint takes its factor from the canvas
 * width, 2 for a 3840-wide canvas.
 */
#include "editor/graphics/overlays/overlayinstall.h"

#include "editor/graphics/overlays/overlays.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

void installOverlays(EditorContext &context)
{
    context.registerGenerator(canvasGenerator(QStringLiteral("overlay"), QT_TRANSLATE_NOOP("Media", "Animated overlay"),
                                              [](QImage &canvas, const Clip &clip, double frame, int fps, double) {
                                                  // Not the output/project factor: overlay lengths are
                                                  // 1920-wide pixels of the output.
                                                  Overlays::paint(canvas, clip, frame, fps, 0);
                                              }));
}

} // namespace editor
