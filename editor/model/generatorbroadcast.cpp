#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// Painted by its own module, which registers a painter under this name;
// until then its canvas stays transparent.
GeneratorKind broadcastGenerator()
{
    return canvasGenerator(QStringLiteral("broadcast"), QT_TRANSLATE_NOOP("Media", "Broadcast graphic"));
}

} // namespace editor
