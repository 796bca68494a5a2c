// Whole scenes added in the studio (templates, the weather scene, the drawn
// set window's shots, the meeting stream), the guest menu, the
// 3D studio's children, the take after an intro, the calendar's events and
// a presentation turned into a slideshow by stand-in converters.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/introwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/graphics/weatherwindow.h"
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "tests/support/freeport.h"
#include "tests/support/loglines.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

namespace {

// Members go in reverse order of declaration: the window is destroyed before the database whose
// address it was given, and the database before the folder its files lie in. The dialog hooks
// capture this, so a Studio has to stay where it was built.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> window;
    QStringList told;
    QHash<QString, QString> texts; // answers by title; a missing one cancels
    QString file;

    explicit Studio(int scenes = 1)
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // The first scene gets a red layer and the others blue ones, one layer each. Later checks
        // count from there: a scene with two sources has gained exactly one.
        for (int i = 0; i < scenes; ++i)
            db.addSource(db.addScene(QStringLiteral("Scene %1").arg(i + 1)), testsupport::solidLayer(i ? Qt::blue : Qt::red));
        // The scenes are written before the window is built, so it finds them by itself and
        // selectRow(0) below works without a reload.
        window = std::make_unique<MainWindow>(&db);
        ContentArea::ContentDialogs d;
        // Returning false is how this hook says the question was cancelled, and the answer is then
        // left untouched. A title stored with a blank text still counts as an answer, which is a
        // different case from a missing title.
        d.text = [this](const QString &title, const QString &, const QString &, QString *answer) {
            if (!texts.contains(title))
                return false;
            *answer = texts.value(title);
            return true;
        };
        // The member is read when the question is asked, so a test can set file long after the
        // window was built. An empty file means the question was cancelled.
        d.openFile = [this](const QString &, const QString &) { return file; };
        // Messages are collected as "title: text" instead of opening a box that would block the
        // test. The flag in front is dropped, so the tests judge a message by its words and by how
        // many there are.
        d.message = [this](bool, const QString &title, const QString &text) { told << title + ": " + text; };
        window->content()->setContentDialogs(d);
        window->sceneState()->selectRow(0);
    }
};

