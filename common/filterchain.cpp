/*
 * Runs frames through an FFmpeg filter chain held in one Graph, which also records the shape the
 * chain was built for. build joins a buffer source, the parsed chain and a buffersink; push feeds
 * the source and pull drains the sink. Neither builds anything: both return false until build has
 * succeeded, so madeFor and failedFor tell a caller whether to go on, build or give the shape up.
 * Failure is kept with the shape, so a frame of another shape is not held back by it.
 */
#include "common/filterchain.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace {

// The source's time base; the frames pushed keep their own stream's counts.
constexpr AVRational kPushedTimeBase{1, 1000000};
constexpr int kGraphThreads = 2;

} // namespace

struct FilterChain::Graph
{
    av::FilterGraph graph;
    // Source and sink belong to the graph: freeing it frees them, so they are cleared wherever it
    // is reset.
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    QByteArray chain;
    int width = 0;
    int height = 0;
    int format = -1;
    int transfer = -1;
    bool failed = false;
    bool ended = false;

    bool sameShape(const AVFrame *f) const
    {
        return f->width == width && f->height == height && f->format == format && f->color_trc == transfer;
    }
};

FilterChain::FilterChain()
    : m_graph(std::make_unique<Graph>())
{
}

FilterChain::~FilterChain() = default;

bool FilterChain::build(const AVFrame *f, const QByteArray &chain)
{
    Graph &g = *m_graph;
    g.graph.reset(avfilter_graph_alloc());
    g.source = g.sink = nullptr;
    g.chain = chain;
    g.width = f->width;
    g.height = f->height;
    g.format = f->format;
    g.transfer = f->color_trc;
    // Counted as failed until the last step works, so each early return below leaves this shape
    // marked as refused.
    g.failed = true;
    g.ended = false;
    if (!g.graph)
        return false;
    // Every reader has its own chains: a thread per processor for each would
    // crowd the machine; set before the filters are made.
    g.graph->nb_threads = kGraphThreads;
    const AVRational sar =
        f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0 ? f->sample_aspect_ratio : AVRational{1, 1};
    const QByteArray args = QByteArray("video_size=") + QByteArray::number(f->width) + 'x'
        + QByteArray::number(f->height) + ":pix_fmt=" + QByteArray::number(f->format)
        + ":time_base=1/1000000:pixel_aspect=" + QByteArray::number(sar.num) + '/' + QByteArray::number(sar.den);
    if (avfilter_graph_create_filter(&g.source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                     g.graph.get())
            < 0
        || avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                        g.graph.get())
            < 0)
        return false;
    av::FilterInOut outputs(avfilter_inout_alloc());
    av::FilterInOut inputs(avfilter_inout_alloc());
    if (!outputs || !inputs)
        return false;
    // The names are seen from outside the chain: the source's output feeds the chain's open input,
    // "in", and the chain's open output, "out", feeds the sink.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    // The parser takes both lists over and leaves in the pointers what it did not link, so the
    // holders let go first; otherwise the lists would be freed twice.
    AVFilterInOut *open = outputs.release();
    AVFilterInOut *ends = inputs.release();
    const int parsed = avfilter_graph_parse_ptr(g.graph.get(), chain.constData(), &ends, &open, nullptr);
    avfilter_inout_free(&open);
    avfilter_inout_free(&ends);
    if (parsed < 0 || avfilter_graph_config(g.graph.get(), nullptr) < 0)
        return false;
    g.failed = false;
    return true;
}

bool FilterChain::madeFor(const AVFrame *frame) const
{
    return m_graph->graph && !m_graph->failed && m_graph->sameShape(frame);
}

bool FilterChain::failedFor(const AVFrame *frame) const
{
    return m_graph->failed && m_graph->sameShape(frame);
}

bool FilterChain::push(const AVFrame *frame)
{
    Graph &g = *m_graph;
    if (!g.graph || g.failed || g.ended)
        return false;
    if (!frame) {
        // After the end no more frames are taken until build runs again, while pull can still
        // fetch what the filters held back.
        g.ended = true;
        return av_buffersrc_add_frame_flags(g.source, nullptr, 0) >= 0;
    }
    if (av_buffersrc_add_frame_flags(g.source, const_cast<AVFrame *>(frame), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        // Frames of this shape are refused from now on rather than a graph built for each.
        g.failed = true;
        g.graph.reset();
        g.source = g.sink = nullptr;
        return false;
    }
    return true;
}

bool FilterChain::passOne(const AVFrame *frame, AVFrame *scratch, AVFrame *out, int64_t *pts)
{
    av_frame_unref(scratch);
    // A second reference to the same picture, so that stamping the time leaves the caller's frame
    // as it was.
    if (av_frame_ref(scratch, frame) < 0)
        return false;
    scratch->pts = (*pts)++;
    const bool passed = push(scratch) && pull(out);
    av_frame_unref(scratch);
    return passed;
}

bool FilterChain::pull(AVFrame *out)
{
    Graph &g = *m_graph;
    if (!g.graph || g.failed)
        return false;
    av_frame_unref(out);
    return av_buffersink_get_frame(g.sink, out) >= 0;
}

int64_t FilterChain::pushedTime(int64_t pulledTime) const
{
    const Graph &g = *m_graph;
    if (!g.sink || pulledTime == AV_NOPTS_VALUE)
        return pulledTime;
    // With a sink counting in 1/2000000, a pulled 3000 becomes 1500.
    return av_rescale_q(pulledTime, av_buffersink_get_time_base(g.sink), kPushedTimeBase);
}

void FilterChain::reset()
{
    Graph &g = *m_graph;
    g.graph.reset();
    g.source = g.sink = nullptr;
    // A shape that failed stays refused: a seek does not make it work.
    if (!g.failed)
        g.width = 0;
}
