#include "editor/graphics/scenes/scenedesign.h"

namespace editor {

QList<SceneDesign> SceneDesign::presets()
{
    static const QList<SceneDesign> list;
    return list;
}

} // namespace editor
