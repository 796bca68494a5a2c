/*
 * Small films, sounds and stills are generated in a temporary folder, placed in a Project, and
 * handed to checkQuality, whose findings are then compared by kind, frame span, severity and text.
 * Most tests plant one defect at a known frame, so the expected span follows from the recipe.
 * ofKind and spans reduce a report to short strings that can be compared in one step. The last
 * test runs ffmpeg's own detectors over the same material and asks that both agree within a small
 * tolerance. When ffmpeg is not found, initTestCase skips the whole run.
 */
#include "editor/quality/qualitycheck.h"

#include "editor/render/mediareader.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

using namespace editor;
using namespace testsupport;

namespace {

// At 25 fps this gives 48000 / 25 = 1920 samples per channel in a frame, the figure the tests
// below use to turn a frame number into a sample position.
constexpr int kRate = 48000;

// Has the 160x90 size that film() declares, so it can stand in for any greyMoving frame. A new
// QImage holds undefined pixels, hence the fill.
QImage blackPicture()
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The light block moves 7 pixels a frame and the dark one 5, so neighbouring frames differ. The
// modulo keeps both inside the picture: the light one starts at 133 at most, the dark one at 140.
// The pair of positions comes round again after 140 frames, which is far from adjacent.
QImage greyMoving(int frame)
{
    // Moving but inside the composite gamut, never near black.
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.fillRect(QRect((frame * 7) % 140, 20, 20, 50), QColor(220, 220, 220));
    p.fillRect(QRect(140 - (frame * 5) % 140, 10, 14, 30), QColor(60, 60, 60));
    return image;
}

// A film of greyMoving frames in which `painter` may replace frames.
QString film(const QString &path, int frames, std::function<QImage(int)> painter, int fps = 25)
{
    VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.fps = fps;
    spec.frames = frames;
    spec.painter = std::move(painter);
    // An empty string stands for failure, so callers test the path before they build a project on
    // it.
    return makeVideo(path, spec) ? path : QString();
}

// 16-bit stereo PCM at 48 kHz from interleaved floats.
bool writeWav(const QString &path, const std::vector<float> &interleaved)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Two bytes for each value, left and right counted separately.
    const quint32 data = quint32(interleaved.size() * 2);
    QByteArray h(44, '\0');
    memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 + data - 8 = data + 36.
    qToLittleEndian<quint32>(data + 36, h.data() + 4);
    memcpy(h.data() + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h.data() + 16);
    qToLittleEndian<quint16>(1, h.data() + 20);
    qToLittleEndian<quint16>(2, h.data() + 22);
    qToLittleEndian<quint32>(kRate, h.data() + 24);
    // Bytes per second: two channels of two bytes each make 4 bytes per sample pair, the block
    // size written further down.
    qToLittleEndian<quint32>(kRate * 4, h.data() + 28);
    qToLittleEndian<quint16>(4, h.data() + 32);
    qToLittleEndian<quint16>(16, h.data() + 34);
    memcpy(h.data() + 36, "data", 4);
    qToLittleEndian<quint32>(data, h.data() + 40);
    f.write(h);
    QByteArray body(int(data), '\0');
    // Clamping comes before scaling because a value beyond 1.0 would not fit in 16 bits. 1.0
    // becomes 32767, the full scale that the clipping tests rely on.
    for (size_t i = 0; i < interleaved.size(); ++i)
        qToLittleEndian<qint16>(qint16(std::lround(std::clamp(interleaved[i], -1.0f, 1.0f) * 32767)),
                                body.data() + 2 * i);
    f.write(body);
    return true;
}

// A quiet sine (about -30 dBFS) of the given seconds, stereo.
std::vector<float> quietTone(double seconds, float amplitude = 0.05f)
{
    // One second takes 96000 values, as both channels are interleaved. Code that plants bursts or
    // silence in the result must double its sample offsets for the same reason.
    std::vector<float> s(size_t(seconds * kRate) * 2);
    for (size_t i = 0; i < s.size() / 2; ++i)
        s[2 * i] = s[2 * i + 1] = amplitude * float(std::sin(2 * M_PI * 440.0 * double(i) / kRate));
    return s;
}

