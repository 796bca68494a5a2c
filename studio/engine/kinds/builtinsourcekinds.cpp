#include "studio/engine/kinds/builtinsourcekinds.h"

#include <mutex>

void registerBuiltinSourceKinds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto &kind : {testPatternKind, solidColorKind, textKind, imageKind, cameraKind, screenKind,
                 videoFileKind, networkKind, webPageKind, tickerKind, clockKind, programWindowKind, soundFileKind,
                 slideshowKind, nameTitleKind, newsStrapKind, subtitlesKind, gfxKind, weatherKind, virtualStudioKind,
                 cgPageKind, studio3DKind, old3DKind, sceneInSceneKind, qrCodeKind, donationsKind, sceneMicrophoneKind})
            SourceKinds::provide(kind());
    });
}