// The text is written byte for byte and the file closed before it is made executable, because a
// system may refuse to run a program that is still open for writing. The owner's execute right is
// what lets it be found and started through PATH.
void writeScript(const QString &path, const char *text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

// Each test builds a Studio of its own, with its own folder and database, so scenes and settings
// do not leak from one test or data row to the next. PATH belongs to the whole process, which is
// why the presentation tests put it back.
class TestMainWindowTemplates : public QObject
{
    Q_OBJECT
private slots:
    void templateScenes();
    void weatherScene_data();
    void weatherScene();
    void studio3DChildrenOnce();
    void afterIntro_data();
    void afterIntro();
    void introsAndBreakingNews();
    void newsroomRequests();
    void studioWindowShots();
    void meetingStreamsAndGuests();
    void calendarEvents_data();
    void calendarEvents();
    void presentationToTheSceneOfTheStart();
    void presentationWithoutAConverter();
};

void TestMainWindowTemplates::templateScenes()
{
    Studio studio;
    // The call returns the id of the first scene it made. Reloading with that id also selects the
    // scene, which the name check below relies on.
    const qint64 first = studio.window->content()->addSceneTemplate(2);
    studio.window->sceneState()->reloadScenes(first);
    // One scene from the Studio and three from the template make four.
    QCOMPARE(studio.window->sceneState()->scenes().size(), 4);
    QCOMPARE(studio.window->sceneState()->selectedScene()->name, QStringLiteral("Sports - Before the match"));
    QVERIFY(studio.told.isEmpty());
    // A database that cannot make a scene stops the template with a message.
    QSqlQuery q(studio.db.connection());
    // The trigger makes inserts into scenes fail while the other tables still take rows. A
    // template that went on after the failure could therefore still write layers, and the count
    // further down would find them.
    QVERIFY(
        q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON scenes BEGIN SELECT RAISE(ABORT, 'no'); END")));
    // Zero is the answer when no scene was made. Exactly one message is expected, so the template
    // stops at its first scene and does not report each one in turn.
    QCOMPARE(studio.window->content()->addSceneTemplate(0), 0);
    QCOMPARE(studio.told.size(), 1);
    QVERIFY2(studio.told.first().startsWith(QStringLiteral("Scene templates: The scene \"News - Opening\"")),
             qPrintable(studio.told.first()));
    // Counts layers whose scene does not exist. Zero shows that nothing was written for the scene
    // that was refused.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sources WHERE scene_id NOT IN (SELECT id FROM scenes)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestMainWindowTemplates::weatherScene_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer"); // empty: the question is cancelled
    QTest::addColumn<QString>("scene");  // empty: no scene made
    QTest::addColumn<bool>("settingsShown");
    QTest::newRow("given a name") << "Forecast"
                                  << ""
                                  << "Forecast" << false;
    // The answer is trimmed before it becomes the scene's name: "  Tonight " gives "Tonight". The
    // settings open only on this path, where the user was asked; a name passed in makes the scene
    // quietly.
    QTest::newRow("asked") << ""
                           << "  Tonight "
                           << "Tonight" << true;
    // This row and the next both end without a scene, but by different ways. An empty answer is
    // not stored, so the question reports a cancel; three spaces are stored and accepted, and only
    // trimming leaves nothing.
    QTest::newRow("asked, cancelled") << ""
                                      << ""
                                      << "" << false;
    QTest::newRow("asked, blank") << ""
                                  << "   "
                                  << "" << false;
}

void TestMainWindowTemplates::weatherScene()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(QString, scene);
    Studio studio;
    // Leaving the title out of texts is what makes the question return false, as if it had been
    // cancelled.
    if (!answer.isEmpty())
        studio.texts.insert(QStringLiteral("Weather scene"), answer);
    studio.window->content()->addWeatherScene(name);
    const QList<Scene> scenes = studio.window->sceneState()->scenes();
    const WeatherWindow *weather = studio.window->toolWindows()->weatherWindow();
    // The window pointer may be null when the settings were not opened, so it is tested before its
    // visibility. QTEST compares the result with the settingsShown column of the current row.
    QTEST(weather && weather->isVisible(), "settingsShown");
    QVERIFY(!studio.window->sourcesWindow()->isVisible()); // the weather settings, not the layer list
    // Without a usable name the rundown keeps just the scene the Studio began with, and there is
    // no new layer to look at.
    if (scene.isEmpty()) {
        QCOMPARE(scenes.size(), 1);
        return;
    }
    QCOMPARE(scenes.size(), 2);
    // The new scene is added at the end of the rundown and becomes the selected one.
    QCOMPARE(studio.window->sceneState()->selectedScene()->id, scenes.last().id);
    QCOMPARE(scenes.last().name, scene);
    QCOMPARE(scenes.last().sources.size(), 1);
    QCOMPARE(scenes.last().sources.first().kind, int(SourceKind::Weather));
    // A weather layer keeps text that opens with a brace in path, where other kinds keep a file or
    // an address.
    QVERIFY(scenes.last().sources.first().path.startsWith(QLatin1Char('{')));
    if (weather && weather->isVisible())
        QCOMPARE(weather->sourceId(), scenes.last().sources.first().id); // the new layer's board
}

void TestMainWindowTemplates::studio3DChildrenOnce()
{
    Studio studio;
    // Six calls, two children kept. The second 7 is a duplicate, 5 under 5 would make a studio its
    // own child, and a parent of 0 or a child of -1 is no scene id. What remains is 7 and 9, in
    // the order they were added.
    studio.window->studio3D()->addStudio3DChild(5, 7);
    studio.window->studio3D()->addStudio3DChild(5, 7);
    studio.window->studio3D()->addStudio3DChild(5, 9);
    studio.window->studio3D()->addStudio3DChild(5, 5);
    studio.window->studio3D()->addStudio3DChild(0, 3);
    studio.window->studio3D()->addStudio3DChild(4, -1);
    QCOMPARE(studio.window->studio3D()->studio3DChildren(5), (QList<qint64>{7, 9}));
    // Children are stored under a key that ends in the parent's id, as ids joined by commas.
    QCOMPARE(studio.db.setting(QStringLiteral("studio3d/children/5")).toString(), QStringLiteral("7,9"));
    QVERIFY(studio.window->studio3D()->studio3DChildren(0).isEmpty());
    QVERIFY(studio.window->studio3D()->studio3DChildren(4).isEmpty());

    // Recognised by the made flag, by the studio's name, or as a child; the parent is found from the child.
    Source view;
    // All four scenes below get this same 3D layer, so the layer alone cannot decide the result.
    // The model's file name, Newsroom, is what the scene "Newsroom - Wide" is matched by.
    view.kind = int(SourceKind::Studio3D);
    view.path = QStringLiteral("/models/Newsroom.glb");
    const qint64 named = studio.db.addScene(QStringLiteral("Newsroom - Wide"));
    const qint64 child = studio.db.addScene(QStringLiteral("Close"));
    const qint64 made = studio.db.addScene(QStringLiteral("Anything"));
    const qint64 plain = studio.db.addScene(QStringLiteral("Plain"));
    for (qint64 id : {named, child, made, plain})
        studio.db.addSource(id, view);
    // This scene's name has nothing in common with the model, so only the flag can make it
    // recognised.
    studio.db.setSetting(QStringLiteral("studio3d/made/%1").arg(made), true);
    studio.window->studio3D()->addStudio3DChild(named, child);
    // The scenes went straight into the database, behind the window's back, so its list has to be
    // read again before it is asked about them.
    studio.window->sceneState()->reloadScenes();
    QHash<qint64, bool> recognised;
    for (const Scene &scene : studio.window->sceneState()->scenes())
        recognised.insert(scene.id, studio.window->studio3D()->isStudio3DScene(scene));
    QVERIFY(recognised.value(named) && recognised.value(child) && recognised.value(made));
    QVERIFY(!recognised.value(plain));
    QVERIFY(!recognised.value(studio.window->sceneState()->scenes().first().id)); // no 3D layer at all
    // A child leads to its parent; a scene that is nobody's child is returned as its own parent.
    QCOMPARE(studio.window->studio3D()->studio3DParent(child), named);
    QCOMPARE(studio.window->studio3D()->studio3DParent(named), named);
}

// Action 0 and an unknown action both leave Program alone, but only the unknown one writes a line,
// saying that it stays. Action 5 is logged as Stinger 2. In the busy row the request is dropped
// without a line.
void TestMainWindowTemplates::afterIntro_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("busy"); // a take already runs
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("logged");
    QTest::newRow("stay") << 0 << false << false << "";
    QTest::newRow("cut") << 1 << false << true << "studio: After the intro: Cut to Preview";
    QTest::newRow("fade") << 2 << false << true << "studio: After the intro: Fade to Preview";
    QTest::newRow("move") << 3 << false << true << "studio: After the intro: Move to Preview";
    QTest::newRow("stinger 2") << 5 << false << true << "studio: After the intro: Stinger 2 to Preview";
    QTest::newRow("fade while a take runs") << 2 << true << false << "";
    QTest::newRow("unknown") << 8 << false << false << "studio: After the intro: Stay on the same scene";
}

