// The editor program's --render mode on projects written here.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "editor/render/mediareader.h"
#include "tests/support/firstdifference.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace editor;

// Each test starts the editor as its own process through run() and judges it by the printed line,
// the exit code and the picture it leaves in m_home. The short clip written by initTestCase serves
// several tests as m_project; the others write their own projects into the same folder, so file
// names must not clash unless the reuse is meant.
class TestRenderMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendersTheFrame_data();
    void rendersTheFrame();
    void failures_data();
    void failures();
    void remoteMediaIsNotFetched();
    void failedSaveKeepsTheOldFile();
    void motionGraphicAsPaintedOverBlack_data();
    void motionGraphicAsPaintedOverBlack();
    void stackedStillsHoldOneLayerAtATime();

private:
    using Run = testsupport::ProgramRun;
    Run run(const QStringList &args) { return testsupport::runProgram(QStringLiteral("JorvEditor"), args, m_home); }
    QString writeProject(const QString &name, const QString &mediaPath);
    QString writeStackedStills(int tracks);

    testsupport::TempDataDir m_home;
    QString m_project;
};

// Writes a project with one clip of 25 frames at 25 fps, so frames 0 to 24 show the media. The
// media file is described by hand and not opened here, which is why a path that leads nowhere can
// be given. Returns an empty string if the file cannot be opened.
QString TestRenderMode::writeProject(const QString &name, const QString &mediaPath)
{
    Project p;
    p.size = QSize(160, 90);
    p.fps = 25;
    Media m;
    m.path = mediaPath;
    m.hasVideo = true;
    m.size = QSize(160, 90);
    m.fps = 25;
    m.durationUs = 1000000;
    const int media = p.addMedia(m);
    Clip c;
    c.id = p.takeId();
    c.media = media;
    // constFirst() needs a list that is not empty: a new Project has to come with at least one
    // such track.
    c.track = p.trackIds(0).constFirst();
    c.length = 25;
    p.clips.append(c);
    const QString path = m_home.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(p.writeDocument());
    // The QFile closes as it goes out of scope, so the whole document is on disk before a caller
    // starts the program.
    return path;
}

namespace {

constexpr int kStackedTracks = 20;
// Both the project size and the size the pixel checks at the end are worked out from.
const QSize kHd(1920, 1080);

// Track t's still: 320 - 10t by 240 of one colour of its own, so that fitted
// to the frame's height each track is narrower than the one below, whose
// sides show beside it.
QSize stillSize(int track)
{
    // Fitting 240 rows to 1080 scales by 4.5, so track 0 becomes 1440 wide, track 1 1395, and each
    // further track loses 45 more. With 20 tracks the last still is 130 wide, 585 once fitted; at
    // 32 tracks the width would reach 10 and at 33 zero.
    return {320 - 10 * track, 240};
}

QRgb stillColour(int track)
{
    return QColor::fromHsv(track * 23 % 360, 220, 120 + track * 8).rgb();
}

} // namespace

// Saves the stills first and then a project that names them, bottom track first. The project's
// name carries the number of tracks, so the projects for 1 and for 20 lie side by side, while
// still-0.png is written again with the same contents. Any failed write gives an empty string.
QString TestRenderMode::writeStackedStills(int tracks)
{
    QList<QPair<QString, QSize>> stills;
    for (int t = 0; t < tracks; ++t) {
        stills.append({QStringLiteral("still-%1.png").arg(t), stillSize(t)});
        // RGB32 has no alpha, so a still hides whatever lies below it and only the sides of the
        // lower ones remain to be seen.
        QImage still(stillSize(t), QImage::Format_RGB32);
        still.fill(stillColour(t));
        if (!still.save(m_home.filePath(stills.constLast().first)))
            return {};
    }
    const QString path = m_home.filePath(QStringLiteral("stacked-%1.jorvedit").arg(tracks));
    QFile f(path);
    // write() gives -1 on an error and 0 for an empty document; both count as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(testsupport::stillsOnTracks(kHd, stills, 25).writeDocument()) <= 0)
        return {};
    return path;
}

