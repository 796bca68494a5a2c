// The program output window: its keys, the timecode line, the guides it
// draws, closing without deleting, and the editor window's use of it.
#include "tests/editor/ui/windowfixture.h"

#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/programoutputwindow.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QAction>
#include <QTest>

using namespace editor;
using namespace testsupport;

// Drives the output window first on its own, with synthetic key clicks and grabbed pixels, and
// then through the editor window's monitors area. The tests with a partner ending in _data run
// once per row that the partner adds. Alone, the window reports keys through callbacks that the
// test sets; inside the editor the same keys must move the program monitor's player, whose
// position comes back as the timecode. Each test builds its own window, so nothing carries over
// from one to the next.
class TstProgramOutput : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void guidesDrawn_data();
    void guidesDrawn();
    void closesAndShowsAgain();
    void editorWindowDrivesIt();
    void commandsShowIt_data();
    void commandsShowIt();
};

void TstProgramOutput::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // A list rather than a number, so that an empty list (no call at all) differs from a call with
    // 0, and a doubled call would show up too.
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("plays");
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QList<int>{1} << 0;
    QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QList<int>{25} << 0;
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << QList<int>{-1} << 0;
    QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << QList<int>{-25} << 0;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << QList<int>{} << 1;
    // A key without a meaning here must reach neither callback.
    QTest::newRow("other key") << int(Qt::Key_A) << 0 << QList<int>{} << 0;
}

void TstProgramOutput::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, steps);
    QFETCH(int, plays);
    OutputWindow w;
    QList<int> stepped;
    int played = 0;
    // The click must also not be saved up: stepped is later compared as a whole, so a late 1 from
    // this click would fail the row.
    QTest::keyClick(&w, Qt::Key_Right); // without callbacks nothing happens
    w.setOnStep([&](int n) { stepped.append(n); });
    w.setOnPlay([&] { ++played; });
    QTest::keyClick(&w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(stepped, steps);
    QCOMPARE(played, plays);
}

void TstProgramOutput::guidesDrawn_data()
{
    QTest::addColumn<int>("guides");
    // Says just whether the grabbed window differs from one without guides, not what the guides
    // look like.
    QTest::addColumn<bool>("drawsMore");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("safe areas") << 1 << true;
    // The number of the aspect guide sits above the low eight bits: 4 << 8 is 1024, which leaves
    // bit 1, the safe areas, off.
    QTest::newRow("2.39") << (4 << 8) << true;
    QTest::newRow("9:16") << (7 << 8) << true;
    // One past the 7 of the row above, so this pins the end of the range of aspect numbers.
    QTest::newRow("number 8 draws nothing") << (8 << 8) << false;
    // The sum is 22: bit 1 is clear and the number above the low byte is 0, so neither kind of
    // guide is asked for.
    QTest::newRow("other bits draw nothing") << (2 | 4 | 16) << false;
}

void TstProgramOutput::guidesDrawn()
{
    QFETCH(int, guides);
    QFETCH(bool, drawsMore);
    OutputWindow w;
    w.resize(800, 600);
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    w.setPicture(picture);
    QTest::keyClick(&w, Qt::Key_T); // the timecode line off, so only the guides differ
    QVERIFY(!w.timeLineShown());
    // 1920x1080 fitted into 800 wide is 450 high, and the 150 rows left over split into bars of 75
    // above and below.
    QCOMPARE(w.pictureRect(), QRectF(0, 75, 800, 450));
    const QImage plain = w.grab().toImage();
    // Row 30 lies in the upper bar and row 300 inside the picture, so the two pixels tell the bars
    // from the fill.
    QCOMPARE(QColor(plain.pixel(400, 30)), QColor(Qt::black));
    QCOMPARE(QColor(plain.pixel(400, 300)), QColor(40, 40, 40));
    w.setGuides(guides);
    // Comparing whole grabs works because nothing but the guides changes between them; one
    // differing pixel is enough.
    QCOMPARE(w.grab().toImage() != plain, drawsMore);
}

void TstProgramOutput::closesAndShowsAgain()
{
    OutputWindow w;
    QVERIFY(w.isWindow());
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.cursor().shape(), Qt::BlankCursor);
    QCOMPARE(w.windowTitle(), QStringLiteral("Program output"));
    // No picture: black with the timecode line up whatever the mouse does.
    QVERIFY(w.timeLineShown());
    QTest::keyClick(&w, Qt::Key_T);
    // showTime is the setting that T flips, and timeLineShown is whether the line is up at the
    // moment; without a picture the two go together.
    QVERIFY(!w.showTime() && !w.timeLineShown());
    QTest::keyClick(&w, Qt::Key_T);
    QVERIFY(w.timeLineShown());
    // A null screen means the primary one.
    w.showOn(nullptr);
    QCOMPARE(w.screen(), QGuiApplication::primaryScreen());
    QVERIFY(w.windowState() & Qt::WindowFullScreen);
    // The spy stays for both closings, so its count runs to 1 after Escape and to 2 after F11.
    QSignalSpy closed(&w, &OutputWindow::closed);
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!w.isVisible());
    // The window is a local variable and has to live through its own closing, or this second call
    // would touch a deleted object.
    w.showOn(nullptr);
    QVERIFY(w.isVisible());
    QTest::keyClick(&w, Qt::Key_F11);
    QCOMPARE(closed.size(), 2);
}

