// The guests area on its own: a database and the scene list kept by the test
// in place of the window, and a video-call provider in place of the server.
#include "studio/ui/cameras/guestsarea.h"

#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

// Each callback notes what the area asks for, so tests compare whole lists and counts. The area is
// declared last and so destroyed first, while the database and the window it was given still
// exist.
struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    QList<Scene> scenes;
    QStringList presets;
    QStringList status;
    int inputRefreshes = 0;
    std::unique_ptr<GuestsArea> area;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        GuestsArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // The id of the scene to keep is ignored, as no row is selected here. The list is replaced
        // as a whole, so what a test reads from scenes must be read after the call.
        host.reloadScenes = [this](qint64) { scenes = db.loadScenes(); };
        host.refreshInputs = [this] { ++inputRefreshes; };
        host.addSourcePreset = [this](const QString &preset) { presets << preset; };
        host.showStatus = [this](const QString &text, int) { status << text; };
        host.updateAudioActivity = [] {};
        host.dialogParent = [this] { return &window; };
        area = std::make_unique<GuestsArea>(GuestsArea::Services{&db, &window}, std::move(host));
    }
};

} // namespace

class TestGuestsArea : public QObject
{
    Q_OBJECT
private slots:
    void meetingBecomesAScene_data();
    void meetingBecomesAScene();
    void menuLinksTheGuestsOfTheScenes();
    void videoCallTellsLinksNotStored();
    void noSecondCallInsideTheFirst();
    void boxWaitsForTheNetworkOutsideTheCaller();
};

void TestGuestsArea::meetingBecomesAScene_data()
{
    QTest::addColumn<QString>("window"); // empty: the meeting's live stream to port 1940
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("live stream") << QString() << int(SourceKind::Network)
                                 << "Waiting for the Zoom stream on port 1940.";
    QTest::newRow("meeting window") << "Zoom Meeting" << int(SourceKind::ProgramWindow)
                                    << "The Zoom window is a scene in the rundown.";
}

void TestGuestsArea::meetingBecomesAScene()
{
    QFETCH(QString, window);
    QFETCH(int, kind);
    QFETCH(QString, status);
    Stub s;
    // Two ways in, one result: either call makes a scene of the same name with a single layer, and
    // only the kind of that layer and the status line tell them apart.
    if (window.isEmpty())
        s.area->onMeetingStreamRequested(1940);
    else
        s.area->addZoomWindowScene(window);
    QCOMPARE(s.scenes.size(), 1);
    QCOMPARE(s.scenes.first().name, QStringLiteral("Zoom meeting"));
    QCOMPARE(s.scenes.first().sources.size(), 1);
    QCOMPARE(s.scenes.first().sources.first().kind, kind);
    if (!window.isEmpty()) {
        QCOMPARE(s.scenes.first().sources.first().name, QStringLiteral("Zoom window"));
        QCOMPARE(s.scenes.first().sources.first().path, window); // found again by its title
    }
    // Making the scene refreshes the inputs once and shows one status line, whichever way it came.
    QCOMPARE(s.inputRefreshes, 1);
    QCOMPARE(s.status, QStringList{status});

    s.area->addZoomWindowScene(QString()); // no window chosen: no scene
    QCOMPARE(s.scenes.size(), 1);
}

void TestGuestsArea::menuLinksTheGuestsOfTheScenes()
{
    Stub s;
    Source guest;
    guest.kind = int(SourceKind::Network);
    // The number after the colon is the guest's slot: this layer gives the menu its entry for
    // guest 3, and slot 3 is the one the provider below calls connected.
    guest.path = QStringLiteral("guest:3");
    s.db.addSource(s.db.addScene(QStringLiteral("Guests")), guest);
    // Loaded by hand because the layer was written straight to the database; the menu is built
    // from the scene list, not from the database.
    s.scenes = s.db.loadScenes();

    GuestsArea::VideoCallProvider provider;
    provider.connected = [](int slot) { return slot == 3; };
    provider.status = [](int) {
        VideoCallStatus status;
        status.link = QStringLiteral("https://studio.example:8443/g/abc");
        return status;
    };
    // Answers the box in place of a person: done(0) closes it, so the test is not left with an
    // open box.
    provider.answer = [](QMessageBox *box) { box->done(0); };
    s.area->setVideoCallProvider(provider);

    QMenu *menu = s.area->guestMenu();
    QCOMPARE(menu->actions().size(), 3); // add, separator, guest 3
    // Adding a guest goes through the host as a source preset; the area adds no layer of its own
    // here.
    menu->actions().first()->trigger();
    QCOMPARE(s.presets, QStringList{QStringLiteral("videocall")});
    QVERIFY(menu->actions().last()->text().contains(QStringLiteral("connected")));
    menu->actions().last()->trigger();
    QCOMPARE(s.area->videoCallSlot(), 3);
    // The menu belongs to whoever asked for it, so the test deletes it.
    delete menu;
}

