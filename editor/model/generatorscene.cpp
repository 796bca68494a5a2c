#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// Painted by its own module, which registers a painter under this name;
// until then its canvas stays transparent.
GeneratorKind sceneGenerator()
{
    return canvasGenerator(QStringLiteral("jvscene"), QT_TRANSLATE_NOOP("Media", "3D scene"));
}

} // namespace editor
