#include "editor/export/exporter.h"

#include "common/avholders.h"
#include "common/bands.h"
#include "common/encodertable.h"
#include "common/openfailure.h"
#include "common/truepeakmeter.h"
#include "editor/audio/loudnessmeter.h"
#include "editor/audio/upmix.h"
#include "editor/export/containerformat.h"
#include "editor/export/encodedpeak.h"
#include "editor/export/filmsidecars.h"
#include "editor/export/passthrough.h"
#include "editor/export/pictureconvert.h"
#include "editor/export/picturefilelabel.h"
#include "editor/export/subtitlestreams.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/heldframes.h"
#include "editor/render/jpegwriter.h"
#include "editor/render/renderer.h"
#include "editor/render/sdrtohdr.h"
#include "editor/render/sharedpictures.h"
#include "editor/render/sourceframes.h"
#include "editor/render/unusableparts.h"
#include "editor/render/widepicture.h"
#include "editor/subtitles/subtitledrawing.h"
#include "platform/threadpriority.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sched.h>

namespace editor {

namespace {

QString stoppedWords()
{
    return QCoreApplication::translate("Exporter", "Export was stopped.");
}

// Frames the render workers draw at once at most, from the first of theirs
// not yet drawn: the decoded pictures they share are kept for that many.
constexpr int kDrawnAtOnce = 8;
// Frames made ahead of the encoder, to a budget of their pictures: a
// dissolve or a clip's start costs more than the encoder's pace allows, and
// frames made meanwhile in its idle time carry it over them.
constexpr int kMostAhead = 32;
constexpr qint64 kAheadBytes = 128ll << 20;
constexpr int kMaxWorkers = 4;
// Seconds of the film before the workers reach a clip's first frame that its
// file is opened and brought there: a seek decodes up to a whole group of
// pictures (two seconds is common), on a machine the encoder keeps busy.
constexpr int kPrimeLeadSeconds = 3;
// Frames ready ahead of the encoder from which a thread making the next
// takes only processors the encoder leaves idle: libx264 keeps about three
// quarters of them busy, and pictures made in its gaps cost it nothing.
// Nearer the encoder, the thread makes its frame at the normal share, so the
// encoder is not kept waiting.
constexpr int kIdleLead = 6;
// Seconds of the film made at the normal share after the encoder had to wait.
constexpr int kIdleBackOffSeconds = 2;
// Pictures above this many pixels (4K UHD) are encoded by slice threads.
constexpr int64_t kLargestFrameThreaded = int64_t(3840) * 2160;
// Files the pass-through keeps open at a time (a cut back to a file just left
// goes on decoding where it was).
constexpr int kPassReaders = 3;
// Readers whose decoded pictures the render workers keep at a time (both
// sides of a dissolve within one take, and another file's two).
constexpr int kSharedReaders = 4;
// Samples of the 48 kHz mix taken at a time.
constexpr int kMixChunk = 1024;

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

struct VideoCodecInfo
{
    const char *key;
    const char *encoders; // tried in order, comma separated
    AVPixelFormat format;
    AVPixelFormat alphaFormat; // AV_PIX_FMT_NONE: no transparency
};

// Encoders and picture formats of each video codec key.
const VideoCodecInfo kVideoCodecs[] = {
    {"h264", "libx264,libopenh264", AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE},
    {"hevc", "libx265", AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE},
    {"av1", "libsvtav1,libaom-av1", AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE},
    {"vp9", "libvpx-vp9", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVA420P},
    {"prores", "prores_ks", AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUVA444P10LE},
    {"dnxhr", "dnxhd", AV_PIX_FMT_YUV422P, AV_PIX_FMT_NONE},
    {"qtrle", "qtrle", AV_PIX_FMT_RGB24, AV_PIX_FMT_ARGB},
    {"vvc", "libvvenc", AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_NONE},
    {"mpeg2", "mpeg2video", AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE},
    {"cfhd", "cfhd", AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_NONE},
    {"jpeg2000", "libopenjpeg,jpeg2000", AV_PIX_FMT_YUV422P, AV_PIX_FMT_NONE},
    {"ffv1", "ffv1", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVA420P},
    {"png", "png", AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA},
    {"tiff", "tiff", AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA},
    {"jpeg", "mjpeg", AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_NONE},
    {"dpx", "dpx", AV_PIX_FMT_GBRP10LE, AV_PIX_FMT_NONE},
    {"exr", "exr", AV_PIX_FMT_GBRPF32LE, AV_PIX_FMT_GBRAPF32LE},
};

struct AudioCodecInfo
{
    const char *key;
    const char *encoder;
    const char *bigEndianEncoder; // for AIFF
    bool usesBitrate;
};

const AudioCodecInfo kAudioCodecs[] = {
    {"aac", "aac", nullptr, true},
    {"mp3", "libmp3lame", nullptr, true},
    {"opus", "libopus", nullptr, true},
    {"flac", "flac", nullptr, false},
    {"alac", "alac", nullptr, false},
    {"ac3", "ac3", nullptr, true},
    {"eac3", "eac3", nullptr, true},
    {"mp2", "mp2", nullptr, true},
    {"pcm16", "pcm_s16le", "pcm_s16be", false},
    {"pcm24", "pcm_s24le", "pcm_s24be", false},
    {"pcm32f", "pcm_f32le", "pcm_f32be", false},
};

struct MuxerName
{
    const char *container;
    const char *muxer;
};

const MuxerName kMuxers[] = {
    {"mp4", "mp4"},   {"mov", "mov"}, {"mxf", "mxf"},         {"mkv", "matroska"}, {"ts", "mpegts"},
    {"webm", "webm"}, {"wav", "wav"}, {"aiff", "aiff"},       {"mp3", "mp3"},      {"flac", "flac"},
    {"m4a", "ipod"},  {"ac3", "ac3"}, {"sequence", "image2"},
};

template <typename T, size_t N>
const T *findKey(const T (&table)[N], const QString &key)
{
    for (const T &row : table)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

const char *muxerFor(const QString &container)
{
    for (const MuxerName &m : kMuxers)
        if (container == QLatin1String(m.container))
            return m.muxer;
    return nullptr;
}

bool fastStart(const QString &container)
{
    return container == QLatin1String("mp4") || container == QLatin1String("mov") || container == QLatin1String("m4a");
}

QStringList videoEncoderNames(const EncodeSettings &s, const VideoCodecInfo &info)
{
    QStringList names;
    const QString codec = s.videoCodec();
    const bool h264 = codec == QLatin1String("h264");
    if ((h264 || codec == QLatin1String("hevc")) && s.encoder != QLatin1String("software")) {
        // Hardware encoders only where their device is present, so an
        // ordinary machine goes straight to the processor's encoder.
        const bool nvidia = QFile::exists(QStringLiteral("/dev/nvidia0"));
        const bool dri = QFile::exists(QStringLiteral("/dev/dri/renderD128"));
        for (const char *name : encoderCandidates(s.encoder, h264 ? CodecH264 : CodecHevc)) {
            const QString n = QLatin1String(name);
            const bool usable = n.endsWith(QLatin1String("_nvenc")) ? nvidia
                : (n.endsWith(QLatin1String("_qsv")) || n.endsWith(QLatin1String("_vaapi")))
                ? dri
                : !n.contains(QLatin1Char('_'));
            if (usable && !n.contains(QLatin1Char('_')))
                continue; // software comes from the codec's own list below
            if (usable)
                names.append(n);
        }
    }
    for (const QString &n : QString::fromLatin1(info.encoders).split(QLatin1Char(',')))
        if (!names.contains(n))
            names.append(n);
    return names;
}

int qualityToCrf(int quality, int worst)
{
    // quality 100 is near lossless, 1 the encoder's worst.
    return std::clamp(int(std::lround(worst - (quality / 100.0) * (worst - 1) * 0.8)), 0, worst);
}

struct VideoOut
{
    av::Codec codec;
    AVStream *stream = nullptr;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    QString encoderName;
    int64_t nextPts = 0;
};

struct AudioOut
{
    av::Codec codec;
    AVStream *stream = nullptr;
    av::Swr resampler;
    av::Frame frame;
    av::Frame converted; // one mixed chunk after conversion
    std::unique_ptr<AVAudioFifo, void (*)(AVAudioFifo *)> fifo{nullptr, av_audio_fifo_free};
    int64_t nextPts = 0;
    int64_t mixed = 0; // samples of the 48 kHz mix taken so far
    AVFormatContext *muxer = nullptr;
    // Matroska subtracts Opus's priming, which it declares as the track's
    // codec delay, from the times it is handed: they count it in, so the
    // first sound plays with the first picture.
    int64_t declaredDelay = 0;
    // Linear, applied to the mix; and, when set, what reads the mix's peaks
    // before it.
    float gain = 1.0F;
    TruePeakMeter *heard = nullptr;
    // When set, receives every packet encoded, as the encoder made it.
    std::vector<av::Packet> *kept = nullptr;
    // When set, told of `mixed` as it grows.
    std::atomic<int64_t> *progress = nullptr;
    // 5.1 and 7.1 (6 or 8; 0 for plain layouts): the stereo mix is spread by
    // the upmix, with the dialogue stem of a second mixer when a track is
    // marked Dialogue.
    int surround = 0;
    UpmixState upmix;
    std::unique_ptr<Renderer> dialogueMixer;
    std::vector<float> dialogue;
    std::vector<float> spread;
};

// The transfer of an HDR film: PQ for "pq", else HLG.
int hdrTransferOf(const EncodeSettings &s)
{
    return s.hdr == QLatin1String("pq") ? AVCOL_TRC_SMPTE2084 : AVCOL_TRC_ARIB_STD_B67;
}

// The mastering display and light levels an HDR film declares, where it
// declares them (`display`, `light`). Chromaticities in 1/50000, light in
// 1/10000 cd/m2.
struct HdrLevels
{
    bool display = false;
    bool light = false;
    int primaries[3][2] = {{34000, 16000}, {13250, 34500}, {7500, 3000}}; // red, green, blue
    int white[2] = {15635, 16450};
    int64_t mostLight = 10000000;
    int64_t leastLight = 1;
    int maxCll = 1000;
    int maxFall = 400;
};

constexpr int kMostFrameAverageNits = 400;

int64_t inUnits(AVRational r, int units)
{
    return r.den > 0 ? av_rescale(r.num, units, r.den) : 0;
}

// The first PQ source's own mastering display and light levels, into what
// the project leaves unset.
void takeSourceLevels(const Project &project, const ExportServices &services, HdrLevels *levels)
{
    const HdrMastering &set = project.mastering;
    QList<Clip> clips = project.clips;
    std::sort(clips.begin(), clips.end(), [](const Clip &a, const Clip &b) { return a.start < b.start; });
    for (const Clip &c : std::as_const(clips)) {
        const Media *m = project.mediaById(c.media);
        const QString path = m && m->hasVideo && !m->still ? localMediaPath(m->path, services.mediaFolder) : QString();
        if (path.isEmpty())
            continue;
        MediaReader reader(services.context);
        reader.setKeepHdr(true);
        const AVFrame *f = reader.open(path, false) ? reader.frame(0) : nullptr;
        if (!f || f->color_trc != AVCOL_TRC_SMPTE2084)
            continue;
        const AVFrameSideData *d = av_frame_get_side_data(f, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
        if (d && !set.hasDisplay()) {
            const auto *md = reinterpret_cast<const AVMasteringDisplayMetadata *>(d->data);
            if (md->has_primaries) {
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 2; ++j)
                        levels->primaries[i][j] = int(inUnits(md->display_primaries[i][j], 50000));
                levels->white[0] = int(inUnits(md->white_point[0], 50000));
                levels->white[1] = int(inUnits(md->white_point[1], 50000));
            }
            if (md->has_luminance) {
                levels->mostLight = inUnits(md->max_luminance, 10000);
                levels->leastLight = inUnits(md->min_luminance, 10000);
            }
        }
        d = av_frame_get_side_data(f, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
        if (d && !set.hasLightLevels()) {
            const auto *cll = reinterpret_cast<const AVContentLightMetadata *>(d->data);
            levels->maxCll = int(cll->MaxCLL);
            levels->maxFall = int(cll->MaxFALL);
        }
        return;
    }
}

// The project's mastering where it sets it; else, in an HDR10 film, the
// first PQ source's, else a P3 display (D65) at the film's peak.
// An HLG film declares only what the project sets.
HdrLevels hdrLevelsFor(const Project &project, const EncodeSettings &s, const ExportServices &services)
{
    const bool pq = s.hdr == QLatin1String("pq");
    const HdrMastering &set = project.mastering;
    HdrLevels levels;
    levels.display = pq || set.hasDisplay();
    levels.light = pq || set.hasLightLevels();
    levels.mostLight = int64_t(s.hdrPeak) * 10000;
    levels.maxCll = s.hdrPeak;
    levels.maxFall = std::min(s.hdrPeak, kMostFrameAverageNits);
    if (pq && !(set.hasDisplay() && set.hasLightLevels()))
        takeSourceLevels(project, services, &levels);
    if (const MasteringPrimaries *p = set.hasDisplay() ? findMasteringPrimaries(set.primaries) : nullptr) {
        const double *xy[] = {p->red, p->green, p->blue};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                levels.primaries[i][j] = int(std::lround(xy[i][j] * 50000));
        levels.white[0] = int(std::lround(p->white[0] * 50000));
        levels.white[1] = int(std::lround(p->white[1] * 50000));
        levels.mostLight = int64_t(set.maxLuminance) * 10000;
        levels.leastLight = std::llround(set.minLuminance * 10000);
    }
    if (set.hasLightLevels()) {
        levels.maxCll = set.maxCll;
        levels.maxFall = set.maxFall;
    }
    return levels;
}

// x265's own options for the same mastering display and light levels, so
// that the stream's SEI says what the container's boxes say.
QByteArray x265MasteringParams(const HdrLevels &l, bool hdr10)
{
    const auto &p = l.primaries;
    QString params = hdr10 ? QStringLiteral(":hdr10=1") : QString();
    if (l.display)
        params += QStringLiteral(":master-display=G(%1,%2)B(%3,%4)R(%5,%6)WP(%7,%8)L(%9,%10)")
                      .arg(p[1][0])
                      .arg(p[1][1])
                      .arg(p[2][0])
                      .arg(p[2][1])
                      .arg(p[0][0])
                      .arg(p[0][1])
                      .arg(l.white[0])
                      .arg(l.white[1])
                      .arg(l.mostLight)
                      .arg(l.leastLight);
    if (l.light)
        params += QStringLiteral(":max-cll=%1,%2").arg(l.maxCll).arg(l.maxFall);
    return params.toLatin1();
}

// SVT-AV1's options for them, its metadata OBUs: chromaticities and cd/m2 as decimals.
QByteArray svtav1MasteringParams(const HdrLevels &l)
{
    const auto xy = [](int v) { return QString::number(v / 50000.0, 'f', 5); };
    const auto &p = l.primaries;
    QString params;
    if (l.display)
        params += QStringLiteral(":mastering-display=G(%1,%2)B(%3,%4)R(%5,%6)WP(%7,%8)L(%9,%10)")
                      .arg(xy(p[1][0]), xy(p[1][1]), xy(p[2][0]), xy(p[2][1]), xy(p[0][0]), xy(p[0][1]), xy(l.white[0]),
                           xy(l.white[1]), QString::number(l.mostLight / 10000.0, 'f', 4))
                      .arg(QString::number(l.leastLight / 10000.0, 'f', 4));
    if (l.light)
        params += QStringLiteral(":content-light=%1,%2").arg(l.maxCll).arg(l.maxFall);
    return params.toLatin1();
}

bool openVideo(const EncodeSettings &s, const HdrLevels &levels, AVFormatContext *muxer, VideoOut *out, QString *why)
{
    const QString key = s.videoCodec();
    const VideoCodecInfo *info = findKey(kVideoCodecs, key);
    if (!info) {
        *why = QCoreApplication::translate("Exporter", "The video codec \"%1\" is not known.").arg(key);
        return false;
    }
    const bool alpha = s.alpha && info->alphaFormat != AV_PIX_FMT_NONE;
    const bool hdr = !s.hdr.isEmpty() && codecSupportsHdr(key);
    const bool hdr10 = hdr && hdrTransferOf(s) == AVCOL_TRC_SMPTE2084;
    const int threads = usableCores();
    QStringList tried;
    QString lastError;
    for (const QString &name : videoEncoderNames(s, *info)) {
        const AVCodec *encoder = avcodec_find_encoder_by_name(name.toLatin1().constData());
        if (!encoder) {
            tried.append(name);
            continue;
        }
        av::Codec c(avcodec_alloc_context3(encoder));
        if (!c) {
            *why = QCoreApplication::translate("Exporter", "Out of memory.");
            return false;
        }
        AVPixelFormat format = alpha ? info->alphaFormat : info->format;
        if (hdr)
            format = AV_PIX_FMT_YUV420P10LE;
        if (key == QLatin1String("prores") && s.profile.startsWith(QLatin1String("4444")) && !alpha)
            format = AV_PIX_FMT_YUV444P10LE;
        if (key == QLatin1String("dnxhr")) {
            if (s.profile == QLatin1String("hqx"))
                format = AV_PIX_FMT_YUV422P10LE;
            else if (s.profile == QLatin1String("444"))
                format = AV_PIX_FMT_YUV444P10LE;
        }
        if (key == QLatin1String("mpeg2") && s.profile == QLatin1String("422"))
            format = AV_PIX_FMT_YUV422P;
        if (name == QLatin1String("libopenh264") || name.endsWith(QLatin1String("_vaapi"))
            || name.endsWith(QLatin1String("_qsv")) || name.endsWith(QLatin1String("_nvenc")))
            format = name.endsWith(QLatin1String("_vaapi")) ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        c->width = s.size.width();
        c->height = s.size.height();
        c->pix_fmt = format;
        c->time_base = s.ntsc ? AVRational{1001, s.fps * 1000} : AVRational{1, s.fps};
        c->framerate = av_inv_q(c->time_base);
        c->sample_aspect_ratio = {1, 1};
        c->gop_size = std::max(1, s.fps * 2);
        // libx264 left to itself takes half as many threads again as the
        // affinity mask has cores (as FFmpeg's own tool runs it): its frame
        // threads then keep every core busy while others wait on the lookahead.
        c->thread_count = name == QLatin1String("libx264") ? 0 : threads;
        // Frame threads each hold a picture and a context of their own: above
        // 4K that is gigabytes, where slice threads share one (as fast there).
        if (name != QLatin1String("libx264") && int64_t(c->width) * c->height > kLargestFrameThreaded)
            c->thread_type = FF_THREAD_SLICE;
        if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int64_t bitrate = int64_t(std::max(1, s.videoKbps)) * 1000;
        if (codecUsesBitrate(key)) {
            if (s.rateMode == QLatin1String("quality")) {
                if (name == QLatin1String("libx264") || name == QLatin1String("libx265"))
                    av_opt_set_double(c->priv_data, "crf", qualityToCrf(s.quality, 51), 0);
                else if (name == QLatin1String("libsvtav1") || name == QLatin1String("libvpx-vp9")) {
                    av_opt_set_int(c->priv_data, "crf", qualityToCrf(s.quality, 63), 0);
                    c->bit_rate = 0;
                } else {
                    c->bit_rate = bitrate;
                }
            } else {
                c->bit_rate = bitrate;
                if (s.rateMode == QLatin1String("cbr")) {
                    c->rc_max_rate = bitrate;
                    // Padding small pictures up to a broadcast rate would
                    // need more stuffing than a frame may carry.
                    const double bitsPerPixel = double(bitrate) / std::max(1, s.fps) / (double(c->width) * c->height);
                    if (bitsPerPixel <= 4.0)
                        c->rc_min_rate = bitrate;
                    c->rc_buffer_size = int(std::min<int64_t>(bitrate, INT_MAX));
                    if (key == QLatin1String("mpeg2"))
                        c->rc_initial_buffer_occupancy = c->rc_buffer_size * 3 / 4;
                } else if (name != QLatin1String("libsvtav1")) {
                    c->rc_max_rate = bitrate * 3 / 2;
                    c->rc_buffer_size = int(std::min<int64_t>(bitrate * 2, INT_MAX));
                }
            }
            if (key == QLatin1String("mpeg2"))
                c->max_b_frames = 2;
        }
        if (name == QLatin1String("libx264"))
            av_opt_set(c->priv_data, "preset", s.background ? "fast" : "medium", 0);
        if (name == QLatin1String("libx265")) {
            const QByteArray params = QStringLiteral("pools=%1:log-level=error").arg(threads).toLatin1()
                + (hdr ? x265MasteringParams(levels, hdr10) : QByteArray());
            av_opt_set(c->priv_data, "x265-params", params.constData(), 0);
            av_opt_set(c->priv_data, "preset", "fast", 0);
        }
        if (name == QLatin1String("libsvtav1")) {
            const QByteArray params =
                QStringLiteral("lp=%1").arg(threads).toLatin1() + (hdr ? svtav1MasteringParams(levels) : QByteArray());
            av_opt_set(c->priv_data, "svtav1-params", params.constData(), 0);
            av_opt_set(c->priv_data, "preset", "10", 0);
        }
        if (name == QLatin1String("libvpx-vp9")) {
            av_opt_set_int(c->priv_data, "row-mt", 1, 0);
            av_opt_set_int(c->priv_data, "cpu-used", 5, 0);
            av_opt_set(c->priv_data, "deadline", "realtime", 0);
        }
        if (name == QLatin1String("prores_ks")) {
            static const char *const profiles[] = {"proxy", "lt", "standard", "hq", "4444", "4444xq"};
            int profile = alpha ? 4 : 3;
            for (int i = 0; i < 6; ++i)
                if (s.profile == QLatin1String(profiles[i]))
                    profile = i;
            if (alpha && profile < 4)
                profile = 4;
            // prores_ks reads its own option; left at "auto" it makes every 4:2:2 film HQ.
            c->profile = profile;
            av_opt_set_int(c->priv_data, "profile", profile, 0);
            if (alpha)
                av_opt_set_int(c->priv_data, "alpha_bits", 16, 0);
        }
        if (name == QLatin1String("dnxhd")) {
            const QString profile = s.profile.isEmpty() ? QStringLiteral("hq") : s.profile;
            av_opt_set(c->priv_data, "profile", QByteArray("dnxhr_" + profile.toLatin1()).constData(), 0);
        }
        if (key == QLatin1String("jpeg") && name == QLatin1String("mjpeg"))
            setJpegCoding(c.get(), s.quality);
        if (key == QLatin1String("jpeg2000") && name == QLatin1String("libopenjpeg"))
            c->bit_rate = 0;
        if (name == QLatin1String("ffv1"))
            c->level = 3;
        if (hdr) {
            c->color_primaries = AVCOL_PRI_BT2020;
            c->colorspace = AVCOL_SPC_BT2020_NCL;
            c->color_trc = AVColorTransferCharacteristic(hdrTransferOf(s));
            c->color_range = AVCOL_RANGE_MPEG;
        } else if (!isPictureFormat(key) && format != AV_PIX_FMT_RGB24 && format != AV_PIX_FMT_ARGB) {
            c->color_primaries = AVCOL_PRI_BT709;
            c->colorspace = AVCOL_SPC_BT709;
            c->color_trc = AVCOL_TRC_BT709;
            if (c->color_range == AVCOL_RANGE_UNSPECIFIED)
                c->color_range = AVCOL_RANGE_MPEG;
        }
        const int err = avcodec_open2(c.get(), encoder, nullptr);
        if (err < 0) {
            tried.append(name);
            lastError = OpenFailure::reason(err, OpenFailure::Way::Encode);
            continue;
        }
        AVStream *st = avformat_new_stream(muxer, nullptr);
        if (!st || avcodec_parameters_from_context(st->codecpar, c.get()) < 0) {
            *why = QCoreApplication::translate("Exporter", "The video stream could not be made.");
            return false;
        }
        st->time_base = c->time_base;
        st->avg_frame_rate = c->framerate;
        if (hdr && levels.light) {
            size_t size = 0;
            if (AVContentLightMetadata *cll = av_content_light_metadata_alloc(&size)) {
                cll->MaxCLL = unsigned(levels.maxCll);
                cll->MaxFALL = unsigned(levels.maxFall);
                if (av_stream_add_side_data(st, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, reinterpret_cast<uint8_t *>(cll), size)
                    < 0)
                    av_free(cll);
            }
        }
        if (hdr && levels.display) {
            if (AVMasteringDisplayMetadata *md = av_mastering_display_metadata_alloc()) {
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 2; ++j)
                        md->display_primaries[i][j] = {levels.primaries[i][j], 50000};
                md->white_point[0] = {levels.white[0], 50000};
                md->white_point[1] = {levels.white[1], 50000};
                av_reduce(&md->max_luminance.num, &md->max_luminance.den, levels.mostLight, 10000, INT_MAX);
                av_reduce(&md->min_luminance.num, &md->min_luminance.den, levels.leastLight, 10000, INT_MAX);
                md->has_primaries = md->has_luminance = 1;
                if (av_stream_add_side_data(st, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, reinterpret_cast<uint8_t *>(md),
                                            sizeof *md)
                    < 0)
                    av_free(md);
            }
        }
        out->codec = std::move(c);
        out->stream = st;
        out->format = format;
        out->encoderName = name;
        return true;
    }
    *why = QCoreApplication::translate("Exporter", "No encoder for %1 could be opened (tried %2)%3.")
               .arg(videoCodecName(key), tried.join(QStringLiteral(", ")),
                    lastError.isEmpty() ? QString() : QStringLiteral(": ") + lastError);
    return false;
}

bool encoderTakes(const AVCodec *encoder, const AVChannelLayout &layout)
{
    if (!encoder->ch_layouts)
        return true;
    for (const AVChannelLayout *l = encoder->ch_layouts; l->nb_channels > 0; ++l)
        if (av_channel_layout_compare(l, &layout) == 0)
            return true;
    return false;
}

// The layout the output declares. The upmix writes its rear pair fourth and
// fifth, which 5.1 names back channels (the layout AAC and most players know
// without a program table) or, where an encoder takes only those, side
// channels; 7.1 is FL FR FC LFE BL BR SL SR.
AVChannelLayout outputLayout(const AVCodec *encoder, int channels)
{
    AVChannelLayout layout{};
    if (channels == 6) {
        const AVChannelLayout back = AV_CHANNEL_LAYOUT_5POINT1_BACK;
        const AVChannelLayout side = AV_CHANNEL_LAYOUT_5POINT1;
        layout = encoderTakes(encoder, back) || !encoderTakes(encoder, side) ? back : side;
    } else if (channels == 8) {
        layout = AV_CHANNEL_LAYOUT_7POINT1;
    } else {
        av_channel_layout_default(&layout, channels);
    }
    return layout;
}

bool openAudio(const EncodeSettings &s, const QString &container, AVFormatContext *muxer, AudioOut *out, QString *why)
{
    const AudioCodecInfo *info = findKey(kAudioCodecs, s.audioCodec);
    if (!info) {
        *why = QCoreApplication::translate("Exporter", "The sound codec \"%1\" is not known.").arg(s.audioCodec);
        return false;
    }
    const char *name =
        container == QLatin1String("aiff") && info->bigEndianEncoder ? info->bigEndianEncoder : info->encoder;
    const AVCodec *encoder = avcodec_find_encoder_by_name(name);
    if (!encoder) {
        *why = QCoreApplication::translate("Exporter", "This system has no %1 encoder (%2).")
                   .arg(audioCodecName(s.audioCodec), QLatin1String(name));
        return false;
    }
    av::Codec c(avcodec_alloc_context3(encoder));
    c->sample_rate = s.sampleRate;
    c->ch_layout = outputLayout(encoder, s.channels);
    c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat *f = encoder->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
        // Keep 24-bit sound in 32-bit carriers where the encoder offers both.
        if (*f == AV_SAMPLE_FMT_S32 || *f == AV_SAMPLE_FMT_S32P) {
            c->sample_fmt = *f;
            break;
        }
    }
    if (QByteArray(name) == "flac")
        c->bits_per_raw_sample = 24;
    c->time_base = {1, s.sampleRate};
    if (info->usesBitrate)
        c->bit_rate = int64_t(std::max(32, s.audioKbps)) * 1000;
    if (QByteArray(name) == "libopus" && s.channels > 2)
        av_opt_set_int(c->priv_data, "mapping_family", 1, 0);
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int err = avcodec_open2(c.get(), encoder, nullptr);
    if (err < 0) {
        *why = QCoreApplication::translate("Exporter", "The %1 encoder could not be opened: %2")
                   .arg(QLatin1String(name), OpenFailure::reason(err, OpenFailure::Way::Encode));
        return false;
    }
    AVStream *st = avformat_new_stream(muxer, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, c.get()) < 0) {
        *why = QCoreApplication::translate("Exporter", "The sound stream could not be made.");
        return false;
    }
    st->time_base = c->time_base;
    if ((container == QLatin1String("mkv") || container == QLatin1String("webm")) && c->codec_id == AV_CODEC_ID_OPUS)
        out->declaredDelay = c->initial_padding;
    // Surround arrives already spread, in the output's own channel order.
    out->surround = (s.channels == 6 || s.channels == 8) ? s.channels : 0;
    AVChannelLayout input = AV_CHANNEL_LAYOUT_STEREO;
    if (out->surround)
        av_channel_layout_copy(&input, &c->ch_layout);
    SwrContext *swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &input, AV_SAMPLE_FMT_FLT, 48000, 0,
                            nullptr)
            < 0
        || swr_init(swr) < 0) {
        swr_free(&swr);
        *why = QCoreApplication::translate("Exporter", "The sound converter could not be made.");
        return false;
    }
    out->resampler.reset(swr);
    out->frame.reset(av_frame_alloc());
    out->frame->format = c->sample_fmt;
    av_channel_layout_copy(&out->frame->ch_layout, &c->ch_layout);
    out->frame->sample_rate = c->sample_rate;
    out->frame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
    out->converted.reset(av_frame_alloc());
    out->converted->format = c->sample_fmt;
    av_channel_layout_copy(&out->converted->ch_layout, &c->ch_layout);
    out->converted->nb_samples = int(int64_t(kMixChunk) * c->sample_rate / 48000 + 256);
    out->fifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, out->frame->nb_samples * 4));
    if (av_frame_get_buffer(out->frame.get(), 0) < 0 || av_frame_get_buffer(out->converted.get(), 0) < 0
        || !out->fifo) {
        *why = QCoreApplication::translate("Exporter", "Out of memory.");
        return false;
    }
    out->codec = std::move(c);
    out->stream = st;
    out->muxer = muxer;
    return true;
}

