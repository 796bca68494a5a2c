#include "editor/render/mediareader.h"

#include "common/deinterlacer.h"
#include "common/framecolour.h"
#include "common/hdrtosdr.h"
#include "common/hdrtransfer.h"
#include "common/scaleinto.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/picturepool.h"
#include "editor/render/widepicture.h"
#include "platform/threadpriority.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>

namespace editor {

namespace {

constexpr int kMaxHardwareDecoders = 16;
constexpr int64_t MinHardwarePixels = 640 * 360;
constexpr int kHardwareExtraFrames = 3;
// Decoder threads as FFmpeg would choose them are one a core, up to 16,
// whatever the picture; they last as long as their reader, and a player
// keeps a few readers open near its playhead. A picture smaller than full HD
// keeps its pace on fewer: one for each sixteenth of full HD, and never
// fewer than two, so that the decoding has threads of its own apart from the
// reading thread (see decoderThreads).
constexpr int64_t kPixelsPerDecoderThread = 1920 * 1080 / 16;
constexpr int kMostAutoDecoderThreads = 16;

int autoDecoderThreads(int width, int height)
{
    const int64_t wanted = (int64_t(width) * height + kPixelsPerDecoderThread - 1) / kPixelsPerDecoderThread;
    const int cores = QThread::idealThreadCount();
    const int most = cores > 1 ? std::min(cores + 1, kMostAutoDecoderThreads) : 1;
    return int(std::clamp<int64_t>(wanted, std::min(2, most), most));
}
constexpr int64_t DefaultFrameUs = 40000;
constexpr int64_t ShortestFrameUs = 1000;     // 1000 fps
constexpr int64_t LongestFrameUs = 1000000;   // 1 fps, the slowest rate a project has
constexpr int64_t LongJumpUs = 3000000;
// Packets read after a seek for a key picture before giving up on it.
constexpr int kKeyPacketLimit = 400;
// Frames by which a picture's decoding time may come before its showing time.
constexpr int kKeySlackFrames = 8;
// Frames decoded whole for quick pictures (a trimmed clip's first) a reader keeps.
constexpr size_t kKeptFrames = 4;
// Latest time a reader works with (about 35 years): later requests mean the
// end of any file, and time sums stay far from overflowing.
constexpr int64_t LatestUs = int64_t(1) << 50;
constexpr int kFirstRenderNode = 128;
constexpr int kRenderNodeCount = 64;

std::atomic<int> g_activeHardware {0};
std::atomic<int64_t> g_decodedFrames {0};

QString text(const char *s)
{
    return QCoreApplication::translate("QObject", s);
}

struct DeviceEntry
{
    int type = 0;
    int adapter = 0;
    AVBufferRef *device = nullptr; // kept for the life of the program; null when creation failed
};

QMutex &deviceMutex()
{
    static QMutex m;
    return m;
}

QList<DeviceEntry> &deviceCache()
{
    static QList<DeviceEntry> entries;
    return entries;
}

// The device string FFmpeg wants for (type, adapter); empty lets it choose.
QByteArray deviceString(AVHWDeviceType type, int adapter, const PerformanceAccess &survey)
{
    if (adapter < 0)
        return {};
    if (type == AV_HWDEVICE_TYPE_CUDA) {
        const QList<GraphicsAdapter> adapters = survey.graphicsAdapters();
        int nvidiaBefore = 0;
        for (const GraphicsAdapter &a : adapters) {
            if (a.index == adapter)
                return a.vendor == QLatin1String("NVIDIA") ? QByteArray::number(nvidiaBefore) : QByteArray();
            if (a.vendor == QLatin1String("NVIDIA"))
                ++nvidiaBefore;
        }
        return {};
    }
    if (type == AV_HWDEVICE_TYPE_VAAPI || type == AV_HWDEVICE_TYPE_DRM)
        return QByteArray("/dev/dri/renderD") + QByteArray::number(kFirstRenderNode + adapter);
    // VDPAU takes an X display, which an adapter index does not name.
    return {};
}

// The device strings to try for (type, adapter), in order. VA-API is opened
// on a DRM render node: the adapter's own, or without a choice the first
// node from renderD128 on that opens. Types that need a display are not
// tried without one, so a machine without a device falls back quietly.
QList<QByteArray> deviceCandidates(AVHWDeviceType type, int adapter, const PerformanceAccess &survey)
{
    if (type == AV_HWDEVICE_TYPE_VAAPI && adapter < 0) {
        QList<QByteArray> nodes;
        for (int n = kFirstRenderNode; n < kFirstRenderNode + kRenderNodeCount; ++n) {
            const QByteArray node = QByteArray("/dev/dri/renderD") + QByteArray::number(n);
            if (QFileInfo::exists(QString::fromLatin1(node)))
                nodes.append(node);
        }
        return nodes;
    }
    if (type == AV_HWDEVICE_TYPE_VAAPI && !QFileInfo::exists(QString::fromLatin1(deviceString(type, adapter, survey))))
        return {};
    if (type == AV_HWDEVICE_TYPE_VDPAU && qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    return {deviceString(type, adapter, survey)};
}

// A new reference to the shared device, or null; a failed pair is never tried again.
AVBufferRef *hardwareDevice(AVHWDeviceType type, int adapter, const PerformanceAccess &survey)
{
    QMutexLocker lock(&deviceMutex());
    for (const DeviceEntry &e : std::as_const(deviceCache())) {
        if (e.type == int(type) && e.adapter == adapter)
            return e.device ? av_buffer_ref(e.device) : nullptr;
    }
    DeviceEntry e;
    e.type = int(type);
    e.adapter = adapter;
    for (const QByteArray &name : deviceCandidates(type, adapter, survey)) {
        if (av_hwdevice_ctx_create(&e.device, type, name.isEmpty() ? nullptr : name.constData(), nullptr, 0) >= 0)
            break;
        e.device = nullptr;
    }
    deviceCache().append(e);
    return e.device ? av_buffer_ref(e.device) : nullptr;
}

AVPixelFormat pickHardwareFormat(AVCodecContext *context, const AVPixelFormat *offered)
{
    const auto wanted = AVPixelFormat(reinterpret_cast<intptr_t>(context->opaque));
    for (const AVPixelFormat *p = offered; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == wanted)
            return *p;
    }
    for (const AVPixelFormat *p = offered; *p != AV_PIX_FMT_NONE; ++p) {
        const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(*p);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *p;
    }
    return AV_PIX_FMT_NONE;
}

QString firstMetadata(const AVFormatContext *format, const QStringList &keys)
{
    QList<const AVDictionary *> dicts {format->metadata};
    for (unsigned i = 0; i < format->nb_streams; ++i)
        dicts.append(format->streams[i]->metadata);
    for (const QString &key : keys) {
        const QByteArray k = key.toUtf8();
        for (const AVDictionary *d : std::as_const(dicts)) {
            const AVDictionaryEntry *e = av_dict_get(d, k.constData(), nullptr, 0);
            if (e && e->value && *e->value) {
                const QString v = QString::fromUtf8(e->value).trimmed();
                if (!v.isEmpty())
                    return v;
            }
        }
    }
    return {};
}

int videoStreamOf(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

AVRational streamRate(const AVStream *s)
{
    return s->avg_frame_rate.num != 0 ? s->avg_frame_rate : s->r_frame_rate;
}

bool isOpaque(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(p[x]) != 255)
                return false;
        }
    }
    return true;
}

