#include "editor/selftest/multicamtest.h"

#include "common/avholders.h"
#include "editor/app/batchmodes.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/model/document.h"
#include "editor/quality/shotdetect.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>

namespace editor {

namespace {

constexpr int kFps = 25;
constexpr qint64 kFastStartBytes = 4194304;

struct Check
{
    QString label;
    std::function<bool(QString &label)> passes; // may fill in the label's outcome
};

struct FormatRow
{
    const char *file;
    const char *codec;
    const char *profile;
    const char *audio;
    int rate;
    int channels;
};

const FormatRow kFormats[] = {
    {"vvc.mp4", "vvc", "", "aac", 48000, 2},        {"mpeg2-422.mxf", "mpeg2", "422", "pcm24", 48000, 2},
    {"mpeg2.ts", "mpeg2", "420", "mp2", 48000, 2},  {"h264.ts", "h264", "", "ac3", 48000, 6},
    {"j2k.mxf", "jpeg2000", "", "pcm24", 48000, 2}, {"cineform.mov", "cfhd", "", "pcm32f", 96000, 2},
    {"ffv1.mkv", "ffv1", "", "flac", 192000, 2},    {"eac3.mp4", "h264", "", "eac3", 48000, 2},
    {"alac.m4a", "none", "", "alac", 96000, 2},     {"aiff.aiff", "none", "", "pcm24", 44100, 2},
    {"float.wav", "none", "", "pcm32f", 192000, 2}, {"cd.wav", "none", "", "pcm16", 44100, 2},
    {"dolby.ac3", "none", "", "ac3", 48000, 6},
};

// FFmpeg's names of the streams a codec key of the export settings makes:
// the exact name, or a name prefix ending in "_" for the PCM families.
QStringList streamNames(const QString &key)
{
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("mpeg2"), {QStringLiteral("mpeg2video")}},
        {QStringLiteral("dnxhr"), {QStringLiteral("dnxhd")}},
        {QStringLiteral("pcm16"), {QStringLiteral("pcm_s16")}},
        {QStringLiteral("pcm24"), {QStringLiteral("pcm_s24")}},
        {QStringLiteral("pcm32f"), {QStringLiteral("pcm_f32")}},
    };
    return names.value(key, {key});
}

bool codecMatches(const QString &streamCodec, const QString &key)
{
    for (const QString &n : streamNames(key)) {
        if (streamCodec == n || (n.startsWith(QLatin1String("pcm_")) && streamCodec.startsWith(n)))
            return true;
    }
    return false;
}

// What a written file holds, as its streams say.
struct StreamProbe
{
    QString video; // empty when there is no picture
    QString audio;
    int sampleRate = 0;
    int channels = 0;
};

