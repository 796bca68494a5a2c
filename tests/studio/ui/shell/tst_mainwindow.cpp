// The main window built offscreen on a private data folder: construction,
// the stored settings it reads and writes, and the delayed save.
#include "platform/threadpriority.h"
#include "studio/app/database.h"
#include "studio/app/eventlog.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/diagnostics/resourcesampler.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/equalizerdialog.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/loadbound.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wordreader.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// One studio's data for a test: a temporary folder and the database opened in it. The window is
// handed a raw pointer to db, so a test declares its window after the Studio and the window goes
// first when the test ends. Within the struct the database goes before the folder, as members are
// destroyed in reverse order. Calling window() a second time on the same Studio plays a restart on
// the stored settings.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    Studio() { QVERIFY(db.open(dir.path(), nullptr)); }
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

// Gives an array one comparable form, so that a mismatch prints both sides as readable text. A
// value that is not an array turns into an empty one and reads "[]".
QString text(const QJsonValue &v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// The nice values of the process's threads named `name` (the kernel's
// thread name, which Qt sets from the thread's class).
QList<int> threadNices(const QString &name)
{
    // Walks one directory per thread of this process. A thread may end between the listing and the
    // reading, so a file that does not open is passed over and is no failure. An empty list means
    // that no thread has the name at this moment.
    QList<int> nices;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLatin1(comm.readAll()).trimmed() != name)
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // A thread name may itself hold spaces or parentheses, so the split starts after the last
        // closing one. The +2 steps over that parenthesis and the space behind it, which puts
        // field 3 at index 0 and the nice value, field 19, at index 16.
        const QByteArray line = stat.readAll();
        // Fields after the parenthesised name: state is field 3, nice field 19.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            nices.append(fields[16].toInt());
    }
    return nices;
}

} // namespace

// Each private slot is one test for Qt Test, and a slot ending in _data fills the table of rows
// for the slot of the same name, which then runs once per row. No state is kept in the class: the
// tests build what they need as locals, so they do not depend on their order.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void freshFolder();
    void aboutLineLeavesAMessage_data();
    void aboutLineLeavesAMessage();
    void engineThreadNice();
    void compositorsDrawFromTheRundownAndTheGraphics();
    void headerItemsFollowWidth_data();
    void headerItemsFollowWidth();
    void gaugesReadWhole_data();
    void gaugesReadWhole();
    void goLiveStaysWhole_data();
    void goLiveStaysWhole();
    void mixerAndConsoleMirror();
    void routeOfOneIsNotKept();
    void equalizerBands_data();
    void equalizerBands();
    void masterEvenLevel();
    void trackRecordingRefusedShowsWhy();
    void autoCorrectTakesPreviewPicture();
    void canvasFromHeight_data();
    void canvasFromHeight();
    void playOnceSet_data();
    void playOnceSet();
    void freshSettings();
    void oldDestinationMigrates_data();
    void oldDestinationMigrates();
    void recordMigrationRunsOnce();
    void storedValuesLoad_data();
    void storedValuesLoad();
    void everyKeyRoundTrips();
    void windowKeysLoad();
    void burstGivesOneSave();
    void saveWritesChangedKeysOnly();
    void deleteConfirmation_data();
    void deleteConfirmation();
    void offScreenToolWindowComesBack();
    void toolWindowLargerThanTheScreenFitsIt();
    void captureErrorLoggedOnce();
    void extraScreensReopen();
    void savedSplittersComeBack();
    void controlPanelKeys();
    void liveWindowGetsTheRecord();
};

// The second row's message is empty, which makes the test skip showStatus, so the about line
// itself has to appear. Only its beginning is given, up to the colon.
void TestMainWindow::aboutLineLeavesAMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown"); // a start: the status line starts with it
    QTest::newRow("a message of the first moments") << "The camera could not start." << "The camera could not start.";
    QTest::newRow("nothing said") << "" << "JORV Tremola 0.1.200: ";
}

// The about line of the start waits for an empty status line.
void TestMainWindow::aboutLineLeavesAMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    Studio s;
    auto w = s.window();
    // The message is given 10000 ms, which has to be longer than kAboutLineMs: a message that had
    // run out by then would leave the line empty and the about line would rightly fill it.
    if (!message.isEmpty())
        w->showStatus(message, 10000);
    // Started after the window's own: it fires after the about line's.
    bool past = false;
    QTimer::singleShot(MainWindow::kAboutLineMs, w.get(), [&past] { past = true; });
    QVERIFY(QTest::qWaitFor([&past] { return past; }, testsupport::boundUnderLoad(MainWindow::kAboutLineMs + 5000)));
    QVERIFY2(w->statusBar()->currentMessage().startsWith(shown), qPrintable(w->statusBar()->currentMessage()));
}

// What a window makes of a database with nothing in it: the default canvas and rate, a running
// engine, a scene sender that is off, and the named parts that other code and tests look up by
// object name.
void TestMainWindow::freshFolder()
{
    Studio s;
    auto w = s.window();
    QCOMPARE(w->engine()->canvas(), QSize(1920, 1080));
    QCOMPARE(w->engine()->broadcastRate(), 30);
    QVERIFY(w->engine()->isRunning());
    QVERIFY(!w->sceneSender()->isEnabled());
    QVERIFY(w->hub()->playOnceIds().isEmpty());
    QCOMPARE(w->windowTitle(), QStringLiteral("JORV Tremola 0.1.200"));
    QCOMPARE(w->minimumSize(), MainWindow::kMinimumSize);
    w->show();
    // Asks for less than the minimum on purpose. The window has to stay at kMinimumSize or above
    // in both directions.
    w->resize(600, 400);
    QVERIFY(w->width() >= MainWindow::kMinimumSize.width() && w->height() >= MainWindow::kMinimumSize.height());
    for (const char *name : {"bottom4", "sections5", "work1", "inner1", "monitors5"})
        QVERIFY2(w->splitter(QString::fromLatin1(name)), name);
    for (const char *name : {"bank", "keys", "scenes", "mixer"})
        QVERIFY2(w->findChild<QWidget *>(QString::fromLatin1(name)), name);
    // The Qt children come in ownership order: audio, hub, main encoder, engine.
    const QObjectList kids = w->children();
    // The casts are used for their address only and nothing is called through them. A
    // reinterpret_cast does not adjust the pointer, so the lookup works only while QObject lies at
    // the very start of these two classes.
    const qsizetype audio = kids.indexOf(reinterpret_cast<QObject *>(w->audio()));
    const qsizetype hub = kids.indexOf(w->hub());
    const qsizetype encoder = kids.indexOf(reinterpret_cast<QObject *>(w->mainEncoder()));
    const qsizetype engine = kids.indexOf(w->engine());
    // indexOf gives -1 for a pointer that is not a child. With audio at 0 or above and each
    // further index larger than the one before, the chain also proves that all four are children.
    // The order matters because QObject deletes its remaining children from the front of this
    // list.
    QVERIFY(audio >= 0 && audio < hub && hub < encoder && encoder < engine);
}

