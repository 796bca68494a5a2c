// The on-air command menu and the intros menu of a real main window: the
// entries in order with their states, what each one reaches, the manual
// slide entries and stepping through a slideshow on Program.
#include "studio/app/database.h"
#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/onair/telestratorwindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/menuentries.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

namespace {

using testsupport::menuEntry;
using testsupport::menuTexts;

// Scenes are stored before the window exists, and window stays null until open() or
// slideshowOnAir() is called. Members go in reverse order: the window first, then the database it
// points to, then the folder.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> window;
    // These are database ids, while selectRow() takes the place in the list: News is row 0 and
    // Slides is row 1.
    qint64 news = 0;
    qint64 slides = 0;

    Studio()
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        news = db.addScene(QStringLiteral("News"));
        db.addSource(news, testsupport::solidLayer(Qt::red));
        slides = db.addScene(QStringLiteral("Slides"));
        db.addSource(slides, testsupport::solidLayer(Qt::blue));
    }
    // Selects News but cuts nothing to Program, so tests that use only this start without a
    // Program scene.
    void open()
    {
        window = std::make_unique<MainWindow>(&db);
        window->sceneState()->selectRow(0);
    }
    // A slideshow layer of the given folder and seconds per slide in the second scene, which goes on air.
    qint64 slideshowOnAir(const QString &folder, const QString &seconds, bool visible = true)
    {
        Source s;
        s.kind = int(SourceKind::Slideshow);
        s.path = folder;
        // The seconds travel as text in the layer, which lets a test give a value that is not a
        // number.
        s.text = seconds;
        s.visible = visible;
        // The layer is stored before open(), so the new window finds it in the database. Calling
        // this after open() would replace the window and leave earlier references to it dangling.
        const qint64 id = db.addSource(slides, s);
        open();
        window->sceneState()->selectRow(1);
        // A failed cut gives 0, which callers check before they go on.
        if (!window->sceneState()->cutToProgram())
            return 0;
        return id;
    }
};

} // namespace

class TestMainWindowCommandMenu : public QObject
{
    Q_OBJECT
private slots:
    void entriesInOrder();
    void windowsItReaches();
    void subtitles();
    void slideEntries_data();
    void slideEntries();
    void stepSlidesWrapsBothWays();
    void introsMenuMarksThePlayingIntro();
    void calendarStartLeavesARunningPlaylist();
    void calendarEventRunsAtItsTime();
};

// Compares the whole menu, so a new, lost or moved entry fails here. Separators are read as "-".
// The caller owns each menu, and the test deletes it and asks for a new one to read the states
// after a change.
void TestMainWindowCommandMenu::entriesInOrder()
{
    Studio studio;
    studio.open();
    MainWindow &w = *studio.window;
    IntroItem card;
    card.name = QStringLiteral("Opening");
    w.intros()->setIntroItems({card});
    QMenu *menu = w.commandMenu()->menu();
    // Without a Program scene there are no slide entries.
    QCOMPARE(menuTexts(menu),
             (QStringList{"Ticker on air",
                          "Ticker settings...",
                          "Title on air",
                          "News strap on air",
                          "QR code on air",
                          "Clock in the news strap",
                          "Date in the news strap",
                          "Titles...",
                          "Subtitles on air",
                          "Next subtitle",
                          "Clear the subtitle",
                          "Subtitles...",
                          "-",
                          "Clock on air",
                          "Date on the clock",
                          "-",
                          "Replay...",
                          "Draw on the replay...",
                          "Playlist...",
                          "Intro / Outro",
                          "-",
                          "GFX...",
                          "Macros...",
                          "Donations...",
                          "All GFX off",
                          "Logo / Overlays"}));
    QVERIFY(!menuEntry(menu, "Date on the clock")->isEnabled()); // greyed while the clock is off air
    QVERIFY(!menuEntry(menu, "All GFX off")->isEnabled());
    menuEntry(menu, "Clock on air")->trigger();
    QVERIFY(w.settingsArea()->settings().clockOnAir);
    // Putting the clock on air must not bring the date with it, as the two are separate flags.
    QVERIFY(!w.settingsArea()->settings().clockDate);
    menuEntry(menu, "Ticker on air")->trigger();
    QVERIFY(w.overlays()->ticker().visible);
    QMenu *intros = menuEntry(menu, "Intro / Outro")->menu();
    // The submenu is never opened here, so the test sends the signal that opening it would send
    // before it reads the entries.
    emit intros->aboutToShow();
    QCOMPARE(menuTexts(intros), (QStringList{"Play: Opening", "-", "Make and change..."}));
    delete menu;
    menu = w.commandMenu()->menu();
    QVERIFY(menuEntry(menu, "Date on the clock")->isEnabled());
    QVERIFY(menuEntry(menu, "Clock on air")->isChecked());
    QVERIFY(menuEntry(menu, "Ticker on air")->isChecked());
    menuEntry(menu, "Date on the clock")->trigger();
    QVERIFY(w.settingsArea()->settings().clockOnAir && w.settingsArea()->settings().clockDate); // the other flag kept
    delete menu;
}

