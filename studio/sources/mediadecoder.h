#pragma once

#include "common/avholders.h"
#include "common/deinterlacer.h"
#include "common/keyframeseek.h"

#include <QMap>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// One opened media file or stream: demuxes, decodes the best video and sound
// streams, and resamples the sound to interleaved stereo float at 48 kHz.
class MediaDecoder
{
public:
    static constexpr int kSoundRate = 48000;

    using VideoHandler = std::function<void(const AVFrame *frame, qint64 ptsMs)>;
    using SoundHandler = std::function<void(const float *stereo, int frames, qint64 ptsMs)>;

    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder &) = delete;
    MediaDecoder &operator=(const MediaDecoder &) = delete;

    // Opens an address or file. While it blocks (connecting, listening, reading),
    // FFmpeg asks `interrupted` whether to give up.
    bool open(const QString &address, const QMap<QString, QString> &options,
              std::function<bool()> interrupted, QString *error);
    void close();
    // Options for opening a file path: only local files may be read, so a
    // path is never taken for a network address or another FFmpeg protocol.
    static QMap<QString, QString> localFileOptions()
    {
        return {{QStringLiteral("protocol_whitelist"), QStringLiteral("file")}};
    }
    // The next open reads through this context (the caller's, who keeps it
    // past close()) instead of opening the address.
    void setCustomInput(AVIOContext *io) { m_customInput = io; }
    // Forces a demuxer by FFmpeg name for the next open ("apng" for PNG files).
    void setInputFormat(const char *name) { m_inputFormat = name; }
    // Interlaced films are handed out as whole pictures, woven by bwdif one
    // for each frame; progressive ones are handed out as decoded.
    void setWeaveFields(bool weave) { m_weaveFields = weave; }
    bool isOpen() const { return bool(m_format); }
    // Whether the last open() got its input open (a network peer's handshake
    // done and data coming), even when it failed afterwards; kept past close().
    bool inputWasOpened() const { return m_inputWasOpened; }

    enum class Step { Ok, End, Error };
    // Reads one packet and hands out whatever it decodes to. At the end the
    // decoders are drained before End is returned.
    Step step(const VideoHandler &video, const SoundHandler &sound);
    // Seeks so that the pictures decoded next are whole from the key frame
    // at or before ms on (0: the file's first packet), and forgets buffered data.
    bool seek(qint64 ms);

    bool hasVideo() const { return bool(m_video); }
    bool hasSound() const { return bool(m_sound); }
    qint64 durationMs() const;
    double nominalRate() const;
    QString videoCodecName() const;
    QString soundText() const; // "%1 %2 Hz %3 ch", empty without sound
    // During a sound handler's call: the same frames as the source's own
    // surround channels (kSurroundLanes a frame, lanes it lacks silent), each
    // at the level the stereo fold gives a front channel; null for a source
    // of one or two channels or one with a channel no speaker takes.
    const float *soundLanes() const { return m_lanesReady ? m_lanes.data() : nullptr; }
    qint64 bytesRead() const;
    int brokenCount() const { return m_broken; }

private:
    bool openDecoder(int index, av::Codec &out);
    Step decodeFrom(AVCodecContext *ctx, const AVPacket *packet, const VideoHandler &video,
                    const SoundHandler &sound);
    void deliverSound(const AVFrame *frame, const SoundHandler &sound);
    qint64 ptsMs(const AVFrame *frame, int streamIndex) const;
    void attachDisplayMatrix(AVFrame *frame) const;
    void deliverVideo(const AVFrame *frame, const VideoHandler &video);
    void deliverWoven(const VideoHandler &video);
    void flushDecoders();
    // A seek stepped back: the sound goes on where it was.
    void flushPictures();

    av::Format m_format;
    KeyFrameSeek m_keySeek;
    av::Codec m_video;
    av::Codec m_sound;
    int m_videoIndex = -1;
    int m_soundIndex = -1;
    // The video stream's display matrix, kept apart from the demuxer's side data.
    std::array<int32_t, 9> m_displayMatrix {};
    bool m_hasDisplayMatrix = false;
    bool m_inputWasOpened = false;
    // The same as frame side data, made once per stream and shared by every picture.
    av::Buffer m_displayMatrixBuffer;
    av::Packet m_packet;
    av::Frame m_frame;
    av::Frame m_swFrame; // a hardware picture copied to memory
    av::Swr m_swr;
    int m_swrRate = 0;
    int m_swrFormat = -1;
    AVChannelLayout m_swrLayout {};
    std::vector<float> m_soundBuffer;
    av::Swr m_laneSwr; // set with m_swr when the source's channels all have a speaker
    std::vector<float> m_lanes;
    bool m_lanesReady = false;
    bool m_draining = false;
    int m_broken = 0;
    std::function<bool()> m_interrupted;
    const char *m_inputFormat = nullptr;
    AVIOContext *m_customInput = nullptr;
    bool m_weaveFields = false;
    Deinterlacer m_weave;
    av::Frame m_woven;
};