void TestMainWindow::compositorsDrawFromTheRundownAndTheGraphics()
{
    Studio s;
    auto w = s.window();
    LiveEngine *engine = w->engine();
    // The program, the preview and one lane stand for the engine's compositors. Each must have
    // been given real tables in place of the shared empty ones, with as many scenes as the scene
    // state holds and with the drawing hooks set, since a compositor without a hook has nothing to
    // call for that kind of graphic.
    for (Compositor *c : {&engine->programCompositor, &engine->previewCompositor, &engine->laneCompositor(2)}) {
        const auto tables = c->tables();
        QVERIFY(tables != CompositorTables::none());
        QCOMPARE(tables->scenes.size(), qsizetype(w->sceneState()->scenes().size()));
        QVERIFY(tables->hooks.makeNameTitle && tables->hooks.paintNewsStrap && tables->hooks.renderGfx);
    }
    // The scene sender's slots too, also when it is switched on later.
    w->sceneSender()->setEnabled(true);
    // The slot is looked up only after the sender is on and the scenes have been synced once more.
    // Its compositor came into use after the window was built, so this shows that the tables also
    // reach compositors which were not there at the start.
    w->sceneState()->syncEngineScenes();
    const SceneSender::Slot *slot = w->sceneSender()->slotAt(0);
    QVERIFY(slot);
    QVERIFY(slot->compositor()->tables()->hooks.makeNameTitle);
    w->sceneSender()->setEnabled(false);
}

// Checks that the engine's thread, and not the caller's, gets the raised priority. On Linux the
// nice value belongs to each thread, which is why everything here is read by thread id.
void TestMainWindow::engineThreadNice()
{
    // Whether this process may raise a thread's priority at all.
    const int before = getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    bool allowed = false;
    // The trial runs on a thread of its own, which ends at once, so the nice value of the test's
    // thread is not touched by it. Going to a lower nice value needs a right that an ordinary user
    // often lacks. The join comes before allowed is read.
    std::thread([&] { allowed = platform::setCurrentThreadNice(before - 1); }).join();
    Studio s;
    auto w = s.window();
    QVERIFY(w->engine()->isRunning());
    const int wanted = allowed ? MainWindow::kEngineNice : before;
    // Polled, because isRunning can already be true while the new thread has not yet got its name
    // or its nice value. Comparing with a list of one also demands that exactly one thread has
    // this name. Where raising is refused, the thread keeps the value it inherited.
    QTRY_COMPARE(threadNices(QStringLiteral("LiveEngine")), QList<int>{wanted});
    QCOMPARE(getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))), before);
}

// The rows go down past one step at a time: 2040 shows everything, 2039 has lost the wordmark,
// 1859 the status detail as well, and 1379 the gauges too. The 2039 row also shows that losing one
// item does not take the next with it.
void TestMainWindow::headerItemsFollowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wordmark");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("gauges");
    QTest::newRow("2040") << 2040 << true << true << true;
    QTest::newRow("2039") << 2039 << false << true << true;
    QTest::newRow("1859") << 1859 << false << false << true;
    QTest::newRow("1379") << 1379 << false << false << false;
}

void TestMainWindow::headerItemsFollowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wordmark);
    QFETCH(bool, detail);
    QFETCH(bool, gauges);
    Studio s;
    auto w = s.window();
    auto *header = w->findChild<QWidget *>(QStringLiteral("header"));
    QVERIFY(header);
    QHash<QString, QWidget *> items;
    // Plain labels bearing the names of the header's items, added after the window was built. They
    // are shown and hidden correctly only if the header finds its items by object name when it is
    // resized, and not through pointers kept from its construction.
    for (const char *name : {"wordmark", "statusDetail", "cpuGauge", "gpuGauge", "ramGauge"}) {
        auto *item = new QLabel(header);
        item->setObjectName(QString::fromLatin1(name));
        items.insert(item->objectName(), item);
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The 2040 row starts at 1500, where the wordmark is hidden, and has to bring it back. The
    // other rows start at 2100, where all is shown, and have to hide. Without this first size an
    // item could pass merely by being in its starting state.
    w->resize(width == 2040 ? 1500 : 2100, 800); // from the other side of each step
    QTest::qWait(20);
    w->resize(width, 800);
    QTRY_COMPARE(w->width(), width);
    // isHidden tells whether the item itself was hidden, apart from the state of its parents. Only
    // the first check waits: the detail and the gauges are expected to have been settled in the
    // same pass as the wordmark.
    QTRY_COMPARE(!items["wordmark"]->isHidden(), wordmark);
    QCOMPARE(!items["statusDetail"]->isHidden(), detail);
    for (const char *name : {"cpuGauge", "gpuGauge", "ramGauge"})
        QCOMPARE(!items[QString::fromLatin1(name)]->isHidden(), gauges);
}

// The figure changes its unit at 1024 MB: 1023 is still written in megabytes and is the longest
// text the gauge must hold, while 1536 divided by 1024 gives 1.5 GB. The first two rows use the
// narrowest width at which the gauges show.
void TestMainWindow::gaugesReadWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("memoryMb");
    QTest::addColumn<QString>("words"); // the memory gauge's, as read back
    QTest::newRow("1380, a little memory") << 1380 << 237.0 << "237 MB/31%";
    QTest::newRow("1380, the widest figure") << 1380 << 1023.0 << "1023 MB/31%";
    QTest::newRow("1600, in gigabytes") << 1600 << 1536.0 << "1.5 GB/31%";
}

// From the header's width for them on, the three gauges show, each figure
// whole after its caption: what the studio uses and, after the slash, the computer.
void TestMainWindow::gaugesReadWhole()
{
    QFETCH(int, width);
    QFETCH(double, memoryMb);
    QFETCH(QString, words);
    Studio s;
    auto w = s.window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(width, 800);
    QTRY_COMPARE(w->width(), width);
    ResourceUsage usage;
    // The process figure counts one fully used core as 100, so it is scaled by the number of
    // threads for the gauge to divide again. On 8 threads it is 100 here, which gives 12.5 of the
    // whole computer and is shown rounded as 13%.
    usage.processCpu = 12.5 * QThread::idealThreadCount();
    usage.systemCpu = 100;
    usage.processGpu = 9;
    usage.systemGpu = 100;
    usage.processMemoryMb = memoryMb;
    usage.systemMemoryPct = 31;
    usage.systemMemoryTotalMb = 16000;
    const QHash<QString, QString> wanted{{"cpuGauge", "CPU 13%/100%"}, {"gpuGauge", "GPU 9%/100%"},
                                         {"ramGauge", "RAM " + words}};
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        QWidget *gauge = w->findChild<QWidget *>(it.key());
        QVERIFY(gauge);
        QTRY_VERIFY(gauge->isVisible());
        // The gauge's rectangle is brought into window coordinates first, so a gauge that is
        // visible but pushed past the window's edge fails here.
        QVERIFY(w->rect().contains(QRect(gauge->mapTo(w.get(), QPoint(0, 0)), gauge->size())));
        // The sampler may come between: the reading is drawn as it is given.
        w->header()->showResources(usage);
        // The grab follows showResources with no return to the event loop, so no reading from the
        // sampler can replace the given one before it is drawn.
        const QImage picture = gauge->grab().toImage();
        // The words above the bar, dark on the plain look of the test.
        QString read = testsupport::readInk(picture, QRect(0, 0, picture.width(), 20), Qt::black,
                                            QStringLiteral("eng"), 160, 110);
        // The spaces are taken out of both texts, since a reader of pictures may see a gap where
        // none was written or miss a narrow one. The letters, digits and signs still have to agree
        // exactly.
        read.remove(QLatin1Char(' '));
        QString expected = it.value();
        QCOMPARE(read, expected.remove(QLatin1Char(' ')));
    }
}

void TestMainWindow::goLiveStaysWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("subscribed");
    QTest::newRow("smallest") << MainWindow::kMinimumSize.width() << false;
    QTest::newRow("1280") << 1280 << false;
    QTest::newRow("1280, subscribed") << 1280 << true;
    QTest::newRow("1366") << 1366 << false;
    QTest::newRow("1920") << 1920 << false;
    QTest::newRow("1920, subscribed") << 1920 << true;
}

