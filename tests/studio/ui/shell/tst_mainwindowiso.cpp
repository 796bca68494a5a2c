// The main window's ISO recording into real files, read back with ffprobe.
#include "studio/app/database.h"
#include "studio/engine/isorecording.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Records the program, scenes, inputs and mixer sound of a small studio through its main window,
// then judges the finished files against each other and against the texts written beside them. The
// Studio fixture fills a database with four scenes before it makes the window, and holds the
// timecode still, so that names, picture sizes and start times can be compared exactly. The tests
// put a scene on air by its row, start a recording, cut while it runs and stop it before they read
// the files back. The helpers turn ffprobe's JSON, ffmpeg's log and plain text files into values
// for these comparisons.
Source stream(const QString &name, int port)
{
    Source s;
    s.kind = int(SourceKind::Network);
    s.name = name;
    s.path = QStringLiteral("udp://127.0.0.1:%1").arg(port);
    s.text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0"); // keyed on air, clean in its file
    s.rect = QRectF(0.5, 0.5, 0.5, 0.5);
    return s;
}

// A file that cannot be opened reads as an empty string, just as an empty file does. A comparison
// with expected text then fails by itself.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Looks at the container's tags first, then takes the first stream that has a timecode, since
// formats differ in where they keep it. Empty when neither place has one, which fails the
// comparison in the caller.
QString timecodeOf(const QJsonObject &probe)
{
    const QString format = probe.value("format").toObject().value("tags").toObject().value("timecode").toString();
    if (!format.isEmpty())
        return format;
    for (const QJsonValue &s : probe.value("streams").toArray()) {
        const QString tc = s.toObject().value("tags").toObject().value("timecode").toString();
        if (!tc.isEmpty())
            return tc;
    }
    return {};
}

// Each frame of a film as ffmpeg decodes it, in its own times: when it shows
// and whether its centre is blue (else red).
struct ShownFrame
{
    double seconds = 0;
    bool blue = false;
};

QList<ShownFrame> shownFrames(const QString &file)
{
    // No film is written (the null output): showinfo prints a line for each frame to standard
    // error at info level, so a quieter -v would leave nothing to parse. -copyts keeps the file's
    // own times and passthrough keeps frames from being dropped or doubled; without them the
    // measured cuts could shift.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-copyts"), QStringLiteral("-i"), file,
             QStringLiteral("-vf"), QStringLiteral("crop=8:8:iw/2:ih/2,format=yuv444p,showinfo"),
             QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-f"), QStringLiteral("null"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    const QRegularExpression line(QStringLiteral("pts_time:\\s*([-0-9.]+).*mean:\\[(\\d+) (\\d+) (\\d+)\\]"));
    QList<ShownFrame> frames;
    for (const QString &text : QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        // The three means are Y, Cb and Cr of the cropped centre. Blue has the higher Cb and red
        // the higher Cr, so comparing these two needs no threshold and bears small coding errors.
        if (m.hasMatch())
            frames.append({m.captured(1).toDouble(), m.captured(3).toInt() > m.captured(4).toInt()});
    }
    return frames;
}

