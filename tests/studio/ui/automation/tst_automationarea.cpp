// The director, the playlist and the calendar on their own: the tool windows
// made by the test, and the scene list, the air and the recordings kept by a
// stub in place of the window.
#include "studio/ui/automation/automationarea.h"

#include "studio/model/studioclock.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/automation/schedulewindow.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studioareaservices.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The studio that the area talks to, reduced to plain fields: the tests set the inputs (scenes,
// air, recording, intros) and read back what the area asked for in calls, log and status. The host
// callbacks capture this, so the object has to stay where it was built. The area is declared last
// and is therefore destroyed first, while the windows, the hub and the fields behind its callbacks
// still exist.
struct Stub
{
    testsupport::StudioAreaServices services;
    std::shared_ptr<StudioContext> context = std::make_shared<StudioContext>();
    CaptureHub hub{nullptr};
    DirectorWindow director{&services.db};
    PlaylistWindow playlist{&services.db};
    ScheduleWindow schedule{&services.db};
    QPushButton onOff;
    QList<Scene> scenes;
    // -1 stands for no selected row, for which selectedScene answers nullptr; likewise program is
    // 0 until the first cut, as no scene is on air.
    int previewRow = -1;
    qint64 program = 0;
    StreamEncoder::State air = StreamEncoder::Idle;
    bool recording = false;
    QStringList intros{QStringLiteral("Opening"), QStringLiteral("Closing")};
    QStringList calls;
    QStringList log;
    QStringList status;
    std::unique_ptr<AutomationArea> area;

    Stub()
    {
        // No test here advances this clock, so the director's waiting time cannot run out between
        // two checks, however slow the machine is.
        context->setClock(std::make_shared<ManualClock>(1000));
        for (const char *name : {"News", "Talk"}) {
            Scene scene;
            // The ids come from the database, so the tests read them from scenes and do not assume
            // numbers.
            scene.id = services.db.addScene(QString::fromLatin1(name));
            scene.name = QString::fromLatin1(name);
            scenes.append(scene);
        }
        // A push button is not checkable by default; without this isChecked() would stay false and
        // a click would toggle nothing.
        onOff.setCheckable(true);
        AutomationArea::Host host;
        // The written return type matters: without it the lambda would return a copy of the list
        // and not the stub's own, which tests change after the area is built.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.programSceneId = [this] { return program; };
        host.selectedScene = [this]() -> const Scene * {
            return previewRow >= 0 && previewRow < scenes.size() ? &scenes[previewRow] : nullptr;
        };
        host.selectRow = [this](int row) { previewRow = row; };
        // Takes the scene from the selected row without a range check, so selectRow must have run
        // first. It reports success each time, so a refused cut is not covered here.
        host.cutToProgram = [this] {
            program = scenes[previewRow].id;
            return true;
        };
        // Each request becomes one line of text, such as "restart 2 fade", so that a test can
        // compare order, scene and kind of transition in one go.
        host.restartSceneMedia = [this](qint64 sceneId, bool fade) {
            calls << QStringLiteral("restart %1 %2").arg(sceneId).arg(fade ? "fade" : "cut");
        };
        // One microphone between two buses: the director's channel list has to leave out both the
        // first and the last entry.
        host.mixerChannels = [] {
            return QList<QPair<QString, QString>>{{QStringLiteral("master"), QStringLiteral("Master")},
                                                  {QStringLiteral("mic"), QStringLiteral("Microphone")},
                                                  {QStringLiteral("headphones"), QStringLiteral("Headphones")}};
        };
        host.currentLevels = [] { return QHash<QString, float>{{QStringLiteral("mic"), 0.5f}}; };
        host.introNames = [this] { return intros; };
        // The calendar stores an intro by name but plays it by position, so the area has to look
        // the name up: "Closing" is second in intros and arrives here as index 1.
        host.playIntroAt = [this](int index) { calls << QStringLiteral("intro %1").arg(index); };
        host.airState = [this] { return air; };
        host.goLive = [this] { calls << QStringLiteral("go live"); };
        host.markStopping = [this] { calls << QStringLiteral("stop the broadcast"); };
        host.recording = [this] { return recording; };
        host.startRecording = [this] { calls << QStringLiteral("start recording"); };
        host.stopRecording = [this] { calls << QStringLiteral("stop recording"); };
        host.logEntry = [this](const QString &text) { log << text; };
        // The second argument is dropped, so the tests compare the status text alone.
        host.showStatus = [this](const QString &text, int) { status << text; };
        area = std::make_unique<AutomationArea>(AutomationArea::Services{context, &hub}, std::move(host));
        // Wiring fills the callbacks of the windows (channels, scenes, putScene, videoRemaining)
        // and connects the button and the calendar. The tests use these only after the
        // constructor, so they go through the area and not straight to the stub.
        area->wire(&director, &playlist, &schedule, &onOff);
    }
};

} // namespace

