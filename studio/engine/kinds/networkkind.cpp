#include "studio/engine/kinds/builtinsourcekinds.h"

// A stream received over the network: the address is the path.
SourceKindInfo networkKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("network");
    k.stored = int(SourceKind::Network);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "IP camera");
    k.flags = SourceKindFlag::Live;
    k.capturePrefix = QStringLiteral("network:");
    k.draw = drawLiveLayer;
    return k;
}
