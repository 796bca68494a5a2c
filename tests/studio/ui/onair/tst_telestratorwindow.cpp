// The telestrator window over a real Program replay store, on a manual
// clock, and its drawing canvas driven by mouse events.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studioclock.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/onair/telestratorcanvas.h"
#include "studio/ui/onair/telestratorwindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/keywalk.h"
#include "tests/support/tempdatadir.h"

#include <QMouseEvent>
#include <QSlider>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <thread>

// Runs the telestrator window against a real engine and database in a temporary folder, with
// synthetic frames stored straight into the replay store. A typical test takes a clip from that
// store, adds drawings as text, waits for the background analysis and following to finish, and
// then reads the window or the clip the engine has on air. Time moves when a test advances the
// manual clock or steps the engine itself, so playing and fades need no real waiting. The canvas
// tests use a bare canvas with synthetic mouse events. The last test is the exception: it starts
// the main window and waits for real program frames.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

// Frames every 40 ms from 1000 to last.
void fill(ReplayBuffer &store, qint64 last)
{
    // The end is inclusive, so 9000 gives (9000 - 1000) / 40 + 1 = 201 frames and 4560 gives 90.
    // With a last below 1000 nothing is stored.
    for (qint64 ms = 1000; ms <= last; ms += 40) {
        QImage picture(320, 180, QImage::Format_RGB32);
        // Red climbs by one from frame to frame, so neighbouring pictures differ. The frame at
        // 1000 ms is (25, 142, 90).
        picture.fill(QColor(int(ms / 40) % 256, int(ms / 7) % 256, 90));
        store.add(picture, ms);
        while (!store.idle()) // the store drops pictures beyond a short queue
            std::this_thread::yield();
    }
}

// One window with everything it depends on. The window keeps plain pointers to the database and
// the engine, so it is declared last and destroyed first, and the folder that holds the database
// files goes last.
struct Rig
{
    testsupport::TempDataDir dir;
    Database database;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(50000);
    LiveEngine engine{nullptr, nullptr};
    std::unique_ptr<TelestratorWindow> window;

    explicit Rig(qint64 last = 9000, const QList<QPair<QString, QVariant>> &settings = {})
    {
        QString why;
        database.open(dir.path(), &why);
        // Settings are written before the window is built, so they are in place whenever it reads
        // them.
        for (const auto &[key, value] : settings)
            database.setSetting(key, value);
        engine.setReplayKeep(true, 60);
        // A last of 0 leaves the store empty while keeping is on, which is how the tests get a
        // window with nothing to take.
        if (last > 0)
            fill(engine.programReplayStore(), last);
        window = std::make_unique<TelestratorWindow>(&database, &engine);
        window->setClock(clock);
    }
    // Runs the event loop until the background work is over, or returns false when the wait times
    // out. It also asks for analysis frames, so it cannot succeed in the moment before a first
    // take has been analysed. An idle thread pool shows that no task is left, even one whose
    // result the window no longer counts.
    bool settled()
    {
        return QTest::qWaitFor([this] {
            return !window->analysisFrames().isEmpty() && window->followingRunning() == 0
                && QThreadPool::globalInstance()->activeThreadCount() == 0;
        });
    }
    // Steps the engine by hand at time 0 so that a clip just handed over goes on air, then returns
    // it, or null if there is none. The clip belongs to the engine.
    const ReplayClip *onAir()
    {
        engine.stepReplay(0);
        return engine.clipOnAir();
    }
};