// Each slot builds its own Stub, so no mode, selection or recorded call carries over. A slot with
// a matching _data slot runs once for each row of that table.
class TestAutomationArea : public QObject
{
    Q_OBJECT
private slots:
    void directorSeesTheDeskAndTheScenes();
    void switchFollowsTheDirector();
    void calendarEventsRun_data();
    void calendarEventsRun();
    void calendarNamesScenesAndIntros();
    void playlistGoesOnFromABrokenFile_data();
    void playlistGoesOnFromABrokenFile();
};

// Asks the director's callbacks directly, as the director itself would, and checks that the area
// translates them to the host: ids to rows on the way in, filtered lists on the way out.
void TestAutomationArea::directorSeesTheDeskAndTheScenes()
{
    Stub s;
    // The buses are no one's voice.
    QCOMPARE(s.director.channels(),
             (QList<QPair<QString, QString>>{{QStringLiteral("mic"), QStringLiteral("Microphone")}}));
    QCOMPARE(s.director.scenes().size(), 2);
    QCOMPARE(s.director.scenes().last().second, QStringLiteral("Talk"));

    // Into Preview only, then on air through the cut.
    s.director.putScene(s.scenes[1].id, false);
    QCOMPARE(s.previewRow, 1);
    QCOMPARE(s.director.previewScene(), s.scenes[1].id);
    QCOMPARE(s.program, qint64(0));
    // Going on air selects the scene's row and then cuts, so both previewRow and program move. The
    // unknown id below has to stop before either step, which is why row 0 from this call is still
    // selected afterwards.
    s.director.putScene(s.scenes[0].id, true);
    QCOMPARE(s.program, s.scenes[0].id);
    QCOMPARE(s.director.programScene(), s.scenes[0].id);
    s.director.putScene(99999, true); // a deleted scene changes nothing
    QCOMPARE(s.previewRow, 0);

    // Its own cut is no operator's cut; a cut it did not make pauses it.
    s.director.setMode(DirectorWindow::Auto);
    // The program scene here is the one the director put on air itself, so this tick must not take
    // it for an operator's cut.
    s.area->meterTick();
    QVERIFY(s.director.hintText().isEmpty());
    // Program changes without any call to the area, as when the operator cuts at the desk. Only
    // the next tick can notice that the scene is no longer the director's own choice.
    s.program = s.scenes[1].id;
    s.area->meterTick();
    QCOMPARE(s.director.hintText(), QStringLiteral("You cut: the director waits 8 seconds, then goes on."));
}

// The link between button and director runs both ways: setMode has to update the check mark, text
// and colour, and a click has to change the mode.
void TestAutomationArea::switchFollowsTheDirector()
{
    Stub s;
    s.director.setMode(DirectorWindow::Suggest);
    QVERIFY(s.onOff.isChecked());
    QCOMPARE(s.onOff.text(), QStringLiteral("AI Director: Preview"));
    QCOMPARE(s.onOff.styleSheet(),
             QStringLiteral("QPushButton { background: #f5a623; color: black; font-weight: 600; }"));
    s.onOff.click();
    QCOMPARE(s.director.mode(), int(DirectorWindow::Off));
    QCOMPARE(s.onOff.text(), QStringLiteral("AI Director: off"));
    QVERIFY(s.onOff.styleSheet().isEmpty());
    // Switching on again gives Suggest, the mode from before the click, and not Auto: a click on
    // the button does not hand the air to the director here.
    s.onOff.click();
    QCOMPARE(s.director.mode(), int(DirectorWindow::Suggest));
    s.director.setMode(DirectorWindow::Auto);
    QCOMPARE(s.onOff.text(), QStringLiteral("AI Director: on air"));
    // If the button's signals stayed blocked after its look was updated, later clicks would no
    // longer reach the director.
    QVERIFY(!s.onOff.signalsBlocked());
}