// Members are destroyed from the last to the first: the window goes before the context and the
// database it holds pointers to, and the temporary folder goes last. Keep w at the end.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    qint64 red = 0;
    qint64 blue = 0;
    std::unique_ptr<MainWindow> w;
    explicit Studio(const QString &format = QStringLiteral("mov"))
    {
        QVERIFY(db.open(dir.path(), nullptr));
        red = db.addScene(QStringLiteral("Red"));
        db.addSource(red, testsupport::solidLayer(Qt::red));
        blue = db.addScene(QStringLiteral("Blue"));
        db.addSource(blue, testsupport::solidLayer(Qt::blue));
        // This Guest and the next share a name but not a port, so they must count as two inputs
        // and get two file names.
        db.addSource(db.addScene(QStringLiteral("Desk")), stream(QStringLiteral("Guest"), 47001));
        db.addSource(db.addScene(QStringLiteral("Wide")), stream(QStringLiteral("Guest"), 47002));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        db.setSetting(QStringLiteral("output/height"), 240);
        db.setSetting(QStringLiteral("output/fps"), 25);
        db.setSetting(QStringLiteral("record/format"), format);
        db.setSetting(QStringLiteral("record/kbps"), 800);
        // The clock stands still, whatever it is asked with, so the start is the same in each run:
        // the 10:00:01:12 expected below is this reading plus 37 frames, which is 1.48 s at 25
        // frames a second.
        context.timecodeProvider = [](int) { return QStringLiteral("10:00:00:00"); };
        w = std::make_unique<MainWindow>(&db, &context);
    }
};

} // namespace

class TestMainWindowIso : public QObject
{
    Q_OBJECT
private slots:
    void itemsOfferEachInputOnce();
    void refusals();
    void filesShareOneStartAndTheCutList();
    void soundAlone();
    void programFileTitledByItsFirstFrame_data();
    void programFileTitledByItsFirstFrame();
    void cutListedAtTheFrameThatShowsIt_data();
    void cutListedAtTheFrameThatShowsIt();
};

// The choices come in groups: the program is 0, inputs are 1, scenes are 2 and the mixer's sound
// is 3. The two Guest streams make two inputs because their addresses differ, and the solid
// colours of Red and Blue make none, while the four scenes are each offered.
void TestMainWindowIso::itemsOfferEachInputOnce()
{
    Studio s;
    QStringList keys;
    QList<int> groups;
    for (const IsoChoice &c : s.w->recordings()->isoItems()) {
        keys << c.key;
        groups << c.group;
    }
    QCOMPARE(keys.first(), QStringLiteral("program"));
    QCOMPARE(keys.last(), QStringLiteral("sound"));
    QCOMPARE(keys.filter(QStringLiteral("input:")).size(), 2);
    QCOMPARE(keys.filter(QStringLiteral("scene:")).size(), 4);
    QCOMPARE(groups, (QList<int>{0, 1, 1, 2, 2, 2, 2, 3}));
}

void TestMainWindowIso::refusals()
{
    Studio s;
    QString why;
    QVERIFY(!s.w->recordings()->startIso({}, s.dir.path(), &why));
    QCOMPARE(why, QStringLiteral("Tick what to record."));
    QVERIFY(
        !s.w->recordings()->startIso({QStringLiteral("scene:999"), QStringLiteral("input:none")}, s.dir.path(), &why));
    QCOMPARE(why, QStringLiteral("Nothing that was ticked is in the rundown any more."));
    QVERIFY(!s.w->recordings()->isoRunning());
    QVERIFY(s.w->onAir()->studioIdle());
}

