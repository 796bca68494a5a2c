#include "studio/engine/kinds/builtinsourcekinds.h"

// A screen of the desktop: its screen id is the path.
SourceKindInfo screenKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("screen");
    k.stored = int(SourceKind::Screen);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Screen");
    k.flags = SourceKindFlag::Live;
    k.capturePrefix = QStringLiteral("screen:");
    k.draw = drawLiveLayer;
    return k;
}
