/*
 * Stores export settings as JSON, reads them back, and corrects them to fit their codecs and
 * container. Reading is tolerant: a missing key or a value of the wrong type gives a fallback and
 * never an error. fromJson mends only some fields; what depends on codec and container together
 * waits for normalise(), which works on a copy. The file name helpers take the container from the
 * settings first and from the path's suffix second.
 */
#include "editor/export/encodesettings.h"

#include "editor/export/containerformat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// A whole number within int's range, else nothing.
bool wholeNumber(const QJsonValue &v, int *out)
{
    // A missing key gives an undefined value, which stops here too; so does a number written as
    // text, such as "25".
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is tested before the cast because converting a double outside int's range is
    // undefined. 25.0 passes, 25.5 does not.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return false;
    *out = int(d);
    return true;
}

// Out-of-range and fractional numbers give the fallback; they are not rounded or clamped.
int intOr(const QJsonObject &o, const char *key, int fallback)
{
    int v = fallback;
    return wholeNumber(o.value(QLatin1String(key)), &v) ? v : fallback;
}

QString stringOr(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

bool boolOr(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

// normalise() checks against these lists before it applies the codec limits, so each limit in
// kAudioLimits must itself be listed here. Otherwise a second pass would change an already
// corrected value again.
constexpr int kChannelCounts[] = {1, 2, 6, 8};
constexpr int kSampleRates[] = {44100, 48000, 96000, 192000};

template <typename List>
bool listed(const List &list, int v)
{
    for (int x : list)
        if (x == v)
            return true;
    return false;
}

} // namespace

// Code that needs the codec should ask here and not read the field, which may be empty.
QString EncodeSettings::videoCodec() const
{
    if (!codec.isEmpty())
        return codec;
    return hevc ? QStringLiteral("hevc") : QStringLiteral("h264");
}

QJsonObject EncodeSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("width"), size.width());
    o.insert(QStringLiteral("height"), size.height());
    o.insert(QStringLiteral("fps"), fps);
    o.insert(QStringLiteral("ntsc"), ntsc);
    // Writes the resolved codec, so the hevc flag needs no key. Settings with an empty codec and
    // the flag set read back as codec "hevc" with the flag off, which operator== counts as
    // different.
    o.insert(QStringLiteral("codec"), videoCodec());
    o.insert(QStringLiteral("profile"), profile);
    o.insert(QStringLiteral("rateMode"), rateMode);
    o.insert(QStringLiteral("quality"), quality);
    o.insert(QStringLiteral("videoKbps"), videoKbps);
    o.insert(QStringLiteral("audioCodec"), audioCodec);
    o.insert(QStringLiteral("audioKbps"), audioKbps);
    o.insert(QStringLiteral("channels"), channels);
    o.insert(QStringLiteral("sampleRate"), sampleRate);
    o.insert(QStringLiteral("encoder"), encoder);
    o.insert(QStringLiteral("alpha"), alpha);
    o.insert(QStringLiteral("hdr"), hdr);
    o.insert(QStringLiteral("hdrPeak"), hdrPeak);
    o.insert(QStringLiteral("reframe"), reframe);
    o.insert(QStringLiteral("background"), background);
    QJsonObject meta;
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it)
        meta.insert(it.key(), it.value());
    o.insert(QStringLiteral("metadata"), meta);
    // The keys written only when set read back as empty strings when absent, so leaving them out
    // loses nothing.
    if (!webPage.isEmpty())
        o.insert(QStringLiteral("webPage"), webPage);
    if (!path.isEmpty())
        o.insert(QStringLiteral("path"), path);
    if (!container.isEmpty())
        o.insert(QStringLiteral("container"), container);
    // Without text or image the whole group is left out, and its position, opacity and size read
    // back as the defaults 8, 70 and 12. Text of spaces alone counts as none.
    if (!watermarkText.trimmed().isEmpty() || !watermarkImage.isEmpty()) {
        QJsonObject w;
        w.insert(QStringLiteral("text"), watermarkText);
        w.insert(QStringLiteral("image"), watermarkImage);
        w.insert(QStringLiteral("position"), watermarkPosition);
        w.insert(QStringLiteral("opacity"), watermarkOpacity);
        w.insert(QStringLiteral("size"), watermarkSize);
        o.insert(QStringLiteral("watermark"), w);
    }
    return o;
}

