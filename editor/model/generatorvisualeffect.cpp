#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// Painted by its own module, which registers a painter under this name;
// until then its canvas stays transparent.
GeneratorKind visualEffectGenerator()
{
    return canvasGenerator(QStringLiteral("vfx"), QT_TRANSLATE_NOOP("Media", "Visual effect"));
}

} // namespace editor
