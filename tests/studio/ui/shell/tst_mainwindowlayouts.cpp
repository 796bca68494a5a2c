// The main window's layouts, Workspace menu and section placement.
#include "studio/app/database.h"
#include "studio/app/editorlink.h"
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "studio/ui/workspace/extrascreenwindow.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/settled.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Drives a main window over a small database with two scenes: hides, moves and resizes its parts
// through menus, signals or direct calls, then reads back both the widgets and what was stored.
// The Studio fixture keeps the database while the window is made apart from it, so a test can
// destroy one window and open another on the same data to see what is restored. The helpers turn
// menus into lists of texts and find entries and sections by name. Menus are filled again after a
// change, as their entries show the state at the time of filling.
struct Studio
{
    // Declared before the database, so that the folder is removed after the database is gone. The
    // tests make their window after the Studio, and so the window goes before both.
    testsupport::TempDataDir dir;
    Database db;
    explicit Studio(bool standardAtStart = false)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene(QStringLiteral("S1"));
        db.addScene(QStringLiteral("S2"));
        // Leaving the key unset makes the window open as on a first start, which
        // builtinStandardOnAShownWindow needs; the other tests begin with a value stored there.
        if (!standardAtStart)
            db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
    }
    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(&db);
        // Stands in for the question that asks for a name: it hands over the name and, through the
        // comma, returns true as if the user had accepted. The name is read when the question is
        // asked, so a test may set it after the window is made. The Studio must outlive the
        // window, since the lambda holds its address.
        w->rundownArea()->setSceneDialogs({}, {}, [this](const QString &, QString *text) { return *text = name, true; });
        return w;
    }
    QString name;
};