void TestMainWindowIso::filesShareOneStartAndTheCutList()
{
    if (testsupport::findProgram(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffprobe is needed");
    Studio s;
    s.w->sceneState()->selectRow(0);
    s.w->sceneState()->cutToRow(0); // Red on air
    QString why;
    QStringList items{QStringLiteral("program"), QStringLiteral("scene:%1").arg(s.red),
                      QStringLiteral("scene:%1").arg(s.blue)};
    for (const IsoChoice &c : s.w->recordings()->isoItems())
        if (c.key.startsWith(QLatin1String("input:")))
            items << c.key;
    QVERIFY2(s.w->recordings()->startIso(items, s.dir.path(), &why), qPrintable(why));
    QVERIFY(s.w->recordings()->isoRunning());
    QVERIFY(!s.w->onAir()->studioIdle());
    QCOMPARE(s.w->recordings()->isoTimecode(), QStringLiteral("10:00:01:12"));
    QVERIFY(QDir(s.w->recordings()->isoFolder()).dirName().startsWith(QStringLiteral("ISO ")));
    QStringList names;
    for (const IsoFile &f : s.w->recordings()->isoFiles())
        names << QFileInfo(f.path).fileName();
    QCOMPARE(names,
             (QStringList{"Program.mov", "SCENE Red.mov", "SCENE Blue.mov", "CAM Guest.mov", "CAM Guest 2.mov"}));
    // A second start while one runs is refused without a reason.
    why.clear();
    QVERIFY(!s.w->recordings()->startIso(items, s.dir.path(), &why));
    QVERIFY(why.isEmpty());

    // The files begin 1.48 s after the start, so of the 5 s waited in all some 3.5 s are recorded,
    // with the cut to Blue inside them.
    QTest::qWait(3000);
    s.w->sceneState()->cutToRow(1); // Blue
    s.w->sceneState()->cutToRow(1); // the same scene again is no cut
    QTest::qWait(2000);
    const QString folder = s.w->recordings()->isoFolder();
    s.w->recordings()->stopIso();
    QVERIFY(!s.w->recordings()->isoRunning());
    QVERIFY(s.w->onAir()->studioIdle());

    QList<double> durations;
    for (const QString &name : std::as_const(names)) {
        const QJsonObject probe = testsupport::probe(QDir(folder).filePath(name));
        QVERIFY2(!probe.isEmpty(), qPrintable(name));
        QCOMPARE(timecodeOf(probe), QStringLiteral("10:00:01:12"));
        const QJsonObject video = probe.value("streams").toArray().first().toObject();
        QCOMPARE(video.value("width").toInt(), 426); // even, of 240 lines
        QCOMPARE(video.value("height").toInt(), 240);
        durations << probe.value("format").toObject().value("duration").toString().toDouble();
    }
    // The lengths may differ by one frame, 0.04 s; the tiny addition is for the rounding of
    // floating-point numbers.
    const auto [shortest, longest] = std::minmax_element(durations.begin(), durations.end());
    QVERIFY2(*longest - *shortest <= 1.0 / 25 + 1e-6,
             qPrintable(QStringLiteral("%1 to %2 s").arg(*shortest).arg(*longest)));
    QVERIFY(*shortest > 2.5);

    const QString edl = readAll(QDir(folder).filePath(QStringLiteral("Program cuts.edl")));
    QVERIFY(edl.startsWith(QStringLiteral("TITLE: JORV ISO %1\nFCM: NON-DROP FRAME\n\n").arg(QDir(folder).dirName())));
    // The back references demand that the second pair of timecodes repeats the first. An event
    // whose two pairs differ is not matched at all, and shows as a clip missing from the list
    // below.
    const QRegularExpression event(QStringLiteral("^(\\d{3})  AX       V     C        (\\S+) (\\S+) \\2 \\3\\n\\* FROM "
                                                  "CLIP NAME: (.+)\\n$"),
                                   QRegularExpression::MultilineOption);
    QStringList clips;
    QStringList points;
    for (auto it = event.globalMatch(edl); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        clips << m.captured(4);
        points << m.captured(2) << m.captured(3);
    }
    QCOMPARE(clips, (QStringList{"SCENE Red.mov", "SCENE Blue.mov"}));
    QCOMPARE(points.first(), QStringLiteral("10:00:01:12"));
    // The points stand as in, out, in, out. Red must end at the very frame where Blue begins, with
    // no gap and no overlap.
    QCOMPARE(points[1], points[2]);
    QVERIFY(!edl.contains(QLatin1Char('\r')));
    QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("ISO.txt"))),
             QStringLiteral("JORV ISO\nStart timecode: 10:00:01:12\nFrame rate: 25\n\n") + names.join('\n') + '\n');
}

