#pragma once

extern "C" {
#include <libavutil/rational.h>
}

struct AVPacket;

// A destination as an encoder sees it: something fed encoded packets. The
// encoder knows nothing of the muxers, files or networks behind it.
class PacketSink
{
public:
    enum class Stream { Video, Sound };

    virtual ~PacketSink() = default;

    // One encoded packet of a stream, its times in `timeBase`. Called on the
    // encoding thread and never blocks it: a sink that cannot keep up drops.
    // The packet stays the caller's; a sink keeps a reference of its own.
    virtual void feed(const AVPacket &packet, Stream stream, AVRational timeBase) = 0;
};