bool saneSide(int side)
{
    return side >= 1 && side <= kMaxFrameSide;
}

// Stills as decoded and as fitted to an output size, shared by every reader
// of the same file: the clips of a track cut between pictures of one file,
// and the workers of an export, then hold one copy of each instead of one
// a clip. A picture goes as soon as no reader holds it.
class SharedStills
{
public:
    static SharedStills &instance()
    {
        static SharedStills stills;
        return stills;
    }

    // The picture kept under key, else made and kept. Readers asking for it
    // while it is made wait for that one: an export's workers all open the
    // film's stills at its first frame, and would each decode every one.
    template <typename Make>
    QImage picture(const QString &key, Make make)
    {
        std::shared_ptr<Entry> entry;
        {
            QMutexLocker lock(&m_mutex);
            dropUnheld();
            std::shared_ptr<Entry> &kept = m_pictures[key];
            if (!kept)
                kept = std::make_shared<Entry>();
            entry = kept;
        }
        const std::lock_guard<std::mutex> making(entry->making);
        QImage made = entry->made ? QImage() : make();
        // Copies are taken under the table's lock (see dropUnheld).
        QMutexLocker lock(&m_mutex);
        if (!entry->made) {
            entry->picture = std::move(made);
            entry->made = true;
            // A picture that could not be made is tried anew by the next reader.
            const auto it = m_pictures.constFind(key);
            if (entry->picture.isNull() && it != m_pictures.cend() && it.value() == entry)
                m_pictures.erase(it);
        }
        return entry->picture;
    }

    void release()
    {
        QMutexLocker lock(&m_mutex);
        dropUnheld();
    }

private:
    struct Entry
    {
        std::mutex making; // held while the picture is made
        bool made = false; // under the table's mutex, as the picture
        QImage picture;
    };

    void dropUnheld()
    {
        // Only under the lock are copies taken from the table: one that only
        // the table holds cannot gain a holder meanwhile.
        for (auto it = m_pictures.begin(); it != m_pictures.end();)
            it = it.value()->made && it.value()->picture.isDetached() ? m_pictures.erase(it) : std::next(it);
    }

    QMutex m_mutex;
    QHash<QString, std::shared_ptr<Entry>> m_pictures;
};

} // namespace

bool hasProtocolPrefix(const QString &path)
{
    // A scheme is letters, digits, "+", "-" or "." after a letter, then ":".
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(path).hasMatch();
}

bool isLocalMediaFile(const QString &path)
{
    // Only a regular file: a pipe or device named by a project would block
    // the reading thread, or never end.
    return !path.isEmpty() && !hasProtocolPrefix(path) && QFileInfo(path).isFile();
}