// When a check fails here, Qt Test runs none of the test functions, so they may rely on m_project.
void TestRenderMode::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::VideoSpec shape;
    // The same 160 by 90 as the project, so the picture is not scaled on its way and the frame
    // number can be read back from it.
    shape.width = 160;
    shape.height = 90;
    QVERIFY(testsupport::makeVideo(m_home.filePath(QStringLiteral("ramp.mkv")), shape));
    // The media path is relative: it is read from the project's folder.
    m_project = writeProject(QStringLiteral("ramp.jorvedit"), QStringLiteral("ramp.mkv"));
    QVERIFY(!m_project.isEmpty());
}

// Without --at, or with a value that is no number, frame 0 is expected and the run still succeeds.
void TestRenderMode::rendersTheFrame_data()
{
    QTest::addColumn<QStringList>("at");
    QTest::addColumn<int>("frame");
    QTest::newRow("at 7") << QStringList {"--at", "7"} << 7;
    QTest::newRow("no at") << QStringList {} << 0;
    QTest::newRow("not a number") << QStringList {"--at", "seven"} << 0;
    QTest::newRow("render wins over export") << QStringList {"--at", "3", "--export", "x.mp4"} << 3;
}

void TestRenderMode::rendersTheFrame()
{
    QFETCH(QStringList, at);
    QFETCH(int, frame);
    const QString out = m_home.filePath(QStringLiteral("frame-%1.png").arg(frame));
    // Two rows write frame-0.png. Removing it first means the picture checked below comes from
    // this run and not from the row before.
    QFile::remove(out);
    const Run r = run(QStringList {QStringLiteral("--render"), out} + at + QStringList {m_project});
    // The output is compared whole, so one extra line in it fails the test.
    QCOMPARE(r.out, QStringLiteral("OK render\n"));
    QCOMPARE(r.code, 0);
    const QImage picture(out);
    QCOMPARE(picture.size(), QSize(160, 90));
    QCOMPARE(testsupport::frameNumberOf(picture), frame);
}

// Code 2 goes with a project that cannot be opened, code 3 with a picture that cannot be made.
// failures() puts the project's full path in place of %1.
void TestRenderMode::failures_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("code");
    // The line names the file and says why.
    QTest::newRow("missing project") << "missing.jorvedit"
                                     << "a.png"
                                     << "FAIL open: %1: no such file\n"
                                     << 2;
    // Only the start of the line is given; failures() checks that some reason follows.
    QTest::newRow("not a project") << "garbage.jorvedit"
                                   << "a.png"
                                   << "FAIL open: %1: " << 2;
    QTest::newRow("picture cannot be saved") << "ramp.jorvedit" << "no/such/folder/a.png" << "FAIL render\n" << 3;
}

void TestRenderMode::failures()
{
    QFETCH(QString, project);
    QFETCH(QString, picture);
    QFETCH(QString, line);
    QFETCH(int, code);
    QFile g(m_home.filePath(QStringLiteral("garbage.jorvedit")));
    QVERIFY(g.open(QIODevice::WriteOnly));
    // This is well-formed JSON, so it has to be refused for what it holds and not for its syntax.
    g.write("{\"not\": \"a project\"}");
    g.close();
    const Run r = run({QStringLiteral("--render"), m_home.filePath(picture), m_home.filePath(project)});
    // The program prints the path with the platform's separators. The "FAIL render" line has no
    // %1, and arg() on it would log a warning.
    if (line.contains(QLatin1String("%1")))
        line = line.arg(QDir::toNativeSeparators(m_home.filePath(project)));
    QVERIFY2(r.out.startsWith(line), qPrintable(r.out));
    // The line break accounts for one character beyond the prefix, so more than one means that a
    // reason was printed.
    if (project == QLatin1String("garbage.jorvedit"))
        QVERIFY(r.out.size() > line.size() + 1);
    QCOMPARE(r.code, code);
}

