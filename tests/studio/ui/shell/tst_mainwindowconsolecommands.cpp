// The interface test's audio console commands on a real main window: routes,
// bus devices, levels, knobs, buttons, the console's picture and the bus report.
#include "studio/app/database.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/consoleknob.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A studio with one scene holding a clip, so the console has an ordinary strip.
struct Studio
{
    // Members are destroyed in reverse order, so standing before db keeps this directory object
    // alive until the database object is gone.
    testsupport::TempDataDir dir;
    Database db;
    QString clip;
    QString channel; // known once a window registered the source kinds
    Studio()
    {
        // QVERIFY returns from the function it stands in. A failed open therefore records a
        // failure and leaves the constructor early, before the scene and the clip are added.
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // Nothing here writes a file at this path. The path serves as the layer's identity, from
        // which window() works out the strip's channel id.
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        db.addSource(db.addScene(QStringLiteral("News")),
                     testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    // Builds the window on this studio's database and also fills in channel, so a test has to call
    // it before it reads s.channel. The window holds a pointer to db, so it must go first; a test
    // gets this by declaring the Studio before the window.
    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(&db);
        // The tests look up the strip's buttons straight after this call, without running the
        // event loop, so the mixer is rebuilt here at once.
        w->soundDesk()->rebuildMixer();
        channel = sourceCaptureId(int(SourceKind::VideoFile), clip);
        return w;
    }
};

// Finds a strip's bus button by its object name, for example "route:master:PGM" for channel master
// and bus PGM. The two-argument arg() fills both places in one pass, so a percent sign in a
// channel id is not taken for a place to fill. A name without a button gives a null pointer, which
// the tests here would dereference.
QToolButton *route(MainWindow &w, const QString &channel, const char *bus)
{
    return w.soundDesk()->console()->findChild<QToolButton *>(QStringLiteral("route:%1:%2").arg(channel, QLatin1String(bus)));
}

} // namespace

