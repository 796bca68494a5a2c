#include "studio/engine/kinds/builtinsourcekinds.h"

// A page of the character generator (also the audience overlays); its module
// registers the drawing.
SourceKindInfo cgPageKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("cg-page");
    k.stored = int(SourceKind::AudienceOverlay);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "CG page");
    k.flags = SourceKindFlag::OutsideZoom;
    return k;
}
