// The "jvcode" kind: a design-code clip as long as its design, wearing it.
#include "editor/graphics/designs/designcode.h"
#include "editor/ui/library/generatedclips.h"

#include <QCoreApplication>

namespace editor {

// Both functions parse the design for themselves. An empty design gives no length, which
// generatedLength turns into five seconds, and leaves the clip unfilled.
GeneratedKind designCodeKind()
{
    const auto seconds = [](const GeneratedInput &in) -> std::optional<double> {
        if (in.design.isEmpty())
            return std::nullopt;
        return DesignCode::fromJson(in.design).length;
    };
    const auto fill = [](Clip &clip, const GeneratedInput &in) -> QString {
        const QString what = QCoreApplication::translate("editor::EditorWindow", "New design");
        if (in.design.isEmpty())
            return what;
        const DesignCode code = DesignCode::fromJson(in.design);
        // Stores the design as parsed and written out again, not the incoming JSON, so the clip
        // holds what fromJson read.
        clip.fx->designCode = DesignCode::toJson(code);
        return what + QStringLiteral(": ") + code.name;
    };
    return {QStringLiteral("jvcode"), seconds, fill};
}

} // namespace editor