// Checks three things at each width: that Go live and Record are never cut, that the other keys
// give way strictly in their order and only when they must, and that the Parts menu offers each
// key which has gone.
void TestMainWindow::goLiveStaysWhole()
{
    QFETCH(int, width);
    QFETCH(bool, subscribed);
    Studio s;
    // Stored before the window is made, so that it is built already knowing whether Subscribe is
    // wanted.
    s.db.setSetting(QStringLiteral("ui/subscribed"), subscribed);
    auto w = s.window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(width, 800);
    QTRY_COMPARE(w->width(), width);
    auto item = [&w](const char *name) { return w->findChild<QAbstractButton *>(QString::fromLatin1(name)); };
    // Whole means that the key is no narrower than its own minimum and that its rectangle, in
    // window coordinates, lies fully inside the window.
    auto whole = [&w](const QWidget *key) {
        return key->width() >= key->minimumWidth()
            && w->rect().contains(QRect(key->mapTo(w.get(), QPoint(0, 0)), key->size()));
    };
    // What gives way, in the order it does (Subscribe only while wanted),
    // and the Parts menu entry that stands in for it.
    const std::pair<const char *, QString> order[] = {{"subscribe", "Subscribe"},
                                                      {"brandMark", QString()},
                                                      {"serverButton", "Server"},
                                                      {"information", "Information"},
                                                      {"versionKey", "Check for updates"}};
    QList<QAbstractButton *> yielding;
    QHash<QAbstractButton *, QString> offers;
    for (const auto &[name, offer] : order)
        if (!subscribed || qstrcmp(name, "subscribe") != 0) {
            // For a subscribed studio Subscribe is left out of this list, because it is then
            // hidden at any width and would otherwise count as a key that had to give way. The
            // brand mark has an empty offer, meaning that no menu entry stands in for it.
            yielding.append(item(name));
            offers.insert(yielding.last(), offer);
        }
    QLayout *row = item("goLive")->parentWidget()->layout();
    QWidget *status = item("goLive")->parentWidget()->findChild<QWidget *>(QStringLiteral("status"));
    qsizetype hidden = 0;
    // Counts the hidden keys from the front of the order and refuses any hidden key after the
    // first one that shows. With the first two hidden and the server key showing, hidden is 2; if
    // the information key were hidden as well, the order would be broken and the answer is false.
    // The count is made anew at each call, so after the wait below it holds the state that passed.
    auto laidOut = [&] {
        hidden = 0;
        while (hidden < yielding.size() && yielding[hidden]->isHidden())
            ++hidden;
        for (qsizetype i = hidden; i < yielding.size(); ++i)
            if (yielding[i]->isHidden())
                return false;
        if (!whole(item("goLive")) || !whole(item("record")))
            return false;
        // Nothing hides that would have fitted: the room left to the status
        // text, which takes what the others leave, would not hold it.
        const QAbstractButton *last = hidden > 0 ? yielding[hidden - 1] : nullptr;
        // The last key hidden is the first that could come back. With a spacing of 8 and a last
        // key 90 wide, the status text must be narrower than 98, or there was room for that key. A
        // key without a minimum width is measured by its size hint. When nothing is hidden there
        // is nothing to check.
        return !last
            || status->width()
            < row->spacing() + (last->minimumWidth() > 0 ? last->minimumWidth() : last->minimumSizeHint().width());
    };
    // Polled, because a resize may take more than one layout pass to settle.
    QTRY_VERIFY(laidOut());
    QVERIFY(!subscribed || item("subscribe")->isHidden());
    if (width >= 1920)
        QCOMPARE(hidden, 0);
    // The Parts menu stands in for each hidden key.
    QMenu *parts = qobject_cast<QPushButton *>(item("partsButton"))->menu();
    // Emitted by hand, so the menu brings its entries up to date without being opened. An open
    // popup would take the input and could hold up the test.
    emit parts->aboutToShow();
    for (QAbstractButton *key : std::as_const(yielding)) {
        QAction *offer = nullptr;
        for (QAction *a : parts->actions())
            if (!a->isSeparator() && a->text() == offers.value(key))
                offer = a;
        // Holds in both directions: a hidden key with an offer must have its entry, and a key that
        // shows, or one with an empty offer, must have none.
        QCOMPARE(offer != nullptr, key->isHidden() && !offers.value(key).isEmpty());
        // Server and Information only open windows of the studio.
        if (!offer || (key != item("serverButton") && key != item("information")))
            continue;
        // The entry has to work by clicking the key it stands in for, exactly once, even though
        // that key is hidden. So the two ways to the same action cannot drift apart.
        QSignalSpy clicked(key, &QAbstractButton::clicked);
        offer->trigger();
        QCOMPARE(clicked.count(), 1);
    }
}

// The mixer panel and the console are two views of one state held by the sound desk. The test
// emits the signals of a view as if the operator had moved it, then checks the desk's state and
// the other view. The second direction uses other values, so a view that kept the old ones would
// show.
void TestMainWindow::mixerAndConsoleMirror()
{
    Studio s;
    auto w = s.window();
    emit w->soundDesk()->mixerPanel()->channelChanged(QStringLiteral("cam1"), -3.0, true);
    QCOMPARE(w->soundDesk()->channelGains().value(QStringLiteral("cam1")), (SoundDeskArea::ChannelState{-3.0, true}));
    QCOMPARE(w->soundDesk()->console()->channel(QStringLiteral("cam1")), qMakePair(-3.0, true));
    emit w->soundDesk()->console()->channelChanged(QStringLiteral("cam1"), 2.0, false);
    QCOMPARE(w->soundDesk()->channelGains().value(QStringLiteral("cam1")), (SoundDeskArea::ChannelState{2.0, false}));
    QCOMPARE(w->soundDesk()->mixerPanel()->channel(QStringLiteral("cam1")), qMakePair(2.0, false));

    emit w->soundDesk()->mixerPanel()->cueChanged(QStringLiteral("mic"), true);
    QVERIFY(w->soundDesk()->cueChannels().contains(QStringLiteral("mic")));
    QVERIFY(w->soundDesk()->console()->cueShown(QStringLiteral("mic")));
    // The cue is set from the panel and cleared from the console, so both views and the set of
    // cued channels have to follow whichever view spoke last.
    emit w->soundDesk()->console()->cueChanged(QStringLiteral("mic"), false);
    QVERIFY(w->soundDesk()->cueChannels().isEmpty());
    QVERIFY(!w->soundDesk()->mixerPanel()->cueShown(QStringLiteral("mic")));

    emit w->soundDesk()->console()->busDeviceChosen(1, QStringLiteral("hdmi"));
    // A choice for a second bus is made before the first one is checked, so a device stored under
    // the wrong bus would be noticed.
    emit w->soundDesk()->console()->busDeviceChosen(2, QStringLiteral("none"));
    QCOMPARE(w->soundDesk()->busDevices()[1], QStringLiteral("hdmi"));
}

void TestMainWindow::routeOfOneIsNotKept()
{
    Studio s;
    auto w = s.window();
    emit w->soundDesk()->console()->routeChanged(QStringLiteral("mic"), 3);
    QCOMPARE(w->soundDesk()->audioRoutes().value(QStringLiteral("mic")), 3);
    // A route of 1 is the plain case and is expressed by having no entry. Going back to it must
    // remove the entry made for 3, so that the map holds only the channels that differ.
    emit w->soundDesk()->console()->routeChanged(QStringLiteral("mic"), 1);
    QVERIFY(!w->soundDesk()->audioRoutes().contains(QStringLiteral("mic")));
}