// With the sound alone there is no video file, and so no event in the cut list, although a cut is
// made while it runs. The test is skipped where the mixer's channels cannot be recorded.
void TestMainWindowIso::soundAlone()
{
    Studio s;
    s.w->sceneState()->selectRow(0);
    s.w->sceneState()->cutToRow(0);
    QString why;
    if (!s.w->recordings()->startIso({QStringLiteral("sound")}, s.dir.path(), &why))
        QSKIP(qPrintable(QStringLiteral("The mixer's channels cannot be recorded here: ") + why));
    QVERIFY(s.w->recordings()->isoRunning());
    QVERIFY(s.w->recordings()->isoFiles().isEmpty());
    QVERIFY(!s.w->onAir()->studioIdle()); // the WAVs are written: the studio may not change
    const QString folder = s.w->recordings()->isoFolder();
    QTest::qWait(2500); // past the restart at the common start
    s.w->sceneState()->cutToRow(1);
    s.w->recordings()->stopIso();
    QVERIFY(!s.w->recordings()->isoRunning());
    QVERIFY(s.w->onAir()->studioIdle());
    const QStringList wavs = QDir(QDir(folder).filePath(QStringLiteral("Sound"))).entryList({"*.wav"}, QDir::Files);
    QVERIFY(!wavs.isEmpty());
    QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("ISO.txt"))),
             QStringLiteral("JORV ISO\nStart timecode: 10:00:01:12\nFrame rate: 25\n\n"
                            "Sound: each mixer channel as a WAV file, from the same start\n"));
    // Each WAV carries that start as the samples from midnight to its first.
    const qint64 start = ((10LL * 3600 + 1) * 25 + 12) * 48000 / 25;
    for (const QString &wav : wavs) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                     QStringLiteral("format_tags=time_reference"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                     QDir(folder).filePath(QStringLiteral("Sound/") + wav)});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QString::number(start));
    }
    QVERIFY(!readAll(QDir(folder).filePath(QStringLiteral("Program cuts.edl"))).contains(QStringLiteral("001")));
}

void TestMainWindowIso::programFileTitledByItsFirstFrame_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("cutBeforeFirstFrame");
    QTest::addColumn<QString>("title");
    // The file's first frame comes 1.48 s after startIso, so a cut made at once lands before it
    // and the title is Blue. In the last row the cut waits until the file has bytes; the first
    // frame was Red by then, and Red stays the title.
    QTest::newRow("mov, cut while the files start") << "mov" << true << "Blue";
    QTest::newRow("mkv, cut while the files start") << "mkv" << true << "Blue";
    QTest::newRow("mov, cut after the first frame") << "mov" << false << "Red";
}

// The Program file is titled by the scene on air at its first frame, read
// back by ffprobe; the files begin a moment after the recording starts.
void TestMainWindowIso::programFileTitledByItsFirstFrame()
{
    QFETCH(QString, format);
    QFETCH(bool, cutBeforeFirstFrame);
    QFETCH(QString, title);
    if (testsupport::findProgram(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffprobe is needed");
    Studio s(format);
    s.w->sceneState()->selectRow(0);
    s.w->sceneState()->cutToRow(0); // Red on air
    QString why;
    QVERIFY2(s.w->recordings()->startIso({QStringLiteral("program")}, s.dir.path(), &why), qPrintable(why));
    const QString program = s.w->recordings()->isoFiles().constFirst().path;
    QCOMPARE(QFileInfo(program).completeBaseName(), QStringLiteral("Program"));
    // A file is written from its first frame on.
    if (!cutBeforeFirstFrame)
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program).size() > 0, 20000);
    s.w->sceneState()->cutToRow(1); // Blue
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program).size() > 0, 20000);
    // Growth past the size seen here shows that the recording goes on after the cut, before the
    // stop finishes the file.
    const qint64 begun = QFileInfo(program).size();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program).size() > begun, 20000);
    s.w->recordings()->stopIso();
    const QJsonObject tags = testsupport::probe(program).value("format").toObject().value("tags").toObject();
    QCOMPARE(tags.value("title").toString(), title);
}