// One row for each action, with extra rows where the present state makes the action pointless. In
// those rows calls is empty but the status is still expected: the operator sees that the event
// came up even when nothing had to be done.
void TestAutomationArea::calendarEventsRun_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("air");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("status");
    // The column holds int, and a row's value must have exactly the column's type, so the enum
    // values are converted here and turned back in the test.
    const int idle = StreamEncoder::Idle;
    const int live = StreamEncoder::Live;
    QTest::newRow("go live") << 0 << "" << idle << false << QStringList{"go live"}
                             << "Calendar, 12:00: Go live (evening)";
    QTest::newRow("go live while live") << 0 << "" << live << false << QStringList{}
                                        << "Calendar, 12:00: Go live (evening)";
    QTest::newRow("end while live") << 1 << "" << live << false << QStringList{"stop the broadcast"}
                                    << "Calendar, 12:00: End the live broadcast (evening)";
    QTest::newRow("end while off air") << 1 << "" << idle << false << QStringList{}
                                       << "Calendar, 12:00: End the live broadcast (evening)";
    // "talk" is a placeholder: the scene's id is known only once the Stub has filled its database,
    // so the test replaces it in both the target and the expected calls.
    QTest::newRow("a scene on air") << 2 << "talk" << idle << false << QStringList{"restart talk fade"}
                                    << "Calendar, 12:00: Put a scene on air: Talk (evening)";
    // No scene has this id, so nothing is selected, cut or restarted, and the label says that the
    // scene was deleted.
    QTest::newRow("a deleted scene") << 2 << "99999" << idle << false << QStringList{}
                                     << "Calendar, 12:00: Put a scene on air: (deleted scene) (evening)";
    QTest::newRow("an intro") << 3 << "Closing" << idle << false << QStringList{"intro 1"}
                              << "Calendar, 12:00: Play an intro / outro: Closing (evening)";
    QTest::newRow("start recording") << 4 << "" << idle << false << QStringList{"start recording"}
                                     << "Calendar, 12:00: Start recording (evening)";
    QTest::newRow("start while recording")
        << 4 << "" << idle << true << QStringList{} << "Calendar, 12:00: Start recording (evening)";
    QTest::newRow("stop recording") << 5 << "" << idle << true << QStringList{"stop recording"}
                                    << "Calendar, 12:00: Stop recording (evening)";
    // A reminder reaches only the status line and the log; the host is asked for nothing.
    QTest::newRow("reminder") << 8 << "" << idle << false << QStringList{}
                              << "Calendar, 12:00: Reminder only (evening)";
}

void TestAutomationArea::calendarEventsRun()
{
    QFETCH(int, action);
    QFETCH(QString, target);
    QFETCH(int, air);
    QFETCH(bool, recording);
    QFETCH(QStringList, calls);
    QFETCH(QString, status);
    Stub s;
    // Gives the calendar the scene names. Without it the status would call even the existing scene
    // "(deleted scene)".
    s.area->showScenes();
    // Set after the area was wired: the callbacks read these fields when the event comes, so the
    // area has to ask for the state then and not keep an earlier answer.
    s.air = StreamEncoder::State(air);
    s.recording = recording;
    const QString talk = QString::number(s.scenes[1].id);
    // The time is left as constructed, which the expected texts show as 12:00.
    ScheduleWindow::Event event;
    event.action = action;
    event.target = target == QLatin1String("talk") ? talk : target;
    event.note = QStringLiteral("evening");
    // The area handles the event before emit returns, so the checks below need no event loop.
    emit s.schedule.due(event);
    // With id 2, for example, "restart talk fade" becomes "restart 2 fade"; the other expected
    // calls do not contain the word and stay as they are.
    calls.replaceInStrings(QStringLiteral("talk"), talk);
    QCOMPARE(s.calls, calls);
    QCOMPARE(s.status, QStringList{status});
    // The log line is built from the window's own event text, so the log and the calendar describe
    // an event in the same words.
    QCOMPARE(s.log, QStringList{QStringLiteral("Calendar: %1").arg(s.schedule.eventText(event))});
}

