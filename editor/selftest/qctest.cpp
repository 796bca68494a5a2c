/*
 * Lays clips with known faults on a 25 fps timeline, runs checkQuality over it once and tests
 * whether the findings fall where the faults were put. Small helpers make the pictures and the
 * sound, add them to the project and search the report by kind and frame. Most checks are closures
 * over that one report, so the timeline, the settings and the frame numbers asked for have to
 * change together. The checks run in list order, and the page that one of them makes is saved
 * right after it.
 */
#include "editor/selftest/qctest.h"

#include "editor/app/batchmodes.h"
#include "editor/effects/gradegamut.h"
#include "editor/quality/qualitycheck.h"
#include "editor/quality/qualityreport.h"
#include "editor/render/mediareader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kFps = 25;
constexpr int kSquareFrames = 144000; // 3 s at 48 kHz
constexpr int kHalfPeriod = 24;       // 1000 Hz

QString saveColourPicture(const QDir &dir, const QString &name, QRgb colour)
{
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = dir.filePath(name);
    picture.save(path);
    return path;
}

// Builds a 16-bit stereo PCM WAV by hand: a 44-byte header, then 4 bytes a frame, two for each
// channel. With 144000 frames the data chunk is 576000 bytes, and the RIFF size, which leaves out
// the first 8 bytes of the file, is 576036.
QString writeSquareWave(const QDir &dir)
{
    QByteArray bytes(44 + 4 * kSquareFrames, '\0');
    char *d = bytes.data();
    const auto u32 = [d](int at, quint32 v) { qToLittleEndian(v, d + at); };
    const auto u16 = [d](int at, quint16 v) { qToLittleEndian(v, d + at); };
    memcpy(d, "RIFF", 4);
    u32(4, quint32(bytes.size() - 8));
    memcpy(d + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, 2);
    u32(24, 48000);
    // Bytes a second, 48000 frames of 4 bytes; it has to agree with the rate, channel and sample
    // width fields around it.
    u32(28, 192000);
    u16(32, 4);
    u16(34, 16);
    memcpy(d + 36, "data", 4);
    u32(40, quint32(4 * kSquareFrames));
    for (int i = 0; i < kSquareFrames; ++i) {
        // 24 frames at the lowest value and 24 at the highest make a period of 48, so 1000 periods
        // a second. Using both ends of the 16-bit range is what the clipping, loudness and true
        // peak checks rely on.
        const qint16 v = (i / kHalfPeriod) % 2 == 0 ? qint16(-32768) : qint16(32767);
        qToLittleEndian(v, d + 44 + 4 * i);
        qToLittleEndian(v, d + 46 + 4 * i);
    }
    const QString path = dir.filePath(QStringLiteral("square.wav"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

int32_t addMediaFile(Project &project, const QString &path)
{
    const MediaInfo info = openMediaFile(path);
    Media m;
    m.path = path;
    m.hasVideo = info.hasVideo;
    m.hasAudio = info.hasAudio;
    m.still = info.still;
    m.durationUs = info.durationUs;
    m.size = info.size;
    m.fps = info.fps;
    return project.addMedia(m);
}

// The second test clip, when it names a file at another rate than the project's.
QString otherRateClip()
{
    const QString clip = qEnvironmentVariable("JORV_TEST_CLIP2");
    if (clip.isEmpty() || !QFileInfo(clip).isFile())
        return {};
    // A rate within 0.01 of the project's counts as the same: 25.005 gives an empty string, 29.97
    // gives the path.
    return std::abs(openMediaFile(clip).fps - kFps) > 0.01 ? clip : QString();
}

bool covers(const QcFinding &f, int64_t frame)
{
    return f.start <= frame && frame < std::max(f.end, f.start + 1);
}

bool anyCovering(const QcReport &r, int kind, int64_t frame)
{
    return std::any_of(r.findings.begin(), r.findings.end(),
                       [&](const QcFinding &f) { return f.kind == kind && covers(f, frame); });
}

// The result points into the report's own list, so it is good only while that report lives
// unchanged; null when nothing matches.
const QcFinding *firstCovering(const QcReport &r, int kind, int64_t frame)
{
    for (const QcFinding &f : r.findings) {
        if (f.kind == kind && covers(f, frame))
            return &f;
    }
    return nullptr;
}

bool anyOfKind(const QcReport &r, int kind)
{
    return std::any_of(r.findings.begin(), r.findings.end(), [kind](const QcFinding &f) { return f.kind == kind; });
}

struct QcCheck
{
    QString label;
    std::function<bool()> passes;
};

} // namespace

int qcTest(const QString &folder, const std::function<void(Project &)> &adjust)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QString black = saveColourPicture(dir, QStringLiteral("black.png"), qRgb(0, 0, 0));
    const QString yellow = saveColourPicture(dir, QStringLiteral("yellow.png"), qRgb(255, 255, 0));
    const QString grey = saveColourPicture(dir, QStringLiteral("grey.png"), qRgb(120, 120, 120));
    const QString square = writeSquareWave(dir);

    Project project;
    project.fps = kFps;
    const int32_t v = project.trackIds(0).value(0);
    const int32_t a = project.trackIds(1).value(0);
    // Starts and lengths are in project frames. The clips lie end to end after a gap: nothing on
    // 0..10, black to 40, grey to 115, yellow to 140, grey to 215, the missing file to 240. The
    // checks below ask about frames inside these spans.
    const auto place = [&](int32_t media, int64_t start, int64_t length, int32_t video) {
        project.placeMedia(media, 0, length, start, video, a, false);
    };
    place(addMediaFile(project, black), 10, 30, v);
    place(addMediaFile(project, grey), 40, 75, v);
    place(addMediaFile(project, yellow), 115, 25, v);
    place(addMediaFile(project, grey), 140, 75, v);
    // Sound alone takes 0 as its video track and lies under the second grey still; its 3 s are
    // exactly 75 frames.
    place(addMediaFile(project, square), 140, 75, 0);
    // Described by hand, since there is no file to read the properties from.
    Media missing;
    missing.path = dir.filePath(QStringLiteral("not-here.mp4"));
    missing.hasVideo = true;
    missing.durationUs = 4000000;
    missing.fps = kFps;
    place(project.addMedia(missing), 215, 25, v);
    const QString otherRate = otherRateClip();
    if (!otherRate.isEmpty())
        place(addMediaFile(project, otherRate), 240, 25, v);
    if (adjust)
        adjust(project);

    QcSettings settings;
    settings.picture = true;
    settings.sound = true;
    settings.targetLufs = -23;
    settings.tolerance = 1;
    settings.truePeakCeiling = -1;
    settings.blackLevel = 0.06;
    // 12.5 frames at 25 fps, which the 30 black frames exceed. The 2 s for a frozen picture are 50
    // frames: the 75-frame grey stills exceed them, the black and yellow ones do not.
    settings.minBlackSeconds = 0.5;
    settings.minFrozenSeconds = 2;
    settings.gamutFraction = 0.005;
    settings.silenceDbfs = -60;
    settings.minSilenceSeconds = 2;
    bool forward = true;
    double last = 0;
    const QcReport r = checkQuality(project, settings, [&](double p) {
        // One step backwards leaves this false for good; the 1e-9 only forgives rounding.
        forward = forward && last <= p + 1e-9;
        last = p;
        return true;
    });
    for (const QcFinding &f : r.findings)
        printLine(
            QStringLiteral("     %1 %2..%3 %4").arg(qualityCheckName(f.kind)).arg(f.start).arg(f.end).arg(f.text));

    QString page;
    const QList<QcCheck> checks = {
        {QStringLiteral("the check runs to the end, its progress only goes forward"),
         [&] { return r.complete && forward && last > 0.99; }},
        {QStringLiteral("the empty start is a gap: black on air"), [&] { return anyCovering(r, 7, 5); }},
        {QStringLiteral("black frames found where the black picture is"),
         [&] {
             // The black picture lies on 10..40, so the finding may fall two frames short at
             // either end.
             const QcFinding *f = firstCovering(r, 0, 20);
             return f && f->start <= 12 && f->end >= 38;
         }},
        {QStringLiteral("a held still is noted, not blamed"),
         [&] {
             const QcFinding *f = firstCovering(r, 1, 80);
             return f && f->severity == 0;
         }},
        {QStringLiteral("full yellow is outside the broadcast range"), [&] { return anyCovering(r, 2, 125); }},
        {QStringLiteral("grey is not"), [&] { return !anyCovering(r, 2, 80); }},
        {QStringLiteral("the square wave at full scale clips"), [&] { return anyCovering(r, 3, 160); }},
        {QStringLiteral("and is far too loud for -23 LUFS"), [&] { return anyOfKind(r, 5) && r.loudness > -10; }},
        {QStringLiteral("its true peak is over -1 dBTP"), [&] { return anyOfKind(r, 6) && r.truePeak > -1; }},
        {QStringLiteral("a missing file is found"), [&] { return anyOfKind(r, 8); }},
        {QStringLiteral("a clip at another frame rate is noted"), [&] { return anyOfKind(r, 9); }},
        {QStringLiteral("the errors are counted"), [&] { return r.count(2) >= 4; }},
        {QStringLiteral("the report page has the verdict and pictures"),
         [&] {
             page = writeQualityReport(r);
             return page.contains(QLatin1String("<html")) && page.contains(QLatin1String("data:image/png;base64,"))
                 && page.contains(QLatin1String("JORV"));
         }},
        {QStringLiteral("grey and white are broadcast safe"),
         [] { return !outOfGamut(qRgb(128, 128, 128)) && !outOfGamut(qRgb(235, 235, 235)); }},
        {QStringLiteral("full yellow and cyan are not"),
         [] { return outOfGamut(qRgb(255, 255, 0)) && outOfGamut(qRgb(0, 255, 255)); }},
    };
    // Positions in the list above, counted from 0. A check added or removed before them shifts
    // both.
    constexpr int kRateCheck = 10;
    constexpr int kReportCheck = 12;
    int failures = 0;
    for (int i = 0; i < checks.size(); ++i) {
        // Without a clip at another rate there is nothing to note.
        if (i == kRateCheck && otherRate.isEmpty())
            continue;
        checkLine(failures, checks[i].passes(), checks[i].label);
        // The page is empty until this check has run, so it cannot be saved sooner. It is saved
        // even when the check failed.
        if (i == kReportCheck) {
            QFile report(dir.filePath(QStringLiteral("report.html")));
            if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
                report.write(page.toUtf8());
        }
    }
    printLine(failures == 0 ? QStringLiteral("qc: all ok") : QStringLiteral("qc: %1 failed").arg(failures));
    return failures == 0 ? 0 : 1;
}

} // namespace editor
