// The header on its own: a test database, a plain window for its width and
// a stub of the recordings and the broadcast, with no main window.
#include "studio/ui/onair/headerarea.h"

#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace {

// Plays the recorder with a single flag: the start and stop callbacks change it and the recording
// callback reports it, so the header sees the result of its own request. The order of requests is
// kept in calls. The area is declared last and so is destroyed before the window and database it
// points to.
struct Header
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    bool recording = false;
    QStringList calls;
    std::unique_ptr<HeaderArea> area;

    Header()
    {
        db.open(dir.subdir(QStringLiteral("data")), nullptr);
        HeaderArea::Host host;
        host.recording = [this] { return recording; };
        // A fixed 65000 ms, which is one minute and five seconds, so the record key has a known
        // text to show.
        host.recordingElapsedMs = [] { return qint64(65000); };
        host.startRecording = [this] {
            calls << QStringLiteral("start");
            recording = true;
        };
        host.stopRecording = [this] {
            calls << QStringLiteral("stop");
            recording = false;
        };
        host.goLiveButton = [this] { calls << QStringLiteral("live"); };
        host.showLiveWindow = [] {};
        host.showOutputWindow = [] {};
        host.fillPartsMenu = [](QMenu *) {};
        host.studioIdle = [this] { return !recording; };
        host.refreshAirStatistics = [] {};
        area = std::make_unique<HeaderArea>(HeaderArea::Services{&db, &window}, std::move(host));
        area->setResourceSampler({}); // no sample of this machine
        // The built header becomes a child of the window, which lets the tests find its items by
        // object name and leaves their deletion to the window.
        area->build()->setParent(&window);
    }
};

} // namespace

class TestHeaderArea : public QObject
{
    Q_OBJECT
private slots:
    void narrowWindowHidesTheYieldingItemsInOrder();
    void recordKeyStartsAndStopsOnTheNextTurn();
    void liveKeySaysWhatAPressDoes();
    void subscribeWithoutABrowserShowsTheAddress();
};

// Narrows the window from 4000 to 400 in steps of 20 and checks at each width that the hidden
// items are the first ones of the list. With two hidden, for example, these must be brandMark and
// serverButton.
void TestHeaderArea::narrowWindowHidesTheYieldingItemsInOrder()
{
    Header h;
    const QStringList order{"brandMark", "serverButton", "information", "versionKey"};
    auto *subscribe = h.window.findChild<QWidget *>(QStringLiteral("subscribe"));
    QVERIFY(subscribe);
    QList<QWidget *> items;
    for (const QString &name : order)
        items << h.window.findChild<QWidget *>(name);
    // A renamed item would give a null pointer, so this stops the test before the loop uses it.
    QVERIFY(!items.contains(nullptr));

    int hidden = 0;
    for (int width = 4000; width >= 400; width -= 20) {
        h.window.resize(width, 600);
        // The window is not shown in this test, so the fitting is asked for directly after each
        // resize.
        h.area->fitHeader();
        int now = 0;
        // isHidden tells an item that was hidden itself. isVisible would be false for all of them,
        // since their window is not on screen.
        while (now < items.size() && items[now]->isHidden())
            ++now;
        for (int i = now; i < items.size(); ++i)
            QVERIFY2(!items[i]->isHidden(), qPrintable(order[i] + QStringLiteral(" hid out of turn")));
        QVERIFY(now >= hidden); // narrower never shows again what gave way
        hidden = now;
        QVERIFY(!h.area->goLiveKey()->isHidden());
        QVERIFY(!h.area->recordKey()->isHidden());
        // Reached nowhere else, Subscribe never gives way.
        QVERIFY(!subscribe->isHidden());
    }
    // At the narrowest width all four have given way, which the menu check below relies on.
    QCOMPARE(hidden, int(items.size()));

    // The Parts menu stands in for the hidden keys that do something.
    QMenu menu;
    h.area->offerHiddenHeaderKeys(&menu);
    QStringList offered;
    for (QAction *a : menu.actions())
        if (!a->isSeparator())
            offered << a->text();
    // Four items are hidden but three are offered: the brand mark has no entry.
    QCOMPARE(offered, (QStringList{"Server", "Information", "Check for updates"}));

    // One fit at the full width has to bring back everything, with no trace of the narrow widths
    // before it.
    h.window.resize(4000, 600);
    h.area->fitHeader();
    for (QWidget *item : items)
        QVERIFY(!item->isHidden());
}

