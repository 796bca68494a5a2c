// The transitions panel between the monitors: the library slots' styles and
// lengths, the length menus, the takes, the T-bar and the clocks.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/scenes/previewvideobar.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/airinfowidget.h"
#include "studio/ui/widgets/previewwidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace {

// Finds the key of each library slot by way of its arrow: the arrows share an object name, and the
// key is the other tool button under the same parent. This holds only while nothing else in that
// row is a QToolButton. The result is indexed by slot, in the order the arrows are found.
QList<QToolButton *> slotKeys(MainWindow &w)
{
    QList<QToolButton *> keys;
    for (QToolButton *pick : w.findChildren<QToolButton *>(QStringLiteral("transitionPick"))) {
        const QList<QToolButton *> row = pick->parentWidget()->findChildren<QToolButton *>();
        for (QToolButton *b : row)
            if (b != pick)
                keys.append(b);
    }
    return keys;
}

} // namespace

// Each test opens its own database in a temporary folder and builds the whole main window over it.
// Scenes and settings that the window should start with are therefore written before the window is
// made. Row 0 starts on Program, so tests that want a take select another row first.
class TestTransitionsPanel : public QObject
{
    Q_OBJECT
private slots:
    void freshStudioSlots();
    void storedStyleBeyondTheRegistry();
    void lengthMenuStoresWithoutTaking();
    void pickerAnswerChangesOneSlot();
    void tbarTakesByHand();
    void libraryTakeAndFadeToBlack();
    void stingerKeysAndTakeWords();
    void videoBarFollowsThePreviewScene();
    void videosOnAirFromTheStart_data();
    void videosOnAirFromTheStart();
    void airInfoStripFollowsTheClockAndMaster();
    void takesAreLogged_data();
    void takesAreLogged();
    void takeKeysFollowWhetherATakeCanRun();
};

void TestTransitionsPanel::freshStudioSlots()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    const QList<TransitionStyle> &registry = transitionRegistry();
    QSet<QString> families;
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(w.transitions()->libraryMs(slot), 1000);
        const TransitionStyle &style = registry[w.transitions()->libraryStyle(slot)];
        // A set, so that the size of 3 below proves that no two slots start with the same family.
        families.insert(QString::fromLatin1(style.family));
        // The first style of its family.
        QVERIFY(w.transitions()->libraryStyle(slot) == 0 || QString::fromLatin1(registry[w.transitions()->libraryStyle(slot) - 1].family)
                                                 != QString::fromLatin1(style.family));
    }
    QCOMPARE(families.size(), 3);
    QCOMPARE(w.transitions()->libraryStyle(0), 0);
    const QList<QToolButton *> keys = slotKeys(w);
    QCOMPARE(keys.size(), 3);
    const QString whole = QStringLiteral("%1 %2").arg(QString::fromLatin1(registry[w.transitions()->libraryStyle(1)].family),
                                                      QString::fromLatin1(registry[w.transitions()->libraryStyle(1)].name));
    QCOMPARE(keys[1]->toolTip(), QStringLiteral("%1. Click to run it, or choose another from the arrow.").arg(whole));
    QVERIFY(QFontMetrics(keys[1]->font()).horizontalAdvance(keys[1]->text()) <= 92);
    auto *timer = w.findChild<QLabel *>(QStringLiteral("liveTimer"));
    QVERIFY(timer);
    // Never on air, yet the timer shows zeros and not an empty label.
    QCOMPARE(timer->text(), QStringLiteral("00:00:00"));
    auto *clock = w.findChild<QLabel *>(QStringLiteral("clock"));
    // The clock gets its text some time after the window is built, hence the wait; eight
    // characters is the length of "00:00:00".
    QTRY_VERIFY(!clock->text().isEmpty());
    QCOMPARE(clock->text().size(), 8);
}

