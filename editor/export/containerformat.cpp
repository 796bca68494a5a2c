/*
 * Keeps the export formats as constant tables and answers questions about them by exact,
 * case-sensitive key. An unknown codec key comes back as its own display name or with an empty
 * profile list, and an unknown container as null, so callers need not check first except for that
 * null. settingsForFormat ties the parts together: the file name gives a container, the container
 * picks a row of defaults, and the project's size and rate give the video bitrate. A new container
 * needs its row in containerFormats() and its suffix in containerForPath, otherwise its file names
 * fall through to "mp4".
 */
#include "editor/export/containerformat.h"

#include "editor/model/project.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace editor {

namespace {

// Free functions have no tr() of their own, so the lookup names its context by hand. Translations
// are stored under this exact context string; with another one translate() finds nothing and
// returns the English source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::ExportFormats", text);
}

// Builds a key list in the order given. The keys are plain ASCII, as QLatin1String needs.
QStringList keys(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *k : list)
        out.append(QLatin1String(k));
    return out;
}

// The tables hold raw text and a flag instead of finished strings, because constexpr data cannot
// call tr(). The translation is looked up when a name is asked for.
struct Name
{
    const char *key;
    const char *name;
    bool translated;
};

constexpr Name kVideoNames[] = {
    {"h264", "H.264 (AVC)", false},
    {"hevc", "H.265 (HEVC)", false},
    {"av1", "AV1", false},
    {"vp9", "VP9", false},
    {"prores", "Apple ProRes", false},
    {"dnxhr", "Avid DNxHR", false},
    {"qtrle", "QuickTime Animation", true},
    {"vvc", "H.266 (VVC)", false},
    {"mpeg2", "MPEG-2", false},
    {"cfhd", "GoPro CineForm", false},
    {"jpeg2000", "JPEG 2000", false},
    {"ffv1", "FFV1 (lossless)", true},
    {"png", "PNG", false},
    {"tiff", "TIFF", false},
    {"jpeg", "JPEG", false},
    {"dpx", "DPX (10-bit)", true},
    {"exr", "OpenEXR", false},
    {"none", "No picture", true},
};

constexpr Name kAudioNames[] = {
    {"aac", "AAC", false},
    {"mp3", "MP3", false},
    {"opus", "Opus", false},
    {"flac", "FLAC (lossless)", true},
    {"pcm16", "PCM 16-bit (uncompressed)", true},
    {"pcm24", "PCM 24-bit (uncompressed)", true},
    {"pcm32f", "PCM 32-bit float (uncompressed)", true},
    {"alac", "Apple Lossless (ALAC)", true},
    {"ac3", "Dolby Digital (AC3)", false},
    {"eac3", "Dolby Digital Plus (E-AC3)", false},
    {"mp2", "MPEG Audio Layer II (MP2)", false},
    {"none", "No sound", true},
};

// A profile key is unique only within its codec: "hq" stands under both "prores" and "dnxhr", so a
// lookup has to compare both fields.
struct Profile
{
    const char *codec;
    const char *key;
    const char *name;
    bool translated;
};

constexpr Profile kProfiles[] = {
    {"prores", "proxy", "422 Proxy", false},
    {"prores", "lt", "422 LT", false},
    {"prores", "standard", "422", false},
    {"prores", "hq", "422 HQ", false},
    {"prores", "4444", "4444", false},
    {"prores", "4444xq", "4444 XQ", false},
    {"dnxhr", "lb", "LB (light)", true},
    {"dnxhr", "sq", "SQ (standard)", true},
    {"dnxhr", "hq", "HQ (high)", true},
    {"dnxhr", "hqx", "HQX (10-bit)", true},
    {"dnxhr", "444", "444 (10-bit, full colour)", true},
    {"mpeg2", "420", "4:2:0", false},
    {"mpeg2", "422", "4:2:2 (broadcast)", true},
};

// Takes the table by reference to an array, so N is deduced and no length can get out of step with
// the rows. A key without a row is returned as it is, so the user sees "xyz" and not an empty
// label.
template <size_t N>
QString nameFrom(const Name (&table)[N], const QString &key)
{
    for (const Name &n : table)
        if (key == QLatin1String(n.key))
            return n.translated ? tr(n.name) : QString::fromUtf8(n.name);
    return key;
}

} // namespace

