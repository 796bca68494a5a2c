/*
 * Connects the motion graphics to an editor context in two ways: a canvas generator under the id
 * "motion" that paints clips, and a sheet source through which the kinds are listed, named, timed
 * and previewed.
 */
#include "editor/graphics/motion/motioninstall.h"

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/catalogsources.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

void installMotionGraphics(EditorContext &context)
{
    // The generator's last argument is dropped and 0 passed on, which paint replaces by canvas
    // width / 1920: a 3840 pixel wide canvas gets a scale of 2.
    context.registerGenerator(canvasGenerator(QStringLiteral("motion"), QT_TRANSLATE_NOOP("Media", "Motion graphic"),
                                              [](QImage &canvas, const Clip &clip, double frame, int fps, double) {
                                                  // Not the output/project factor: the layout follows the
                                                  // output's width alone.
                                                  MotionGraphics::paint(canvas, clip, frame, fps, 0);
                                              }));
    MotionSheetSource sheets;
    sheets.kindsIn = [](int category, int *first) { return MotionGraphics::kindsIn(category, first); };
    sheets.name = &MotionGraphics::name;
    sheets.seconds = &MotionGraphics::seconds;
    sheets.preview = [](int kind, QSize size, double seconds, const QImage &background, const QString &text) {
        return MotionGraphics::preview(kind, size, seconds, background, text);
    };
    context.registerMotionSheetSource(sheets);
}

} // namespace editor
