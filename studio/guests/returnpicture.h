#pragma once

// The return picture's pieces the encoder thread is made of, private to studio/guests.
#include "common/avholders.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class RtcCall;

namespace pelmo {

// At most 960 on the long side, even, at least 16 each way.
QSize returnPictureSize(const QSize &picture);
// The next 20 ms sound tick after one due at nextAudio is handled at now (steady
// nanoseconds): behind by more than 200 ms, the schedule restarts from now.
int64_t nextAudioTick(int64_t now, int64_t nextAudio);
// A picture is encoded only 25 ms or more after the last one.
bool pictureDue(int64_t now, int64_t lastVideo);
// Tried in this order; the first that opens encodes the return picture.
QStringList returnEncoderCandidates();
// Low-latency H.264 of that size, or null; name is the encoder that opened.
av::Codec openReturnEncoder(int width, int height, QString *name);
// One encoded frame on each call's video (or sound) stream; failures logged three times a process.
void sendToTracks(const std::vector<std::shared_ptr<RtcCall>> &tracks, bool video, const uint8_t *bytes, size_t size,
                  double seconds);

} // namespace pelmo
