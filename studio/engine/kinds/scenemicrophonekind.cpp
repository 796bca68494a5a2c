#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/audio/soundinputreader.h"
#include "studio/sources/capturehub.h"

// A microphone heard only in this scene. One of the mixer's own channels
// ("microphone", "input:...") keeps its channel key as the capture id; any
// other input of the sound server is opened for the scene by its id.
SourceKindInfo sceneMicrophoneKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("scene-microphone");
    k.stored = int(SourceKind::SceneMicrophone);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Microphone of this scene");
    k.flags = SourceKindFlag::Sound;
    k.capturePrefix = QStringLiteral("mic:");
    k.pathIsCaptureFor = {QStringLiteral("microphone"), QStringLiteral("input:")};
    k.open = [](CaptureOpening &opening) {
        QString error;
        // A sound server input is heard as stereo: no lanes.
        auto reader = SoundInputReader::open(
            opening.address(), [feed = opening.soundFeed()](const float *s, int n) { feed(s, n, nullptr); }, &error);
        if (!reader) {
            opening.fail(error);
            return;
        }
        opening.keep(std::move(reader));
    };
    return k;
}