// The returned id is what put() takes to place the file on a track, and one id may be placed
// several times.
int32_t addMediaFile(Project &p, const QString &path)
{
    return p.addMedia(mediaFromInfo(path, openMediaFile(path)));
}

// Keeps the order of the report, so index 0 is the first finding of that kind in the report.
QList<QcFinding> ofKind(const QcReport &r, int kind)
{
    QList<QcFinding> out;
    for (const QcFinding &f : r.findings)
        if (f.kind == kind)
            out << f;
    return out;
}

// The end is exclusive: 13 frames from frame 10 read "10-23". No findings give an empty string,
// which the data rows use to say that nothing is expected.
QString spans(const QList<QcFinding> &findings)
{
    QStringList out;
    for (const QcFinding &f : findings)
        out << QStringLiteral("%1-%2").arg(f.start).arg(f.end);
    return out.join(QLatin1Char(' '));
}

// Turns off the sound checks and leaves the other settings at their defaults.
QcSettings pictureOnly()
{
    QcSettings s;
    s.sound = false;
    return s;
}

QcSettings soundOnly()
{
    QcSettings s;
    s.picture = false;
    return s;
}

// An empty result is read as "not installed" by initTestCase.
QString ffmpeg()
{
    return findProgram(QStringLiteral("ffmpeg"));
}

// ffmpeg with its messages kept for the log readers below.
bool runFfmpegLogged(const QStringList &args, QString *log = nullptr)
{
    QProcess p;
    p.start(ffmpeg(), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-y")} + args);
    // Also false when the program could not be started. In either case the log stays as the caller
    // passed it.
    if (!p.waitForFinished(120000))
        return false;
    // Filled before the exit code is judged, so a failed run still hands over its messages. ffmpeg
    // writes these to standard error.
    if (log)
        *log = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Frame numbers of every "name: seconds" in a log, at 25 fps.
QList<qint64> loggedFrames(const QString &log, const QString &name)
{
    // Rounding absorbs the decimals of the log: "freeze_start: 4.52" gives 4.52 * 25 = 113. The
    // optional space in the pattern accepts both "name:2" and "name: 2".
    QList<qint64> out;
    const QRegularExpression re(name + QStringLiteral(":\\s*([0-9.]+)"));
    for (auto it = re.globalMatch(log); it.hasNext();)
        out << std::llround(it.next().captured(1).toDouble() * 25);
    return out;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and the suffix _data; slots
// without one run once.
class TestQualityCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void black_data();
    void black();
    void frozen_data();
    void frozen();
    void clipping_data();
    void clipping();
    void colourSpaces_data();
    void colourSpaces();
    void sourceFiles();
    void gapsNoSoundAndStop();
    void againstPeers();

private:
    // Shared by all tests of a run and deleted with the object. File names therefore differ
    // between tests and, through the row's count or tag, between rows.
    QTemporaryDir m_dir;
};

// A skip at this point makes Qt Test skip all the test functions, not just this one.
void TestQualityCheck::initTestCase()
{
    if (ffmpeg().isEmpty())
        QSKIP("ffmpeg is not installed");
}

void TestQualityCheck::black_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // lround(25 * 0.5) = 13 frames are the shortest run reported.
    QTest::newRow("12 frames are not reported") << 12 << QString();
    // 13 / 25 = 0.52 s, shown with one decimal.
    QTest::newRow("13 frames are half a second") << 13 << QStringLiteral("10-23 0.5 s of black");
}

// The black run starts at frame 10 of 40, so movement surrounds it on both sides and the reported
// span shows both edges.
void TestQualityCheck::black()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    const QString path = film(m_dir.filePath(QStringLiteral("black%1.mp4").arg(count)), 40,
                              [count](int i) { return i >= 10 && i < 10 + count ? blackPicture() : greyMoving(i); });
    QVERIFY(!path.isEmpty());
    const QcReport r = checkQuality(filmProject(path, QSize(160, 90), 40, false), pictureOnly(), {});
    QVERIFY(r.complete);
    const QList<QcFinding> black = ofKind(r, 0);
    // Span and text are folded into one string so that a row without findings compares as empty
    // and black[0] is not touched.
    QCOMPARE(black.isEmpty() ? QString() : spans(black) + QLatin1Char(' ') + black[0].text, expected);
    if (!black.isEmpty()) {
        QCOMPARE(black[0].severity, 1);
        QVERIFY(!black[0].thumbnail.isNull());
        QVERIFY(black[0].thumbnail.width() <= 160 && black[0].thumbnail.height() <= 90);
    }
    // Black frames are identical too, but 13 of them fall well short of the two seconds a frozen
    // run needs.
    QVERIFY(ofKind(r, 1).isEmpty());
}