// Writes one packet as the encoder of time base `base` gave it.
bool writePacket(AVRational base, AVStream *stream, AVFormatContext *muxer, AVPacket *packet, QString *why,
                 int64_t later)
{
    if (later != 0) {
        packet->pts += later;
        packet->dts += later;
    }
    av_packet_rescale_ts(packet, base, stream->time_base);
    packet->stream_index = stream->index;
    const int err = av_interleaved_write_frame(muxer, packet);
    if (err < 0) {
        *why = QCoreApplication::translate("Exporter", "Writing the file failed: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

// Sends one frame (or the flush) and writes what the encoder gives back;
// kept, when given, receives a copy of each packet as the encoder made it.
bool encodeAndWrite(AVCodecContext *codec, AVStream *stream, AVFormatContext *muxer, const AVFrame *frame,
                    AVPacket *packet, QString *why, int64_t later = 0, std::vector<av::Packet> *kept = nullptr,
                    PictureFileLabel *label = nullptr)
{
    int err = avcodec_send_frame(codec, frame);
    if (err < 0 && !(frame == nullptr && err == AVERROR_EOF)) {
        *why = QCoreApplication::translate("Exporter", "Encoding failed: %1")
                   .arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
        return false;
    }
    for (;;) {
        err = avcodec_receive_packet(codec, packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0) {
            *why = QCoreApplication::translate("Exporter", "Encoding failed: %1")
                       .arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
            return false;
        }
        if (kept)
            kept->emplace_back(av_packet_clone(packet));
        if (label && !label->label(packet)) {
            *why = QCoreApplication::translate("Exporter", "Encoding failed: the picture's header could not be labelled.");
            return false;
        }
        if (!writePacket(codec->time_base, stream, muxer, packet, why, later))
            return false;
    }
}

// Places a picture rendered at the sequence's aspect into the output size.
class Reframer
{
public:
    Reframer(QSize sequence, QSize output, const QString &mode)
        : m_output(output),
          m_mode(mode)
    {
        const QSizeF seq = sequence.isValid() && !sequence.isEmpty() ? QSizeF(sequence) : QSizeF(output);
        const double fit = std::min(output.width() / seq.width(), output.height() / seq.height());
        const double fill = std::max(output.width() / seq.width(), output.height() / seq.height());
        const double scale = mode == QLatin1String("fill") ? fill : fit;
        m_render = QSize(std::max(2, int(std::lround(seq.width() * scale))),
                         std::max(2, int(std::lround(seq.height() * scale))));
        m_same = m_render == output;
    }

    QSize renderSize() const { return m_render; }

    QImage place(const QImage &picture) const
    {
        if (m_same || picture.isNull())
            return picture;
        QImage out(m_output, premultipliedFormatOf(picture));
        out.fill(Qt::transparent);
        QPainter p(&out);
        if (m_mode == QLatin1String("blur")) {
            // A small copy blown up covers the output as a soft, darker backdrop.
            const QImage tiny = picture.scaled(std::max(1, picture.width() / 24), std::max(1, picture.height() / 24),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage back = tiny.scaled(m_output, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage((m_output.width() - back.width()) / 2, (m_output.height() - back.height()) / 2, back);
            p.fillRect(out.rect(), QColor(0, 0, 0, 100));
        }
        p.drawImage((m_output.width() - picture.width()) / 2, (m_output.height() - picture.height()) / 2, picture);
        return out;
    }

private:
    QSize m_output;
    QString m_mode;
    QSize m_render;
    bool m_same = true;
};

// Watermark drawn over every frame.
bool hasWatermark(const EncodeSettings &s, const QImage &mark)
{
    return !s.watermarkText.trimmed().isEmpty() || !mark.isNull();
}

void drawWatermark(QPainter &p, const EncodeSettings &s, const QImage &mark)
{
    const QSize picture(p.device()->width(), p.device()->height());
    p.setOpacity(s.watermarkOpacity / 100.0);
    const int margin = picture.height() / 30;
    QSize size;
    QImage drawn;
    if (!mark.isNull()) {
        drawn = mark.scaledToWidth(std::max(1, picture.width() * s.watermarkSize / 100), Qt::SmoothTransformation);
        size = drawn.size();
    } else {
        QFont font;
        font.setPixelSize(std::max(6, picture.height() * s.watermarkSize / 300));
        p.setFont(font);
        size = p.fontMetrics().size(0, s.watermarkText);
    }
    const int row = s.watermarkPosition / 3;
    const int column = s.watermarkPosition % 3;
    const int x = column == 0 ? margin
        : column == 1         ? (picture.width() - size.width()) / 2
                              : picture.width() - margin - size.width();
    const int y = row == 0 ? margin
        : row == 1         ? (picture.height() - size.height()) / 2
                           : picture.height() - margin - size.height();
    if (!drawn.isNull()) {
        p.drawImage(x, y, drawn);
    } else {
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(x, y), size), Qt::AlignCenter, s.watermarkText);
    }
}

// Frames rendered by several workers, handed to the encoder in order. Frames
// that show one clip untouched skip the renderer: one thread decodes them in
// order from one reader per file and hands the decoded picture on.
class FramePipeline
{
public:
    struct Slot
    {
        av::Frame frame;  // the slot's own picture
        av::Frame passed; // a decoded frame handed on as it is
        bool usesPassed = false;
        int64_t index = -1;
        bool ready = false;
    };

    // passThrough: the film may take decoded frames (opaque BT.709 studio-range 4:2:0).
    FramePipeline(const Project &project, const EncodeSettings &s, const ExportServices &services, AVPixelFormat format,
                  int64_t total, double step, bool passThrough, const std::atomic<bool> *cancel)
        : m_project(project),
          m_settings(s),
          m_services(services),
          m_step(step),
          m_total(total),
          m_cancel(cancel),
          m_format(format),
          m_reframe(project.size, s.size, s.reframe)
    {
        if (!s.watermarkImage.isEmpty())
            m_mark.load(s.watermarkImage);
        m_burnsSubtitles = std::any_of(project.subtitles.cbegin(), project.subtitles.cend(),
                                       [](const SubtitleTrack &t) { return t.burnIn && !t.cues.isEmpty(); });
        const qint64 frameBytes = std::max<qint64>(
            av_image_get_buffer_size(format, std::max(s.size.width(), 1), std::max(s.size.height(), 1), 1), 1);
        m_ahead = int(std::clamp<qint64>(kAheadBytes / frameBytes, kDrawnAtOnce, kMostAhead));
        // A slot's own picture is made when a frame is first rendered into it.
        m_slots.resize(size_t(m_ahead));
        for (Slot &slot : m_slots) {
            slot.frame.reset(av_frame_alloc());
            slot.frame->format = format;
            slot.frame->width = s.size.width();
            slot.frame->height = s.size.height();
            slot.passed.reset(av_frame_alloc());
        }
        if (passThrough && m_reframe.renderSize() == s.size && s.watermarkText.trimmed().isEmpty() && m_mark.isNull()
            && !project.broadcastSafe && !m_burnsSubtitles)
            m_plan = std::make_unique<PassThroughPlan>(project, s.size, services.mediaFolder, services.useProxies,
                                                       keepsHdr());
        std::vector<int64_t> passed;
        for (int64_t i = 0; i < total; ++i) {
            if (m_plan && m_plan->clipAt(sequenceFrameOf(i)))
                passed.push_back(i);
            else
                m_rendered.push_back(i);
        }
        const int64_t toRender = int64_t(m_rendered.size());
        m_drawn.assign(m_rendered.size(), false);
        const int workers = toRender == 0
            ? 0
            : int(std::clamp<int64_t>(std::min<int64_t>(usableCores() / 2, toRender), 1, kMaxWorkers));
        // The workers draw frames side by side: each file is decoded once
        // for all of them, not once by each (every worker would otherwise
        // decode every frame to show a quarter of them).
        // Shared pictures go by sequence frame; a film at another rate reads
        // its files at its own frames' times.
        if (workers > 1 && !readsAtOwnTimes())
            m_shared = std::make_shared<SharedPictures>(services.context, kDrawnAtOnce + 1,
                                                        kSharedReaders * (kDrawnAtOnce + 1));
        if (m_shared)
            m_shared->setHdr(keepsHdr(), hdrTransfer());
        if (keepsHdr())
            m_narrowed = std::make_shared<NarrowedParts>();
        for (int w = 0; w < workers; ++w)
            m_renderers.push_back(makeRenderer());
        // Every read the film will make, so that a picture two clips read
        // (one take cut into pieces that overlap, the two sides of a
        // dissolve) is decoded once.
        if (m_shared)
            for (const int64_t i : m_rendered)
                m_renderers.front()->expectSharedReads(sequenceFrameOf(i));
        int64_t longest = 0;
        for (const Clip &c : project.clips)
            if (c.transition.isSet())
                longest = std::max(longest, c.transition.length);
        m_keepAfterEnd = longest + 2 * std::max<int64_t>(project.fps, 1) + 1;
        const auto outputFrames = [&](int seconds) {
            return int64_t(std::ceil(seconds * std::max<int64_t>(project.fps, 1) / step));
        };
        m_primeLead = outputFrames(kPrimeLeadSeconds);
        m_idleBackOff = outputFrames(kIdleBackOffSeconds);
        countTwoPictureFrames();
        for (int w = 0; w < workers; ++w)
            m_threads.emplace_back([this, w, workers] { work(w, workers); });
        if (m_shared)
            m_threads.emplace_back([this] { prime(); });
        if (!passed.empty())
            m_threads.emplace_back([this, frames = std::move(passed)] { passOn(frames); });
    }

    ~FramePipeline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    // Waits for frame i; null when stopped or failed.
    AVFrame *frame(int64_t i)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Slot &slot = m_slots[size_t(i % m_ahead)];
        const auto ready = [&] { return m_stop || !m_error.isEmpty() || (slot.ready && slot.index == i); };
        if (!ready()) {
            // The threads making the frames ahead take the normal share
            // again, whatever else the machine runs; they take the idle one
            // anew at their next frame when far enough ahead.
            for (const auto &[maker, threads] : m_idleThreads)
                for (const int id : threads)
                    platform::setThreadIdle(id, false);
            m_idleThreads.clear();
            if (m_shared)
                m_shared->decodeAtNormalShare();
            // A machine busy with other programs leaves the encoder no idle
            // time to draw in: for a while every frame is made at the normal
            // share, as it would be if there were no idle share at all.
            m_normalUntil = std::max(m_normalUntil, i + m_idleBackOff);
            const auto since = std::chrono::steady_clock::now();
            m_changed.wait(lock, ready);
            m_waited += std::chrono::steady_clock::now() - since;
        }
        if (!slot.ready || slot.index != i)
            return nullptr;
        return slot.usesPassed ? slot.passed.get() : slot.frame.get();
    }

    // The encoder is done with frame i; its slot takes frame i + m_ahead.
    void release(int64_t i)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slots[size_t(i % m_ahead)].ready = false;
            m_released = i + 1;
        }
        m_changed.notify_all();
    }

    QString error() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_error;
    }

    // What an HDR film's frames had drawn in 8 bits, by media name.
    QStringList narrowedParts() const { return m_narrowed ? m_narrowed->parts() : QStringList(); }

    ExportCounts counts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_passedCount.load(), m_renderedCount.load(), std::chrono::duration<double>(m_waited).count(),
                decodedVideoFrames() - m_decodedBefore};
    }

