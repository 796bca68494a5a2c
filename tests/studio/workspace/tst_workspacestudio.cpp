// The workspace in the real studio program: a workspace file loaded and
// pictured by the scripted commands, what the studio leaves in
// "workspaces.json" and its settings, and on a private X screen another
// program's window embedded in a panel and handed back when the studio closes.
#include "studio/app/database.h"

#include "platform/x11capture.h"
#include "tests/support/freeport.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/xvfbserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUdpSocket>

// Each test starts the built program as a process of its own with a scripted run, then judges it
// from outside: by its exit code, the picture it saved, the files in its data folder or the
// windows on the X screen. The times in a script count in milliseconds, and the waits in the tests
// are fitted to them.
class TestWorkspaceStudio : public QObject
{
    Q_OBJECT
private slots:
    void scriptedWorkspaceAndPicture();
    void viewersInTheStudio();
    void otherProgramOnAnXScreen();
};

namespace {

// The shape a panel has in the workspace file. The tests use it both to write the input and to
// state what the studio should have saved.
QJsonObject panel(const char *kind, const QJsonObject &settings = {})
{
    return {{"kind", QString::fromLatin1(kind)}, {"settings", settings}};
}

void writeJson(const QString &path, const QJsonObject &root)
{
    // The file is closed on return, so the program started afterwards reads it complete. A failed
    // QVERIFY leaves only this helper.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(root).toJson());
}

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    // A file that is missing or is not JSON gives an empty object. The comparisons that follow
    // then fail on the values.
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

bool hasColour(const QImage &image, QColor colour, int atLeast)
{
    // Counts pixels of exactly this colour, which suits flat areas the program paints itself. For
    // pictures that went through a video codec see countNear.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n >= atLeast;
}

QString run(const QString &program, const QStringList &args, const QByteArray &display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child gets this display; the test's own environment stays as it is.
    env.insert("DISPLAY", QString::fromLatin1(display));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Waits at most five seconds. If the program cannot be started the output is empty, and the
    // patterns applied to it then find nothing.
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestWorkspaceStudio::scriptedWorkspaceAndPicture()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir("data");
    {
        // The inner scope closes the database before the program opens the same one.
        Database db;
        QVERIFY(db.open(data, nullptr));
        db.addScene("One");
        db.addScene("Two");
    }
    const QString file = home.filePath("talk.json");
    // The grid "2|2" asks for two rows of two, which matches the four panels. The last one has a
    // kind that does not exist, with a setting of its own.
    writeJson(file,
              {{"grid", "2|2"},
               {"panels",
                QJsonArray{panel("multiviewer", {{"show", "pgmpvw"}, {"clock", false}}), panel("dashboard"),
                           panel("studio-window", {{"window", "mixer"}}), panel("nonsense", {{"x", 1}})}}});
    // The script loads the workspace at 2500 ms, takes the picture at 5000 and quits at 6000. The
    // panels have 2500 ms to be built and painted before the picture.
    const QString picture = home.filePath("workspace.png");
    // The program's data folder is the home's "data".
    const testsupport::ProgramRun r =
        testsupport::runProgram("Tremola",
                                {"--ui-test",
                                 QStringLiteral("workspace=%1@2500;wspic=%2@5000;quit@6000").arg(file, picture)},
                                home, 90000);
    // On failure the message carries the exit code and the ends of both outputs, since the
    // program's messages are not seen otherwise.
    QVERIFY2(r.code == 0, qPrintable(QString::number(r.code) + " " + r.err.right(3000) + r.out.right(2000)));

    const QImage image(picture);
    // A picture that was never written also shows up here, as a null image.
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(1280, 760));
    // The multiviewer's Programme and Preview, framed in their tally colours.
    QVERIFY(hasColour(image, QColor(225, 40, 45), 300));
    QVERIFY(hasColour(image, QColor(40, 190, 80), 300));