// The replay and drawing windows are looked up among the main window's children only after their
// entries were triggered, so the test does not depend on when they are created.
void TestMainWindowCommandMenu::windowsItReaches()
{
    Studio studio;
    studio.open();
    MainWindow &w = *studio.window;
    QMenu *menu = w.commandMenu()->menu();
    menuEntry(menu, "Replay...")->trigger();
    auto *replay = w.findChild<ReplayWindow *>();
    QVERIFY(replay && replay->isVisible());
    menuEntry(menu, "Draw on the replay...")->trigger();
    auto *draw = w.findChild<TelestratorWindow *>();
    QVERIFY(draw && draw->isVisible());
    menuEntry(menu, "Playlist...")->trigger();
    QVERIFY(w.automation()->playlistWindow()->isVisible());
    // The macros window is asked for by its command.
    QShortcut *macros = w.shortcuts()->commandShortcut(QStringLiteral("macrosWindow"));
    QVERIFY(macros);
    // The spy counts activations of the shortcut itself: the menu entry must go through the same
    // command as the key, and exactly once.
    QSignalSpy asked(macros, &QShortcut::activated);
    menuEntry(menu, "Macros...")->trigger();
    QCOMPARE(asked.count(), 1);
    delete menu;
}

// Follows the panel's place through the menu. With "One" and "Two" loaded, the first Next makes
// index 0 current, and Clear hides that subtitle but keeps 0, so the place in the text is not
// lost.
void TestMainWindowCommandMenu::subtitles()
{
    Studio studio;
    studio.open();
    MainWindow &w = *studio.window;
    SubtitlesPanel *panel = w.graphics()->titlesWindow()->subtitlesPanel();
    QVERIFY(panel);
    panel->loadText(QStringLiteral("One\nTwo"), QStringLiteral("menu.txt"));
    QMenu *menu = w.commandMenu()->menu();
    // Loading a text does not put subtitles on air by itself.
    QVERIFY(!menuEntry(menu, "Subtitles on air")->isChecked());
    menuEntry(menu, "Subtitles on air")->trigger();
    QVERIFY(panel->isOnAir());
    menuEntry(menu, "Next subtitle")->trigger();
    QCOMPARE(panel->current(), 0);
    menuEntry(menu, "Clear the subtitle")->trigger();
    QVERIFY(panel->cleared());
    QCOMPARE(panel->current(), 0); // Next goes on after it
    menuEntry(menu, "Subtitles...")->trigger();
    QVERIFY(w.graphics()->titlesWindow()->isVisible());
    // Showing the titles window is not enough: it has to open on the subtitles tab.
    QCOMPARE(w.graphics()->titlesWindow()->findChild<QTabWidget *>()->currentWidget(), panel);
    delete menu;
    menu = w.commandMenu()->menu();
    QVERIFY(menuEntry(menu, "Subtitles on air")->isChecked());
    delete menu;
}

// The slide entries belong to a visible slideshow on Program that is stepped by hand. Zero, a
// negative number and text that is no number all count as by hand, a positive time does not, and a
// hidden layer gives no entries even at zero.
void TestMainWindowCommandMenu::slideEntries_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("entries");
    QTest::newRow("by hand") << "0" << true << true;
    QTest::newRow("negative") << "-2" << true << true;
    QTest::newRow("no number") << "manual" << true << true;
    QTest::newRow("timed") << "5" << true << false;
    QTest::newRow("hidden") << "0" << false << false;
}

