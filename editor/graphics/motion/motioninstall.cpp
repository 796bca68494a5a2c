#include "editor/graphics/motion/motioninstall.h"

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

void installMotionGraphics(EditorContext &context)
{
    context.registerGenerator(canvasGenerator(QStringLiteral("motion"), QT_TRANSLATE_NOOP("Media", "Motion graphic"),
                                              [](QImage &canvas, const Clip &clip, double frame, int fps, double) {
                                                  // Not the output/project factor: the layout follows the
                                                  // output's width alone.
                                                  MotionGraphics::paint(canvas, clip, frame, fps, 0);
                                              }));
}

} // namespace editor