void TestMainWindowIso::cutListedAtTheFrameThatShowsIt_data()
{
    QTest::addColumn<int>("phaseMs");
    QTest::newRow("early in a frame period") << 3;
    QTest::newRow("in the middle") << 20;
    // A period lasts 40 ms, so this leaves 7 ms to the next frame, where the listed frame and the
    // shown one are most easily one apart.
    QTest::newRow("in its last 20 ms") << 33;
}

// Cuts taken at one place in the engine's frame period: each event of the
// list starts at the first frame of the Program recording that shows its
// scene, as ffmpeg reads it.
void TestMainWindowIso::cutListedAtTheFrameThatShowsIt()
{
    QFETCH(int, phaseMs);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed");
    Studio s;
    constexpr int kPeriodMs = 1000 / 25;
    QSignalSpy shown(s.w->engine(), &LiveEngine::programSceneShown);
    s.w->sceneState()->selectRow(0);
    s.w->sceneState()->cutToRow(0); // Red on air
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && shown.last().at(0).toLongLong() == s.red,
                             testsupport::boundUnderLoad(10000));
    // The engine's grid, only to aim the cuts: the recording is the judge.
    const qint64 grid = shown.last().at(1).toLongLong();
    QString why;
    QVERIFY2(s.w->recordings()->startIso({QStringLiteral("program")}, s.dir.path(), &why), qPrintable(why));
    const QString program = s.w->recordings()->isoFiles().constFirst().path;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program).size() > 0, testsupport::boundUnderLoad(20000));
    for (int cut = 0; cut < 4; ++cut) {
        QTest::qWait(400);
        const qint64 now = monotonicMs();
        // Rounds down to the period now running, goes two periods on and adds the phase: with grid
        // 1000, now 1130 and phase 3 this is 1000 + (3 + 2) * 40 + 3 = 1203. The second period
        // leaves more than 40 ms for the wait that follows.
        const qint64 at = grid + ((now - grid) / kPeriodMs + 2) * kPeriodMs + phaseMs;
        // Sleeps until 2 ms before the moment and spins through the rest, as a timed wait is not
        // exact to the millisecond.
        QTest::qWait(int(at - monotonicMs()) - 2);
        while (monotonicMs() < at) {
        }
        s.w->sceneState()->cutToRow(cut % 2 == 0 ? 1 : 0); // Blue, Red, Blue, Red
    }
    QTest::qWait(600);
    const QString folder = s.w->recordings()->isoFolder();
    s.w->recordings()->stopIso();

    // Times in the film count from zero, those in the list from the start timecode: a frame at
    // 0.48 s is frame 12 and is listed as 10:00:01:24.
    const qint64 startFrame = isoTimecodeFrame(QStringLiteral("10:00:01:12"), 25);
    QStringList shownAt;
    // The recording opens on Red, so its first frame is no change. std::exchange stores the new
    // colour and gives back the old one, so a timecode is added just at the frames where the
    // colour turns.
    bool blue = false;
    for (const ShownFrame &f : shownFrames(program))
        if (f.blue != std::exchange(blue, f.blue))
            shownAt << isoTimecodeText(std::llround(f.seconds * 25) + startFrame, 25);
    QCOMPARE(shownAt.size(), 4);

    const QRegularExpression event(QStringLiteral("^\\d{3}  AX       V     C        (\\S+) "),
                                   QRegularExpression::MultilineOption);
    QStringList listed;
    for (auto it = event.globalMatch(readAll(QDir(folder).filePath(QStringLiteral("Program cuts.edl")))); it.hasNext();)
        listed << it.next().captured(1);
    // Red at the start and the four cuts. The opening event is left out of the comparison, as the
    // film has no change of colour there.
    QCOMPARE(listed.size(), 5);
    QCOMPARE(listed.mid(1), shownAt);
}

QTEST_MAIN(TestMainWindowIso)
#include "tst_mainwindowiso.moc"