// Each test builds its own Studio and window, sends text to runConsoleCommand() and reads the
// effect back from the desk, the console's widgets, a signal, the database or a written file.
class TestMainWindowConsoleCommands : public QObject
{
    Q_OBJECT
private slots:
    // The handled column separates two kinds of refusal. A known command name followed by bad
    // arguments still counts as handled, so "bus=1" gives true. An unknown name, a missing equals
    // sign or a different case gives false.
    void wrongFormsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("handled");
        QTest::newRow("route without buses") << "route=master" << true;
        QTest::newRow("bus without a device") << "bus=1" << true;
        QTest::newRow("level with three parts") << "chlevel=master,-6,1" << true;
        QTest::newRow("knob without a value") << "fxknob=master,gate" << true;
        QTest::newRow("click of nothing") << "click=noSuchButton" << true;
        QTest::newRow("not a console command") << "gfxtake=1" << false;
        QTest::newRow("no equals sign") << "busreport" << false;
        QTest::newRow("case differs") << "Route=master,PGM" << false;
    }
    void wrongFormsChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(bool, handled);
        Studio s;
        auto w = s.window();
        QSignalSpy buses(w->soundDesk()->console(), &AudioConsole::busDeviceChosen);
        // Remembered before the command instead of assumed, so the last check holds whichever way
        // the strip is routed at the start.
        const bool pgm = route(*w, s.channel, "PGM")->isChecked();
        QCOMPARE(w->soundDesk()->runConsoleCommand(command), handled);
        QCOMPARE(buses.count(), 0);
        // The gain map has no master entry until a level is set. Had "chlevel=master,-6,1" been
        // taken as -6 with the rest ignored, the entry would be there.
        QVERIFY(!w->soundDesk()->channelGains().contains(QStringLiteral("master")));
        QCOMPARE(route(*w, s.channel, "PGM")->isChecked(), pgm);
    }

    // The command replaces the strip's whole set of buses instead of adding to it. "PGM|B" gives
    // 5, binary 101, with two of the three buses on; the unknown name "a" then leaves an empty
    // set, 0.
    void routeSwitchesTheThreeBuses()
    {
        Studio s;
        auto w = s.window();
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("route=%1,PGM|B").arg(s.channel)));
        QVERIFY(route(*w, s.channel, "PGM")->isChecked());
        QVERIFY(!route(*w, s.channel, "A")->isChecked());
        QVERIFY(route(*w, s.channel, "B")->isChecked());
        QCOMPARE(w->soundDesk()->console()->routes.value(s.channel), 5); // the console's own routing followed
        QVERIFY(w->soundDesk()->runConsoleCommand(
            QStringLiteral("route=%1,a").arg(s.channel))); // bus names are case-sensitive
        QCOMPARE(w->soundDesk()->console()->routes.value(s.channel), 0);
    }

    void busDeviceOff()
    {
        Studio s;
        auto w = s.window();
        QSignalSpy buses(w->soundDesk()->console(), &AudioConsole::busDeviceChosen);
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("bus=1,off")));
        QCOMPARE(buses.count(), 1);
        QCOMPARE(buses[0][0].toInt(), 1);
        QCOMPARE(buses[0][1].toString(), QString());
        // The default "unset" tells a stored empty string from a setting that was never written:
        // the test passes only if switching the device off was saved.
        QCOMPARE(s.db.setting(QStringLiteral("audio/busB"), QStringLiteral("unset")).toString(), QString());
    }

    void levelKnobAndClick()
    {
        Studio s;
        auto w = s.window();
        // Starts muted at -20 dB so that both effects of chlevel show: the level moves to -6 and
        // the mute is lifted.
        w->soundDesk()->setChannelGain(QStringLiteral("master"), -20, true);
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("chlevel=master,-6")));
        QCOMPARE(w->soundDesk()->channelGains().value(QStringLiteral("master")).db, -6.0);
        QVERIFY(!w->soundDesk()->channelGains().value(QStringLiteral("master")).muted);
        // The desk's stored gain and the strip on the console are separate states. This checks
        // that the strip followed, as a pair of level and mute.
        QCOMPARE(w->soundDesk()->console()->channel(QStringLiteral("master")), qMakePair(-6.0, false));

        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("fxknob=%1,gate,-50").arg(s.channel)));
        QCOMPARE(w->soundDesk()->channelFx().value(s.channel).gate, -50);

        auto *multitrack = w->soundDesk()->console()->findChild<QToolButton *>(QStringLiteral("multitrack"));
        QVERIFY(multitrack);
        // The click is judged against the state before it, so the test does not depend on whether
        // the button starts checked.
        const bool before = multitrack->isChecked();
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("click=multitrack")));
        QCOMPARE(multitrack->isChecked(), !before);
    }

    void pictureAndBusReport()
    {
        Studio s;
        auto w = s.window();
        const QString report = s.dir.filePath(QStringLiteral("buses.txt"));
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("busreport=") + report));
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // No meter tick yet: the two bus lines alone.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("bus:1 running=0 played=0\nbus:2 running=0 played=0\n"));
        // The same QFile is opened again below, and open() fails on a file that is still open.
        file.close();

        // A meter refresh is what adds the peak lines to the report. Nothing plays, so the strip
        // and the master both read 0.
        w->soundDesk()->refreshMeters();
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("busreport=") + report));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.contains(QStringLiteral("peak %1 = 0").arg(s.channel)));
        QVERIFY(lines.contains(QStringLiteral("peak master = 0")));

        // A report that cannot be written is still handled.
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("busreport=")
                                                  + s.dir.filePath(QStringLiteral("none/x.txt"))));

        const QString picture = s.dir.filePath(QStringLiteral("console.png"));
        QVERIFY(w->soundDesk()->runConsoleCommand(QStringLiteral("console=") + picture));
        // The test never shows the main window, so the console can be visible here only because
        // the command brought it up.
        QVERIFY(w->soundDesk()->console()->isVisible());
        const QImage shot(picture);
        // The picture has the console's size, pixel for pixel. A file that is absent or unreadable
        // gives a null image of size 0 x 0, so this check covers that case too.
        QCOMPARE(shot.size(), w->soundDesk()->console()->size());
    }
};

QTEST_MAIN(TestMainWindowConsoleCommands)
#include "tst_mainwindowconsolecommands.moc"