void TestGuestsArea::videoCallTellsLinksNotStored()
{
    VideoCallStatus status;
    // With storeProblem empty the details have no such line; with a text in it the line closes the
    // details, set off by a blank line.
    QVERIFY(!videoCallDetails(status, false).contains(QStringLiteral("Not stored")));
    status.storeProblem = QStringLiteral("the folder /k/jorv of the key file cannot be made");
    QVERIFY(videoCallDetails(status, false)
                .endsWith(QStringLiteral("\n\nThe link: Not stored, so it lasts only until the studio closes: the "
                                         "folder /k/jorv of the key file cannot be made")));
}

// While the first call's status is asked for (the network wait), a second
// call asked for meanwhile opens nothing: one call box, for the first guest.
void TestGuestsArea::noSecondCallInsideTheFirst()
{
    Stub s;
    QStringList asked, shown;
    GuestsArea::VideoCallProvider provider;
    provider.status = [&](int slot) {
        asked << QString::number(slot);
        // Asks for guest 2 from inside the status call of guest 1. Were it let through, status
        // would run again and asked would hold "1" and "2"; the condition on slot 1 keeps the
        // nesting to one level.
        if (slot == 1)
            s.area->openVideoCall(2);
        VideoCallStatus status;
        status.link = QStringLiteral("https://studio.example:8443/g/%1").arg(slot);
        return status;
    };
    provider.answer = [&](QMessageBox *box) {
        shown << box->text();
        box->done(0);
    };
    s.area->setVideoCallProvider(provider);
    s.area->openVideoCall(1);
    QCOMPARE(asked, QStringList{QStringLiteral("1")});
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(QStringLiteral("guest 1")));
    // The refused call has not moved the slot away from guest 1 either.
    QCOMPARE(s.area->videoCallSlot(), 1);
    // Shows that the block on a second call is lifted once the first box is closed.
    s.area->openVideoCall(2); // afterwards the next call opens
    QCOMPARE(shown.size(), 2);
}

// The box waits for the network check from the event loop: the click that
// asked returns at once, and a second call asked for meanwhile is not opened.
void TestGuestsArea::boxWaitsForTheNetworkOutsideTheCaller()
{
    Stub s;
    QStringList shown;
    int looks = 0;
    GuestsArea::VideoCallProvider provider;
    // False for the first three looks and true from the fourth, so the area has to ask again
    // several times before the box may open.
    provider.networkKnown = [&] { return ++looks > 3; };
    provider.status = [](int slot) {
        VideoCallStatus status;
        status.link = QStringLiteral("https://studio.example:8443/g/%1").arg(slot);
        return status;
    };
    provider.answer = [&](QMessageBox *box) {
        shown << box->text();
        box->done(0);
    };
    s.area->setVideoCallProvider(provider);
    s.area->openVideoCall(1);
    // Still empty here: openVideoCall() has returned without a box, as the network was not yet
    // known.
    QVERIFY(shown.isEmpty());
    s.area->openVideoCall(2);
    // The slot is set as soon as the wait begins, and the call for guest 2 leaves it alone.
    QCOMPARE(s.area->videoCallSlot(), 1);
    // Runs the event loop while it waits, which gives the area its chance to look again and open
    // the box.
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(QStringLiteral("guest 1")));
    // By now networkKnown answers true at once, but the test still waits, since the box may again
    // come from the event loop.
    s.area->openVideoCall(2); // afterwards the next call opens
    QTRY_COMPARE(shown.size(), 2);
}

QTEST_MAIN(TestGuestsArea)
#include "tst_guestsarea.moc"
