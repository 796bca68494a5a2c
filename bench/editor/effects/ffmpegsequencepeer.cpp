/*
 * Feeds pictures held in memory through an FFmpeg filter graph that may look across frames, and
 * renders single FFmpeg test pictures. The constructor converts every picture to a planar frame up
 * front, so runOnce spends its time in the graph and not on conversion. It then makes one buffer
 * source per input and joins them to a sink through the description. A failure there is kept as
 * text, and ok() must hold before runOnce does anything. Each runOnce pushes one frame per input,
 * then drains the sink.
 */
#include "ffmpegsequencepeer.h"

#include "common/avholders.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <vector>

namespace benchpeer {

namespace {

struct GraphFree {
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct InOutFree {
    void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); }
};

av::Frame planarFrame(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    av::Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_GBRP;
    f->width = rgb.width();
    f->height = rgb.height();
    if (av_frame_get_buffer(f.get(), 32) < 0)
        return {};
    for (int y = 0; y < f->height; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(rgb.constScanLine(y));
        for (int x = 0; x < f->width; ++x) {
            // GBRP stores green, blue, red in planes 0, 1, 2, while an RGB32 pixel is 0xffRRGGBB.
            // A pixel 0xff1ebe46 puts be in plane 0, 46 in plane 1 and 1e in plane 2. Rows step by
            // linesize, which alignment can make larger than the width.
            f->data[0][y * f->linesize[0] + x] = uint8_t(row[x] >> 8);
            f->data[1][y * f->linesize[1] + x] = uint8_t(row[x]);
            f->data[2][y * f->linesize[2] + x] = uint8_t(row[x] >> 16);
        }
    }
    return f;
}

} // namespace

struct SequencePeer::Graph {
    std::unique_ptr<AVFilterGraph, GraphFree> graph;
    // Borrowed, like sink: the graph owns its filter contexts, so these dangle once it is reset.
    std::vector<AVFilterContext *> sources;
    AVFilterContext *sink = nullptr;
    std::vector<std::vector<av::Frame>> frames;
    av::Frame output;
    int64_t next = 0;
    QString why;
};

SequencePeer::SequencePeer(const QList<QList<QImage>> &inputs, const QString &description, int threads)
    : m_graph(std::make_unique<Graph>())
{
    Graph &g = *m_graph;
    g.graph.reset(avfilter_graph_alloc());
    // FFmpeg reads this as filters are added, so it has to be set before the first one is created.
    g.graph->nb_threads = threads;
    g.output.reset(av_frame_alloc());
    AVFilterInOut *outs = nullptr;
    for (int i = 0; i < inputs.size(); ++i) {
        std::vector<av::Frame> list;
        for (const QImage &p : inputs.at(i))
            list.push_back(planarFrame(p));
        if (list.empty() || !list.front()) {
            g.why = QStringLiteral("no input frames");
            return;
        }
        // The size comes from the input's first picture, so the others in that list must match it.
        // With a 1/25 time base, a pts step of 1 is one frame, 40 ms.
        const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/25:pixel_aspect=1/1:frame_rate=25/1")
                                    .arg(list.front()->width)
                                    .arg(list.front()->height)
                                    .arg(int(AV_PIX_FMT_GBRP))
                                    .toLatin1();
        AVFilterContext *src = nullptr;
        const QByteArray name = "in" + QByteArray::number(i);
        if (avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), name.constData(), args.constData(),
                                         nullptr, g.graph.get())
            < 0) {
            g.why = QStringLiteral("no buffer filter");
            return;
        }
        // To the parser, a source's open output feeds a labelled input of the description, here
        // [in0], [in1] and so on. Matching goes by name, so prepending to the list, which reverses
        // it, does no harm.
        AVFilterInOut *io = avfilter_inout_alloc();
        io->name = av_strdup(name.constData());
        io->filter_ctx = src;
        io->next = outs;
        outs = io;
        g.sources.push_back(src);
        g.frames.push_back(std::move(list));
    }
    if (avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     g.graph.get())
        < 0) {
        g.why = QStringLiteral("no sink");
        avfilter_inout_free(&outs);
        return;
    }
    AVFilterInOut *ins = avfilter_inout_alloc();
    ins->name = av_strdup("out");
    ins->filter_ctx = g.sink;
    // The parser updates both lists to the pads still unlinked, so whatever remains is freed here
    // whether or not it succeeded.
    const int parsed = avfilter_graph_parse_ptr(g.graph.get(), description.toLatin1().constData(), &ins, &outs, nullptr);
    avfilter_inout_free(&ins);
    avfilter_inout_free(&outs);
    if (parsed < 0 || avfilter_graph_config(g.graph.get(), nullptr) < 0) {
        g.why = QStringLiteral("the graph \"%1\" does not build").arg(description);
        g.graph.reset();
    }
}

