#include "studio/engine/kinds/builtinsourcekinds.h"

// A camera of the system: its device id or description is the path.
SourceKindInfo cameraKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("camera");
    k.stored = int(SourceKind::Camera);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Camera");
    k.flags = SourceKindFlag::Live;
    k.capturePrefix = QStringLiteral("camera:");
    k.draw = drawLiveLayer;
    return k;
}