void TstProgramOutput::editorWindowDrivesIt()
{
    WindowFixture f;
    Project p;
    put(p, addFile(p, 500), V1, 0, 200);
    // Puts a 200-frame clip in the sequence, which leaves room for the steps to frames 25 and 24
    // below.
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    MonitorPanel *program = f.w().panels()->programMonitor();
    // Adds bit 2 to guides the output window takes. The monitor is given 1027 and the output must
    // report 1025, with that bit dropped.
    program->setGuides(1 | (4 << 8) | 2);
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Set before the output window is shown, so the window has to pick up the picture the monitor
    // already holds.
    program->view()->setPicture(picture);
    f.w().monitorsArea()->showOutput(true); // offscreen has one screen: the editor's
    OutputWindow *out = f.w().monitorsArea()->outputWindow();
    QVERIFY(out && out->isVisible());
    QCOMPARE(out->screen(), f.w().screen());
    QCOMPARE(out->guides(), 1 | (4 << 8));
    QCOMPARE(out->picture().size(), QSize(64, 36));
    QCOMPARE(out->timecode(), QStringLiteral("00:00:00:00"));
    Player *player = program->player();
    // The key goes to the output window but the program monitor's player must move: 0 + 25 = 25,
    // and Left then takes it back to 24.
    QTest::keyClick(out, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(player->position(), 25);
    QTest::keyClick(out, Qt::Key_Left);
    QCOMPARE(player->position(), 24);
    // Retries while events run, since the timecode may follow the player a little later than the
    // key.
    QTRY_COMPARE(out->timecode(), QStringLiteral("00:00:00:24"));
    QTest::keyClick(out, Qt::Key_Space);
    QVERIFY(player->isPlaying());
    QTest::keyClick(out, Qt::Key_Space);
    QVERIFY(!player->isPlaying());
    // Closing hides it; the next call shows the same window again.
    QPointer<OutputWindow> same = out;
    QTest::keyClick(out, Qt::Key_Escape);
    // A QPointer turns null when its object is destroyed, so the first half shows that closing did
    // not delete the window.
    QVERIFY(same && !same->isVisible());
    f.w().monitorsArea()->showOutput(false);
    QCOMPARE(f.w().monitorsArea()->outputWindow(), same.data());
    QVERIFY(same->isVisible());
}

void TstProgramOutput::commandsShowIt_data()
{
    // Serves twice: as the id given to runCommand, and after "menu:" as the object name of the
    // menu's action.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("full screen by id") << "fullScreen" << false;
    QTest::newRow("other screen by id") << "externalOutput" << false;
    QTest::newRow("full screen from the Video menu") << "fullScreen" << true;
    QTest::newRow("other screen from the Video menu") << "externalOutput" << true;
}

void TstProgramOutput::commandsShowIt()
{
    QFETCH(QString, id);
    QFETCH(bool, fromMenu);
    WindowFixture f;
    Project p;
    put(p, addFile(p, 500), V1, 0, 200);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // The timeline and the player are both put on frame 30, so whichever of them supplies the
    // timecode, the expected text is the same: 30 = 25 + 5, or 00:00:01:05.
    f.w().panels()->timeline()->setPlayhead(30, false);
    f.w().panels()->programMonitor()->player()->seek(30);
    // The window is made on first use, so there is none before the command has run.
    QVERIFY(!f.w().monitorsArea()->outputWindow());
    if (fromMenu) {
        auto *action = f.w().findChild<QAction *>(QStringLiteral("menu:") + id);
        QVERIFY(action);
        action->trigger();
    } else {
        f.w().runCommand(id);
    }
    OutputWindow *out = f.w().monitorsArea()->outputWindow();
    QVERIFY(out && out->isVisible());
    QVERIFY(out->windowState() & Qt::WindowFullScreen);
    QCOMPARE(out->timecode(), QStringLiteral("00:00:01:05"));
    // A command can answer in the status bar instead of doing its work; this rules that answer
    // out.
    QVERIFY(!f.w().bars()->statusText().contains(QLatin1String("not in this build")));
    // The same window every time.
    out->close();
    f.w().runCommand(id);
    // Compares pointers: the second run has to reuse the closed window, also in the rows where the
    // first run came from the menu.
    QCOMPARE(f.w().monitorsArea()->outputWindow(), out);
    QVERIFY(out->isVisible());
}

QTEST_MAIN(TstProgramOutput)
#include "tst_programoutput.moc"
