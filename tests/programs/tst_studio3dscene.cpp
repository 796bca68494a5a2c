// A 3D studio source in a scene, drawn by the studio program's unattended
// scene still: a green marker, a red floor and the empty studio above.
#include "studio/app/database.h"
#include "tests/support/freeport.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/xvfbserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// "name=value" lines of a report.
QHash<QString, QString> reportOf(const QString &path)
{
    // Each line is cut at its first "=", so a value may hold more of them: "a=b=c" gives "a" the
    // value "b=c". Lines without "=" or with nothing before it are skipped, a repeated name keeps
    // its last value, and an unreadable file gives an empty hash.
    QHash<QString, QString> values;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    return values;
}

// An independent count of the model's faces, taken from the output of the assimp command line
// tool. It is -1 when the tool cannot be started, runs over a minute or prints no face count, and
// -1 equals no real triangle count, so the comparison in the caller then fails.
int assimpFaces(const QString &model)
{
    QProcess p;
    p.start(QStringLiteral("assimp"), {QStringLiteral("info"), model});
    if (!p.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Faces:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A scene "Red" holding the marker fixture seen from (0,1.6,10) toward (0,1.6,0) at lens 35.
bool addMarkerScene(const testsupport::TempDataDir &home)
{
    const QString fixtures = home.subdir(QStringLiteral("fixtures"));
    if (!testsupport::write3DFixtures(fixtures))
        return false;
    // This Database lives until the function returns, so callers start the program only after it
    // is gone.
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    const qint64 scene = db.addScene(QStringLiteral("Red"));
    Source studio;
    studio.kind = int(SourceKind::Studio3D);
    studio.name = QStringLiteral("Studio");
    studio.path = fixtures + QStringLiteral("/marker.glb");
    // The view is kept as compact JSON in the source's text, with position, target and lens under
    // "free". The pixels that the tests probe hold for this view alone: change a number here and
    // the probed points must be found again.
    studio.text = QString::fromUtf8(QJsonDocument(QJsonObject{{"free",
                                                               QJsonObject{{"position", QJsonArray{0, 1.6, 10}},
                                                                           {"target", QJsonArray{0, 1.6, 0}},
                                                                           {"lens", 35}}}})
                                        .toJson(QJsonDocument::Compact));
    studio.visible = true;
    db.addSource(scene, studio);
    return true;
}

// The text of every daily log under the program's home.
QByteArray logsOf(const testsupport::TempDataDir &home)
{
    // The logs are joined in whatever order the folder walk gives them, so callers may search the
    // text for a line but not rely on the order of lines from different files.
    QByteArray text;
    QDirIterator logs(home.path(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            text += log.readAll();
    }
    return text;
}

// Takes the first such line in the log and gives -1 when there is none, which sets "nothing drawn"
// apart from a drawing of 0 ms.
int drawnMs(const QByteArray &log)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("3D picture drawn in (\\d+) ms")).match(QString::fromUtf8(log));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Runs the Tremola program as a child process on a fresh data folder for each test and judges it
// from outside, by its exit code, pictures, logs, reports and video files. Scenes are written
// straight into the database before the program starts. The tests share only the X display, which
// is taken out of the environment at the start and handed back by xDisplay() to the one test that
// draws on the card.
class TestStudio3DScene : public QObject
{
    Q_OBJECT

private slots:
    // Without a display the studio draws 3D in software, whose colours these checks know exactly.
    void initTestCase()
    {
        // The value is saved before it is unset, because xDisplay() needs it later for the
        // graphics card test.
        m_display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    void cleanupTestCase() { m_xvfb.stop(); }

    void scenePictureShowsTheStudio()
    {
        testsupport::TempDataDir home;
        QVERIFY(addMarkerScene(home));
        const QString still = home.filePath(QStringLiteral("s.png"));
        // The argument gives the scene's name, a number and the picture size, then the file to
        // write after the "=".
        const auto r = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--scene-pic"), QStringLiteral("Red,6000,1920x1080=") + still, QStringLiteral("--quit-after"),
             QStringLiteral("1")},
            home, 90000);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage picture(still);
        QCOMPARE(picture.size(), QSize(1920, 1080));
        // The points are fixed for 1920x1080. The marker is at three quarters of the width and
        // half the height (1440 of 1920, 540 of 1080), the floor is near the lower edge and the
        // empty studio near the upper one.
        QCOMPARE(picture.pixelColor(1440, 540), QColor(0, 255, 0));
        QCOMPARE(picture.pixelColor(960, 1000), QColor(255, 0, 0));
        QCOMPARE(picture.pixelColor(960, 100), QColor(4, 6, 10));
        const int ms = drawnMs(logsOf(home));
        // drawnMs() gives -1 without a timing line, so this checks that the program logged the
        // drawing, not how fast it was.
        QVERIFY(ms >= 0);
        qInfo("software still drawn in %d ms", ms);

        // The same data folder has no scene "Blue", so the program must exit with 1 and name the
        // scene it did not find.
        const auto bad = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--scene-pic"), QStringLiteral("Blue,0,1920x1080=") + still, QStringLiteral("--quit-after"),
             QStringLiteral("1")},
            home, 90000);
        QCOMPARE(bad.code, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("no scene \"Blue\"")), qPrintable(bad.err));
    }

    // The same still on the graphics card through xcb on an X server: the marker within the
    // card's tolerance and one timing line per request. A card out of memory falls back to
    // software for good, says so in the log and still gives the exact picture.
    void scenePictureOnTheCard_data()
    {
        // An empty value leaves the memory variable unset, and "0" forces the fallback. The test
        // body tells its two cases apart by this emptiness alone.
        QTest::addColumn<QString>("memoryMb");
        QTest::newRow("card") << QString();
        QTest::newRow("card out of memory") << QStringLiteral("0");
    }
    void scenePictureOnTheCard()
    {
        QFETCH(QString, memoryMb);
        const QByteArray display = xDisplay();
        if (display.isEmpty())
            QSKIP("no X server");
        testsupport::TempDataDir home;
        QVERIFY(addMarkerScene(home));
        const QString still = home.filePath(QStringLiteral("s.png"));
        const QString timing = home.filePath(QStringLiteral("timing.txt"));
        // The environment is built by hand here, since initTestCase() removed DISPLAY from the
        // test's own and this run needs it back, together with the xcb platform.
        QProcessEnvironment env = testsupport::programEnvironment(home);
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("JORV_3D_TIMING"), timing);
        if (!memoryMb.isEmpty())
            env.insert(QStringLiteral("JORV_3D_MEMORY_MB"), memoryMb);
        QProcess p;
        p.setProcessEnvironment(env);
        // The data folder is passed explicitly and must be the one that addMarkerScene() filled,
        // or the program would not find the scene "Red".
        const auto r =
            testsupport::runToEnd(p, QStringLiteral(JORV_BIN_DIR "/Tremola"),
                                  {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                   QStringLiteral("--scene-pic"), QStringLiteral("Red,6000,1920x1080=") + still,
                                   QStringLiteral("--quit-after"), QStringLiteral("1")},
                                  120000);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage picture(still);
        QCOMPARE(picture.size(), QSize(1920, 1080));
        const QColor m = picture.pixelColor(1440, 540);
        // A card may shade the marker a little, so (30,220,25) passes here where the software test
        // asks for exactly (0,255,0).
        QVERIFY2(m.green() >= 200 && m.red() <= 40 && m.blue() <= 40,
                 qPrintable(QStringLiteral("%1,%2,%3").arg(m.red()).arg(m.green()).arg(m.blue())));

        QFile file(timing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Trimming drops the last newline. Otherwise the split would end in an empty line, which
        // the pattern below refuses. An empty file still gives one empty line and so fails as
        // well, which means that both rows need at least one timing line.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        // The live engine draws the scene on air beside the still; the still is the one
        // request at its size that is not an air request.
        const QRegularExpression form(QStringLiteral(
            "^\\d{13} (\\d+x\\d+) wait=\\d+ draw=\\d+(\\.\\d)? [0-9a-f]+( air)? up=\\d+\\.\\d sub=\\d+\\.\\d "
            "read=\\d+\\.\\d passes=(\\d+\\.\\d,){4}\\d+\\.\\d asked=\\d{13} gate=\\d{13}$"));
        int stills = 0;
        for (const QByteArray &line : lines) {
            const QRegularExpressionMatch match = form.match(QString::fromLatin1(line));
            QVERIFY2(match.hasMatch(), line.constData());
            // Group 1 is the size and group 3 the " air" mark; group 2 is only the decimal part of
            // the draw time. A line "1920x1080 ... air" is therefore not counted, and one of the
            // same size without the mark is.
            stills += match.captured(1) == QStringLiteral("1920x1080") && match.captured(3).isEmpty() ? 1 : 0;
        }
        // The number of stills is checked for the working card only. In the out-of-memory row the
        // lines must have the right form, but their count is left open.
        if (memoryMb.isEmpty())
            QCOMPARE(stills, 1);
        qInfo("first card picture: %s", lines.first().constData());

        const QByteArray log = logsOf(home);
        const QByteArray noMemory = "The graphics card has no memory left for the 3D studio.";
        // This holds both ways: the message must be there when memory is set to 0 and must be
        // absent when the card works.
        QCOMPARE(log.contains(noMemory), !memoryMb.isEmpty());
        // Only software keeps the exact unlit colours.
        QCOMPARE(m == QColor(0, 255, 0) && picture.pixelColor(960, 100) == QColor(4, 6, 10), !memoryMb.isEmpty());
        qInfo("%s still drawn in %d ms", memoryMb.isEmpty() ? "card" : "fallen-back", drawnMs(log));
    }

    // Each fixture's report against its manifest, and its triangles against assimp's faces.
    void modelReportsTellWhatAModelHolds()
    {
        testsupport::TempDataDir home;
        const QString fixtures = home.subdir(QStringLiteral("fixtures"));
        QVERIFY(testsupport::write3DFixtures(fixtures));
        QFile file(fixtures + QStringLiteral("/manifest.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        // Each key of the manifest is also the file name of a fixture without ".glb", so a fixture
        // added there is tested with no change here.
        for (const QString &name : manifest.keys()) {
            const QString model = fixtures + u'/' + name + QStringLiteral(".glb");
            const QString report = home.filePath(name + QStringLiteral(".txt"));
            const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                                   {QStringLiteral("--model-report"), model, report}, home, 60000);
            QVERIFY2(r.code == 0, qPrintable(name + u' ' + r.err));
            const QHash<QString, QString> values = reportOf(report);
            const QJsonObject facts = manifest.value(name).toObject();
            QCOMPARE(values.value(QStringLiteral("triangles")).toInt(), facts.value("triangles").toInt());
            // The same number is held against a second source, so a wrong manifest and a wrong
            // report cannot agree unnoticed.
            QCOMPARE(values.value(QStringLiteral("triangles")).toInt(), assimpFaces(model));
            QStringList screens;
            for (const QJsonValue &v : facts.value("screens").toArray())
                screens.append(v.toString());
            // The names are compared as one joined text, so their order in the report must be that
            // of the manifest.
            QCOMPARE(values.value(QStringLiteral("screens")), screens.join(u','));
            const QString places = values.value(QStringLiteral("places"));
            // Places are parted by ";", so two places have one separator: 1 + 1 = 2. The empty
            // text needs its own case, as it would otherwise count as one place.
            QCOMPARE(places.isEmpty() ? 0 : int(places.count(u';')) + 1, facts.value("places").toInt());
            QVERIFY(!values.value(QStringLiteral("cameras")).isEmpty()); // one is made when a model has none
            QVERIFY(values.value(QStringLiteral("bounds")).contains(u';'));
        }
        // A model that does not exist must give exit code 1 and leave no report file behind.
        const auto missing = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--model-report"), home.filePath(QStringLiteral("none.glb")), home.filePath("r.txt")}, home,
            60000);
        QCOMPARE(missing.code, 1);
        QVERIFY(!QFile::exists(home.filePath("r.txt")));
    }

    // Every ready-made studio: its report names a camera, places for people and
    // screens, and a still of a scene holding it shows the studio, not the placeholder.
    void builtInStudiosReportAndDraw()
    {
        QFile list(QStringLiteral(JORV_SOURCE_DIR "/studio/graphics/studio3d/builtin/studios.txt"));
        // The names come from the source list itself. Only lines that start with studio and a
        // quoted name count, and the others are passed over.
        QVERIFY(list.open(QIODevice::ReadOnly));
        QStringList names;
        const QRegularExpression line(QStringLiteral("^studio \"([^\"]+)\""));
        for (const QByteArray &l : list.readAll().split('\n'))
            if (const QRegularExpressionMatch m = line.match(QString::fromUtf8(l)); m.hasMatch())
                names.append(m.captured(1));
        // A studio added to or removed from the list needs this number changed too. It also keeps
        // the loops below from passing on an empty list.
        QCOMPARE(names.size(), 15);
        testsupport::TempDataDir home;
        {
            // All the scenes are written in one go, each named after its studio, so that the loop
            // below can ask for a still by that name. The block ends this Database before the
            // first program run.
            Database db;
            QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
            for (const QString &name : names) {
                const qint64 scene = db.addScene(name);
                Source studio;
                studio.kind = int(SourceKind::Studio3D);
                studio.name = name;
                // This is a Qt resource path, which the program resolves from its own resources;
                // the test only passes the text on.
                studio.path = QStringLiteral(":/studios/%1.glb").arg(name);
                studio.visible = true;
                db.addSource(scene, studio);
            }
        }
        for (const QString &name : names) {
            const QString report = home.filePath(QStringLiteral("report.txt"));
            const auto r = testsupport::runProgram(
                QStringLiteral("Tremola"),
                {QStringLiteral("--model-report"), QStringLiteral(":/studios/%1.glb").arg(name), report}, home, 60000);
            // The name goes into each failure message, because one loop covers all the studios and
            // the values alone would not tell which one failed.
            QVERIFY2(r.code == 0, qPrintable(name + u' ' + r.err));
            const QHash<QString, QString> values = reportOf(report);
            QVERIFY2(!values.value(QStringLiteral("cameras")).isEmpty(), qPrintable(name));
            QVERIFY2(!values.value(QStringLiteral("places")).isEmpty(), qPrintable(name));
            QVERIFY2(!values.value(QStringLiteral("screens")).isEmpty(), qPrintable(name));

            const QString still = home.filePath(QStringLiteral("studio.png"));
            const auto pic = testsupport::runProgram(
                QStringLiteral("Tremola"),
                {QStringLiteral("--scene-pic"), name + QStringLiteral(",2000,640x360=") + still,
                 QStringLiteral("--quit-after"), QStringLiteral("1")},
                home, 90000);
            QVERIFY2(pic.code == 0, qPrintable(name + u' ' + pic.err));
            const QImage picture(still);
            QCOMPARE(picture.size(), QSize(640, 360));
            // Every eighth pixel is probed both ways, 80 across by 45 down, 3600 points in all.
            // Fewer than 1800 may have the placeholder's colour, so a studio with some equally
            // dark spots still passes.
            int placeholder = 0;
            for (int y = 0; y < 360; y += 8)
                for (int x = 0; x < 640; x += 8)
                    placeholder += picture.pixelColor(x, y) == QColor(10, 12, 18) ? 1 : 0;
            QVERIFY2(placeholder < 80 * 45 / 2, qPrintable(name));
        }
    }

    // A still shot on air, recorded at 720 lines while the stream goes out at
    // the canvas's 1080 beside it: each is drawn at its own size every frame,
    // so the frames within each file are the same picture.
    void stillShotRecordedAtTwoSizes()
    {
        if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is needed");
        testsupport::TempDataDir home;
        QVERIFY(addMarkerScene(home));
        const int port = testsupport::freeUdpPort();
        const QString stream = home.filePath(QStringLiteral("stream.ts"));
        QProcess listener;
        // The listener has to be up before the program sends, since UDP does not repeat what
        // nobody received. It copies the stream without coding it anew, so the picture compared
        // later is the one that was sent, and it ends by itself after four seconds of stream.
        listener.start(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                        QStringLiteral("udp://127.0.0.1:%1").arg(port), QStringLiteral("-t"), QStringLiteral("4"),
                        QStringLiteral("-c"), QStringLiteral("copy"), stream});
        QVERIFY(listener.waitForStarted());
        const QString folder = home.subdir(QStringLiteral("rec"));
        // One run does both jobs, recording at 720 lines while it streams at 1080. The call
        // returns only when the program has ended, and the listener works beside it in its own
        // process.
        const auto run = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--height"), QStringLiteral("1080"), QStringLiteral("--test-record"),
             QStringLiteral("program"), QStringLiteral("--record-dir"), folder, QStringLiteral("--record-height"),
             QStringLiteral("720"), QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--test-stream"),
             QStringLiteral("udp://127.0.0.1:%1").arg(port), QStringLiteral("--live-after"), QStringLiteral("1"),
             QStringLiteral("--quit-after"), QStringLiteral("9")},
            home, 120000);
        QVERIFY2(run.code == 0, qPrintable(run.err.right(3000)));
        // The listener may have ended during the run. waitForFinished() returns false for a
        // process that is no longer running, so the state is asked first.
        QVERIFY(listener.state() == QProcess::NotRunning || listener.waitForFinished(20000));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Each entry has a file, its expected height and the span in seconds to compare. The
        // stream's span ends at 3.5 because its file holds only about four seconds.
        const struct
        {
            QString file;
            int height;
            double from, to;
        } made[] = {{QDir(folder).filePath(files.first()), 720, 2.0, 6.0}, {stream, 1080, 1.0, 3.5}};
        for (const auto &m : made) {
            // The frame at the end of the span is the reference for all the earlier ones.
            const QImage last = testsupport::frameDecodedAt(m.file, m.to);
            QCOMPARE(last.height(), m.height);
            // The marker's place is given as a share of the size, 3/4 across and halfway down, so
            // it fits both heights. Without this check a file of unchanging black frames would
            // pass the comparison below.
            QVERIFY(testsupport::colorsNear(last.pixelColor(last.width() * 3 / 4, last.height() / 2), Qt::green, 40));
            // The recording is compared at 2.0, 2.5 and so on to 5.5, eight frames, and the stream
            // at 1.0 to 3.0, five frames. The end is left out, as it would compare the reference
            // with itself.
            for (double at = m.from; at < m.to; at += 0.5) {
                const double same = testsupport::psnr(testsupport::frameDecodedAt(m.file, at), last);
                qInfo("%d lines, %.1f s: %.1f dB from the last frame", m.height, at, same);
                // A picture scaled from the other size is softer, its edges a pixel or two off: under 40 dB.
                QVERIFY2(same >= 48.0, qPrintable(QStringLiteral("%1 at %2 s: %3 dB").arg(m.height).arg(at).arg(same)));
            }
        }
    }

private:
    // The display given to the test, else a private Xvfb started on first use.
    QByteArray xDisplay()
    {
        // When the server cannot be started the result stays empty and the caller skips its test.
        // The next call then tries again, because nothing marks the failure.
        if (!m_display.isEmpty() || m_xvfb.isRunning())
            return m_display;
        if (m_xvfb.start())
            m_display = m_xvfb.display();
        return m_display;
    }

    // Holds the DISPLAY value saved by initTestCase(), or later the name of the private server.
    // Empty means that no display is known yet.
    QByteArray m_display;
    // Started by xDisplay() only when no display was given, and stopped in cleanupTestCase(), so
    // the rows of the card test share one server.
    testsupport::XvfbServer m_xvfb;
};

// The test process makes no GUI application of its own, so it runs without a display; QImage is
// enough to read the pictures.
QTEST_GUILESS_MAIN(TestStudio3DScene)
#include "tst_studio3dscene.moc"