// A separator becomes a dash, so that one comparison of lists covers the entries, their order and
// their grouping.
QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Gives the first entry with exactly this text, or null, which the tests use to show that an entry
// is not offered. Submenus are not searched.
QAction *actionOf(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Looks by object name, which is not always the name placeSection takes: the rundown's widget is
// called scenes, and the system section holds the one called control. Look a section up before it
// is taken out into a frame, because the frame carries the section's name and could be found in
// its stead.
QWidget *section(MainWindow &w, const char *name)
{
    return w.findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace

class TestMainWindowLayouts : public QObject
{
    Q_OBJECT
private slots:
    void layoutJsonRoundTrip();
    void statusLineShownWhileItSpeaks();
    void keysRowHiddenIsEmptyName();
    void namedLayoutsSavedAppliedDeleted();
    void standardSavedAndReset();
    void builtinStandardOnAShownWindow();
    void audioFocusHidesTheBank();
    void montageMenu();
    void frameWindowTwice();
    void closingTheFrameBringsItHome();
    void lowerSplitterFollowsItsSections();
    void screen3AndBack();
    void placesRoundTrip();
    void videoLayoutsAndPlaces();
    void blackBackgroundClearsPictureAndVideo();
    void backgroundChoices_data();
    void backgroundChoices();
    void partsMenuShowsHidesAndBringsHome();
    void draggedDividersMakeTheBankTaller();
};

// Takes one layout with an empty hidden list and one with two sections hidden, then restores them
// in turn. Restoring has to work both ways: show what the layout does not list as well as hide
// what it lists.
void TestMainWindowLayouts::layoutJsonRoundTrip()
{
    Studio s;
    auto w = s.window();
    const QJsonObject layout = w->workspace()->workspaceJson();
    for (const char *name : {"sections5", "work1", "inner1", "monitors5", "bottom4", "keysRow"})
        QVERIFY2(layout.value(QLatin1String(name)).isString(), name);
    QCOMPARE(layout.value("screens").toArray().size(), 2);
    QVERIFY(layout.value("hidden").toArray().isEmpty());
    w->setSectionHidden(section(*w, "bank"), true);
    w->setSectionHidden(section(*w, "scenes"), true);
    const QJsonObject hidden = w->workspace()->workspaceJson();
    QCOMPARE(hidden.value("hidden").toArray(), (QJsonArray{"bank", "scenes"}));
    w->workspace()->restoreWorkspace(layout);
    QVERIFY(!section(*w, "bank")->isHidden());
    QVERIFY(!section(*w, "scenes")->isHidden());
    w->workspace()->restoreWorkspace(hidden);
    QVERIFY(section(*w, "bank")->isHidden());
    QVERIFY(section(*w, "scenes")->isHidden());
    QVERIFY(!section(*w, "mixer")->isHidden());
}

void TestMainWindowLayouts::keysRowHiddenIsEmptyName()
{
    Studio s;
    auto w = s.window();
    QWidget *keys = w->splitter(QStringLiteral("inner1"))->widget(1);
    w->setSectionHidden(keys, true);
    const QJsonObject layout = w->workspace()->workspaceJson();
    // One entry that is an empty string, not an empty list: the row is listed under an empty name.
    // A restore that passed over empty names would leave the row shown and fail at the end.
    QCOMPARE(layout.value("hidden").toArray(), QJsonArray{QString()});
    w->setSectionHidden(keys, false);
    w->workspace()->restoreWorkspace(layout);
    QVERIFY(keys->isHidden());
}

namespace {

// Where every visible key of the window stands, in the window's coordinates.
QHash<const QAbstractButton *, QRect> keyPlaces(const QWidget &window)
{
    QHash<const QAbstractButton *, QRect> places;
    // The search also reaches keys in separate windows that are children of this one; the window()
    // test leaves those out, as they do not stand in this window. With pointers as the hash's
    // keys, two snapshots are equal just when the same keys are visible at the same places.
    for (const QAbstractButton *key : window.findChildren<QAbstractButton *>())
        if (key->isVisible() && key->window() == &window)
            places.insert(key, QRect(key->mapTo(&window, QPoint(0, 0)), key->size()));
    return places;
}

// The standard layout is laid a moment after the window is made (a coarse timer, up to 5 % late) and its panels
// settle over a few passes; on a loaded machine that can come after the show. Waits until that moment has passed
// and the keys have stood still for a while, and gives their places.
QHash<const QAbstractButton *, QRect> settledKeyPlaces(const QWidget &window, const QElapsedTimer &made)
{
    // Adds a tenth to the delay to cover the timer's lateness. Were the delay 400 ms, with 150 ms
    // gone, this would wait 440 - 150 + 1 = 291 ms; once the moment has passed it waits 1 ms.
    QTest::qWait(int(qMax<qint64>(0, MainWindow::kStandardLayoutMs * 11 / 10 - made.elapsed())) + 1);
    QCoreApplication::processEvents();
    return testsupport::settled([&window] { return keyPlaces(window); });
}

} // namespace

void TestMainWindowLayouts::statusLineShownWhileItSpeaks()
{
    QElapsedTimer made;
    made.start();
    Studio s;
    auto w = s.window();
    w->resize(1280, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->statusBar()->clearMessage();
    const QHash<const QAbstractButton *, QRect> quiet = settledKeyPlaces(*w, made);
    // Guards the comparisons that follow, since two empty snapshots would be equal too.
    QVERIFY(quiet.size() > 20);
    QVERIFY(!w->statusBar()->isVisible());
    w->showStatus(QStringLiteral("The scenes of the template are added at the end of the list."), 5000);
    QCoreApplication::processEvents();
    QVERIFY(w->statusBar()->isVisible());
    // Its room was kept: no key moved for it.
    QCOMPARE(keyPlaces(*w), quiet);
    // The line is tall enough for its words, and one height for every message.
    const int height = w->statusBar()->height();
    QVERIFY(height >= w->statusBar()->fontMetrics().height());
    w->showStatus(QStringLiteral("Added to the playlist."), 4000);
    QCoreApplication::processEvents();
    QCOMPARE(w->statusBar()->height(), height);
    // Said and gone, it takes no room: every key is back where it stood.
    w->statusBar()->clearMessage();
    QCoreApplication::processEvents();
    QVERIFY(!w->statusBar()->isVisible());
    // Tried again until it holds, as the layout may need further passes after the line has gone.
    QTRY_COMPARE(keyPlaces(*w), quiet);
    // A timed message hides it again by itself.
    w->showStatus(QStringLiteral("The backup is made."), 50);
    QVERIFY(w->statusBar()->isVisible());
    QTRY_VERIFY(!w->statusBar()->isVisible());
}

// Follows a layout from being saved to being deleted, through the menu entries a user would pick.
// The mixer is hidden for the saving and shown again afterwards, so that choosing the layout has
// something to do.
void TestMainWindowLayouts::namedLayoutsSavedAppliedDeleted()
{
    Studio s;
    auto w = s.window();
    QMenu menu;
    w->workspace()->fillLayoutMenu(&menu);
    QCOMPARE(texts(&menu).mid(0, 5),
             (QStringList{"Standard", "Save this window as Standard", "Audio focus", "-", "Save current as..."}));
    QVERIFY(!actionOf(&menu, QStringLiteral("Delete")));

    w->setSectionHidden(section(*w, "mixer"), true);
    s.name = QStringLiteral("  Talk  ");
    actionOf(&menu, QStringLiteral("Save current as..."))->trigger();
    QVERIFY(w->workspace()->loadWorkspaces().contains(QStringLiteral("Talk")));
    w->setSectionHidden(section(*w, "mixer"), false);

    w->workspace()->fillLayoutMenu(&menu);
    QAction *talk = actionOf(&menu, QStringLiteral("Talk"));
    QVERIFY(talk);
    talk->trigger();
    QVERIFY(section(*w, "mixer")->isHidden());
    // Delete holds the names of the saved layouts in a submenu of its own, and picking one removes
    // that layout without a further question.
    QMenu *remove = actionOf(&menu, QStringLiteral("Delete"))->menu();
    QCOMPARE(texts(remove), QStringList{"Talk"});
    remove->actions().first()->trigger();
    QVERIFY(w->workspace()->loadWorkspaces().isEmpty());
    w->workspace()->fillLayoutMenu(&menu);
    QVERIFY(!actionOf(&menu, QStringLiteral("Talk")));

    // The section entries follow what is shown.
    QVERIFY(!actionOf(&menu, QStringLiteral("Audio mixer"))->isChecked());
    // The change of the check mark itself shows the section; no click is needed.
    actionOf(&menu, QStringLiteral("Audio mixer"))->setChecked(true);
    QVERIFY(!section(*w, "mixer")->isHidden());
    QVERIFY(actionOf(&menu, QStringLiteral("Windows and panels: where each one is"))->menu());

    // The editor's two entries close the menu; its films' folder needs the link.
    QCOMPARE(texts(&menu).mid(texts(&menu).size() - 3),
             (QStringList{"-", "Open JORV Editor", "Folder of montages from JORV Editor"}));
    QVERIFY(!actionOf(&menu, QStringLiteral("Folder of montages from JORV Editor"))->isEnabled());
    EditorLink link(&s.db);
    link.attach(QDir(s.dir.path()).filePath(QStringLiteral("inbox")));
    w->editorLink()->attachEditorLink(&link);
    w->workspace()->fillLayoutMenu(&menu);
    QVERIFY(actionOf(&menu, QStringLiteral("Folder of montages from JORV Editor"))->isEnabled());
}

// A saved Standard is used in place of the built-in one until "Standard as it came" is chosen,
// which empties the stored value and lays the built-in layout again. That entry is there after the
// saving and gone after the reset, once the menu is refilled.
void TestMainWindowLayouts::standardSavedAndReset()
{
    Studio s;
    auto w = s.window();
    w->setSectionHidden(section(*w, "bank"), true);
    w->workspace()->saveStandardLayout();
    QMenu menu;
    w->workspace()->fillLayoutMenu(&menu);
    QVERIFY(actionOf(&menu, QStringLiteral("Standard as it came")));
    // Shown again first, or the next check would hold without any layout being applied.
    w->setSectionHidden(section(*w, "bank"), false);
    w->workspace()->applyStandardLayout();
    QVERIFY(section(*w, "bank")->isHidden());
    actionOf(&menu, QStringLiteral("Standard as it came"))->trigger();
    QVERIFY(!section(*w, "bank")->isHidden());
    QVERIFY(s.db.setting(QStringLiteral("layout/standardSaved")).toByteArray().isEmpty());
    w->workspace()->fillLayoutMenu(&menu);
    QVERIFY(!actionOf(&menu, QStringLiteral("Standard as it came")));
}

void TestMainWindowLayouts::builtinStandardOnAShownWindow()
{
    Studio s(true);
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The first start gets the Standard: in the end the rundown has risen.
    QTRY_VERIFY(w->sceneKeys()->rundownRisen());
    QSplitter *sections = w->splitter(QStringLiteral("sections5"));
    const int H = sections->height();
    // The bank's height is 127 parts in 938 of the splitter's, rounded down, but at least 100: a
    // splitter of 900 gives 121, while one of 700 gives 94 and so 100. Two pixels either way are
    // allowed for how the splitter shares out its room.
    int bank = H * 127 / 938;
    bank = bank <= 100 ? 100 : bank;
    QVERIFY(std::abs(sections->sizes()[0] - bank) <= 2);
    // The keys row is the second part of this splitter and gets no room in the Standard.
    QCOMPARE(w->splitter(QStringLiteral("inner1"))->sizes()[1], 0);
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("bank"))->isHidden());
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownGrid")).toBool(), true);
}

// The scene list is hidden beforehand, to see that the audio focus brings it back as well as
// hiding the bank. Its width is then 220 px, or its least width where that is more: a least width
// of 180 gives 220, one of 260 gives 260.
void TestMainWindowLayouts::audioFocusHidesTheBank()
{
    Studio s;
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setSectionHidden(section(*w, "scenes"), true);
    w->workspace()->applyAudioFocus();
    QVERIFY(section(*w, "bank")->isHidden());
    QVERIFY(!section(*w, "scenes")->isHidden());
    // 220 px unless the rundown card needs more.
    QCOMPARE(w->splitter(QStringLiteral("bottom4"))->sizes()[0],
             std::max(220, section(*w, "scenes")->minimumSizeHint().width()));
}

void TestMainWindowLayouts::montageMenu()
{
    Studio s;
    auto w = s.window();
    // The menu is handed over to the caller, who has to delete it.
    std::unique_ptr<QMenu> menu(w->editorLink()->montageMenu());
    QCOMPARE(texts(menu.get()),
             (QStringList{"The air (Program)", "-", "Scene: S1", "Scene: S2", "-", "Open JORV Editor"}));
    // An entry carries the id of its scene, and the program carries 0. Separators count as actions
    // too, so index 3 is S2, after the program, a separator and S1. The editor's entry has no data
    // at all, which tells it from the program's 0.
    QCOMPARE(menu->actions()[0]->data().toLongLong(), 0);
    QCOMPARE(menu->actions()[3]->data().toLongLong(), w->sceneState()->scenes()[1].id);
    QVERIFY(!menu->actions().last()->data().isValid());
}

void TestMainWindowLayouts::frameWindowTwice()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    w->workspace()->placeSection(QStringLiteral("system"), WorkspaceArea::SectionPlace::Frame, true);
    QWidget *frame = w->workspace()->sectionFrame(QStringLiteral("system"));
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("JORV Tremola - System"));
    QVERIFY(frame->width() >= 480 && frame->height() >= 300);
    QVERIFY(frame->isAncestorOf(section(*w, "control")));
    w->workspace()->placeSection(QStringLiteral("system"), WorkspaceArea::SectionPlace::Frame, true);
    // Placing a section where it already is must keep its window; a second frame would take the
    // section out of the first and leave that one empty.
    QCOMPARE(w->workspace()->sectionFrame(QStringLiteral("system")), frame);
    QCOMPARE(s.db.setting(QStringLiteral("layout/places")).toString(), QStringLiteral("{\"system\":\"window\"}"));
}