av::Format openLocalInput(const QString &path)
{
    if (!isLocalMediaFile(path))
        return {};
    // Only the file protocol, also for files a playlist or container names inside it.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *raw = nullptr;
    const QByteArray url = QByteArray("file:") + QFileInfo(path).absoluteFilePath().toUtf8();
    const int err = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (err < 0)
        return {};
    av::Format format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    return format;
}

int activeHardwareDecoders()
{
    return g_activeHardware.load();
}

int64_t decodedVideoFrames()
{
    return g_decodedFrames.load(std::memory_order_relaxed);
}

bool isStillImageFile(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                         QStringLiteral("webp")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QSize fitPictureSize(QSize source, QSize box)
{
    if (source.isEmpty() || box.isEmpty())
        return {};
    const QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
    return {std::max(2, fitted.width() & ~1), std::max(2, fitted.height() & ~1)};
}

QStringList hardwareDeviceTypes(const QString &decodeSetting)
{
    if (decodeSetting == QLatin1String("off"))
        return {};
    if (decodeSetting == QLatin1String("auto") || decodeSetting.isEmpty())
        return {QStringLiteral("vaapi"), QStringLiteral("vdpau")};
    return {decodeSetting};
}

Media mediaFromInfo(const QString &path, const MediaInfo &info)
{
    Media m;
    m.path = QFileInfo(path).absoluteFilePath();
    m.hasVideo = info.hasVideo;
    m.hasAudio = info.hasAudio;
    m.still = info.still;
    m.durationUs = info.durationUs;
    m.size = info.size;
    m.fps = info.fps;
    m.timecode = info.timecode;
    m.camera = info.camera;
    m.reel = info.reel;
    return m;
}

MediaInfo openMediaFile(const QString &path)
{
    MediaInfo info;
    if (isStillImageFile(path)) {
        if (isLocalMediaFile(path))
            info.size = QImageReader(path).size();
        info.ok = info.hasVideo = info.still = info.size.isValid();
        if (!info.ok)
            info.error = text("The picture could not be read.");
        return info;
    }
    const av::Format format = openLocalInput(path);
    if (!format) {
        info.error = text("The file could not be opened.");
        return info;
    }
    const int video = videoStreamOf(format.get());
    info.hasAudio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // A picture size or rate no frame format can hold counts as no picture at
    // all, so nothing downstream allocates or divides by it.
    if (video >= 0 && saneSide(format->streams[video]->codecpar->width)
        && saneSide(format->streams[video]->codecpar->height)) {
        const AVStream *s = format->streams[video];
        info.hasVideo = true;
        // Stored as shown: a phone's portrait film is taller than wide.
        info.size = DisplayTurn::ofStream(s).turned(QSize(s->codecpar->width, s->codecpar->height));
        info.hdr = av::isHdrTransfer(s->codecpar->color_trc);
        const AVRational rate = streamRate(s);
        info.fps = rate.den != 0 ? double(rate.num) / rate.den : 0;
        if (!std::isfinite(info.fps) || info.fps < 0 || info.fps > kMaxFps)
            info.fps = 0;
    }
    if (format->duration > 0)
        info.durationUs = format->duration;
    info.timecode = firstMetadata(format.get(), {QStringLiteral("timecode")});
    const QString make = firstMetadata(format.get(), {QStringLiteral("com.apple.quicktime.make"), QStringLiteral("make"),
                                                      QStringLiteral("com.android.manufacturer")});
    const QString model = firstMetadata(format.get(), {QStringLiteral("com.apple.quicktime.model"), QStringLiteral("model"),
                                                       QStringLiteral("com.android.model"), QStringLiteral("product_name")});
    info.camera = model;
    if (!make.isEmpty() && !model.startsWith(make, Qt::CaseInsensitive))
        info.camera = QString(make + QLatin1Char(' ') + model).trimmed();
    info.reel = firstMetadata(format.get(), {QStringLiteral("reel_name"), QStringLiteral("reel"), QStringLiteral("tape_name"),
                                             QStringLiteral("com.apple.quicktime.camera.identifier")});
    info.created = firstMetadata(format.get(), {QStringLiteral("creation_time"), QStringLiteral("com.apple.quicktime.creationdate"),
                                                QStringLiteral("date")});
    info.ok = (info.hasVideo || info.hasAudio) && info.durationUs > 0;
    if (!info.ok)
        info.error = text("The file has no picture or sound that can be used.");
    return info;
}

MediaReader::MediaReader(std::shared_ptr<const EditorContext> context)
    : m_context(context ? std::move(context) : EditorContext::empty())
{
}

MediaReader::~MediaReader()
{
    close();
}

void MediaReader::releaseDecoder()
{
    m_codec.reset();
    if (m_hardware)
        --g_activeHardware;
    m_hardware = false;
    m_transferFailed = false;
    m_hwPixelFormat = -1;
}

void MediaReader::close()
{
    releaseDecoder();
    m_scaler.reset();
    m_deinterlace.reset();
    m_transfer.reset();
    m_current.reset();
    m_pending.reset();
    m_packet.reset();
    m_format.reset();
    const bool still = !m_still.isNull();
    m_still = QImage();
    m_picture = QImage();
    if (still)
        SharedStills::instance().release();
    m_stillKey.clear();
    m_streamIndex = -1;
    m_startTime = 0;
    m_timeBase = 0;
    m_targetUs = 0;
    m_currentUs = m_pendingUs = m_pictureUs = m_transferUs = -1;
    m_hasPending = m_endOfFile = false;
    m_keySeek.detach();
    m_keyPicture = QImage();
    m_keyUs = m_keyIndexTs = -1;
    m_keySize = QSize();
    m_keptFrames.clear();
    m_indexComplete = false;
    m_frameUs = DefaultFrameUs;
    m_turn = {};
    m_pictureSize = QSize();
}

bool MediaReader::open(const QString &path, bool keepAlpha)
{
    close();
    m_keepAlpha = keepAlpha;
    if (isStillImageFile(path)) {
        if (!isLocalMediaFile(path))
            return false;
        // The file as it is now: one written anew since is decoded anew.
        const QFileInfo file(path);
        m_stillKey = QStringLiteral("%1|%2|%3|%4")
                         .arg(file.absoluteFilePath())
                         .arg(file.lastModified().toMSecsSinceEpoch())
                         .arg(file.size())
                         .arg(keepAlpha ? 1 : 0);
        m_still = SharedStills::instance().picture(m_stillKey, [&path, keepAlpha] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            // A header that claims an absurd size is not decoded at all.
            if (size.isValid() && (!saneSide(size.width()) || !saneSide(size.height())))
                return QImage();
            const QImage image = reader.read();
            if (image.isNull())
                return QImage();
            // A picture whose alpha channel is opaque everywhere counts as opaque, so
            // it can be handed out and cover lower tracks like any opaque frame.
            const bool alpha = keepAlpha && image.hasAlphaChannel() && !isOpaque(image);
            return image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        });
        return !m_still.isNull();
    }
    m_format = openLocalInput(path);
    if (!m_format)
        return false;
    m_streamIndex = videoStreamOf(m_format.get());
    if (m_streamIndex < 0)
        return false;
    const AVStream *s = m_format->streams[m_streamIndex];
    if (!saneSide(s->codecpar->width) || !saneSide(s->codecpar->height)) {
        m_streamIndex = -1;
        return false;
    }
    // Interlaced frames are woven on the processor.
    const bool interlaced =
        s->codecpar->field_order != AV_FIELD_UNKNOWN && s->codecpar->field_order != AV_FIELD_PROGRESSIVE;
    if (!openVideoDecoder(!keepAlpha && !interlaced))
        return false;
    m_timeBase = s->time_base.den != 0 ? av_q2d(s->time_base) : 0;
    m_startTime = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    m_keySeek.attach(m_format.get(), m_streamIndex);
    m_turn = DisplayTurn::ofStream(s);
    const AVRational rate = streamRate(s);
    if (rate.num > 0 && rate.den > 0)
        m_frameUs = std::clamp<int64_t>(int64_t(rate.den) * 1000000 / rate.num, ShortestFrameUs, LongestFrameUs);
    m_packet.reset(av_packet_alloc());
    m_current.reset(av_frame_alloc());
    m_pending.reset(av_frame_alloc());
    return m_packet && m_current && m_pending;
}

