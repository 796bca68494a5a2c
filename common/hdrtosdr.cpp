#include "common/hdrtosdr.h"

#include "common/framecolour.h"
#include "common/filterchain.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

// Reference white at 100 nits, as SDR displays show it; the picture comes
// out with the source's own chroma sampling. Colours outside BT.709 are held
// to its R'G'B' cube before coding: left in float they become codes outside
// it, which a screen clips one channel at a time into other hues.
const char kToSdr[] = "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                      "zscale=t=bt709:r=pc,format=gbrp16le,zscale=m=bt709:r=tv,format=";

const char *sdrFormatLike(int format)
{
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (d && d->log2_chroma_w == 1 && d->log2_chroma_h == 1)
        return "yuv420p";
    if (d && d->log2_chroma_w == 1 && d->log2_chroma_h == 0)
        return "yuv422p";
    return "yuv444p";
}

} // namespace

bool isHdrFrame(const AVFrame *frame)
{
    return av::isHdrTransfer(frame->color_trc);
}

struct HdrToSdr::Graph
{
    FilterChain chain;
    av::Frame input;
    av::Frame output;
    int64_t pts = 0;
};

HdrToSdr::HdrToSdr()
    : m_graph(std::make_unique<Graph>())
{
    m_graph->input.reset(av_frame_alloc());
    m_graph->output.reset(av_frame_alloc());
}

HdrToSdr::~HdrToSdr() = default;

const AVFrame *HdrToSdr::map(const AVFrame *frame)
{
    Graph &g = *m_graph;
    if (!frame || !g.input || !g.output || g.chain.failedFor(frame))
        return nullptr;
    if (!g.chain.madeFor(frame) && !g.chain.build(frame, QByteArray(kToSdr) + sdrFormatLike(frame->format)))
        return nullptr;
    return g.chain.passOne(frame, g.input.get(), g.output.get(), &g.pts) ? g.output.get() : nullptr;
}
