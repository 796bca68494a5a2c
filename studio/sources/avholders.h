#pragma once

// The video sources' names for the shared FFmpeg owners, plus the frame
// sharing between the decoding threads and the hub's pool.

#include "common/avholders.h"

#include <QString>

#include <memory>

namespace avh {

using av::Codec;
using av::Format;
using av::Frame;
using av::Packet;
using av::Sws;
using av::Swr;

// A decoded picture shared between the decoding thread and the hub's pool.
using SharedFrame = std::shared_ptr<const AVFrame>;
// A reference to the frame's buffers that outlives the decoder's reuse of it.
SharedFrame shareFrame(const AVFrame *frame);

QString errorText(int err);

} // namespace avh
