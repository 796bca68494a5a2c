/*
 * Runs one fixed picture through a libavfilter graph as often as asked, so that a caller can time
 * the filter alone. The constructor does the work that is needed once: it unpacks the picture into
 * a planar frame, then links a buffer source, the described filters and a buffer sink. Failures
 * there are kept as text instead of thrown, so ok() tells whether the graph is usable and why()
 * gives the reason. Each runOnce() then pushes the same frame and pulls one result.
 */
#include "ffmpegpeer.h"

#include "common/avholders.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace benchpeer {

namespace {

// The FFmpeg free functions take the address of a pointer and null it; here that is the deleter's
// own parameter.
struct GraphFree {
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct InOutFree {
    void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); }
};

} // namespace

struct FilterPeer::Graph {
    std::unique_ptr<AVFilterGraph, GraphFree> graph;
    // Source and sink belong to the graph and dangle once it is freed, so they are never released
    // separately.
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    av::Frame input;
    av::Frame output;
    QString why;
};

FilterPeer::FilterPeer(const QImage &source, const QString &description, int threads)
    : m_graph(std::make_unique<Graph>())
{
    Graph &g = *m_graph;
    const QImage bgra = source.convertToFormat(QImage::Format_ARGB32);
    g.graph.reset(avfilter_graph_alloc());
    // Has to be set before the first filter is added to the graph.
    g.graph->nb_threads = threads;
    g.input.reset(av_frame_alloc());
    g.output.reset(av_frame_alloc());
    // Planar RGB with alpha is what the RGB filters take without a conversion step.
    AVFrame *in = g.input.get();
    in->format = AV_PIX_FMT_GBRAP;
    in->width = bgra.width();
    in->height = bgra.height();
    if (av_frame_get_buffer(in, 32) < 0) {
        g.why = QStringLiteral("no frame buffer");
        return;
    }
    // Rows are addressed through linesize, as alignment can make them wider than the picture. A
    // pixel 0xFF102030 gives G 0x20, B 0x30, R 0x10 and A 0xFF.
    for (int y = 0; y < in->height; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(bgra.constScanLine(y));
        for (int x = 0; x < in->width; ++x) {
            const uint32_t p = row[x];
            in->data[0][y * in->linesize[0] + x] = uint8_t(p >> 8);  // G
            in->data[1][y * in->linesize[1] + x] = uint8_t(p);       // B
            in->data[2][y * in->linesize[2] + x] = uint8_t(p >> 16); // R
            in->data[3][y * in->linesize[3] + x] = uint8_t(p >> 24); // A
        }
    }
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/25:pixel_aspect=1/1")
                                .arg(in->width)
                                .arg(in->height)
                                .arg(int(AV_PIX_FMT_GBRAP))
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
    // The names are seen from the description: the source's open output feeds its "in", and its
    // "out" feeds the sink.
    std::unique_ptr<AVFilterInOut, InOutFree> outputs(avfilter_inout_alloc()), inputs(avfilter_inout_alloc());
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    // Parsing rewrites both pointers to whatever stays unlinked, so ownership leaves the holders
    // and the remainder is freed by hand.
    AVFilterInOut *o = outputs.release(), *i = inputs.release();
    const int parsed = avfilter_graph_parse_ptr(g.graph.get(), description.toLatin1().constData(), &i, &o, nullptr);
    avfilter_inout_free(&i);
    avfilter_inout_free(&o);
    if (parsed < 0 || avfilter_graph_config(g.graph.get(), nullptr) < 0) {
        g.why = QStringLiteral("the graph \"%1\" does not build").arg(description);
        g.graph.reset();
    }
}

FilterPeer::~FilterPeer() = default;

bool FilterPeer::ok() const
{
    return m_graph->graph != nullptr && m_graph->why.isEmpty();
}

QString FilterPeer::why() const
{
    return m_graph->why;
}

bool FilterPeer::runOnce()
{
    Graph &g = *m_graph;
    if (!ok())
        return false;
    // Takes its own reference, so the input frame remains valid for the next run.
    if (av_buffersrc_write_frame(g.source, g.input.get()) < 0)
        return false;
    // The sink overwrites the frame without releasing it, so the previous result must go first.
    av_frame_unref(g.output.get());
    return av_buffersink_get_frame(g.sink, g.output.get()) >= 0;
}

} // namespace benchpeer
