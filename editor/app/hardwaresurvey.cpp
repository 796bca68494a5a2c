/*
 * Surveys the machine's graphics adapters, memory and FFmpeg hardware codecs, keeping no result
 * between calls. Adapters and memory come from small text files under /sys/class/drm and /proc,
 * read through one capped reader whose empty result also stands for failure, so absent data turns
 * into zeros or fallbacks. Codecs are found by trying: a candidate is opened for real and released
 * again, and the names that opened are returned in candidate order. The encoder probe changes
 * FFmpeg's process-wide log level; the decoder probe does not.
 */
#include "editor/app/hardwaresurvey.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>

namespace editor {

namespace {

constexpr qint64 kKiBPerMiB = 1024;
constexpr qint64 kFallbackTotalMb = 8192;
constexpr int kQuietLogLevel = AV_LOG_QUIET;
constexpr int kLogLevelAfterProbe = AV_LOG_ERROR;

// Returns at most the first 64 KiB. A file that cannot be opened gives the same empty array as an
// empty file, and the parsers below turn that into their "absent" values.
QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(64 * 1024);
}

// The text "0x10de" parses in base 16 with its prefix, giving 0x10DE. Zero means a missing file or
// no number, and graphicsAdaptersIn tests for it.
unsigned readHex(const QString &path)
{
    bool ok = false;
    const unsigned v = QString::fromLatin1(readSmall(path)).trimmed().toUInt(&ok, 16);
    return ok ? v : 0;
}

// "Key:   123 kB" lines in KiB, -1 when absent.
qint64 fieldKb(const QByteArray &text, const char *key)
{
    // With the colon in the prefix, a key cannot match a longer field name that begins with it.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // For "MemTotal:   16384000 kB" the rest simplifies to "16384000 kB", whose first part is
        // the number.
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        bool ok = false;
        const qint64 v = parts.value(0).toLongLong(&ok);
        return ok ? v : -1;
    }
    return -1;
}

// The last component of the driver link's target is the name: a link to .../drivers/amdgpu gives
// "amdgpu". Without a link the DRIVER= line of uevent is used; an empty result means neither was
// found.
QString driverOf(const QString &deviceFolder)
{
    const QFileInfo link(deviceFolder + QStringLiteral("/driver"));
    if (link.isSymLink())
        return QFileInfo(link.symLinkTarget()).fileName();
    for (const QByteArray &line : readSmall(deviceFolder + QStringLiteral("/uevent")).split('\n')) {
        if (line.startsWith("DRIVER="))
            return QString::fromLatin1(line.mid(7)).trimmed();
    }
    return QString();
}

// Turns a byte count into whole MiB, rounding down: 8589934592 gives 8192. A missing file or other
// text gives 0.
qint64 readMb(const QString &path)
{
    bool ok = false;
    const qint64 bytes = QString::fromLatin1(readSmall(path)).trimmed().toLongLong(&ok);
    return ok ? bytes >> 20 : 0;
}

// Drivers that only scan out a frame buffer and decode nothing.
bool isSoftwareDriver(const QString &driver)
{
    static const QStringList software{QStringLiteral("simpledrm"), QStringLiteral("simplefb"), QStringLiteral("vkms"),
                                      QStringLiteral("efifb"), QStringLiteral("vesafb"), QStringLiteral("bochs-drm"),
                                      QStringLiteral("cirrus"), QStringLiteral("vboxvideo"), QStringLiteral("qxl")};
    return software.contains(driver);
}

// Silences FFmpeg while the object lives. The level is global, so messages from other threads are
// silenced too, and the destructor sets the error level whatever was in force before.
class LogLevelGuard
{
public:
    LogLevelGuard() { av_log_set_level(kQuietLogLevel); }
    ~LogLevelGuard() { av_log_set_level(kLogLevelAfterProbe); }
};

// Finding the name only shows that FFmpeg was built with the encoder; opening a small context
// shows that driver and hardware accept it. The name also selects the setup: "vaapi" in it asks
// for a device and a frame pool, "qsv" for NV12 input.
bool opensEncoder(const char *name)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return false;
    const bool vaapi = std::strstr(name, "vaapi") != nullptr;
    AVBufferRef *device = nullptr;
    AVBufferRef *frames = nullptr;
    if (vaapi) {
        // VA-API encoders take their pictures from a device frame pool.
        if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0)
            return false;
        frames = av_hwframe_ctx_alloc(device);
        if (!frames) {
            av_buffer_unref(&device);
            return false;
        }
        auto *fc = reinterpret_cast<AVHWFramesContext *>(frames->data);
        fc->format = AV_PIX_FMT_VAAPI;
        fc->sw_format = AV_PIX_FMT_NV12;
        fc->width = 640;
        fc->height = 360;
        fc->initial_pool_size = 4;
        if (av_hwframe_ctx_init(frames) < 0) {
            av_buffer_unref(&frames);
            av_buffer_unref(&device);
            return false;
        }
    }
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    bool opened = false;
    if (ctx) {
        ctx->width = 640;
        ctx->height = 360;
        ctx->time_base = AVRational{1, 25};
        ctx->framerate = AVRational{25, 1};
        if (vaapi) {
            ctx->pix_fmt = AV_PIX_FMT_VAAPI;
            // The context gets its own reference, which avcodec_free_context drops, so the local
            // one must still be released below.
            ctx->hw_frames_ctx = av_buffer_ref(frames);
        } else {
            ctx->pix_fmt = std::strstr(name, "qsv") ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        }
        opened = avcodec_open2(ctx, codec, nullptr) == 0;
        avcodec_free_context(&ctx);
    }
    // Both are null for encoders other than VA-API, which av_buffer_unref accepts.
    av_buffer_unref(&frames);
    av_buffer_unref(&device);
    return opened;
}

} // namespace

