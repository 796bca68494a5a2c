// The update area on its own: a bare window, a manual clock and a busy flag
// in place of the studio.
#include "studio/ui/workspace/updatesarea.h"

#include "studio/app/database.h"
#include "studio/app/updater.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "tests/support/tempdatadir.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Gives an UpdatesArea small callbacks in place of the main window. They read and write the fields
// below through this, so a changed field counts from the area's next call on. The area is
// destroyed before the updater, window, context and database it was given.
struct Area
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(5000);
    QWidget window;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<UpdatesArea> area;
    // Answers both busy and onAirOrRecording, so setting it looks to the area like a running
    // broadcast.
    bool busy = false;
    // On the steady clock. 0 means never busy: the clock starts at 5000, well within the quiet
    // time after 0, and yet the countdown begins at once.
    qint64 lastBusyMs = 0;
    int closes = 0;
    QStringList statuses;

    Area()
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        context.setClock(clock);
        updater = std::make_unique<Updater>(QString(), dir.subdir(QStringLiteral("updates")));
        area = std::make_unique<UpdatesArea>(UpdatesArea::Services{.context = &context,
                                                                   .database = &db,
                                                                   .window = &window},
                                             UpdatesArea::Host{.busy = [this] { return busy; },
                                                               .lastBusyMs = [this] { return lastBusyMs; },
                                                               .refreshBusy = [] {},
                                                               .onAirOrRecording = [this] { return busy; },
                                                               .closeWindow = [this] { ++closes; },
                                                               .showStatus = [this](const QString &text,
                                                                                    int) { statuses << text; }});
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(area->buildBanner());
        // The area is not handed this button; it has to find it in the window, so the object name
        // must stay as it is.
        auto *key = new QToolButton(&window);
        key->setObjectName(QStringLiteral("versionKey"));
        // Counts from 2 here, so two ticks reach the installation.
        area->attachUpdater(updater.get(), 2);
    }
    void ready() { emit updater->updateReady(QStringLiteral("0.2.0"), QString()); }
    // Measured against the window because that is never shown.
    bool shown() const { return area->banner()->isVisibleTo(&window); }
};

} // namespace

// Checks the countdown and the close question without recordings or message boxes.
class TestUpdatesArea : public QObject
{
    Q_OBJECT
private slots:
    void countdownFollowsTheBusyState();
    void closeQuestionOnlyWithAReadyUpdate();
};

// Goes from the countdown through a busy spell and the quiet time to the attempt to install.
void TestUpdatesArea::countdownFollowsTheBusyState()
{
    Area a;
    QVERIFY(!a.shown());
    a.ready();
    QCOMPARE(a.area->bannerText(), QStringLiteral("Updating to version 0.2.0 in 2 s. The program will restart."));
    QVERIFY(
        a.window.findChild<QToolButton *>(QStringLiteral("versionKey"))->toolTip().contains("Update 0.2.0 is ready."));
    a.busy = true;
    a.area->updateTick();
    // The tick while busy takes nothing off; the count stays at its start.
    QCOMPARE(a.area->countdown(), 2);
    QCOMPARE(a.area->bannerText(),
             QStringLiteral("Update 0.2.0 is ready. It will be installed after the broadcast ends."));
    a.busy = false;
    // Nothing here keeps this time by itself, so the test writes the moment at which the busy
    // spell ended.
    a.lastBusyMs = a.clock->steadyMillis();
    QVERIFY(a.area->wasBusyRecently());
    a.clock->advance(UpdatesArea::kCalmAfterBusyMs);
    QVERIFY(!a.area->wasBusyRecently());
    a.area->updateTick();
    QCOMPARE(a.area->countdown(), 1);
    // There is no installer: the window stays and the status line tells so.
    a.area->updateTick();
    QVERIFY(!a.area->installStarted());
    // The window is closed only for an installer that has started, so a failed start must not ask
    // for it.
    QCOMPARE(a.closes, 0);
    QCOMPARE(a.statuses, QStringList{"The update could not be started."});
    QVERIFY(!a.shown());
}

// offerInstallOnClose() returns whether the window may close: true with no update ready, false on
// Cancel.
void TestUpdatesArea::closeQuestionOnlyWithAReadyUpdate()
{
    Area a;
    QStringList asked;
    auto answer = QMessageBox::Cancel;
    // Takes the answer by reference, so the change to Yes below reaches the second question.
    const UpdatesArea::CloseAnswer ask = [&](const QString &title, const QString &, QMessageBox::StandardButtons,
                                             QMessageBox::StandardButton, QMessageBox::StandardButton) {
        asked << title;
        return answer;
    };
    QVERIFY(a.area->offerInstallOnClose(ask));
    QVERIFY(asked.isEmpty());
    a.ready();
    QVERIFY(!a.area->offerInstallOnClose(ask));
    answer = QMessageBox::Yes; // the installer does not start: nothing is left marked as installing
    // Yes lets the window close even though the installer did not start.
    QVERIFY(a.area->offerInstallOnClose(ask));
    // Two titles for three calls: the first call had no update to ask about. The inner brackets
    // keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(asked, (QStringList{"Install the update?", "Install the update?"}));
    QVERIFY(!a.area->installStarted());
    QCOMPARE(a.db.setting(QStringLiteral("update/installing")).toString(), QString());
}

QTEST_MAIN(TestUpdatesArea)
#include "tst_updatesarea.moc"