void TestTransitionsPanel::storedStyleBeyondTheRegistry()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.setSetting(QStringLiteral("transition/style3"), 100000);
    db.setSetting(QStringLiteral("transition/style"), -4);
    MainWindow w(&db);
    // Both ends are clamped: 100000 becomes the last index, and -4 becomes 0.
    QCOMPARE(w.transitions()->libraryStyle(2), int(transitionRegistry().size()) - 1);
    QCOMPARE(w.transitions()->libraryStyle(0), 0);
    // With no styles, "last index" would be -1. Both helpers must give 0 instead, also for a
    // stored value that is not a number.
    QCOMPARE(defaultLibraryStyle({}), 0);
    QCOMPARE(storedLibraryStyle(QVariant(QStringLiteral("not a number")), {}), 0);
}

void TestTransitionsPanel::lengthMenuStoresWithoutTaking()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    // Puts Blue in Preview so that a take would be possible. Without this, the check that none
    // runs would pass for the wrong reason.
    w.sceneState()->selectRow(1);
    QToolButton *fade = nullptr;
    // The Fade key is found by its visible text, so a change of that label breaks this test.
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("Fade"))
            fade = b;
    QVERIFY(fade && fade->menu());
    QStringList items;
    for (QAction *a : fade->menu()->actions())
        items.append(a->text());
    QCOMPARE(items, (QStringList{QStringLiteral("0.25 s"), QStringLiteral("0.5 s"), QStringLiteral("1 s"),
                                 QStringLiteral("2 s"), QStringLiteral("3 s")}));
    // The second entry, "0.5 s", is stored as 500 milliseconds.
    fade->menu()->actions()[1]->trigger();
    QCOMPARE(db.setting(QStringLiteral("transition/fadeMs")).toInt(), 500);
    QVERIFY(!w.sceneState()->takeRunning());
    // The tick is brought up to date when the menu is about to open, so the signal is sent here in
    // place of opening it.
    emit fade->menu()->aboutToShow();
    QVERIFY(fade->menu()->actions()[1]->isChecked());
    QVERIFY(!fade->menu()->actions()[2]->isChecked());
}

void TestTransitionsPanel::pickerAnswerChangesOneSlot()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    QList<QVariantList> asked;
    // The arrow does not change the slot itself. It only sends out the slot with its present style
    // and length, which is all a picker needs to start from.
    connect(w.transitions(), &TransitionsArea::transitionPickRequested, this,
            [&asked](int slot, int style, int ms) { asked.append({slot, style, ms}); });
    w.findChildren<QToolButton *>(QStringLiteral("transitionPick"))[2]->click();
    QCOMPARE(asked, (QList<QVariantList>{{2, w.transitions()->libraryStyle(2), 1000}}));
    const int before0 = w.transitions()->libraryStyle(0), before1 = w.transitions()->libraryStyle(1);
    // Stands in for the picker's answer.
    w.transitions()->setLibrarySlot(2, 5, 2000);
    QCOMPARE(db.setting(QStringLiteral("transition/style3")).toInt(), 5);
    QCOMPARE(db.setting(QStringLiteral("transition/libraryMs3")).toInt(), 2000);
    // A save covers the other slots as well, so their unchanged values must be in the database
    // too: slot 1 keeps its style and the default length of 1000.
    QCOMPARE(db.setting(QStringLiteral("transition/style")).toInt(), before0);
    QCOMPARE(db.setting(QStringLiteral("transition/style2")).toInt(), before1);
    QCOMPARE(db.setting(QStringLiteral("transition/libraryMs2")).toInt(), 1000);
}

