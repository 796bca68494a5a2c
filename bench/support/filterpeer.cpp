/*
 * Runs pictures through an FFmpeg filter graph and converts between QImage and AVFrame on either
 * side of it. The graph is built once from a description: each open input is matched by label to a
 * buffer source, and the one open output goes to a buffer sink. After that run() pushes one frame
 * per source and drains the sink, while take() only pulls, for graphs that make their own frames;
 * both leave the newest frame in output. A failed build drops the graph but keeps the reason, and
 * ok() tests for the graph.
 */
#include "bench/support/filterpeer.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
}

#include <cstring>

namespace benchpeer {

namespace {

bool isBgra(const QImage &picture)
{
    return picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied
        || picture.format() == QImage::Format_RGB32;
}

// A frame with buffers of the format and size, their bytes not set.
av::Frame allocated(AVPixelFormat format, QSize size)
{
    av::Frame f(av_frame_alloc());
    f->format = format;
    f->width = size.width();
    f->height = size.height();
    if (av_frame_get_buffer(f.get(), 32) < 0)
        return {};
    return f;
}

} // namespace

struct FilterPeer::Graph
{
    av::FilterGraph graph;
    // In the order of the inputs, not of the graph's open pads; run() relies on this to pair
    // frames[i] with sources[i]. The contexts belong to the graph.
    std::vector<AVFilterContext *> sources;
    AVFilterContext *sink = nullptr;
    av::Frame output;
    // Receives from the sink, so that output is replaced only once a new frame has really come.
    av::Frame next;
    int64_t pts = 0;
    QString why;

    bool build(const std::vector<Input> &inputs, const QString &description, int threads);
};

// Returns false with the reason in why at the first step that fails; the constructor then frees
// the half-built graph.
bool FilterPeer::Graph::build(const std::vector<Input> &inputs, const QString &description, int threads)
{
    graph.reset(avfilter_graph_alloc());
    graph->nb_threads = threads;
    output.reset(av_frame_alloc());
    next.reset(av_frame_alloc());
    AVFilterInOut *open = nullptr;
    AVFilterInOut *ends = nullptr;
    if (avfilter_graph_parse2(graph.get(), description.toUtf8().constData(), &open, &ends) < 0) {
        why = QStringLiteral("the graph \"%1\" does not parse").arg(description);
        return false;
    }
    // The owners free both lists on each return below.
    av::FilterInOut opened(open), ended(ends);
    sources.assign(inputs.size(), nullptr);
    for (AVFilterInOut *io = opened.get(); io; io = io->next) {
        const QByteArray label(io->name ? io->name : "");
        size_t k = 0;
        // Takes the first input with this label that has no source yet, so inputs sharing a label
        // are used in their order: with two unlabelled ones, the first open pad gets input 0 and
        // the second gets input 1.
        while (k < inputs.size() && (inputs[k].label != label || sources[k]))
            ++k;
        if (k == inputs.size()) {
            why = QStringLiteral("the graph's input \"%1\" has no source").arg(QString::fromUtf8(label));
            return false;
        }
        const Input &in = inputs[k];
        // The time base is one frame, so a pts is a frame number: at 25 fps, pts 50 is second 2.
        // The single fps argument fills both places marked %4.
        const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:frame_rate=%4/1:pixel_aspect=1/1")
                                    .arg(in.size.width())
                                    .arg(in.size.height())
                                    .arg(int(in.format))
                                    .arg(in.fps)
                                    .toLatin1();
        const QByteArray name = label.isEmpty() ? QByteArray("in") : label;
        if (avfilter_graph_create_filter(&sources[k], avfilter_get_by_name("buffer"), name.constData(), args.constData(),
                                         nullptr, graph.get())
                < 0
            || avfilter_link(sources[k], 0, io->filter_ctx, unsigned(io->pad_idx)) < 0) {
            why = QStringLiteral("no source for \"%1\"").arg(QString::fromUtf8(name));
            return false;
        }
    }
    // An input the graph did not ask for is an error too, as run() would have no source to hand
    // its frame to.
    for (size_t k = 0; k < inputs.size(); ++k)
        if (!sources[k]) {
            why = QStringLiteral("the graph takes no input \"%1\"").arg(QString::fromUtf8(inputs[k].label));
            return false;
        }
    // Exactly one output may be open: none leaves nothing to read, and a second would have no
    // sink.
    if (!ended || ended->next) {
        why = QStringLiteral("the graph \"%1\" needs one open output").arg(description);
        return false;
    }
    if (avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) < 0
        || avfilter_link(ended->filter_ctx, unsigned(ended->pad_idx), sink, 0) < 0
        || avfilter_graph_config(graph.get(), nullptr) < 0) {
        why = QStringLiteral("the graph \"%1\" does not build").arg(description);
        return false;
    }
    return true;
}

