#pragma once

// Owners of the FFmpeg objects the video sources use, so each is freed in one place.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include <QString>

namespace avh {

struct FormatClose { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsFree { void operator()(SwsContext *s) const { sws_freeContext(s); } };
struct SwrFree { void operator()(SwrContext *s) const { swr_free(&s); } };
struct DictFree { void operator()(AVDictionary *d) const { av_dict_free(&d); } };

using Format = std::unique_ptr<AVFormatContext, FormatClose>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Sws = std::unique_ptr<SwsContext, SwsFree>;
using Swr = std::unique_ptr<SwrContext, SwrFree>;

// A decoded picture shared between the decoding thread and the hub's pool.
using SharedFrame = std::shared_ptr<const AVFrame>;
// A reference to the frame's buffers that outlives the decoder's reuse of it.
SharedFrame shareFrame(const AVFrame *frame);

QString errorText(int err);

} // namespace avh
