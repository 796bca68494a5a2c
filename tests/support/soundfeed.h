#pragma once

// Sound handed to the studio's sound engine in tests, as a source would.
#include "studio/audio/audiocapture.h"

#include <QString>

#include <vector>

namespace testsupport {

// 10 ms of stereo 48 kHz sound at one amplitude for the channel `id`.
inline void feedSound(AudioCapture *audio, const QString &id, float amplitude)
{
    std::vector<float> block(2 * 480, amplitude);
    audio->feedSource(id, block.data(), 480, 2, 48000);
}

} // namespace testsupport