void TestTransitionsPanel::tbarTakesByHand()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    const qint64 red = w.sceneState()->scenes()[0].id;
    const qint64 blue = w.sceneState()->scenes()[1].id;
    QCOMPARE(w.sceneState()->programSceneId(), red);
    // Red is on Program already, so selecting it leaves nothing to take.
    w.sceneState()->selectRow(0);
    w.transitions()->moveTbar(300); // Preview and Program are one scene: nothing
    QVERIFY(!w.sceneState()->takeRunning());
    w.sceneState()->selectRow(1);
    w.transitions()->moveTbar(300);
    QVERIFY(w.sceneState()->takeRunning());
    // The take counts as running at once, but the engine may report its transition a moment later,
    // so this waits.
    QTRY_VERIFY(w.engine()->transitionRunning());
    // 1000 is the far end of the bar and completes the take; the bar then springs back to 0.
    w.transitions()->moveTbar(1000);
    QTRY_COMPARE_WITH_TIMEOUT(w.sceneState()->programSceneId(), blue, 5000);
    QTRY_VERIFY(!w.sceneState()->takeRunning());
    auto *tbar = w.findChild<QSlider *>(QStringLiteral("tBar"));
    QCOMPARE(tbar->value(), 0);

    // Back to 0 during a take by hand cancels it.
    w.sceneState()->selectRow(0);
    w.transitions()->moveTbar(400);
    QVERIFY(w.sceneState()->takeRunning());
    w.transitions()->moveTbar(0);
    QTRY_VERIFY_WITH_TIMEOUT(!w.sceneState()->takeRunning(), 5000);
    // Program was Blue before the cancelled take and must still be Blue after it.
    QCOMPARE(w.sceneState()->programSceneId(), blue);
}

void TestTransitionsPanel::libraryTakeAndFadeToBlack()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    w.sceneState()->selectRow(1);
    // A length of 1500 ms leaves time to catch the bar on its way.
    w.transitions()->setLibrarySlot(0, 0, 1500);
    auto *tbar = w.findChild<QSlider *>(QStringLiteral("tBar"));
    // Clicks the real key, so its connection to the library take is checked along with the take
    // itself.
    slotKeys(w)[0]->click();
    QVERIFY(w.sceneState()->takeRunning());
    QVERIFY(!w.transitions()->takeLibrary(0)); // one take at a time
    QTRY_VERIFY_WITH_TIMEOUT(tbar->value() > 0, 3000); // the T-bar follows the transition
    QTRY_COMPARE_WITH_TIMEOUT(w.sceneState()->programSceneId(), w.sceneState()->scenes()[1].id, 5000);
    QTRY_COMPARE(tbar->value(), 0);

    auto *black = w.findChild<QPushButton *>(QStringLiteral("fadeBlack"));
    QVERIFY(black && black->isCheckable());
    // Fade to Black is a toggle: the first click turns it on and the second turns it off again. No
    // scene has to be waiting in Preview, as Blue is by now in both places.
    black->click();
    QVERIFY(w.transitions()->fadeToBlack());
    black->click();
    QVERIFY(!w.transitions()->fadeToBlack());
}

void TestTransitionsPanel::stingerKeysAndTakeWords()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    const qint64 red = w.sceneState()->scenes()[0].id, blue = w.sceneState()->scenes()[1].id;
    QToolButton *second = nullptr;
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("Stinger 2"))
            second = b;
    QVERIFY(second && second->menu());
    QMenu *menu = second->menu();
    // The place in the menu is the number in the stored name: entry 4 becomes "builtin:4".
    menu->actions()[4]->trigger();
    QCOMPARE(w.transitions()->stinger(1), QStringLiteral("builtin:4"));
    QCOMPARE(db.setting(QStringLiteral("transition/stinger2")).toString(), QStringLiteral("builtin:4"));
    // The ticks are set as the menu opens. Exactly one entry may carry one, so the loop checks the
    // others as well.
    emit menu->aboutToShow();
    for (int i = 0; i < menu->actions().size(); ++i)
        QCOMPARE(menu->actions()[i]->isChecked(), i == 4);
    w.transitions()->setStinger(0, QStringLiteral("builtin:1"));
    QCOMPARE(w.transitions()->stinger(0), QStringLiteral("builtin:1"));

    // "tbar": half way at once, the rest after the length.
    w.sceneState()->selectRow(1);
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("tbar"), 600));
    QVERIFY(w.sceneState()->takeRunning());
    // Half of the 600 ms has passed, and the bar should still be resting half way with Red on
    // Program.
    QTest::qWait(300);
    QCOMPARE(w.sceneState()->programSceneId(), red);
    QTRY_COMPARE_WITH_TIMEOUT(w.sceneState()->programSceneId(), blue, 5000);
    QTRY_VERIFY(!w.sceneState()->takeRunning());

    // "style:N": library slot 1 takes the style and the length.
    w.sceneState()->selectRow(0);
    // Unlike a plain take, this word changes the slot for good: the style and the length stay in
    // slot 0 after the take.
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("style:3"), 400));
    QCOMPARE(w.transitions()->libraryStyle(0), 3);
    QCOMPARE(w.transitions()->libraryMs(0), 400);
    QTRY_COMPARE_WITH_TIMEOUT(w.sceneState()->programSceneId(), red, 5000);
    QTRY_VERIFY(!w.sceneState()->takeRunning());

    // "stinger" plays slot 1's stinger; "ftb" presses Fade to Black.
    w.sceneState()->selectRow(1);
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("stinger"), 0));
    QVERIFY(w.sceneState()->takeRunning());
    // The longer limit leaves room for the stinger to play to its end.
    QTRY_COMPARE_WITH_TIMEOUT(w.sceneState()->programSceneId(), blue, 10000);
    // This word works with the same scene in Preview and on Program, as it changes no scene. It
    // goes through the key's state, which is why the button must be checked too.
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("ftb"), 0));
    QVERIFY(w.transitions()->fadeToBlack());
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("fadeBlack"))->isChecked());
}

