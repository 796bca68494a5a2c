#include "studio/engine/kinds/builtinsourcekinds.h"

// A weather board; the weather module registers its drawing.
SourceKindInfo weatherKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("weather");
    k.stored = int(SourceKind::Weather);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Weather");
    return k;
}
