/*
 * Builds the list of ready-made export presets and turns a chosen preset into encode settings for
 * a given project. A small builder holds one preset open for changes and appends it to the list
 * when the next one starts or on a flush. A size, frame rate or video bit rate of zero is a
 * placeholder, which presetSettings() fills from the project at export time. Lookups by id go to a
 * separate copy of the list that is built once, on the first search.
 */
#include "editor/export/exportpreset.h"

#include "editor/export/containerformat.h"
#include "editor/model/project.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace editor {

namespace {

// The context string and the text together form the lookup key. Without a matching translation Qt
// hands back the text itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::ExportPresets", text);
}

// Adds entries of one group: each starts as a default record.
class Builder
{
public:
    // Keeps only a reference, so the list must outlive the builder.
    explicit Builder(QList<ExportPreset> &list)
        : m_list(list)
    {
    }

    // Affects later add() calls only. A preset still pending already holds its own title and
    // container, so no flush is needed before changing the group.
    void group(const QString &title, const QString &container)
    {
        m_group = title;
        m_container = container;
    }

    // Opens a new preset and returns a reference into m_pending, through which the caller can set
    // further fields. Use it only until the next add() or flush(): by then the preset has been
    // copied into the list and later writes no longer reach it.
    ExportPreset &add(const char *id, const QString &name, const QString &suffix, const char *video, QSize size,
                      int videoKbps, const char *audio, int audioKbps)
    {
        // Has to come first, or the line below would overwrite the previous preset before it
        // reached the list.
        flush();
        // A fresh record, so that no alpha, profile or channel count carries over from the preset
        // before.
        m_pending = ExportPreset{};
        ExportPreset &p = *m_pending;
        p.id = QLatin1String(id);
        p.group = m_group;
        p.name = name;
        p.suffix = suffix;
        p.container = m_container;
        p.settings.codec = QLatin1String(video);
        p.settings.size = size;
        p.settings.videoKbps = videoKbps;
        p.settings.audioCodec = QLatin1String(audio);
        p.settings.audioKbps = audioKbps;
        // Below 1 means the project's frame rate.
        p.settings.fps = 0;
        return p;
    }

    // The builder has no destructor that does this, so the last preset needs an explicit flush().
    // A second call in a row does nothing.
    void flush()
    {
        if (!m_pending)
            return;
        // Done here and not in add(), so that a size changed through the returned reference still
        // counts. It replaces a reframe value set that way, unless the size is empty.
        defaultReframe(*m_pending);
        m_list.append(*m_pending);
        m_pending.reset();
    }

private:
    QList<ExportPreset> &m_list;
    QString m_group;
    QString m_container;
    std::optional<ExportPreset> m_pending;
};

// Stands for the project's own picture size: defaultReframe() skips it and presetSettings()
// replaces it.
const QSize kSequence(0, 0);
const QSize k4k(3840, 2160);
const QSize k1440(2560, 1440);
const QSize k1080(1920, 1080);
const QSize k720(1280, 720);
const QSize kVertical(1080, 1920);
const QSize kPortrait(1080, 1350);
const QSize kSquare(1080, 1080);

// UTF-8 matters for the middle dot: its two bytes read as Latin-1 would come out as two
// characters.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Decides by width divided by height. 1080x1920 (0.56) and 1000x1500 (0.67) give blur, 1080x1350
// (0.8) and a square (1.0) give fill, 1920x1080 (1.78) gives fit. Exactly 0.7 is already fill and
// exactly 1.5 already fit.
void defaultReframe(ExportPreset &preset)
{
    const QSize size = preset.settings.size;
    // Without a real size there is no aspect, and a zero height must not reach the division. The
    // reframe value then stays as it was.
    if (size.width() < 1 || size.height() < 1)
        return;
    const double a = double(size.width()) / double(size.height());
    preset.settings.reframe = a < 0.7 ? QStringLiteral("blur")
        : a < 1.5                     ? QStringLiteral("fill")
                                      : QStringLiteral("fit");
}

