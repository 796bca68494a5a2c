// The "vfx" kind: a visual-effect clip holding one advanced tool at its defaults.
#include "editor/ui/library/generatedclips.h"

#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"

#include <QCoreApplication>

#include <algorithm>

namespace editor {

GeneratedKind visualEffectKind()
{
    const auto fill = [](Clip &clip, const GeneratedInput &in) -> QString {
        const int tool = std::clamp(in.variant, 0, std::max(0, afx::toolCount() - 1));
        clip.fx->tools = {afx::defaultTool(tool)};
        return QCoreApplication::translate("editor::EditorWindow", "New visual effect") + QStringLiteral(": ")
               + afx::toolTitle(tool);
    };
    return {QStringLiteral("vfx"), [](const GeneratedInput &) { return std::optional<double>(); }, fill};
}

} // namespace editor
