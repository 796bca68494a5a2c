/*
 * Connects the title, text-design and design-code painters to an EditorContext by registering one
 * callback for each, so whoever holds the context can draw without including these classes.
 */
#include "editor/graphics/titles/titlesinstall.h"

#include "editor/graphics/titles/titles.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

namespace editor {

void installTitles(EditorContext &context)
{
    context.registerTitles([](const TitleRequest &request) {
        return Titles::render(request.fx, request.t, request.size, request.scale, request.view, &request.time);
    });
    // The design is parsed afresh on each question, and nothing is kept between calls.
    context.registerDesignAnimated([](const QJsonObject &design) { return TextDesign::fromJson(design).isAnimated(); });
    context.registerGenerator(canvasGenerator(QStringLiteral("jvcode"), QT_TRANSLATE_NOOP("Media", "Design"),
                                              [](QImage &canvas, const Clip &clip, double frame, int rate, double) {
                                                  // Paints straight into the canvas handed in; the
                                                  // generator's last argument is not used.
                                                  DesignCode::paintClip(canvas, clip, frame, rate);
                                              }));
}

} // namespace editor
