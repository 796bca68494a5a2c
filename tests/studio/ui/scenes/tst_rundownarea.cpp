// The rundown area on its own: a bare engine, a manual clock, a scene list
// and the takes, scene recordings and windows its menus open written down.
#include "studio/ui/scenes/rundownarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/scene.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/scenes/rundowndelegate.h"
#include "studio/ui/scenes/thumbnailstrip.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "tests/support/tempdatadir.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Runs a RundownArea against a host made of lambdas, which answer from the struct's own scenes,
// selectedRow and recording and write what the area asks for into calls or views. A test acts on
// the area, its thumbnails, its menus or the engine's signals, then compares those lists, the
// database or the widgets. The scenes live in the list and not in db, so a test that needs a
// stored scene has the area add one. The area's clock is a ManualClock that the tests move with
// advance().
struct Stub
{
    // Members are destroyed in reverse order: bank and area go first, while the scenes, list,
    // window, engine and database they were given still exist. dir stands before db so that the
    // folder outlives the open database.
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    LiveEngine engine{nullptr, nullptr};
    QWidget window;
    QListWidget rundown;
    QList<Scene> scenes;
    // Row of the Preview scene in scenes; a negative value makes selectedScene() return null, as
    // with nothing selected.
    int selectedRow = 1;
    QList<QStringList> views; // each showing of the scenes: names, then Program and Preview rows
    // Holds scene ids, while startSceneRecording() gets a row and translates it.
    QSet<qint64> recording;
    QStringList calls; // "preview 1", "cut 2", "record 0", "camera 11", "weather 5", "sources 0"
    std::unique_ptr<RundownArea> area;
    std::unique_ptr<ThumbnailStrip> bank;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 0; i < 3; ++i) {
            Scene scene;
            // Ids 11 to 13 can't be mistaken for rows 0 to 2, so an id passed where a row belongs
            // shows up in calls. The Preview scene at row 1 has id 12.
            scene.id = 11 + i;
            scene.name = QStringLiteral("Scene %1").arg(i + 1);
            scenes.append(scene);
            rundown.addItem(scene.name);
        }
        auto context = std::make_shared<StudioContext>();
        // The context shares the clock with the test, so s.clock->advance() moves the time the
        // area reads.
        context->setClock(clock);
        RundownArea::Host host;
        // The explicit return type hands out the list itself; without it the lambda would return a
        // copy. Tests edit scenes after the area is built and count on the area seeing that.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.programSceneId = [this] { return scenes[0].id; };
        host.selectedScene = [this] { return selectedRow >= 0 ? &scenes[selectedRow] : nullptr; };
        host.previewRow = [this](int row) { calls << QStringLiteral("preview %1").arg(row); };
        host.cutToRow = [this](int row) { calls << QStringLiteral("cut %1").arg(row); };
        host.startSceneRecording = [this](int row) {
            calls << QStringLiteral("record %1").arg(row);
            // Marked during the call, so that sceneRecording() already says yes when the area asks
            // right after it.
            recording.insert(scenes[row].id);
        };
        host.anySceneRecording = [this] { return !recording.isEmpty(); };
        host.sceneRecording = [this](qint64 id) { return recording.contains(id); };
        host.showCameraPicture = [this](qint64 id, const QImage &) { calls << QStringLiteral("camera %1").arg(id); };
        host.reloadScenes = [this](qint64 keepId) { calls << QStringLiteral("reload %1").arg(keepId); };
        host.receiveScene = [this](qint64 sceneId) { calls << QStringLiteral("receive %1").arg(sceneId); };
        host.confirmDelete = [](const QString &, const QString &) { return false; };
        // arg() writes the bool as a number: "delete 1" means that the user is to be asked, not
        // that row 1 goes.
        host.deleteScenes = [this](bool ask) { calls << QStringLiteral("delete %1").arg(ask); };
        host.previewChanged = [] {};
        host.rundownReordered = [] {};
        host.openSourcesPage = [this](int page) { calls << QStringLiteral("sources %1").arg(page); };
        host.addWeatherScene = [this] { calls << QStringLiteral("weather scene"); };
        host.openVirtualStudio = [this] { calls << QStringLiteral("virtual studio"); };
        host.openVirtualStudioSet = [this](const QString &studio) { calls << QStringLiteral("set ") + studio; };
        host.openWeatherSettings = [this](qint64 id) { calls << QStringLiteral("weather %1").arg(id); };
        host.openMeetingWindow = [this] { calls << QStringLiteral("meeting"); };
        host.addSourcePreset = [this](const QString &preset) { calls << QStringLiteral("preset ") + preset; };
        host.addStudio3DScene = [this](const QString &) { calls << QStringLiteral("3d scene"); };
        host.openStudio3DWindow = [this] { calls << QStringLiteral("3d studios"); };
        host.playlist = [] { return nullptr; };
        host.openToolWindow = [](QWidget *) {};
        host.showStatus = [](const QString &, int) {};
        host.effectsDialog = [] { return nullptr; };
        host.showSceneViews = [this](const QStringList &names, int programRow, int previewRow) {
            // Joins the names and both rows into one list, so a showing can be compared as a
            // whole.
            views << (names + QStringList{QString::number(programRow), QString::number(previewRow)});
        };
        // host is moved from here, so a callback has to be set above this line.
        area = std::make_unique<RundownArea>(RundownArea::Services{context, &engine, &db, &window}, std::move(host));
        // The strip made here belongs to the caller; its eight places are what sceneThumbnails()
        // returns.
        bank.reset(area->buildSceneBank(8));
        area->setRundown(&rundown);
    }
};

