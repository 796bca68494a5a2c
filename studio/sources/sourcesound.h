#pragma once

#include <QString>

#include <functional>

// What every source (file, stream, camera, guest, sound input) hands out of
// its sound, on its own thread: interleaved stereo float at 48 kHz and lanes,
// the same frames as the source's own surround channels (kSurroundLanes a
// frame, as MediaDecoder::soundLanes gives them), null for a source of one or
// two channels or one whose channels have no speakers.
using SourceSoundHandler = std::function<void(const float *stereo48k, int frames, const float *lanes)>;

// Where the hub sends the sound of its sources under the source's capture id.
class SourceSound
{
public:
    virtual ~SourceSound() = default;
    // Any thread; must not block.
    virtual void feed(const QString &captureId, const float *stereo48k, int frames) = 0;
    // The same with the source's lanes (as SourceSoundHandler hands them out);
    // ahead: handed over ahead of its time by the mixer's lead (file players).
    virtual void feedLanes(const QString &captureId, const float *stereo48k, int frames, const float *lanes,
                           bool ahead)
    {
        (void)lanes;
        (void)ahead;
        feed(captureId, stereo48k, frames);
    }
    virtual void remove(const QString &captureId) = 0;
    // Drops the sound still queued for the source (it paused, stopped or moved).
    virtual void drop(const QString &captureId) { (void)captureId; }
};