// The order of the add() calls is the order of the list. Each call looks the translated names up
// again, while the ids are fixed strings that must stay unique, as findExportPreset() stops at the
// first match.
QList<ExportPreset> exportPresets()
{
    QList<ExportPreset> list;
    Builder b(list);
    const QString vertical = tr("vertical 9:16");
    const QString portrait = tr("portrait 4:5");
    const QString square = tr("square 1:1");
    const QString landscape = tr("landscape 16:9");
    const QString dot = s(" · ");

    b.group(QStringLiteral("YouTube"), QStringLiteral("mp4"));
    b.add("yt-4k", s("YouTube 4K (2160p)"), s("YouTube 4K"), "h264", k4k, 45000, "aac", 384);
    b.add("yt-1440", s("YouTube 1440p"), s("YouTube 1440p"), "h264", k1440, 16000, "aac", 384);
    b.add("yt-1080", s("YouTube 1080p"), s("YouTube 1080p"), "h264", k1080, 10000, "aac", 384);
    b.add("yt-720", s("YouTube 720p"), s("YouTube 720p"), "h264", k720, 6500, "aac", 384);
    // The preset is still pending here, so a field that add() has no parameter for can be set in
    // the same statement.
    b.add("yt-shorts", s("YouTube Shorts") + dot + vertical, s("Shorts"), "h264", kVertical, 10000, "aac", 384)
        .maxSeconds = 180;
    b.add("yt-hdr", s("YouTube 4K HDR (HLG, AV1)"), s("YouTube HDR"), "av1", k4k, 40000, "aac", 384).settings.hdr =
        QStringLiteral("hlg");
    b.add("yt-51", tr("YouTube 1080p with 5.1 sound"), s("YouTube 5.1"), "h264", k1080, 10000, "aac", 256)
        .settings.channels = 6;

    b.group(tr("Social networks"), QStringLiteral("mp4"));
    auto social = [&](const char *id, const QString &name, const QString &suffix, QSize size, int kbps, int audio,
                      int maxSeconds) {
        b.add(id, name, suffix, "h264", size, kbps, "aac", audio).maxSeconds = maxSeconds;
    };
    // Makes both labels from the platform: "TikTok" gives the name "TikTok · vertical 9:16" and
    // the suffix "TikTok 9x16". Only the name contains translated words.
    auto verticalRule = [&](const char *id, const QString &platform, int kbps, int maxSeconds) {
        social(id, platform + dot + vertical, platform + s(" 9x16"), kVertical, kbps, 192, maxSeconds);
    };
    verticalRule("ig-reels", s("Instagram Reels"), 8000, 180);
    verticalRule("ig-story", s("Instagram Stories"), 8000, 60);
    social("ig-feed", s("Instagram") + dot + portrait, s("Instagram 4x5"), kPortrait, 8000, 192, 0);
    social("ig-square", s("Instagram") + dot + square, s("Instagram 1x1"), kSquare, 8000, 192, 0);
    verticalRule("tiktok", s("TikTok"), 10000, 0);
    social("tiktok-land", s("TikTok") + dot + landscape, s("TikTok 16x9"), k1080, 10000, 192, 0);
    social("fb-land", s("Facebook") + dot + landscape, s("Facebook 16x9"), k1080, 8000, 192, 0);
    verticalRule("fb-reels", s("Facebook Reels"), 8000, 0);
    social("fb-feed", s("Facebook") + dot + portrait, s("Facebook 4x5"), kPortrait, 8000, 192, 0);
    social("fb-square", s("Facebook") + dot + square, s("Facebook 1x1"), kSquare, 8000, 192, 0);
    social("x-land", s("X (Twitter)") + dot + landscape, s("X 16x9"), k1080, 8000, 192, 140);
    social("x-square", s("X (Twitter)") + dot + square, s("X 1x1"), kSquare, 6000, 192, 140);
    social("x-vertical", s("X (Twitter)") + dot + vertical, s("X 9x16"), kVertical, 8000, 192, 140);
    social("li-land", s("LinkedIn") + dot + landscape, s("LinkedIn 16x9"), k1080, 8000, 192, 0);
    social("li-square", s("LinkedIn") + dot + square, s("LinkedIn 1x1"), kSquare, 6000, 192, 0);
    social("li-vertical", s("LinkedIn") + dot + vertical, s("LinkedIn 9x16"), kVertical, 8000, 192, 0);
    verticalRule("snapchat", s("Snapchat"), 8000, 60);
    social("pin-23", s("Pinterest") + dot + tr("pin 2:3"), s("Pinterest 2x3"), QSize(1000, 1500), 6000, 192, 0);
    verticalRule("pin-916", s("Pinterest"), 6000, 0);
    verticalRule("threads", s("Threads"), 8000, 300);
    social("threads-land", s("Threads") + dot + landscape, s("Threads 16x9"), k1080, 8000, 192, 0);
    verticalRule("vk-clips", tr("VK Clips"), 8000, 180);
    social("vk-video", tr("VK Video") + dot + landscape, s("VK 16x9"), k1080, 10000, 192, 0);
    social("reddit", s("Reddit") + dot + landscape, s("Reddit 16x9"), k1080, 8000, 192, 0);
    social("telegram", s("Telegram · 1080p"), s("Telegram"), k1080, 5000, 192, 0);
    social("telegram-vertical", s("Telegram") + dot + vertical, s("Telegram 9x16"), kVertical, 5000, 192, 0);
    social("whatsapp", s("WhatsApp · 720p"), s("WhatsApp"), k720, 2500, 128, 0);
    social("whatsapp-status", s("WhatsApp") + dot + tr("status 9:16"), s("WhatsApp 9x16"), kVertical, 3000, 128, 60);
    social("vimeo-1080", s("Vimeo 1080p"), s("Vimeo 1080p"), k1080, 20000, 320, 0);
    social("vimeo-4k", s("Vimeo 4K"), s("Vimeo 4K"), k4k, 50000, 320, 0);

    b.group(tr("Website"), QStringLiteral("mp4"));
    // The name is translated in here, so callers pass the bare literal. That literal is the lookup
    // key: rewording it loses its translation.
    auto web = [&](const char *id, const char *name, const char *suffix, QSize size, int kbps, const char *audio,
                   int audioKbps, const char *page) {
        b.add(id, tr(name), s(suffix), "h264", size, kbps, audio, audioKbps).settings.webPage = QLatin1String(page);
    };
    web("web-1080", "Website · 1080p with the JORV player", "web 1080p", k1080, 6000, "aac", 160, "player");
    web("web-720", "Website · 720p, light, with the JORV player", "web 720p", k720, 3000, "aac", 128, "player");
    web("web-vertical", "Website · vertical 9:16 with the JORV player", "web 9x16", kVertical, 5000, "aac", 128,
        "player");
    web("web-loop", "Website · background loop, no sound (720p)", "web loop", k720, 2500, "none", 0, "loop");
    web("web-loop-1080", "Website · background loop, no sound (1080p)", "web loop 1080p", k1080, 4500, "none", 0,
        "loop");

    // The group has no container of its own, so each preset in it must be given one.
    b.group(tr("Master and editing files"), QString());
    // Keeps the project's picture size. A kbps of 0 leaves the rate to presetSettings(). The
    // returned reference lasts no longer than that of add().
    auto master = [&](const char *id, const QString &name, const QString &suffix, const char *container,
                      const char *video, int kbps, const char *audio, int audioKbps) -> ExportPreset & {
        ExportPreset &p = b.add(id, name, suffix, video, kSequence, kbps, audio, audioKbps);
        p.container = QLatin1String(container);
        return p;
    };
    // The labels use the readable profile name, the settings the short key. Transparency is a
    // separate argument because nothing here derives it from the profile.
    auto prores = [&](const char *id, const char *profile, bool alpha) {
        const QString d = codecProfileName(QStringLiteral("prores"), QLatin1String(profile));
        QString name = s("Apple ProRes ") + d;
        if (alpha)
            name += dot + tr("with transparency");
        ExportPreset &p = master(id, name, s("ProRes ") + d, "mov", "prores", 0, "pcm24", 192);
        p.settings.profile = QLatin1String(profile);
        p.settings.alpha = alpha;
    };
    auto dnxhr = [&](const char *id, const char *profile, const char *container) {
        // Takes only the text before the first space. The container joins the name because "hq"
        // comes as both mxf and mov; their suffix is the same, "DNxHR HQ".
        const QString word =
            codecProfileName(QStringLiteral("dnxhr"), QLatin1String(profile)).section(QLatin1Char(' '), 0, 0);
        const QString name = s("Avid DNxHR ") + word + s(" (") + QString::fromLatin1(container).toUpper() + s(")");
        ExportPreset &p =
            master(id, name, s("DNxHR ") + QString::fromLatin1(profile).toUpper(), container, "dnxhr", 0, "pcm24", 192);
        p.settings.profile = QLatin1String(profile);
    };
    {
        ExportPreset &p =
            master("master-h264", tr("H.264 master (high quality)"), s("master"), "mp4", "h264", 0, "aac", 320);
        // presetSettings() does not look at rateMode, so the rate of 0 is still replaced by a
        // computed one next to this quality.
        p.settings.rateMode = QStringLiteral("quality");
        p.settings.quality = 85;
    }
    {
        ExportPreset &p =
            master("master-hevc", tr("H.265 master (high quality)"), s("master H265"), "mp4", "hevc", 0, "aac", 320);
        p.settings.rateMode = QStringLiteral("quality");
        p.settings.quality = 85;
    }
    prores("prores-hq", "hq", false);
    prores("prores-422", "standard", false);
    prores("prores-lt", "lt", false);
    prores("prores-proxy", "proxy", false);
    prores("prores-4444", "4444", true);
    dnxhr("dnxhr-hq-mxf", "hq", "mxf");
    dnxhr("dnxhr-sq-mxf", "sq", "mxf");
    dnxhr("dnxhr-hqx-mxf", "hqx", "mxf");
    dnxhr("dnxhr-hq-mov", "hq", "mov");
    dnxhr("dnxhr-444-mov", "444", "mov");
    master("hevc-hdr10", tr("H.265 HDR10 (PQ)"), s("HDR10"), "mp4", "hevc", 0, "aac", 320).settings.hdr =
        QStringLiteral("pq");
    master("hevc-hlg", tr("H.265 HLG"), s("HLG"), "mp4", "hevc", 0, "aac", 320).settings.hdr = QStringLiteral("hlg");
    master("av1", tr("AV1 (MP4)"), s("AV1"), "mp4", "av1", 0, "aac", 256);
    master("av1-hdr10", tr("AV1 HDR10 (PQ)"), s("AV1 HDR10"), "mp4", "av1", 0, "aac", 320).settings.hdr =
        QStringLiteral("pq");
    master("vp9", tr("VP9 (WebM)"), s("VP9"), "webm", "vp9", 0, "opus", 160);
    master("vp9-alpha", tr("VP9 (WebM) with transparency"), s("VP9 alpha"), "webm", "vp9", 0, "opus", 160)
        .settings.alpha = true;
    master("qtrle", tr("QuickTime Animation with transparency"), s("Animation"), "mov", "qtrle", 0, "pcm16", 192)
        .settings.alpha = true;
    master("vvc", tr("H.266 VVC (MP4)"), s("VVC"), "mp4", "vvc", 0, "aac", 320);
    {
        ExportPreset &p = master("mpeg2-mxf", tr("MPEG-2 4:2:2 50 Mbit/s (MXF, broadcast)"), s("MPEG-2 422"), "mxf",
                                 "mpeg2", 50000, "pcm24", 192);
        p.settings.profile = QStringLiteral("422");
        p.settings.rateMode = QStringLiteral("cbr");
    }
    master("mpeg2-ts", tr("MPEG-2 (TS, broadcast)"), s("MPEG-2 TS"), "ts", "mpeg2", 15000, "mp2", 384)
        .settings.profile = QStringLiteral("420");
    master("h264-ts", tr("H.264 (TS, broadcast)"), s("H264 TS"), "ts", "h264", 0, "aac", 256);
    master("j2k-mxf", tr("JPEG 2000 (MXF)"), s("JPEG2000"), "mxf", "jpeg2000", 0, "pcm24", 192);
    master("cfhd-mov", tr("GoPro CineForm (MOV)"), s("CineForm"), "mov", "cfhd", 0, "pcm24", 192);
    master("ffv1-mkv", tr("FFV1 lossless (MKV)"), s("FFV1"), "mkv", "ffv1", 0, "flac", 192);

    b.group(tr("Image sequences"), QStringLiteral("sequence"));
    // The format doubles as the video codec and, in capitals, as the suffix, so both PNG presets
    // share "PNG".
    auto sequence = [&](const char *id, const char *name, const char *format, bool alpha) {
        b.add(id, tr(name), QString::fromLatin1(format).toUpper(), format, kSequence, 12000, "pcm24", 192)
            .settings.alpha = alpha;
    };
    sequence("seq-png", "PNG sequence", "png", false);
    sequence("seq-png-alpha", "PNG sequence with transparency", "png", true);
    sequence("seq-tiff", "TIFF sequence", "tiff", false);
    sequence("seq-jpeg", "JPEG sequence", "jpeg", false);
    sequence("seq-dpx", "DPX sequence (10-bit)", "dpx", false);
    sequence("seq-exr", "OpenEXR sequence with transparency", "exr", true);
    // The last sequence preset is still pending and would miss the quality set in the loop below.
    b.flush();
    for (ExportPreset &p : list)
        if (p.container == QLatin1String("sequence"))
            p.settings.quality = 90;

    b.group(tr("Sound only"), QString());
    // The 12000 is above zero, so presetSettings() does not work out a video rate, though it still
    // fills in size and frame rate.
    auto sound = [&](const char *id, const char *name, const QString &suffix, const char *container, const char *audio,
                     int kbps) -> ExportPreset & {
        ExportPreset &p = b.add(id, tr(name), suffix, "none", kSequence, 12000, audio, kbps);
        p.container = QLatin1String(container);
        return p;
    };
    // Takes the codec in capitals as the suffix: "pcm24" gives "PCM24", for wav24 and aiff24
    // alike. Presets that need another label or a further field call sound() directly.
    auto soundRule = [&](const char *id, const char *name, const char *container, const char *audio, int kbps) {
        sound(id, name, QString::fromLatin1(audio).toUpper(), container, audio, kbps);
    };
    soundRule("wav24", "WAV 24-bit", "wav", "pcm24", 0);
    soundRule("wav16", "WAV 16-bit", "wav", "pcm16", 0);
    soundRule("mp3", "MP3 320 kbit/s", "mp3", "mp3", 320);
    soundRule("flac", "FLAC (lossless)", "flac", "flac", 0);
    soundRule("m4a", "AAC 256 kbit/s (M4A)", "m4a", "aac", 256);
    soundRule("wav32f", "WAV 32-bit float", "wav", "pcm32f", 0);
    soundRule("aiff24", "AIFF 24-bit", "aiff", "pcm24", 0);
    soundRule("alac", "Apple Lossless (M4A)", "m4a", "alac", 0);
    sound("wav96", "WAV 24-bit 96 kHz", s("WAV 96k"), "wav", "pcm24", 0).settings.sampleRate = 96000;
    sound("wav441", "WAV 16-bit 44.1 kHz (CD)", s("WAV CD"), "wav", "pcm16", 0).settings.sampleRate = 44100;
    sound("ac3-51", "Dolby Digital 5.1 (AC3)", s("AC3 51"), "ac3", "ac3", 448).settings.channels = 6;

    b.group(tr("Video tool (see-through, to put over other clips)"), QString());
    {
        ExportPreset &p = b.add("vtool-webm", tr("Video tool · WebM (smaller file)"), s("video tool"), "vp9", kSequence,
                                12000, "none", 0);
        // Replaces the empty container copied from the group.
        p.container = QStringLiteral("webm");
        p.settings.alpha = true;
    }
    {
        ExportPreset &p = b.add("vtool-prores", tr("Video tool · ProRes 4444 (best quality)"), s("video tool 4444"),
                                "prores", kSequence, 12000, "none", 0);
        p.container = QStringLiteral("mov");
        p.settings.alpha = true;
        p.settings.profile = QStringLiteral("4444");
    }
    // Without this, vtool-prores would stay in the builder and be missing from the list.
    b.flush();
    return list;
}