void TestTransitionsPanel::videoBarFollowsThePreviewScene()
{
    testsupport::TempDataDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    testsupport::VideoSpec spec;
    spec.frames = 50;
    QString error;
    QVERIFY2(testsupport::makeVideo(clip, spec, &error), qPrintable(error));
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Plain")), testsupport::solidLayer(Qt::red));
    const qint64 withVideo = db.addScene(QStringLiteral("Clip"));
    db.addSource(withVideo, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("hidden"), clip, false));
    db.addSource(withVideo, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("clip"), clip));
    MainWindow w(&db);
    w.resize(1400, 900);
    // The window is shown here because the test is about whether the bar appears over the Preview
    // monitor.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PreviewVideoBar *bar = w.sceneState()->previewVideoBar();
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), static_cast<QWidget *>(w.previewMonitor()));
    QVERIFY(w.sceneState()->previewVideoId().isEmpty()); // Preview shows a scene without a video
    // isHidden() reads the bar's own state and not whether its parents can be seen, which suits a
    // bar that the code itself shows and hides.
    QVERIFY(bar->isHidden());
    w.sceneState()->selectRow(1);
    // The id follows the selection at once, while the bar has to wait for the hub to open the
    // file.
    QVERIFY(!w.sceneState()->previewVideoId().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isHidden(), 8000); // once the hub has the video open
    QVERIFY(w.hub()->videoState(bar->current()).present);
    auto *box = bar->findChild<QCheckBox *>();
    QVERIFY(box->isChecked()); // the studio's default: from the start
    // One click must change the area's answer and the stored setting together.
    box->click();
    QVERIFY(!w.sceneState()->playFromStartOnAir());
    QCOMPARE(db.setting(QStringLiteral("video/fromStartOnAir")).toBool(), false);
    // Back to a scene without a video, so the bar has nothing to control and goes away.
    w.sceneState()->selectRow(0);
    QTRY_VERIFY(bar->isHidden());
}

void TestTransitionsPanel::videosOnAirFromTheStart_data()
{
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<QString>("take");
    // The cut and the fade are both tried with each setting, as a cut changes Program at once and
    // a fade only at its end.
    QTest::newRow("cut, from the start") << true << "cut";
    QTest::newRow("fade, from the start") << true << "fade";
    QTest::newRow("cut, where it is") << false << "cut";
    QTest::newRow("fade, where it is") << false << "fade";
}