void TestMainWindowTemplates::afterIntro()
{
    QFETCH(int, action);
    QFETCH(bool, busy);
    // Three scenes are needed for the busy row: one on Program, one being taken, and a third for
    // Preview that takes no part in the running take.
    Studio studio(3);
    MainWindow &w = *studio.window;
    const qint64 program = w.sceneState()->programSceneId();
    w.sceneState()->selectRow(1);
    // Two seconds keep this take running while the intro's action is asked for. Preview then moves
    // to the third scene, so the request is not turned away merely because Preview and Program
    // match.
    if (busy) {
        QVERIFY(w.sceneState()->takeWithTransition(0, 2000));
        QVERIFY(w.sceneState()->takeRunning());
        w.sceneState()->selectRow(2);
    }
    testsupport::LogLines log;
    log.taken(); // entries from before the sink came
    w.intros()->runAfterIntro(action);
    QFETCH(bool, taken);
    // A cut has changed Program by now, while a fade or a move may still be running, so either
    // sign counts as a take. In the busy row the earlier take already makes this true; there the
    // empty log is what shows that the request was refused.
    QCOMPARE(w.sceneState()->takeRunning() || w.sceneState()->programSceneId() != program, taken || busy);
    QFETCH(QString, logged);
    const QStringList lines = log.taken().filter(QStringLiteral("After the intro"));
    QCOMPARE(lines, logged.isEmpty() ? QStringList() : QStringList{logged});
    // Preview already on Program: nothing at all.
    QTRY_VERIFY_WITH_TIMEOUT(!w.sceneState()->takeRunning(), 5000);
    // Which scene is on Program depends on the row's action, so it is looked up by id and then
    // selected, which puts the same scene on Preview and Program.
    const QList<Scene> scenes = w.sceneState()->scenes();
    for (int row = 0; row < scenes.size(); ++row)
        if (scenes[row].id == w.sceneState()->programSceneId())
            w.sceneState()->selectRow(row);
    // Action 1 does log a cut when the scenes differ, so silence here comes from the two being the
    // same. The lines of the first call were already taken out of the log above.
    w.intros()->runAfterIntro(1);
    QVERIFY(log.taken().filter(QStringLiteral("After the intro")).isEmpty());
}

