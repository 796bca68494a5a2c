#pragma once

#include "common/avholders.h"
#include "common/displayturn.h"
#include "common/keyframeseek.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class Deinterlacer;
class HdrToSdr;
class HdrTransfer;

namespace editor {

class EditorContext;
class WideFromYuv;
struct Media;

// A quick look at a file, made before the file is used.
struct MediaInfo
{
    bool ok = false;
    QString error;       // translated, empty when ok
    bool hasVideo = false;
    bool hasAudio = false;
    bool still = false;
    int64_t durationUs = 0;
    QSize size;          // invalid when there is no picture
    double fps = 0;
    bool hdr = false; // the picture is coded for HDR (PQ or HLG)
    QString timecode;
    QString camera;
    QString reel;
    QString created;
};

MediaInfo openMediaFile(const QString &path);
// The project's record of a file looked at with openMediaFile, under its absolute path.
Media mediaFromInfo(const QString &path, const MediaInfo &info);
bool isStillImageFile(const QString &path);

// The size `source` takes inside `box` keeping its aspect ratio, each side
// rounded down to even and at least 2; empty when either is empty.
QSize fitPictureSize(QSize source, QSize box);

// The FFmpeg hardware device types the "decode" setting asks for, in order.
QStringList hardwareDeviceTypes(const QString &decodeSetting);

// A path that names something other than a local file: a URL scheme or an
// FFmpeg protocol prefix ("http:", "concat:", "pipe:" ...).
bool hasProtocolPrefix(const QString &path);

// A path the editor may read media from: a regular local file, no protocol.
bool isLocalMediaFile(const QString &path);

// Opens a local file for demuxing with only the file protocol allowed, and
// probes its streams; null for a path that is not a regular local file, or on failure.
av::Format openLocalInput(const QString &path);

// Decoders holding a hardware context right now, process-wide.
int activeHardwareDecoders();

// Pictures the readers have taken from their decoders, process-wide, so far.
int64_t decodedVideoFrames();

// One open video or still file handing out pictures by time. One thread at a time.
class MediaReader
{
public:
    // The context gives the decoding settings and hears which decoder opened;
    // without one, the empty context's defaults.
    explicit MediaReader(std::shared_ptr<const EditorContext> context = {});
    ~MediaReader();
    MediaReader(const MediaReader &) = delete;
    MediaReader &operator=(const MediaReader &) = delete;

    bool open(const QString &path, bool keepAlpha);
    void close();
    // The picture at timeUs fitted into size; null when there is none.
    QImage picture(int64_t timeUs, QSize size);
    // The same picture with no reference to it kept here: a holder that
    // keeps its own may hand it on to be drawn on where it lies.
    QImage takePicture(int64_t timeUs, QSize size);

    // The decoded frame picture() would show at timeUs, in memory (a frame on
    // the graphics card is copied down first), before any conversion; null
    // for a still or when there is none. Valid until the next call.
    const AVFrame *frame(int64_t timeUs);
    // A frame frame() handed out before (a reference kept while the reader
    // moved on), converted as picture() converts it; null for a still.
    QImage pictureOf(const AVFrame *decoded, QSize size);

    // The picture of the key frame nearest timeUs among those shown from
    // fromUs to toUs (the times of a clip's first and last frames), fitted
    // into size, with only that frame decoded: a quick look near a time far
    // from where the reader stands, never a frame outside the clip. When no
    // key frame lies there, the frame at fromUs, decoded once and kept. The
    // last key picture is kept for the next time near it. Null when there is
    // none, or when the interrupt stopped decoding that first frame (it is
    // decoded on from there when asked again).
    QImage keyPicture(int64_t timeUs, QSize size, int64_t fromUs = 0,
                      int64_t toUs = std::numeric_limits<int64_t>::max());
    // The time of the last key picture handed out (-1 before any).
    int64_t keyPictureTimeUs() const { return m_keyUs; }

    // For a reader that hands out key pictures only, set before open(): its
    // decoder shares a picture's slices out among threads but keeps no
    // frames in flight (a lone picture gains nothing from frame threads,
    // which only cost their start), and leaves out the deblocking filter,
    // for a quick look.
    void setKeyPicturesOnly(bool on) { m_keyPicturesOnly = on; }

    // Asked between the packets the reader reads: when it says so, the
    // decoding under way stops where it got to and gives no picture (the
    // next call decodes on from there or seeks). Called on the reading thread.
    void setInterrupt(std::function<bool()> interrupt) { m_interrupt = std::move(interrupt); }

    // Whether picture() at timeUs would decode on from where the reader
    // stands (a little after it) rather than seek.
    bool readsOnTo(int64_t timeUs) const;