void TestMainWindowLayouts::closingTheFrameBringsItHome()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    w->workspace()->placeSection(QStringLiteral("rundown"), WorkspaceArea::SectionPlace::Frame, true);
    QWidget *frame = w->workspace()->sectionFrame(QStringLiteral("rundown"));
    frame->close();
    // The return may come after close() has returned, so the new place is waited for.
    QTRY_COMPARE(w->workspace()->sectionPlace(QStringLiteral("rundown")), WorkspaceArea::SectionPlace::Home);
    QCOMPARE(w->splitter(QStringLiteral("bottom4"))->indexOf(section(*w, "scenes")), 0);
    // A section at home has no entry in the stored places, so nothing is left once this one has
    // returned.
    QCOMPARE(s.db.setting(QStringLiteral("layout/places")).toString(), QStringLiteral("{}"));
    // The frame's geometry stays stored after it went home.
    QVERIFY(!s.db.setting(QStringLiteral("layout/frame/rundown")).toString().isEmpty());
}

// The splitter is hidden just while both of its sections are out, and shown as soon as one is
// back. The last to leave returns first, so the mixer stands alone at index 0 and must make way
// when the rundown comes back in front of it.
void TestMainWindowLayouts::lowerSplitterFollowsItsSections()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    QSplitter *bottom = w->splitter(QStringLiteral("bottom4"));
    // The frames take the section names: keep the sections' own widgets.
    QWidget *mixer = section(*w, "mixer");
    QWidget *scenes = section(*w, "scenes");
    w->workspace()->placeSection(QStringLiteral("rundown"), WorkspaceArea::SectionPlace::Frame, false);
    QVERIFY(!bottom->isHidden());
    w->workspace()->placeSection(QStringLiteral("mixer"), WorkspaceArea::SectionPlace::Frame, false);
    QVERIFY(bottom->isHidden());
    w->workspace()->placeSection(QStringLiteral("mixer"), WorkspaceArea::SectionPlace::Home, false);
    QVERIFY(!bottom->isHidden());
    QCOMPARE(bottom->indexOf(mixer), 0);
    w->workspace()->placeSection(QStringLiteral("rundown"), WorkspaceArea::SectionPlace::Home, false);
    QCOMPARE(bottom->indexOf(scenes), 0);
    QCOMPARE(bottom->indexOf(mixer), 1);
}

