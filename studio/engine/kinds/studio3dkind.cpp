#include "studio/engine/kinds/builtinsourcekinds.h"

// A 3D studio: drawn by the layer loop, which lets it take in later layers.
SourceKindInfo studio3DKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("studio-3d");
    k.stored = int(SourceKind::Studio3D);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "3D studio");
    k.flags = SourceKindFlag::Composite;
    return k;
}