bool MediaReader::openHardwareDecoder(const AVCodec *decoder, const QString &decodeSetting, int adapter)
{
    const AVStream *s = m_format->streams[m_streamIndex];
    for (const QString &name : hardwareDeviceTypes(decodeSetting)) {
        const AVHWDeviceType type = av_hwdevice_find_type_by_name(name.toLatin1().constData());
        if (type == AV_HWDEVICE_TYPE_NONE)
            continue;
        const AVCodecHWConfig *config = nullptr;
        for (int i = 0;; ++i) {
            const AVCodecHWConfig *c = avcodec_get_hw_config(decoder, i);
            if (!c)
                break;
            if ((c->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && c->device_type == type) {
                config = c;
                break;
            }
        }
        if (!config || config->pix_fmt == AV_PIX_FMT_NONE)
            continue;
        av::Buffer device(hardwareDevice(type, adapter, m_context->performance()));
        if (!device)
            continue;
        av::Codec ctx(avcodec_alloc_context3(decoder));
        if (!ctx || avcodec_parameters_to_context(ctx.get(), s->codecpar) < 0)
            continue;
        ctx->hw_device_ctx = device.release();
        ctx->opaque = reinterpret_cast<void *>(intptr_t(config->pix_fmt));
        ctx->get_format = pickHardwareFormat;
        ctx->extra_hw_frames = kHardwareExtraFrames;
        ctx->thread_count = 1;
        if (avcodec_open2(ctx.get(), decoder, nullptr) < 0)
            continue;
        m_codec = std::move(ctx);
        m_hwPixelFormat = config->pix_fmt;
        m_hardware = true;
        ++g_activeHardware;
        m_context->performance().noteDecoderUse(true, name);
        return true;
    }
    return false;
}

bool MediaReader::openVideoDecoder(bool allowHardware)
{
    // The decoder's threads keep the share of the thread that makes them: a
    // reader opened by a thread in the idle share must not decode in it.
    const platform::NormalShareScope normalShare;
    m_decoderThreads.clear();
    const AVStream *s = m_format->streams[m_streamIndex];
    const AVCodecParameters *par = s->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
    if (m_keepAlpha && par->codec_id == AV_CODEC_ID_VP9) {
        if (const AVCodec *vpx = avcodec_find_decoder_by_name("libvpx-vp9"))
            decoder = vpx;
    }
    if (!decoder)
        return false;
    const PerformanceSettings settings = m_context->performance().settings();
    const bool tryHardware = allowHardware && int64_t(par->width) * par->height >= MinHardwarePixels
                             && par->codec_id != AV_CODEC_ID_MJPEG && par->codec_id != AV_CODEC_ID_PNG
                             && g_activeHardware.load() < kMaxHardwareDecoders;
    if (tryHardware && openHardwareDecoder(decoder, settings.decode, settings.gpu))
        return true;
    av::Codec ctx(avcodec_alloc_context3(decoder));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), par) < 0)
        return false;
    const bool light = par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_MPEG2VIDEO
                       || par->codec_id == AV_CODEC_ID_MPEG4;
    const int threads = std::clamp(settings.threads, 0, 64);
    const bool capped = m_threadsUpToHd > 0 && light && int64_t(par->width) * par->height <= int64_t(1920) * 1088;
    ctx->thread_count = !capped ? threads : threads == 0 ? m_threadsUpToHd : std::min(threads, m_threadsUpToHd);
    if (ctx->thread_count == 0)
        ctx->thread_count = autoDecoderThreads(par->width, par->height);
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (m_keyPicturesOnly) {
        ctx->thread_type = FF_THREAD_SLICE;
        ctx->skip_loop_filter = AVDISCARD_ALL;
    }
    const std::vector<int> before = platform::programThreadIds();
    if (avcodec_open2(ctx.get(), decoder, nullptr) < 0)
        return false;
    const std::vector<int> after = platform::programThreadIds();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(m_decoderThreads));
    m_codec = std::move(ctx);
    m_context->performance().noteDecoderUse(false, QStringLiteral("cpu"));
    return true;
}

