#pragma once

// Owners of FFmpeg objects, so each kind is freed in exactly one place.
// Header only: link PkgConfig::FFMPEG where it is used (and
// PkgConfig::AVFILTER where a filter graph is).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

namespace av {

struct FormatClose { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsFree { void operator()(SwsContext *s) const { sws_freeContext(s); } };
struct SwrFree { void operator()(SwrContext *s) const { swr_free(&s); } };
// A file being written: its output is closed when the muxer opened one.
struct OutputClose
{
    void operator()(AVFormatContext *f) const
    {
        if (f->pb && !(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct BufferUnref { void operator()(AVBufferRef *b) const { av_buffer_unref(&b); } };
struct FilterGraphFree { void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); } };
struct FilterInOutFree { void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); } };
// A context reading through the owner's callback, with its buffer.
struct IoContextFree
{
    void operator()(AVIOContext *io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using Format = std::unique_ptr<AVFormatContext, FormatClose>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Sws = std::unique_ptr<SwsContext, SwsFree>;
using Swr = std::unique_ptr<SwrContext, SwrFree>;
using Output = std::unique_ptr<AVFormatContext, OutputClose>;
using Buffer = std::unique_ptr<AVBufferRef, BufferUnref>;
using FilterGraph = std::unique_ptr<AVFilterGraph, FilterGraphFree>;
using FilterInOut = std::unique_ptr<AVFilterInOut, FilterInOutFree>;
using IoContext = std::unique_ptr<AVIOContext, IoContextFree>;

// A decoded picture shared between threads, holding its own reference to
// the buffers so the decoder may reuse its frame.
using SharedFrame = std::shared_ptr<const AVFrame>;
inline SharedFrame shareFrame(const AVFrame *frame)
{
    AVFrame *copy = av_frame_clone(frame);
    if (!copy)
        return {};
    return SharedFrame(copy, [](const AVFrame *f) {
        AVFrame *p = const_cast<AVFrame *>(f);
        av_frame_free(&p);
    });
}

// FFmpeg's text for an error code.
inline QString errorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

} // namespace av