    // The studio saved the loaded panels under the current name, normalised.
    const QJsonObject root = readJson(QDir(data).filePath("workspaces.json"));
    QCOMPARE(root.value("current").toString(), QStringLiteral("Workspace 1"));
    const QJsonArray list = root.value("workspaces").toArray();
    QCOMPARE(list.size(), 1);
    const QJsonObject entry = list.first().toObject();
    QCOMPARE(entry.value("grid").toString(), QStringLiteral("2|2"));
    const QJsonArray panels = entry.value("panels").toArray();
    QCOMPARE(panels.size(), 4);
    QCOMPARE(panels[0].toObject(), panel("multiviewer", {{"show", "pgmpvw"}, {"clock", false}}));
    QCOMPARE(panels[1].toObject(), panel("dashboard"));
    QCOMPARE(panels[2].toObject(), panel("studio-window", {{"window", "mixer"}}));
    QCOMPARE(panels[3].toObject(), panel("empty")); // a foreign kind reads as an empty panel
    // The input had no sizes, so these were added by the studio when it saved.
    QVERIFY(entry.value("sizes").toObject().contains("row1"));
    Database db;
    QVERIFY(db.open(data, nullptr));
    // The default given is false, so true can only come from a value the program stored.
    QCOMPARE(db.setting("workspace/open", false).toBool(), true);
}