// Defaulted here because the unique_ptr needs the complete Graph to delete it, and the header only
// declares that type.
SequencePeer::~SequencePeer() = default;

bool SequencePeer::ok() const
{
    // Both tests count: an early return in the constructor leaves the graph allocated and sets
    // only the text.
    return m_graph->graph != nullptr && m_graph->why.isEmpty();
}

QString SequencePeer::why() const
{
    return m_graph->why;
}

bool SequencePeer::runOnce(int *frames)
{
    Graph &g = *m_graph;
    if (!ok())
        return false;
    for (size_t i = 0; i < g.sources.size(); ++i) {
        const std::vector<av::Frame> &list = g.frames[i];
        // With three pictures, push 4 takes picture 1 but carries pts 4, so time keeps rising
        // while pictures repeat. The source takes its own reference, which leaves the stored frame
        // ours to use again.
        AVFrame *f = list[size_t(g.next) % list.size()].get();
        f->pts = g.next;
        if (av_buffersrc_write_frame(g.sources[i], f) < 0)
            return false;
    }
    ++g.next;
    int got = 0;
    for (;;) {
        av_frame_unref(g.output.get());
        const int r = av_buffersink_get_frame(g.sink, g.output.get());
        // Normally this is EAGAIN, the graph wanting more input. A filter that waits for later
        // frames can thus give a count of 0 on one push and several on another.
        if (r < 0)
            break;
        ++got;
    }
    if (frames)
        *frames = got;
    return true;
}

QImage testPicture(QSize size, int n)
{
    std::unique_ptr<AVFilterGraph, GraphFree> graph(avfilter_graph_alloc());
    AVFilterContext *src = nullptr, *fmt = nullptr, *sink = nullptr;
    const QByteArray args = QStringLiteral("size=%1x%2:rate=25").arg(size.width()).arg(size.height()).toLatin1();
    if (avfilter_graph_create_filter(&src, avfilter_get_by_name("testsrc2"), "src", args.constData(), nullptr,
                                     graph.get())
            < 0
        || avfilter_graph_create_filter(&fmt, avfilter_get_by_name("format"), "fmt", "pix_fmts=bgra", nullptr,
                                        graph.get())
               < 0
        || avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                        graph.get())
               < 0
        || avfilter_link(src, 0, fmt, 0) < 0 || avfilter_link(fmt, 0, sink, 0) < 0
        || avfilter_graph_config(graph.get(), nullptr) < 0)
        return {};
    av::Frame f(av_frame_alloc());
    // The source can only be read forward, so frame n costs n + 1 pulls; n = 0 takes the first.
    for (int i = 0; i <= n; ++i) {
        av_frame_unref(f.get());
        if (av_buffersink_get_frame(sink, f.get()) < 0)
            return {};
    }
    QImage out(f->width, f->height, QImage::Format_ARGB32);
    // On a little-endian machine ARGB32 lies in memory as B, G, R, A, the same as bgra, so rows
    // copy unchanged. They go one at a time because the two strides may differ.
    for (int y = 0; y < f->height; ++y)
        memcpy(out.scanLine(y), f->data[0] + y * f->linesize[0], size_t(f->width) * 4);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace benchpeer