void MediaReader::seek(int64_t target)
{
    m_keySeek.seek(target, toleranceUs());
    forgetDecoded();
}

int64_t MediaReader::toleranceUs() const
{
    // A frame shows from its own time on. Only roundings are allowed for: of
    // the wanted time to whole microseconds, and of a time base coarser than
    // the frames' own times (a millisecond in Matroska) by half its tick; a
    // tick as long as a frame holds the frames' times exactly.
    const double tickUs = m_timeBase * 1000000.0;
    const int64_t halfTick = tickUs > 0 && tickUs < double(m_frameUs) ? int64_t(std::ceil(tickUs / 2)) : 0;
    return std::min<int64_t>(1 + halfTick, m_frameUs / 4);
}

void MediaReader::forgetDecoded()
{
    if (m_codec)
        avcodec_flush_buffers(m_codec.get());
    if (m_deinterlace)
        m_deinterlace->reset();
    m_currentUs = m_transferUs = -1;
    m_hasPending = false;
    // After a seek the demuxer delivers packets again, also once the end was reached.
    m_endOfFile = false;
}

void MediaReader::fallBackToProcessor(const QString &message)
{
    m_context->performance().noteHardwareFallback(message);
    releaseDecoder();
    if (m_current)
        av_frame_unref(m_current.get());
    if (m_pending)
        av_frame_unref(m_pending.get());
    openVideoDecoder(false);
    m_currentUs = m_transferUs = -1;
    m_hasPending = false;
    m_pictureUs = -1;
}

