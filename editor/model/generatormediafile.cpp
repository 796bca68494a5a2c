#include "editor/model/generators.h"

#include <QCoreApplication>

namespace editor {

// A media file: the picture of its video or still at the clip's source frame.
GeneratorKind mediaFileGenerator()
{
    GeneratorKind k;
    k.hasMedia = true;
    k.paint = [](GeneratorFrame &f) { return f.mediaPicture(); };
    return k;
}

} // namespace editor