void TestQualityCheck::frozen_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // At 25 fps and 2 s a frozen run needs 50 frames counting the one before it.
    QTest::newRow("48 identical frames") << 48 << QString();
    // Frames 10 to 58 show the same picture, and 49 / 25 = 1.96 s is printed as 2.0. One frame
    // fewer must give no finding.
    QTest::newRow("49 identical frames") << 49 << QStringLiteral("10-59 2.0 s without movement in moving footage");
}

void TestQualityCheck::frozen()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    // Frame 10 is its own ordinary picture and the following ones repeat it, so the hold begins at
    // 10 and ends where movement resumes, at 10 + count.
    const QString path = film(m_dir.filePath(QStringLiteral("frozen%1.mp4").arg(count)), 80,
                              [count](int i) { return greyMoving(i >= 10 && i < 10 + count ? 10 : i); });
    QVERIFY(!path.isEmpty());
    const QcReport r = checkQuality(filmProject(path, QSize(160, 90), 80, false), pictureOnly(), {});
    const QList<QcFinding> frozen = ofKind(r, 1);
    QCOMPARE(frozen.isEmpty() ? QString() : spans(frozen) + QLatin1Char(' ') + frozen[0].text, expected);
    if (!frozen.isEmpty())
        QCOMPARE(frozen[0].severity, 1);
}

// Bursts 13 frames apart merge into one finding whose value adds them up (4 + 4 = 8), while 14
// apart stay separate. The last two rows pin the shortest burst that counts, three values at full
// scale.
void TestQualityCheck::clipping_data()
{
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<int>("values");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<double>>("counts");
    QTest::newRow("100 and 113 are one run")
        << QList<int>{100, 113} << 4 << QStringLiteral("100-114") << QList<double>{8};
    QTest::newRow("100 and 114 are two") << QList<int>{100, 114} << 4 << QStringLiteral("100-101 114-115")
                                         << QList<double>{4, 4};
    QTest::newRow("three values are three samples")
        << QList<int>{20} << 3 << QStringLiteral("20-21") << QList<double>{3};
    QTest::newRow("two values are not clipping") << QList<int>{20} << 2 << QString() << QList<double>{};
}

void TestQualityCheck::clipping()
{
    QFETCH(QList<int>, frames);
    QFETCH(int, values);
    QFETCH(QString, expected);
    QFETCH(QList<double>, counts);
    std::vector<float> sound = quietTone(6);
    for (int frame : frames) {
        // Skips whole frames of 1920 pairs, then 100 values more, so the burst lies well inside
        // its frame: frame 20 gives 76900. The index is even, so three values are left, right,
        // left, and the expected count of 3 shows that channels are counted separately.
        const size_t at = size_t(frame) * 1920 * 2 + 100;
        for (int k = 0; k < values; ++k)
            sound[at + size_t(k)] = 1.0f;
    }
    const QString wav = m_dir.filePath(QStringLiteral("clip%1.wav").arg(QTest::currentDataTag()));
    QVERIFY(writeWav(wav, sound));
    Project p;
    // 150 frames at 25 fps are the 6 s of tone made above.
    put(p, addMediaFile(p, wav), A1, 0, 150);
    const QcReport r = checkQuality(p, soundOnly(), {});
    const QList<QcFinding> clipped = ofKind(r, 3);
    QCOMPARE(spans(clipped), expected);
    QList<double> got;
    for (const QcFinding &f : clipped)
        got << f.value;
    QCOMPARE(got, counts);
    if (!clipped.isEmpty()) {
        QCOMPARE(clipped[0].severity, 2);
        QCOMPARE(clipped[0].text, QStringLiteral("%1 clipped samples (at full scale)").arg(counts[0]));
        // The true peak is found at the first burst.
        const QList<QcFinding> peak = ofKind(r, 6);
        QCOMPARE(peak.size(), 1);
        QCOMPARE(peak[0].start, qint64(frames[0]));
        // A peak is a point, not a stretch, so its start and end are equal.
        QCOMPARE(peak[0].end, peak[0].start);
    }
    // The tone is quiet, yet it must not be taken for silence.
    QVERIFY(ofKind(r, 4).isEmpty());
}

