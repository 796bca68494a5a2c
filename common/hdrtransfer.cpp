/*
 * Converts frames to BT.2020 in one fixed HDR transfer by running them through a zscale filter
 * chain. map turns away frames that need no work, builds the chain from zscaleOptions when the
 * current one was not made for such a frame, passes the frame through and labels the result. The
 * chain and its two frames live in Graph and are reused from call to call.
 */
#include "common/hdrtransfer.h"

#include "common/filterchain.h"
#include "common/framecolour.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

// zscale's names for the colours a frame says it has; what it leaves unsaid
// is read as an HD film's.
const char *transferName(int trc)
{
    switch (trc) {
    case AVCOL_TRC_SMPTE2084:
        return "smpte2084";
    case AVCOL_TRC_ARIB_STD_B67:
        return "arib-std-b67";
    case AVCOL_TRC_LINEAR:
        return "linear";
    case AVCOL_TRC_IEC61966_2_1:
        return "iec61966-2-1";
    case AVCOL_TRC_BT2020_10:
        return "2020_10";
    case AVCOL_TRC_BT2020_12:
        return "2020_12";
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_GAMMA28:
        return "601";
    default:
        return "709";
    }
}

const char *primariesName(int primaries)
{
    switch (primaries) {
    case AVCOL_PRI_BT2020:
        return "2020";
    case AVCOL_PRI_SMPTE170M:
        return "170m";
    case AVCOL_PRI_BT470BG:
        return "bt470bg";
    case AVCOL_PRI_SMPTE432:
        return "smpte432";
    default:
        return "709";
    }
}

const char *matrixName(const AVFrame *frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT2020_NCL:
        return "2020_ncl";
    case AVCOL_SPC_BT2020_CL:
        return "2020_cl";
    case AVCOL_SPC_BT709:
        return "709";
    case AVCOL_SPC_RGB:
        return "gbr";
    default:
        // Without a matrix of its own, a frame of 1080 lines is read as 709 and one of 576 lines
        // as 170m.
        return av::readsAsBt709(frame) ? "709" : "170m";
    }
}

} // namespace

struct HdrTransfer::Graph
{
    FilterChain chain;
    av::Frame input;
    av::Frame output;
    int64_t pts = 0;
};

HdrTransfer::HdrTransfer(int transfer)
    : m_transfer(transfer),
      m_graph(std::make_unique<Graph>())
{
    m_graph->input.reset(av_frame_alloc());
    m_graph->output.reset(av_frame_alloc());
}

HdrTransfer::~HdrTransfer() = default;

bool HdrTransfer::fits(const AVFrame *frame) const
{
    return frame->color_trc == m_transfer && frame->color_primaries == AVCOL_PRI_BT2020;
}

// An SDR BT.709 frame at studio range going to PQ gives
// "tin=709:pin=709:min=709:rin=tv:t=smpte2084:p=2020:m=2020_ncl:r=tv:npl=203"; an HLG or PQ source
// gets npl=1000 instead.
QByteArray HdrTransfer::zscaleOptions(const AVFrame *frame, int transfer)
{
    const int nits = av::isHdrTransfer(frame->color_trc) ? kHlgPeakNits : kSdrWhiteNits;
    return QByteArray("tin=") + transferName(frame->color_trc) + ":pin=" + primariesName(frame->color_primaries)
        + ":min=" + matrixName(frame) + ":rin=" + (av::fullRange(frame) ? "pc" : "tv") + ":t=" + transferName(transfer)
        + ":p=2020:m=2020_ncl:r=tv:npl=" + QByteArray::number(nits);
}

const AVFrame *HdrTransfer::map(const AVFrame *frame)
{
    Graph &g = *m_graph;
    // A frame the chain has already failed for is turned away here, so a failing build is not
    // tried again for each frame.
    if (!frame || fits(frame) || !g.input || !g.output || g.chain.failedFor(frame))
        return nullptr;
    if (!g.chain.madeFor(frame)
        && !g.chain.build(frame, "zscale=" + zscaleOptions(frame, m_transfer) + ",format=yuv444p10le"))
        return nullptr;
    if (!g.chain.passOne(frame, g.input.get(), g.output.get(), &g.pts))
        return nullptr;
    // zscale says what it made only in the options it was given.
    g.output->color_trc = AVColorTransferCharacteristic(m_transfer);
    // The labels must match the p, m and r options in zscaleOptions; change them together.
    g.output->color_primaries = AVCOL_PRI_BT2020;
    g.output->colorspace = AVCOL_SPC_BT2020_NCL;
    g.output->color_range = AVCOL_RANGE_MPEG;
    return g.output.get();
}