void TestMainWindowTemplates::introsAndBreakingNews()
{
    Studio studio(2);
    MainWindow &w = *studio.window;
    IntroItem video;
    video.name = QStringLiteral("Opening film");
    video.style = 6;
    IntroItem card;
    card.name = QStringLiteral("Logo card");
    card.style = 2;
    card.ms = 400;
    card.quiet = true;
    card.after = 0;
    w.intros()->setIntroItems({video, card});

    // A video intro without its file, then with a file still loading: a message, the engine untouched.
    w.intros()->playIntroAt(0);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Choose a video file for this intro first."));
    // Only the path is set; no such file is created, so the video cannot become ready during the
    // test. The list was given copies, so the changed item has to be handed over again.
    video.media = studio.dir.filePath(QStringLiteral("opening.mp4"));
    w.intros()->setIntroItems({video, card});
    w.intros()->playIntroAt(0);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("The video of this intro is not ready yet."));
    QVERIFY(!w.intros()->introPlaying());
    w.intros()->playIntroAt(5); // beyond the list: nothing

    // Each call builds a new menu from the state at that moment, and the caller owns it. That is
    // why it is deleted and asked for again once an intro plays.
    QMenu *menu = w.intros()->introMenu();
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    // Entries are reached by position here: the two intros at 0 and 1, Stop at 2 and the intro
    // window's entry at 4. Another intro in the list would move the last two down.
    QCOMPARE(texts.mid(0, 3), (QStringList{"Play: Opening film", "Play: Logo card", "Stop"}));
    QVERIFY(!menu->actions().at(2)->isEnabled());
    menu->actions().at(4)->trigger(); // "Make and change..." opens the intro window
    QVERIFY(w.findChild<IntroWindow *>()->isVisible());
    delete menu;

    // The card plays, quiet: the sound is ducked; the intros menu marks it and offers Stop.
    w.intros()->playIntroAt(1);
    QVERIFY(w.intros()->introPlaying());
    // The ducking comes from the card's quiet flag, set above.
    QVERIFY(w.soundDesk()->duckingRuns());
    menu = w.intros()->introMenu();
    QVERIFY(menu->actions().at(1)->isChecked());
    QVERIFY(menu->actions().at(2)->isEnabled());
    delete menu;
    // Breaking news while an ordinary intro plays starts the built-in card.
    w.intros()->pressBreakingNews();
    QVERIFY(w.intros()->breakingNews());
    QVERIFY(w.intros()->introPlaying());
    // Pressed again it stops the card; the engine's end clears the intro.
    w.intros()->pressBreakingNews();
    // The engine's report that the intro has ended is given by hand, so the test does not depend
    // on when the engine would send it.
    w.intros()->onIntroStateChanged(false);
    QVERIFY(!w.intros()->introPlaying());
    const IntroItem builtIn = IntrosArea::defaultIntroItem();
    QCOMPARE(builtIn.title, QStringLiteral("BREAKING NEWS"));
    QCOMPARE(builtIn.style, 33);
    QCOMPARE(builtIn.accent, QColor(0xD4, 0x1C, 0x28));
    // The built-in card is not quiet, so unlike the logo card it does not ask for the sound to be
    // lowered.
    QVERIFY(!builtIn.quiet);
    // The red key of the control panel does the same.
    auto *key = w.findChild<QPushButton *>(QStringLiteral("breakingKey"));
    QVERIFY(key);
    // click() does nothing on a disabled button, so the checks after it also show that the key is
    // enabled.
    key->click();
    QVERIFY(w.intros()->breakingNews() && w.intros()->introPlaying());

    // The second window reads its intros from the same database. A stored empty list is kept as
    // empty and gives one disabled entry in place of the intros.
    studio.db.setSetting(QStringLiteral("intro/items"), QByteArray("[]")); // every intro deleted
    MainWindow empty(&studio.db);
    menu = empty.intros()->introMenu();
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("No intros yet"));
    QVERIFY(!menu->actions().first()->isEnabled());
    delete menu;
}