void TestMainWindow::equalizerBands_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("on");
    QTest::newRow("all flat") << 0 << false;
    QTest::newRow("one band up") << 3 << true;
}

// Follows a change from the dialog to the desk and on to the console. The channel starts with its
// effects off, so whether they are on afterwards is decided by the bands alone: all at 0 leaves
// them off, and one band at 3 turns them on.
void TestMainWindow::equalizerBands()
{
    QFETCH(int, band);
    QFETCH(bool, on);
    Studio s;
    auto w = s.window();
    const QString key = QStringLiteral("cam1");
    QVERIFY(!w->soundDesk()->channelFx().value(key).on);
    emit w->soundDesk()->mixerPanel()->equalizerRequested(key, QStringLiteral("Camera"));
    QCOMPARE(w->soundDesk()->equalizer()->channelKey(), key);
    QCOMPARE(w->soundDesk()->equalizer()->bands(), QList<int>(10, 0));
    QVERIFY(w->soundDesk()->equalizer()->isVisible());
    // Ten bands in rising order. The one at index 4 is the 500 Hz band, so its value has to arrive
    // in g500.
    QList<int> bands(10, 0);
    bands[4] = band;
    emit w->soundDesk()->equalizer()->bandsChanged(key, bands);
    const AudioFxSettings fx = w->soundDesk()->channelFx().value(key);
    QCOMPARE(fx.on, on);
    QCOMPARE(fx.g500, band);
    QCOMPARE(w->soundDesk()->console()->fx(key), fx);
}

// The switch on the mixer's master strip moves autoLevel between 100 and 0 and nothing else. The
// master's effects must stay on when it goes off, because the limiter still works through them.
void TestMainWindow::masterEvenLevel()
{
    Studio s;
    auto w = s.window();
    const QString master = QStringLiteral("master");
    emit w->soundDesk()->mixerPanel()->masterLevelChanged(true);
    AudioFxSettings fx = w->soundDesk()->channelFx().value(master);
    QCOMPARE(fx.autoLevel, 100);
    QVERIFY(fx.on && fx.limiter);
    emit w->soundDesk()->mixerPanel()->masterLevelChanged(false);
    fx = w->soundDesk()->channelFx().value(master);
    QCOMPARE(fx.autoLevel, 0);
    QVERIFY(fx.on && fx.limiter); // both stay as they were
}

void TestMainWindow::trackRecordingRefusedShowsWhy()
{
    Studio s;
    auto w = s.window();
    BroadcastSettings b = w->settingsArea()->settings();
    // Nothing can create a folder under /proc, not even root, so the refusal comes on every Linux
    // machine and does not depend on who runs the test.
    b.recordFolder = QStringLiteral("/proc/no-such-place");
    w->settingsArea()->setSettings(b);
    emit w->soundDesk()->console()->multitrackToggled(true);
    QVERIFY(w->statusBar()->currentMessage().startsWith(QStringLiteral("Separate audio tracks could not start: ")));
    // The console's switch has to fall back to off. Left on, it would tell the operator that
    // tracks are being recorded when the start had failed.
    QVERIFY(!w->soundDesk()->console()->multitrackShown());
}

// The picture for the automatic correction is not taken at the moment of the request but some time
// after it: 200 ms later there must still be none, and then one arrives without a further request.
// Its size must be that of the preview monitor's picture.
void TestMainWindow::autoCorrectTakesPreviewPicture()
{
    Studio s;
    auto w = s.window();
    auto *effects = w->findChild<EffectsDialog *>();
    QVERIFY(effects);
    // The running engine keeps handing the monitor pictures of the empty canvas.
    QTRY_VERIFY(!w->previewMonitor()->image().isNull());
    emit effects->autoRequested();
    QTest::qWait(200);
    QVERIFY(effects->autoPicture().isNull());
    QTRY_VERIFY(!effects->autoPicture().isNull());
    QCOMPARE(effects->autoPicture().size(), w->previewMonitor()->image().size());
}

// The width comes from the height at 16 to 9 in whole numbers: 720 times 16 over 9 is 1280
// exactly, while 1000 gives 1777.7 and is cut to 1777.
void TestMainWindow::canvasFromHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QSize>("canvas");
    QTest::newRow("720") << 720 << 25 << QSize(1280, 720);
    QTest::newRow("1000 rounds down") << 1000 << 25 << QSize(1777, 1000);
}

void TestMainWindow::canvasFromHeight()
{
    QFETCH(int, height);
    QFETCH(int, fps);
    QFETCH(QSize, canvas);
    Studio s;
    // Both values are stored before the window exists, because the engine and the scene sender
    // take their size and rate while it is built. The sender must agree with the engine, as both
    // come from the same two settings.
    s.db.setSetting(QStringLiteral("output/height"), height);
    s.db.setSetting(QStringLiteral("output/fps"), fps);
    auto w = s.window();
    QCOMPARE(w->engine()->canvas(), canvas);
    QCOMPARE(w->engine()->broadcastRate(), fps);
    QCOMPARE(w->sceneSender()->size(), canvas);
    QCOMPARE(w->sceneSender()->frameRate(), fps);
}

// Only a JSON array counts as a stored list. An object with the right name as a key, or a bare
// name that is not JSON at all, gives an empty set and not a guess at what was meant.
void TestMainWindow::playOnceSet_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("array") << R"(["video:/a.mp4","camera:1"])" << QStringList{"video:/a.mp4", "camera:1"};
    QTest::newRow("object") << R"({"video:/a.mp4":true})" << QStringList{};
    QTest::newRow("text") << "video:/a.mp4" << QStringList{};
}

void TestMainWindow::playOnceSet()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ids);
    Studio s;
    s.db.setSetting(QStringLiteral("video/once"), stored);
    auto w = s.window();
    QCOMPARE(w->hub()->playOnceIds(), QSet<QString>(ids.begin(), ids.end()));
}

// The defaults that a start without stored settings has to give. Only the first destination is
// enabled, with an empty address and key, and the master channel begins with its effects, limiter
// and full automatic level on.
void TestMainWindow::freshSettings()
{
    Studio s;
    auto w = s.window();
    const BroadcastSettings &b = w->settingsArea()->settings();
    QCOMPARE(b.destinations[0].platform, 0);
    QVERIFY(b.destinations[0].enabled);
    QVERIFY(b.destinations[0].url.isEmpty() && b.destinations[0].key.isEmpty());
    QCOMPARE(b.destinations[1].platform, 1);
    QVERIFY(!b.destinations[1].enabled);
    QVERIFY(b.recordFolder.endsWith(QStringLiteral("/JORV Tremola")));
    QCOMPARE(w->videoLayouts()->videoLayout(), 0);
    QCOMPARE(w->videoLayouts()->layoutPlaces(3), VideoLayout::kIdentityPlaces);
    QCOMPARE(w->transitions()->stinger(0), QStringLiteral("builtin:0"));
    QCOMPARE(w->transitions()->stinger(1), QStringLiteral("builtin:2"));
    const AudioFxSettings master = w->soundDesk()->channelFx().value(QStringLiteral("master"));
    QVERIFY(master.on && master.limiter);
    QCOMPARE(master.autoLevel, 100);
    QCOMPARE(master.ratio, 3);
    QCOMPARE(master.gate, -80);
}

// A studio once stored a single destination under three separate keys. A custom server keeps its
// address, whereas the address of a known platform is dropped, since the platform number already
// says where to send. The stream key is kept in both rows.
void TestMainWindow::oldDestinationMigrates_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("firstPlatform");
    QTest::addColumn<QString>("firstUrl");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("customUrl");
    QTest::newRow("custom server") << "rtmp://example.net/live" << 1 << 1 << "rtmp://example.net/live"
                                   << "abc"
                                   << "rtmp://example.net/live";
    QTest::newRow("youtube address") << "rtmp://a.rtmp.youtube.com/live2" << 0 << 0 << ""
                                     << "abc"
                                     << "";
}