void TestMainWindowLayouts::screen3AndBack()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    auto *screen = static_cast<ExtraScreenWindow *>(w->workspace()->extraScreens()[1]);
    QWidget *bank = section(*w, "bank");
    std::unique_ptr<QMenu> menu(w->workspace()->placementMenu(QStringLiteral("bank")));
    QCOMPARE(texts(menu.get()), (QStringList{"Scene pictures", "In the main window", "Take out into a separate window",
                                             "On Screen 3"}));
    actionOf(menu.get(), QStringLiteral("On Screen 3"))->trigger();
    QCOMPARE(w->workspace()->sectionPlace(QStringLiteral("bank")), WorkspaceArea::SectionPlace::Screen3);
    QVERIFY(screen->isVisible());
    QVERIFY(screen->pages() && screen->pages()->indexOf(bank) == 0);
    QCOMPARE(screen->pages()->tabText(0), QStringLiteral("Scene pictures"));
    // Closing the tab sends it back to its place.
    emit screen->pages()->tabCloseRequested(0);
    QCOMPARE(w->workspace()->sectionPlace(QStringLiteral("bank")), WorkspaceArea::SectionPlace::Home);
    QCOMPARE(w->splitter(QStringLiteral("sections5"))->indexOf(bank), 0);
    // With its one page gone, the screen has its placeholder again.
    QVERIFY(screen->placeholder());
}