// Compares ids with letter case. User profiles are not in this list, so their ids give null. The
// pointer stays valid while the program runs, as the list never changes.
const ExportPreset *findExportPreset(const QString &id)
{
    // Built by the first caller, so the names keep the language of that moment. C++ guarantees a
    // single construction even when two threads arrive together.
    static const QList<ExportPreset> list = exportPresets();
    for (const ExportPreset &p : list)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Works on a copy, so the preset keeps its placeholders for the next project. Size and frame rate
// must be filled in before the bit rate, which is derived from both.
EncodeSettings presetSettings(const ExportPreset &preset, const Project &project)
{
    EncodeSettings s = preset.settings;
    if (s.size.width() < 1 || s.size.height() < 1)
        s.size = project.size;
    // A 120 fps project gives 60, a 25 fps one 25. A preset with its own frame rate keeps it
    // together with its ntsc flag.
    if (s.fps < 1) {
        s.fps = std::min(project.fps, 60);
        s.ntsc = false;
    }
    if (s.videoKbps <= 0) {
        const QString codec = s.videoCodec();
        // Share of the base rate each codec gets; h264, prores and others not named count as 1.0.
        const double factor = codec == QLatin1String("vvc") ? 0.5
            : codec == QLatin1String("av1")                 ? 0.6
            : codec == QLatin1String("hevc")                ? 0.7
            : codec == QLatin1String("vp9")                 ? 0.7
            : codec == QLatin1String("mpeg2")               ? 2.0
                                                            : 1.0;
        // 2073600 is 1920 x 1080, which gets 20000 kbit/s at factor 1.0. For 3840x2160 in vvc that
        // is 4 x 20000 x 0.5 = 40000, and 60000 above 30 fps.
        const double kbps = double(s.size.width()) * double(s.size.height()) / 2073600.0 * 20000.0 * factor;
        // The floor comes before the frame rate step: 320x240 at factor 1.0 gives 740, is lifted
        // to 1500, and ends at 2250 above 30 fps.
        s.videoKbps = std::max(1500, int(kbps));
        if (s.fps > 30)
            s.videoKbps = s.videoKbps * 3 / 2;
    } else if (preset.builtIn && s.fps > 30) {
        // A written rate of 10000 becomes 15000 at 50 fps. User profiles are left out, so their
        // rate stays exactly as written.
        s.videoKbps = s.videoKbps * 3 / 2;
    }
    // Integer halving rounds each side down to an even number, but not below 2: 1081 gives 1080, 1
    // gives 2. Pictures with 4:2:0 chroma need even sides.
    s.size = QSize(std::max(2, 2 * (s.size.width() / 2)), std::max(2, 2 * (s.size.height() / 2)));
    return s;
}

} // namespace editor