// The calendar labels a target from the names it was last given. A name it does not hold reads as
// deleted, so the area has to pass on each change of the scenes or intros.
void TestAutomationArea::calendarNamesScenesAndIntros()
{
    Stub s;
    ScheduleWindow::Event scene;
    scene.action = 2;
    scene.target = QString::number(s.scenes[1].id);
    // The scene exists, but the calendar has not been given the list yet; the same event gets its
    // name after showScenes().
    QCOMPARE(s.schedule.targetLabel(scene), QStringLiteral("(deleted scene)"));
    s.area->showScenes();
    QCOMPARE(s.schedule.targetLabel(scene), QStringLiteral("Talk"));

    ScheduleWindow::Event intro;
    intro.action = 3;
    intro.target = QStringLiteral("Opening");
    QCOMPARE(s.schedule.targetLabel(intro), QStringLiteral("Opening"));
    // The event still asks for "Opening", which is now gone. The label follows once
    // showCalendarIntros() has passed on the new names.
    s.intros = {QStringLiteral("Closing")};
    s.area->showCalendarIntros();
    QCOMPARE(s.schedule.targetLabel(intro), QStringLiteral("(deleted intro)"));

    // The playlist runs and stops by the calendar; a running one goes on where it is.
    s.playlist.addItem(s.scenes[0].id, 30);
    s.playlist.addItem(s.scenes[1].id, 30);
    QVERIFY(s.playlist.videoRemaining);
    // -1 means there is no video to wait for, which differs from 0, a video with nothing left to
    // show.
    QCOMPARE(s.playlist.videoRemaining(s.scenes[0].id), qint64(-1)); // no video
    CalendarEvent start;
    start.kind = CalendarEvent::Kind::StartPlaylist;
    s.area->runCalendarEvent(start);
    QVERIFY(s.playlist.running());
    QCOMPARE(s.calls.size(), 1);
    // Only the start of the text is compared, so the check does not depend on whether the playlist
    // fades or cuts.
    QVERIFY(s.calls.first().startsWith(QStringLiteral("restart %1").arg(s.scenes[0].id)));
    s.playlist.next();
    // Copied after next(), so the list already holds the restart of the second scene. A second
    // start event must add nothing: otherwise it would throw the show back to its first item.
    const QStringList played = s.calls;
    s.area->runCalendarEvent(start);
    QCOMPARE(s.calls, played);
    QVERIFY(s.calls.last().startsWith(QStringLiteral("restart %1").arg(s.scenes[1].id)));
    CalendarEvent stop;
    stop.kind = CalendarEvent::Kind::StopPlaylist;
    s.area->runCalendarEvent(stop);
    QVERIFY(!s.playlist.running());
}

// Two kinds of broken file: one that opens and plays but ends early, and one that never plays at
// all. Both must let the playlist go on.
void TestAutomationArea::playlistGoesOnFromABrokenFile_data()
{
    QTest::addColumn<double>("share"); // of the film's bytes left
    QTest::newRow("cut at half its bytes") << 0.5;
    QTest::newRow("not a film") << 0.0;
}

// A scene's film that plays once and breaks off has nothing more to show:
// the playlist's scene ends with it, whatever length the film claims.
void TestAutomationArea::playlistGoesOnFromABrokenFile()
{
    QFETCH(double, share);
    // Declared before the stub and so removed after it: the hub is gone before the folder with the
    // film is.
    QTemporaryDir dir;
    const QString film = dir.filePath(QStringLiteral("film.mp4"));
    if (!testsupport::makeCutFilm(film, share))
        QSKIP("ffmpeg is needed");
    Stub s;
    Source layer;
    layer.kind = int(SourceKind::VideoFile);
    layer.path = film;
    layer.visible = true;
    // The area reads the scenes through the host callback, so the new layer is visible to it
    // without another call.
    s.scenes[0].sources.append(layer);
    const QString id = sourceCaptureId(layer);
    // Play-once is set before the film is wanted, so that the hub knows it from the start of the
    // capture. The test needs the film to come to an end.
    s.hub.setPlayOnceIds({id});
    s.hub.setWanted({id});
    QTRY_VERIFY_WITH_TIMEOUT(s.hub.videoState(id).end != VideoEnd::None, testsupport::boundUnderLoad(10000));
    // The cut film still claims over two seconds more than it played, so the 0 below cannot come
    // from length minus position; it has to come from the end the hub reported. The file that is
    // no film has no such length to check.
    if (share > 0)
        QVERIFY(s.hub.videoState(id).duration - s.hub.videoState(id).position > 2000); // it claims more
    QCOMPARE(s.playlist.videoRemaining(s.scenes[0].id), qint64(0));
    // Nothing is wanted from the hub any more before the stub and the film's folder go away.
    s.hub.setWanted({});
}

QTEST_MAIN(TestAutomationArea)
#include "tst_automationarea.moc"
