/*
 * Registers a canvas generator under the id "broadcast" that hands each requested frame to
 * drawBroadcast.
 */
#include "editor/graphics/broadcast/broadcastinstall.h"

#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

void installBroadcast(EditorContext &context)
{
    // Layouts follow the canvas width, whatever the output's scale.
    context.registerGenerator(canvasGenerator(QStringLiteral("broadcast"),
                                              QT_TRANSLATE_NOOP("Media", "Broadcast graphic"),
                                              [](QImage &canvas, const Clip &clip, double frame, int fps, double) {
                                                  // The scale argument is ignored; passing 0 makes
                                                  // drawBroadcast use width / 1920, so a 960-pixel
                                                  // canvas gets 0.5.
                                                  drawBroadcast(canvas, clip, frame, fps, 0);
                                              }));
}

} // namespace editor