void TestMainWindowTemplates::newsroomRequests()
{
    Studio studio(2);
    MainWindow &w = *studio.window;
    TitlesWindow *titles = w.graphics()->titlesWindow();
    QStringList eight;
    for (int i = 1; i <= 7; ++i)
        eight << QStringLiteral("Item %1").arg(i);
    // Flood goes in fourth, between Item 3 and Item 4, and fills the strap to its eight lines. The
    // story below must then move an existing line; adding a second Flood would push Item 7 out.
    eight.insert(3, QStringLiteral("Flood"));
    titles->setStrapText(QString(), eight);
    testsupport::LogLines log;
    log.taken();

    NewsroomLinkArea::NewsStory story;
    story.headline = QStringLiteral("  Flood  ");
    story.scene = QStringLiteral("Scene 2");
    story.slug = QStringLiteral("flood-01");
    // The handlers are called directly, as the newsroom link would on a message, so no connection
    // is needed.
    w.newsroomLink()->onStoryOnAir(story);
    // Trimmed, moved to the front once; eight at most.
    QCOMPARE(titles->headlines().first(), QStringLiteral("Flood"));
    QCOMPARE(titles->headlines().count(QStringLiteral("Flood")), 1);
    QCOMPARE(titles->headlines().size(), 8);
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("Scene 2"));
    // The same story is sent again with only the scene's case changed. Selecting the first scene
    // beforehand makes a wrong match visible, since Preview would jump to Scene 2.
    story.scene = QStringLiteral("scene 2"); // case matters: Preview stays
    w.sceneState()->selectRow(0);
    w.newsroomLink()->onStoryOnAir(story);
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("Scene 1"));

    // A breaking headline goes first (the strap trims its lines), pushes the last one out and puts the strap on air.
    w.newsroomLink()->onBreakingNews(QStringLiteral(" Quake "), true, true);
    QCOMPARE(titles->headlines().first(), QStringLiteral("Quake"));
    // The list was Flood and Items 1 to 7, already eight. With Quake in front, Item 7 is the one
    // that drops out.
    QCOMPARE(titles->headlines().size(), 8);
    QVERIFY(titles->strapSource().visible);
    w.newsroomLink()->onStoryTransport(NewsroomLinkArea::StoryTransport::Hold);
    // Two stories on air are logged, the second although its scene name matched nothing, and then
    // the hold. The filter is case-sensitive and keeps only lines with "Story".
    QCOMPARE(log.taken().filter(QStringLiteral("Story")).join('|'),
             QStringLiteral("newsroom: Story on air: flood-01|newsroom: Story on air: flood-01|newsroom: Story held"));
    // A chosen list replaces the whole strap; it is not merged with the eight lines already there.
    w.newsroomLink()->onHeadlinesChosen({QStringLiteral("One")});
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("The news strap has new headlines."));
    QCOMPARE(titles->headlines(), QStringList{QStringLiteral("One")});
    w.newsroomLink()->onLowerThirdChosen(QStringLiteral("Ada"), QStringLiteral("Reporter"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Name title ready in Titles: Ada"));
}

// The set window's studio and its added shots are the same shot scenes as
// the set shot: "<name> - <shot>", the base kept, a refusing database stopping it.
void TestMainWindowTemplates::studioWindowShots()
{
    Studio studio;
    VirtualStudioWindow *set = studio.window->virtualStudio()->openVirtualStudio(0);
    set->createNamed(QStringLiteral("Evening"));
    QStringList names;
    for (const Scene &scene : studio.window->sceneState()->scenes())
        names << scene.name;
    // One set gives three scenes, each named after the set and the shot, placed after the scene
    // that was already there.
    QCOMPARE(names, (QStringList{"Scene 1", "Evening - Wide", "Evening - Medium", "Evening - Close-up"}));
    QCOMPARE(studio.window->statusBar()->currentMessage(), QStringLiteral("The studio is in the rundown: 3 shots."));
    const Scene wide = studio.window->sceneState()->scenes().at(1);
    QStringList layers;
    for (const Source &source : wide.sources)
        layers << source.name;
    // The presenter lies between the two studio layers, so parts of the set can cover the
    // presenter. The order is part of the result, not just the names.
    QCOMPARE(layers, (QStringList{"Studio", "Presenter", "Studio, in front"}));

    // The signal is emitted on the window's behalf, as if its button had been pressed. The new
    // shot keeps the base name Evening and becomes the selected scene.
    emit set->addShotRequested(set->set(), QStringLiteral("cam0"), QString(), 3);
    QCOMPARE(studio.window->sceneState()->selectedScene()->name, QStringLiteral("Evening - Angle"));

    QSqlQuery q(studio.db.connection());
    QVERIFY(
        q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON scenes BEGIN SELECT RAISE(ABORT, 'no'); END")));
    set->newSet();
    set->createNamed(QStringLiteral("Night"));
    // One scene at the start, three shots and the added angle make five, and the refused set adds
    // none.
    QCOMPARE(studio.window->sceneState()->scenes().size(), 5);
    // A set has three shots but only one message is told, so the work stops at the first scene
    // that fails.
    QCOMPARE(studio.told.size(), 1);
    QVERIFY2(studio.told.first().startsWith(QStringLiteral("Virtual studio: The scene for Night")),
             qPrintable(studio.told.first()));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sources WHERE scene_id NOT IN (SELECT id FROM scenes)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestMainWindowTemplates::meetingStreamsAndGuests()
{
    Studio studio;
    // Each stream's scene listens on its port: free ones, not the meeting's usual.
    const int first = testsupport::freeTcpPort();
    int second = testsupport::freeTcpPort();
    // Nothing holds the first port after it was found, so the same number may be handed out again.
    // Two different ports are needed to tell the two streams apart.
    while (second == first)
        second = testsupport::freeTcpPort();
    studio.window->guests()->onMeetingStreamRequested(first);
    studio.window->guests()->onMeetingStreamRequested(second);
    const QList<Scene> scenes = studio.window->sceneState()->scenes();
    QCOMPARE(scenes.size(), 3);
    QCOMPARE(scenes[1].name, QStringLiteral("Zoom meeting"));
    QCOMPARE(scenes[2].name, QStringLiteral("Zoom meeting"));
    QCOMPARE(scenes[2].sources.first().path, QStringLiteral("rtmp://0.0.0.0:%1/live/zoom").arg(second));
    QCOMPARE(scenes[2].sources.first().name, QStringLiteral("Zoom live stream"));
    QCOMPARE(studio.window->statusBar()->currentMessage(),
             QStringLiteral("Waiting for the Zoom stream on port %1.").arg(second));

    QMenu *empty = studio.window->guests()->guestMenu();
    QCOMPARE(empty->actions().size(), 2); // the add entry and the separator
    delete empty;
    Source guest;
    guest.kind = int(SourceKind::Network);
    guest.path = QStringLiteral("guest:3");
    // Hidden layers count too: the guest is listed in the menu below although no layer of it is
    // visible.
    guest.visible = false;
    studio.db.addSource(scenes[1].id, guest);
    studio.db.addSource(scenes[2].id, guest);
    guest.path = QStringLiteral("guest:9"); // no guest id
    studio.db.addSource(scenes[2].id, guest);
    studio.window->sceneState()->reloadScenes();
    GuestsArea::VideoCallProvider provider;
    // Only slot 3 is reported as connected, and the menu takes the word "(connected)" from this
    // answer.
    provider.connected = [](int slot) { return slot == 3; };
    studio.window->guests()->setVideoCallProvider(provider);
    QMenu *menu = studio.window->guests()->guestMenu();
    // The add entry, the separator and one guest. Guest 3 sits in two scenes but is listed once,
    // and guest 9 is left out.
    QCOMPARE(menu->actions().size(), 3);
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("Guest 3 (connected): link"));
    // Choosing the guest's entry makes its number the current video call slot.
    menu->actions().last()->trigger();
    QCOMPARE(studio.window->guests()->videoCallSlot(), 3);
    delete menu;
}

void TestMainWindowTemplates::calendarEvents_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("sceneTwoOnAir");
    QTest::newRow("end while off air") << int(CalendarEvent::Kind::EndBroadcast) << ""
                                       << "" << false;
    // The scene's id is not known while the rows are made, as each Studio is built later, so the
    // test puts the real id in place of the word "second".
    QTest::newRow("a scene on air") << int(CalendarEvent::Kind::SceneOnAir) << "second"
                                    << "news" << true;
    // No scene has this id. The event still leaves its line in the status bar, and Program stays
    // as it was.
    QTest::newRow("a deleted scene") << int(CalendarEvent::Kind::SceneOnAir) << "99999"
                                     << "" << false;
    QTest::newRow("a reminder") << int(CalendarEvent::Kind::Reminder) << ""
                                << "call the guest" << false;
}

void TestMainWindowTemplates::calendarEvents()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, note);
    Studio studio(2);
    const qint64 second = studio.window->sceneState()->scenes().at(1).id;
    CalendarEvent event;
    event.kind = CalendarEvent::Kind(kind);
    event.value = value == QLatin1String("second") ? QString::number(second) : value;
    event.note = note;
    event.text = QStringLiteral("Event");
    studio.window->automation()->runCalendarEvent(event);
    QFETCH(bool, sceneTwoOnAir);
    // Going on air may take the length of a transition, so the change is waited for.
    if (sceneTwoOnAir)
        QTRY_COMPARE_WITH_TIMEOUT(studio.window->sceneState()->programSceneId(), second, 5000);
    else
        QVERIFY(studio.window->sceneState()->programSceneId() != second);
    // No row may start a broadcast, and ending one that is not running leaves the state idle.
    QCOMPARE(studio.window->onAir()->airState(), StreamEncoder::Idle);
    const QString message = studio.window->statusBar()->currentMessage();
    // The time is that of the run, so only its form is checked: "Calendar, 09:30: Event (news)"
    // fits, and without a note the brackets are gone too. The note enters the pattern as it
    // stands, so a row's note must not hold characters with a meaning in regular expressions.
    QVERIFY2(QRegularExpression(QStringLiteral("^Calendar, \\d\\d:\\d\\d: Event")
                                + (note.isEmpty() ? QString() : " \\(" + note + "\\)") + "$")
                 .match(message)
                 .hasMatch(),
             qPrintable(message));
}

