#include "studio/engine/kinds/builtinsourcekinds.h"

// A virtual set; the virtual-set module registers its drawing.
SourceKindInfo virtualStudioKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("virtual-studio");
    k.stored = int(SourceKind::VirtualStudio);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Virtual studio");
    return k;
}