void TestMainWindowLayouts::placesRoundTrip()
{
    Studio s;
    {
        // This window lives in the inner block and is gone before the second one opens on the same
        // database, so what the second shows was read from storage.
        auto w = s.window();
        w->show();
        w->restoreWorkspaceWindows();
        w->workspace()->placeSection(QStringLiteral("mixer"), WorkspaceArea::SectionPlace::Screen3, true);
        w->workspace()->placeSection(QStringLiteral("system"), WorkspaceArea::SectionPlace::Frame, true);
        const QJsonObject places =
            QJsonDocument::fromJson(s.db.setting(QStringLiteral("layout/places")).toString().toUtf8()).object();
        // Compared as parsed objects, so that the order in which the places were written does not
        // matter.
        QCOMPARE(places, (QJsonObject{{"mixer", "screen3"}, {"system", "window"}}));
        w->workspace()->extraScreens()[1]->hide();
        w->workspace()->placeSection(QStringLiteral("system"), WorkspaceArea::SectionPlace::Home, true);
        w->workspace()->placeSection(QStringLiteral("system"), WorkspaceArea::SectionPlace::Frame, true);
    }
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    QCOMPARE(w->workspace()->sectionPlace(QStringLiteral("mixer")), WorkspaceArea::SectionPlace::Screen3);
    QCOMPARE(w->workspace()->sectionPlace(QStringLiteral("system")), WorkspaceArea::SectionPlace::Frame);
    // Restored quietly: Screen 3 is not brought forward.
    QVERIFY(!w->workspace()->extraScreens()[1]->isVisible());
    QVERIFY(w->workspace()->sectionFrame(QStringLiteral("system"))->isVisible());
}