void TestMainWindowCommandMenu::slideEntries()
{
    QFETCH(QString, seconds);
    QFETCH(bool, visible);
    QFETCH(bool, entries);
    Studio studio;
    // No picture is put in the folder, so the entries must follow from the layer's settings and
    // not from what the folder holds.
    QVERIFY(studio.slideshowOnAir(studio.dir.subdir(QStringLiteral("pictures")), seconds, visible));
    QMenu *menu = studio.window->commandMenu()->menu();
    const QStringList all = menuTexts(menu);
    // The place of this entry is the anchor for the checks: slide entries come right after it
    // between two separators, and without them one separator leads straight to the GFX entry.
    const int intro = int(all.indexOf(QStringLiteral("Intro / Outro")));
    if (entries) {
        QCOMPARE(all.mid(intro + 1, 4), (QStringList{"-", "Next slide", "Previous slide", "-"}));
        // Counted as well, so a second pair elsewhere in the menu would fail.
        QCOMPARE(all.count(QStringLiteral("Next slide")), 1);
    } else {
        QVERIFY(!all.contains(QStringLiteral("Next slide")));
        QCOMPARE(all.at(intro + 1), QStringLiteral("-"));
        QCOMPARE(all.at(intro + 2), QStringLiteral("GFX..."));
    }
    delete menu;
}

// Positions are read by layer id and count from zero, so five pictures have the indexes 0 to 4.
// Each expected value builds on the step before it.
void TestMainWindowCommandMenu::stepSlidesWrapsBothWays()
{
    Studio studio;
    const QString folder = studio.dir.subdir(QStringLiteral("five"));
    for (int i = 1; i <= 5; ++i) {
        QImage picture(32, 18, QImage::Format_RGB32);
        // The reds run from 40 to 200, so each picture has its own colour within the range of a
        // channel.
        picture.fill(QColor(i * 40, 0, 0));
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("slide%1.png").arg(i))));
    }
    // Zero seconds means by hand, so no timer moves the slides between the steps.
    const qint64 id = studio.slideshowOnAir(folder, QStringLiteral("0"));
    QVERIFY(id > 0);
    MainWindow &w = *studio.window;
    const int start = Slides::position(id).index;
    QCOMPARE(start, 0);
    w.commandMenu()->stepSlides(-1); // the first of five goes to the fifth
    QCOMPARE(Slides::position(id).index, 4);
    w.commandMenu()->stepSlides(-1);
    QCOMPARE(Slides::position(id).index, 3);
    w.commandMenu()->stepSlides(7); // 3 + 7 = 10, the first again
    QCOMPARE(Slides::position(id).index, 0);
    QMenu *menu = w.commandMenu()->menu();
    // The entries step by one each way: from 0 to 1, then back to 0.
    menuEntry(menu, "Next slide")->trigger();
    QCOMPARE(Slides::position(id).index, 1);
    menuEntry(menu, "Previous slide")->trigger();
    QCOMPARE(Slides::position(id).index, 0);
    delete menu;
    // A folder without pictures is left alone.
    const qint64 empty = studio.db.addSource(studio.slides, [&] {
        Source s;
        s.kind = int(SourceKind::Slideshow);
        s.path = studio.dir.subdir(QStringLiteral("none"));
        s.text = QStringLiteral("0");
        return s;
    }());
    // The second layer was written straight to the database while the window was open, so the
    // scenes must be loaded again before it can take part.
    w.sceneState()->reloadScenes(0);
    w.commandMenu()->stepSlides(2);
    QCOMPARE(Slides::position(empty).index, 0);
    // The same call moves the filled slideshow from 0 to 2, so an empty layer in the scene does
    // not stop the others from stepping.
    QCOMPARE(Slides::position(id).index, 2);
}