// A remote source is no error: the run reports success and the clip's place stays black. (80, 45)
// is the middle of the 160 by 90 frame.
void TestRenderMode::remoteMediaIsNotFetched()
{
    const QString project = writeProject(QStringLiteral("remote.jorvedit"), QStringLiteral("http://127.0.0.1:9/ramp.mkv"));
    const QString out = m_home.filePath(QStringLiteral("remote.png"));
    const Run r = run({QStringLiteral("--render"), out, project});
    QCOMPARE(r.out, QStringLiteral("OK render\n"));
    const QImage picture(out);
    QCOMPARE(picture.pixel(80, 45), qRgb(0, 0, 0));
}

void TestRenderMode::failedSaveKeepsTheOldFile()
{
    // No picture format has this suffix, so the save fails.
    const QString out = m_home.filePath(QStringLiteral("keep.nosuchformat"));
    QFile old(out);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier contents");
    // Closing flushes the text, so the program finds it on disk.
    old.close();
    const Run r = run({QStringLiteral("--render"), out, m_project});
    QCOMPARE(r.out, QStringLiteral("FAIL render\n"));
    QCOMPARE(r.code, 3);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier contents"));
    // A good save still replaces it.
    const QString png = m_home.filePath(QStringLiteral("keep.png"));
    // keep.png starts as a copy of the text, which is no picture, so the size check below can pass
    // only if the program replaced it.
    QFile::copy(out, png);
    QCOMPARE(run({QStringLiteral("--render"), png, m_project}).code, 0);
    QCOMPARE(QImage(png).size(), QSize(160, 90));
}

// Opacity is in percent here, as in the clip's parameter; the painter below takes it divided by
// 100.
void TestRenderMode::motionGraphicAsPaintedOverBlack_data()
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("opacity");
    QTest::newRow("fern growing") << "Fern" << 20 << 100.0;
    QTest::newRow("fern grown") << "Fern" << 100 << 100.0;
    QTest::newRow("fern at half opacity") << "Fern" << 100 << 50.0;
    // A look that fills the frame.
    QTest::newRow("plasma") << "Plasma" << 60 << 100.0;
}