void TestMainWindowTemplates::presentationToTheSceneOfTheStart()
{
    Studio studio(2);
    const QString bin = studio.dir.subdir(QStringLiteral("bin"));
    // Takes the argument after --outdir as the folder and the last argument as the input, drops
    // the input's folder and extension, and writes a one-line PDF: "Quarter 3.pptx" becomes
    // "Quarter 3.pdf". It uses shell built-ins only, as PATH will hold nothing but these two
    // scripts.
    writeScript(bin + "/soffice", R"(#!/bin/sh
for a in "$@"; do prev_out="$out"; [ "$prev" = --outdir ] && out="$a"; prev="$a"; last="$a"; done
b="${last##*/}"; b="${b%.*}"
printf '%%PDF-1.4\n' > "$out/$b.pdf"
)");
    // The last argument is the prefix of the page files, which become prefix-01.png to
    // prefix-03.png. The short sleep leaves time to see the progress dialog and to select another
    // scene. Programs are called by full path because PATH does not lead to them.
    writeScript(bin + "/pdftoppm", R"(#!/bin/sh
for a in "$@"; do prefix="$a"; done
/bin/sleep 0.3
for i in 01 02 03; do /bin/cp "$STANDIN_PNG" "$prefix-$i.png"; done
)");
    const QString png = studio.dir.filePath(QStringLiteral("page.png"));
    QVERIFY(QImage(16, 9, QImage::Format_RGB32).save(png));
    const QByteArray path = qgetenv("PATH");
    // PATH is replaced, not extended, so converters installed on the machine cannot be picked up
    // in place of the scripts.
    qputenv("PATH", bin.toUtf8());
    qputenv("STANDIN_PNG", png.toUtf8());
    studio.file = studio.dir.filePath(QStringLiteral("Quarter 3.pptx"));
    // Opening for writing creates an empty file, which is closed again at once. That is enough,
    // since the script uses the file's name and not its content.
    QFile(studio.file).open(QIODevice::WriteOnly);

    studio.window->content()->addSourcePreset(QStringLiteral("powerpoint"));
    QVERIFY(studio.window->sourcesWindow()->findChild<QProgressDialog *>());
    studio.window->sceneState()->selectRow(1); // the slides still go to the first scene
    // The conversion moves on only while events are handled, which this wait does. The second
    // source is the slideshow beside the scene's colour layer.
    QTRY_COMPARE_WITH_TIMEOUT(studio.window->sceneState()->scenes().first().sources.size(), 2, 10000);
    // PATH is put back only now, because the second script is started after the first has finished
    // and has to be found as well.
    qputenv("PATH", path);
    const Source slides = studio.window->sceneState()->scenes().first().sources.last();
    QCOMPARE(slides.kind, int(SourceKind::Slideshow));
    QCOMPARE(slides.name, QStringLiteral("Quarter 3"));
    QCOMPARE(slides.text, QStringLiteral("0"));
    // The folder's name ends in thirteen digits that change from run to run, so their form is
    // checked and not their value. The folder part is escaped, so that dots and the like in it are
    // not read as pattern signs.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                    QRegularExpression::escape(studio.db.folder() + "/slides/Quarter 3-") + "\\d{13}"))
                 .match(slides.path)
                 .hasMatch(),
             qPrintable(slides.path));
    // Three pages and nothing else: the PDF between the two steps is not left among the slides,
    // where it would count as a fourth file.
    QCOMPARE(QDir(slides.path).entryList(QDir::Files).size(), 3);
    QCOMPARE(studio.window->sceneState()->scenes().at(1).sources.size(), 1);
    QTRY_VERIFY(!studio.window->sourcesWindow()->findChild<QProgressDialog *>());
    QVERIFY(studio.told.isEmpty());
}