void TestMainWindow::oldDestinationMigrates()
{
    QFETCH(QString, url);
    QFETCH(int, platform);
    QFETCH(int, firstPlatform);
    QFETCH(QString, firstUrl);
    QFETCH(QString, firstKey);
    QFETCH(QString, customUrl);
    Studio s;
    s.db.setSetting(QStringLiteral("output/url"), url);
    s.db.setSetting(QStringLiteral("output/key"), QStringLiteral("abc"));
    s.db.setSetting(QStringLiteral("output/platform"), platform);
    auto w = s.window();
    const LiveDestination &first = w->settingsArea()->settings().destinations[0];
    QVERIFY(first.enabled);
    QCOMPARE(first.platform, firstPlatform);
    QCOMPARE(first.url, firstUrl);
    QCOMPARE(first.key, firstKey);
    // The entry of platform 1 holds the custom address. It is the first destination when the old
    // record was custom, and otherwise the second one, which must then have stayed empty.
    const LiveDestination &custom = firstPlatform == 1 ? first : w->settingsArea()->settings().destinations[1];
    QCOMPARE(custom.url, customUrl);
}

// The first start sets the recording choices and leaves two version marks in the database. Those
// marks are what stops a later start from setting the choices again.
void TestMainWindow::recordMigrationRunsOnce()
{
    Studio s;
    {
        // The inner block ends the first window before the database is read, and before the second
        // window starts on what it left behind.
        auto w = s.window();
    }
    QCOMPARE(s.db.setting(QStringLiteral("record/whatVersion")).toInt(), 1);
    QCOMPARE(s.db.setting(QStringLiteral("record/soundVersion")).toInt(), 2);
    QCOMPARE(s.db.setting(QStringLiteral("record/program")).toBool(), true);
    QCOMPARE(s.db.setting(QStringLiteral("record/preview")).toBool(), false);
    // The operator's later choice survives the next start.
    s.db.setSetting(QStringLiteral("record/program"), false);
    // The value 2 differs from what a fresh start would choose or is at least set after the marks
    // were written, so a migration that ran again would have to be seen leaving it alone.
    s.db.setSetting(QStringLiteral("record/sceneSound"), 2);
    auto w = s.window();
    QCOMPARE(w->settingsArea()->settings().recordProgram, false);
    QCOMPARE(w->settingsArea()->settings().recordSceneSound, 2);
}

void TestMainWindow::storedValuesLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Four places have to be a rearrangement of 0 to 3. A repeated number or a missing part gives
    // the plain order. Numbers out of range are first brought to the nearest end: 5,-1,2,1 becomes
    // 3,0,2,1, which has no repeats and is therefore kept.
    QTest::newRow("places repeated") << "layout/places3"
                                     << "2,2,1,0"
                                     << "0,1,2,3";
    QTest::newRow("places three parts") << "layout/places3"
                                        << "2,1,0"
                                        << "0,1,2,3";
    QTest::newRow("places clamped") << "layout/places3"
                                    << "5,-1,2,1"
                                    << "3,0,2,1";
    // Layout numbers run from 0 to 13, and a stored number outside them is moved to the nearer end
    // and not reset to the default.
    QTest::newRow("layout above") << "layout/video"
                                  << "20"
                                  << "13";
    QTest::newRow("layout below") << "layout/video"
                                  << "-4"
                                  << "0";
    // A stinger given as a file path is not taken over and falls back to the built-in one. The
    // stored keys count from 1 and the lookup counts from 0, so stinger1 is read back as
    // stinger(0).
    QTest::newRow("stinger file") << "transition/stinger1"
                                  << "/videos/wipe.mov"
                                  << "builtin:0";
    QTest::newRow("stinger builtin") << "transition/stinger2"
                                     << "builtin:4"
                                     << "builtin:4";
    QTest::newRow("ten destinations") << "output/destinations"
                                      << "10"
                                      << "8";
    // Only the general recording format is stored. The scenes have no format of their own here, so
    // they take it over.
    QTest::newRow("scene formats follow") << "record/format"
                                          << "mkv"
                                          << "mkv";
}

void TestMainWindow::storedValuesLoad()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    Studio s;
    // For this row the stored text is a count and not the value itself, so the list is built here.
    // Each address carries its number, which lets the check below tell which entries were kept.
    if (key == QLatin1String("output/destinations")) {
        QJsonArray many;
        for (int i = 0; i < stored.toInt(); ++i)
            many.append(QJsonObject{{"enabled", true}, {"platform", 5}, {"url", QStringLiteral("rtmp://h/%1").arg(i)}});
        s.db.setSetting(key, QJsonDocument(many).toJson(QJsonDocument::Compact));
    } else {
        s.db.setSetting(key, stored);
    }
    auto w = s.window();
    QString got;
    if (key.startsWith(QLatin1String("layout/places"))) {
        const VideoLayout::Places p = w->videoLayouts()->layoutPlaces(3);
        got = QStringLiteral("%1,%2,%3,%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    } else if (key == QLatin1String("layout/video")) {
        got = QString::number(w->videoLayouts()->videoLayout());
    } else if (key.startsWith(QLatin1String("transition/stinger"))) {
        got = w->transitions()->stinger(key.endsWith(QLatin1Char('1')) ? 0 : 1);
    } else if (key == QLatin1String("output/destinations")) {
        int n = 0;
        for (const LiveDestination &d : w->settingsArea()->settings().destinations)
            n += d.platform == 5 ? 1 : 0;
        got = QString::number(n);
        // Of ten entries the first eight are kept in their order, so the last place holds number
        // 7, and 8 and 9 are dropped. The count alone would not show which ones had gone.
        QCOMPARE(w->settingsArea()->settings().destinations[7].url, QStringLiteral("rtmp://h/7"));
    } else {
        got = w->settingsArea()->settings().sceneRecFormat;
    }
    QCOMPARE(got, expected);
}