bool MediaReader::receiveFrame()
{
    for (;;) {
        if (m_deinterlace && m_deinterlace->pull(m_pending.get()))
            break;
        const int err = avcodec_receive_frame(m_codec.get(), m_pending.get());
        if (err >= 0) {
            g_decodedFrames.fetch_add(1, std::memory_order_relaxed);
            if (!handedToDeinterlacer())
                break;
            continue;
        }
        if (err == AVERROR_EOF) {
            if (m_deinterlace) {
                m_deinterlace->finish();
                if (m_deinterlace->pull(m_pending.get()))
                    break;
            }
            return false;
        }
        if (err == AVERROR(EAGAIN)) {
            if (m_endOfFile || interruptNow())
                return false;
            if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
                if (m_keySeek.atEnd() == KeyFrameSeek::Packet::Moved) {
                    forgetDecoded();
                    continue;
                }
                m_endOfFile = true;
                avcodec_send_packet(m_codec.get(), nullptr);
            } else {
                const KeyFrameSeek::Packet verdict = m_keySeek.admit(*m_packet);
                if (verdict == KeyFrameSeek::Packet::Moved)
                    forgetDecoded();
                else if (verdict == KeyFrameSeek::Packet::Decode && m_packet->stream_index == m_streamIndex) {
                    m_keySeek.prepareDecoder(m_codec.get(), *m_packet);
                    avcodec_send_packet(m_codec.get(), m_packet.get());
                }
                av_packet_unref(m_packet.get());
            }
            continue;
        }
        if (!m_hardware)
            return false;
        fallBackToProcessor(text("The graphics card could not decode a file; the processor took over."));
        if (!m_codec)
            return false;
        seek(m_targetUs);
    }
    const int64_t pts = m_pending->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE)
        m_pendingUs = std::llround(std::clamp((double(pts) - double(m_startTime)) * m_timeBase * 1000000.0,
                                              -double(LatestUs), double(LatestUs)));
    else
        m_pendingUs = m_currentUs < 0 ? 0 : m_currentUs + m_frameUs;
    m_hasPending = true;
    return true;
}

bool MediaReader::handedToDeinterlacer()
{
    if (!m_pending->interlaced_frame && !m_deinterlace)
        return false;
    if (!m_deinterlace)
        m_deinterlace = std::make_unique<Deinterlacer>();
    return m_deinterlace->offer(m_pending.get());
}

bool MediaReader::readsOnTo(int64_t timeUs) const
{
    const int64_t target = std::clamp<int64_t>(timeUs, 0, LatestUs);
    return m_codec && m_currentUs >= 0 && target >= m_currentUs
           && (target <= m_currentUs + LongJumpUs || (m_hasPending && m_pendingUs <= target));
}

bool MediaReader::decodeTo(int64_t timeUs)
{
    if (!m_codec)
        return false;
    const int64_t target = std::clamp<int64_t>(timeUs, 0, LatestUs);
    m_targetUs = target;
    const int64_t tolerance = toleranceUs();
    m_interrupted = false;
    if (!readsOnTo(target))
        seek(target);
    for (;;) {
        if (!m_hasPending && !receiveFrame())
            break;
        if (m_currentUs >= 0 && m_pendingUs > target + tolerance)
            break;
        std::swap(m_current, m_pending);
        m_currentUs = m_pendingUs;
        m_hasPending = false;
    }
    return !m_interrupted && m_currentUs >= 0;
}

bool MediaReader::interruptNow()
{
    m_interrupted = m_interrupted || (m_interrupt && m_interrupt());
    return m_interrupted;
}