void TestMainWindowTemplates::presentationWithoutAConverter()
{
    Studio studio;
    const QByteArray path = qgetenv("PATH");
    // The folder is empty, so looking for a converter finds none, whatever the machine has
    // installed.
    qputenv("PATH", studio.dir.subdir(QStringLiteral("empty")).toUtf8());
    studio.file = studio.dir.filePath(QStringLiteral("show.pptx"));
    QFile(studio.file).open(QIODevice::WriteOnly);
    studio.window->content()->addPresentation();
    qputenv("PATH", path);
    // The refusal comes at once and names what to install; the busy dialog
    // goes on the next turn of the event loop and the folder is removed.
    QCOMPARE(studio.told.size(), 1);
    QVERIFY2(studio.told.first().contains(QStringLiteral("libreoffice-impress")), qPrintable(studio.told.first()));
    // A deleteLater() is carried out by the event loop, and control does not return to one here,
    // so the pending deletions are sent by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!studio.window->sourcesWindow()->findChild<QProgressDialog *>());
    // Checks every kind of entry, so a leftover subfolder would count as well as a file.
    QCOMPARE(QDir(studio.db.folder() + "/slides").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    QCOMPARE(studio.window->sceneState()->scenes().first().sources.size(), 1);
    // Cancelling the file question starts nothing.
    studio.file.clear();
    studio.window->content()->addPresentation();
    QCOMPARE(studio.told.size(), 1);
}

// Makes the application object and runs the slots. The moc file has to be included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindowTemplates)
#include "tst_mainwindowtemplates.moc"