void TestMainWindowLayouts::videoLayoutsAndPlaces()
{
    Studio s;
    auto w = s.window();
    // Layout numbers run from 0 to 13 and are held to that range: 20 becomes 13, in the database
    // as well, and -1 becomes 0.
    w->videoLayouts()->setVideoLayout(20, true);
    QCOMPARE(w->videoLayouts()->videoLayout(), 13);
    QCOMPARE(s.db.setting(QStringLiteral("layout/video")).toInt(), 13);
    w->videoLayouts()->setVideoLayout(-1, false);
    QCOMPARE(w->videoLayouts()->videoLayout(), 0);
    const VideoLayout::Places swapped{1, 0, 3, 2};
    w->videoLayouts()->setLayoutPlaces(14, swapped);
    // 14 is one past the last layout, so its places are refused rather than held to the range. The
    // invalid QVariant shows that the setting was not even made.
    QCOMPARE(s.db.setting(QStringLiteral("layout/places14")), QVariant());
    w->videoLayouts()->setLayoutPlaces(4, swapped);
    QCOMPARE(w->videoLayouts()->layoutPlaces(4), swapped);
    QCOMPARE(s.db.setting(QStringLiteral("layout/places4")).toString(), QStringLiteral("1,0,3,2"));
    w->videoLayouts()->setLayoutAnimation(250);
    QCOMPARE(s.db.setting(QStringLiteral("layout/animationMs")).toInt(), 250);
    // The layout keys choose through the same path.
    emit w->sceneKeys()->layoutKeysPanel()->layoutChosen(4);
    QCOMPARE(w->videoLayouts()->videoLayout(), 4);
    w.reset();
    auto again = s.window();
    // Nothing was chosen on this window: the layout and its places come from the database.
    QCOMPARE(again->videoLayouts()->videoLayout(), 4);
    QCOMPARE(again->videoLayouts()->layoutPlaces(4), swapped);
}

void TestMainWindowLayouts::blackBackgroundClearsPictureAndVideo()
{
    Studio s;
    s.db.setSetting(QStringLiteral("layout/backgroundFile"), QStringLiteral("/tmp/none.png"));
    s.db.setSetting(QStringLiteral("layout/backgroundVideo"), QStringLiteral("waves"));
    s.db.setSetting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#336699"));
    auto w = s.window();
    // A picture goes before the colour, so black would stay unseen if the stored picture were
    // left. The choice has to empty the picture and the video as well as set the colour.
    emit w->sceneKeys()->layoutKeysPanel()->blackBackgroundChosen();
    QCOMPARE(w->videoLayouts()->layoutBackgroundColor(), QColor(Qt::black));
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundFile")).toString(), QString());
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundVideo")).toString(), QString());
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundColor")).toString(), QStringLiteral("#000000"));
}

void TestMainWindowLayouts::backgroundChoices_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("color");
    // True means that some picture stays stored, not that it is the old one: in the answered
    // picture row the chosen picture takes its place.
    QTest::addColumn<bool>("keepsPicture");
    // No video colour is stored before the window is made, so #1e5ad8 is what the window has by
    // itself, and just the answered video colour row expects another.
    QTest::addColumn<QString>("videoColor");
    // A cancelled dialog changes and stores nothing.
    QTest::newRow("colour") << "color" << true << "#2040c0" << false << "#1e5ad8";
    QTest::newRow("colour cancelled") << "color" << false << "#336699" << true << "#1e5ad8";
    QTest::newRow("picture") << "image" << true << "#336699" << true << "#1e5ad8";
    QTest::newRow("picture cancelled") << "image" << false << "#336699" << true << "#1e5ad8";
    QTest::newRow("video colour") << "videoColor" << true << "#336699" << true << "#2040c0";
    QTest::newRow("video colour cancelled") << "videoColor" << false << "#336699" << true << "#1e5ad8";
}