StreamProbe probeStreams(const QString &path)
{
    StreamProbe p;
    const av::Format format = openLocalInput(path);
    if (!format)
        return p;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *c = format->streams[i]->codecpar;
        if (c->codec_type == AVMEDIA_TYPE_VIDEO && p.video.isEmpty()
            && !(format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            p.video = QString::fromLatin1(avcodec_get_name(c->codec_id));
        if (c->codec_type == AVMEDIA_TYPE_AUDIO && p.audio.isEmpty()) {
            p.audio = QString::fromLatin1(avcodec_get_name(c->codec_id));
            p.sampleRate = c->sample_rate;
            p.channels = c->ch_layout.nb_channels;
        }
    }
    return p;
}

int32_t addProbedMedia(Project &project, const QString &folder, const QString &name, const MediaInfo &info)
{
    Media m;
    m.path = folder + QLatin1Char('/') + name;
    m.hasVideo = info.hasVideo;
    m.hasAudio = info.hasAudio;
    m.durationUs = info.durationUs;
    m.size = info.size;
    m.fps = info.fps;
    m.timecode = info.timecode;
    m.camera = info.camera;
    m.reel = info.reel;
    return project.addMedia(m);
}

const Media *mediaNamed(const Project &p, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    for (const Media &m : p.media) {
        if (m.path == path)
            return &m;
    }
    return nullptr;
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QByteArray readAll(const QString &path, qint64 most = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return most < 0 ? f.readAll() : f.read(most);
}

void runChecks(int &failures, const QList<Check> &checks)
{
    for (const Check &c : checks) {
        QString label = c.label;
        const bool ok = c.passes(label);
        checkLine(failures, ok, label);
    }
}

// A project of one clip of a copy of the media entry, from frame 0.
Project oneClipProject(QSize size, const Media *media, int64_t length, bool withSound)
{
    Project p;
    p.fps = kFps;
    p.size = size;
    if (!media)
        return p;
    Media copy = *media;
    copy.id = 0;
    const int32_t id = p.addMedia(copy);
    p.placeMedia(id, 0, length, 0, p.trackIds(0).value(0), withSound ? p.trackIds(1).value(0) : 0, false);
    return p;
}

} // namespace

QString joinFrameNumbers(const QList<int64_t> &frames)
{
    QStringList parts;
    for (int64_t f : frames)
        parts << QString::number(f);
    return parts.join(QStringLiteral(", "));
}

int multicamTest(const QString &folder, const std::function<void(Project &)> &adjust)
{
    const QDir dir(folder);
    int failures = 0;
    const auto tc = [](const char *text, double rate) { return timecodeSeconds(QLatin1String(text), rate); };
    MediaInfo camA, camB, cam8k;

    Project cams;
    cams.fps = kFps;
    cams.size = QSize(1280, 720);
    int32_t a1 = 0, a2 = 0, b = 0;
    const auto makeCameraProject = [&] {
        while (cams.trackIds(0).size() < 3)
            cams.addTrack(0);
        while (cams.trackIds(1).size() < 3)
            cams.addTrack(1);
        const int32_t ma = addProbedMedia(cams, folder, QStringLiteral("camA.mov"), camA);
        const int32_t mb = addProbedMedia(cams, folder, QStringLiteral("camB.mov"), camB);
        addProbedMedia(cams, folder, QStringLiteral("cam8k.mov"), cam8k);
        const QList<int32_t> v = cams.trackIds(0), s = cams.trackIds(1);
        a1 = cams.placeMedia(ma, 0, 75, 0, v[0], s[0], false).value(0);
        a2 = cams.placeMedia(ma, 100, 50, 100, v[0], s[0], false).value(0);
        b = cams.placeMedia(mb, 0, 150, 0, v[1], s[1], false).value(0);
        if (adjust)
            adjust(cams);
    };
    QList<int64_t> positions;
    const auto position = [&](int i) { return positions.value(i, 0); };
    Project grouped;
    int32_t groupClip = 0;
    Project twelve;
    int32_t twelveClip = 0;
    const auto shots = [&](const char *file, int64_t first, int64_t count) {
        return detectShotChanges(dir.filePath(QLatin1String(file)), first, count, kFps, {}, 0.5);
    };

    runChecks(failures,
              {
                  {QStringLiteral("timecode 10:00:00:00 at 25"),
                   [&](QString &) { return std::abs(tc("10:00:00:00", 25) - 36000) < 1e-9; }},
                  {QStringLiteral("timecode 00:00:01:12 at 25"),
                   [&](QString &) { return std::abs(tc("00:00:01:12", 25) - 1.48) < 1e-9; }},
                  {QStringLiteral("drop-frame 01:00:00;00 at 29.97 is an hour: %1"),
                   [&](QString &label) {
                       const double s = tc("01:00:00;00", 30000.0 / 1001.0);
                       label = label.arg(s, 0, 'f', 4);
                       return std::abs(s - 3600) < 0.01;
                   }},
                  {QStringLiteral("a broken timecode is refused"),
                   [&](QString &) { return tc("nonsense", 25) < 0 && tc("", 25) < 0; }},
                  {QStringLiteral("timecodes read from the files: "),
                   [&](QString &label) {
                       camA = openMediaFile(dir.filePath(QStringLiteral("camA.mov")));
                       camB = openMediaFile(dir.filePath(QStringLiteral("camB.mov")));
                       cam8k = openMediaFile(dir.filePath(QStringLiteral("cam8k.mov")));
                       label += camA.timecode + QStringLiteral(", ") + camB.timecode;
                       return camA.timecode == QLatin1String("10:00:00:00")
                           && camB.timecode == QLatin1String("10:00:02:00");
                   }},
                  {QStringLiteral("camera make and model: "),
                   [&](QString &label) {
                       label += camA.camera + QStringLiteral(", ") + camB.camera;
                       return camA.camera == QLatin1String("Sony ILCE-7M4") && camB.camera == QLatin1String("Sony FX6");
                   }},
                  {QStringLiteral("reel names: "),
                   [&](QString &label) {
                       label += camA.reel + QStringLiteral(", ") + camB.reel;
                       return camA.reel == QLatin1String("A001") && camB.reel == QLatin1String("B001");
                   }},
                  {QStringLiteral("8K footage is read: %1 x %2"),
                   [&](QString &label) {
                       label = label.arg(cam8k.size.width()).arg(cam8k.size.height());
                       return cam8k.ok && cam8k.size == QSize(7680, 4320);
                   }},
                  {QStringLiteral("the project file keeps timecode, camera and reel "),
                   [&](QString &label) {
                       makeCameraProject();
                       Project back;
                       QString error;
                       const bool ok = readProjectDocument(cams.writeDocument(), back, error);
                       label += error;
                       const Media *ma = mediaNamed(back, folder, QStringLiteral("camA.mov"));
                       const Media *mb = mediaNamed(back, folder, QStringLiteral("camB.mov"));
                       return ok && ma && mb && ma->timecode == QLatin1String("10:00:00:00")
                           && mb->camera == QLatin1String("Sony FX6") && ma->reel == QLatin1String("A001");
                   }},
                  {QStringLiteral("timecode sync finds every camera"),
                   [&](QString &) {
                       int unplaced = -1;
                       return cams.alignByTimecode({a1, a2, b}, positions, unplaced) && unplaced == 0;
                   }},
                  {QStringLiteral("by timecode: %1, %2, %3"),
                   [&](QString &label) {
                       label = label.arg(position(0)).arg(position(1)).arg(position(2));
                       return positions == QList<int64_t>{0, 100, 50};
                   }},
                  {QStringLiteral("grouped: 3 clips, 2 cameras (%1)"),
                   [&](QString &label) {
                       grouped = cams;
                       groupClip = grouped.makeMulticam({a1, a2, b}, {position(0), position(1), position(2)},
                                                        QStringLiteral("Grouped"), {0, 0, 1});
                       QFile file(dir.filePath(QStringLiteral("grouped.jorvedit")));
                       if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                           file.write(grouped.writeDocument());
                       const Clip *c = grouped.clip(groupClip);
                       const int count = c ? grouped.angleCount(c->media) : -1;
                       label = label.arg(count);
                       return c && count == 2;
                   }},
              });
    if (const Clip *c = grouped.clip(groupClip)) {
        const Media *m = grouped.mediaById(c->media);
        const Project inside = projectForSequence(grouped, m ? m->sequence : 0, -1);
        const int count = int(inside.clipsOnTrack(inside.trackIds(0).value(0)).size());
        checkLine(failures, count == 2, QStringLiteral("both takes of camera A are on its track: %1").arg(count));
    }

    runChecks(failures,
              {
                  {QStringLiteral("twelve cameras in one clip: %1 (clip %2..%3)"),
                   [&](QString &label) {
                       twelve = cams;
                       twelve.clips.clear();
                       while (twelve.trackIds(0).size() < 12)
                           twelve.addTrack(0);
                       const Media *ma = mediaNamed(twelve, folder, QStringLiteral("camA.mov"));
                       const Media *mb = mediaNamed(twelve, folder, QStringLiteral("camB.mov"));
                       QList<int32_t> ids;
                       for (int k = 0; k < 12; ++k) {
                           const Media *m = k % 2 ? mb : ma;
                           if (m)
                               ids << twelve.placeMedia(m->id, 0, 100, 0, twelve.trackIds(0).value(k), 0, false)
                                          .value(0);
                       }
                       twelveClip =
                           twelve.makeMulticam(ids, QList<int64_t>(ids.size(), 0), QStringLiteral("Twelve"), {});
                       const Clip *c = twelve.clip(twelveClip);
                       const int count = c ? twelve.angleCount(c->media) : -1;
                       label = label.arg(count).arg(c ? c->start : -1).arg(c ? c->start + c->length : -1);
                       return count == 12;
                   }},
                  {QStringLiteral("camera 12 is cut to at frame 50 (switched %1, found %2, angle %3)"),
                   [&](QString &label) {
                       const Clip *c = twelve.clip(twelveClip);
                       const int32_t media = c ? c->media : -1, track = c ? c->track : -1;
                       const bool switched = c && twelve.switchAngle(twelveClip, 50, 11);
                       const Clip *found = nullptr;
                       for (const Clip &x : twelve.clips) {
                           if (x.media == media && x.track == track && x.start == 50)
                               found = &x;
                       }
                       const int angle = found ? found->angle : -1;
                       label = label.arg(flag(switched), flag(found)).arg(angle);
                       return switched && found && angle == 11;
                   }},
                  {QStringLiteral("scene cuts found at "),
                   [&](QString &label) {
                       const QList<int64_t> r = shots("scenes.mov", 0, 150);
                       label += joinFrameNumbers(r);
                       return r == QList<int64_t>{50, 100};
                   }},
                  {QStringLiteral("scene cuts from inside the file are counted from there: "),
                   [&](QString &label) {
                       const QList<int64_t> r = shots("scenes.mov", 10, 80);
                       label += joinFrameNumbers(r);
                       return r == QList<int64_t>{40};
                   }},
                  {QStringLiteral("one moving shot has no cuts: "),
                   [&](QString &label) {
                       const QList<int64_t> r = shots("camA.mov", 0, 150);
                       label += joinFrameNumbers(r);
                       return r.isEmpty();
                   }},
              });

    const Project eightK =
        oneClipProject(QSize(7680, 4320), mediaNamed(cams, folder, QStringLiteral("cam8k.mov")), 10, false);
    runChecks(failures, {{QStringLiteral("an 8K frame is drawn: %1 x %2"), [&](QString &label) {
                              Renderer renderer(QSize(7680, 4320));
                              renderer.setProject(eightK);
                              const QImage picture = renderer.renderFrame(5);
                              label = label.arg(picture.width()).arg(picture.height());
                              return !picture.isNull() && picture.size() == QSize(7680, 4320);
                          }}});

    for (const QString codec :
         {QStringLiteral("prores"), QStringLiteral("dnxhr"), QStringLiteral("h264"), QStringLiteral("hevc")}) {
        EncodeSettings s;
        const QString suffix = codec == QLatin1String("dnxhr") ? QStringLiteral(".mxf")
            : codec.startsWith(QLatin1Char('h'))               ? QStringLiteral(".mp4")
                                                               : QStringLiteral(".mov");
        s.path = dir.filePath(QStringLiteral("eight-k-") + codec + suffix);
        s.size = QSize(7680, 4320);
        s.fps = kFps;
        s.codec = codec;
        s.profile = codec == QLatin1String("prores") ? QStringLiteral("proxy")
            : codec == QLatin1String("dnxhr")        ? QStringLiteral("lb")
                                                     : QString();
        s.audioCodec = QStringLiteral("none");
        s.videoKbps = 80000;
        QString message;
        const bool exported = exportRun(eightK, s, nullptr, {}, &message);
        const bool made = exported && openMediaFile(s.path).size == QSize(7680, 4320)
            && codecMatches(probeStreams(s.path).video, codec);
        if (codec == QLatin1String("prores") || codec == QLatin1String("dnxhr"))
            checkLine(failures, made, QStringLiteral("8K ") + codec + QStringLiteral(": ") + message);
        else if (made)
            printLine(QStringLiteral("ok   8K ") + codec + QStringLiteral(" made: ") + message);
        else
            printLine(QStringLiteral("note 8K ") + codec + QStringLiteral(" not made on this computer: ") + message);
    }

    const Project formats =
        oneClipProject(QSize(640, 360), mediaNamed(cams, folder, QStringLiteral("camA.mov")), 25, true);
    for (const FormatRow &row : kFormats) {
        EncodeSettings s;
        s.path = dir.filePath(QStringLiteral("format-") + QLatin1String(row.file));
        s.size = QSize(640, 360);
        s.fps = kFps;
        s.codec = QLatin1String(row.codec);
        s.profile = QLatin1String(row.profile);
        s.audioCodec = QLatin1String(row.audio);
        s.sampleRate = row.rate;
        s.channels = row.channels;
        s.videoKbps = 8000;
        s.audioKbps = 192;
        const QString label = QStringLiteral("%1: %2 + %3 at %4 Hz, %5 ms %6")
                                  .arg(QLatin1String(row.file), QLatin1String(row.codec), QLatin1String(row.audio))
                                  .arg(row.rate);
        // A codec this computer has no encoder for is noted, not counted.
        const QString missing = missingVideoEncoder(s);
        if (!missing.isEmpty()) {
            printLine(QStringLiteral("note %1: %2 + %3 at %4 Hz not made on this computer: %5")
                          .arg(QLatin1String(row.file), QLatin1String(row.codec), QLatin1String(row.audio))
                          .arg(row.rate)
                          .arg(missing));
            continue;
        }
        QString message;
        const bool exported = exportRun(formats, s, nullptr, {}, &message);
        const MediaInfo info = exported ? openMediaFile(s.path) : MediaInfo();
        const StreamProbe streams = exported ? probeStreams(s.path) : StreamProbe();
        const bool soundOnly = s.codec == QLatin1String("none");
        const bool picture = soundOnly ? !info.hasVideo : info.hasVideo && info.size == QSize(640, 360);
        // The file must hold what the row asked for, not merely be a second long.
        const bool asAsked = (soundOnly ? streams.video.isEmpty() : codecMatches(streams.video, s.codec))
            && codecMatches(streams.audio, s.audioCodec) && streams.sampleRate == row.rate
            && streams.channels == row.channels;
        const bool ok = exported && info.ok && info.hasAudio && picture && info.durationUs >= 800001
            && info.durationUs <= 800001 + 499998 && asAsked;
        checkLine(failures, ok, label.arg(info.durationUs / 1000).arg(message));
    }

    for (const QString id : {QStringLiteral("web-720"), QStringLiteral("web-loop")}) {
        const bool loop = id == QLatin1String("web-loop");
        Project web = formats;
        SubtitleTrack track;
        track.id = 1;
        track.language = QStringLiteral("hy");
        track.cues = {{0, 20, QStringLiteral("\u0532\u0561\u0580\u0587"), -1}};
        web.subtitles.append(track);
        const ExportPreset *preset = findExportPreset(id);
        EncodeSettings s = preset ? presetSettings(*preset, web) : EncodeSettings();
        s.path = dir.filePath(loop ? QStringLiteral("web loop.mp4") : QStringLiteral("web film.mp4"));
        QString message;
        const bool exported = preset && exportRun(web, s, nullptr, {}, &message);
        const QFileInfo out(s.path);
        const QString base = out.absolutePath() + QLatin1Char('/') + out.completeBaseName();
        const QByteArray start = readAll(s.path, kFastStartBytes);
        const qsizetype moov = start.indexOf("moov"), mdat = start.indexOf("mdat");
        const bool fastStart = moov > 0 && (mdat < 0 || moov < mdat);
        const QString page = QString::fromUtf8(readAll(base + QStringLiteral(".html")));
        const QByteArray player = readAll(out.absolutePath() + QStringLiteral("/jorv-player.js"));
        const bool pageRight =
            page.contains(loop ? QLatin1String("<jorv-video background>") : QLatin1String("<jorv-video>"))
            && page.contains(QLatin1String("jorv-player.js")) && page.contains(QLatin1String("web%20"))
            && page.contains(loop ? QLatin1String("muted autoplay loop playsinline")
                                  : QLatin1String("controls playsinline"));
        const QImage poster(base + QStringLiteral("-poster.jpg"));
        const bool posterRight = !poster.isNull() && poster.size() == s.size;
        const QString captions = base + QStringLiteral(".hy.vtt");
        const bool captionsRight = loop
            ? !QFileInfo::exists(captions)
            : QFileInfo(captions).size() > 10 && page.contains(QLatin1String("srclang=\"hy\""));
        checkLine(failures,
                  exported && fastStart && pageRight && posterRight && captionsRight
                      && player.contains("customElements.define('jorv-video'"),
                  QStringLiteral("For a website (%1): the film starts before it has downloaded; its poster, captions, "
                                 "the JORV player and the page with the code to paste are beside it (%2%3%4%5%6) %7")
                      .arg(id, flag(exported), flag(fastStart), flag(pageRight), flag(posterRight), flag(captionsRight),
                           message));
    }

    printLine(failures == 0 ? QStringLiteral("all passed") : QStringLiteral("%1 failed").arg(failures));
    return failures == 0 ? 0 : 1;
}

} // namespace editor
