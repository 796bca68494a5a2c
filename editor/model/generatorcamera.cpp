#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// A 3D camera moves the view of the 3D layers; it has no picture of its own.
GeneratorKind cameraGenerator()
{
    GeneratorKind k;
    k.name = QStringLiteral("camera");
    k.title = QT_TRANSLATE_NOOP("Media", "3D camera");
    return k;
}

} // namespace editor