namespace {

// Counts pixels whose red, green and blue each lie within the tolerance. With 200 and a tolerance
// of 12, a red from 188 to 212 is accepted. Encoding and colour conversion shift values slightly,
// so an exact comparison would miss a decoded picture.
int countNear(const QImage &image, QColor colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

} // namespace

void TestWorkspaceStudio::viewersInTheStudio()
{
    // An SRT player listening for FFmpeg's red picture and tone, and an NDI viewer of the stand-in's blue source.
    const int port = testsupport::freeUdpPort();
    QVERIFY(port > 0);
    testsupport::TempDataDir home;
    const QString data = home.subdir("data");
    const QString file = home.filePath("viewers.json");
    const QString passphrase = QStringLiteral("studio-pass-1");
    // Two values are chosen to be changed by the studio: the latency 10 and the minutes 30. Their
    // saved forms are checked at the end.
    writeJson(file,
              {{"grid", "1|2"},
               {"panels",
                QJsonArray{panel("srt",
                                 {{"port", port}, {"mode", "listener"}, {"latency", 10}, {"passphrase", passphrase}}),
                           panel("ndi", {{"source", "A-cam"}}), panel("chart", {{"minutes", 30}})}}});
    const QString picture = home.filePath("viewers.png");
    QProcess studio;
    // What the studio says on its way out stays in the test's log.
    studio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = testsupport::programEnvironment(home);
    env.insert("NDI_RUNTIME_DIR_V6", FAKE_NDI_DIR);
    studio.setProcessEnvironment(env);
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {"--data-dir", data, "--ui-test",
                  QStringLiteral("workspace=%1@2000;wspic=%2@11000;quit@12000").arg(file, picture)});
    QVERIFY(studio.waitForStarted());
    // FFmpeg calls until the panel listens. A call made before that ends on its own, at once or
    // when its handshake times out (later than the studio may start listening on a busy
    // machine), and is made again; a call that got through streams on past the calling time.
    QProcess ffmpeg;
    QElapsedTimer clock;
    clock.start();
    // The script loads the workspace at 2000 ms, so the first call is made when the panel may
    // already be listening.
    QTest::qWait(3000);
    while (clock.elapsed() < 9000) {
        // A call still running is either waiting for its handshake or already streaming. In both
        // cases it is left alone and looked at again after 300 ms.
        if (ffmpeg.state() != QProcess::NotRunning) {
            QTest::qWait(300);
            continue;
        }
        // The colour 0xC81E1E is 200, 30, 30, the red looked for in the picture. Input is read at
        // its real speed and lasts 12 s, so a call that connects at 3 s streams until about 15 s,
        // past the picture at 11 s. A key frame every 25 frames, one second, lets the player start
        // showing soon after it joins.
        ffmpeg.start(
            "ffmpeg",
            {"-hide_banner",
             "-loglevel",
             "error",
             "-re",
             "-f",
             "lavfi",
             "-i",
             "color=c=0xC81E1E:size=320x240:rate=25",
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=48000",
             "-t",
             "12",
             "-c:v",
             "libx264",
             "-preset",
             "ultrafast",
             "-g",
             "25",
             "-c:a",
             "aac",
             "-f",
             "mpegts",
             QStringLiteral("srt://127.0.0.1:%1?mode=caller&latency=20000&passphrase=%2").arg(port).arg(passphrase)});
        QVERIFY(ffmpeg.waitForStarted());
    }
    // The studio ends by its own script. The long limit is for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(studio.state() == QProcess::NotRunning, 40000);
    // FFmpeg may still be streaming or calling at this point. It is ended and waited for, so its
    // QProcess is not destroyed while running.
    ffmpeg.kill();
    ffmpeg.waitForFinished();
    QCOMPARE(studio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(studio.exitCode(), 0);

    const QImage image(picture);
    QVERIFY(!image.isNull());
    // The allowance follows the path of each picture: 12 for the H.264 stream, 8 for the NDI
    // source and 30 for the level bars, of which only a small area is needed.
    QVERIFY2(countNear(image, QColor(200, 30, 30), 12) > 2000, "the SRT picture");
    QVERIFY2(countNear(image, QColor(0, 0, 255), 8) > 2000, "the NDI picture");
    QVERIFY2(countNear(image, QColor(60, 200, 110), 30) > 20, "the level bars");
    // The settings written back normalised, the passphrase not in clear.
    const QJsonObject root = readJson(QDir(data).filePath("workspaces.json"));
    const QJsonArray panels = root.value("workspaces").toArray().first().toObject().value("panels").toArray();
    QCOMPARE(panels.size(), 3);
    const QJsonObject srt = panels[0].toObject().value("settings").toObject();
    // Given as 10 and saved as 20, so a latency that is too small is raised.
    QCOMPARE(srt.value("latency").toInt(), 20);
    QCOMPARE(srt.value("port").toInt(), port);
    QCOMPARE(srt.value("mode").toString(), QStringLiteral("listener"));
    QVERIFY(!srt.value("passphrase").toString().isEmpty());
    // Searches the whole file and not just this field, so the passphrase cannot stand in another
    // place either. The check before it makes sure that something was saved for it.
    QVERIFY(!QJsonDocument(root).toJson().contains(passphrase.toUtf8()));
    QCOMPARE(panels[1].toObject(), panel("ndi", {{"source", "A-cam"}}));
    // The 30 minutes given are not kept: the chart's saved value is 1.
    QCOMPARE(panels[2].toObject().value("settings").toObject().value("minutes").toInt(), 1);
}

void TestWorkspaceStudio::otherProgramOnAnXScreen()
{
    // The test needs a private X server and the xlogo program. Without them it is skipped, not
    // failed.
    if (!testsupport::XvfbServer::installed() || !QFileInfo::exists("/usr/bin/xlogo"))
        QSKIP("Xvfb or x11-apps is not installed");
    testsupport::XvfbServer screen(QSize(1600, 900));
    QString why;
    QVERIFY2(screen.start(&why), qPrintable(why));
    testsupport::TempDataDir home;
    const QString data = home.subdir("data");
    const QString file = home.filePath("logo.json");
    writeJson(file,
              {{"grid", "1"}, {"panels", QJsonArray{panel("program", {{"exe", "/usr/bin/xlogo"}, {"start", true}})}}});
    QProcess studio;
    QProcessEnvironment env = testsupport::programEnvironment(home);
    // The embedding works only on the X11 platform, so the program is told to use it and is given
    // the private screen's display.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromLatin1(screen.display()));
    studio.setProcessEnvironment(env);
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {"--data-dir", data, "--ui-test", QStringLiteral("workspace=%1@2000;quit@9000").arg(file)});
    QVERIFY(studio.waitForStarted());