// Puts ready answers in place of the colour and file dialogs, asks for a background through the
// panel's signals, and checks the stored value against the window's own. Where the dialog was
// answered, the picture drawn on the background key is checked too.
void TestMainWindowLayouts::backgroundChoices()
{
    QFETCH(QString, choice);
    QFETCH(bool, answered);
    Studio s;
    QImage picture(64, 36, QImage::Format_RGB32);
    // Orange is far from the blues used in this test, so the pixel read at the end tells the
    // picture from a plain colour.
    picture.fill(QColor(250, 120, 0));
    const QString old = s.dir.path() + QStringLiteral("/old.png");
    const QString chosen = s.dir.path() + QStringLiteral("/chosen.png");
    QVERIFY(picture.save(old) && picture.save(chosen));
    s.db.setSetting(QStringLiteral("layout/backgroundFile"), old);
    s.db.setSetting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#336699"));
    auto w = s.window();
    QStringList titles;
    // An invalid colour means that the dialog was cancelled, as an empty path does for the file
    // dialog. The titles are collected to show which dialog was opened, and that it was opened
    // once.
    w->videoLayouts()->setColorAsker([&](const QString &title, const QColor &) {
        titles.append(title);
        return answered ? QColor(QStringLiteral("#2040c0")) : QColor();
    });
    ContentArea::ContentDialogs dialogs;
    dialogs.openFile = [&](const QString &title, const QString &filter) {
        titles.append(title + QLatin1Char('|') + filter);
        return answered ? chosen : QString();
    };
    w->content()->setContentDialogs(dialogs);
    VideoLayoutPanel *panel = w->sceneKeys()->layoutKeysPanel();
    if (choice == QLatin1String("color"))
        emit panel->colorBackgroundWanted();
    else if (choice == QLatin1String("image"))
        emit panel->imageBackgroundWanted();
    else
        emit panel->videoColorWanted();
    const QString expectedTitle = choice == QLatin1String("color") ? QStringLiteral("Choose background color")
        : choice == QLatin1String("image") ? QStringLiteral("Choose background image|Images (*.png *.jpg *.jpeg *.bmp)")
                                           : QStringLiteral("Color of the background video");
    QCOMPARE(titles, QStringList{expectedTitle});
    QFETCH(QString, color);
    QCOMPARE(w->videoLayouts()->layoutBackgroundColor().name(), color);
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundColor")).toString(), color);
    QFETCH(QString, videoColor);
    QCOMPARE(w->videoLayouts()->layoutBackgroundVideoColor().name(), videoColor);
    QFETCH(bool, keepsPicture);
    const QString file = s.db.setting(QStringLiteral("layout/backgroundFile")).toString();
    // There are three outcomes: a new colour empties the path, an answered picture stores a new
    // one, and the remaining rows leave the old path as it was.
    if (!keepsPicture) {
        QCOMPARE(file, QString());
    } else if (choice == QLatin1String("image") && answered) {
        // The chosen picture is copied into the studio's media folder.
        QVERIFY2(file != chosen && QFileInfo(file).fileName().startsWith(QStringLiteral("chosen-")), qPrintable(file));
        QVERIFY(QFileInfo::exists(file));
    } else {
        QCOMPARE(file, old);
    }
    QCOMPARE(w->videoLayouts()->layoutBackgroundFile(), file);
    if (!answered)
        return;
    // The background key shows the choice: the picture, else the colour.
    QWidget *key = panel->findChild<QWidget *>(QStringLiteral("backgroundKey"));
    QVERIFY(key);
    QImage shot(key->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; filled first, a spot that the key leaves undrawn cannot
    // match by chance.
    shot.fill(Qt::transparent);
    key->render(&shot);
    const QColor centre = shot.pixelColor(key->width() / 2, 12); // inside the key's picture
    // The video colour row still expects the picture, as that choice leaves the background itself
    // alone. Each channel may be up to 11 steps off, to allow for scaling and smoothing.
    const QColor expected = keepsPicture ? QColor(250, 120, 0) : QColor(QStringLiteral("#2040c0"));
    QVERIFY2(std::abs(centre.red() - expected.red()) < 12 && std::abs(centre.green() - expected.green()) < 12
                 && std::abs(centre.blue() - expected.blue()) < 12,
             qPrintable(centre.name()));
}

void TestMainWindowLayouts::partsMenuShowsHidesAndBringsHome()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    auto *parts = w->findChild<QPushButton *>(QStringLiteral("partsButton"));
    QVERIFY(parts && parts->menu());
    QMenu *menu = parts->menu();
    // The frames take the section names: keep the sections' own widgets.
    QWidget *bank = section(*w, "bank");
    QWidget *scenes = section(*w, "scenes");
    QWidget *mixer = section(*w, "mixer");
    // The menu is filled when it is about to show. The signal is sent by hand, so that the entries
    // are made without a menu popping up and waiting for a user. After a change it is sent again
    // and the entries are looked up anew, as the old ones are gone.
    emit menu->aboutToShow();
    QCOMPARE(texts(menu),
             (QStringList{"Scene pictures", "Scene keys", "Scene list", "Audio mixer", "Program and Preview rows", "-",
                          "Show all"}));
    QVERIFY(actionOf(menu, "Audio mixer")->isChecked());
    QVERIFY(!actionOf(menu, "Program and Preview rows")->isChecked()); // the factory arrangement has them off

    // A section in a window of its own comes home when it is hidden from the menu.
    w->workspace()->placeSection(QStringLiteral("mixer"), WorkspaceArea::SectionPlace::Frame, true);
    emit menu->aboutToShow();
    QVERIFY(actionOf(menu, "Audio mixer")->isChecked());
    // The entry is checked, so triggering it hides the section: the mixer leaves its frame, goes
    // back to its place and is hidden there.
    actionOf(menu, "Audio mixer")->trigger();
    QCOMPARE(w->workspace()->sectionPlace(QStringLiteral("mixer")), WorkspaceArea::SectionPlace::Home);
    QVERIFY(mixer->isHidden());
    emit menu->aboutToShow(); // refilled: the old entries are gone
    // Five parts, the separator and "Show all"; a menu filled without being emptied first would
    // hold more.
    QCOMPARE(menu->actions().size(), 7);
    QVERIFY(!actionOf(menu, "Audio mixer")->isChecked());

    actionOf(menu, "Program and Preview rows")->trigger();
    QVERIFY(s.db.setting(QStringLiteral("layout/sceneRows")).toBool());
    emit menu->aboutToShow();
    QVERIFY(actionOf(menu, "Program and Preview rows")->isChecked());

    actionOf(menu, "Scene list")->trigger();
    QVERIFY(scenes->isHidden());
    // "Show all" now has two different things to undo: the scene list hidden at its place and the
    // bank out in a window of its own.
    w->workspace()->placeSection(QStringLiteral("bank"), WorkspaceArea::SectionPlace::Frame, true);
    emit menu->aboutToShow();
    actionOf(menu, "Show all")->trigger();
    for (const char *name : {"bank", "keys", "rundown", "mixer"})
        QCOMPARE(w->workspace()->sectionPlace(QString::fromLatin1(name)), WorkspaceArea::SectionPlace::Home);
    for (QWidget *shown : {bank, scenes, mixer})
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));
    emit menu->aboutToShow();
    for (const char *text : {"Scene pictures", "Scene keys", "Scene list", "Audio mixer"})
        QVERIFY2(actionOf(menu, text)->isChecked(), text);
}

