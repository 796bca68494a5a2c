#include "editor/graphics/titles/titlesinstall.h"

#include "editor/graphics/titles/titles.h"
#include "editor/library/textdesign.h"
#include "editor/model/editorcontext.h"

namespace editor {

void installTitles(EditorContext &context)
{
    context.registerTitles([](const TitleRequest &request) {
        return Titles::render(request.fx, request.t, request.size, request.scale, request.view, &request.time);
    });
    context.registerDesignAnimated([](const QJsonObject &design) { return TextDesign::fromJson(design).isAnimated(); });
}

} // namespace editor
