#include "studio/engine/kinds/builtinsourcekinds.h"

// A window of another program: its title is the path.
SourceKindInfo programWindowKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("program-window");
    k.stored = int(SourceKind::ProgramWindow);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Program window");
    k.flags = SourceKindFlag::Live;
    k.capturePrefix = QStringLiteral("window:");
    k.draw = drawLiveLayer;
    return k;
}