// The frame of a motion-graphic clip on a 1080p timeline is the look painted
// onto a clear canvas and drawn over black, pixel for pixel.
void TestRenderMode::motionGraphicAsPaintedOverBlack()
{
    QFETCH(QString, look);
    QFETCH(int, frame);
    QFETCH(double, opacity);
    // The clip stores a look by its index, so the name is searched for. An unknown name leaves
    // kind equal to count() and fails the check after the loop.
    int kind = 0;
    while (kind < MotionGraphics::count() && MotionGraphics::name(kind) != look)
        ++kind;
    QVERIFY(kind < MotionGraphics::count());
    const QSize hd(1920, 1080);
    Project p;
    p.size = hd;
    p.fps = 25;
    Media motion;
    motion.generator = QStringLiteral("motion");
    motion.hasVideo = true;
    Clip c;
    c.id = p.takeId();
    c.media = p.addMedia(motion);
    c.track = p.trackIds(0).constFirst();
    // 125 frames are 5 s at 25 fps, enough to cover frame 100, the latest one asked for.
    c.length = 125;
    c.fx->overlay = kind;
    c.fx->params[Opacity].value = opacity;
    p.clips.append(c);
    const QString project = m_home.filePath(QStringLiteral("motion-%1.jorvedit").arg(kind));
    QFile f(project);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(p.writeDocument());
    f.close();
    const QString out = m_home.filePath(QStringLiteral("motion-%1-%2.png").arg(kind).arg(frame));
    const Run r = run({QStringLiteral("--render"), out, QStringLiteral("--at"), QString::number(frame), project});
    QCOMPARE(r.out, QStringLiteral("OK render\n"));
    const QImage shown = QImage(out).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), hd);

    QImage painted(hd, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    MotionGraphics::paint(painted, c, frame, p.fps, 0);
    QImage expected(hd, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    {
        // The block ends the painter before the image's format is changed below.
        QPainter painter(&expected);
        painter.setOpacity(opacity / 100);
        painter.drawImage(0, 0, painted);
    }
    // Only the label changes, not the bytes. That is right because drawing over opaque black
    // leaves alpha at 255 in each pixel, where premultiplied and plain values are the same.
    expected.reinterpretAsFormat(QImage::Format_RGB32);
    // The look draws: not a blank frame matching a blank picture.
    QImage black(hd, QImage::Format_RGB32);
    black.fill(Qt::black);
    QVERIFY(shown != black);
    const QString difference = firstDifference(shown, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Small stills stacked on many tracks, each fitted to the frame: the frame
// is composed as the layers are drawn, so the program's peak is about that
// of one such layer, not that of a full-height picture for every track
// (held at once, the 20 would add some 80 MiB).
void TestRenderMode::stackedStillsHoldOneLayerAtATime()
{
    const QString one = writeStackedStills(1);
    const QString many = writeStackedStills(kStackedTracks);
    QVERIFY(!one.isEmpty() && !many.isEmpty());
    const QString out = m_home.filePath(QStringLiteral("stacked.png"));
    // Any failed run gives -1, so it cannot pass for one that used little memory.
    const auto peakOf = [&out, this](const QString &project) {
        QFile::remove(out);
        const Run r = testsupport::runProgramMeasured(QStringLiteral("JorvEditor"),
                                                      {QStringLiteral("--render"), out, project}, m_home);
        return r.code == 0 && r.out == QLatin1String("OK render\n") ? r.peakKib : -1;
    };
    const qint64 alone = peakOf(one);
    // The stack has to be rendered last: the pixel checks below read the picture this run leaves.
    const qint64 stacked = peakOf(many);
    QVERIFY(alone > 0 && stacked > 0);
    qInfo("peak %lld KiB with %d tracks, %lld KiB with one", stacked, kStackedTracks, alone);
    // Peaks are in KiB, so the limit is 40 MiB, about half of what holding all the layers would
    // add. Subtracting the run with one still takes out what the program needs anyway.
    QVERIFY2(stacked - alone < 40 * 1024, qPrintable(QStringLiteral("%1 KiB with %2 tracks, %3 KiB with one")
                                                         .arg(stacked).arg(kStackedTracks).arg(alone)));

    // Every track shows at its side, the top one whole at the centre, black beyond.
    const QImage picture = QImage(out).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), kHd);
    const int y = kHd.height() / 2;
    for (int t = 0; t < kStackedTracks; ++t) {
        // Track 0 is 1440 wide, so it starts at (1920 - 1440) / 2 = 240.
        const int left = (kHd.width() - fitPictureSize(stillSize(t), kHd).width()) / 2;
        // A track shows a strip half the width difference wide on each side, and a quarter of the
        // difference is the strip's middle. For track 0 that is (1395 - 1440) / -4 = 11, so column
        // 251 is read, between its edge at 240 and the next track's at 262. The top track has
        // nothing over it, so 100 pixels inside will do.
        const int inside = t + 1 < kStackedTracks ? (fitPictureSize(stillSize(t + 1), kHd).width()
                                                     - fitPictureSize(stillSize(t), kHd).width()) / -4
                                                  : 100;
        QCOMPARE(picture.pixel(left + inside, y), stillColour(t));
        QCOMPARE(picture.pixel(kHd.width() - 1 - left - inside, y), stillColour(t));
    }
    // Row 10 is close to the top edge, so this also shows that the still fills the frame's height.
    QCOMPARE(picture.pixel(kHd.width() / 2, 10), stillColour(kStackedTracks - 1));
    QCOMPARE(picture.pixel(10, y), qRgb(0, 0, 0));
}

QTEST_GUILESS_MAIN(TestRenderMode)
#include "tst_rendermode.moc"