private:
    int64_t sequenceFrameOf(int64_t i) const { return int64_t(std::floor(i * m_step + 1e-9)); }
    bool readsAtOwnTimes() const { return m_step != 1.0 && m_project.fps > 0; }
    // How long after the start of its sequence frame output frame i begins:
    // its files are read at its own time, as a player shows them then.
    int64_t readLaterUs(int64_t i) const
    {
        if (!readsAtOwnTimes())
            return 0;
        return std::max<int64_t>(0,
                                 outputFrameUs(i, m_settings.fps, m_settings.ntsc)
                                     - frameToUs(sequenceFrameOf(i), m_project.fps));
    }
    bool keepsHdr() const { return !m_settings.hdr.isEmpty() && codecSupportsHdr(m_settings.videoCodec()); }
    int hdrTransfer() const { return keepsHdr() ? hdrTransferOf(m_settings) : 0; }

    std::unique_ptr<Renderer> makeRenderer() const
    {
        auto renderer = std::make_unique<Renderer>(m_reframe.renderSize(), m_services.context);
        renderer->setMediaFolder(m_services.mediaFolder);
        renderer->setUseProxies(m_services.useProxies);
        renderer->setTransparent(m_settings.alpha);
        renderer->setKeepHdr(keepsHdr());
        renderer->setHdrTransfer(hdrTransfer());
        renderer->setNarrowedParts(m_narrowed);
        renderer->setSharedPictures(m_shared);
        renderer->setProject(m_project);
        return renderer;
    }

    // The clips still needed from sequence frame `frame` on: those not ended
    // long enough ago (a transition still fades from them) and their parents.
    // `next` gets the frame at which the next of them may go.
    Project pastClipsRemoved(int64_t frame, int64_t *next) const
    {
        Project out = m_project;
        QSet<int32_t> keep;
        *next = std::numeric_limits<int64_t>::max();
        for (const Clip &c : m_project.clips) {
            const int64_t until = c.start + c.length + m_keepAfterEnd;
            if (until > frame) {
                keep.insert(c.id);
                *next = std::min(*next, until);
            }
        }
        for (bool grew = true; grew;) {
            grew = false;
            for (const Clip &c : m_project.clips)
                if (keep.contains(c.id) && c.parent != 0 && !keep.contains(c.parent)) {
                    keep.insert(c.parent);
                    grew = true;
                }
        }
        out.clips.removeIf([&keep](const Clip &c) { return !keep.contains(c.id); });
        return out;
    }

    // The output frames a transition draws two pictures for, counted up to
    // each frame: such a frame costs about two of any other.
    void countTwoPictureFrames()
    {
        const int64_t length = m_project.endFrame();
        std::vector<bool> mixed(size_t(std::max<int64_t>(length, 0)), false);
        for (const Clip &c : m_project.clips)
            if (c.transition.isSet())
                for (int64_t f = std::max<int64_t>(c.start, 0);
                     f < std::min(length, c.start + std::min(c.length, c.transition.length)); ++f)
                    mixed[size_t(f)] = true;
        m_twoPicturesBefore.assign(size_t(m_total + 1), 0);
        for (int64_t i = 0; i < m_total; ++i) {
            const int64_t f = sequenceFrameOf(i);
            m_twoPicturesBefore[size_t(i + 1)] =
                m_twoPicturesBefore[size_t(i)] + (f >= 0 && f < length && mixed[size_t(f)] ? 1 : 0);
        }
    }

    // The frames of [from, to) a transition draws two pictures for.
    int64_t twoPictureFrames(int64_t from, int64_t to) const
    {
        const auto at = [this](int64_t i) { return m_twoPicturesBefore[size_t(std::clamp<int64_t>(i, 0, m_total))]; };
        return at(to) - at(from);
    }

    // The share of the processors the calling thread, and the threads that
    // decode for it (helpers), take for making frame i: the idle share from
    // idleFrom frames ahead of the encoder (see kIdleLead), else the normal
    // one; a negative idleFrom always takes the normal share (for drawing
    // that may start threads of Qt's own, which would keep it). Before a
    // transition the lead must also hold the extra frames of its mix: made
    // in the idle share the frames ahead would run out within it, and the
    // encoder wait.
    void takeShare(int64_t i, int idleFrom, const std::vector<int> *helpers = nullptr)
    {
        const int self = platform::currentThreadId();
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t lead = std::min<int64_t>(idleFrom + twoPictureFrames(i, i + m_ahead), m_ahead - 1);
        const bool idle = idleFrom >= 0 && i - m_released >= lead && i >= m_normalUntil;
        // Only the helpers of this frame are kept: those of a file the thread
        // left decode nothing until it reads that file again.
        std::vector<int> &mine = m_idleThreads[self];
        mine.clear();
        if (platform::setCurrentThreadIdle(idle) && idle)
            mine.push_back(self);
        if (helpers)
            for (const int id : *helpers)
                if (platform::setThreadIdle(id, idle) && idle)
                    mine.push_back(id);
    }

    // Waits until frame i may take its slot, at most m_ahead frames before
    // the encoder, and for a worker's frame (the drawn-th the workers
    // render) until it lies within kDrawnAtOnce of the first not yet drawn;
    // false when the export stops.
    bool waitForSlot(int64_t i, int64_t drawn = -1)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] {
                return m_stop || (i < m_released + m_ahead && drawn < m_firstUndrawn + kDrawnAtOnce);
            });
            if (m_stop)
                return false;
        }
        if (m_cancel && m_cancel->load()) {
            // The encoder may already wait for this frame: it hears of the stop at once.
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_stop = true;
            }
            m_changed.notify_all();
            return false;
        }
        return true;
    }

    void fail(const QString &message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = message;
        m_changed.notify_all();
    }

    void work(int w, int workers)
    {
        // The workers already draw frames side by side: each draws its own
        // bands, and the band threads' wake-ups and spinning leave the
        // processors to the encoder's threads.
        std::optional<bands::ScopedAlone> alone;
        if (workers > 1)
            alone.emplace();
        Renderer &renderer = *m_renderers[size_t(w)];
        av::Sws sws;
        // Each clip keeps a reader in the renderer; clips long past give
        // theirs up, so a long film does not hold every file it ever read.
        int64_t trimAt = 0;
        pastClipsRemoved(0, &trimAt);
        for (size_t k = size_t(w); k < m_rendered.size(); k += size_t(workers)) {
            const int64_t i = m_rendered[k];
            if (!waitForSlot(i, int64_t(k)))
                return;
            // A lone worker draws with Qt's threads, which would keep its share.
            if (workers > 1)
                takeShare(i, kIdleLead);
            if (k < size_t(workers) && !firstPicturesInOrder(renderer, k))
                return;
            if (!render(renderer, sws, trimAt, i))
                return;
            drew(k);
        }
    }

    // The film's first pictures decoded before the workers' other first
    // frames ask for theirs: asked for at once in any order, each file would
    // be opened and sought again for every one the reader had passed (and
    // the encoder waits for the first); false when the export stops. The
    // encoder takes its first frames faster than one thread decodes them,
    // and all the workers wait on these files alone: they decode on frame
    // threads.
    bool firstPicturesInOrder(Renderer &renderer, size_t k)
    {
        if (!m_shared)
            return true;
        if (k == 0) {
            renderer.primeSharedPictures(sequenceFrameOf(m_rendered[0]), true);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_firstPrimed = true;
            }
            m_changed.notify_all();
            return true;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_firstPrimed; });
        return !m_stop;
    }

    // The workers' k-th frame is drawn.
    void drew(size_t k)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_drawn[k] = true;
            while (m_firstUndrawn < int64_t(m_drawn.size()) && m_drawn[size_t(m_firstUndrawn)])
                ++m_firstUndrawn;
        }
        m_changed.notify_all();
    }

    // The first picture of each clip decoded into the shared pictures before
    // the workers reach it: otherwise the worker drawing it holds the file
    // while it opens and seeks, and the others and then the encoder wait.
    void prime()
    {
        QSet<int64_t> starts;
        for (const Clip &c : m_project.clips)
            if (c.start > 0)
                starts.insert(c.start);
        std::unique_ptr<Renderer> renderer;
        int64_t last = -1;
        for (const int64_t i : m_rendered) {
            const int64_t sequenceFrame = sequenceFrameOf(i);
            if (sequenceFrame == last || !starts.contains(sequenceFrame))
                continue;
            last = sequenceFrame;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || i < m_released + m_ahead + m_primeLead; });
                if (m_stop)
                    return;
                if (i < m_released + m_ahead)
                    continue; // a worker may have it already
            }
            if (!renderer)
                renderer = makeRenderer();
            renderer->primeSharedPictures(sequenceFrame);
        }
    }

    // Open captions become part of the picture, drawn as the monitor draws them.
    void burnSubtitles(QImage &picture, int64_t sequenceFrame) const
    {
        if (!m_burnsSubtitles)
            return;
        overDrawn(picture, [&](QPainter &p) { drawOpenSubtitles(p, QRectF(picture.rect()), m_project, sequenceFrame); });
    }

    // What draw paints (in SDR) over the picture; over a wide one, painted
    // apart and brought to the film's coding as its titles are.
    template <typename Draw>
    void overDrawn(QImage &picture, Draw draw) const
    {
        if (!isWidePicture(picture)) {
            QPainter p(&picture);
            draw(p);
            return;
        }
        QImage over = transparentPicture(picture.size());
        {
            QPainter p(&over);
            draw(p);
        }
        {
            std::lock_guard<std::mutex> lock(m_overMutex);
            if (!m_overToHdr)
                m_overToHdr = std::make_unique<SdrToHdr>(hdrTransfer());
            m_overToHdr->map(over);
        }
        QPainter p(&picture);
        p.drawImage(0, 0, over);
    }

    // Renders frame i into its slot and hands it on; false on failure.
    bool render(Renderer &renderer, av::Sws &sws, int64_t &trimAt, int64_t i)
    {
        const bool alpha = m_settings.alpha;
        const int64_t sequenceFrame = sequenceFrameOf(i);
        if (sequenceFrame >= trimAt)
            renderer.setProject(pastClipsRemoved(sequenceFrame, &trimAt));
        // Each worker draws its frames in order: the clips it is done with
        // give up their readers (and a still's scaled copy) before the next
        // clips open theirs, which at a cut on every track would double them.
        renderer.releaseClipsAway(sequenceFrame, 0, 0);
        renderer.setReadLaterUs(readLaterUs(i));
        QImage picture = m_reframe.place(renderer.renderFrame(sequenceFrame));
        if (picture.isNull() || picture.size() != m_settings.size) {
            QImage fixed(m_settings.size, keepsHdr() ? kWideAlpha : QImage::Format_ARGB32_Premultiplied);
            fixed.fill(alpha ? Qt::transparent : Qt::black);
            if (!picture.isNull()) {
                QPainter p(&fixed);
                p.drawImage(fixed.rect(), picture);
            }
            picture = fixed;
        }
        burnSubtitles(picture, sequenceFrame);
        if (hasWatermark(m_settings, m_mark))
            overDrawn(picture, [&](QPainter &p) { drawWatermark(p, m_settings, m_mark); });
        Slot &slot = m_slots[size_t(i % m_ahead)];
        slot.usesPassed = false;
        av_frame_unref(slot.passed.get());
        if (!writableSlotPicture(slot)) {
            fail(QCoreApplication::translate("Exporter", "The picture could not be converted."));
            return false;
        }
        ++m_renderedCount;
        if (isWidePicture(picture)) {
            AVFrame *f = slot.frame.get();
            f->colorspace = AVCOL_SPC_BT2020_NCL;
            f->color_primaries = AVCOL_PRI_BT2020;
            f->color_range = m_format == AV_PIX_FMT_YUVJ444P ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
            if (wideToYuv(picture, f)) {
                publish(slot, i);
                return true;
            }
            // A format written only from 8 bits.
            picture = narrowed(picture);
        }
        if (!alpha && bgraToYuv420(picture, slot.frame.get())) {
            publish(slot, i);
            return true;
        }
        // Premultiplied colour over black is the opaque picture as it stands.
        picture = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        sws.reset(sws_getCachedContext(sws.release(), picture.width(), picture.height(), AV_PIX_FMT_BGRA,
                                       m_settings.size.width(), m_settings.size.height(), m_format, SWS_BICUBIC,
                                       nullptr, nullptr, nullptr));
        if (!sws) {
            fail(QCoreApplication::translate("Exporter", "The picture could not be converted."));
            return false;
        }
        if (!alpha) {
            // Full-range RGB into the encoder's studio-range YUV, BT.709
            // (BT.2020 for an HDR film); a JPEG is read as JFIF says, BT.601 at full range.
            const bool jpeg = m_format == AV_PIX_FMT_YUVJ444P;
            const int *coeffs = sws_getCoefficients(jpeg ? SWS_CS_ITU601 : keepsHdr() ? SWS_CS_BT2020 : SWS_CS_ITU709);
            sws_setColorspaceDetails(sws.get(), coeffs, 1, coeffs, jpeg ? 1 : 0, 0, 1 << 16, 1 << 16);
        }
        const uint8_t *src[1] = {picture.constBits()};
        const int stride[1] = {int(picture.bytesPerLine())};
        sws_scale(sws.get(), src, stride, 0, picture.height(), slot.frame->data, slot.frame->linesize);
        publish(slot, i);
        return true;
    }

    // The pass-through frames in order, each decoded once from the reader of
    // its file; a frame that turns out not to fit is rendered here instead.
    void passOn(const std::vector<int64_t> &frames)
    {
        std::vector<std::pair<QString, std::unique_ptr<MediaReader>>> readers; // the latest used last
        std::unique_ptr<Renderer> renderer;
        av::Sws scaler;
        av::Sws renderSws;
        int64_t trimAt = 0;
        // A frame two pieces show (a take cut again before where it was
        // left) is decoded once, held for the second from the first.
        const auto budget = std::make_shared<HeldFrameBudget>();
        QHash<QString, std::shared_ptr<HeldFrames>> held; // by source time
        for (const int64_t i : frames) {
            const int64_t sequenceFrame = sequenceFrameOf(i);
            const Clip *clip = m_plan->clipAt(sequenceFrame);
            std::shared_ptr<HeldFrames> &file = held[m_plan->pathOf(*clip)];
            if (!file)
                file = std::make_shared<HeldFrames>(budget);
            file->expect(m_plan->sourceUs(*clip, sequenceFrame) + readLaterUs(i));
        }
        for (int64_t i : frames) {
            if (!waitForSlot(i))
                return;
            const int64_t sequenceFrame = sequenceFrameOf(i);
            const Clip *clip = m_plan->clipAt(sequenceFrame);
            const QString path = m_plan->pathOf(*clip);
            HeldFrames &kept = *held[path];
            auto found = std::find_if(readers.begin(), readers.end(), [&](const auto &r) { return r.first == path; });
            if (found == readers.end()) {
                auto reader = std::make_unique<MediaReader>(m_services.context);
                if (!reader->open(path, false))
                    reader.reset();
                if (readers.size() >= size_t(kPassReaders))
                    readers.erase(readers.begin());
                readers.emplace_back(path, std::move(reader));
            } else if (found + 1 != readers.end()) {
                std::rotate(found, found + 1, readers.end());
            }
            MediaReader *reader = readers.back().second.get();
            // Its decoder's threads decode at this thread's share.
            takeShare(i, kIdleLead, reader ? &reader->decoderThreads() : nullptr);
            // A turned film's frames are stored lying down: only its pictures are shown upright.
            const int64_t us = m_plan->sourceUs(*clip, sequenceFrame) + readLaterUs(i);
            const AVFrame *decoded = reader && !reader->turnsPictures() ? kept.find(us) : nullptr;
            const bool wasHeld = decoded;
            if (!decoded && reader && !reader->turnsPictures()) {
                kept.read(us);
                decoded = reader->frame(us);
                kept.offer(us, decoded);
            }
            Slot &slot = m_slots[size_t(i % m_ahead)];
            const bool passed = decodedFrameFits(decoded, m_settings.size, keepsHdr()) && handOver(decoded, slot, scaler);
            if (wasHeld)
                kept.read(us); // the slot holds its own reference
            if (passed) {
                ++m_passedCount;
                publish(slot, i);
                continue;
            }
            if (!renderer) {
                renderer = makeRenderer();
                pastClipsRemoved(0, &trimAt);
            }
            // Drawn here as a lone worker draws, with Qt's threads.
            takeShare(i, -1, reader ? &reader->decoderThreads() : nullptr);
            if (!render(*renderer, renderSws, trimAt, i))
                return;
        }
    }

    // Puts a decoded frame into the slot: as it is where it has the film's
    // size and format, else scaled (or repacked) into the slot's own picture.
    bool handOver(const AVFrame *decoded, Slot &slot, av::Sws &scaler)
    {
        const int width = m_settings.size.width();
        const int height = m_settings.size.height();
        if (decoded->format == m_format && decoded->width == width && decoded->height == height) {
            AVFrame *f = slot.passed.get();
            av_frame_unref(f);
            if (av_frame_ref(f, decoded) < 0)
                return false;
            // Only the picture goes on: the source's frame types would place
            // key frames, and its side data (captions...) would be encoded.
            f->pict_type = AV_PICTURE_TYPE_NONE;
            f->key_frame = 0;
            f->interlaced_frame = 0;
            f->top_field_first = 0;
            f->repeat_pict = 0;
            while (f->nb_side_data > 0)
                av_frame_remove_side_data(f, f->side_data[0]->type);
            av_dict_free(&f->metadata);
            f->sample_aspect_ratio = {1, 1};
            f->colorspace = AVCOL_SPC_BT709;
            f->color_primaries = AVCOL_PRI_BT709;
            f->color_trc = AVCOL_TRC_BT709;
            f->color_range = AVCOL_RANGE_MPEG;
            slot.usesPassed = true;
            return true;
        }
        if (!writableSlotPicture(slot))
            return false;
        scaler.reset(sws_getCachedContext(scaler.release(), decoded->width, decoded->height,
                                          AVPixelFormat(decoded->format), width, height, m_format, SWS_BILINEAR,
                                          nullptr, nullptr, nullptr));
        if (!scaler)
            return false;
        sws_scale(scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, slot.frame->data,
                  slot.frame->linesize);
        av_frame_unref(slot.passed.get());
        slot.usesPassed = false;
        return true;
    }

    // The slot's own picture, made at its first use; the encoder may still
    // hold its last buffers.
    static bool writableSlotPicture(Slot &slot)
    {
        AVFrame *f = slot.frame.get();
        return f->buf[0] ? av_frame_make_writable(f) >= 0 : av_frame_get_buffer(f, 0) >= 0;
    }

    // Frame i is in its slot for the encoder.
    void publish(Slot &slot, int64_t i)
    {
        (slot.usesPassed ? slot.passed : slot.frame)->pts = i;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot.index = i;
            slot.ready = true;
        }
        m_changed.notify_all();
    }

    const Project &m_project;
    const EncodeSettings &m_settings;
    const ExportServices &m_services;
    int64_t m_keepAfterEnd = 0; // frames a clip stays after its end
    int64_t m_primeLead = 0;    // output frames: see kPrimeLeadSeconds
    double m_step;              // sequence frames per output frame
    int64_t m_total;
    const std::atomic<bool> *m_cancel;
    AVPixelFormat m_format;
    Reframer m_reframe;
    std::shared_ptr<NarrowedParts> m_narrowed; // an HDR film's
    mutable std::mutex m_overMutex;
    mutable std::unique_ptr<SdrToHdr> m_overToHdr; // under m_overMutex
    QImage m_mark;
    bool m_burnsSubtitles = false;
    std::unique_ptr<PassThroughPlan> m_plan;
    std::vector<int64_t> m_rendered; // the frames the workers render, in order
    std::vector<bool> m_drawn;       // under m_mutex: by position in m_rendered
    int64_t m_firstUndrawn = 0;      // under m_mutex: the first position not drawn
    std::vector<int64_t> m_twoPicturesBefore; // by output frame: see countTwoPictureFrames
    bool m_firstPrimed = false;      // under m_mutex: see firstPicturesInOrder
    int m_ahead = kDrawnAtOnce; // slots: frames made ahead of the encoder
    // Under m_mutex: threads in the idle share, by the pipeline thread that put them there (see takeShare).
    std::map<int, std::vector<int>> m_idleThreads;
    int64_t m_normalUntil = 0;        // under m_mutex: no idle share for frames before it
    int64_t m_idleBackOff = 0;        // frames made at the normal share after the encoder waited
    std::vector<Slot> m_slots;
    std::shared_ptr<SharedPictures> m_shared;
    std::vector<std::unique_ptr<Renderer>> m_renderers;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_released = 0;
    bool m_stop = false;
    QString m_error;
    std::atomic<int64_t> m_passedCount{0};
    std::atomic<int64_t> m_renderedCount{0};
    std::chrono::steady_clock::duration m_waited{0}; // under m_mutex
    const int64_t m_decodedBefore = decodedVideoFrames();
};