    // The started xlogo's window ends up inside the studio's panel.
    static const QRegularExpression logoLine(R"(^\s*(0x[0-9a-f]+) "xlogo")");
    auto logoWindow = [&screen] {
        for (const QString &line : run("xwininfo", {"-root", "-tree"}, screen.display()).split('\n'))
            if (const QRegularExpressionMatch m = logoLine.match(line); m.hasMatch())
                return m.captured(1);
        return QString();
    };
    // Asks for the window that directly contains this one. Embedding changes a window's parent but
    // not its id, so the parent is what tells the two states apart.
    auto parentOf = [&screen](const QString &id) {
        static const QRegularExpression parent(R"(Parent window id: (0x[0-9a-f]+))");
        return parent.match(run("xwininfo", {"-id", id, "-tree"}, screen.display())).captured(1);
    };
    auto rootId = [&screen] {
        static const QRegularExpression root(R"(xwininfo: Window id: (0x[0-9a-f]+))");
        return root.match(run("xwininfo", {"-root"}, screen.display())).captured(1);
    };
    QString logo;
    // The id is stored inside the condition, so the last round leaves it in logo for the checks
    // below. A parent other than the root window means that the window has moved into another one.
    QTRY_VERIFY_WITH_TIMEOUT(!(logo = logoWindow()).isEmpty() && parentOf(logo) != rootId(), 8000);
    // It is painted there: the logo's black on white within the studio's window.
    qputenv("DISPLAY", screen.display());
    // The grabber is given no display, so it connects to the one named in this process's
    // environment, set on the line above.
    platform::X11Grabber grabber;
    QVERIFY(grabber.isConnected());
    // simplified() turns the output into one line with single spaces. The pattern below depends on
    // that, as its ".*" does not cross line ends.
    const QString info = run("xwininfo", {"-id", logo}, screen.display()).simplified();
    const QRegularExpressionMatch at =
        QRegularExpression(R"(Absolute upper-left X: (\d+) Absolute upper-left Y: (\d+).*Width: (\d+) Height: (\d+))")
            .match(info);
    QVERIFY2(at.hasMatch(), qPrintable(info));
    // The four captures are left, top, width and height in screen coordinates, so the grab covers
    // just the logo's window.
    const QImage painted = grabber.grabArea(
        QRect(at.captured(1).toInt(), at.captured(2).toInt(), at.captured(3).toInt(), at.captured(4).toInt()));
    QVERIFY(hasColour(painted, Qt::white, 100));
    QVERIFY(hasColour(painted, Qt::black, 100));

    // When the studio closes, the window is a top-level window again, and xlogo still runs.
    QTRY_VERIFY_WITH_TIMEOUT(studio.state() == QProcess::NotRunning, 30000);
    QCOMPARE(studio.exitCode(), 0);
    // The same id shows that it is still the first window, not one from a newly started xlogo.
    QCOMPARE(logoWindow(), logo);
    QCOMPARE(parentOf(logo), rootId());
    // Being a child of the root is not enough: the window also has to be mapped again to be seen.
    QVERIFY(run("xwininfo", {"-id", logo}, screen.display()).contains("IsViewable"));
    const QJsonObject saved = readJson(QDir(data).filePath("workspaces.json"));
    // The saved panel has an "args" entry the input lacked: missing settings are written out with
    // their defaults.
    QCOMPARE(saved.value("workspaces").toArray().first().toObject().value("panels").toArray().first().toObject(),
             panel("program", {{"exe", "/usr/bin/xlogo"}, {"args", ""}, {"start", true}}));
}

QTEST_MAIN(TestWorkspaceStudio)
#include "tst_workspacestudio.moc"
