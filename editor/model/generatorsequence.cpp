#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// Another sequence of the project, composed by a nested renderer.
GeneratorKind sequenceGenerator()
{
    GeneratorKind k;
    k.name = QStringLiteral("sequence");
    k.paint = [](GeneratorFrame &f) { return f.nestedPicture(); };
    return k;
}

} // namespace editor
