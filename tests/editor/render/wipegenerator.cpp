// A generator that exists only for the tests: green up to ten pixels per
// frame of the clip from the left edge, transparent beyond.
#include "editor/model/generators.h"
#include "editor/model/project.h"

#include <QPainter>

namespace editor {

GeneratorKind wipeGenerator()
{
    GeneratorKind k;
    k.name = QStringLiteral("testwipe");
    k.title = "Test wipe";
    k.paint = [](GeneratorFrame &f) {
        QImage canvas = f.canvas();
        const double since = f.frame() - double(f.clip().start);
        const int width = int(std::lround(since * 10 * f.scale()));
        QPainter(&canvas).fillRect(0, 0, width, canvas.height(), Qt::green);
        return canvas;
    };
    return k;
}

} // namespace editor