FilterPeer::FilterPeer(const std::vector<Input> &inputs, const QString &description, int threads)
    : m_graph(std::make_unique<Graph>())
{
    // The source and sink pointers die with the graph here, which is why run() and take() check
    // ok() before using them.
    if (!m_graph->build(inputs, description, threads))
        m_graph->graph.reset();
}

FilterPeer::FilterPeer(const Input &input, const QString &description, int threads)
    : FilterPeer(std::vector<Input> {input}, description, threads)
{
}

FilterPeer::~FilterPeer() = default;

bool FilterPeer::ok() const
{
    return m_graph->graph != nullptr;
}

QString FilterPeer::why() const
{
    return m_graph->why;
}

void FilterPeer::setFirstFrame(qint64 first)
{
    m_graph->pts = first;
}

// True means no error, not that a picture came out: a filter may hold frames back, and then *got
// is 0 and output() is null.
bool FilterPeer::run(std::span<AVFrame *const> frames, int *got)
{
    Graph &g = *m_graph;
    if (got)
        *got = 0;
    if (!ok() || frames.size() != g.sources.size())
        return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Written into the caller's frame. Inputs get the same number so that filters with several
        // inputs see the frames as belonging together.
        frames[i]->pts = g.pts;
        if (av_buffersrc_add_frame_flags(g.sources[i], frames[i], AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
            return false;
    }
    ++g.pts;
    // The last frame goes back to the pool first, so the graph reuses its buffer.
    av_frame_unref(g.output.get());
    for (;;) {
        const int r = av_buffersink_get_frame(g.sink, g.next.get());
        // Nothing more to take until further frames are pushed, or ever: the normal way out.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // A move needs an empty target, or the reference held there would be lost; it also leaves
        // next blank for the following round.
        av_frame_unref(g.output.get());
        av_frame_move_ref(g.output.get(), g.next.get());
        if (got)
            ++*got;
    }
}

bool FilterPeer::run(AVFrame *frame, int *got)
{
    return run(std::span<AVFrame *const>(&frame, 1), got);
}

// Unlike run(), a failed take leaves the earlier output in place. A graph waiting for input also
// gives false.
bool FilterPeer::take()
{
    Graph &g = *m_graph;
    if (!ok() || av_buffersink_get_frame(g.sink, g.next.get()) < 0)
        return false;
    av_frame_unref(g.output.get());
    av_frame_move_ref(g.output.get(), g.next.get());
    return true;
}

// The frame stays the peer's own; the next run() or take() replaces its contents.
const AVFrame *FilterPeer::output() const
{
    const AVFrame *f = m_graph->output.get();
    // An unreferenced frame still exists but has no data, so the data pointer tells whether a
    // picture is held.
    return f && f->data[0] ? f : nullptr;
}

// Takes one of three ways: planar RGB at the picture's own size is split by hand, BGRA at that
// size is copied by rows, and anything else, scaling included, goes through swscale. An empty
// frame means that the allocation or the scaler failed.
av::Frame pictureFrame(const QImage &picture, AVPixelFormat format, QSize size)
{
    const QSize to = size.isValid() ? size : picture.size();
    const bool planar = (format == AV_PIX_FMT_GBRAP || format == AV_PIX_FMT_GBRP) && to == picture.size();
    const bool alpha = format == AV_PIX_FMT_GBRAP;
    // The split into planes with alpha needs straight colours, so premultiplied pictures are
    // converted. On the other ways a 32-bit picture is passed as it is, premultiplied or not.
    const QImage from = planar ? picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        : isBgra(picture)      ? picture
                               : picture.convertToFormat(QImage::Format_ARGB32);
    av::Frame f = allocated(format, to);
    if (!f)
        return {};
    if (planar) {
        for (int y = 0; y < f->height; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(from.constScanLine(y));
            for (int x = 0; x < f->width; ++x) {
                // The planes are in the order G, B, R, A: the pixel 0x80FF4020 gives 0x40, 0x20,
                // 0xFF and 0x80.
                const uint32_t p = row[x];
                f->data[0][y * f->linesize[0] + x] = uint8_t(p >> 8);  // G
                f->data[1][y * f->linesize[1] + x] = uint8_t(p);       // B
                f->data[2][y * f->linesize[2] + x] = uint8_t(p >> 16); // R
                if (alpha)
                    f->data[3][y * f->linesize[3] + x] = uint8_t(p >> 24);
            }
        }
    } else if (format == AV_PIX_FMT_BGRA && to == picture.size()) {
        av_image_copy_plane(f->data[0], f->linesize[0], from.constBits(), int(from.bytesPerLine()), from.width() * 4,
                            from.height());
    } else {
        av::Sws sws(sws_getContext(from.width(), from.height(), AV_PIX_FMT_BGRA, f->width, f->height, format,
                                   SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!sws)
            return {};
        const uint8_t *src[] = {from.constBits()};
        const int stride[] = {int(from.bytesPerLine())};
        sws_scale(sws.get(), src, stride, 0, from.height(), f->data, f->linesize);
    }
    return f;
}

av::Frame wrapPicture(const QImage &picture)
{
    const QImage bgra = isBgra(picture) ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    // A heap copy of the QImage shares the pixels and keeps them alive until the last reference to
    // the buffer goes, when the callback deletes it. The read-only flag makes
    // av_frame_make_writable() copy instead of writing into the shared picture.
    auto *kept = new QImage(bgra);
    AVBufferRef *buffer = av_buffer_create(
        const_cast<uint8_t *>(kept->constBits()), size_t(kept->sizeInBytes()),
        [](void *opaque, uint8_t *) { delete static_cast<QImage *>(opaque); }, kept, AV_BUFFER_FLAG_READONLY);
    if (!buffer) {
        // Without a buffer the callback won't run, so the copy is deleted here.
        delete kept;
        return {};
    }
    av::Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_BGRA;
    f->width = kept->width();
    f->height = kept->height();
    f->buf[0] = buffer;
    f->data[0] = buffer->data;
    f->linesize[0] = int(kept->bytesPerLine());
    return f;
}

// The pixels are copied, so the picture outlives the frame.
QImage framePicture(const AVFrame *frame)
{
    if (!frame || !frame->data[0])
        return {};
    QImage out(frame->width, frame->height, QImage::Format_ARGB32);
    if (frame->format == AV_PIX_FMT_BGRA) {
        av_image_copy_plane(out.bits(), int(out.bytesPerLine()), frame->data[0], frame->linesize[0], out.width() * 4,
                            out.height());
        return out;
    }
    av::Sws sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
                               AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    uint8_t *dst[] = {out.bits()};
    const int stride[] = {int(out.bytesPerLine())};
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, stride);
    return out;
}

av::Frame blankFrame(AVPixelFormat format, QSize size, uint8_t value)
{
    av::Frame f = allocated(format, size);
    if (f)
        fillFrame(f.get(), value);
    return f;
}

void fillFrame(AVFrame *frame, uint8_t value)
{
    if (av_frame_make_writable(frame) < 0)
        return;
    // The bytes of a row without padding: 400 for BGRA 100 pixels wide.
    const int bytes = av_image_get_linesize(AVPixelFormat(frame->format), frame->width, 0);
    for (int y = 0; y < frame->height; ++y)
        std::memset(frame->data[0] + ptrdiff_t(y) * frame->linesize[0], value, size_t(bytes));
}

QImage testPicture(QSize size, int n)
{
    FilterPeer source(std::vector<FilterPeer::Input> {},
                      QStringLiteral("testsrc2=size=%1x%2:rate=25,format=pix_fmts=bgra").arg(size.width()).arg(size.height()),
                      0);
    // Frames come only in order, so n + 1 are taken and the last is kept: n = 3 takes frames 0 to
    // 3, and the cost grows with n.
    for (int i = 0; i <= n; ++i)
        if (!source.take())
            return {};
    return framePicture(source.output()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace benchpeer
