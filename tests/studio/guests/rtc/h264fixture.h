/*
 * Makes H.264 test video with a real encoder and judges video by decoding it again, all in memory.
 * encode() draws frames one at a time into a reused buffer and gathers the packets;
 * decodedFrames() feeds units to a fresh decoder and counts the undamaged pictures. Both take out
 * whatever the codec has ready after each accepted input, then send a null input and drain again
 * to get what it still holds.
 */
#pragma once

#include "common/avholders.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// H.264 access units made by libx264 (Annex B, as a browser's camera would
// give after depacketizing), and a count of what FFmpeg decodes from some.
namespace h264fixture {

using Unit = std::vector<uint8_t>;

// Frames of moving noise so key frames need many FU-A fragments; a key
// frame every gop frames. profile: "baseline" or "high".
inline std::vector<Unit> encode(int width, int height, int frames, int gop = 10, const char *profile = "baseline")
{
    std::vector<Unit> units;
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    // Without libx264 the result is an empty list rather than an error, so a caller that needs
    // pictures must check for it.
    if (!codec)
        return units;
    av::Codec ctx(avcodec_alloc_context3(codec));
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = {1, 30};
    ctx->framerate = {30, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = gop;
    // With no B-frames the packets come out in display order.
    ctx->max_b_frames = 0;
    ctx->bit_rate = 2000000;
    ctx->thread_count = 2;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "profile", profile, 0);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return units;
    av::Frame frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame.get(), 0);
    av::Packet packet(av_packet_alloc());
    // The fixed seed gives the same noise in each run.
    std::mt19937 noise(7);
    auto drain = [&] {
        while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
            units.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    };
    for (int i = 0; i < frames; ++i) {
        // The encoder may still refer to the last frame's buffer; this gives the frame its own
        // copy in that case, before the pixels are overwritten.
        av_frame_make_writable(frame.get());
        for (int y = 0; y < height; ++y) {
            uint8_t *row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < width; ++x)
                row[x] = uint8_t(((x + i * 4) ^ y) + (noise() & 31));
        }
        // The chroma planes have half the width and height. Each is flat and one step brighter per
        // frame: plane 1 starts at 138, plane 2 at 148.
        for (int p = 1; p < 3; ++p) {
            for (int y = 0; y < height / 2; ++y)
                std::memset(frame->data[p] + y * frame->linesize[p], 128 + p * 10 + i, size_t(width / 2));
        }
        frame->pts = i;
        if (avcodec_send_frame(ctx.get(), frame.get()) == 0)
            drain();
    }
    avcodec_send_frame(ctx.get(), nullptr);
    drain();
    return units;
}

// Pictures FFmpeg's decoder gives for the units, in order.
template <typename UnitList>
inline int decodedFrames(const UnitList &units, int *width = nullptr, int *height = nullptr)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    av::Codec ctx(avcodec_alloc_context3(codec));
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return -1;
    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    int count = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            // A damaged picture is left out of the count, but its size is still reported below.
            if (!(frame->decode_error_flags) && !(frame->flags & AV_FRAME_FLAG_CORRUPT))
                ++count;
            if (width)
                *width = frame->width;
            if (height)
                *height = frame->height;
            av_frame_unref(frame.get());
        }
    };
    for (const auto &u : units) {
        // The cast lets the units be vectors of uint8_t or std::byte. The packet only borrows the
        // bytes, so it is never unreferenced here.
        packet->data = reinterpret_cast<uint8_t *>(const_cast<typename UnitList::value_type::value_type *>(u.data()));
        packet->size = int(u.size());
        if (avcodec_send_packet(ctx.get(), packet.get()) == 0)
            drain();
    }
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    return count;
}

} // namespace h264fixture
