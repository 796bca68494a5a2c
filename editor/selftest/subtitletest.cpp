/*
 * Tests subtitles from cue lists to finished films. Cues are written and read back as SRT, WebVTT
 * and EBU STL, then kept in a project whose two subtitle tracks go on to the film exports. Speech
 * recognition runs against a small shell script instead of a real recognizer, and the model
 * download reads a local file. The drawing checks count bright pixels in parts of a picture at
 * chosen moments of a subtitle's appearance. All checks go through runChecks in list order, and
 * several use what an earlier one left behind.
 */
#include "editor/selftest/subtitletest.h"

#include "editor/app/batchmodes.h"
#include "editor/export/exporter.h"
#include "editor/model/document.h"
#include "editor/render/mediareader.h"
#include "editor/speech/speechtotext.h"
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlecues.h"
#include "editor/subtitles/subtitledrawing.h"
#include "editor/subtitles/subtitlefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

namespace editor {

namespace {

constexpr double kRate = 25;
// On the 0..255 brightness scale that litPixels computes; a pixel has to be above it to count.
constexpr int kThreshold = 100;

// Answers like whisper.cpp's command-line program: the SubRip file beside the
// script becomes the "-of" value with ".srt", then two progress lines.
const char kRecognizerScript[] = "#!/bin/sh\n"
                                 "here=$(dirname \"$0\")\n"
                                 "while [ $# -gt 0 ]; do\n"
                                 "  if [ \"$1\" = \"-of\" ]; then cp -f \"$here/heard.srt\" \"$2.srt\"; fi\n"
                                 "  shift\n"
                                 "done\n"
                                 "echo \"whisper_full: progress =  50%\"\n"
                                 "echo \"whisper_full: progress = 100%\"\n"
                                 "exit 0\n";
// The start times test the conversion to frames: at 25 fps, 0.5 s is 12.5 frames, expected as 13,
// and 2 s is exactly 50.
const char kHeard[] = "1\r\n00:00:00,500 --> 00:00:01,500\r\nfirst words\r\n\r\n"
                      "2\r\n00:00:02,000 --> 00:00:03,000\r\nsecond words\r\n";

// Each cue brings something a format can lose: a line break with Armenian letters, Cyrillic text
// with a different last field, and the characters "&" and "<", which WebVTT has to escape. Later
// checks count on three cues with these times.
QList<SubtitleCue> sampleCues()
{
    return {
        {25, 75, textFromCodePoints({0x0532, 0x0561, 0x0580, 0x0587}) + QStringLiteral("\nworld"), -1},
        {100, 150, textFromCodePoints({0x041F, 0x0440, 0x0438, 0x0432, 0x0435, 0x0442}), 1},
        {160, 200, QStringLiteral("Third, & <more>"), -1},
    };
}

bool sameCues(const QList<SubtitleCue> &a, const QList<SubtitleCue> &b)
{
    return a == b;
}

// Soft wipe, number 2 in the list of appearance names, lasting one second, so a time of 0.2 in the
// drawing checks is a fifth of the way in.
SubtitleStyle testStyle()
{
    SubtitleStyle s;
    s.size = 80;
    s.outline = false;
    s.appear = 2;
    s.appearMs = 1000;
    return s;
}

// A short write counts as failure. Without permissions given, the file keeps those the system gave
// it.
bool writeBytes(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return permissions == QFileDevice::Permissions() || file.setPermissions(permissions);
}

// Gives fewer bytes when the file is shorter and none when it cannot be opened, so callers have to
// test the size before reading at an offset.
QByteArray head(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

struct Check
{
    QString label;
    std::function<bool(QString &label)> passes; // may fill in the label's outcome
};

// Each check works on its own copy of the label and may finish it with measured values, which is
// why the line is printed only after the check has run.
void runChecks(int &failures, const QList<Check> &checks)
{
    for (const Check &c : checks) {
        QString label = c.label;
        const bool ok = c.passes(label);
        checkLine(failures, ok, label);
    }
}

// Speech to text with the test recognizer, the model download and films with
// captions, on the project with the test film added.
void speechAndFilms(const QString &folder, Project &p, int &failures)
{
    // Without the clip this whole part is skipped and counts as no failure; the project is left as
    // it was.
    const QString clip = qEnvironmentVariable("JORV_TEST_CLIP");
    if (clip.isEmpty() || !QFileInfo(clip).isFile()) {
        printLine(QStringLiteral("skip speech and films: JORV_TEST_CLIP is not set"));
        return;
    }
    const QDir dir(folder);
    const MediaInfo info = openMediaFile(clip);
    Media m;
    m.path = clip;
    m.hasVideo = info.hasVideo;
    m.hasAudio = info.hasAudio;
    m.durationUs = info.durationUs;
    m.size = info.size;
    m.fps = info.fps;
    const int32_t media = p.addMedia(m);
    // 100 frames at the project's 25 fps make 4 s, the length that the expected WAV size below is
    // worked out from.
    p.placeMedia(media, 0, 100, 0, p.trackIds(0).value(0), p.trackIds(1).value(0), false);
    p.size = QSize(640, 360);

    const QString script = dir.filePath(QStringLiteral("whisper-cli"));
    const QString heard = dir.filePath(QStringLiteral("heard.srt"));
    const QString testModel = dir.filePath(QStringLiteral("ggml-test.bin"));
    // The execute permissions are needed for the script to be started as a program.
    writeBytes(script, kRecognizerScript,
               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                   | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    writeBytes(heard, kHeard);
    // The contents do not matter, because the script looks at nothing but its "-of" argument; the
    // file only has to be there.
    writeBytes(testModel, "not a model");

    // The recognizer variables never outlive the speech checks, however they end.
    auto clearRecognizer = qScopeGuard([] {
        qunsetenv("JORV_WHISPER");
        qunsetenv("JORV_WHISPER_MODEL");
    });
    // Absolute paths, so the recognizer is found whatever the working folder is when it is
    // started.
    qputenv("JORV_WHISPER", QDir::toNativeSeparators(QFileInfo(script).absoluteFilePath()).toLocal8Bit());
    qputenv("JORV_WHISPER_MODEL", QDir::toNativeSeparators(QFileInfo(testModel).absoluteFilePath()).toLocal8Bit());

    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    SpeechRecognizer recognizer;
    QTemporaryDir work;
    double lastFraction = 0;
    runChecks(failures,
              {
                  {QStringLiteral("the recognizer is found: "),
                   [&](QString &label) {
                       // Kept outside the check, because the transcription check further down
                       // starts this same recognizer.
                       recognizer = whisperProgram(folder);
                       label += recognizer.program;
                       return !recognizer.program.isEmpty() && !recognizer.model.isEmpty();
                   }},
                  {QStringLiteral("the sound is written for the recognizer "),
                   [&](QString &label) {
                       QString why;
                       const bool ok = writeSequenceWav(
                           p, wav, [](double) { return true; }, &why);
                       label += why;
                       return ok;
                   }},
                  {QStringLiteral("16 kHz mono WAV: %1 Hz, %2 channel(s), %3 bytes"),
                   [&](QString &label) {
                       const QByteArray h = head(wav, 44);
                       // In a WAV header laid out like this one the sample rate is at byte 24 and
                       // the channel count at byte 22. A file too short for the header gives 0 for
                       // both and fails the comparison.
                       const quint32 rate = h.size() == 44 ? qFromLittleEndian<quint32>(h.constData() + 24) : 0;
                       const int channels = h.size() == 44 ? quint8(h.at(22)) : 0;
                       const qint64 size = QFileInfo(wav).size();
                       label = label.arg(rate).arg(channels).arg(size);
                       // 4 s of 16000 samples at 2 bytes are 128000 bytes, plus the 44-byte
                       // header. The 3200 bytes of slack are a tenth of a second.
                       return h.startsWith("RIFF") && rate == 16000 && channels == 1 && std::abs(size - 128044) < 3200;
                   }},
                  {QStringLiteral("speech becomes subtitles: "),
                   [&](QString &label) {
                       QList<SubtitleCue> cues;
                       QString why;
                       const bool ok = transcribe(
                           recognizer, wav, QStringLiteral("hy"), kRate, work.path(),
                           [&](double f) {
                               // Remembered for the next check. The script reports 50% and then
                               // 100%, so the last value has to end up near 1.
                               lastFraction = f;
                               return true;
                           },
                           &cues, &why);
                       label += cuesText(cues) + QLatin1Char(' ') + why;
                       return ok && cues.size() == 2 && cues[0].start == 13
                           && cues[0].text == QLatin1String("first words") && cues[1].start == 50;
                   }},
                  {QStringLiteral("the recognizer's progress is followed: %1"),
                   [&](QString &label) {
                       label = label.arg(QString::number(lastFraction, 'g', QLocale::FloatingPointShortest));
                       return lastFraction > 0.99;
                   }},
              });
    // The guard would act only at the end of the function, but the variables have to be gone
    // before the model and film checks. They are cleared by hand here and the guard is told to
    // stand down.
    clearRecognizer.dismiss();
    qunsetenv("JORV_WHISPER");
    qunsetenv("JORV_WHISPER_MODEL");

    QByteArray heardBytes;
    {
        QFile f(heard);
        if (f.open(QIODevice::ReadOnly))
            heardBytes = f.readAll();
    }
    // Describes the heard.srt file as if it were a model: its own URL, size and digest. A file URL
    // lets the download run without a network.
    SpeechModel model;
    model.url = QUrl::fromLocalFile(QFileInfo(heard).absoluteFilePath()).toString();
    model.fileName = QStringLiteral("ggml-fetched.bin");
    model.sha256 = QCryptographicHash::hash(heardBytes, QCryptographicHash::Sha256).toHex();
    model.size = heardBytes.size();
    const QDir models(dir.filePath(QStringLiteral("models")));

    // Size and rate match the project's; each film check changes only what it needs on top.
    const auto filmSettings = [&](const QString &name) {
        EncodeSettings s;
        s.path = dir.filePath(name);
        s.size = QSize(640, 360);
        s.fps = 25;
        return s;
    };
    const auto exportFilm = [&](const EncodeSettings &s, QString &label) {
        QString message;
        // The subtitle tracks come from the project, where subtitleTest put them before calling
        // this function; without them the films would have no captions to carry.
        const bool ok = exportRun(p, s, nullptr, {}, &message);
        label += message;
        return ok;
    };
    const auto captionFilm = [&](const QString &name) {
        // The name is copied into the check, because the check runs only after captionFilm has
        // returned and its parameter is gone.
        return Check{QStringLiteral("a film with captions: %1 ").arg(name), [&, name](QString &label) {
                         EncodeSettings s = filmSettings(name);
                         s.videoKbps = 2000;
                         return exportFilm(s, label) && QFileInfo(s.path).size() > 10000;
                     }};
    };
    runChecks(failures,
              {
                  {QStringLiteral("the speech model is downloaded and checked "),
                   [&](QString &label) {
                       QString why;
                       const bool ok = downloadSpeechModel(
                           model, models.path(), [](qint64, qint64) { return true; }, &why);
                       label += why;
                       // The ".part" file must have disappeared as well, so a finished download
                       // leaves just the model under its final name.
                       return ok && QFileInfo(models.filePath(model.fileName)).size() == model.size
                           && !QFileInfo::exists(models.filePath(QStringLiteral("ggml-fetched.bin.part")));
                   }},
                  {QStringLiteral("a damaged model is refused: "),
                   [&](QString &label) {
                       // Only the file name and the digest differ from the good model, so a
                       // refusal comes from the digest. Neither the model nor its ".part" file may
                       // stay behind.
                       SpeechModel bad = model;
                       bad.fileName = QStringLiteral("ggml-bad.bin");
                       bad.sha256 = QByteArray(64, '0');
                       QString why;
                       const bool ok = downloadSpeechModel(bad, models.path(), {}, &why);
                       label += why;
                       return !ok && !QFileInfo::exists(models.filePath(QStringLiteral("ggml-bad.bin")))
                           && !QFileInfo::exists(models.filePath(QStringLiteral("ggml-bad.bin.part")));
                   }},
                  captionFilm(QStringLiteral("captions.mp4")),
                  captionFilm(QStringLiteral("captions.mkv")),
                  {QStringLiteral("an MXF film gets captions.hy.srt beside it "),
                   [&](QString &label) {
                       // The caption file takes the film's base name and the language "hy" of the
                       // project's Armenian track.
                       EncodeSettings s = filmSettings(QStringLiteral("captions.mxf"));
                       s.codec = QStringLiteral("dnxhr");
                       s.profile = QStringLiteral("lb");
                       s.audioCodec = QStringLiteral("pcm24");
                       return exportFilm(s, label)
                           && QFileInfo::exists(dir.filePath(QStringLiteral("captions.hy.srt")));
                   }},
              });
}

} // namespace

// Turns each code point into UTF-16. One above U+FFFF becomes two QChars, so the length of the
// text can exceed the number of code points.
QString textFromCodePoints(const QList<char32_t> &codePoints)
{
    QString text;
    for (char32_t c : codePoints)
        text += QString::fromUcs4(&c, 1);
    return text;
}

// A cue on 25..75 with the text "a" becomes "25-75:a". The last field of a cue is not shown, so
// two lists that differ only there give the same string. The text is filled in last, so a "%1"
// inside it stays as it is.
QString cuesText(const QList<SubtitleCue> &cues)
{
    QStringList parts;
    for (const SubtitleCue &c : cues)
        parts << QStringLiteral("%1-%2:%3").arg(c.start).arg(c.end).arg(c.text);
    return parts.join(QStringLiteral(" | "));
}

// Draws the subtitle on a black 640 by 360 picture and counts the bright pixels inside rect, which
// has to lie within the picture. Two calls can be compared only for the same rect, since the count
// grows with the area.
int litPixels(const SubtitleStyle &style, const QString &text, double sinceStart, double untilEnd, const QRect &rect)
{
    QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        // The painter has its own block so that it has finished with the picture before the pixels
        // are read.
        QPainter painter(&picture);
        drawSubtitle(painter, QRectF(picture.rect()), text, style, 2, sinceStart, untilEnd);
    }
    int lit = 0;
    // Looks at every second pixel both ways, so the count is about a quarter of the true one; a
    // half picture has 28800 samples.
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            const QRgb c = picture.pixel(x, y);
            // Weighted brightness with weights that add up to 32, so white stays 255. Pure green
            // gives 127 and counts; pure red gives 87 and does not.
            lit += (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32 > kThreshold;
        }
    }
    return lit;
}

int subtitleTest(const QString &folder, const std::function<void(QList<SubtitleCue> &)> &adjustSample)
{
    QDir().mkpath(folder);
    int failures = 0;
    QList<SubtitleCue> sample = sampleCues();
    // Runs before anything is made from the sample, so a change reaches the files, the shifted
    // copy and the project alike.
    if (adjustSample)
        adjustSample(sample);
    QList<SubtitleCue> read;
    QString why;
    const auto readBack = [&](const QByteArray &bytes, const char *kind, double rate) {
        // Cleared before each parse, so cues left from an earlier check cannot make a failed one
        // pass.
        read.clear();
        why.clear();
        return parseSubtitles(bytes, QLatin1String(kind), rate, &read, &why);
    };
    const QString srt = writeSrt(sample, kRate);
    const QString vtt = writeWebVtt(sample, kRate);
    const QList<SubtitleCue> latin = {{25, 75, QStringLiteral("Hello\nthere"), -1},
                                      {100, 150, QStringLiteral("Caf") + QChar(0x00E9), -1}};
    // Starts at -1, so a 0 afterwards shows that the writer really set the count.
    int replaced = -1;
    const QByteArray stl = writeEbuStl(latin, kRate, QStringLiteral("Test"), QStringLiteral("en"), false, &replaced);
    QList<SubtitleCue> moved = sample;

    runChecks(
        failures,
        {
            {QStringLiteral("SRT times"),
             [&](QString &) { return srt.contains(QLatin1String("00:00:01,000 --> 00:00:03,000")); }},
            {QStringLiteral("SRT round trip: "),
             [&](QString &label) {
                 const bool ok = readBack(srt.toUtf8(), "srt", kRate);
                 label += cuesText(read) + QLatin1Char(' ') + why;
                 return ok && sameCues(read, sample);
             }},
            {QStringLiteral("WebVTT header and times"),
             [&](QString &) {
                 return vtt.startsWith(QLatin1String("WEBVTT"))
                     && vtt.contains(QLatin1String("00:00:01.000 --> 00:00:03.000"));
             }},
            {QStringLiteral("WebVTT round trip: "),
             [&](QString &label) {
                 const bool ok = readBack(vtt.toUtf8(), "vtt", kRate);
                 label += cuesText(read) + QLatin1Char(' ') + why;
                 return ok && sameCues(read, sample);
             }},
            {QStringLiteral("SRT at another frame rate: "),
             [&](QString &label) {
                 // Frames 25 and 75 at 50 fps are 0.5 s and 1.5 s. Read at 25 fps they are 12.5
                 // and 37.5, and both halves are expected to round up, to 13 and 38.
                 const bool ok = readBack(writeSrt(sample, 50).toUtf8(), "srt", kRate);
                 label += cuesText(read);
                 return ok && !read.isEmpty() && read[0].start == 13 && read[0].end == 38;
             }},
            {QStringLiteral("STL size %1 and frame rate"),
             [&](QString &label) {
                 label = label.arg(stl.size());
                 // An EBU STL file has a 1024-byte header and 128-byte text blocks, so two short
                 // cues make 1280. The format code with the frame rate is at byte 3 of the header.
                 return stl.size() == 1280 && stl.mid(3, 8) == "STL25.01";
             }},
            {QStringLiteral("STL Latin round trip: "),
             [&](QString &label) {
                 const bool ok = readBack(stl, "stl", kRate);
                 label += cuesText(read) + QLatin1Char(' ') + why;
                 // Compared as text, so only times and words have to survive, not the last field
                 // of the cue.
                 return ok && replaced == 0 && cuesText(read) == cuesText(latin);
             }},
            {QStringLiteral("STL Cyrillic teletext round trip: "),
             [&](QString &label) {
                 const QList<SubtitleCue> ru = {{25, 75, sample.value(1).text, -1}};
                 int count = -1;
                 const QByteArray bytes =
                     writeEbuStl(ru, kRate, QStringLiteral("Test"), QStringLiteral("ru"), true, &count);
                 const bool ok = readBack(bytes, "stl", kRate);
                 label += cuesText(read) + QLatin1Char(' ') + why;
                 // Bytes 12 and 13 of the header name the character table; "01" is Latin and
                 // Cyrillic. The words must come back with nothing replaced.
                 return bytes.mid(12, 2) == "01" && ok && count == 0 && read.size() == 1 && read[0].text == ru[0].text;
             }},
            {QStringLiteral("STL counts the Armenian letters it cannot carry: %1"),
             [&](QString &label) {
                 // Spelled out here instead of taken from the sample, so the expected count of
                 // four, one for each letter, holds however the sample was adjusted.
                 const QList<SubtitleCue> hy = {{25, 75, textFromCodePoints({0x0532, 0x0561, 0x0580, 0x0587}), -1}};
                 int count = -1;
                 writeEbuStl(hy, kRate, QStringLiteral("Test"), QStringLiteral("hy"), false, &count);
                 label = label.arg(count);
                 return count == 4;
             }},
            {QStringLiteral("move all by 10 frames"),
             [&](QString &) {
                 // The first start goes from 25 to 35 and the last end from 200 to 210.
                 shiftCues(moved, 10);
                 return moved.size() == 3 && moved[0].start == 35 && moved[2].end == 210;
             }},
            {QStringLiteral("stretch between the first and the last: "),
             [&](QString &label) {
                 moved = {{0, 50, QStringLiteral("a"), -1}, {100, 150, QStringLiteral("b"), -1}};
                 // The first cue's start moves from 0 to 50 and the last one's from 100 to 250,
                 // which doubles every distance: a time t becomes 50 + 2t, so the end at 150 lands
                 // on 350.
                 const bool ok = stretchCues(moved, 50, 250);
                 label += cuesText(moved);
                 return ok && moved[0].start == 50 && moved[1].start == 250 && moved[1].end == 350;
             }},
        });

    // Used by more than the next check: its tracks stay in it and become the captions of the films
    // exported by speechAndFilms.
    Project p;
    p.fps = 25;
    runChecks(failures,
              {
                  {QStringLiteral("the project file keeps the subtitles "),
                   [&](QString &label) {
                       // This track is filled in completely before the next one is added, because
                       // adding to the list may move its tracks and leave the pointer dangling.
                       SubtitleTrack *armenian =
                           p.subtitleTrack(p.addSubtitleTrack(QStringLiteral("Armenian"), QStringLiteral("hy")));
                       armenian->cues = sample;
                       armenian->style.box = true;
                       armenian->style.position = 1;
                       SubtitleTrack *open =
                           p.subtitleTrack(p.addSubtitleTrack(QStringLiteral("Open"), QStringLiteral("en")));
                       open->burnIn = true;
                       open->cues = {{0, 40, QStringLiteral("BURNED IN"), -1}};
                       Project back;
                       QString error;
                       const bool ok = readProjectDocument(p.writeDocument(), back, error);
                       label += error;
                       return ok && back.subtitles == p.subtitles;
                   }},
              });

    speechAndFilms(folder, p, failures);

    const SubtitleStyle s = testStyle();
    // A line of wide letters that reaches into both halves of the picture, so a sweep from left to
    // right shows as a difference between the two counts.
    const QString t = QStringLiteral("WWWWWWWWWWWW");
    const QRect left(0, 0, 320, 360), right(320, 0, 320, 360), whole(0, 0, 640, 360);
    const QRect top(0, 0, 640, 180), bottom(0, 180, 640, 180);
    // Measured 5 s from both the start and the end, far outside the one-second effect. These full
    // counts are the yardstick for the partial ones below.
    const int fullL = litPixels(s, t, 5, 5, left);
    const int fullR = litPixels(s, t, 5, 5, right);
    const auto withAppear = [&s](int appear) {
        SubtitleStyle changed = s;
        changed.appear = appear;
        return changed;
    };
    runChecks(failures,
              {
                  {QStringLiteral("a soft-wipe subtitle is whole once in, and not there at its start (%1, %2)"),
                   [&](QString &label) {
                       label = label.arg(fullL).arg(fullR);
                       return fullL > 50 && fullR > 50 && litPixels(s, t, 0, 5, whole) == 0;
                   }},
                  {QStringLiteral("a soft edge sweeps across the words from the left (%1/%2, %3/%4)"),
                   [&](QString &label) {
                       // A fifth of the way in, the left half must already have over a third of
                       // its full count and the right half still less than a third.
                       const int l = litPixels(s, t, 0.2, 5, left);
                       const int r = litPixels(s, t, 0.2, 5, right);
                       label = label.arg(l).arg(fullL).arg(r).arg(fullR);
                       return l > fullL / 3 && r < fullR / 3;
                   }},
                  {QStringLiteral("and takes them away from the left at the end (%1, %2)"),
                   [&](QString &label) {
                       // With 0.4 s left of the one second, 60% of the way out, the left half must
                       // be nearly gone while the right one still shows. This tells a wipe from a
                       // fade, which would dim both alike.
                       const int l = litPixels(s, t, 5, 0.4, left);
                       const int r = litPixels(s, t, 5, 0.4, right);
                       label = label.arg(l).arg(r);
                       return l < fullL / 3 && r > fullR / 3 && litPixels(s, t, 5, 0, whole) == 0;
                   }},
                  {QStringLiteral("line after line"),
                   [&](QString &) {
                       const QString t2 = t + QLatin1Char('\n') + t;
                       // Halfway through, the upper line has to be well ahead of the lower one.
                       // The second condition proves that the lower line does appear in the end,
                       // so the first cannot pass merely because it is never drawn.
                       return litPixels(s, t2, 0.5, 5, top) > 2 * litPixels(s, t2, 0.5, 5, bottom)
                           && litPixels(s, t2, 5, 5, bottom) > 50;
                   }},
                  {QStringLiteral("word by word: the first word first"),
                   [&](QString &) {
                       const SubtitleStyle s3 = withAppear(3);
                       const QString t3 = QStringLiteral("WWWW WWWW WWWW");
                       // At 0.4 s the right half must be completely dark, not just weaker as in
                       // the soft wipe. The last condition shows that words do reach it later.
                       return litPixels(s3, t3, 0.4, 5, left) > 20 && litPixels(s3, t3, 0.4, 5, right) == 0
                           && litPixels(s3, t3, 5, 5, right) > 20;
                   }},
                  {QStringLiteral("a fade in and out"),
                   [&](QString &) {
                       const SubtitleStyle s1 = withAppear(1);
                       // Once faded in, the count must equal the soft wipe's exactly, since the
                       // letters are the same.
                       return litPixels(s1, t, 0, 5, whole) == 0 && litPixels(s1, t, 5, 5, left) == fullL;
                   }},
                  {QStringLiteral("at once, or with no time, the subtitle is whole"),
                   [&](QString &) {
                       // Covers two cases: a style that appears at once is whole even at time 0,
                       // and negative times switch the effect off even for the soft wipe.
                       return litPixels(withAppear(0), t, 0, 0, left) == fullL
                           && litPixels(s, t, -1, -1, left) == fullL;
                   }},
                  {QStringLiteral("how subtitles appear is kept with the project"),
                   [&](QString &) {
                       Project kept;
                       SubtitleTrack track;
                       track.id = 1;
                       track.language = QStringLiteral("hy");
                       track.style = s;
                       kept.subtitles.append(track);
                       Project back;
                       QString error;
                       // Compares with the 2 and 1000 set in testStyle, so the two have to change
                       // together.
                       return readProjectDocument(kept.writeDocument(), back, error) && back.subtitles.size() == 1
                           && back.subtitles[0].style.appear == 2 && back.subtitles[0].style.appearMs == 1000;
                   }},
                  {QStringLiteral("four ways to appear"),
                   [&](QString &) {
                       // The order matters as much as the names: the position in this list is the
                       // number held in the style's appear field and kept in project files.
                       return subtitleAppearanceName()
                           == QStringList{QStringLiteral("At once"), QStringLiteral("Fade"),
                                          QStringLiteral("Soft wipe"), QStringLiteral("Word by word")};
                   }},
              });

    printLine(failures == 0 ? QStringLiteral("all passed") : QStringLiteral("%1 failed").arg(failures));
    return failures == 0 ? 0 : 1;
}

} // namespace editor
