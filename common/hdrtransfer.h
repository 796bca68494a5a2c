#pragma once

#include "common/avholders.h"

#include <QByteArray>

#include <memory>

// HLG's nominal display peak, at which BT.2100 converts between PQ and HLG.
constexpr int kHlgPeakNits = 1000;
// Where SDR white stands in an HDR picture (the HDR reference white).
constexpr int kSdrWhiteNits = 203;

// Brings frames to BT.2020 in one HDR transfer (PQ or HLG) at studio range:
// a frame of the other HDR transfer as BT.2100 converts it (by display
// light, at HLG's nominal peak), an SDR frame with its white at the HDR
// reference white. One frame at a time, one thread at a time.
class HdrTransfer
{
public:
    // transfer: AVCOL_TRC_SMPTE2084 or AVCOL_TRC_ARIB_STD_B67.
    explicit HdrTransfer(int transfer);
    ~HdrTransfer();
    HdrTransfer(const HdrTransfer &) = delete;
    HdrTransfer &operator=(const HdrTransfer &) = delete;

    // Whether the frame is coded so already (BT.2020 in the transfer).
    bool fits(const AVFrame *frame) const;
    // The frame brought to the transfer, valid until the next call; null
    // when it fits already or this FFmpeg cannot convert it.
    const AVFrame *map(const AVFrame *frame);

    // zscale's options for frames coded as this one: their own colours in,
    // BT.2020 in the transfer out.
    static QByteArray zscaleOptions(const AVFrame *frame, int transfer);

private:
    struct Graph;
    const int m_transfer;
    std::unique_ptr<Graph> m_graph;
};