// Delivers one mouse event synchronously, so its effect can be checked right after the call. It
// follows Qt's rules for the two button fields: a move has no causing button but reports the held
// one, while a release names its button and reports none held.
void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class TestTelestratorWindow : public QObject
{
    Q_OBJECT
private slots:
    void take_data()
    {
        // An end of -1 takes the clip up to the newest frame. The expected text joins the first
        // and last frame times with the time label: 5 s ending at 6000 starts at 6000 - 5000 =
        // 1000 and reads "1000..6000 5.0 / 5.0 s".
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("clip");
        QTest::newRow("15 s asked, 8 s kept") << qint64(9000) << 15 << qint64(-1) << "1000..9000 8.0 / 8.0 s";
        QTest::newRow("ending at a marker") << qint64(9000) << 5 << qint64(6000) << "1000..6000 5.0 / 5.0 s";
        QTest::newRow("no length: one second") << qint64(9000) << 20 << qint64(-1) << "8000..9000 1.0 / 1.0 s";
        QTest::newRow("nothing kept") << qint64(0) << 10 << qint64(-1) << "none 0.0 / 0.0 s";
    }
    void take()
    {
        QFETCH(qint64, kept);
        QFETCH(int, length);
        QFETCH(qint64, end);
        QFETCH(QString, clip);
        Rig rig(kept, {{"tele/length", length}});
        QCOMPARE(rig.window->timeText(), QStringLiteral("0.0 / 0.0 s"));
        rig.window->take(end);
        const auto &frames = rig.window->frames();
        const QString seen = (frames.isEmpty() ? QStringLiteral("none")
                                               : QStringLiteral("%1..%2").arg(frames.first().ms).arg(frames.last().ms))
            + QLatin1Char(' ') + rig.window->timeText();
        QCOMPARE(seen, clip);
        if (frames.isEmpty()) {
            QCOMPARE(rig.window->status(),
                     QStringLiteral("Nothing has been kept for this moment. Turn on keeping in the Replay window."));
            return;
        }
        // A new clip opens on its last frame, which is why the label shows the full length as the
        // position, as in 8.0 / 8.0 s.
        QCOMPARE(rig.window->slider()->value(), int(frames.size()) - 1);
        QVERIFY(!rig.window->canvas()->image.isNull());
        QVERIFY(rig.settled());
        // Analysis makes one picture for each clip frame, so an index means the same moment in
        // both lists. They are 480 wide although the stored pictures are 320 wide.
        QCOMPARE(rig.window->analysisFrames().size(), frames.size());
        QCOMPARE(rig.window->analysisFrames().first().width(), 480);
        QCOMPARE(rig.window->status(), QStringLiteral("Ready. Find the moment and draw on it."));
    }

    // The clip goes on air holding on the earliest drawing's frame.
    void showOnAirHolds_data()
    {
        QTest::addColumn<QStringList>("drawings");
        QTest::addColumn<int>("hold");
        QTest::addColumn<int>("holdFrame"); // -1: no stop
        // The text is kind, place in the clip from 0 to 1, then two points as fractions of the
        // picture. With 90 frames the last index is 89, so 0.449438 x 89 = 39.99998 is frame 40
        // and 0.134831 x 89 = 11.99996 is frame 12. Both need rounding, since cutting off the
        // fraction would land one frame early.
        QTest::newRow("one drawing on frame 40, hold 3") << QStringList{"arrow,0.449438,0.2,0.2,0.6,0.6"} << 3 << 40;
        QTest::newRow("hold 0 does not stop") << QStringList{"arrow,0.449438,0.2,0.2,0.6,0.6"} << 0 << -1;
        QTest::newRow("the earliest of frames 40 and 12")
            << QStringList{"ring,0.449438,0.5,0.5,0.6,0.5", "line,0.134831,0.1,0.1,0.3,0.3"} << 3 << 12;
        QTest::newRow("no drawings") << QStringList{} << 3 << -1;
    }
    void showOnAirHolds()
    {
        QFETCH(QStringList, drawings);
        QFETCH(int, hold);
        QFETCH(int, holdFrame);
        Rig rig(4560, {{"tele/length", 15}}); // 90 frames, 1000..4560
        rig.window->take(-1);
        QCOMPARE(rig.window->frames().size(), 90);
        for (const QString &d : drawings)
            rig.window->addMarkFromText(d);
        // Following runs in the background. Waiting here makes sure the marks have their paths
        // before they are handed over, which the path counts at the end rely on.
        QVERIFY(rig.settled());
        rig.window->showOnAirWith(50, hold);
        QCOMPARE(rig.database.setting("tele/hold", 3).toInt(), hold);
        const ReplayClip *clip = rig.onAir();
        QVERIFY(clip);
        QCOMPARE(clip->speed, 0.5);
        QCOMPARE(clip->frames.size(), 90);
        // The stop is a frame time, not an index: frame 40 is 1000 + 40 x 40 = 2600 ms and frame
        // 12 is 1480 ms. Without a drawing, or with a hold of 0, the clip carries -1 and a hold of
        // 0 ms.
        QCOMPARE(clip->holdAtMs, holdFrame < 0 ? qint64(-1) : rig.window->frames()[holdFrame].ms);
        QCOMPARE(clip->holdMs, holdFrame < 0 ? qint64(0) : qint64(hold) * 1000);
        QCOMPARE(clip->telestration->marks.size(), drawings.size());
        // A ring is followed by its centre alone and so has one path, while the arrow and the line
        // have one for each end.
        for (const TeleMark &m : clip->telestration->marks)
            QCOMPARE(m.paths.size(), m.kind == int(TeleKind::Ring) ? 1 : 2); // followed before going on air
    }

    void scriptedDrawings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("start");
        // The default clip has 201 frames, so the place 0.5 is 0.5 x 200 = frame 100 and the place
        // 1 is frame 200. A pen is turned into 13 points, the other kinds here keep their two. A
        // kind of -1 marks text that must be refused: it has five parts where six are needed.
        QTest::newRow("wavy pen in the middle") << "pen,0.5,0.2,0.5,0.8,0.5" << int(TeleKind::Pen) << 13 << 100;
        QTest::newRow("unknown word is an arrow") << "circle,1,0.2,0.5,0.8,0.5" << int(TeleKind::Arrow) << 2 << 200;
        QTest::newRow("case-sensitive") << "Spot,0,0.2,0.5,0.8,0.5" << int(TeleKind::Arrow) << 2 << 0;
        QTest::newRow("spot") << "spot,0,0.2,0.5,0.8,0.5" << int(TeleKind::Spot) << 2 << 0;
        QTest::newRow("too few parts") << "pen,0.5,0.2,0.5,0.8" << -1 << 0 << 0;
    }
    void scriptedDrawings()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, points);
        QFETCH(int, start);
        Rig rig;
        rig.window->take(-1);
        QCOMPARE(rig.window->frames().size(), 201);
        rig.window->addMarkFromText(text);
        if (kind < 0) {
            QVERIFY(rig.window->marks().isEmpty());
            return;
        }
        QCOMPARE(rig.window->marks().size(), 1);
        // This is a copy made before following has finished, so the paths have to be read from the
        // window again further down.
        const TeleMark mark = rig.window->marks().first();
        QCOMPARE(mark.kind, kind);
        QCOMPARE(mark.points.size(), points);
        QCOMPARE(mark.start, start);
        // Adding a drawing from text also moves the slider to its frame. After the take it stood
        // on 200.
        QCOMPARE(rig.window->slider()->value(), start);
        QCOMPARE(mark.id, 1);
        QCOMPARE(mark.color, QColor(0xFF, 0xD6, 0x00));
        // The pen line swings around the straight line between its ends, here y = 0.5. Point 3
        // lies at 0.5 + 0.03 x sin(1.5), about 0.5299.
        if (kind == int(TeleKind::Pen))
            QVERIFY(std::abs(mark.points[3].y() - (0.5 + 0.03 * std::sin(1.5))) < 1e-9);
        QVERIFY(rig.settled());
        QCOMPARE(rig.window->marks().first().paths.size(), mark.anchors().size());
        QCOMPARE(rig.window->status(), QStringLiteral("Ready. The drawings follow the movement."));
    }

    // Results of following that arrive after a new take or an undo change
    // nothing, and the count of running tasks still comes back to 0.
    void lateFollowingIsDropped()
    {
        Rig rig;
        rig.window->take(-1);
        QVERIFY(rig.settled());
        rig.window->addMarkFromText("ring,0.5,0.5,0.5,0.6,0.5");
        // No events run between adding the ring and this take, so the result of following cannot
        // have been delivered yet. The take drops the drawing and sets the running count to 0 at
        // once.
        rig.window->take(-1); // before the result comes back
        QCOMPARE(rig.window->followingRunning(), 0);
        QVERIFY(rig.window->marks().isEmpty());
        QVERIFY(rig.settled());
        // The late result has arrived by now. Had it been counted down as well, the count would be
        // -1 here.
        QCOMPARE(rig.window->followingRunning(), 0);
        // The generation goes up with each take, which lets a result from an earlier clip be told
        // apart from the present one.
        QCOMPARE(rig.window->generation(), 2);
        rig.window->addMarkFromText("ring,0.5,0.5,0.5,0.6,0.5");
        // An undo leaves the generation alone, so this late result belongs to the right clip but
        // finds its drawing gone. It must not bring the drawing back, and the status must still
        // return to ready.
        rig.window->undo();
        QVERIFY(rig.settled());
        QVERIFY(rig.window->marks().isEmpty());
        QCOMPARE(rig.window->status(), QStringLiteral("Ready. The drawings follow the movement."));
        rig.window->undo(); // nothing left: nothing happens
        rig.window->addMarkFromText("line,0.1,0.1,0.1,0.3,0.3");
        rig.window->clearAll();
        QVERIFY(rig.window->marks().isEmpty());
    }

    // At 25 % one second of clip takes four on the studio clock; Play on
    // the last frame starts again from the first, and it stops by itself.
    void playsOnTheClock()
    {
        Rig rig(5000, {{"tele/speed", 25}}); // a 4 s clip of 101 frames
        rig.window->take(-1);
        QCOMPARE(rig.window->slider()->value(), 100);
        // Play on the last frame would end at once, so it goes back to frame 0 first.
        rig.window->togglePlay();
        QVERIFY(rig.window->playing());
        QCOMPARE(rig.window->slider()->value(), 0);
        // 4000 ms at 25 % is 1000 ms of clip, so the frame shown is the one at 1000 + 1000 = 2000.
        rig.clock->advance(4000);
        rig.window->playTick();
        QCOMPARE(rig.window->frames()[rig.window->slider()->value()].ms, qint64(2000));
        QCOMPARE(rig.window->timeText(), QStringLiteral("1.0 / 4.0 s"));
        // Together 15990 ms have passed, which is 3997.5 ms of clip and still short of its 4000.
        // The next 10 ms reach the end exactly, and playing stops there on frame 100.
        rig.clock->advance(11990);
        rig.window->playTick();
        QVERIFY(rig.window->playing());
        rig.clock->advance(10);
        rig.window->playTick();
        QVERIFY(!rig.window->playing());
        QCOMPARE(rig.window->slider()->value(), 100);
    }

    // Play waits for a clip, Undo and Clear all for a drawing: greyed till then.
    // Show on air answers at once.
    void keysGreyUntilTheyCanAct()
    {
        Rig rig;
        auto key = [&rig](const QString &text) { return testsupport::pushButtonReading(rig.window.get(), text); };
        // One digit per button in the order of the list, 1 for enabled, so "0100" means that Show
        // on air alone can be pressed.
        auto enabled = [&] {
            QString out;
            for (const char *text : {"Play", "Show on air", "Undo", "Clear all"})
                out += key(QString::fromLatin1(text))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return out;
        };
        QCOMPARE(enabled(), QStringLiteral("0100"));
        key("Take the last seconds")->click();
        QCOMPARE(enabled(), QStringLiteral("1100"));
        rig.window->addMarkFromText("line,0.1,0.1,0.1,0.3,0.3");
        QCOMPARE(enabled(), QStringLiteral("1111"));
        key("Undo")->click();
        QVERIFY(rig.window->marks().isEmpty());
        QCOMPARE(enabled(), QStringLiteral("1100"));
        // The removed drawing may still be being followed, so the background work is left to
        // finish before the rig is destroyed.
        QVERIFY(rig.settled());
    }

    // "Show on air" lights "Back to live" as it hands the clip over, before the
    // engine's next tick reports it; "Back to live" greys as it is pressed,
    // also for a clip the engine had not put on air yet.
    void showOnAirLightsBackToLive_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("on air") << true;
        QTest::newRow("not on air yet") << false;
    }
    void showOnAirLightsBackToLive()
    {
        QFETCH(bool, ticked);
        Rig rig;
        auto key = [&rig](const QString &text) { return testsupport::pushButtonReading(rig.window.get(), text); };
        key("Take the last seconds")->click();
        QVERIFY(!key("Back to live")->isEnabled());
        key("Show on air")->click();
        QVERIFY(key("Back to live")->isEnabled());
        if (ticked) {
            // This step at time 0 puts the clip on air. The engine's report reaches the window
            // through the event loop, so events must run before the button is checked again.
            QVERIFY(rig.onAir());
            QCoreApplication::processEvents(); // its report
            QVERIFY(key("Back to live")->isEnabled());
        }
        key("Back to live")->click();
        QVERIFY(!key("Back to live")->isEnabled());
        for (const qint64 ms : {1000, 1000 + ReplayStage::kFadeMs}) // the stop, then the end of its fade
            rig.engine.stepReplay(ms);
        QVERIFY(!rig.engine.clipOnAir());
        // Reports still waiting are delivered now, and none of them may light the button again
        // after the stop.
        QCoreApplication::processEvents();
        QVERIFY(!key("Back to live")->isEnabled());
        QVERIFY(rig.settled());
    }

    // Show on air stays enabled without a clip, so pressing it has to explain itself in the status
    // line and hand nothing to the engine.
    void showOnAirWithoutClip()
    {
        Rig rig(0);
        testsupport::pushButtonReading(rig.window.get(), QStringLiteral("Show on air"))->click();
        QCOMPARE(rig.window->status(), QStringLiteral("Take a clip of the replay first."));
        QVERIFY(!rig.onAir());
    }

    // "Draw on the replay" opens one telestrator that takes the clip ending at the current marker.
    void openedFromTheReplayWindow()
    {
        testsupport::TempDataDir dir;
        Database database;
        QString why;
        database.open(dir.path(), &why);
        LiveEngine engine(nullptr, nullptr);
        ReplayWindow replay(&database, &engine);
        fill(engine.programReplayStore(), 9000);
        replay.runCommand("in=-3000");
        // Going back to live before marking puts the marker on the newest frame, and so the clip
        // must end at 9000 whatever was set before.
        replay.followLive();
        replay.runCommand("mark");
        replay.drawOnReplay();
        TelestratorWindow *tele = replay.telestrator();
        QCOMPARE(replay.telestrator(), tele);
        QVERIFY(tele->isVisible());
        QCOMPARE(tele->frames().last().ms, qint64(9000));
        QCOMPARE(tele->frames().first().ms, qint64(1000)); // 10 s asked, 8 s kept
        QVERIFY(QTest::qWaitFor([&] { return !tele->analysisFrames().isEmpty(); }));
    }

    void canvasDrags_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<QPointF>>("drag");
        QTest::addColumn<int>("points"); // of the accepted drawing; 0: dropped
        // The shortest accepted arrow is 8 widget pixels long. A pen is judged by its points
        // instead: the stroke below is barely 2 px long but passes with 3 points, while a tap
        // leaves one and is dropped.
        QTest::newRow("arrow 7 px dropped")
            << int(TeleKind::Arrow) << int(Qt::LeftButton) << QList<QPointF>{{300, 100}, {307, 100}} << 0;
        QTest::newRow("arrow 8 px accepted")
            << int(TeleKind::Arrow) << int(Qt::LeftButton) << QList<QPointF>{{300, 100}, {308, 100}} << 2;
        QTest::newRow("right button") << int(TeleKind::Arrow) << int(Qt::RightButton)
                                      << QList<QPointF>{{300, 100}, {400, 200}} << 0;
        QTest::newRow("pen tap") << int(TeleKind::Pen) << int(Qt::LeftButton) << QList<QPointF>{{300, 100}} << 0;
        QTest::newRow("pen stroke") << int(TeleKind::Pen) << int(Qt::LeftButton)
                                    << QList<QPointF>{{300, 100}, {301, 100}, {302, 101}} << 3;
        QTest::newRow("ring clamped to the border")
            << int(TeleKind::Ring) << int(Qt::LeftButton) << QList<QPointF>{{300, 100}, {20, 500}} << 2;
    }
    void canvasDrags()
    {
        QFETCH(int, tool);
        QFETCH(int, button);
        QFETCH(QList<QPointF>, drag);
        QFETCH(int, points);
        TeleCanvas canvas;
        canvas.resize(800, 360); // wider than 16:9: the picture is 640 x 360 at x 80
        QList<TeleMark> accepted;
        canvas.onMark = [&](const TeleMark &m) { accepted.append(m); };
        canvas.tool = tool;
        // The release repeats the last position, so a pen stroke ends up with one point per listed
        // position. The moves always report the left button held, so in the right button row it is
        // the press that must be refused.
        const auto drawOut = [&] {
            mouse(&canvas, QEvent::MouseButtonPress, drag.first(), Qt::MouseButton(button));
            for (int i = 1; i < drag.size(); ++i)
                mouse(&canvas, QEvent::MouseMove, drag[i]);
            mouse(&canvas, QEvent::MouseButtonRelease, drag.last(), Qt::MouseButton(button));
        };
        drawOut(); // no picture yet: nothing
        QVERIFY(accepted.isEmpty());
        canvas.image = QImage(3840, 2160, QImage::Format_RGB32);
        canvas.position = 6.5;
        QCOMPARE(canvas.pictureRect(), QRectF(80, 0, 640, 360));
        drawOut();
        QCOMPARE(accepted.size(), points > 0 ? 1 : 0);
        // The unfinished drawing is cleared on release, also when it was too short to be accepted.
        QVERIFY(!canvas.current);
        if (points == 0)
            return;
        const TeleMark &m = accepted.first();
        QCOMPARE(m.kind, tool);
        QCOMPARE(m.points.size(), points);
        // A drawing starts at the nearest frame, and the half in 6.5 rounds up to 7.
        QCOMPARE(m.start, 7);
        // Points are stored as fractions of the picture, not of the widget: x is (300 - 80) / 640.
        // The ring's release at (20, 500) lies left of and below the picture, so it is clamped to
        // (0, 1).
        QCOMPARE(m.points.first(), QPointF(220.0 / 640, 100.0 / 360));
        if (tool == int(TeleKind::Ring))
            QCOMPARE(m.points.last(), QPointF(0, 1));
    }

    void canvasShowsHintAndDrawings()
    {
        TeleCanvas canvas;
        canvas.resize(640, 360);
        QImage shot(canvas.size(), QImage::Format_RGB32);
        canvas.render(&shot);
        QCOMPARE(shot.pixelColor(5, 5), QColor(13, 15, 18));
        QList<TeleMark> marks;
        TeleMark line;
        line.kind = int(TeleKind::Line);
        line.color = Qt::red;
        line.start = 3;
        line.points = {{0.1, 0.5}, {0.9, 0.5}};
        marks.append(line);
        // The canvas reads the caller's list through a pointer, so the list has to stay alive
        // while the canvas paints.
        canvas.marks = &marks;
        canvas.image = QImage(640, 360, QImage::Format_RGB32);
        canvas.image.fill(Qt::gray);
        // A mark appears once the position rounds to its start frame. For start 3, a position of
        // 2.4 is still hidden and 2.5 is the first that shows it. The line crosses the whole
        // middle, so pixel (320, 180) tells the two apart.
        canvas.position = 2.4; // more than half a frame before the drawing
        canvas.render(&shot);
        QCOMPARE(shot.pixelColor(320, 180), QColor(Qt::gray));
        canvas.position = 2.5;
        canvas.render(&shot);
        QCOMPARE(shot.pixelColor(320, 180), QColor(Qt::red));
    }

    // In the real program a followed ring drawn on a still picture goes on
    // air around its point while the clip holds.
    void ringSurroundsItsPointOnAir()
    {
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        Source blue;
        blue.kind = int(SourceKind::SolidColor);
        blue.color = Qt::blue;
        blue.rect = QRectF(0, 0, 1, 1);
        db.addSource(db.addScene(QStringLiteral("main")), blue);
        // Program frames are then 640 x 360, the size that the pixel positions below are worked
        // out for.
        db.setSetting(QStringLiteral("output/height"), 360);
        MainWindow w(&db);
        auto *replay = w.findChild<ReplayWindow *>();
        ReplayBuffer &store = w.engine()->programReplayStore();
        // These frames come from the running program in real time, so the test has to wait until
        // more than 1.5 s have been kept.
        QTRY_VERIFY_WITH_TIMEOUT(!store.range().empty && store.range().last - store.range().first > 1500, 10000);
        TelestratorWindow *tele = replay->telestrator();
        tele->take(-1);
        QVERIFY(tele->frames().size() >= 2);
        tele->addMarkFromText(QStringLiteral("ring,0.5,0.5,0.5,0.6,0.5"));
        QVERIFY(QTest::qWaitFor([&] { return !tele->marks().first().paths.isEmpty(); }, 10000));
        // The ring reaches from x 0.5 to 0.6, which is 64 px of 640, giving 256 and 384. It is
        // drawn flattened, 24 px up and down, giving 156 and 204.
        const QList<QPoint> around{{320, 204}, {320, 156}, {256, 180}, {384, 180}};
        bool surrounded = false, centreClear = false;
        // Connected before the clip is shown, so that no frame is missed. A frame counts when all
        // four points are close to the default yellow (255, 214, 0). One such frame is enough, as
        // the flag is not taken back by the later ones.
        connect(w.engine(), &LiveEngine::programFrameReady, this, [&](const QImage &frame) {
            if (frame.size() != QSize(640, 360))
                return;
            bool all = true;
            for (const QPoint &p : around) {
                const QColor c = frame.pixelColor(p);
                all = all && c.red() > 200 && c.green() > 170 && c.blue() < 90;
            }
            if (all) {
                surrounded = true;
                centreClear = frame.pixelColor(320, 180).red() < 120; // the faint fill keeps the blue
            }
        });
        tele->showOnAirWith(100, 3);
        QTRY_VERIFY_WITH_TIMEOUT(surrounded, 8000);
        QVERIFY(centreClear);
        w.engine()->stopReplay();
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included at the
// end.
QTEST_MAIN(TestTelestratorWindow)
#include "tst_telestratorwindow.moc"