void TestTransitionsPanel::videosOnAirFromTheStart()
{
    QFETCH(bool, fromStart);
    QFETCH(QString, take);
    testsupport::TempDataDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    testsupport::VideoSpec spec;
    // The clip has to be long enough for the seek to 6000 ms below.
    spec.frames = 250;
    QString error;
    QVERIFY2(testsupport::makeVideo(clip, spec, &error), qPrintable(error));
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Stored before the window is built, which reads it at its start.
    db.setSetting(QStringLiteral("video/fromStartOnAir"), fromStart);
    db.addSource(db.addScene(QStringLiteral("Plain")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Clip")), testsupport::namedLayer(SourceKind::VideoFile, "clip", clip));
    MainWindow w(&db);
    QCOMPARE(w.sceneState()->playFromStartOnAir(), fromStart);
    w.sceneState()->selectRow(1);
    const QString id = w.sceneState()->previewVideoId();
    QTRY_VERIFY_WITH_TIMEOUT(w.hub()->videoState(id).present, 8000);
    // Paused first, so that the position stays put. If the video is then found playing, or near
    // its beginning, the take did it.
    w.hub()->pauseVideo(id);
    w.hub()->seekVideo(id, 6000);
    // The 100 ms of slack allows for a seek that lands on a frame slightly before the mark.
    QTRY_VERIFY(w.hub()->videoState(id).position >= 5900);
    QVERIFY(w.transitions()->takeByWord(take, 300));
    if (fromStart) {
        // Checked straight after the take begins, even for the 300 ms fade: the video restarts as
        // it comes into the picture and not when the fade is over.
        QVERIFY(w.hub()->videoState(id).position < 1000);
        QVERIFY(w.hub()->videoState(id).playing);
    } else {
        // With the setting off, the take may neither move the video nor set it playing.
        QVERIFY(w.hub()->videoState(id).position >= 5900);
        QVERIFY(!w.hub()->videoState(id).playing);
    }
    QTRY_COMPARE(w.sceneState()->programSceneId(), w.sceneState()->scenes()[1].id);
}

void TestTransitionsPanel::airInfoStripFollowsTheClockAndMaster()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("One"));
    StudioContext context;
    // A clock that moves only when told to, so the time shown can be compared exactly.
    auto clock = std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 5, 1), QTime(9, 15, 0), QTimeZone::utc()));
    context.setClock(clock);
    MainWindow w(&db, &context);
    AirInfoWidget *strip = w.header()->airInfo();
    QVERIFY(strip);
    QCOMPARE(strip->timeText(), QStringLiteral("09:15:00"));
    QCOMPARE(strip->airText(), QStringLiteral("00:00:00")); // never live: the empty timer reads as zero
    QVERIFY(!strip->live());
    // 61 seconds after 09:15:00 is 09:16:01, which changes the minutes as well as the seconds.
    clock->advance(61'000);
    QTRY_COMPARE(strip->timeText(), QStringLiteral("09:16:01")); // the 100 ms clock tick
    // The Master's meter, and no other channel's, reaches the strip.
    emit w.soundDesk()->channelLevel(QStringLiteral("microphone"), 1.0f, 1.0f);
    // Another channel at full level must leave the strip at zero.
    QCOMPARE(strip->level(0), 0.0f);
    emit w.soundDesk()->channelLevel(QStringLiteral("master"), 1.0f, 0.1f);
    QCOMPARE(strip->level(0), 1.0f);
    // The strip's scale spans 60 dB. A peak of 0.1 is 20 * log10(0.1) = -20 dB, which leaves 40 of
    // the 60, about 0.667; the left side's 1.0 is 0 dB and fills it.
    QVERIFY(std::abs(strip->level(1) - 40.0f / 60) < 1e-4f);
}

void TestTransitionsPanel::takesAreLogged_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("logged");
    // Only the cut has its own wording. The fade, the library slot and the take by hand go on air
    // by different ways but must leave the same line.
    QTest::newRow("cut") << "cut"
                         << "studio: Cut: Blue";
    QTest::newRow("fade") << "fade"
                          << "studio: Take: Blue";
    QTest::newRow("library slot") << "style:0"
                                  << "studio: Take: Blue";
    QTest::newRow("by hand") << "tbar"
                             << "studio: Take: Blue";
}

