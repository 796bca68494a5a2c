/*
 * Turns decoded HDR pictures into BT.709 SDR ones through a libavfilter graph that is kept between
 * calls. map compares each frame with the size, pixel format and transfer curve the graph was
 * built for, rebuilds on a difference, then pushes one picture in and pulls one out. The result
 * lives in the object's own output frame, so it holds only until the next map call or the object's
 * destruction.
 */
#include "editor/render/hdrtosdr.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include <QByteArray>

namespace editor {

namespace {

// Reference white at 100 nits, as SDR displays show it; the picture comes
// out with the source's own chroma sampling.
const char kToSdr[] = "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                      "zscale=t=bt709:m=bt709:r=tv,format=";

const char *sdrFormatLike(int format)
{
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (d && d->log2_chroma_w == 1 && d->log2_chroma_h == 1)
        return "yuv420p";
    if (d && d->log2_chroma_w == 1 && d->log2_chroma_h == 0)
        return "yuv422p";
    // Also the answer for a format without a descriptor or with other subsampling.
    return "yuv444p";
}

struct GraphFree
{
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct InOutFree
{
    void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); }
};

} // namespace

bool isHdrFrame(const AVFrame *frame)
{
    // Only the transfer curve counts, PQ or HLG; a wide-gamut frame with an SDR curve is not HDR
    // here.
    return frame->color_trc == AVCOL_TRC_SMPTE2084 || frame->color_trc == AVCOL_TRC_ARIB_STD_B67;
}

struct HdrToSdr::Graph
{
    std::unique_ptr<AVFilterGraph, GraphFree> graph;
    // Both filter contexts belong to the graph and are freed with it, so build clears them when it
    // replaces the graph.
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    av::Frame input;
    av::Frame output;
    // What the graph was made for; a failed build is not tried again for it.
    int width = 0;
    int height = 0;
    int format = -1;
    int transfer = -1;
    bool failed = false;
    int64_t pts = 0;

    bool madeFor(const AVFrame *f) const
    {
        return f->width == width && f->height == height && f->format == format && f->color_trc == transfer;
    }

    bool build(const AVFrame *f)
    {
        graph.reset(avfilter_graph_alloc());
        source = sink = nullptr;
        width = f->width;
        height = f->height;
        format = f->format;
        transfer = f->color_trc;
        // Set before the first early return, so that every exit but the last leaves the graph
        // marked as failed.
        failed = true;
        if (!graph)
            return false;
        const QByteArray args = QByteArray("video_size=") + QByteArray::number(f->width) + 'x'
            + QByteArray::number(f->height) + ":pix_fmt=" + QByteArray::number(f->format)
            + ":time_base=1/1000000:pixel_aspect=1/1";
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                         graph.get())
                < 0
            || avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                            graph.get())
                < 0)
            return false;
        std::unique_ptr<AVFilterInOut, InOutFree> outputs(avfilter_inout_alloc());
        std::unique_ptr<AVFilterInOut, InOutFree> inputs(avfilter_inout_alloc());
        if (!outputs || !inputs)
            return false;
        // The names are seen from the chain's ends: the source's open output feeds the chain's
        // "in", and its "out" feeds the sink.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        // The parser takes over both lists and writes back what is left unlinked, so ownership
        // leaves the smart pointers and the rest is freed below, even after a failed parse.
        AVFilterInOut *open = outputs.release();
        AVFilterInOut *ends = inputs.release();
        const QByteArray chain = QByteArray(kToSdr) + sdrFormatLike(f->format);
        const int parsed = avfilter_graph_parse_ptr(graph.get(), chain.constData(), &ends, &open, nullptr);
        avfilter_inout_free(&open);
        avfilter_inout_free(&ends);
        if (parsed < 0 || avfilter_graph_config(graph.get(), nullptr) < 0)
            return false;
        failed = false;
        return true;
    }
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
    if (!frame || !g.input || !g.output)
        return nullptr;
    if (!g.madeFor(frame))
        g.build(frame);
    if (g.failed)
        return nullptr;
    // av_frame_ref needs an empty target, and the last result's buffers are let go here.
    av_frame_unref(g.input.get());
    av_frame_unref(g.output.get());
    if (av_frame_ref(g.input.get(), frame) < 0)
        return nullptr;
    // The graph takes one picture at a time; its own times only need to rise.
    g.input->pts = g.pts++;
    // Matches the pixel_aspect the source was built with; the frame's real ratio is put back on
    // the output.
    g.input->sample_aspect_ratio = {1, 1};
    if (av_buffersrc_add_frame_flags(g.source, g.input.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0
        || av_buffersink_get_frame(g.sink, g.output.get()) < 0) {
        // A graph that refused one picture is made again for the next.
        g.width = 0;
        // With width 0 madeFor cannot match a real picture, so the next call rebuilds.
        return nullptr;
    }
    av_frame_unref(g.input.get());
    g.output->sample_aspect_ratio = frame->sample_aspect_ratio;
    return g.output.get();
}

} // namespace editor