// Saves a record with many fields changed and reads it back through a second window. In between it
// looks at the raw database for the few values whose stored form differs from the one in memory. A
// new setting belongs in both halves, the assignment and the comparison.
void TestMainWindow::everyKeyRoundTrips()
{
    Studio s;
    BroadcastSettings b;
    {
        auto w = s.window();
        b = w->settingsArea()->settings();
        b.destinations[2].enabled = true;
        b.destinations[2].key = QStringLiteral("secret-key");
        // Larger than 32 bits can hold. It is stored as text, because a JSON number is read as a
        // double, which is exact only up to 2 to the power of 53.
        b.destinations[2].fg = 1234567890123;
        b.profiles.append({QStringLiteral("Evening"), QJsonArray{QJsonObject{{"key", "k2"}, {"url", "rtmp://x"}}}});
        b.height = 720;
        b.fps = 50;
        b.kbps = 4500;
        b.audioKbps = 128;
        b.adaptive = false;
        b.encoder = QStringLiteral("libx264");
        b.reconnect = false;
        b.language = QStringLiteral("hy");
        b.theme = QStringLiteral("light");
        b.touch = true;
        b.shortcuts = {{QStringLiteral("take"), QStringLiteral("Space")},
                       {QStringLiteral("cut"), QStringLiteral("Return")}};
        b.micOn = true;
        b.micDevice = QStringLiteral("mic-1");
        b.headphones = QStringLiteral("phones");
        b.recordFolder = QStringLiteral("/rec");
        b.recordFormat = QStringLiteral("mkv");
        b.recordHeight = 720;
        b.recordKbps = 9000;
        b.recordProgram = false;
        b.recordPreview = true;
        b.recordScenes = {3, 9};
        b.recordSceneSound = 2;
        b.recordPreviewSound = 2;
        b.recordAudioKbps = 256;
        b.recordMultitrack = true;
        b.sceneRecFolder = QStringLiteral("/scenes");
        b.sceneRecFormat = QStringLiteral("mov");
        b.sceneRecHeight = 540;
        b.sceneRecKbps = 7000;
        b.sceneRecSound = 2;
        b.clockOnAir = true;
        b.clockCorner = 3;
        b.clockSeconds = true;
        b.clockDate = true;
        b.clockSize = 9;
        // The record is handed over as a whole, then saved at once, without waiting for the
        // delayed save. The copy in b outlives the window and is what the second window is
        // compared with.
        w->settingsArea()->setSettings(b);
        w->soundDesk()->setChannelGain(QStringLiteral("input:1"), -3.5, true);
        w->settingsArea()->saveSettings();
    }
    // "fg" is text, the shortcuts come out sorted by command.
    const QJsonArray stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("output/destinations")).toByteArray()).array();
    // All eight places are stored, the unused ones too, so an entry's position in the array is its
    // destination number.
    QCOMPARE(stored.size(), 8);
    QCOMPARE(stored[2].toObject().value("fg"), QJsonValue(QStringLiteral("1234567890123")));
    // The stream key must not be found in the database as it was typed. That it can still be
    // recovered is shown by the comparison of all destinations further down.
    QVERIFY(stored[2].toObject().value("key").toString() != QStringLiteral("secret-key"));
    QCOMPARE(s.db.setting(QStringLiteral("ui/shortcuts")).toString(),
             QStringLiteral(R"({"cut":"Return","take":"Space"})"));
    auto w = s.window();
    const BroadcastSettings &a = w->settingsArea()->settings();
    QVERIFY(a.destinations == b.destinations);
    QCOMPARE(a.profiles.size(), 1);
    QCOMPARE(a.profiles[0].name, QStringLiteral("Evening"));
    QCOMPARE(text(a.profiles[0].destinations), text(b.profiles[0].destinations));
    QCOMPARE(a.height, 720);
    QCOMPARE(a.fps, 50);
    QCOMPARE(a.kbps, 4500);
    QCOMPARE(a.audioKbps, 128);
    QCOMPARE(a.adaptive, false);
    QCOMPARE(a.encoder, b.encoder);
    QCOMPARE(a.reconnect, false);
    QCOMPARE(a.language, b.language);
    QCOMPARE(a.theme, b.theme);
    QCOMPARE(a.touch, true);
    QCOMPARE(a.shortcuts, b.shortcuts);
    QCOMPARE(a.micOn, true);
    QCOMPARE(a.micDevice, b.micDevice);
    QCOMPARE(a.headphones, b.headphones);
    QCOMPARE(a.recordFolder, b.recordFolder);
    QCOMPARE(a.recordFormat, b.recordFormat);
    QCOMPARE(a.recordHeight, 720);
    QCOMPARE(a.recordKbps, 9000);
    QCOMPARE(a.recordProgram, false);
    QCOMPARE(a.recordPreview, true);
    QCOMPARE(a.recordScenes, b.recordScenes);
    QCOMPARE(a.recordSceneSound, 2);
    QCOMPARE(a.recordPreviewSound, 2);
    QCOMPARE(a.recordAudioKbps, 256);
    QCOMPARE(a.recordMultitrack, true);
    QCOMPARE(a.sceneRecFolder, b.sceneRecFolder);
    QCOMPARE(a.sceneRecFormat, b.sceneRecFormat);
    QCOMPARE(a.sceneRecHeight, 540);
    QCOMPARE(a.sceneRecKbps, 7000);
    QCOMPARE(a.sceneRecSound, 2);
    // A start leaves the clock off air, with its corner, face and size kept.
    QCOMPARE(a.clockOnAir, false);
    QCOMPARE(a.clockCorner, 3);
    QCOMPARE(a.clockSeconds, true);
    QCOMPARE(a.clockDate, true);
    QCOMPARE(a.clockSize, 9);
    QCOMPARE(w->soundDesk()->channelGains().value(QStringLiteral("input:1")),
             (SoundDeskArea::ChannelState{-3.5, true}));
    // The stored height is also what the new engine was built with, so the record and the picture
    // agree after a restart.
    QCOMPARE(w->engine()->canvas(), QSize(1280, 720));
}

// Loads records that are partly filled or partly wrong. What is missing or unreadable must take
// its default without spoiling the good values next to it, and a save afterwards must not lose the
// transition keys.
void TestMainWindow::windowKeysLoad()
{
    Studio s;
    // Only the gate is given for input:1. The rest has to come from the defaults, such as a ratio
    // of 3 and an amount of 100, and the master, which is not mentioned at all, must still come up
    // with its effects on.
    s.db.setSetting(QStringLiteral("audio/fx"), QStringLiteral(R"({"input:1":{"gate":-20}})"));
    // The second route is text where a number belongs. It has to read as the plain route 1, while
    // the good route beside it stays 3.
    s.db.setSetting(QStringLiteral("audio/routes"), QStringLiteral(R"({"input:1":3,"input:2":"x"})"));
    s.db.setSetting(QStringLiteral("overlay/sources"),
                    QStringLiteral(
                        R"([{"kind":3,"name":"Logo","x":0.8,"y":0.05,"w":0.1,"h":0.1,"path":"/logo.png"}])"));
    s.db.setSetting(QStringLiteral("layout/backgroundVideoColor"), QStringLiteral("not a colour"));
    QJsonArray videos;
    // Each video is eight numbers, four corners as x and y in parts of the canvas. These trace its
    // upper left quarter, going round from the upper left corner.
    for (int i = 0; i < 4; ++i)
        videos.append(QJsonArray{0, 0, 0.5, 0, 0.5, 0.5, 0, 0.5});
    const QJsonObject shape{{"videos", videos}, {"order", QJsonArray{0, 1, 2, 3}}, {"count", 2}};
    // The same valid shape is stored under three layout numbers, so it is the number alone that
    // decides. Only 5 may be taken; 0 and 14 have to be refused, which leaves a count of 1 below.
    s.db.setSetting(QStringLiteral("layout/shapes"),
                    QString::fromUtf8(QJsonDocument(QJsonObject{{"0", shape}, {"5", shape}, {"14", shape}})
                                          .toJson(QJsonDocument::Compact)));
    s.db.setSetting(QStringLiteral("transition/fadeMs"), 1500);
    s.db.setSetting(QStringLiteral("transition/libraryMs2"), 800);
    s.db.setSetting(QStringLiteral("transition/style3"), 4);
    s.db.setSetting(QStringLiteral("transition/stinger2"), QStringLiteral("builtin:3"));
    {
        auto w = s.window();
        const AudioFxSettings fx = w->soundDesk()->channelFx().value(QStringLiteral("input:1"));
        QCOMPARE(fx.gate, -20);
        QCOMPARE(fx.ratio, 3);
        QCOMPARE(fx.amount, 100);
        QVERIFY(w->soundDesk()->channelFx().value(QStringLiteral("master")).on);
        QCOMPARE(w->soundDesk()->audioRoutes().value(QStringLiteral("input:1")), 3);
        QCOMPARE(w->soundDesk()->audioRoutes().value(QStringLiteral("input:2")), 1);
        QCOMPARE(w->overlays()->overlaySources().size(), 1);
        QCOMPARE(w->overlays()->overlaySources()[0].rect, QRectF(0.8, 0.05, 0.1, 0.1));
        // The stored text names no colour, so the default background colour stands.
        QCOMPARE(w->videoLayouts()->layoutBackgroundVideoColor(), QColor(30, 90, 216));
        int custom = 0;
        for (int k = 0; k < VideoLayout::kKeys; ++k)
            custom += w->videoLayouts()->layoutShapes().shapes[size_t(k)].has_value() ? 1 : 0;
        QCOMPARE(custom, 1);
        QVERIFY(w->videoLayouts()->layoutShapes().shapes[5].has_value());
        // Changes something before saving, so the save has work to do and the checks below look at
        // a database that this window has written to.
        w->soundDesk()->setChannelGain(QStringLiteral("master"), -2, false);
        w->settingsArea()->saveSettings();
    }
    // The transition keys the window stores come back as they were.
    QCOMPARE(s.db.setting(QStringLiteral("transition/fadeMs")).toInt(), 1500);
    QCOMPARE(s.db.setting(QStringLiteral("transition/libraryMs2")).toInt(), 800);
    QCOMPARE(s.db.setting(QStringLiteral("transition/style3")).toInt(), 4);
    // This key was not stored by the test. The save has added it with its default of 1000, next to
    // the three that were kept.
    QCOMPARE(s.db.setting(QStringLiteral("transition/moveMs")).toInt(), 1000);
    QCOMPARE(s.db.setting(QStringLiteral("transition/stinger2")).toString(), QStringLiteral("builtin:3"));
    auto w = s.window();
    QCOMPARE(w->transitions()->stinger(1), QStringLiteral("builtin:3"));
}