// The tags go to ffmpeg as they are. "probed" is the text ffprobe must print for the file, and
// "expected" is what colourSpaceText must return, which is empty for an untagged file.
void TestQualityCheck::colourSpaces_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("probed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("hdr");
    QTest::addColumn<bool>("bt601");
    QTest::addColumn<bool>("full");
    const QString p = QStringLiteral("-color_primaries"), t = QStringLiteral("-color_trc"),
                  m = QStringLiteral("-colorspace"), r = QStringLiteral("-color_range");
    QTest::newRow("PQ") << QStringList{p, "bt2020", t, "smpte2084", m, "bt2020nc"} << "color_transfer=smpte2084"
                        << "BT.2020 PQ (HDR), yuv420p" << true << false << false;
    QTest::newRow("HLG") << QStringList{p, "bt2020", t, "arib-std-b67", m, "bt2020nc"} << "color_transfer=arib-std-b67"
                         << "BT.2020 HLG (HDR), yuv420p" << true << false << false;
    QTest::newRow("BT.2020 SDR") << QStringList{p, "bt2020", t, "bt2020-10", m, "bt2020nc"} << "color_primaries=bt2020"
                                 << "BT.2020, yuv420p" << false << false << false;
    QTest::newRow("BT.601") << QStringList{p, "smpte170m", t, "smpte170m", m, "smpte170m"} << "color_space=smpte170m"
                            << "BT.601, yuv420p" << false << true << false;
    QTest::newRow("BT.709 full range") << QStringList{p, "bt709", t, "bt709", m, "bt709", r, "pc"} << "color_range=pc"
                                       << "BT.709, full range, yuvj420p" << false << false << true;
    QTest::newRow("untagged") << QStringList{} << "color_space=unknown"
                              << "" << false << false << false;
}

void TestQualityCheck::colourSpaces()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, probed);
    QFETCH(QString, expected);
    QFETCH(bool, hdr);
    QFETCH(bool, bt601);
    QFETCH(bool, full);
    const QString path = m_dir.filePath(QStringLiteral("space-%1.mkv").arg(QTest::currentDataTag()).replace(' ', '_'));
    // Full range also needs the yuvj420p pixel format, and the row is recognised by its "pc" tag.
    const bool pc = tags.contains(QStringLiteral("pc"));
    QVERIFY(runFfmpegLogged(QStringList{"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.2", "-c:v", "libx264",
                                  "-pix_fmt", pc ? "yuvj420p" : "yuv420p"}
                      + tags + QStringList{path}));
    QProcess probe;
    probe.start(findProgram(QStringLiteral("ffprobe")),
                {"-v", "error", "-select_streams", "v:0", "-show_streams", path});
    QVERIFY(probe.waitForFinished(30000));
    // Confirms that the file really carries the tag before colourSpaceText is judged on it.
    QVERIFY2(QString::fromUtf8(probe.readAllStandardOutput()).contains(probed), qPrintable(probed));
    // All three start as true, so a flag that the call leaves unwritten shows up in the rows that
    // expect false.
    bool isHdr = true, is601 = true, isFull = true;
    QCOMPARE(colourSpaceText(path, &isHdr, &is601, &isFull), expected);
    QCOMPARE(isHdr, hdr);
    QCOMPARE(is601, bt601);
    QCOMPARE(isFull, full);
    // The flags are optional; the text must be the same without them.
    QCOMPARE(colourSpaceText(path), expected);
}