// One flat colour lets a test probe any pixel of the scaled tile. 320 x 180 has the same 16:9
// shape as the 192 x 108 tile, so scaling adds no distortion.
QImage filled(Qt::GlobalColor color)
{
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

} // namespace

// Each test builds its own Stub, so calls, scenes and clock start anew and the tests don't depend
// on their order.
class TestRundownArea : public QObject
{
    Q_OBJECT
private slots:
    void thumbnailsTakeAndRecordTheirScenes();
    void tilesKeepOnePictureASecond();
    void bankHoldsEightPlaces();
    void tabsCountAndHideTheirScenes();
    void newAndRenameAskForANameFirst();
    void viewSwitchShowsTilesOrAListAndIsStored();
    void rowsAndViewsFollowTheScenes();
    void sceneSettingsOpenTheLayersWindow_data();
    void sceneSettingsOpenTheLayersWindow();
    void sceneMenuOffersTheScenesWindows();
    void specialMenuMakesAVideoCallScene();
};

namespace {

// Scene 2 has a weather board (layer 7), Scene 3 a drawn set of "Studio A".
void addSettingsLayers(QList<Scene> &scenes)
{
    Source weather;
    weather.kind = int(SourceKind::Weather);
    // This is the layer's id, not the scene's, which is 12; the settings window is asked for with
    // the layer's: "weather 7".
    weather.id = 7;
    scenes[1].sources.append(weather);
    Source set;
    set.kind = int(SourceKind::VirtualStudio);
    // The set is kept as JSON in path; its "studio" value is the name that reaches
    // openVirtualStudioSet().
    set.path = QStringLiteral(R"({"studio":"Studio A","shot":1})");
    scenes[2].sources.append(set);
}

// Looks at direct children only, so a menu nested deeper isn't found. A closed menu can remain a
// child of the window until it is deleted, so the last one, added latest, is taken. Null when
// there is none.
QMenu *shownMenu(QWidget &window, const QString &name)
{
    const QList<QMenu *> menus = window.findChildren<QMenu *>(name, Qt::FindDirectChildrenOnly);
    return menus.isEmpty() ? nullptr : menus.last();
}

// Leaves out separators but keeps submenus, which stand in their parent as an action with the
// submenu's title.
QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

// Matches the exact text, trailing dots included, and gives the first hit or null. Submenus aren't
// searched.
QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

void TestRundownArea::thumbnailsTakeAndRecordTheirScenes()
{
    Stub s;
    s.area->showSceneTallies(0, 1);
    const QList<SceneThumbnail *> thumbs = s.area->sceneThumbnails();
    QCOMPARE(thumbs.size(), 8);
    QCOMPARE(thumbs[1]->name(), QStringLiteral("Scene 2"));
    QCOMPARE(s.bank->objectName(), QStringLiteral("bank"));

    // The signals carry no row. The area has to add the place of the thumbnail that sent them,
    // which is why places 2 and 1 come back as rows in calls.
    emit thumbs[2]->clicked();
    emit thumbs[1]->cutClicked();
    emit thumbs[2]->recordClicked();
    QCOMPARE(s.calls, (QStringList{QStringLiteral("preview 2"), QStringLiteral("cut 1"), QStringLiteral("record 2")}));
    QVERIFY(thumbs[2]->recording());
    QCOMPARE(thumbs[2]->recordingText(), QStringLiteral("00:00:00"));
    QVERIFY(!thumbs[1]->recording());

    // 65 s after the click the text reads 1 min 5 s. The count starts at the record click, not at
    // the clock's own start value of 1000.
    s.clock->advance(65 * 1000);
    s.area->refreshRecordingClocks();
    QCOMPARE(thumbs[2]->recordingText(), QStringLiteral("00:01:05"));
    // Nobody tells the area that the recording ended; it finds out by asking the host at the next
    // refresh.
    s.recording.clear();
    s.area->refreshRecordingClocks();
    QVERIFY(!thumbs[2]->recording());
}

// Three engine signals feed the same tiles: a preview picture goes to the selected scene (id 12),
// a program picture to the host's Program scene (id 11) and thumbnailReady() to the scene of the
// row it names.
void TestRundownArea::tilesKeepOnePictureASecond()
{
    Stub s;
    QVERIFY(s.area->sceneTile(12).isNull());
    emit s.engine.previewFrameReady(filled(Qt::red));
    const QPixmap tile = s.area->sceneTile(12);
    QCOMPARE(tile.size(), QSize(192, 108));
    // The tile is also stored in the list item of the scene's row, where the delegate finds it for
    // painting.
    QCOMPARE(s.rundown.item(1)->data(RundownDelegate::kPictureRole).value<QPixmap>().toImage().pixelColor(5, 5),
             QColor(Qt::red));
    QCOMPARE(s.calls, QStringList{QStringLiteral("camera 12")});

    // Within the second the tile stays; after it the next picture takes its place.
    emit s.engine.previewFrameReady(filled(Qt::blue));
    QCOMPARE(s.area->sceneTile(12).toImage().pixelColor(5, 5), QColor(Qt::red));
    // Exactly 1000 ms after the red picture is enough: a tile is due again at the full second, not
    // only past it.
    s.clock->advance(1000);
    emit s.engine.thumbnailReady(1, filled(Qt::blue));
    QCOMPARE(s.area->sceneTile(12).toImage().pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(s.area->sceneThumbnails()[1]->picture().pixelColor(0, 0), QColor(Qt::blue));
    // The clock hasn't moved since the blue picture, yet this one is taken: the second is counted
    // for each scene apart, and scene 11 had no picture yet.
    emit s.engine.programFrameReady(filled(Qt::green));
    QCOMPARE(s.area->sceneTile(11).toImage().pixelColor(5, 5), QColor(Qt::green));
}

// With three scenes the bank still shows its eight numbered places side by
// side; four to eight are empty.
void TestRundownArea::bankHoldsEightPlaces()
{
    Stub s;
    s.bank->resize(870, 120);
    s.bank->show();
    // Positions and visibility mean something only once the strip is laid out and shown, so the
    // test waits for its window.
    QVERIFY(QTest::qWaitForWindowExposed(s.bank.get()));
    s.area->showSceneTallies(0, 1);
    emit s.engine.thumbnailReady(2, filled(Qt::blue));
    const QList<SceneThumbnail *> thumbs = s.area->sceneThumbnails();
    QCOMPARE(thumbs.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QVERIFY2(thumbs[i]->isVisible() && thumbs[i]->width() > 40, qPrintable(QString::number(i)));
        if (i > 0)
            QVERIFY(thumbs[i]->x() >= thumbs[i - 1]->x() + thumbs[i - 1]->width());
        // Places 0 to 2 carry the three scene names and 3 to 7 stay nameless. Only row 2 was sent
        // a picture, so a picture at another place would mean a mix-up of rows.
        QCOMPARE(thumbs[i]->name().isEmpty(), i >= 3);
        QCOMPARE(thumbs[i]->picture().isNull(), i != 2);
    }
    // An empty place brings nothing new into Preview.
    const QStringList calls = s.calls;
    // Place 5 lies beyond the last scene row, 2, so this click must not reach previewRow().
    QTest::mouseClick(thumbs[5], Qt::LeftButton, {}, QPoint(thumbs[5]->width() / 2, thumbs[5]->height() / 3));
    QCOMPARE(s.calls, calls);
}

void TestRundownArea::tabsCountAndHideTheirScenes()
{
    Stub s;
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.id = 5;
    s.scenes[1].sources.append(weather);
    QCOMPARE(s.area->sceneCategory(s.scenes[0]), RundownArea::kCategoryScenes);
    QCOMPARE(s.area->sceneCategory(s.scenes[1]), RundownArea::kCategoryWeather);

    QWidget card;
    QTabBar *tabs = s.area->buildRundownPages(&card);
    QCOMPARE(tabs, s.area->rundownPages());
    tabs->resize(800, tabs->sizeHint().height());
    // Counts the scenes for each tab: 3 in all, of which the weather layer moves one from Scenes
    // to Weather, leaving 2 and 1. A count of 0 leaves the bare name, as on Studio.
    s.area->filterRundown();
    QCOMPARE(tabs->tabText(0), QStringLiteral("All 3"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Scenes 2"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Weather 1"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Studio"));
    // Too narrow for the counts, the bar shows its names whole; the tips keep the counts.
    tabs->resize(tabs->sizeHint().width() - 10, tabs->height());
    // Delivers what the resize has posted, so that the next filterRundown() meets a settled bar.
    // It is 10 px narrower than the counted names ask for, which forces the short texts.
    QCoreApplication::sendPostedEvents();
    s.area->filterRundown();
    QCOMPARE(tabs->tabText(0), QStringLiteral("All"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Weather"));
    QVERIFY(tabs->tabToolTip(2).startsWith(QStringLiteral("Weather 1\n")));
    QVERIFY(tabs->sizeHint().width() <= tabs->width());
    // Choosing a page stores its index and hides rows instead of removing them, so list rows keep
    // matching scene rows: on the weather page only row 1 stays.
    tabs->setCurrentIndex(2);
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownPage"), 0).toInt(), 2);
    QVERIFY(s.rundown.isRowHidden(0));
    QVERIFY(!s.rundown.isRowHidden(1));
    QVERIFY(s.rundown.isRowHidden(2));
}

void TestRundownArea::newAndRenameAskForANameFirst()
{
    Stub s;
    QStringList titles;
    QString answer = QStringLiteral("   ");
    // The third dialog asks for a name. It gets the title and the suggested text, writes the
    // answer through the pointer and returns true for accepted. answer is captured by reference,
    // so each call meets the value set just before it.
    s.area->setSceneDialogs({}, {}, [&](const QString &title, QString *text) {
        titles << title + QLatin1Char(':') + *text;
        *text = answer;
        return true;
    });
    s.area->newScene(); // a blank name adds nothing
    QVERIFY(s.calls.isEmpty());
    answer = QStringLiteral("  Studio B ");
    // The name is trimmed and stored first; then the host is asked to reload and keep the new id.
    s.area->newScene();
    const QList<Scene> stored = s.db.loadScenes();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, QStringLiteral("Studio B"));
    QCOMPARE(s.calls, QStringList{QStringLiteral("reload %1").arg(stored[0].id)});

    // Rename starts from the Preview scene's name.
    s.scenes[1].id = stored[0].id;
    answer = QStringLiteral("Interview");
    // Scene 2 has just been given the stored id, so the rename writes to the record that
    // newScene() made. The suggested text still comes from the list, hence "Scene 2" in the title
    // check.
    s.area->renameScene();
    QCOMPARE(titles.last(), QStringLiteral("Rename scene:Scene 2"));
    QCOMPARE(s.db.loadScenes()[0].name, QStringLiteral("Interview"));
    QCOMPARE(s.calls.last(), QStringLiteral("reload %1").arg(stored[0].id));
}

void TestRundownArea::viewSwitchShowsTilesOrAListAndIsStored()
{
    Stub s;
    auto *list = new QListWidget;
    // The card becomes the list's parent and so its owner; only the card needs a smart pointer.
    std::unique_ptr<QWidget> card(s.area->buildScenesPanel(list));
    QCOMPARE(card->objectName(), QStringLiteral("scenes"));
    QVERIFY(card->isAncestorOf(list));
    auto *view = card->findChild<QToolButton *>(QStringLiteral("rundownView"));
    QVERIFY(view);
    // Tiles unless a list was stored.
    QVERIFY(s.area->rundownDelegate()->tiles);
    QVERIFY(list->isWrapping());
    // The key names the view it leads to, not the one shown: "List" while tiles are up, "Tiles"
    // while the list is.
    QCOMPARE(view->text(), QStringLiteral("List"));

    view->click();
    QVERIFY(!s.area->rundownDelegate()->tiles);
    QCOMPARE(list->flow(), QListView::TopToBottom);
    QCOMPARE(view->text(), QStringLiteral("Tiles"));
    QVERIFY(!view->isChecked());
    // The fallback passed here is true, so false can only come from the stored value.
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownGrid"), true).toBool(), false);

    Stub again;
    // Has to be written before buildScenesPanel(), which takes its first view from this setting.
    again.db.setSetting(QStringLiteral("layout/rundownGrid"), false);
    std::unique_ptr<QWidget> second(again.area->buildScenesPanel(new QListWidget));
    QVERIFY(!again.area->rundownDelegate()->tiles);

    // The card's keys: Delete asks, Sources and Effects open their pages.
    card->findChild<QPushButton *>(QStringLiteral("deleteScene"))->click();
    card->findChild<QPushButton *>(QStringLiteral("sceneEffects"))->click();
    QCOMPARE(s.calls, (QStringList{QStringLiteral("delete 1"), QStringLiteral("sources 3")}));
}

void TestRundownArea::rowsAndViewsFollowTheScenes()
{
    Stub s;
    s.scenes[2].name = QStringLiteral("Weather");
    // The list's current row, 2, and not selectedRow, still 1, is what reaches showSceneViews() as
    // the Preview row.
    s.rundown.setCurrentRow(2);
    s.area->refreshRundownRows();
    QCOMPARE(s.rundown.item(2)->text(), QStringLiteral("Weather"));
    QVERIFY(s.rundown.item(0)->data(RundownDelegate::kOnAirRole).toBool());
    QVERIFY(!s.rundown.item(2)->data(RundownDelegate::kOnAirRole).toBool());
    // A single showing is expected, so neither setRundown() nor the change of the current row may
    // bring one of its own.
    QCOMPARE(s.views, (QList<QStringList>{{QStringLiteral("Scene 1"), QStringLiteral("Scene 2"),
                                           QStringLiteral("Weather"), QStringLiteral("0"), QStringLiteral("2")}}));
    QCOMPARE(s.area->sceneThumbnails()[0]->name(), QStringLiteral("Scene 1"));
}

void TestRundownArea::sceneSettingsOpenTheLayersWindow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opened");
    QTest::newRow("plain scene") << 0 << QStringLiteral("sources 0");
    QTest::newRow("weather board") << 1 << QStringLiteral("weather 7");
    QTest::newRow("drawn set") << 2 << QStringLiteral("set Studio A");
    // Without a scene the same page opens as for a scene without special layers.
    QTest::newRow("no scene") << -1 << QStringLiteral("sources 0");
}

// The scene's layers decide what opens: a weather layer its settings by layer id, a drawn set its
// studio by name, neither of them sources page 0.
void TestRundownArea::sceneSettingsOpenTheLayersWindow()
{
    QFETCH(int, row);
    QFETCH(QString, opened);
    Stub s;
    addSettingsLayers(s.scenes);
    s.area->openSceneSettings(row);
    QCOMPARE(s.calls, QStringList{opened});
}

void TestRundownArea::sceneMenuOffersTheScenesWindows()
{
    Stub s;
    addSettingsLayers(s.scenes);
    s.area->showSceneMenu(1, QPoint(10, 10));
    // showSceneMenu() returns while the menu is open, so the test fetches it from the window and
    // triggers the entries itself.
    QMenu *menu = shownMenu(s.window, QStringLiteral("sceneMenu"));
    QVERIFY(menu);
    const QStringList texts = entries(menu);
    // Only the first six entries are pinned, with the scene's name as the heading; what follows
    // may grow without breaking this check.
    QCOMPARE(texts.mid(0, 6), (QStringList{QStringLiteral("Scene 2"), QStringLiteral("Put in Preview"),
                                           QStringLiteral("Cut to Program"), QStringLiteral("Add to the playlist"),
                                           QStringLiteral("Open the playlist"), QStringLiteral("Weather settings...")}));
    QVERIFY(!texts.contains(QStringLiteral("Virtual studio settings...")));
    QVERIFY(menu->findChild<QMenu *>(QStringLiteral("scene3DMenu")));
    // trigger() runs an entry without a click and leaves the menu open, so menu can be used until
    // close(). The host only writes the calls down, so the scenes stay as they were.
    entry(menu, QStringLiteral("Cut to Program"))->trigger();
    entry(menu, QStringLiteral("Weather settings..."))->trigger();
    entry(menu, QStringLiteral("Delete"))->trigger();
    QCOMPARE(s.calls, (QStringList{QStringLiteral("cut 1"), QStringLiteral("weather 7"), QStringLiteral("delete 1")}));
    menu->close();

    // Without a scene only the entries that add one.
    s.area->showSceneMenu(-1, QPoint(10, 10));
    // Looked up anew, since the pointer from the first showing may not outlive its close().
    menu = shownMenu(s.window, QStringLiteral("sceneMenu"));
    QCOMPARE(entries(menu), (QStringList{QStringLiteral("New scene"), QStringLiteral("New weather scene..."),
                                         QStringLiteral("Virtual studio..."), QStringLiteral("3D scene")}));
    menu->close();
}

void TestRundownArea::specialMenuMakesAVideoCallScene()
{
    Stub s;
    // With nothing selected there is no scene to put the call into, so the entry has to make one.
    s.selectedRow = -1;
    std::unique_ptr<QMenu> menu(s.area->specialScenesMenu());
    QCOMPARE(menu->objectName(), QStringLiteral("specialScenesMenu"));
    entry(menu.get(), QStringLiteral("Video call guest (JORV Pelmo)..."))->trigger();
    const QList<Scene> stored = s.db.loadScenes();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, QStringLiteral("Video call"));
    // The preset call names no scene, so the new scene has to be handed to the host before it.
    QCOMPARE(s.calls, (QStringList{QStringLiteral("receive %1").arg(stored[0].id), QStringLiteral("preset videocall")}));

    // A weather board in the rundown opens its settings instead of a new scene.
    addSettingsLayers(s.scenes);
    s.calls.clear();
    // The menu was built before the weather layer was added. The choice between the settings and a
    // new scene is therefore made when the entry fires, not when the menu is built.
    entry(menu.get(), QStringLiteral("Weather forecast..."))->trigger();
    entry(menu.get(), QStringLiteral("Zoom meeting..."))->trigger();
    QCOMPARE(s.calls, (QStringList{QStringLiteral("weather 7"), QStringLiteral("meeting")}));
}

QTEST_MAIN(TestRundownArea)
#include "tst_rundownarea.moc"
