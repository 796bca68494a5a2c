// The PROGRAM monitor of the real studio program shows what goes on air: a
// take with the T-bar while the playout's first clip starts, in several
// orders, then the monitor's picture against a recording of Program.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/xvfbserver.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>

// Two fixture videos are made once, then each row seeds its own data folder with a blue and a
// green scene and runs the program for five seconds under scripted, timed commands. The script
// puts a take and the start of a red clip close together and saves the monitor's picture near the
// end. The test then reads the centre pixel of the recording and of that picture: the recording
// must end red, and the picture must agree with it. Both fixtures and the virtual screen must
// outlive the rows, so they are members set up in initTestCase.
class TestStudioProgramMonitor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void monitorShowsTheClipOnAir_data();
    void monitorShowsTheClipOnAir();

private:
    testsupport::TempDataDir m_fixtures;
    QString m_clip;
    // Only the rows with a video scene put this one on a layer; the others use a plain colour.
    QString m_scene;
    // The monitor paints on a real screen, as the operator's does.
    std::unique_ptr<testsupport::XvfbServer> m_screen;
};

void TestStudioProgramMonitor::initTestCase()
{
    // A skip here, in initTestCase, skips every row too, so none of them meets a null m_screen.
    if (!testsupport::XvfbServer::installed())
        QSKIP("Xvfb is not installed");
    m_screen = std::make_unique<testsupport::XvfbServer>(QSize(1600, 900));
    QString started;
    QVERIFY2(m_screen->start(&started), qPrintable(started));
    // A red clip of 20 s, longer than any run.
    m_clip = m_fixtures.filePath(QStringLiteral("red.mp4"));
    testsupport::VideoSpec spec;
    // The spec is reused for the green video below with only its painter replaced, so that one has
    // 500 frames as well.
    spec.frames = 500;
    spec.painter = [](int) {
        QImage red(320, 240, QImage::Format_RGB32);
        red.fill(Qt::red);
        return red;
    };
    QString why;
    QVERIFY2(testsupport::makeVideo(m_clip, spec, &why), qPrintable(why));
    m_scene = m_fixtures.filePath(QStringLiteral("green.mp4"));
    spec.painter = [](int i) {
        QImage green(320, 240, QImage::Format_RGB32);
        // Green runs from 200 to 239 and starts again every 40 frames, so the picture keeps
        // changing yet never comes near the red of the clip.
        green.fill(QColor(0, 200 + i % 40, 0));
        return green;
    };
    QVERIFY2(testsupport::makeVideo(m_scene, spec, &why), qPrintable(why));
    // Checks the fixture itself: if coding shifted the red, the run fails here and not later as a
    // wrong monitor picture.
    QVERIFY(testsupport::colorsNear(testsupport::frameAt(m_clip, 1).pixelColor(160, 120), Qt::red, 20));
}

void TestStudioProgramMonitor::monitorShowsTheClipOnAir_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("height");
    // Times after @ are milliseconds. A take of 600 from 1500 ends at 2100, so a clip at 1800
    // starts inside it; one of 300 ends at 1800, just as the clip starts; one of 200 ends at 1700,
    // 60 before the clip.
    const QList<QPair<const char *, QStringList>> orders{
        {"during the take", {QStringLiteral("take=tbar,600@1500"), QStringLiteral("poplay@1800")}},
        {"as the take ends", {QStringLiteral("take=tbar,300@1500"), QStringLiteral("poplay@1800")}},
        {"right after the take", {QStringLiteral("take=tbar,200@1500"), QStringLiteral("poplay@1760")}},
        {"before the take", {QStringLiteral("poplay@1400"), QStringLiteral("take=tbar,300@1500")}},
    };
    // A drawn scene on a small canvas; a video, which goes on air as it is,
    // on a canvas whose monitor picture is drawn at the monitor's own size.
    for (const auto &[video, height] : {std::pair{false, 360}, std::pair{true, 1440}})
        for (const auto &[name, steps] : orders)
            QTest::addRow("the clip starts %s, %s scene, %dp", name, video ? "a video" : "a colour", height)
                << steps << video << height;
}

void TestStudioProgramMonitor::monitorShowsTheClipOnAir()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, video);
    QFETCH(int, height);
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
        Source under = testsupport::solidLayer(Qt::green);
        if (video) {
            // This replaces the whole layer, so the full-frame rect has to be set after it.
            under = testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Green"), m_scene);
            under.rect = QRectF(0, 0, 1, 1);
        }
        db.addSource(db.addScene(QStringLiteral("Green")), under);
        db.setSetting(QStringLiteral("output/height"), height);
        // Recording height stays at 360 whatever the canvas, so one pixel position serves every
        // row.
        db.setSetting(QStringLiteral("record/height"), 360);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QString monitor = home.filePath(QStringLiteral("monitor.png"));
    // Index 1 is the green scene, added second; it is selected well before the earliest take at
    // 1500.
    QStringList commands{QStringLiteral("rundownsel=1@600"),
                         QStringLiteral("poadd=") + m_clip + QStringLiteral("@800")};
    commands += steps;
    // By 4400 the latest clip start, 1800, is 2.6 s past, and the program still has time to save
    // before it quits at 5 s.
    commands << QStringLiteral("monitorpic=program,") + monitor + QStringLiteral("@4400");
    QProcessEnvironment environment = testsupport::programEnvironment(home);
    // Inserted after the helper has built the environment, so these values win over any it set.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_screen->display()));
    QProcess program;
    program.setProcessEnvironment(environment);
    const auto run = testsupport::runToEnd(program, QStringLiteral(JORV_BIN_DIR "/Tremola"),
                                           {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                            QStringLiteral("--test-record"), QStringLiteral("program"),
                                            QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                            QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("5"),
                                            QStringLiteral("--ui-test"), commands.join(QLatin1Char(';'))},
                                           90000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());

    // The clip is on air at the end of the recording, and the monitor held it.
    const QList<QColor> onAir = testsupport::pixelTrack(file, QPoint(320, 180));
    // A recording of a few frames would make the last one say little about the end of the run.
    QVERIFY(onAir.size() > 60);
    QVERIFY2(testsupport::colorsNear(onAir.last(), Qt::red, 40), qPrintable(onAir.last().name()));
    const QImage shown(monitor);
    QVERIFY(!shown.isNull());
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Compared with the recorded colour, not pure red. The picture is taken before the last
    // recorded frame, which does not matter because the clip is one steady colour.
    QVERIFY2(testsupport::colorsNear(centre, onAir.last(), 40),
             qPrintable(QStringLiteral("monitor %1, on air %2").arg(centre.name(), onAir.last().name())));
}

QTEST_MAIN(TestStudioProgramMonitor)
#include "tst_studioprogrammonitor.moc"
