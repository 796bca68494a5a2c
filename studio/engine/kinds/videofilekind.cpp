#include "studio/engine/kinds/builtinsourcekinds.h"

// A video file played by the hub: the file's path is its capture id.
SourceKindInfo videoFileKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("video-file");
    k.stored = int(SourceKind::VideoFile);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Video file");
    k.flags = SourceKindFlag::Live;
    k.captureIsPath = true;
    k.draw = drawLiveLayer;
    return k;
}