// Mixes sound up to sample end (of the 48 kHz mix) and encodes whole frames.
bool writeSound(Renderer &mixer, AudioOut &a, int64_t end, bool flush, std::vector<float> &mix, AVPacket *packet,
                QString *why)
{
    AVCodecContext *c = a.codec.get();
    mix.resize(size_t(kMixChunk) * 2);
    // An encoder that takes a short last frame ends the sound where the film
    // ends; only the others have it filled with silence.
    const bool variable = (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size == 0;
    const bool shortLast = variable || (c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    auto drain = [&](bool last) {
        AVFrame *f = a.frame.get();
        const int full = f->nb_samples;
        while (av_audio_fifo_size(a.fifo.get()) >= full || (last && av_audio_fifo_size(a.fifo.get()) > 0)) {
            if (av_frame_make_writable(f) < 0) {
                *why = QCoreApplication::translate("Exporter", "Out of memory.");
                return false;
            }
            const int got = av_audio_fifo_read(a.fifo.get(), reinterpret_cast<void **>(f->data), full);
            if (got <= 0)
                break;
            if (got < full) {
                if (variable || (last && shortLast))
                    f->nb_samples = got;
                else
                    av_samples_set_silence(f->data, got, full - got, f->ch_layout.nb_channels,
                                           AVSampleFormat(f->format));
            }
            f->pts = a.nextPts;
            a.nextPts += f->nb_samples;
            const bool ok = encodeAndWrite(c, a.stream, a.muxer, f, packet, why, a.declaredDelay, a.kept);
            f->nb_samples = full;
            if (!ok)
                return false;
        }
        return true;
    };
    while (a.mixed < end) {
        const int count = int(std::min<int64_t>(kMixChunk, end - a.mixed));
        mixer.mixSound(a.mixed, mix.data(), count);
        float *mixed = mix.data();
        if (a.surround) {
            const float *dialogue = nullptr;
            if (a.dialogueMixer) {
                a.dialogue.resize(size_t(kMixChunk) * 2);
                a.dialogueMixer->mixSound(a.mixed, a.dialogue.data(), count);
                dialogue = a.dialogue.data();
            }
            a.spread.resize(size_t(kMixChunk) * size_t(a.surround));
            if (a.surround == 6)
                upmix51(a.upmix, mix.data(), dialogue, a.spread.data(), count);
            else
                upmix71(a.upmix, mix.data(), dialogue, a.spread.data(), count);
            mixed = a.spread.data();
        }
        const int channels = a.surround ? a.surround : 2;
        if (a.heard)
            a.heard->push(mixed, count);
        if (a.gain != 1.0F)
            for (size_t k = 0; k < size_t(count) * size_t(channels); ++k)
                mixed[k] *= a.gain;
        a.mixed += count;
        if (a.progress)
            a.progress->store(a.mixed, std::memory_order_relaxed);
        const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(mixed)};
        if (av_frame_make_writable(a.converted.get()) < 0) {
            *why = QCoreApplication::translate("Exporter", "Out of memory.");
            return false;
        }
        const int got = swr_convert(a.resampler.get(), a.converted->data, a.converted->nb_samples, in, count);
        if (got < 0
            || (got > 0
                && av_audio_fifo_write(a.fifo.get(), reinterpret_cast<void **>(a.converted->data), got) < got)) {
            *why = QCoreApplication::translate("Exporter", "The sound could not be converted.");
            return false;
        }
        if (!drain(false))
            return false;
    }
    if (!flush)
        return true;
    for (;;) {
        const int got = swr_convert(a.resampler.get(), a.converted->data, a.converted->nb_samples, nullptr, 0);
        if (got <= 0)
            break;
        av_audio_fifo_write(a.fifo.get(), reinterpret_cast<void **>(a.converted->data), got);
    }
    if (!drain(true))
        return false;
    return encodeAndWrite(c, a.stream, a.muxer, nullptr, packet, why, a.declaredDelay, a.kept);
}

bool setMetadata(AVFormatContext *muxer, const EncodeSettings &s)
{
    for (auto it = s.metadata.constBegin(); it != s.metadata.constEnd(); ++it) {
        if (it.value().trimmed().isEmpty())
            continue;
        av_dict_set(&muxer->metadata, it.key().toUtf8().constData(), it.value().toUtf8().constData(), 0);
    }
    return true;
}

// A new, empty file that no one else made: fails when the name is taken.
bool makeExclusive(const QString &path, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = QCoreApplication::translate("Exporter", "The file %1 could not be made: %2")
                   .arg(QDir::toNativeSeparators(path), OpenFailure::reason(f, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

bool openMuxer(const QString &container, const QString &path, av::Output *out, QString *why)
{
    const char *muxer = muxerFor(container);
    AVFormatContext *ctx = nullptr;
    const int err = avformat_alloc_output_context2(&ctx, nullptr, muxer, path.toUtf8().constData());
    if (err < 0 || !ctx) {
        *why = QCoreApplication::translate("Exporter", "The container \"%1\" cannot be written: %2")
                   .arg(container, OpenFailure::reason(err, OpenFailure::Way::Encode));
        return false;
    }
    out->reset(ctx);
    return true;
}

bool startWriting(AVFormatContext *muxer, const QString &path, const QString &container, QString *why)
{
    if (!(muxer->oformat->flags & AVFMT_NOFILE)) {
        const int err = avio_open(&muxer->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE);
        if (err < 0) {
            *why = QCoreApplication::translate("Exporter", "The file %1 could not be written: %2")
                       .arg(QDir::toNativeSeparators(path), OpenFailure::reason(err, OpenFailure::Way::Write));
            return false;
        }
    }
    AVDictionary *options = nullptr;
    if (fastStart(container))
        av_dict_set(&options, "movflags", "+faststart", 0);
    if (container == QLatin1String("sequence"))
        av_dict_set(&options, "start_number", "0", 0);
    const int err = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (err < 0) {
        *why = QCoreApplication::translate("Exporter", "The file could not be started: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

// The renderer that mixes a film's sound and, for surround with a track
// marked Dialogue, the dialogue stem's (the same film with every other audio
// track muted) in the output's AudioOut.
std::unique_ptr<Renderer> soundMixer(const Project &project, const ExportServices &services, AudioOut &audio)
{
    auto mixer = std::make_unique<Renderer>(QSize(16, 16), services.context);
    mixer->setMediaFolder(services.mediaFolder);
    mixer->setProject(project);
    if (!audio.surround)
        return mixer;
    Project stem = project;
    bool anyDialogue = false;
    for (Track &t : stem.tracks)
        if (t.kind == 1 && t.dialogue && !t.muted)
            anyDialogue = true;
    if (anyDialogue) {
        for (Track &t : stem.tracks)
            if (t.kind == 1 && !t.dialogue)
                t.muted = true;
        audio.dialogueMixer = std::make_unique<Renderer>(QSize(16, 16), services.context);
        audio.dialogueMixer->setMediaFolder(services.mediaFolder);
        audio.dialogueMixer->setProject(stem);
    }
    return mixer;
}

// The film's sound alone, through the same encoder into the same container
// at path, the mix at gain; heard, when given, reads the mix; kept, when
// given, receives the packets.
bool writeSoundAlone(const Project &project, const EncodeSettings &s, const QString &container,
                     const ExportServices &services, const std::atomic<bool> *cancel, int64_t totalSamples, float gain,
                     TruePeakMeter *heard, std::vector<av::Packet> *kept, std::atomic<int64_t> *progress,
                     const QString &path, QString *why)
{
    av::Output muxer;
    AudioOut audio;
    if (!openMuxer(container, path, &muxer, why) || !openAudio(s, container, muxer.get(), &audio, why)
        || !startWriting(muxer.get(), path, container, why))
        return false;
    audio.gain = gain;
    audio.heard = heard;
    audio.kept = kept;
    audio.progress = progress;
    if (heard)
        heard->setFormat(audio.surround ? audio.surround : 2, 48000);
    const std::unique_ptr<Renderer> mixer = soundMixer(project, services, audio);
    av::Packet packet(av_packet_alloc());
    std::vector<float> mix;
    constexpr int64_t kStep = 480000; // ten seconds between looks at cancel
    for (int64_t upTo = 0; upTo < totalSamples;) {
        if (cancel && cancel->load()) {
            *why = stoppedWords();
            return false;
        }
        upTo = std::min(totalSamples, upTo + kStep);
        if (!writeSound(*mixer, audio, upTo, upTo == totalSamples, mix, packet.get(), why))
            return false;
    }
    const int err = av_write_trailer(muxer.get());
    if (err < 0) {
        *why = QCoreApplication::translate("Exporter", "The file could not be finished: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

// A lossy encoder's sound can peak over the mix it was given (clipped
// sound by 3 dB and more). Where the mix keeps under the delivery ceiling
// the encoded sound must too: it is encoded on its own, read back as a
// player decodes it, and the mix lowered until it does. *gainDb is the
// change; *note names it, or why the ceiling could not be kept. The
// packets of the trial taken, where they fit in memory, are left in
// *encoded for the film (the same encoder gives the same packets again).
// *mixed tells the samples of the mix each trial has encoded.
bool soundUnderCeiling(const Project &project, const EncodeSettings &s, const QString &container,
                       const ExportServices &services, const std::atomic<bool> *cancel, int64_t totalSamples,
                       double *gainDb, QString *note, std::vector<av::Packet> *encoded, std::atomic<int64_t> *mixed,
                       QString *why)
{
    constexpr int kTrials = 6;
    constexpr double kMarginDb = 0.1;
    // A lowered sound lands this near under the ceiling: an encoder's peaks
    // fall faster than its input (clipped sound), so the first step's
    // figure gives away loudness the film keeps.
    constexpr double kWindowDb = 0.45;
    constexpr double kKeptBytes = 64.0 * 1024 * 1024;
    *gainDb = 0;
    const bool keep = double(totalSamples) / 48000.0 * std::max(32, s.audioKbps) * 125.0 <= kKeptBytes;
    const QString trial = s.path + QStringLiteral(".sound.part");
    TruePeakMeter heard(2, 48000, true);
    double limit = kDeliveryCeilingDbtp;
    double peak = -100;
    bool ok = true;
    // The nearest trials over and under the ceiling, by gain and peak.
    struct Trial
    {
        double gainDb = 0;
        double peak = 0;
    };
    std::optional<Trial> over;
    std::optional<Trial> under;
    std::vector<av::Packet> underPackets;
    double tried = 0;
    int i = 0;
    for (; i < kTrials; ++i) {
        const float gain = float(std::pow(10.0, tried / 20.0));
        encoded->clear();
        if (!makeExclusive(trial, why)
            || !writeSoundAlone(project, s, container, services, cancel, totalSamples, gain, i == 0 ? &heard : nullptr,
                                keep ? encoded : nullptr, mixed, trial, why)
            || !readEncodedPeak(trial, &peak, why)) {
            ok = false;
            break;
        }
        QFile::remove(trial);
        // A mix already over the ceiling was made so; the encoder adds nothing to it.
        if (i == 0)
            limit = std::max(limit, heard.ceilingDb());
        if (peak <= limit) {
            under = Trial{tried, peak};
            underPackets = std::move(*encoded);
            if (i == 0 || peak >= limit - kWindowDb)
                break;
        } else {
            over = Trial{tried, peak};
        }
        if (!under) {
            tried -= peak - limit + kMarginDb;
        } else {
            // Between the two, where the line through their peaks meets the
            // middle of the window.
            const double target = limit - kWindowDb / 2;
            const double slope = (over->peak - under->peak) / (over->gainDb - under->gainDb);
            const double step = slope > 0 ? (target - under->peak) / slope : 0;
            const double span = over->gainDb - under->gainDb;
            tried = under->gainDb + std::clamp(step, 0.1 * span, 0.9 * span);
        }
    }
    QFile::remove(trial);
    if (!ok) {
        encoded->clear();
        return false;
    }
    // The film takes the trial that kept under the ceiling, packets and all.
    const Trial taken = under ? *under : *over;
    *gainDb = taken.gainDb;
    peak = taken.peak;
    *encoded = std::move(underPackets);
    const QString encoder = audioCodecName(s.audioCodec);
    if (!under)
        *note = QCoreApplication::translate("editor::Exporter",
                                            "The %1 sound peaks at %2 dBTP after the encoder, over the %3 dBTP "
                                            "ceiling, even %4 dB lower.")
                    .arg(encoder, QString::number(peak, 'f', 1), QString::number(limit, 'f', 1),
                         QString::number(-*gainDb, 'f', 1));
    else if (*gainDb < 0)
        *note = QCoreApplication::translate("editor::Exporter",
                                            "The sound is %1 dB lower so that after the %2 encoder its true peak "
                                            "keeps under %3 dBTP.")
                    .arg(QString::number(-*gainDb, 'f', 1), encoder, QString::number(limit, 'f', 1));
    return true;
}

// A job on a thread of its own beside the export (the sound's trial); it is
// stopped and waited for when the export ends early.
class SoundTrial
{
public:
    struct Result
    {
        bool ok = true;
        double gainDb = 0;
        QString note;
        QString why;
        std::vector<av::Packet> packets;
    };
    // mixed: to be told the samples of the mix encoded so far.
    using Job = std::function<bool(const std::atomic<bool> *stop, std::atomic<int64_t> *mixed, Result *result)>;

    ~SoundTrial()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    void start(Job job)
    {
        m_done = false;
        m_thread = std::thread([this, job = std::move(job)] {
            m_threadId = platform::currentThreadId();
            Result r;
            r.ok = job(&m_stop, &m_mixed, &r);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_result = std::move(r);
            m_done = true;
            m_finished.notify_all();
        });
    }

    // The trial takes only the processors the film's encoder leaves idle
    // while its sound is well ahead of the film (filmDone, the share of the
    // pictures the muxer may hold for it encoded), so that the encoder gives
    // it those it does not use; behind, it runs at the normal share. From the
    // encoder's thread.
    void keepPace(double filmDone, int64_t totalSamples)
    {
        constexpr double kIdleLead = 0.2;
        const double soundDone =
            double(m_mixed.load(std::memory_order_relaxed)) / double(std::max<int64_t>(totalSamples, 1));
        const bool idle = soundDone >= std::min(filmDone + kIdleLead, 1.0);
        if (idle == m_idle)
            return;
        // A thread that has ended may have its id taken by another.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_done && platform::setThreadIdle(m_threadId.load(), idle))
            m_idle = idle;
    }

    // Whether the result is there; wait: until it is, or false once cancel is set.
    bool finish(bool wait, const std::atomic<bool> *cancel)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done && wait && m_idle && platform::setThreadIdle(m_threadId.load(), false))
            m_idle = false;
        while (!m_done) {
            if (!wait)
                return false;
            if (cancel && cancel->load()) {
                m_stop = true;
                return false;
            }
            m_finished.wait_for(lock, std::chrono::milliseconds(50));
        }
        return true;
    }

    // After finish() said it is there, or without start().
    const Result &result() const { return m_result; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_mixed{0};
    std::atomic<int> m_threadId{0};
    bool m_idle = false; // the encoder's thread's
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = true; // under m_mutex
    Result m_result;
    std::thread m_thread;
};

} // namespace

QString missingVideoEncoder(const EncodeSettings &s)
{
    const QString codecKey = s.videoCodec();
    if (codecKey == QLatin1String("none"))
        return {};
    const VideoCodecInfo *info = findKey(kVideoCodecs, codecKey);
    if (!info)
        return QCoreApplication::translate("Exporter", "The video codec \"%1\" is not known.").arg(codecKey);
    for (const QString &n : videoEncoderNames(s, *info))
        if (avcodec_find_encoder_by_name(n.toLatin1().constData()))
            return {};
    const QString encoders = QString::fromLatin1(info->encoders).replace(QLatin1Char(','), QStringLiteral(", "));
    return QCoreApplication::translate("Exporter", "This system has no %1 encoder (%2).").arg(videoCodecName(codecKey), encoders);
}

bool exportRun(const Project &project, const EncodeSettings &requested, const std::atomic<bool> *cancel,
               const ExportProgress &progress, QString *message, const ExportServices &services)
{
    QString dummy;
    QString *why = message ? message : &dummy;
    // What the codec or container cannot carry is changed here, whoever made the settings, and named on success.
    QStringList changes;
    const EncodeSettings s = normalise(requested, &changes);
    const int64_t total = project.endFrame();
    if (total <= 0) {
        *why = QCoreApplication::translate("Exporter", "The timeline is empty.");
        return false;
    }
    if (s.path.isEmpty()) {
        *why = QCoreApplication::translate("Exporter", "No output file was given.");
        return false;
    }
    const QString container = containerOf(s);
    if (!muxerFor(container)) {
        *why = QCoreApplication::translate("Exporter", "The container \"%1\" is not known.").arg(container);
        return false;
    }
    const bool picture = s.hasPicture();
    const bool sound = s.audioCodec != QLatin1String("none");
    if (!picture && !sound) {
        *why = QCoreApplication::translate("Exporter", "The settings ask for neither picture nor sound.");
        return false;
    }
    // A folder or a device standing in the film's place is never replaced by it.
    if (const QFileInfo target(s.path); target.exists() && !target.isFile()) {
        *why = QCoreApplication::translate("Exporter", "%1 is a folder or a device, not a file: it is left as it is.")
                   .arg(QDir::toNativeSeparators(s.path));
        return false;
    }
    if (picture) {
        // Fail before any file is made when this system cannot encode the codec.
        const QString missing = missingVideoEncoder(s);
        if (!missing.isEmpty()) {
            *why = missing;
            return false;
        }
    }
    if (s.background)
        lowerThreadPriority();

    const bool sequence = container == QLatin1String("sequence");
    const QString partPath = s.path + QStringLiteral(".part");
    const QString soundPath = sequence
        ? QFileInfo(s.path).path() + QLatin1Char('/') + QFileInfo(s.path).completeBaseName() + QStringLiteral(".wav")
        : QString();
    const QString soundPart = soundPath + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(s.path).absolutePath());
    const double projectFps = project.fps > 0 ? project.fps : 25;
    const int64_t totalSamples = int64_t(std::llround(total / projectFps * 48000.0));
    // A lossy sound's trial runs beside the pictures: only the film's sound
    // waits for the gain it finds, and takes its packets when it kept them.
    SoundTrial soundTrial;
    if (sound && !sequence && findKey(kAudioCodecs, s.audioCodec) && findKey(kAudioCodecs, s.audioCodec)->usesBitrate)
        soundTrial.start([&](const std::atomic<bool> *stop, std::atomic<int64_t> *mixed, SoundTrial::Result *r) {
            return soundUnderCeiling(project, s, container, services, stop, totalSamples, &r->gainDb, &r->note,
                                     &r->packets, mixed, &r->why);
        });

    av::Output videoMuxer;
    av::Output soundMuxer; // beside a picture sequence only
    VideoOut video;
    AudioOut audio;
    QStringList made;
    auto fail = [&](const QString &text) {
        *why = text;
        videoMuxer.reset();
        soundMuxer.reset();
        for (const QString &m : made)
            QFile::remove(m);
        return false;
    };

    if (sequence) {
        if (!openMuxer(container, pictureSequenceName(s), &videoMuxer, why))
            return false;
    } else {
        if (!makeExclusive(partPath, why))
            return false;
        made.append(partPath);
        if (!openMuxer(container, partPath, &videoMuxer, why))
            return fail(*why);
    }
    const HdrLevels levels = picture && !s.hdr.isEmpty() ? hdrLevelsFor(project, s, services) : HdrLevels();
    if (picture && !openVideo(s, levels, videoMuxer.get(), &video, why))
        return fail(*why);
    if (sound) {
        AVFormatContext *target = videoMuxer.get();
        if (sequence) {
            if (!makeExclusive(soundPart, why))
                return fail(*why);
            made.append(soundPart);
            if (!openMuxer(QStringLiteral("wav"), soundPart, &soundMuxer, why))
                return fail(*why);
            target = soundMuxer.get();
        }
        if (!openAudio(s, sequence ? QStringLiteral("wav") : container, target, &audio, why))
            return fail(*why);
    }
    // A silent web loop shows no captions; other films carry them where the container can.
    SubtitleStreams subtitles;
    const ContainerFormat *row = findContainerFormat(container);
    const QString subtitleCodec = row && s.webPage != QLatin1String("loop") ? row->subtitleCodec : QString();
    if (!sequence && !subtitles.open(project, subtitleCodec, videoMuxer.get(), why))
        return fail(*why);
    setMetadata(videoMuxer.get(), s);
    if (!startWriting(videoMuxer.get(), sequence ? pictureSequenceName(s) : partPath, container, why))
        return fail(*why);
    if (!subtitles.write(videoMuxer.get(), why))
        return fail(*why);
    if (soundMuxer && !startWriting(soundMuxer.get(), soundPart, QStringLiteral("wav"), why))
        return fail(*why);

    av::Packet packet(av_packet_alloc());
    std::vector<float> mix;
    std::unique_ptr<Renderer> mixer;
    if (sound)
        mixer = soundMixer(project, services, audio);
    // While the trial runs the muxer holds the pictures until the sound
    // comes, so the film stays interleaved; they run ahead of it by at most
    // some 64 MB of film at the preset's rate.
    const int64_t interleaveDelta = videoMuxer->max_interleave_delta;
    const int64_t leadFrames = std::clamp<int64_t>(
        int64_t(64.0 * 1024 * 1024 / (std::max(1000, s.videoKbps) * 125.0) * std::max(1, s.fps)), 1, 600 * 60);
    if (!soundTrial.finish(false, cancel))
        videoMuxer->max_interleave_delta = 0;
    // The film's sound up to sample upTo of the 48 kHz mix (all of it with
    // flush), once its gain is known; wait: until the trial has found it.
    size_t replayed = 0;
    const auto writeSoundUpTo = [&](int64_t upTo, bool flush) {
        const SoundTrial::Result &r = soundTrial.result();
        if (!r.ok) {
            *why = r.why;
            return false;
        }
        if (r.packets.empty()) {
            audio.gain = float(std::pow(10.0, r.gainDb / 20.0));
            return writeSound(*mixer, audio, upTo, flush, mix, packet.get(), why);
        }
        const AVRational base = audio.codec->time_base;
        const int64_t end = flush ? std::numeric_limits<int64_t>::max() : av_rescale(upTo, base.den, 48000LL * base.num);
        for (; replayed < r.packets.size() && r.packets[replayed]->pts < end; ++replayed) {
            if (av_packet_ref(packet.get(), r.packets[replayed].get()) < 0) {
                *why = QCoreApplication::translate("Exporter", "Out of memory.");
                return false;
            }
            const bool ok = writePacket(base, audio.stream, audio.muxer, packet.get(), why, audio.declaredDelay);
            av_packet_unref(packet.get());
            if (!ok)
                return false;
        }
        return true;
    };
    // The muxer lets go of its held pictures only once the sound beside them
    // is in: given back its delta first, it would write all but that delta of
    // them ahead of the first sound.
    const auto writeFilmSound = [&](int64_t upTo, bool flush, bool wait) {
        if (!soundTrial.finish(wait, cancel))
            return !wait;
        const bool ok = writeSoundUpTo(upTo, flush);
        videoMuxer->max_interleave_delta = interleaveDelta;
        return ok;
    };
    const double fps = s.ntsc ? s.fps * 1000.0 / 1001.0 : s.fps;
    // The output runs as long as the sequence, at the output's own rate.
    const int64_t outFrames = std::max<int64_t>(1, int64_t(std::llround(total / projectFps * fps)));
    PictureFileLabel pictureLabel(s.videoCodec());
    {
        const bool sameRate = std::fabs(fps - projectFps) < 1e-6;
        const int64_t frames = picture && !sameRate ? outFrames : total;
        std::unique_ptr<FramePipeline> pipeline;
        if (picture) {
            // Frames are taken from the sequence at the output's rate.
            // Decoded frames stand for rendered ones only in an opaque BT.709 studio-range 4:2:0 film.
            const AVCodecContext *c = video.codec.get();
            const bool passThrough = services.passThrough && !s.alpha && video.format == AV_PIX_FMT_YUV420P
                && c->colorspace == AVCOL_SPC_BT709 && c->color_range == AVCOL_RANGE_MPEG;
            pipeline = std::make_unique<FramePipeline>(project, s, services, video.format, frames,
                                                       sameRate ? 1.0 : projectFps / fps, passThrough, cancel);
        }
        for (int64_t i = 0; i < frames; ++i) {
            if (cancel && cancel->load()) {
                pipeline.reset();
                return fail(stoppedWords());
            }
            if (pipeline) {
                AVFrame *f = pipeline->frame(i);
                if (!f) {
                    const QString error = pipeline->error();
                    pipeline.reset();
                    return fail(error.isEmpty() ? stoppedWords() : error);
                }
                f->pts = i;
                // ProRes writes the frame's own colour tags, not the encoder's,
                // into every picture, and readers take them from there.
                f->color_primaries = video.codec->color_primaries;
                f->color_trc = video.codec->color_trc;
                f->colorspace = video.codec->colorspace;
                f->color_range = video.codec->color_range;
                if (!pictureLabel.prepare(f)) {
                    pipeline.reset();
                    return fail(QCoreApplication::translate("Exporter", "Out of memory."));
                }
                const bool ok = encodeAndWrite(video.codec.get(), video.stream, videoMuxer.get(), f, packet.get(), why,
                                               0, nullptr, &pictureLabel);
                pipeline->release(i);
                if (!ok) {
                    pipeline.reset();
                    return fail(*why);
                }
            }
            if (sound) {
                const int64_t upTo =
                    std::min(totalSamples, int64_t(std::llround((i + 1) / double(frames) * totalSamples)));
                if (pipeline)
                    soundTrial.keepPace(double(i + 1) / double(std::min(frames, leadFrames)), totalSamples);
                // Without pictures there is nothing to do beside the trial.
                if (!writeFilmSound(upTo, false, !pipeline || i >= leadFrames)) {
                    pipeline.reset();
                    return fail(cancel && cancel->load() ? stoppedWords() : *why);
                }
            }
            if (progress)
                progress(i + 1, frames);
        }
        if (pipeline && services.counts)
            *services.counts = pipeline->counts();
        // An HDR film's parts drawn by stages that know 8 bits only, named.
        if (const QStringList narrow = pipeline ? pipeline->narrowedParts() : QStringList(); !narrow.isEmpty())
            changes.append(QCoreApplication::translate("editor::Exporter", "Drawn at 8 bits a channel in the HDR film: %1")
                               .arg(narrow.join(QStringLiteral("; "))));
        pipeline.reset();
    }
    if (picture
        && !encodeAndWrite(video.codec.get(), video.stream, videoMuxer.get(), nullptr, packet.get(), why, 0, nullptr,
                           &pictureLabel))
        return fail(*why);
    if (sound && !writeFilmSound(totalSamples, true, true))
        return fail(cancel && cancel->load() ? stoppedWords() : *why);
    if (!soundTrial.result().note.isEmpty())
        changes.append(soundTrial.result().note);
    int err = av_write_trailer(videoMuxer.get());
    if (err < 0)
        return fail(QCoreApplication::translate("Exporter", "The file could not be finished: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write)));
    if (soundMuxer && (err = av_write_trailer(soundMuxer.get())) < 0)
        return fail(QCoreApplication::translate("Exporter", "The sound file could not be finished: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write)));
    videoMuxer.reset();
    soundMuxer.reset();
    auto place = [&services](const QString &part, const QString &final) {
        if (!services.replaceExisting)
            return QFile::rename(part, final); // refuses an existing target
        return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(final).constData()) == 0;
    };
    if (!sequence && !place(partPath, s.path))
        return fail(QCoreApplication::translate("Exporter", "The finished film could not be named %1.").arg(QDir::toNativeSeparators(s.path)));
    if (sequence && sound && !place(soundPart, soundPath))
        return fail(QCoreApplication::translate("Exporter", "The sound file could not be named %1.").arg(QDir::toNativeSeparators(soundPath)));
    if (!sequence && subtitleCodec.isEmpty() && !writeSubtitleFiles(s.path, project, why))
        return false;
    if (!s.webPage.isEmpty() && picture) {
        // The poster is the film's first picture at the export size.
        const Reframer reframe(project.size, s.size, s.reframe);
        Renderer renderer(reframe.renderSize(), services.context);
        renderer.setMediaFolder(services.mediaFolder);
        renderer.setProject(project);
        QImage poster = reframe.place(renderer.renderFrame(0));
        if (poster.size() != s.size)
            poster = poster.scaled(s.size);
        if (!writeWebFiles(s.path, project, s, poster, why))
            return false;
    }
    *why = picture ? QCoreApplication::translate("Exporter", "Exported with %1.").arg(video.encoderName)
                   : QCoreApplication::translate("Exporter", "Exported with %1.").arg(QLatin1String(audio.codec->codec->name));
    for (const QString &change : std::as_const(changes))
        *why += QLatin1Char(' ') + change;
    // Drawn without what it could not use: the result names each part.
    if (const QStringList without = unusableParts(project); !without.isEmpty())
        *why += QLatin1Char(' ')
            + QCoreApplication::translate("editor::Exporter", "Rendered without: %1")
                  .arg(without.join(QStringLiteral("; ")));
    return true;
}

Exporter::Exporter(QObject *parent)
    : QObject(parent)
{
}

Exporter::~Exporter()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void Exporter::start(const Project &project, const EncodeSettings &settings)
{
    if (m_thread.joinable())
        m_thread.join();
    m_cancel = false;
    m_running = true;
    const ExportServices services = m_services;
    m_thread = std::thread([this, project, settings, services] {
        if (settings.background)
            lowerThreadPriority();
        QString message;
        const bool ok = exportRun(
            project, settings, &m_cancel, [this](qint64 done, qint64 total) { emit progress(done, total); }, &message,
            services);
        m_running = false;
        emit finished(ok, message);
    });
}

} // namespace editor
