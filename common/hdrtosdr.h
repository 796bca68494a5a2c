#pragma once

#include "common/avholders.h"

#include <memory>

// Whether a frame is coded for a high dynamic range (PQ or HLG transfer).
bool isHdrFrame(const AVFrame *frame);

// Maps HDR frames (PQ or HLG, BT.2020) to SDR BT.709 in the frame's own
// colours: linear light, BT.709 primaries, a Hable curve that keeps highlights,
// BT.709's transfer and matrix at studio range. One frame at a time,
// one thread at a time; the chain is remade when the frames change shape.
class HdrToSdr
{
public:
    HdrToSdr();
    ~HdrToSdr();
    HdrToSdr(const HdrToSdr &) = delete;
    HdrToSdr &operator=(const HdrToSdr &) = delete;

    // The frame mapped to SDR, valid until the next call; null when this
    // FFmpeg cannot map it (the caller then reads the frame as it is).
    const AVFrame *map(const AVFrame *frame);

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};