// Five changes 100 ms apart must end in a single save, counted from the last of them. Each change
// starts the delay again, so the operator can drag a fader without a write to the disk at every
// step.
void TestMainWindow::burstGivesOneSave()
{
    Studio s;
    auto w = s.window();
    const int before = w->settingsArea()->saveCount();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    for (int i = 0; i < 5; ++i) {
        w->soundDesk()->setChannelGain(QStringLiteral("master"), -1.0 * i, false);
        last = clock.elapsed();
        QTest::qWait(100);
    }
    // By now 100 ms have passed since the last change and about 500 since the first. That nothing
    // was saved shows that the delay is longer than the gaps between the changes.
    QCOMPARE(w->settingsArea()->saveCount(), before);
    QTRY_COMPARE_WITH_TIMEOUT(w->settingsArea()->saveCount(), before + 1, 2000);
    const qint64 at = clock.elapsed();
    // The 20 ms are slack for the measuring: last is read after the call that started the timer,
    // and Qt's ordinary timers may fire a little early.
    QVERIFY2(at - last >= SettingsArea::kSaveDelayMs - 20, qPrintable(QString::number(at - last)));
    QVERIFY(w->settingsArea()->lastSettingsSave().transaction); // state and settings in one
    // Waits on, to catch a second save that would come from a timer left over by one of the
    // earlier changes.
    QTest::qWait(600);
    QCOMPARE(w->settingsArea()->saveCount(), before + 1);
    const QJsonObject channels =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("audio/channels")).toByteArray()).object();
    // The loop's last value is -1.0 times 4, so the one save has to hold the newest gain and not
    // the one that first started the delay.
    QCOMPARE(channels.value("master").toObject().value("gain").toDouble(), -4.0);
}

void TestMainWindow::saveWritesChangedKeysOnly()
{
    Studio s;
    auto w = s.window();
    w->settingsArea()->saveSettings(); // a fresh studio stores its whole record once
    QVERIFY(w->settingsArea()->lastSettingsSave().written > 0);
    w->settingsArea()->saveSettings();
    // With nothing changed since the last save, not a single key may be written.
    QCOMPARE(w->settingsArea()->lastSettingsSave().written, 0);
    BroadcastSettings b = w->settingsArea()->settings();
    b.kbps = 4000;
    b.clockOnAir = true;
    w->settingsArea()->setSettings(b);
    w->settingsArea()->saveSettings();
    // Two fields were changed and each has a key of its own, so exactly two are written, in one
    // transaction: after a crash either both are there or neither is.
    QCOMPARE(w->settingsArea()->lastSettingsSave().written, 2);
    QVERIFY(w->settingsArea()->lastSettingsSave().transaction);
    QCOMPARE(s.db.setting(QStringLiteral("output/kbps")).toInt(), 4000);
    // A stream key is stored protected, with a new nonce each time; an
    // unchanged one is still not written again.
    b.destinations[0].key = QStringLiteral("live-key");
    w->settingsArea()->setSettings(b);
    w->settingsArea()->saveSettings();
    QCOMPARE(w->settingsArea()->lastSettingsSave().written, 1);
    // The protected text comes out differently each time, so comparing it with the stored text
    // would find a change at every save.
    w->settingsArea()->saveSettings();
    QCOMPARE(w->settingsArea()->lastSettingsSave().written, 0);
    // A new window learns what is stored and writes nothing.
    w.reset();
    // This window has not saved anything itself, so what it loaded has to serve as its picture of
    // the database. Without that, its first save would write the whole record again.
    auto again = s.window();
    again->settingsArea()->saveSettings();
    QCOMPARE(again->settingsArea()->lastSettingsSave().written, 0);
}

void TestMainWindow::deleteConfirmation_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("escape cancels") << int(Qt::Key_Escape) << false;
    QTest::newRow("enter deletes") << int(Qt::Key_Return) << true;
}

// Needs no studio, since the question is asked by a static function that takes only a parent and
// two texts.
void TestMainWindow::deleteConfirmation()
{
    QFETCH(int, key);
    QFETCH(bool, deleted);
    QWidget parent;
    QString title;
    // confirmDelete does not return until the dialog is answered, so the answer has to be arranged
    // beforehand. The timer fires inside the dialog's own event loop, looks at the dialog and
    // presses the key. The locals it holds by reference are still alive, as the call below is
    // waiting.
    QTimer::singleShot(100, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("deleteQuestion"));
        title = dialog->findChild<QLabel *>(QStringLiteral("deleteTitle"))->text();
        QVERIFY(dialog->styleSheet().contains(QStringLiteral("border-top: 3px solid #e8202e")));
        // The style is put together from a text with numbered places. A percent sign left in it
        // would mean that a place was not filled, and Qt would then misread the style.
        QVERIFY(!dialog->styleSheet().contains(QStringLiteral("%")));
        QTest::keyClick(dialog, Qt::Key(key));
    });
    QCOMPARE(
        SceneEditsArea::confirmDelete(&parent, QStringLiteral("Delete scenes"), QStringLiteral("Delete 2 scenes?")),
        deleted);
    // The dialog shows its title in capitals, whatever the caller wrote. The text was picked up
    // while the dialog was open, as it is gone by now.
    QCOMPARE(title, QStringLiteral("DELETE SCENES"));
}

void TestMainWindow::offScreenToolWindowComesBack()
{
    Studio s;
    auto w = s.window();
    w->move(100, 100);
    w->show();
    // A local with the window as its parent. Being declared after w, it is destroyed first and
    // takes itself off the parent's list, so the window does not try to delete it.
    QWidget tool(w.get(), Qt::Window);
    tool.resize(300, 200);
    tool.move(-20000, -20000);
    w->openToolWindow(&tool);
    QVERIFY(tool.isVisible());
    // A window found off every screen is centred on the main window. The allowance of 2 covers the
    // rounding of the two centres when a width or height is odd.
    QVERIFY((tool.frameGeometry().center() - w->frameGeometry().center()).manhattanLength() <= 2);
    // One that overlaps a screen by more than the margins stays where it is.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only about 100 of its 300 pixels lie on the screen here. That is enough to take hold of it,
    // so opening it again must not move it from where the operator put it.
    tool.move(screen.right() - 100, screen.top() + 10);
    const QPoint kept = tool.pos();
    w->openToolWindow(&tool);
    QCOMPARE(tool.pos(), kept);
}