int64_t MediaReader::keyFrameWithin(int64_t ts, int64_t lo, int64_t hi, int64_t *seekTo)
{
    AVStream *s = m_format->streams[m_streamIndex];
    const auto entry = [s](int64_t at, int flags) {
        const int i = av_index_search_timestamp(s, at, flags);
        return i >= 0 ? avformat_index_get_entry(s, i) : nullptr;
    };
    const AVIndexEntry *b = entry(ts, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry *a = entry(ts, 0);
    if (!a && !m_indexComplete) {
        // Some demuxers read their index only at the first seek (Matroska's cues).
        m_indexComplete = true;
        av_seek_frame(m_format.get(), m_streamIndex, ts, AVSEEK_FLAG_BACKWARD);
        b = entry(ts, AVSEEK_FLAG_BACKWARD);
        a = entry(ts, 0);
    }
    if (!a && !b) {
        *seekTo = ts;
        return ts;
    }
    if (b && b->timestamp < lo)
        b = nullptr;
    if (a && a->timestamp > hi)
        a = nullptr;
    const AVIndexEntry *near = a && b ? (a->timestamp - ts < ts - b->timestamp ? a : b) : b ? b : a;
    if (!near)
        return AV_NOPTS_VALUE;
    // The index holds decoding times, which a demuxer may seek by shown
    // times a few frames off: halfway to the next key frame lands on this one.
    const AVIndexEntry *next = entry(near->timestamp + 1, 0);
    *seekTo = next && next->timestamp > near->timestamp
                  ? near->timestamp + (next->timestamp - near->timestamp) / 2
                  : std::max(ts, near->timestamp + av_rescale_q(kKeySlackFrames * m_frameUs, AV_TIME_BASE_Q, s->time_base));
    return near->timestamp;
}

QImage MediaReader::decodeKeyFrame(int64_t seekTo, int64_t fallbackUs, QSize size, int64_t *us)
{
    m_interrupted = false;
    const int err = av_seek_frame(m_format.get(), m_streamIndex, seekTo, AVSEEK_FLAG_BACKWARD);
    // Whatever comes of it, the next picture() seeks anew: the decoder is drained here.
    forgetDecoded();
    if (err < 0)
        return {};
    QImage out;
    // The key frame is the stream's first packet there; the others' packets
    // around it are passed over, as far as a few seconds of them. One
    // frame's decoding is finished whatever the interrupt says: the next
    // quick look would cost the same again.
    for (int packets = 0; packets < kKeyPacketLimit; ++packets) {
        if (av_read_frame(m_format.get(), m_packet.get()) < 0)
            break;
        const bool key = m_packet->stream_index == m_streamIndex && (m_packet->flags & AV_PKT_FLAG_KEY);
        if (key && avcodec_send_packet(m_codec.get(), m_packet.get()) >= 0) {
            avcodec_send_packet(m_codec.get(), nullptr);
            if (avcodec_receive_frame(m_codec.get(), m_pending.get()) >= 0) {
                g_decodedFrames.fetch_add(1, std::memory_order_relaxed);
                const int64_t pts = m_pending->best_effort_timestamp;
                *us = pts == AV_NOPTS_VALUE
                    ? fallbackUs
                    : std::llround(std::clamp((double(pts) - double(m_startTime)) * m_timeBase * 1000000.0, 0.0,
                                              double(LatestUs)));
                out = convertDecodedFrame(m_pending.get(), size);
                av_frame_unref(m_pending.get());
            }
        }
        av_packet_unref(m_packet.get());
        if (key)
            break;
    }
    forgetDecoded();
    return out;
}

QImage MediaReader::keptFramePicture(int64_t timeUs, QSize size)
{
    for (const KeptFrame &k : m_keptFrames) {
        if (k.us == timeUs && k.size == size)
            return k.picture;
    }
    // Decoded whole from the key frame before it, so with the loop filter
    // a key-pictures-only decoder leaves out: errors would add up over a group.
    const AVDiscard skip = m_codec->skip_loop_filter;
    m_codec->skip_loop_filter = AVDISCARD_DEFAULT;
    const QImage out = picture(timeUs, size);
    if (m_codec)
        m_codec->skip_loop_filter = skip;
    if (out.isNull())
        return {};
    if (m_keptFrames.size() >= kKeptFrames)
        m_keptFrames.erase(m_keptFrames.begin());
    m_keptFrames.push_back({timeUs, size, out});
    return out;
}

QImage MediaReader::keyPicture(int64_t timeUs, QSize size, int64_t fromUs, int64_t toUs)
{
    if (!m_still.isNull())
        return picture(timeUs, size);
    if (!m_codec || m_timeBase <= 0)
        return {};
    const AVStream *s = m_format->streams[m_streamIndex];
    const int64_t from = std::clamp<int64_t>(fromUs, 0, LatestUs);
    const int64_t to = std::clamp<int64_t>(toUs, from, LatestUs);
    const int64_t target = std::clamp<int64_t>(timeUs, from, to);
    // A frame shown within half a frame of the range's ends is its first or
    // last (times are rounded on the way in and out).
    const int64_t half = m_frameUs / 2;
    const bool whole = from == 0 && to == LatestUs;
    const auto within = [&](int64_t us) { return whole || (us >= from - half && us <= to + half); };
    const auto ts = [&](int64_t us) { return m_startTime + av_rescale_q(us, AV_TIME_BASE_Q, s->time_base); };
    // Index times are decoding times, a few frames before the shown ones:
    // the low end takes a slack, and the decoded frame's own time decides.
    const int64_t slack = av_rescale_q(kKeySlackFrames * m_frameUs, AV_TIME_BASE_Q, s->time_base);
    int64_t seekTo = 0;
    const int64_t keyTs = keyFrameWithin(ts(target), whole ? std::numeric_limits<int64_t>::min() : ts(from) - slack,
                                         whole ? std::numeric_limits<int64_t>::max() : ts(to) + slack, &seekTo);
    if (keyTs != AV_NOPTS_VALUE) {
        if (keyTs == m_keyIndexTs && size == m_keySize && !m_keyPicture.isNull() && within(m_keyUs))
            return m_keyPicture;
        int64_t outUs = -1;
        const QImage out = decodeKeyFrame(seekTo, target, size, &outUs);
        if (!out.isNull() && within(outUs)) {
            m_keyPicture = out;
            m_keyIndexTs = keyTs;
            m_keyUs = outUs;
            m_keySize = size;
            return out;
        }
        if (out.isNull() && whole)
            return {};
    }
    return keptFramePicture(from, size);
}

const AVFrame *MediaReader::frame(int64_t timeUs)
{
    if (!m_still.isNull() || !decodeTo(timeUs))
        return nullptr;
    AVFrame *frame = m_current.get();
    if (m_hwPixelFormat < 0 || frame->format != m_hwPixelFormat)
        return frame;
    if (m_transferUs == m_currentUs && m_transfer && m_transfer->buf[0])
        return m_transfer.get();
    if (!m_transfer)
        m_transfer.reset(av_frame_alloc());
    if (m_transfer)
        av_frame_unref(m_transfer.get());
    if (!m_transfer || av_hwframe_transfer_data(m_transfer.get(), frame, 0) < 0
        || av_frame_copy_props(m_transfer.get(), frame) < 0) {
        fallBackToProcessor(text("A picture could not be copied from the graphics card; the processor took over."));
        return m_codec ? this->frame(timeUs) : nullptr;
    }
    m_transferUs = m_currentUs;
    return m_transfer.get();
}

QImage MediaReader::picture(int64_t timeUs, QSize size)
{
    if (!m_still.isNull()) {
        if (m_pictureSize != size || m_picture.isNull()) {
            const QSize fitted = fitPictureSize(m_still.size(), size);
            const QString key = m_stillKey + QStringLiteral("|%1x%2").arg(fitted.width()).arg(fitted.height());
            m_picture = QImage(); // a picture of the old size is let go first
            m_picture = fitted.isEmpty() ? QImage() : SharedStills::instance().picture(key, [this, fitted] {
                return m_still.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            });
            m_pictureSize = size;
        }
        return m_picture;
    }
    if (!decodeTo(timeUs))
        return {};
    if (m_currentUs == m_pictureUs && size == m_pictureSize && !m_picture.isNull())
        return m_picture;
    m_picture = convertDecodedFrame(m_current.get(), size);
    if (m_picture.isNull() && m_transferFailed) {
        fallBackToProcessor(text("A picture could not be copied from the graphics card; the processor took over."));
        return m_codec ? picture(timeUs, size) : QImage();
    }
    m_pictureUs = m_currentUs;
    m_pictureSize = size;
    return m_picture;
}

QImage MediaReader::takePicture(int64_t timeUs, QSize size)
{
    QImage taken = picture(timeUs, size);
    if (m_still.isNull())
        m_picture = QImage();
    return taken;
}

QImage MediaReader::pictureOf(const AVFrame *decoded, QSize size)
{
    if (!decoded || !m_still.isNull())
        return {};
    return convertDecodedFrame(decoded, size);
}

QImage MediaReader::convertDecodedFrame(const AVFrame *frame, QSize size)
{
    const AVFrame *source = frame;
    if (m_hwPixelFormat >= 0 && frame->format == m_hwPixelFormat) {
        if (!m_transfer)
            m_transfer.reset(av_frame_alloc());
        if (m_transfer)
            av_frame_unref(m_transfer.get());
        m_transferUs = -1;
        if (!m_transfer || av_hwframe_transfer_data(m_transfer.get(), frame, 0) < 0
            || av_frame_copy_props(m_transfer.get(), frame) < 0) {
            m_transferFailed = true;
            return {};
        }
        source = m_transfer.get();
    }
    if (m_keepHdr && m_hdrTransfer != 0) {
        if (!m_toHdr)
            m_toHdr = std::make_unique<HdrTransfer>(m_hdrTransfer);
        if (const AVFrame *mapped = m_toHdr->map(source))
            source = mapped;
    } else if (!m_keepHdr && isHdrFrame(source)) {
        if (!m_toSdr)
            m_toSdr = std::make_unique<HdrToSdr>();
        if (const AVFrame *mapped = m_toSdr->map(source))
            source = mapped;
    }
    if (!saneSide(source->width) || !saneSide(source->height))
        return {};
    QSize display(source->width, source->height);
    const AVRational sar = source->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0)
        display.setWidth(int(std::clamp<long>(std::lround(double(source->width) * sar.num / sar.den), 1, kMaxFrameSide)));
    // Fitted as shown, scaled as stored, then turned.
    const QSize shown = fitPictureSize(m_turn.turned(display), size);
    if (shown.isEmpty())
        return {};
    const QSize target = m_turn.turned(shown);
    if (m_keepHdr && m_hdrTransfer != 0) {
        // An HDR film is composed wide: 8 bits would move its codes and clip its colours.
        if (!m_wide)
            m_wide = std::make_unique<WideFromYuv>();
        return m_wide->picture(source, shown, m_keepAlpha, m_turn);
    }
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), source->width, source->height, AVPixelFormat(source->format),
                                        target.width(), target.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr));
    if (!m_scaler)
        return {};
    const int *coefficients = sws_getCoefficients(av::colourCoefficientsOf(source));
    const int fullSource = av::fullRange(source) ? 1 : 0;
    sws_setColorspaceDetails(m_scaler.get(), coefficients, fullSource, coefficients, 1, 0, 1 << 16, 1 << 16);
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(source->format));
    const bool alpha = m_keepAlpha && d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
    QImage out = reusedPicture(target, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    if (!av::scaleInto(m_scaler.get(), source, out, m_staging))
        return {};
    if (!m_turn.isNone()) {
        QImage turned = reusedPicture(shown, out.format());
        if (turned.isNull())
            return {};
        turnPicture(out, m_turn, turned);
        out = turned;
    }
    return alpha ? out.convertToFormat(QImage::Format_ARGB32_Premultiplied) : out;
}

QImage decodeVideoFrame(const QString &path, int64_t timeUs, QSize size, std::shared_ptr<const EditorContext> context)
{
    MediaReader reader(std::move(context));
    if (!reader.open(path, false))
        return {};
    return reader.picture(timeUs, size);
}

} // namespace editor
