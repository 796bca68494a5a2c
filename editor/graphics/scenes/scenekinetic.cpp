#include "editor/graphics/scenes/scenedesign.h"

namespace editor {

void SceneDesign::paintKinetic(QImage &, const QString &, const QJsonObject &, const SceneDesign &, const FormulaVars &,
                               double, double, const SceneCamera &)
{
}

} // namespace editor
