#pragma once

#include <QString>

// Where the hub sends the sound of its sources (files, streams, pages, guests):
// interleaved stereo float at 48 kHz under the source's capture id.
class SourceSound
{
public:
    virtual ~SourceSound() = default;
    // Any thread; must not block.
    virtual void feed(const QString &captureId, const float *stereo48k, int frames) = 0;
    // Sound handed over ahead of its time by the mixer's lead (file players);
    // lanes: the same frames as the source's own surround channels
    // (kSurroundLanes a frame), null for a source of one or two channels.
    virtual void feedAhead(const QString &captureId, const float *stereo48k, int frames, const float *lanes)
    {
        (void)lanes;
        feed(captureId, stereo48k, frames);
    }
    virtual void remove(const QString &captureId) = 0;
    // Drops the sound still queued for the source (it paused, stopped or moved).
    virtual void drop(const QString &captureId) { (void)captureId; }
};
