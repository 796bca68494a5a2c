#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// A 3D title: the renderer's title painter, kept while the words and the view stay the same.
GeneratorKind titleGenerator()
{
    GeneratorKind k;
    k.name = QStringLiteral("text");
    k.title = QT_TRANSLATE_NOOP("Media", "3D title");
    k.paint = [](GeneratorFrame &f) { return f.titlePicture(); };
    return k;
}

} // namespace editor
