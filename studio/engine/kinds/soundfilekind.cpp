#include "studio/engine/kinds/builtinsourcekinds.h"

// A sound file played by the hub; heard, not drawn.
SourceKindInfo soundFileKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("sound-file");
    k.stored = int(SourceKind::SoundFile);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Sound file");
    k.flags = SourceKindFlag::Sound;
    k.capturePrefix = QStringLiteral("video:");
    return k;
}