void TestQualityCheck::sourceFiles()
{
    const QString hdr = m_dir.filePath(QStringLiteral("hdr.mkv")), sd = m_dir.filePath(QStringLiteral("sd.mkv")),
                  ntsc = m_dir.filePath(QStringLiteral("ntsc.mkv")), fifty = m_dir.filePath(QStringLiteral("50.mkv"));
    QVERIFY(runFfmpegLogged({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30:duration=0.5", "-c:v", "libx264", "-pix_fmt",
                       "yuv420p", "-color_primaries", "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc",
                       hdr}));
    QVERIFY(runFfmpegLogged({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30:duration=0.5", "-c:v", "libx264", "-colorspace",
                       "smpte170m", sd}));
    QVERIFY(
        runFfmpegLogged({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30000/1001:duration=0.5", "-c:v", "libx264", ntsc}));
    // This file runs at 60 fps, exactly twice the sequence rate, and no frame rate finding is
    // expected for it.
    QVERIFY(runFfmpegLogged({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=60:duration=0.5", "-c:v", "libx264", fifty}));
    Project p;
    p.fps = 30;
    p.size = QSize(64, 36);
    put(p, addMediaFile(p, hdr), V1, 0, 10);
    put(p, addMediaFile(p, sd), V1, 10, 10);
    put(p, addMediaFile(p, ntsc), V1, 20, 10);
    put(p, addMediaFile(p, fifty), V1, 30, 10);
    // No file is created at this path, so the entry is filled in by hand instead of through
    // addMediaFile. Its clip lies over frames 35 to 40, within the length of V1, and leaves the
    // edit at 40 frames.
    Media gone;
    gone.path = m_dir.filePath(QStringLiteral("gone/take.mov"));
    gone.hasVideo = true;
    put(p, p.addMedia(gone), V2, 35, 5);
    const QcReport r = checkQuality(p, pictureOnly(), {});
    // Kinds from 8 up are the ones about source files here: 8 for a missing file, 9 for frame
    // rate, 10 for colour space. Each is expected at the start of its clip.
    QStringList got;
    for (const QcFinding &f : r.findings)
        if (f.kind >= 8)
            got << QStringLiteral("%1/%2@%3 %4").arg(f.kind).arg(f.severity).arg(f.start).arg(f.text);
    QCOMPARE(got,
             (QStringList{
                 QStringLiteral("10/1@0 hdr.mkv is HDR (BT.2020 PQ (HDR), yuv420p) in a Rec.709 SDR edit: it "
                                "will look flat and washed out unless it is graded"),
                 QStringLiteral("10/0@10 sd.mkv is BT.601 (standard definition colours): converted to Rec.709"),
                 QStringLiteral("9/0@20 ntsc.mkv is 29.97 fps in a 30 fps sequence: frames are repeated or "
                                "skipped"),
                 QStringLiteral("8/2@35 take.mov is not where it was: %1").arg(QDir::toNativeSeparators(gone.path)),
             }));
    // The value carries the fractional rate, while the text rounds it to 29.97.
    QCOMPARE(ofKind(r, 9)[0].value, 30000.0 / 1001.0);
    // The two files made without colour tags add no entry.
    QCOMPARE(r.colourSpaces.size(), 2);
    QCOMPARE(r.colourSpaces[0], QStringLiteral("hdr.mkv: BT.2020 PQ (HDR), yuv420p"));
    QVERIFY(r.colourSpaces[1].startsWith(QStringLiteral("sd.mkv: BT.601")));
    QCOMPARE(r.fps, 30);
    QCOMPARE(r.frames, 40);
    QCOMPARE(r.size, QSize(64, 36));
    QVERIFY(r.startedAt.isValid());
}

void TestQualityCheck::gapsNoSoundAndStop()
{
    const QString still = m_dir.filePath(QStringLiteral("card.png"));
    QVERIFY(makePicture(still, greyMoving(3)));
    Project p;
    const int32_t card = addMediaFile(p, still);
    put(p, card, V1, 0, 25);
    put(p, card, V1, 50, 60);
    // A disabled clip over part of the gap must not shorten it: frames 25 to 50 are still reported
    // as empty.
    const int32_t hidden = put(p, card, V2, 25, 10);
    p.clip(hidden)->enabled = false;
    QcReport r = checkQuality(p, QcSettings(), {});
    QVERIFY(r.complete);
    // These are the figures of a report for an edit without sound.
    QCOMPARE(r.loudness, -70.0);
    QCOMPARE(r.truePeak, -100.0);
    QStringList got;
    for (const QcFinding &f : r.findings)
        got << QStringLiteral("%1:%2-%3 %4").arg(f.kind).arg(f.start).arg(f.end).arg(f.text);
    // The gap renders black; the card stands still, a still picture.
    QCOMPARE(got,
             (QStringList{
                 QStringLiteral("4:0-110 The edit has no sound"),
                 QStringLiteral("7:25-50 Nothing on the picture tracks for 1.0 s: black on air"),
                 QStringLiteral("0:25-50 1.0 s of black"),
                 QStringLiteral("1:50-110 2.4 s without movement (a still picture or graphic)"),
             }));
    // A card that stands still is only a note, whereas frozen moving footage is a warning. The
    // first card lasts 1 s, too short to be reported.
    QCOMPARE(r.findings[3].severity, 0);

    QList<double> asked;
    // The callback receives the progress and stops the check by returning false, here on its third
    // call. The expected values show a call every 5 of the 110 frames.
    r = checkQuality(p, QcSettings(), [&](double f) {
        asked << f;
        return asked.size() < 3;
    });
    QVERIFY(!r.complete);
    QCOMPARE(asked, (QList<double>{0.0, 5.0 / 110, 10.0 / 110}));
    // The gap at frame 25 is reported although the check stopped at 10 of 110, and the black and
    // still findings are absent.
    QCOMPARE(r.findings.size(), 1);
    QCOMPARE(r.findings[0].kind, 7);
    QCOMPARE(r.loudness, -70.0);

    asked.clear();
    // The comma expression records the progress and then returns true to go on. An edit of no
    // frames must report 1.0 once and still count as complete.
    r = checkQuality(Project(), QcSettings(), [&](double f) { return asked << f, true; });
    QVERIFY(r.complete);
    QCOMPARE(asked, QList<double>{1.0});
    QCOMPARE(r.findings.size(), 1);
    QCOMPARE(r.findings[0].text, QStringLiteral("The edit has no sound"));
}

void TestQualityCheck::againstPeers()
{
    // Film: moving, 13 black frames at 50, moving, 75 frozen frames at 113, moving to 250.
    const QString movie = film(m_dir.filePath(QStringLiteral("peers.mp4")), 250, [](int i) {
        if (i >= 50 && i < 63)
            return blackPicture();
        return greyMoving(i >= 113 && i < 188 ? 113 : i);
    });
    QVERIFY(!movie.isEmpty());
    // Sound for the whole edit (14 s): loud, silent from 4 s to 7 s, bursts at full scale.
    std::vector<float> sound = quietTone(14, 0.5f);
    // 4 s to 7 s is frames 100 to 175, so the bursts at frames 30 and 200 fall into the tone and
    // not into the silence.
    std::fill(sound.begin() + 4 * kRate * 2, sound.begin() + 7 * kRate * 2, 0.0f);
    for (int frame : {30, 200})
        std::fill_n(sound.begin() + frame * 1920 * 2, 400, 1.0f);
    const QString wav = m_dir.filePath(QStringLiteral("peers.wav"));
    QVERIFY(writeWav(wav, sound));
    const QString still = m_dir.filePath(QStringLiteral("peers.png"));
    QVERIFY(makePicture(still, greyMoving(5)));

    Project p;
    p.size = QSize(160, 90);
    // Frames 250 to 275 of V1 stay empty, while the sound runs through all 350 frames, which are
    // 14 s.
    put(p, addMediaFile(p, movie), V1, 0, 250);
    put(p, addMediaFile(p, still), V1, 275, 75);
    put(p, addMediaFile(p, wav), A1, 0, 350);
    const QcReport r = checkQuality(p, QcSettings(), {});
    QVERIFY(r.complete);

    QString log;
    // The durations match the limits of our own checks, half a second for black and two seconds
    // for a freeze. ffmpeg sees just the movie, so the gap and the still picture have no
    // counterpart in its log.
    QVERIFY(runFfmpegLogged({"-i", movie, "-vf", "blackdetect=d=0.5:pic_th=0.98:pix_th=0.10,freezedetect=n=-60dB:d=2", "-f",
                       "null", "-"},
                      &log));
    // All starts are followed by all ends, so a single run gives exactly two numbers, start and
    // end.
    const QList<qint64> blackPeer =
        loggedFrames(log, QStringLiteral("black_start")) + loggedFrames(log, QStringLiteral("black_end"));
    const QList<qint64> freezePeer =
        loggedFrames(log, QStringLiteral("freeze_start")) + loggedFrames(log, QStringLiteral("freeze_end"));
    QVERIFY(runFfmpegLogged({"-i", wav, "-af", "silencedetect=n=-60dB:d=2,ebur128", "-f", "null", "-"}, &log));
    const QList<qint64> silencePeer =
        loggedFrames(log, QStringLiteral("silence_start")) + loggedFrames(log, QStringLiteral("silence_end"));
    static const QRegularExpression integrated(QStringLiteral("I:\\s*(-?[0-9.]+) LUFS"));
    QRegularExpressionMatch last;
    // ebur128 logs a running value as it goes, and the last match is the one from its closing
    // summary.
    for (auto it = integrated.globalMatch(log); it.hasNext();)
        last = it.next();
    QVERIFY(last.hasMatch());
    const double peerLufs = last.captured(1).toDouble();

    // Compares our first finding with a peer that found exactly one run, allowing one frame of
    // difference at either end.
    auto near = [](const QList<QcFinding> &ours, const QList<qint64> &peer) {
        if (ours.isEmpty() || peer.size() != 2)
            return false;
        return std::abs(ours[0].start - peer[0]) <= 1 && std::abs(ours[0].end - peer[1]) <= 1;
    };
    const QList<QcFinding> black = ofKind(r, 0);
    QCOMPARE(blackPeer, (QList<qint64>{50, 63}));
    QVERIFY2(near(black, blackPeer), qPrintable(spans(black)));
    // The gap is black on air too.
    QCOMPARE(spans(black), QStringLiteral("50-63 250-275"));
    const QList<QcFinding> frozen = ofKind(r, 1);
    QVERIFY2(near(frozen, freezePeer), qPrintable(spans(frozen) + QStringLiteral(" / %1").arg(freezePeer.size())));
    // The frozen stretch of the movie comes first as a warning, then the still picture as a note.
    QCOMPARE(frozen.size(), 2);
    QCOMPARE(frozen[0].severity, 1);
    QCOMPARE(frozen[1].severity, 0);
    QCOMPARE(frozen[1].start, 275);
    QCOMPARE(frozen[1].end, 350);
    const QList<QcFinding> silence = ofKind(r, 4);
    QVERIFY2(near(silence, silencePeer), qPrintable(spans(silence)));
    QCOMPARE(spans(ofKind(r, 7)), QStringLiteral("250-275"));
    QCOMPARE(spans(ofKind(r, 3)), QStringLiteral("30-31 200-201"));
    QVERIFY2(std::abs(r.loudness - peerLufs) <= 0.3,
             qPrintable(QStringLiteral("%1 / %2").arg(r.loudness).arg(peerLufs)));
    // Integrated loudness belongs to the edit as a whole, so its finding covers every frame.
    const QList<QcFinding> loud = ofKind(r, 5);
    QCOMPARE(loud.size(), 1);
    QCOMPARE(spans(loud), QStringLiteral("0-350"));
    QVERIFY(loud[0].text.endsWith(QStringLiteral("LUFS integrated; the target is -23 LUFS ±1 (the mixer can "
                                                 "normalise it)")));
    // Findings of all kinds are merged in order of their start; equal starts are allowed.
    for (qsizetype k = 1; k < r.findings.size(); ++k)
        QVERIFY(r.findings[k - 1].start <= r.findings[k].start);
}

QTEST_GUILESS_MAIN(TestQualityCheck)
#include "tst_qualitycheck.moc"
