/*
 * Sends one reused BGRA frame at a time through an FFmpeg filter graph and drops the drawn result,
 * so that only the drawing costs time. The constructor links a buffer source, the parsed chain and
 * a buffer sink, then makes the frame; when the filters or the chain fail it stores a reason and
 * stops early, and ok() only tests that this reason is empty. drawNext() uses source, sink and
 * frame unchecked, so ask ok() first.
 */
#include "bench/support/drawchainpeer.h"

#include "common/avholders.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <cstring>

namespace {

struct GraphFree
{
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};

} // namespace

struct DrawChainPeer::Graph
{
    std::unique_ptr<AVFilterGraph, GraphFree> graph;
    // Owned by the graph, like the sink, and freed with it.
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    av::Frame frame;
    av::Frame result;
    qint64 pts = 0;
    QString why;
};

DrawChainPeer::DrawChainPeer(QSize size, const QString &chain, int fps)
    : m_graph(std::make_unique<Graph>())
{
    Graph &g = *m_graph;
    g.graph.reset(avfilter_graph_alloc());
    g.graph->nb_threads = 1;
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:pixel_aspect=1/1")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(AV_PIX_FMT_BGRA))
                                .arg(fps)
                                .toLatin1();
    if (avfilter_graph_create_filter(&g.source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                     g.graph.get())
            < 0
        || avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                        g.graph.get())
               < 0) {
        g.why = QStringLiteral("no buffer filters");
        return;
    }
    // The names are seen from the chain: its input "in" is fed by the source, so the source goes
    // on the list of open outputs and the sink on the list of open inputs.
    AVFilterInOut *out = avfilter_inout_alloc();
    AVFilterInOut *in = avfilter_inout_alloc();
    out->name = av_strdup("in");
    out->filter_ctx = g.source;
    in->name = av_strdup("out");
    in->filter_ctx = g.sink;
    const int parsed = avfilter_graph_parse_ptr(g.graph.get(), chain.toUtf8().constData(), &in, &out, nullptr);
    // Parsing leaves in the lists what is still unlinked, so both are freed whether or not it
    // worked.
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (parsed < 0 || avfilter_graph_config(g.graph.get(), nullptr) < 0) {
        g.why = QStringLiteral("the filter chain could not be made: %1").arg(chain);
        return;
    }
    g.frame.reset(av_frame_alloc());
    g.frame->format = AV_PIX_FMT_BGRA;
    g.frame->width = size.width();
    g.frame->height = size.height();
    av_frame_get_buffer(g.frame.get(), 32);
    // Row by row, since linesize may be larger than width * 4.
    for (int y = 0; y < g.frame->height; ++y)
        std::memset(g.frame->data[0] + y * g.frame->linesize[0], 0x40, size_t(g.frame->width) * 4);
    g.result.reset(av_frame_alloc());
}

DrawChainPeer::~DrawChainPeer() = default;

bool DrawChainPeer::ok() const
{
    return m_graph->why.isEmpty();
}

QString DrawChainPeer::why() const
{
    return m_graph->why;
}

void DrawChainPeer::setFirstFrame(qint64 frame)
{
    m_graph->pts = frame;
}

void DrawChainPeer::drawNext(bool clear)
{
    Graph &g = *m_graph;
    // The graph may still hold the buffer sent last time; this gives the frame one of its own
    // before it is changed.
    if (av_frame_make_writable(g.frame.get()) < 0)
        return;
    if (clear)
        for (int y = 0; y < g.frame->height; ++y)
            std::memset(g.frame->data[0] + y * g.frame->linesize[0], 0, size_t(g.frame->width) * 4);
    g.frame->pts = g.pts++;
    if (av_buffersrc_add_frame_flags(g.source, g.frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return;
    if (av_buffersink_get_frame(g.sink, g.result.get()) >= 0)
        av_frame_unref(g.result.get());
}