// Makes a new list on each call, with the names translated at that moment. The trailing {} in a
// row is an empty subtitleCodec.
QList<ContainerFormat> containerFormats()
{
    return {
        {QStringLiteral("mp4"), tr("MP4 video"), keys({"h264", "hevc", "vvc", "av1", "vp9"}),
         keys({"aac", "mp3", "opus", "flac", "alac", "ac3", "eac3", "none"}), QStringLiteral("mov_text")},
        {QStringLiteral("mov"), tr("QuickTime (MOV)"), keys({"prores", "dnxhr", "cfhd", "h264", "hevc", "qtrle"}),
         keys({"pcm24", "pcm16", "pcm32f", "aac", "alac", "none"}), QStringLiteral("mov_text")},
        {QStringLiteral("mxf"),
         tr("MXF (broadcast)"),
         keys({"dnxhr", "prores", "mpeg2", "jpeg2000"}),
         keys({"pcm24", "pcm16", "none"}),
         {}},
        {QStringLiteral("mkv"), tr("Matroska (MKV)"),
         keys({"h264", "hevc", "av1", "vp9", "prores", "dnxhr", "ffv1", "mpeg2"}),
         keys({"aac", "opus", "flac", "alac", "mp3", "ac3", "eac3", "pcm24", "pcm16", "pcm32f", "none"}),
         QStringLiteral("srt")},
        {QStringLiteral("ts"),
         tr("MPEG transport stream (TS)"),
         keys({"h264", "hevc", "mpeg2"}),
         keys({"aac", "mp2", "ac3", "eac3", "none"}),
         {}},
        {QStringLiteral("webm"), tr("WebM"), keys({"vp9", "av1"}), keys({"opus", "none"}), QStringLiteral("webvtt")},
        {QStringLiteral("sequence"),
         tr("Image sequence"),
         keys({"png", "tiff", "jpeg", "dpx", "exr"}),
         keys({"pcm24", "pcm16", "none"}),
         {}},
        {QStringLiteral("wav"), tr("WAV sound"), keys({"none"}), keys({"pcm24", "pcm16", "pcm32f"}), {}},
        {QStringLiteral("aiff"), tr("AIFF sound"), keys({"none"}), keys({"pcm24", "pcm16", "pcm32f"}), {}},
        {QStringLiteral("mp3"), tr("MP3 sound"), keys({"none"}), keys({"mp3"}), {}},
        {QStringLiteral("flac"), tr("FLAC sound"), keys({"none"}), keys({"flac"}), {}},
        {QStringLiteral("m4a"), tr("AAC or Apple Lossless sound (M4A)"), keys({"none"}), keys({"aac", "alac"}), {}},
        {QStringLiteral("ac3"), tr("Dolby Digital sound (AC3)"), keys({"none"}), keys({"ac3"}), {}},
    };
}

const ContainerFormat *findContainerFormat(const QString &key)
{
    // The list is built on the first call and never changed afterwards, so the returned pointer
    // stays valid until the program's statics are destroyed. The caller must not delete it.
    static const QList<ContainerFormat> table = containerFormats();
    for (const ContainerFormat &c : table)
        if (c.key == key)
            return &c;
    return nullptr;
}

QString videoCodecName(const QString &codec)
{
    return nameFrom(kVideoNames, codec);
}

QString audioCodecName(const QString &codec)
{
    return nameFrom(kAudioNames, codec);
}

// normalise() clears the HDR setting of a film whose codec is refused here.
bool codecSupportsHdr(const QString &codec)
{
    return codec == QLatin1String("hevc") || codec == QLatin1String("av1");
}

// For a codec outside this list normalise() leaves videoKbps alone, however low it is.
bool codecUsesBitrate(const QString &codec)
{
    return keys({"h264", "hevc", "av1", "vp9", "vvc", "mpeg2"}).contains(codec);
}

bool codecSupportsAlpha(const QString &codec)
{
    return keys({"prores", "vp9", "qtrle", "png", "tiff", "dpx", "exr", "ffv1"}).contains(codec);
}

// Keeps the order of kProfiles, for example "420" then "422" for "mpeg2". A codec without
// profiles, such as "h264", gives an empty list.
QStringList codecProfiles(const QString &codec)
{
    QStringList out;
    for (const Profile &p : kProfiles)
        if (codec == QLatin1String(p.codec))
            out.append(QLatin1String(p.key));
    return out;
}

QString codecProfileName(const QString &codec, const QString &profile)
{
    // MPEG-2 is settled before the table is searched: any profile but "422", an empty one
    // included, reads as 4:2:0, where another codec would get its unknown key back.
    if (codec == QLatin1String("mpeg2"))
        return profile == QLatin1String("422") ? tr("4:2:2 (broadcast)") : QStringLiteral("4:2:0");
    for (const Profile &p : kProfiles)
        if (codec == QLatin1String(p.codec) && profile == QLatin1String(p.key))
            return p.translated ? tr(p.name) : QString::fromUtf8(p.name);
    return profile;
}