EncodeSettings EncodeSettings::fromJson(const QJsonObject &o)
{
    EncodeSettings s;
    s.path = stringOr(o, "path", QString());
    // Missing size and rate become 0, not the struct's 1920x1080 at 25. For a video codec
    // normalise() would make them 2x2 at 1 frame a second, so a caller that wants other values has
    // to fill them in first.
    s.size = QSize(intOr(o, "width", 0), intOr(o, "height", 0));
    s.fps = intOr(o, "fps", 0);
    s.ntsc = boolOr(o, "ntsc", false);
    s.codec = stringOr(o, "codec", QStringLiteral("h264"));
    s.profile = stringOr(o, "profile", QString());
    s.rateMode = stringOr(o, "rateMode", s.rateMode);
    s.quality = std::clamp(intOr(o, "quality", 70), 1, 100);
    s.videoKbps = intOr(o, "videoKbps", s.videoKbps);
    s.audioCodec = stringOr(o, "audioCodec", s.audioCodec);
    s.audioKbps = intOr(o, "audioKbps", s.audioKbps);
    s.channels = intOr(o, "channels", s.channels);
    s.sampleRate = intOr(o, "sampleRate", s.sampleRate);
    // A count outside the list becomes stereo and not the nearest entry: 5 gives 2, not 6.
    if (!listed(kChannelCounts, s.channels))
        s.channels = 2;
    if (!listed(kSampleRates, s.sampleRate))
        s.sampleRate = 48000;
    s.encoder = stringOr(o, "encoder", s.encoder);
    s.alpha = boolOr(o, "alpha", false);
    s.hdr = stringOr(o, "hdr", QString());
    s.hdrPeak = std::clamp(intOr(o, "hdrPeak", 1000), 203, 10000);
    s.reframe = stringOr(o, "reframe", s.reframe);
    s.background = boolOr(o, "background", false);
    const QString page = stringOr(o, "webPage", QString());
    // Any other word is dropped, which leaves webPage empty.
    if (page == QLatin1String("player") || page == QLatin1String("loop"))
        s.webPage = page;
    s.container = stringOr(o, "container", QString());
    const QJsonObject meta = o.value(QLatin1String("metadata")).toObject();
    // A value that is not text keeps its key with an empty string.
    for (auto it = meta.constBegin(); it != meta.constEnd(); ++it)
        s.metadata.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    // toObject() of a missing key is an empty object, so each watermark field then takes its
    // fallback.
    const QJsonObject w = o.value(QLatin1String("watermark")).toObject();
    s.watermarkText = stringOr(w, "text", QString());
    s.watermarkImage = stringOr(w, "image", QString());
    s.watermarkPosition = std::clamp(intOr(w, "position", 8), 0, 8);
    s.watermarkOpacity = std::clamp(intOr(w, "opacity", 70), 0, 100);
    s.watermarkSize = std::clamp(intOr(w, "size", 12), 1, 100);
    return s;
}

bool isPictureFormat(const QString &codec)
{
    static const QStringList formats = {QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("jpeg"),
                                        QStringLiteral("dpx"), QStringLiteral("exr")};
    return formats.contains(codec);
}