// Starting reaches the recorder within the press. Stopping first shows "Saving..." on a disabled
// key and calls the recorder from a later turn of the event loop, so the key can show the wait
// before the work begins.
void TestHeaderArea::recordKeyStartsAndStopsOnTheNextTurn()
{
    Header h;
    QPushButton *record = h.area->recordKey();
    h.area->onRecordButton();
    QCOMPARE(h.calls, QStringList{QStringLiteral("start")});
    // Brings the elapsed time onto the key without waiting for any timer.
    h.area->showRecordingState();
    QCOMPARE(record->text(), QStringLiteral("Stop 00:01:05"));

    h.area->onRecordButton();
    QVERIFY(!record->isEnabled());
    QCOMPARE(record->text(), QStringLiteral("Saving..."));
    // Runs the event loop until the key is enabled again; the stop must have been noted by then.
    QTRY_VERIFY(record->isEnabled());
    QCOMPARE(h.calls, (QStringList{QStringLiteral("start"), QStringLiteral("stop")}));

    h.area->goLiveKey()->click();
    QCOMPARE(h.calls.last(), QStringLiteral("live"));
}

// Takes one header through the states in order instead of a new one for each, so that a text or
// light left over from the state before would fail the next step.
void TestHeaderArea::liveKeySaysWhatAPressDoes()
{
    Header h;
    QPushButton *live = h.area->goLiveKey();
    // The state to show, with the text and light the key must then have; lit is true for Live
    // alone.
    struct Step
    {
        StreamEncoder::State state;
        const char *text;
        bool lit;
    };
    // A broadcast started, ended, and one that failed while connecting.
    const Step steps[] = {
        {StreamEncoder::Idle, "Go Live", false},   {StreamEncoder::Connecting, "Cancel", false},
        {StreamEncoder::Live, "End Live", true},   {StreamEncoder::Stopping, "End Live", false},
        {StreamEncoder::Idle, "Go Live", false},   {StreamEncoder::Connecting, "Cancel", false},
        {StreamEncoder::Failed, "Go Live", false},
    };
    for (const Step &s : steps) {
        h.area->showAirLamp(s.state);
        QCOMPARE(live->text(), QString::fromLatin1(s.text));
        QCOMPARE(live->property("lit").toBool(), s.lit);
    }
}

void TestHeaderArea::subscribeWithoutABrowserShowsTheAddress()
{
    QTemporaryDir emptyPath; // no xdg-open, no browser
    // Kept so that the search path can be put back right after the click. The checks on the box
    // then run with the usual path again.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    qunsetenv("BROWSER");
    Header h;
    h.window.resize(1280, 80);
    h.window.show();
    auto *subscribe = h.window.findChild<QPushButton *>(QStringLiteral("subscribe"));
    QVERIFY(subscribe);
    subscribe->click();
    qputenv("PATH", path);
    // The box must exist as a child of the window as soon as the click returns, while its
    // appearance on screen may take some more turns of the event loop.
    auto *box = h.window.findChild<QDialog *>(QStringLiteral("addressToCopy"));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->findChild<QLineEdit *>(QStringLiteral("address"))->text(),
             QStringLiteral("https://www.youtube.com/@JORVTremola?sub_confirmation=1"));
}

QTEST_MAIN(TestHeaderArea)
#include "tst_headerarea.moc"