    // HDR frames are mapped to SDR BT.709 unless kept for an HDR film.
    void setKeepHdr(bool keep) { m_keepHdr = keep; }
    // With keepHdr: every picture brought to BT.2020 in this HDR transfer
    // (AVCOL_TRC_SMPTE2084 or AVCOL_TRC_ARIB_STD_B67, see HdrTransfer), SDR
    // files too, and handed out wide (see widepicture.h); 0 leaves each in
    // its own, in 8 bits.
    void setHdrTransfer(int transfer) { m_hdrTransfer = transfer; }
    // Files of a light codec (H.264, MPEG-2, MPEG-4) up to full HD opened
    // after this decode on at most `threads` threads (0: as the settings
    // say): for readers beside an encoder, where each frame thread adds a
    // picture in flight, wake-ups and a refill after every seek.
    void setThreadsUpToHd(int threads) { m_threadsUpToHd = std::max(threads, 0); }
    // The threads the software decoder made of its own when it was opened
    // (at the normal share; they last until the reader goes or falls back
    // from the graphics card), for a user that decodes ahead of need and
    // gives them the idle share while far enough ahead
    // (platform::setThreadIdle). Threads another thread made at the same
    // moment may be among them.
    const std::vector<int> &decoderThreads() const { return m_decoderThreads; }

    bool isStill() const { return !m_still.isNull(); }
    bool isHardware() const { return m_hardware; }
    // Pictures are turned for display (a display matrix); frame() hands them out as stored.
    bool turnsPictures() const { return !m_turn.isNone(); }
    int64_t frameUs() const { return m_frameUs; }
    // The time of the last picture handed out (-1 before any): past the end of
    // a file the reader keeps handing out its last frame.
    int64_t pictureTimeUs() const { return m_pictureUs; }

private:
    bool openVideoDecoder(bool allowHardware);
    bool openHardwareDecoder(const AVCodec *decoder, const QString &decodeSetting, int adapter);
    // Seeks so that decoding forward reaches the frame at target whole.
    void seek(int64_t target);
    // Drops what the decoder holds: the demuxer was sought.
    void forgetDecoded();
    // How far after a time a frame still counts as the one shown at it.
    int64_t toleranceUs() const;
    // Decodes up to the frame shown at timeUs; false when there is none or
    // the decoding was interrupted.
    bool decodeTo(int64_t timeUs);
    bool interruptNow();
    // The index time (stream units) of the key frame nearest ts from lo to
    // hi, with a time in *seekTo that a backward seek lands on it from; ts
    // itself for both when the file has no index; AV_NOPTS_VALUE when the
    // index has none there.
    int64_t keyFrameWithin(int64_t ts, int64_t lo, int64_t hi, int64_t *seekTo);
    // The first key frame from a backward seek to seekTo, decoded alone; its
    // time in *us.
    QImage decodeKeyFrame(int64_t seekTo, int64_t fallbackUs, QSize size, int64_t *us);
    // The frame at timeUs decoded whole, kept for the next time it is asked.
    QImage keptFramePicture(int64_t timeUs, QSize size);
    bool receiveFrame();
    // An interlaced frame goes to the deinterlacer, which gives it back as a
    // whole picture one frame later; false: the frame is shown as it is.
    bool handedToDeinterlacer();
    void fallBackToProcessor(const QString &message);
    QImage convertDecodedFrame(const AVFrame *frame, QSize size);
    void releaseDecoder();

    std::shared_ptr<const EditorContext> m_context;
    QImage m_still;
    QString m_stillKey; // what the still's pictures are shared under
    av::Format m_format;
    av::Codec m_codec;
    av::Packet m_packet;
    av::Frame m_current;
    av::Frame m_pending;
    av::Sws m_scaler;
    QImage m_staging; // for av::scaleInto
    av::Frame m_transfer;
    int m_hwPixelFormat = -1;
    bool m_hardware = false;
    bool m_transferFailed = false;
    bool m_keepAlpha = false;
    int64_t m_targetUs = 0;
    int m_streamIndex = -1;
    int64_t m_startTime = 0;
    double m_timeBase = 0;
    int64_t m_currentUs = -1;
    int64_t m_pendingUs = -1;
    bool m_hasPending = false;
    bool m_endOfFile = false;
    KeyFrameSeek m_keySeek;
    int64_t m_frameUs = 40000;
    DisplayTurn m_turn;
    QImage m_picture;
    int64_t m_pictureUs = -1;
    int64_t m_transferUs = -1; // the frame m_transfer holds for frame()
    QSize m_pictureSize;
    bool m_keepHdr = false;
    int m_hdrTransfer = 0;
    int m_threadsUpToHd = 0;
    std::vector<int> m_decoderThreads; // made by the software decoder when opened
    std::unique_ptr<HdrToSdr> m_toSdr;
    std::unique_ptr<HdrTransfer> m_toHdr;
    std::unique_ptr<WideFromYuv> m_wide;
    std::unique_ptr<Deinterlacer> m_deinterlace;
    std::function<bool()> m_interrupt;
    bool m_keyPicturesOnly = false;
    bool m_interrupted = false; // the last decodeTo was interrupted
    QImage m_keyPicture;
    int64_t m_keyUs = -1;
    int64_t m_keyIndexTs = -1; // the key frame's index time, in stream units
    QSize m_keySize;
    struct KeptFrame
    {
        int64_t us = -1;
        QSize size;
        QImage picture;
    };
    std::vector<KeptFrame> m_keptFrames; // most recent last
    bool m_indexComplete = false; // sought once, so a lazily read index is read
};

// One picture of a file for thumbnails; null when it cannot be read.
QImage decodeVideoFrame(const QString &path, int64_t timeUs, QSize size,
                        std::shared_ptr<const EditorContext> context = {});

} // namespace editor