QString vendorName(unsigned vendorId)
{
    switch (vendorId) {
    case 0x10DE: return QStringLiteral("NVIDIA");
    case 0x1002: return QStringLiteral("AMD");
    case 0x8086: return QStringLiteral("Intel");
    case 0x1414: return QStringLiteral("Microsoft");
    case 0x106B: return QStringLiteral("Apple");
    // An unlisted identifier is shown as hex padded to four digits: 0x1AF4 gives "0x1af4" and 0
    // gives "0x0000".
    default: return QStringLiteral("0x%1").arg(vendorId, 4, 16, QLatin1Char('0'));
    }
}

QList<GraphicsAdapter> graphicsAdapters()
{
    return graphicsAdaptersIn(QStringLiteral("/sys/class/drm"));
}

QList<GraphicsAdapter> graphicsAdaptersIn(const QString &drmFolder)
{
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    QList<QPair<int, QString>> cards;
    const QStringList entries = QDir(drmFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = cardName.match(entry);
        if (m.hasMatch())
            cards.append({m.captured(1).toInt(), entry});
    }
    // Pairs compare by number first, so card2 comes before card10, which a sort by name would
    // reverse.
    std::sort(cards.begin(), cards.end());

    QList<GraphicsAdapter> out;
    for (const auto &card : std::as_const(cards)) {
        const QString device = drmFolder + QLatin1Char('/') + card.second + QStringLiteral("/device");
        const unsigned vendorId = readHex(device + QStringLiteral("/vendor"));
        const unsigned deviceId = readHex(device + QStringLiteral("/device"));
        const QString driver = driverOf(device);
        GraphicsAdapter a;
        // The position in the result, not the card number: with only card1 and card2 present the
        // indexes are 0 and 1.
        a.index = int(out.size());
        a.vendor = vendorName(vendorId);
        QString label = QString::fromUtf8(readSmall(device + QStringLiteral("/label"))).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("%1 %2").arg(a.vendor, driver.isEmpty() ? QStringLiteral("graphics") : driver);
        // One arg() call: a label that holds "%2" must stay as it is.
        a.name = (deviceId ? QStringLiteral("%1 (device 0x%2)")
                                 .arg(label, QStringLiteral("%1").arg(deviceId, 4, 16, QLatin1Char('0')))
                           : label)
                     .trimmed();
        a.videoMemoryMb = readMb(device + QStringLiteral("/mem_info_vram_total"));
        a.sharedMemoryMb = readMb(device + QStringLiteral("/mem_info_gtt_total"));
        // A vendor of 0 means the vendor file gave no number; such a card counts as software
        // whatever its driver.
        a.software = vendorId == 0x1414 || vendorId == 0 || isSoftwareDriver(driver);
        out.append(a);
    }
    return out;
}

MemoryStatus memoryStatusFrom(const QByteArray &meminfo, const QByteArray &processStatus)
{
    MemoryStatus s;
    const qint64 total = fieldKb(meminfo, "MemTotal");
    const qint64 available = fieldKb(meminfo, "MemAvailable");
    // 16384000 KiB gives 16000 MiB. A missing MemAvailable arrives as -1 and is raised to 0;
    // without MemTotal, availableMb stays 0 even when the text has it.
    if (total > 0) {
        s.totalMb = total / kKiBPerMiB;
        s.availableMb = qMax<qint64>(0, available) / kKiBPerMiB;
    }
    const qint64 anon = fieldKb(processStatus, "RssAnon");
    s.processMb = anon > 0 ? anon / kKiBPerMiB : 0;
    if (s.totalMb == 0)
        s.totalMb = kFallbackTotalMb;
    return s;
}

MemoryStatus memoryStatus()
{
    return memoryStatusFrom(readSmall(QStringLiteral("/proc/meminfo")), readSmall(QStringLiteral("/proc/self/status")));
}

QStringList hardwareDecoderCandidates()
{
    return {QStringLiteral("vaapi"), QStringLiteral("cuda"), QStringLiteral("vdpau")};
}

// Unlike the encoder probe this one leaves FFmpeg's log level alone: the
// system requirements window runs it on the GUI thread, and opening a window
// must not change what the rest of the run logs.
QStringList hardwareDecoderType()
{
    QStringList out;
    for (const QString &name : hardwareDecoderCandidates()) {
        const AVHWDeviceType type = av_hwdevice_find_type_by_name(name.toLatin1().constData());
        if (type == AV_HWDEVICE_TYPE_NONE)
            continue;
        AVBufferRef *ctx = nullptr;
        // A type FFmpeg knows may still lack a driver or device here, so only a successful open
        // counts.
        if (av_hwdevice_ctx_create(&ctx, type, nullptr, nullptr, 0) >= 0) {
            out.append(name);
            av_buffer_unref(&ctx);
        }
    }
    return out;
}

// opensEncoder tells the families apart by the substrings "vaapi" and "qsv"; a name with neither
// gets the YUV420P setup.
QStringList hardwareEncoderCandidates()
{
    return {QStringLiteral("h264_nvenc"), QStringLiteral("hevc_nvenc"), QStringLiteral("av1_nvenc"),
            QStringLiteral("h264_vaapi"), QStringLiteral("hevc_vaapi"), QStringLiteral("av1_vaapi"),
            QStringLiteral("h264_qsv"), QStringLiteral("hevc_qsv"), QStringLiteral("av1_qsv")};
}

QStringList hardwareEncoders()
{
    QStringList out;
    LogLevelGuard quiet;
    for (const QString &name : hardwareEncoderCandidates()) {
        if (opensEncoder(name.toLatin1().constData()))
            out.append(name);
    }
    return out;
}


} // namespace editor