void TestMainWindow::toolWindowLargerThanTheScreenFitsIt()
{
    Studio s;
    auto w = s.window();
    w->show();
    QWidget tool(w.get(), Qt::Window);
    // The small minimum lets the window be shrunk. From 4000 by 3000 it has to come down until its
    // frame, and not just its content, lies within the space the screen leaves free.
    tool.setMinimumSize(200, 150);
    tool.resize(4000, 3000);
    w->openToolWindow(&tool);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(tool.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(tool.frameGeometry().x())
                            .arg(tool.frameGeometry().y())
                            .arg(tool.frameGeometry().width())
                            .arg(tool.frameGeometry().height())));
}

// The same error reported twice is shown in the status line both times but entered in the log only
// once, so a device that keeps failing does not flood it.
void TestMainWindow::captureErrorLoggedOnce()
{
    Studio s;
    auto w = s.window();
    int logged = 0;
    // The log is shared by the whole process, so the window is given as the context: the
    // connection ends with it. Only entries with this area and text are counted, since the studio
    // may log other things meanwhile.
    connect(EventLog::instance(), &EventLog::eventAdded, w.get(), [&logged](const EventLog::Entry &e) {
        if (e.area == QLatin1String("input") && e.text == QLatin1String("Camera 2 stopped"))
            ++logged;
    });
    emit w->hub()->captureError(QStringLiteral("Camera 2 stopped"));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Camera 2 stopped"));
    // Cleared, so that finding the text again proves that the second report showed it.
    w->statusBar()->clearMessage();
    emit w->hub()->captureError(QStringLiteral("Camera 2 stopped"));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Camera 2 stopped"));
    QTRY_COMPARE(logged, 1);
    // The wait above ends as soon as the count is 1. This pause gives a wrong second entry time to
    // arrive.
    QTest::qWait(200);
    QCOMPARE(logged, 1);
}

// Screens 2 and 3 are the entries 0 and 1 of the list. Opening one and saving the state has to
// bring back that one and leave the other closed.
void TestMainWindow::extraScreensReopen()
{
    Studio s;
    {
        auto w = s.window();
        QCOMPARE(w->workspace()->extraScreens().size(), 2);
        auto *key = w->findChild<QPushButton *>(QString(), Qt::FindChildrenRecursively);
        QVERIFY(key);
        QPushButton *screen3 = nullptr;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Screen 3"))
                screen3 = b;
        QVERIFY(screen3 && screen3->isCheckable());
        screen3->click();
        QVERIFY(w->workspace()->extraScreens().at(1)->isVisible());
        w->settingsArea()->saveState();
    }
    QCOMPARE(s.db.setting(QStringLiteral("layout/screen3Open")).toBool(), true);
    QCOMPARE(s.db.setting(QStringLiteral("layout/screen2Open")).toBool(), false);
    auto w = s.window();
    // A stored open screen does not appear while the window is being built. It is opened by
    // restoreWorkspaceWindows, which is called once the main window is showing.
    QVERIFY(!w->workspace()->extraScreens().at(1)->isVisible());
    w->show();
    w->restoreWorkspaceWindows();
    QVERIFY(w->workspace()->extraScreens().at(1)->isVisible());
    QVERIFY(!w->workspace()->extraScreens().at(0)->isVisible());
}

void TestMainWindow::savedSplittersComeBack()
{
    Studio s;
    QList<int> sizes;
    {
        auto w = s.window();
        w->show();
        // Settled as a user finds it, scene rows kept off risen, before the divider is dragged.
        QTest::qWait(MainWindow::kStandardLayoutMs + 100);
        QSplitter *bottom = w->splitter(QStringLiteral("bottom4"));
        // The splitter shares out the space it really has in this proportion, so the sizes are
        // read back from it and those are compared later, not 300 and 900.
        bottom->setSizes({300, 900});
        sizes = bottom->sizes();
        w->settingsArea()->saveState();
    }
    auto w = s.window();
    w->show();
    // Waits past the moment when the standard layout is applied in this window too, so a standard
    // layout that overrode the saved divider would be caught.
    QTest::qWait(MainWindow::kStandardLayoutMs + 100);
    QCOMPARE(w->splitter(QStringLiteral("bottom4"))->sizes(), sizes);
}

void TestMainWindow::controlPanelKeys()
{
    Studio s;
    auto w = s.window();
    w->show();
    auto *card = w->findChild<QWidget *>(QStringLiteral("control"));
    QVERIFY(card);
    auto *grid = card->findChild<QGridLayout *>();
    QVERIFY(grid);
    // The cells already taken, as row and column. A key in column 2 that spans two columns takes 2
    // and 3 of its row, and any other key found there would lie on top of it.
    QSet<QPair<int, int>> cells;
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rows, columns;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        for (int c = column; c < column + columns; ++c) {
            QVERIFY2(!cells.contains({row, c}), qPrintable(QStringLiteral("%1,%2").arg(row).arg(c)));
            cells.insert({row, c});
        }
        // The grid may hold only widgets: a spacer or a nested layout gives a null widget here.
        QVERIFY(grid->itemAt(i)->widget()->maximumHeight() <= 34);
    }
    for (const char *name : {"masterControlKey", "cgKey", "playoutKey", "statsKey", "stationsKey", "captionsKey",
                             "audienceKey", "editorRecKey", "isoKey", "panelsKey", "directorOnOff", "directorKey",
                             "aiAudioKey", "workspaceKey", "socialChatKey", "donationsKey"})
        QVERIFY2(card->findChild<QPushButton *>(QString::fromLatin1(name)), name);
    // The window is looked up only after the click, by its object name, so it may be made on first
    // use.
    card->findChild<QPushButton *>(QStringLiteral("masterControlKey"))->click();
    auto *master = w->findChild<QWidget *>(QStringLiteral("mastercontrolwindow"));
    QVERIFY(master && master->isVisible());
    // A tool window only hides when it is closed, and comes back the same.
    master->close();
    QVERIFY(!master->isVisible());
    // The same pointer as before, so closing did not delete the window and its contents last until
    // it is opened again.
    QCOMPARE(w->findChild<QWidget *>(QStringLiteral("mastercontrolwindow")), master);
}

// The live window has to be filled from the current record when it is shown, including a change
// that has not been saved. It is read back into an empty record, so the address can only have come
// from the window.
void TestMainWindow::liveWindowGetsTheRecord()
{
    Studio s;
    auto w = s.window();
    BroadcastSettings b = w->settingsArea()->settings();
    b.destinations[3].url = QStringLiteral("rtmp://example.net/four");
    w->settingsArea()->setSettings(b);
    w->onAir()->showLiveWindow(3);
    QVERIFY(w->onAir()->liveWindow()->isVisible());
    BroadcastSettings shown;
    w->onAir()->liveWindow()->settings(shown);
    QCOMPARE(shown.destinations[3].url, QStringLiteral("rtmp://example.net/four"));
    w->outputs()->showOutputWindow();
    QVERIFY(w->outputs()->outputWindow()->isVisible());
}

// Supplies main with an application object and runs the slots in the order they are declared. The
// class with Q_OBJECT stands in this source file and not in a header, so its generated code has to
// be included here, after the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