void TestTransitionsPanel::takesAreLogged()
{
    QFETCH(QString, word);
    // Collects just the lines about takes and cuts, each with its area in front. The lock covers
    // both writing and reading, so an event may come from another thread while the test looks. It
    // is declared before the window and so outlives it.
    struct Lines : LogSink
    {
        QStringList lines;
        QMutex mutex;
        void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
        {
            QMutexLocker lock(&mutex);
            if (text.startsWith(QLatin1String("Take: ")) || text.startsWith(QLatin1String("Cut: ")))
                lines << area + QStringLiteral(": ") + text;
        }
        QStringList taken()
        {
            // Returns a copy made under the lock, so the caller can compare it without holding the
            // lock.
            QMutexLocker lock(&mutex);
            return lines;
        }
    } log;
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    // Installed after the window is built, so lines from its start do not reach the list.
    installLogSink(&log);
    w.sceneState()->selectRow(1);
    QVERIFY(w.transitions()->takeByWord(word, 400));
    QTRY_COMPARE_WITH_TIMEOUT(w.sceneState()->programSceneId(), w.sceneState()->scenes()[1].id, 5000);
    QTRY_VERIFY(!w.sceneState()->takeRunning());
    // Leaves time for a wrongly repeated line to arrive before the sink is taken out.
    QTest::qWait(100);
    // The sink is a local object, so it is uninstalled before the function ends.
    installLogSink(nullptr);
    QFETCH(QString, logged);
    QCOMPARE(log.taken(), QStringList{logged}); // once, after the scene is on air
}

void TestTransitionsPanel::takeKeysFollowWhetherATakeCanRun()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    auto *tbar = w.findChild<QSlider *>(QStringLiteral("tBar"));
    auto *cut = w.findChild<QPushButton *>(QStringLiteral("cut"));
    QList<QWidget *> keys{cut};
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("Fade") || b->text() == QStringLiteral("Move")
            || b->text().startsWith("Stinger "))
            keys.append(b);
    for (QToolButton *b : slotKeys(w))
        keys.append(b);
    // One cut, Fade, Move, two stingers and three library slots make 8. The count guards the loops
    // above: a renamed label would otherwise drop a key from the test unnoticed.
    QCOMPARE(keys.size(), 8);
    // True only if each key is in the given state. enabled(false) thus means that they are
    // disabled one and all, not merely that some key is.
    auto enabled = [&](bool on) {
        for (QWidget *k : keys)
            if (k->isEnabled() != on)
                return false;
        return true;
    };
    w.sceneState()->selectRow(0); // Preview is on air: nothing to take
    QVERIFY(enabled(false));
    QVERIFY(!tbar->isEnabled());
    w.sceneState()->selectRow(1);
    QVERIFY(enabled(true));
    QVERIFY(tbar->isEnabled());
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("fade"), 400));
    QVERIFY(enabled(false)); // one take at a time
    QVERIFY(!tbar->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w.sceneState()->takeRunning(), 5000);
    // The take is over, but the keys stay off until the operator selects a scene other than the
    // one on Program.
    QVERIFY(enabled(false)); // Blue is on air and in Preview
    w.sceneState()->selectRow(0);
    QVERIFY(enabled(true));
    w.transitions()->moveTbar(300); // by hand: the bar stays in the operator's hand
    QVERIFY(w.sceneState()->takeRunning());
    // The keys are off as in an automatic take, but the bar has to stay usable or the operator
    // could not finish the movement.
    QVERIFY(enabled(false));
    QVERIFY(tbar->isEnabled());
    w.transitions()->moveTbar(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.sceneState()->takeRunning(), 5000);
    QCOMPARE(w.sceneState()->programSceneId(), w.sceneState()->scenes()[0].id);
    // Red is now both in Preview and on Program, so the bar is disabled like the keys were after
    // the fade.
    QVERIFY(!tbar->isEnabled());
}

QTEST_MAIN(TestTransitionsPanel)
#include "tst_transitionspanel.moc"