void TestMainWindowLayouts::draggedDividersMakeTheBankTaller()
{
    QElapsedTimer made;
    made.start();
    Studio s;
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    settledKeyPlaces(*w, made); // the dividers are dragged from where the standard layout puts them
    // The standard layout leaves the mixer at its least width: it is given room to give up first.
    QSplitter *bottom = w->splitter(QStringLiteral("bottom4"));
    QCOMPARE(bottom->count(), 2);
    const QList<int> sizes = bottom->sizes();
    // Moves 300 px from the rundown to the mixer and leaves the sum as it was. The mixer then has
    // room to give back when the dividers are dragged, and the rundown must regain more than half
    // of it.
    bottom->setSizes({sizes[0] - 300, sizes[1] + 300});
    QCoreApplication::processEvents();
    QWidget *bank = section(*w, "bank");
    const int before = bank->height();
    const int rundown = section(*w, "scenes")->width();
    w->workspace()->dragDividers();
    // Checks for a least gain, not an exact height, and waits for it, since sizes settle through
    // the event loop.
    QTRY_VERIFY(bank->height() > before + 60);
    QTRY_VERIFY(section(*w, "scenes")->width() > rundown + 150);
    // The report opens with the bank's present size: a bank of 1580 by 190 pixels would read "bank
    // visible=1 1580x190".
    QVERIFY(w->workspace()->writeScreensReport().startsWith(
        QStringLiteral("bank visible=1 %1x%2").arg(bank->width()).arg(bank->height())));
}

QTEST_MAIN(TestMainWindowLayouts)
#include "tst_mainwindowlayouts.moc"
