// The "jvscene" kind: a scene clip as long as its scene, drawing it.
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/ui/library/generatedclips.h"

#include <QCoreApplication>

namespace editor {

GeneratedKind sceneKind()
{
    const auto seconds = [](const GeneratedInput &in) -> std::optional<double> {
        if (in.design.isEmpty())
            return std::nullopt;
        return SceneDesign::fromJson(in.design).length;
    };
    const auto fill = [](Clip &clip, const GeneratedInput &in) -> QString {
        clip.fx->scene = in.design;
        return QCoreApplication::translate("editor::EditorWindow", "New 3D scene") + QStringLiteral(": ")
            + SceneDesign::fromJson(in.design).name;
    };
    return {QStringLiteral("jvscene"), seconds, fill};
}

} // namespace editor
