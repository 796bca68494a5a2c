#include "studio/engine/kinds/builtinsourcekinds.h"

// The removed older 3D kind: kept so old scenes open; draws nothing.
SourceKindInfo old3DKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("old-3d");
    k.stored = int(SourceKind::Old3D);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Older 3D studio");
    return k;
}