// Goes by the text after the last dot, in lower case: "Film.v2.MKV" gives "mkv", "shot.tif" gives
// "sequence", and a name without a suffix gives "mp4". The file itself is not opened and need not
// exist.
QString containerForPath(const QString &fileName)
{
    const QString s = QFileInfo(fileName).suffix().toLower();
    if (keys({"png", "tif", "tiff", "jpg", "jpeg", "dpx", "exr"}).contains(s))
        return QStringLiteral("sequence");
    if (keys({"mp4", "mov", "mxf", "mkv", "webm", "wav", "mp3", "flac", "m4a", "ts", "aiff", "ac3"}).contains(s))
        return s;
    // Other suffixes of a transport stream; outputSuffix() gives "ts" for all of them.
    if (keys({"m2t", "m2ts", "mts"}).contains(s))
        return QStringLiteral("ts");
    if (s == QLatin1String("aif"))
        return QStringLiteral("aiff");
    return QStringLiteral("mp4");
}

QString outputSuffix(const QString &container, const QString &pictureFormat)
{
    // Outside a sequence the container key is itself the suffix, so a key must be fit to end a
    // file name.
    if (container != QLatin1String("sequence"))
        return container;
    // Two picture formats have a key longer than the suffix written here: "tiff" becomes "tif" and
    // "jpeg" becomes "jpg". containerForPath accepts both spellings.
    if (pictureFormat == QLatin1String("tiff"))
        return QStringLiteral("tif");
    if (pictureFormat == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (pictureFormat.isEmpty())
        return QStringLiteral("png");
    return pictureFormat;
}

namespace {

// One container's starting choices. A container without a row (mp4, mkv, ts, sequence) keeps what
// settingsForFormat set before the table is read.
struct FormatDefaults
{
    const char *container;
    const char *video;
    const char *profile;
    const char *audio;
    int audioKbps; // 0: the record's default
};

constexpr FormatDefaults kFormatDefaults[] = {
    {"mov", "prores", "hq", "pcm24", 0}, {"mxf", "dnxhr", "hq", "pcm24", 0}, {"webm", "vp9", "", "opus", 160},
    {"wav", "none", "", "pcm24", 256},   {"aiff", "none", "", "pcm24", 256}, {"mp3", "none", "", "mp3", 320},
    {"flac", "none", "", "flac", 256},   {"m4a", "none", "", "aac", 256},    {"ac3", "none", "", "ac3", 448},
};

} // namespace

// Later steps overwrite earlier ones: first H.264, then the picture format of a sequence, then a
// row of kFormatDefaults. The result is not passed through normalise() here.
EncodeSettings settingsForFormat(const QString &fileName, const Project &project)
{
    EncodeSettings s;
    s.path = fileName;
    s.size = project.size;
    s.fps = project.fps;
    const QString c = containerForPath(fileName);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    s.codec = QStringLiteral("h264");
    if (c == QLatin1String("sequence")) {
        // Suffix spellings are folded into the codec keys, since isPictureFormat() knows "tiff"
        // and "jpeg" but not "tif" or "jpg". The remaining suffixes (png, dpx, exr) already are
        // their keys.
        if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
            s.codec = QStringLiteral("tiff");
        else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            s.codec = QStringLiteral("jpeg");
        else
            s.codec = suffix;
        s.audioCodec = QStringLiteral("none");
    }
    for (const FormatDefaults &d : kFormatDefaults) {
        if (c != QLatin1String(d.container))
            continue;
        s.codec = QLatin1String(d.video);
        s.profile = QLatin1String(d.profile);
        s.audioCodec = QLatin1String(d.audio);
        // A 0 in the row must not be copied, or it would replace the default of 192 with no
        // bitrate at all.
        if (d.audioKbps > 0)
            s.audioKbps = d.audioKbps;
    }
    // 16000 kbit/s for 1920x1080 (2073600 pixels), scaled by picture area and, above 30 frames a
    // second, by the rate. 1280x720 at 25 gives 7111, since slower rates are not scaled down;
    // 3840x2160 at 60 gives 4 x 2 x 16000 = 128000.
    const double kbps =
        std::max(double(s.fps) / 30.0, 1.0) * (double(s.size.width()) * double(s.size.height()) / 2073600.0 * 16000.0);
    // Small pictures would get too little: 320x240 works out at 592 and is raised to 1500.
    s.videoKbps = std::max(1500, int(kbps));
    return s;
}

} // namespace editor