// Only the last suffix is moved behind the number: "/out/film.v2.png" gives
// "/out/film.v2_%06d.png", and frame 12 would be "film.v2_000012.png". A path without a folder
// starts with "./".
QString pictureSequenceName(const EncodeSettings &settings)
{
    const QFileInfo info(settings.path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_%06d.") + info.suffix();
}

QString containerOf(const EncodeSettings &settings)
{
    return settings.container.isEmpty() ? containerForPath(settings.path) : settings.container;
}

namespace {

// One codec's limits. A codec without a row (PCM, FLAC, Apple Lossless) is held only to the
// general lists of channel counts and rates; with only48k set, maxRate is not consulted.
struct AudioLimit
{
    const char *codec;
    int maxChannels;
    int maxRate; // highest sample rate of the four the settings allow
    bool only48k;
};

// What each sound encoder can carry.
constexpr AudioLimit kAudioLimits[] = {
    {"ac3", 6, 48000, false}, {"eac3", 6, 48000, false}, {"mp3", 2, 48000, false},
    {"mp2", 2, 48000, false}, {"opus", 8, 48000, true},  {"aac", 8, 96000, false},
};

// The notes are shown in the export dialog, in the user's language.
QString trNote(const char *text)
{
    return QCoreApplication::translate("editor::EncodeSettings", text);
}

} // namespace

// The order of steps matters: the codec swap comes before the codec's limits, and the general
// lists before both channel and rate limits. Every note is composed before its field is
// overwritten, as it quotes the old value. Running the result through again changes nothing and
// adds no notes. Corrections to hdrPeak, quality and audioKbps are made without a note.
EncodeSettings normalise(const EncodeSettings &in, QStringList *notes)
{
    EncodeSettings s = in;
    auto note = [notes](const QString &text) {
        if (notes)
            notes->append(text);
    };
    const QString container = containerOf(s);
    const QString video = s.videoCodec();
    if (s.size.width() < 2 || s.size.height() < 2 || s.size.width() % 2 || s.size.height() % 2) {
        // Integer division drops the odd pixel and max() keeps at least 2: 1921x1081 becomes
        // 1920x1080, 1x1 becomes 2x2. Picture files keep their odd size, and a sound-only export
        // is evened without a note.
        const QSize even(std::max(2, 2 * (s.size.width() / 2)), std::max(2, 2 * (s.size.height() / 2)));
        if (s.hasPicture() && !isPictureFormat(video))
            note(trNote("Picture size %1x%2 made even: %3x%4.")
                     .arg(s.size.width())
                     .arg(s.size.height())
                     .arg(even.width())
                     .arg(even.height()));
        if (!isPictureFormat(video))
            s.size = even;
    }
    if (s.fps < 1 || s.fps > 240) {
        note(trNote("Frame rate %1 set to %2.").arg(s.fps).arg(std::clamp(s.fps, 1, 240)));
        s.fps = std::clamp(s.fps, 1, 240);
    }
    // HDR stays only if the codec can carry it and the value is "pq" or "hlg"; anything else is
    // cleared.
    if (!s.hdr.isEmpty()
        && (!codecSupportsHdr(video) || (s.hdr != QLatin1String("pq") && s.hdr != QLatin1String("hlg")))) {
        note(trNote("%1 cannot carry HDR; the film is SDR.").arg(videoCodecName(video)));
        s.hdr.clear();
    }
    s.hdrPeak = std::clamp(s.hdrPeak, 203, 10000);
    if (s.alpha && s.hasPicture() && !codecSupportsAlpha(video)) {
        note(trNote("%1 cannot carry transparency; the film is opaque.").arg(videoCodecName(video)));
        s.alpha = false;
    }
    // Must come before the sound checks below, which then judge "alac" and not "flac".
    if (s.audioCodec == QLatin1String("flac")
        && (container == QLatin1String("mp4") || container == QLatin1String("mov"))) {
        note(trNote("FLAC cannot be stored in this container; Apple Lossless is used instead."));
        s.audioCodec = QStringLiteral("alac");
    }
    // With no sound the channel count, rate and bitrate are left as they came, as nothing will use
    // them.
    if (s.audioCodec != QLatin1String("none")) {
        if (!listed(kChannelCounts, s.channels)) {
            note(trNote("%1 sound channels set to 2.").arg(s.channels));
            s.channels = 2;
        }
        if (!listed(kSampleRates, s.sampleRate)) {
            note(trNote("Sample rate %1 Hz set to 48000 Hz.").arg(s.sampleRate));
            s.sampleRate = 48000;
        }
        for (const AudioLimit &l : kAudioLimits) {
            if (s.audioCodec != QLatin1String(l.codec))
                continue;
            if (s.channels > l.maxChannels) {
                // %2 stands twice in the text, and one arg() call fills both places.
                note(trNote("%1 carries at most %2 channels; %3 channels become %2.")
                         .arg(audioCodecName(s.audioCodec))
                         .arg(l.maxChannels)
                         .arg(s.channels));
                s.channels = l.maxChannels;
            }
            // Opus goes to 48000 from any other rate, even up from 44100. The others are only
            // capped: AC3 at 96000 becomes 48000 but stays at 44100.
            const int rate = l.only48k ? 48000 : std::min(s.sampleRate, l.maxRate);
            if (rate != s.sampleRate) {
                note(trNote("%1 does not carry %2 Hz; %3 Hz is used.")
                         .arg(audioCodecName(s.audioCodec))
                         .arg(s.sampleRate)
                         .arg(rate));
                s.sampleRate = rate;
            }
        }
        // Comes after the codec limits, so it has the last word on the rate: 96000 Hz PCM in MXF
        // ends at 48000.
        if (container == QLatin1String("mxf") && s.sampleRate != 48000) {
            note(trNote("MXF sound is at 48000 Hz; %1 Hz becomes 48000 Hz.").arg(s.sampleRate));
            s.sampleRate = 48000;
        }
        // PCM, FLAC and Apple Lossless have no target bitrate, so a 0 may stay there.
        if (s.audioKbps < 1 && !s.audioCodec.startsWith(QLatin1String("pcm")) && s.audioCodec != QLatin1String("flac")
            && s.audioCodec != QLatin1String("alac"))
            s.audioKbps = 192;
    }
    if (s.videoKbps < 100 && codecUsesBitrate(video)) {
        note(trNote("Video bitrate %1 kbit/s raised to 100 kbit/s.").arg(s.videoKbps));
        s.videoKbps = 100;
    }
    s.quality = std::clamp(s.quality, 1, 100);
    return s;
}

} // namespace editor