// The middle intro is played, so marking the first or the last by mistake would show. The menu is
// read at once, without running the event loop, while the intro is still playing.
void TestMainWindowCommandMenu::introsMenuMarksThePlayingIntro()
{
    Studio studio;
    studio.open();
    MainWindow &w = *studio.window;
    QList<IntroItem> items;
    for (const char *name : {"One", "Two", "Three"}) {
        IntroItem item;
        item.name = QString::fromLatin1(name);
        item.ms = 400;
        items.append(item);
    }
    w.intros()->setIntroItems(items);
    w.intros()->playIntroAt(1);
    QMenu *menu = w.intros()->introMenu();
    QCOMPARE(menuTexts(menu).mid(0, 4), (QStringList{"Play: One", "Play: Two", "Play: Three", "Stop"}));
    QVERIFY(!menu->actions().at(0)->isChecked());
    QVERIFY(menu->actions().at(1)->isChecked());
    QVERIFY(!menu->actions().at(2)->isChecked());
    // Stop follows the three intros at index 3 and can be used because one is playing.
    QVERIFY(menu->actions().at(3)->isEnabled());
    QCOMPARE(menuTexts(menu).last(), QStringLiteral("Where the window lives"));
    delete menu;
}

void TestMainWindowCommandMenu::calendarStartLeavesARunningPlaylist()
{
    Studio studio;
    studio.open();
    MainWindow &w = *studio.window;
    PlaylistWindow *playlist = w.automation()->playlistWindow();
    playlist->addItem(studio.news, 30);
    playlist->addItem(studio.slides, 30);
    // Starts at the second item, index 1, so that a restart by the event would show as 0.
    playlist->playFrom(1);
    CalendarEvent start;
    start.kind = CalendarEvent::Kind::StartPlaylist;
    start.text = QStringLiteral("Start the playlist");
    // The event is handed over directly, without the calendar's clock. It leaves a running
    // playlist at its item, and after stop() the same event starts it from index 0.
    w.automation()->runCalendarEvent(start);
    QCOMPARE(playlist->current(), 1);
    playlist->stop();
    w.automation()->runCalendarEvent(start);
    QCOMPARE(playlist->current(), 0);
}

// The calendar's own watch on the studio clock runs the event at its minute, warned one minute before.
void TestMainWindowCommandMenu::calendarEventRunsAtItsTime()
{
    // Built by hand and not with Studio, because the window must be given the context with the
    // manual clock when it is constructed. The database and the context are declared before the
    // window so that they outlive it.
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("News"));
    const QDate day(2026, 5, 4);
    auto clock = std::make_shared<ManualClock>(1000, QDateTime(day, QTime(11, 58, 0)));
    StudioContext context;
    context.setClock(clock);
    MainWindow w(&db, &context);
    ScheduleWindow *schedule = w.automation()->scheduleWindow();
    QVERIFY(schedule);
    schedule->addEvent(QDateTime(day, QTime(12, 0)), 8, QString(), 0);
    // The tick is called by hand, so the test moves only the clock and does not wait for a timer.
    // At 11:58:00 the event is two minutes away, too early for the warning.
    schedule->watchTick();
    QVERIFY(!w.statusBar()->currentMessage().contains(QLatin1String("Reminder")));
    clock->advance(75'000); // 11:59:15
    // Now 45 seconds remain, so the warning comes at the first tick inside the last minute and
    // needs no tick at exactly 11:59:00.
    schedule->watchTick();
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("In one minute: ") + schedule->eventText(schedule->events()[0]));
    clock->advance(44'000); // 11:59:59
    schedule->watchTick();
    // One second before its time the event must not have run yet.
    QVERIFY(!w.statusBar()->currentMessage().startsWith(QLatin1String("Calendar")));
    clock->advance(2'000);
    // The clock stands at 12:00:01: a tick just past the time still runs the event, since ticks
    // need not fall on the exact second.
    schedule->watchTick();
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Calendar, 12:00: Reminder only"));
    // Once a day: a later tick runs nothing again.
    w.statusBar()->clearMessage();
    // At 12:00:02 the event's minute is still going on. With the message cleared first, a second
    // run would show in the status bar.
    clock->advance(1'000);
    schedule->watchTick();
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
}

QTEST_MAIN(TestMainWindowCommandMenu)
#include "tst_mainwindowcommandmenu.moc"
