#include "studio/engine/kinds/builtinsourcekinds.h"

// A microphone heard only in this scene: its channel key is the capture id.
SourceKindInfo sceneMicrophoneKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("scene-microphone");
    k.stored = int(SourceKind::SceneMicrophone);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Microphone of this scene");
    k.flags = SourceKindFlag::Sound;
    k.captureIsPath = true;
    return k;
}
