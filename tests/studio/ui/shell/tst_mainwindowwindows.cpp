// The main window opens the virtual camera, virtual studio, weather and
// meeting windows from its keys, commands, menus and the sources window,
// passes control actions to the virtual camera, follows the guests in its
// poll, moves the ticker to Screen 3 and lights the Parts key while a part
// is hidden.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/virtualcamera.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/weatherwindow.h"
#include "studio/guests/pelmo.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/meetingstreamwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/chromakeywindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/extrascreenwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include "tests/support/freeport.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

// These tests drive a complete main window through its areas, by clicked keys, emitted signals,
// commands and menu entries, and check which windows open and what reaches the scenes and the
// stored settings. A test opens a database in a temporary folder, adds its scenes and settings,
// and only then builds the window, which reads them as it starts. The database and the context are
// declared before the window, so they outlive it. Tests that use Screen 3 call
// restoreWorkspaceWindows() before they ask for it. Where a window must open or stay shut, it is
// usually hidden first, so that its visibility proves something. The guest server is one shared
// object for the process, so its test leaves it with no guest connected.
class TestMainWindowWindows : public QObject
{
    Q_OBJECT
private slots:
    void toolWindowOpens_data();
    void toolWindowOpens();
    void controlActionsMoveTheCamera();
    void virtualStudioFollowsItsScenes();
    void studioKeyEditedInTheKeyWindow();
    void studioShowsPreviewOfItsShot();
    void partsKeyLitWhileAPartIsHidden();
    void weatherWindowOnItsLayer();
    void sceneMenuOpensItsSettings();
    void meetingWindowMakesScenes();
    void guestPollFollowsTheCalls();
    void tickerMovesToScreen3();
    void tickerPlaceSurvivesRestart_data();
    void tickerPlaceSurvivesRestart();
    void rundownOpensSceneSettings();
    void specialScenesMenu();
    void workspaceSectionOpensItsWorkspace();
    void scriptedWindowCommands_data();
    void scriptedWindowCommands();
    void toolWindowSections_data();
    void toolWindowSections();
    void toolWindowKeysReachScreen3_data();
    void toolWindowKeysReachScreen3();
};

namespace {

// A data folder of its own and a context on a manual clock, for one main window.
struct FreshStudio
{
    // Declared first and so destroyed last: the database is gone before its folder is removed.
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    // The database is left closed here. The test opens it under its own QVERIFY, which ends the
    // test on failure, while one in here would only leave the constructor.
    FreshStudio() { context.setClock(std::make_shared<ManualClock>()); }
};

// The name of the set in the scene's first virtual studio layer, or an empty string when it has
// none. For such a layer the path holds the set as JSON, not a file name.
QString setOf(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return VirtualSet::fromJson(s.path).studio;
    return {};
}

// The shot stored in the scene's first virtual studio layer. A scene without one gives -1, which
// keeps it apart from shot 0.
int shotOf(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return VirtualSet::fromJson(s.path).shot;
    return -1;
}

} // namespace

void TestMainWindowWindows::toolWindowOpens_data()
{
    // A row fills either key, an object name, or command, and leaves the other empty; the test
    // takes its way in from that. The window column is the object name of the tool expected to
    // open.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("camera key") << "vcamKey" << QString() << "virtualCameraWindow";
    QTest::newRow("camera command") << QString() << "vcamWindow"
                                    << "virtualCameraWindow";
    QTest::newRow("newsroom command") << QString() << "newsroomWindow"
                                      << "newsroomwindow";
    QTest::newRow("donations key") << "donationsKey" << QString() << "donationswindow";
    QTest::newRow("donations command") << QString() << "donationsWindow"
                                       << "donationswindow";
}

void TestMainWindowWindows::toolWindowOpens()
{
    QFETCH(QString, key);
    QFETCH(QString, command);
    QFETCH(QString, window);
    FreshStudio fresh;
    QVERIFY(fresh.db.open(fresh.dir.path(), nullptr));
    MainWindow main(&fresh.db, &fresh.context);
    // The tool is looked up before anything is pressed: it already exists as a hidden descendant
    // of the main window, and opening only shows it.
    QWidget *tool = main.findChild<QWidget *>(window);
    QVERIFY(tool);
    QVERIFY(!tool->isVisible());
    if (!key.isEmpty()) {
        auto *button = main.findChild<QPushButton *>(key);
        QVERIFY(button);
        button->click();
    } else {
        QVERIFY(main.shortcuts()->runCommand(command));
    }
    QVERIFY(tool->isVisible());
}

void TestMainWindowWindows::controlActionsMoveTheCamera()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 first = db.addScene(QStringLiteral("Studio"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    // With a single scene in the rundown the camera window is aimed at it without any selection.
    QCOMPARE(window.cameras()->virtualCameraWindow()->targetScene(), first);
    window.macros()->runControlAction(QStringLiteral("vcam.zoomin"), 127);
    // The first number is the zoom: one step in takes it from 1.000 to 1.150, and the other two
    // stay at 0.5000. The target is read, so the test need not move the manual clock to follow the
    // picture there.
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.150,0.5000,0.5000"));
    window.macros()->runControlAction(QStringLiteral("vcam.wide"), 127);
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.000,0.5000,0.5000"));
    // The wide action has just put the zoom back to 1.0, so a release wrongly taken as a press
    // would show here as 1.15.
    window.macros()->runControlAction(QStringLiteral("vcam.zoomin"), 0); // a release moves nothing
    QCOMPARE(context.virtualCamera->targetView(first).zoom, 1.0);
}

void TestMainWindowWindows::virtualStudioFollowsItsScenes()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    // The argument is a scene id. 0 belongs to no scene, so the window opens ready for a new set,
    // which createNamed() then makes.
    VirtualStudioWindow *studio = window.virtualStudio()->openVirtualStudio(0);
    studio->createNamed(QStringLiteral("Evening"));
    // Row 0 is Desk and rows 1 to 3 are the shots; the rows used below rest on this order.
    QCOMPARE(window.sceneState()->scenes().size(), 4); // Desk and three shots
    // The name is read back from the first shot's scene, so the lookups below use it exactly as it
    // was stored.
    const QString name = setOf(window.sceneState()->scenes().at(1));
    QVERIFY(!name.isEmpty());
    studio->hide();

    // A name no scene uses opens nothing.
    window.virtualStudio()->openVirtualStudioSet(QStringLiteral("nowhere"));
    QVERIFY(!studio->isVisible());

    // From a scene without the set, Preview goes to the window's shot.
    window.sceneState()->selectRow(0);
    window.virtualStudio()->openVirtualStudioSet(name);
    QVERIFY(studio->isVisible());
    // The window edits the set it was asked for and does not offer to make another.
    QVERIFY(!studio->creating());
    // The selected scene comes as a pointer that the next lines dereference, so it is checked
    // first.
    QVERIFY(window.sceneState()->selectedScene());
    QCOMPARE(setOf(*window.sceneState()->selectedScene()), name);
    QCOMPARE(shotOf(*window.sceneState()->selectedScene()), studio->currentShot());

    // Choosing a shot in the window brings its scene into Preview.
    auto *shot = studio->findChild<QComboBox *>(QStringLiteral("studioShot"));
    QVERIFY(shot);
    // The shots start at row 1, so index 2 is the scene at row 3. A combo box reports a change
    // only when its index really changes, so it must not be on 2 already.
    shot->setCurrentIndex(2);
    QCOMPARE(shotOf(*window.sceneState()->selectedScene()), studio->currentShot());
    QCOMPARE(window.sceneState()->selectedScene()->id, window.sceneState()->scenes().at(3).id);

    // The sources window's settings key of the set layer opens the same window.
    studio->hide();
    // The window was last on the shot at row 3, and Preview now goes to row 2. Had the key pulled
    // Preview to the window's old shot, the comparison below would find row 3.
    window.sceneState()->selectRow(2);
    // The number is the layer's index in the selected scene, not its id. Despite its name the
    // signal serves the set layer too, so the window that opens depends on the kind of layer.
    emit window.sourcesWindow()->weatherSettingsRequested(0);
    QVERIFY(studio->isVisible());
    QCOMPARE(window.sceneState()->selectedScene()->id,
             window.sceneState()->scenes().at(2).id); // already on the set: Preview stays
    studio->hide();
    emit window.sourcesWindow()->weatherSettingsRequested(7); // out of range
    QVERIFY(!studio->isVisible());
}

void TestMainWindowWindows::studioKeyEditedInTheKeyWindow()
{
    FreshStudio fresh;
    QVERIFY(fresh.db.open(fresh.dir.path(), nullptr));
    MainWindow window(&fresh.db, &fresh.context);
    VirtualStudioWindow *studio = window.virtualStudio()->openVirtualStudio(0);
    // The key window is not built with the studio window; the first request for it creates it.
    QVERIFY(!studio->findChild<ChromaKeyWindow *>());
    // Stands in for the studio window's own key: the signal carries the camera's path and the
    // present colour key as text.
    emit studio->keySettingsRequested(QStringLiteral("/dev/video3"), ColorKey::toString(studio->key()));
    auto *keys = studio->findChild<ChromaKeyWindow *>();
    QVERIFY(keys);
    QVERIFY(keys->isVisible());
    ColorKey edited;
    // Sent switched off on purpose. The colour must be taken over as it is, while the key itself
    // must still come out enabled.
    edited.enabled = false;
    edited.color = QColor(10, 20, 250);
    emit keys->keyEdited(edited);
    QCOMPARE(studio->key().color, edited.color);
    QVERIFY(studio->key().enabled); // taken switched on
    // Hidden before the second request, so being visible afterwards shows that the same window was
    // opened again and no second one was made.
    keys->hide();
    emit studio->keySettingsRequested(QStringLiteral("/dev/video3"), ColorKey::toString(studio->key()));
    QCOMPARE(studio->findChildren<ChromaKeyWindow *>().size(), 1); // made once
    QVERIFY(keys->isVisible());
}

void TestMainWindowWindows::studioShowsPreviewOfItsShot()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    VirtualStudioWindow *studio = window.virtualStudio()->openVirtualStudio(0);
    // One flat, strong colour: scaling the frame to the pad can't change it, so a single pixel is
    // enough to tell whether the frame was drawn.
    QImage live(64, 36, QImage::Format_RGB32);
    live.fill(QColor(250, 0, 250));
    auto *pad = studio->findChild<StudioPreview *>();
    QVERIFY(pad);
    // Sends the frame the way the engine announces a Preview picture, then draws the pad into an
    // image and looks just inside its bottom right corner. The result says whether the pad
    // accepted the frame for the scene now in Preview.
    const auto shown = [&] {
        emit window.engine()->previewFrameReady(live);
        const QImage drawn = pad->grab().toImage();
        return drawn.pixelColor(drawn.width() - 2, drawn.height() - 2) == QColor(250, 0, 250);
    };
    QVERIFY(!shown()); // a new set
    studio->createNamed(QStringLiteral("Evening"));
    // Opened by scene id this time, which puts the window on the set that scene belongs to.
    window.virtualStudio()->openVirtualStudio(window.sceneState()->scenes().at(1).id);
    window.sceneState()->selectRow(0);
    QVERIFY(!shown()); // Preview holds another scene
    // Looks for the row whose scene holds the window's current shot. The search has no upper bound
    // and relies on one of the three shot rows matching.
    int row = 1;
    while (shotOf(window.sceneState()->scenes().at(row)) != studio->currentShot())
        ++row;
    // Picks a different shot of the same set: row 2 when the match is row 1, and row 1 otherwise.
    // Belonging to the set is not enough for the frame to be shown.
    window.sceneState()->selectRow(row == 1 ? 2 : 1);
    QVERIFY(!shown()); // the set, another shot
    // Only the scene in Preview changes between this check and the one before, so the match of the
    // shot is what lets the frame through.
    window.sceneState()->selectRow(row);
    QVERIFY(shown());
}

void TestMainWindowWindows::partsKeyLitWhileAPartIsHidden()
{
    FreshStudio fresh;
    QVERIFY(fresh.db.open(fresh.dir.path(), nullptr));
    MainWindow window(&fresh.db, &fresh.context);
    auto *parts = window.findChild<QPushButton *>(QStringLiteral("partsButton"));
    QVERIFY(parts);
    // Read straight after construction, before the event loop has run. The key lights a little
    // later and its tip changes with it, so this keeps the text of the unlit key.
    const QString plainTip = parts->toolTip();
    QWidget *mixer = window.findChild<QWidget *>(QStringLiteral("mixer"));
    QVERIFY(mixer);
    QTRY_VERIFY(parts->property("lit").toBool()); // the factory arrangement switches the scene rows off
    QCOMPARE(parts->toolTip(), QStringLiteral("Some part of the main window is hidden. Open to bring it back."));
    // The key lights for any hidden part, so the scene rows have to come back first; otherwise the
    // mixer checks below could not tell one cause from the other.
    window.sceneKeys()->setSceneRows(true);
    QTRY_VERIFY(!parts->property("lit").toBool());
    QCOMPARE(parts->toolTip(), plainTip);
    window.setSectionHidden(mixer, true);
    QTRY_VERIFY(parts->property("lit").toBool());
    window.setSectionHidden(mixer, false);
    QTRY_VERIFY(!parts->property("lit").toBool());

    // In its own frame the mixer counts as hidden while the frame is minimised.
    window.restoreWorkspaceWindows();
    window.workspace()->placeSection(QStringLiteral("mixer"), WorkspaceArea::SectionPlace::Frame, true);
    QWidget *frame = window.workspace()->sectionFrame(QStringLiteral("mixer"));
    QVERIFY(frame && frame->isVisible());
    // Nothing is meant to change here, and a retrying check would pass at once on the old state.
    // The wait gives the key time to light wrongly before it is looked at.
    QTest::qWait(600);
    QVERIFY(!parts->property("lit").toBool());
    // The mixer keeps its place in the frame; minimising the frame alone is enough to light the
    // key, and restoring it puts the light out again.
    frame->showMinimized();
    QTRY_VERIFY(parts->property("lit").toBool());
    frame->showNormal();
    QTRY_VERIFY(!parts->property("lit").toBool());
}

void TestMainWindowWindows::weatherWindowOnItsLayer()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 forecast = db.addScene(QStringLiteral("Forecast"));
    Source camera;
    camera.kind = int(SourceKind::Camera);
    camera.path = QStringLiteral("/dev/video0");
    // The camera goes in first, so it is layer 0 and the weather is layer 1 of the scene. The
    // signal further down counts layers this way.
    const qint64 cameraId = db.addSource(forecast, camera);
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.path = QStringLiteral(R"({"cities":[{"name":"Gyumri"}]})");
    const qint64 weatherId = db.addSource(forecast, weather);
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);

    // The camera's id is no weather layer: the window is made but stays closed.
    window.toolWindows()->openWeatherSettings(cameraId);
    WeatherWindow *board = window.toolWindows()->weatherWindow();
    QVERIFY(board);
    QVERIFY(!board->isVisible());
    // 0 means that no layer has been loaded into the window.
    QCOMPARE(board->sourceId(), qint64(0));

    // The sources window's settings key of the weather layer opens it on that board.
    window.sceneState()->selectRow(0);
    // 1 is the index of the weather layer in the selected scene. The main window has to turn it
    // into the layer's id, which the source id below confirms.
    emit window.sourcesWindow()->weatherSettingsRequested(1);
    QVERIFY(board->isVisible());
    QCOMPARE(board->windowTitle(), QStringLiteral("Weather - Forecast"));
    QCOMPARE(board->sourceId(), weatherId);
    QCOMPARE(board->board(), WeatherBoard::fromJson(weather.path));
    // The window made by the refused request above is the one now in use.
    QCOMPARE(window.findChildren<WeatherWindow *>().size(), 1);

    // An edit in the window is stored in the layer.
    emit board->changed(weatherId, QStringLiteral(R"({"cities":[]})"));
    // The edit is checked in the database and, on the next line, in the window's own scenes. If
    // only one of them changed, the screen and the stored project would disagree.
    QCOMPARE(db.loadScenes().first().sources.last().path, QStringLiteral(R"({"cities":[]})"));
    QCOMPARE(window.sceneState()->scenes().first().sources.last().path, QStringLiteral(R"({"cities":[]})"));
}

void TestMainWindowWindows::sceneMenuOpensItsSettings()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 forecast = db.addScene(QStringLiteral("Forecast"));
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.path = QStringLiteral("{}");
    db.addSource(forecast, weather);
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    VirtualStudioWindow *studio = window.virtualStudio()->openVirtualStudio(0);
    studio->createNamed(QStringLiteral("Evening"));
    studio->hide();
    // Opens the menu of a row and returns the entry with this text, or null when it isn't offered.
    // Menus from earlier calls are deleted first, or the lookup by name could find the menu of
    // another row. A returned entry lives only until the next call, so it must be triggered before
    // then.
    const auto menuAction = [&](int row, const QString &text) -> QAction * {
        for (QMenu *old : window.findChildren<QMenu *>(QStringLiteral("sceneMenu")))
            delete old;
        window.rundownArea()->showSceneMenu(row, QPoint(10, 10));
        QMenu *menu = window.findChild<QMenu *>(QStringLiteral("sceneMenu"));
        if (!menu)
            return nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    // Row 1 is Desk, which has no layers, so neither settings entry may appear. Row 0 has only a
    // weather layer and so must not offer the studio entry.
    QVERIFY(!menuAction(1, QStringLiteral("Weather settings...")));
    QVERIFY(!menuAction(1, QStringLiteral("Virtual studio settings...")));
    QVERIFY(!menuAction(0, QStringLiteral("Virtual studio settings...")));
    QAction *weatherEntry = menuAction(0, QStringLiteral("Weather settings..."));
    QVERIFY(weatherEntry);
    weatherEntry->trigger();
    QVERIFY(window.toolWindows()->weatherWindow() && window.toolWindows()->weatherWindow()->isVisible());

    // Finds the first row that holds a set. Rows 0 and 1 are Forecast and Desk, so a right answer
    // is at least 2, and the check below also catches the -1 of a search that found nothing.
    int setRow = -1;
    for (int row = 0; row < window.sceneState()->scenes().size() && setRow < 0; ++row)
        if (!setOf(window.sceneState()->scenes().at(row)).isEmpty())
            setRow = row;
    QVERIFY(setRow >= 2);
    QAction *studioEntry = menuAction(setRow, QStringLiteral("Virtual studio settings..."));
    QVERIFY(studioEntry);
    // Preview is put on Desk, so finding the set there afterwards proves that the entry moved it.
    window.sceneState()->selectRow(1);
    studioEntry->trigger();
    QVERIFY(studio->isVisible());
    // Compares the set and not the row, as the window may bring forward a different shot of the
    // same set.
    QCOMPARE(setOf(*window.sceneState()->selectedScene()), setOf(window.sceneState()->scenes().at(setRow)));
}

void TestMainWindowWindows::meetingWindowMakesScenes()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    // The meeting window doesn't exist until it is first opened.
    QVERIFY(!window.toolWindows()->zoomWindow());
    window.toolWindows()->openZoomWindow();
    ZoomWindow *meeting = window.toolWindows()->zoomWindow();
    QVERIFY(meeting);
    QVERIFY(meeting->isVisible());
    // Replaces the search of the desktop with a fixed list, so the result doesn't depend on the
    // programs running on the machine. The second title is there to be filtered out.
    meeting->setWindowLister([] { return QStringList{QStringLiteral("Zoom Meeting"), QStringLiteral("Editor")}; });
    meeting->hide();
    window.toolWindows()->openZoomWindow(); // opening lists the meeting windows again
    QVERIFY(meeting->isVisible());
    QCOMPARE(window.findChildren<ZoomWindow *>().size(), 1);
    auto *list = meeting->findChild<QComboBox *>(QStringLiteral("meetingWindows"));
    // Two titles went in and only the meeting is offered.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentText(), QStringLiteral("Zoom Meeting"));

    meeting->findChild<QPushButton *>(QStringLiteral("windowOnAir"))->click();
    QCOMPARE(window.sceneState()->scenes().size(), 2);
    // A copy, so it stays as it is when the stream adds another scene below.
    const Scene captured = window.sceneState()->scenes().last();
    QCOMPARE(captured.name, QStringLiteral("Zoom meeting"));
    QCOMPARE(captured.sources.size(), 1);
    QCOMPARE(captured.sources.first().kind, int(SourceKind::ProgramWindow));
    QCOMPARE(captured.sources.first().name, QStringLiteral("Zoom window"));
    QCOMPARE(captured.sources.first().path, QStringLiteral("Zoom Meeting"));
    QCOMPARE(captured.sources.first().rect, QRectF(0, 0, 1, 1));
    QCOMPARE(window.sceneState()->selectedScene()->id, captured.id);
    // The scene alone would show nothing: the capture has to be among the inputs the studio wants,
    // under the window's title with its prefix.
    QVERIFY(window.sceneState()->wantedInputs().contains(QStringLiteral("window:Zoom Meeting")));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("The Zoom window is a scene in the rundown."));
    QCOMPARE(window.rundownArea()->sceneCategory(captured), RundownArea::kCategoryVideoCall);

    // The stream's listener waits under the key the window shows.
    const QString key = meeting->streamKey();
    // A port that is free on this machine, so the listener doesn't meet another service or a test
    // running beside this one.
    const int port = testsupport::freeTcpPort();
    meeting->findChild<QSpinBox *>(QStringLiteral("port"))->setValue(port);
    meeting->findChild<QPushButton *>(QStringLiteral("waitForStream"))->click();
    // Desk, the captured window and now the stream. The stream gets a scene of its own and doesn't
    // replace the capture, though both have the same name.
    QCOMPARE(window.sceneState()->scenes().size(), 3);
    const Scene stream = window.sceneState()->scenes().last();
    QCOMPARE(stream.name, QStringLiteral("Zoom meeting"));
    QCOMPARE(stream.sources.first().kind, int(SourceKind::Network));
    // The port is filled in before the key is appended, so nothing in the key can be taken for a
    // place marker.
    QCOMPARE(stream.sources.first().path, QStringLiteral("rtmp://0.0.0.0:%1/live/").arg(port) + key);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Waiting for the Zoom stream on port %1.").arg(port));
    QCOMPARE(window.rundownArea()->sceneCategory(stream), RundownArea::kCategoryVideoCall);
}

void TestMainWindowWindows::guestPollFollowsTheCalls()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    // The guests live in one object shared by the whole process, so this start also needs earlier
    // tests to have left nobody connected.
    QVERIFY(!window.audio()->outputsActive);
    // The call is marked on the shared object and the window isn't told. It notices in its own
    // poll, so both changes are waited for with a limit of two seconds.
    Pelmo::instance().setConnected(3, true);
    QVERIFY(Pelmo::instance().isConnected(3));
    QTRY_VERIFY_WITH_TIMEOUT(window.audio()->outputsActive, 2000);
    Pelmo::instance().setConnected(3, false);
    QTRY_VERIFY_WITH_TIMEOUT(!window.audio()->outputsActive, 2000);
    // A slot outside 1..8 is no guest.
    Pelmo::instance().setConnected(9, true);
    // This holds only if slot 3 was released as well, since any one guest would make it true.
    QVERIFY(!Pelmo::instance().anyGuest());
    // A stopped server ends every call.
    Pelmo::instance().setConnected(8, true);
    // Slot 8 is the last valid one. The stop must clear it, and it leaves the shared object empty
    // for the tests that follow.
    Pelmo::instance().stop();
    QVERIFY(!Pelmo::instance().anyGuest());
}

void TestMainWindowWindows::tickerMovesToScreen3()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    window.restoreWorkspaceWindows();
    TickerWindow *ticker = window.graphics()->tickerWindow();
    // Screen 3 is at index 1 of the extra screens. The cast gives null for another type of window,
    // which the next check catches.
    auto *screen3 = qobject_cast<ExtraScreenWindow *>(window.workspace()->extraScreens().at(1));
    QVERIFY(ticker && screen3);
    // The ticker is shown in its own window first, so the move has something to take away.
    window.workspace()->showTickerWindow();
    QVERIFY(ticker->isVisible());

    // Its placement key puts the page on Screen 3 and shows it there.
    emit ticker->placementRequested(true);
    QVERIFY(window.workspace()->tickerOnScreen3());
    QVERIFY(!ticker->isVisible());
    // What moves is the panel inside the ticker window. The window itself stays behind, hidden,
    // ready to take the panel back.
    QVERIFY(screen3->hasPage(ticker->panel()));
    QVERIFY(screen3->isVisible());
    window.workspace()->setTickerOnScreen3(true); // already there: nothing moves
    // Asking twice must not add the page twice.
    QCOMPARE(screen3->pages()->count(), 1);

    // Opening the ticker from anywhere brings its page forward on Screen 3.
    screen3->hide();
    // The caller still hands over the ticker window, though its panel is elsewhere. The main
    // window must notice that and bring up Screen 3, or an empty window would open.
    window.openToolWindow(ticker);
    QVERIFY(!ticker->isVisible());
    QVERIFY(screen3->isVisible());
    QCOMPARE(screen3->pages()->currentWidget(), ticker->panel());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Ticker is open on Screen 3. To move it back into its own window, use Layout."));
    screen3->hide();
    // The ticker's own way of opening has to lead to the same place as the general one above.
    window.workspace()->showTickerWindow();
    QVERIFY(screen3->isVisible());
    QVERIFY(!ticker->isVisible());

    // Sent back from Screen 3, the page is in the ticker window again.
    emit screen3->pageReturnRequested(ticker->panel());
    QVERIFY(!window.workspace()->tickerOnScreen3());
    QVERIFY(!screen3->hasPage(ticker->panel()));
    // The panel must have its old parent again; leaving Screen 3 alone would not put it back into
    // the window.
    QCOMPARE(ticker->panel()->parentWidget(), ticker);
    QVERIFY(ticker->isVisible());
}

void TestMainWindowWindows::tickerPlaceSurvivesRestart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("onScreen3");
    QTest::newRow("nothing stored") << QString() << QString() << false;
    // The places are stored as one JSON object with a member for each section; the row below uses
    // a separate setting that holds a plain true or false.
    QTest::newRow("stored place") << "layout/places" << R"({"ticker":"screen3"})" << true;
    QTest::newRow("older key") << "ticker/onScreen3" << "true" << true;
}

void TestMainWindowWindows::tickerPlaceSurvivesRestart()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, onScreen3);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // An empty key stores nothing, so the first row starts with no stored place. The text "true"
    // is stored as a real boolean and other text as it is.
    if (!key.isEmpty())
        db.setSetting(key, value == QLatin1String("true") ? QVariant(true) : QVariant(value));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    {
        // The inner scope destroys this window before the next one is built. Both use the same
        // database, as a restart would.
        MainWindow window(&db, &context);
        window.restoreWorkspaceWindows();
        QCOMPARE(window.workspace()->tickerOnScreen3(), onScreen3);
        auto *screen3 = qobject_cast<ExtraScreenWindow *>(window.workspace()->extraScreens().at(1));
        QCOMPARE(screen3->hasPage(window.graphics()->tickerWindow()->panel()), onScreen3);
        // The Screen 3 menu offers the ticker while it is elsewhere.
        QStringList offered;
        for (QAction *a : window.workspace()->screen3Menu()->actions())
            offered.append(a->text());
        QCOMPARE(offered.contains(QStringLiteral("Ticker")), !onScreen3);
        // Changes something only in the row that began with nothing stored; in the other two the
        // ticker is already there. After this all three rows must restart with it on Screen 3.
        window.workspace()->setTickerOnScreen3(true);
        if (!onScreen3) // moved now: its place is stored
            QCOMPARE(QJsonDocument::fromJson(db.setting(QStringLiteral("layout/places")).toString().toUtf8())
                         .object()
                         .value(QStringLiteral("ticker"))
                         .toString(),
                     QStringLiteral("screen3"));
    }
    MainWindow again(&db, &context);
    again.restoreWorkspaceWindows();
    QVERIFY(again.workspace()->tickerOnScreen3());
    // Home is the place used when nothing is stored, so going back removes the ticker's entry and
    // doesn't write a new value.
    again.workspace()->placeSection(QStringLiteral("ticker"), WorkspaceArea::SectionPlace::Home, true);
    QVERIFY(!again.workspace()->tickerOnScreen3());
    QVERIFY(!db.setting(QStringLiteral("layout/places")).toString().contains(QLatin1String("ticker")));
}

void TestMainWindowWindows::rundownOpensSceneSettings()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 forecast = db.addScene(QStringLiteral("Forecast"));
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.path = QStringLiteral("{}");
    const qint64 weatherId = db.addSource(forecast, weather);
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    // The shots come after the two scenes added above, so the rundown reads Forecast, Desk, then
    // the shots from row 2.
    VirtualStudioWindow *studio = window.virtualStudio()->openVirtualStudio(0);
    studio->createNamed(QStringLiteral("Evening"));
    studio->hide();
    QListWidget *rundown = window.rundown();
    // Emits the list's own signal, so neither a mouse position nor a visible list is needed.
    const auto doubleClick = [&](int row) { emit rundown->itemDoubleClicked(rundown->item(row)); };

    doubleClick(0);
    QVERIFY(window.toolWindows()->weatherWindow() && window.toolWindows()->weatherWindow()->isVisible());
    QCOMPARE(window.toolWindows()->weatherWindow()->sourceId(), weatherId);
    QVERIFY(!studio->isVisible());
    QVERIFY(!window.sourcesWindow()->isVisible());
    doubleClick(2);
    QVERIFY(studio->isVisible());
    QVERIFY(!window.sourcesWindow()->isVisible());
    // The plain scene comes last because it opens the sources window, and the two cases above
    // check that this window is still shut.
    doubleClick(1);
    QVERIFY(window.sourcesWindow()->isVisible());
    QCOMPARE(window.sourcesWindow()->currentPage(), 0);
}

void TestMainWindowWindows::specialScenesMenu()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    ContentArea::ContentDialogs dialogs;
    // Answers the question for a name at once, as if it had been typed and accepted. A real dialog
    // would wait for someone to answer it.
    dialogs.text = [](const QString &, const QString &, const QString &, QString *answer) {
        *answer = QStringLiteral("Tonight");
        return true;
    };
    window.content()->setContentDialogs(dialogs);
    // Asks for the menu anew at each use, so an entry reflects the scenes as they are now. Null
    // means that no entry has this text.
    const auto entry = [&](const QString &text) -> QAction * {
        QMenu *menu = window.rundownArea()->specialScenesMenu();
        QAction *found = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == text)
                found = a;
        return found;
    };
    auto *key = window.findChild<QPushButton *>(QStringLiteral("specialScenes"));
    QVERIFY(key);
    QCOMPARE(key->text(), QStringLiteral("Special"));
    QStringList texts;
    // Separators have no text, so they are written as a dash; the comparison then covers their
    // position along with the order of the entries.
    for (QAction *a : window.rundownArea()->specialScenesMenu()->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts,
             (QStringList{"Weather forecast...", "Virtual studio...", "3D scene", "Zoom meeting...",
                          "Video call guest (JORV Pelmo)...", "-", "New weather scene..."}));

    entry(QStringLiteral("Zoom meeting..."))->trigger();
    QVERIFY(window.toolWindows()->zoomWindow() && window.toolWindows()->zoomWindow()->isVisible());

    // Without a weather layer the forecast makes its scene, named as asked, and opens
    // the new layer's weather settings; with one it opens its window.
    entry(QStringLiteral("Weather forecast..."))->trigger();
    QCOMPARE(window.sceneState()->scenes().size(), 2);
    QCOMPARE(window.sceneState()->scenes().last().name, QStringLiteral("Tonight"));
    QVERIFY(window.toolWindows()->weatherWindow() && window.toolWindows()->weatherWindow()->isVisible());
    // Hidden between the two uses, so the second one must open the window again. The scene count
    // stays at 2 because that use finds the layer made by the first.
    window.toolWindows()->weatherWindow()->hide();
    entry(QStringLiteral("Weather forecast..."))->trigger();
    QCOMPARE(window.sceneState()->scenes().size(), 2);
    QVERIFY(window.toolWindows()->weatherWindow() && window.toolWindows()->weatherWindow()->isVisible());
    QCOMPARE(window.toolWindows()->weatherWindow()->windowTitle(), QStringLiteral("Weather - Tonight"));

    entry(QStringLiteral("Virtual studio..."))->trigger();
    auto *studio = window.findChild<VirtualStudioWindow *>();
    QVERIFY(studio && studio->isVisible());
    // No scene has a set yet, so the entry leads to making one.
    QVERIFY(studio->creating());
}

void TestMainWindowWindows::workspaceSectionOpensItsWorkspace()
{
    FreshStudio fresh;
    QVERIFY(fresh.db.open(fresh.dir.path(), nullptr));
    MainWindow window(&fresh.db, &fresh.context);
    window.restoreWorkspaceWindows();
    QWidget *rundownPanel = window.findChild<QWidget *>(QStringLiteral("scenes"));
    QVERIFY(rundownPanel);
    // The workspace window has no parent: it is a window of its own beside the main window.
    QWidget *workspace = window.workspace()->workspaceWindow();
    QVERIFY(workspace);
    workspace->hide();
    // The last argument is false, so the section gets its place without the workspace window being
    // shown. That leaves the showing to openToolWindow() below.
    window.workspace()->placeSection(QStringLiteral("rundown"), WorkspaceArea::SectionPlace::Workspace, false);
    window.openToolWindow(rundownPanel);
    QVERIFY(workspace->isVisible());
    // The workspace window opens in place of the panel that was asked for.
    QVERIFY(!rundownPanel->isVisible());
}

// Supplies main() with the application object. The test functions defined after it still run, as
// their slots are declared in the class and the generated code included below only refers to them.
QTEST_MAIN(TestMainWindowWindows)
#include "tst_mainwindowwindows.moc"

void TestMainWindowWindows::scriptedWindowCommands_data()
{
    // %1 stands for the picture's path; row: the scene selected (0 weather, 1 plain).
    QTest::addColumn<QString>("command");
    // The scene selected before the command runs: it decides whether a weather layer can be found.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("shown"); // the window expected open, by class
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("streamPort"); // a meeting scene expected on that port, 0 for none
    QTest::newRow("weather window") << "weatherwin=%1" << 0 << true << "WeatherWindow" << true << 0;
    // Handled means that the command was recognised, not that a window opened: with no weather
    // layer in the selected scene it is still true, and no picture is written.
    QTest::newRow("no weather layer") << "weatherwin=%1" << 1 << true << QString() << false << 0;
    QTest::newRow("meeting window") << "zoomwin=%1" << 1 << true << "ZoomWindow" << true << 0;
    // Drawn once, so the number in the command and the number the test expects are the same.
    const int free = testsupport::freeTcpPort();
    QTest::newRow("meeting stream") << QStringLiteral("zoomstream=%1").arg(free) << 1 << true << "ZoomWindow" << false
                                    << free;
    // A port that can't be used still opens the meeting window but adds no scene. The row below
    // expects the same of text that is no number.
    QTest::newRow("port out of range") << "zoomstream=80" << 1 << true << "ZoomWindow" << false << 0;
    QTest::newRow("port not a number") << "zoomstream=x1" << 1 << true << "ZoomWindow" << false << 0;
    QTest::newRow("case differs") << "ZoomWin=%1" << 1 << false << QString() << false << 0;
    QTest::newRow("other command") << "gfxwin=%1" << 1 << false << QString() << false << 0;
}

void TestMainWindowWindows::scriptedWindowCommands()
{
    QFETCH(QString, command);
    QFETCH(int, row);
    QFETCH(bool, handled);
    QFETCH(QString, shown);
    QFETCH(bool, picture);
    QFETCH(int, streamPort);
    testsupport::TempDataDir dir;
    Database db;
    // The database gets a subfolder, which keeps it apart from the picture written beside it.
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.path = QStringLiteral(R"({"cities":[{"name":"Gyumri"}]})");
    const qint64 weatherId = db.addSource(db.addScene(QStringLiteral("Forecast")), weather);
    db.addScene(QStringLiteral("Desk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    window.sceneState()->selectRow(row);
    const QString path = dir.filePath(QStringLiteral("window.png"));

    // Puts the picture's path in place of %1. The stream commands have no marker left, so they run
    // as they stand.
    QCOMPARE(window.toolWindows()->runWindowCommand(command.arg(path)), handled);
    QWidget *weatherWindow = window.toolWindows()->weatherWindow();
    QWidget *meetingWindow = window.toolWindows()->zoomWindow();
    // Either window may not exist at all, so the pointer is tested before its visibility. Both are
    // compared in every row, so the wrong window opening fails too.
    QCOMPARE(weatherWindow && weatherWindow->isVisible(), shown == QLatin1String("WeatherWindow"));
    QCOMPARE(meetingWindow && meetingWindow->isVisible(), shown == QLatin1String("ZoomWindow"));
    if (weatherWindow && weatherWindow->isVisible())
        QCOMPARE(window.toolWindows()->weatherWindow()->sourceId(), weatherId);

    // A stream request makes one scene listening on the port under the window's key.
    QCOMPARE(window.sceneState()->scenes().size(), streamPort ? 3 : 2);
    if (streamPort) {
        // value(0) gives an empty layer when the scene has none, so the comparison below fails
        // cleanly instead of reading past the end.
        const Source listener = window.sceneState()->scenes().last().sources.value(0);
        QCOMPARE(listener.kind, int(SourceKind::Network));
        QVERIFY(listener.path.startsWith(QStringLiteral("rtmp://0.0.0.0:%1/live/zoom").arg(streamPort)));
        // The key is the part after the last slash. It must be the one the window shows, or the
        // sender would be given a key nobody listens for.
        QCOMPARE(listener.path.section(QLatin1Char('/'), -1), window.toolWindows()->zoomWindow()->streamKey());
    }

    // The picture is taken once the window has been laid out, not at once.
    QVERIFY(!QFile::exists(path));
    if (picture) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
        const QImage shot(path);
        QVERIFY(!shot.isNull());
        // The picture must have the size of the window that was opened, so it covers the whole of
        // that window.
        QCOMPARE(shot.size(), (shown == QLatin1String("WeatherWindow") ? weatherWindow : meetingWindow)->size());
    } else if (command.contains(QLatin1String("%1"))) {
        // No picture is expected, but one would come with a delay. The wait outlasts it, so a late
        // picture is caught here; commands that name no path skip this.
        QTest::qWait(800);
        QVERIFY(!QFile::exists(path));
    }
}

void TestMainWindowWindows::toolWindowSections_data()
{
    QTest::addColumn<QString>("name");
    // Used twice: as the heading of the placement menu and as the text of the tab on Screen 3.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("window"); // its class, or its object name
    QTest::newRow("replay") << "replay" << "Replay" << "ReplayWindow";
    QTest::newRow("draw") << "draw" << "Draw on the replay" << "TelestratorWindow";
    QTest::newRow("playlist") << "playlist" << "Playlist" << "PlaylistWindow";
    QTest::newRow("schedule") << "schedule" << "Broadcast calendar" << "ScheduleWindow";
    QTest::newRow("newsroom") << "newsroom" << "Newsroom" << "NewsroomWindow";
    QTest::newRow("vcam") << "vcam" << "Virtual camera" << "VirtualCameraWindow";
    QTest::newRow("gfx") << "gfx" << "GFX" << "GfxWindow";
    QTest::newRow("intro") << "intro" << "Intro / Outro" << "IntroWindow";
    QTest::newRow("live") << "live" << "Live settings" << "LiveWindow";
    QTest::newRow("video") << "video" << "Video" << "VideoWindow";
    QTest::newRow("logo") << "logo" << "Logo / Overlays" << "overlaysDialog";
    QTest::newRow("console") << "console" << "Audio Console" << "AudioConsole";
    QTest::newRow("control") << "control" << "Control" << "ControlWindow";
    QTest::newRow("sources") << "sources" << "Sources" << "SourcesWindow";
}

void TestMainWindowWindows::toolWindowSections()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, window);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    // Reads the stored places from the database at each call, so it shows what a restart would
    // find and not what the window remembers.
    const auto places = [&db] {
        return QJsonDocument::fromJson(db.setting(QStringLiteral("layout/places")).toString().toUtf8()).object();
    };
    {
        MainWindow main(&db, &context);
        main.restoreWorkspaceWindows();
        QWidget *tool = main.workspace()->sectionWidget(name);
        QVERIFY(tool);
        QVERIFY(QLatin1String(tool->metaObject()->className()) == window || tool->objectName() == window);
        QVERIFY(tool->isWindow());
        // It is a separate window and still a child of the main window, a state that has to be
        // built again after each stay on Screen 3.
        QCOMPARE(tool->parentWidget(), &main);
        // Becoming a page strips the window flags, so they are kept here to compare when the tool
        // is sent back.
        const Qt::WindowFlags flags = tool->windowFlags();
        auto *screen3 = qobject_cast<ExtraScreenWindow *>(main.workspace()->extraScreens().at(1));

        // Its placement menu: the title, Open, then its own window (checked) or Screen 3.
        const auto entries = [&main, &name] {
            // Each call builds a new menu, which the test deletes. A checked entry gets a star,
            // and the separator, having no text, appears as an empty string.
            std::unique_ptr<QMenu> menu(main.workspace()->placementMenu(name));
            QStringList texts;
            for (QAction *a : menu->actions())
                texts.append(a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
            return texts;
        };
        QCOMPARE(entries(), (QStringList{title, "Open", "", "In its own window*", "On Screen 3"}));

        // On Screen 3 it is a page without window flags, and its place is stored.
        main.workspace()->placeSection(name, WorkspaceArea::SectionPlace::Screen3, true);
        QVERIFY(screen3->hasPage(tool));
        QVERIFY(!tool->isWindow());
        QVERIFY(tool->isVisible());
        QVERIFY(screen3->isVisible());
        QCOMPARE(screen3->pages()->tabText(screen3->pages()->indexOf(tool)), title);
        QCOMPARE(places().value(name).toString(), QStringLiteral("screen3"));
        QCOMPARE(entries().last(), QStringLiteral("On Screen 3*"));

        // Opened from anywhere, its page comes forward.
        screen3->hide();
        main.openToolWindow(tool);
        QVERIFY(screen3->isVisible());
        QCOMPARE(screen3->pages()->currentWidget(), tool);
        QCOMPARE(main.statusBar()->currentMessage(),
                 QStringLiteral("%1 is open on Screen 3. To move it back into its own window, use Layout.").arg(title));

        if (name == QLatin1String("live")) { // the live settings open on their page, without the notice
            screen3->hide();
            // Clears the notice left by the step before, without which the check for an empty
            // message would tell nothing.
            main.statusBar()->clearMessage();
            main.onAir()->showLiveWindow(-1);
            QVERIFY(screen3->isVisible());
            QCOMPARE(screen3->pages()->currentWidget(), tool);
            QVERIFY(main.statusBar()->currentMessage().isEmpty());
        }

        // Sent back from Screen 3 it is its own window again, with its flags.
        emit screen3->pageReturnRequested(tool);
        QVERIFY(!screen3->hasPage(tool));
        QVERIFY(tool->isWindow());
        // Equal flags mean that it returns as the same kind of window, not merely as some window.
        QCOMPARE(tool->windowFlags(), flags);
        QCOMPARE(tool->parentWidget(), &main);
        QVERIFY(tool->isVisible());
        QVERIFY(!places().contains(name));

        // A tool window has no frame: "a separate window" is its own window.
        main.workspace()->placeSection(name, WorkspaceArea::SectionPlace::Frame, true);
        // The request falls back to the tool's own window: no frame is made and nothing is stored,
        // since that is the place used by default.
        QCOMPARE(main.workspace()->sectionPlace(name), WorkspaceArea::SectionPlace::Home);
        QVERIFY(!main.workspace()->sectionFrame(name));
        QVERIFY(tool->isWindow());
        QVERIFY(!places().contains(name));
        // Moved once more so that the scope ends with Screen 3 stored, which is what the second
        // window below starts from.
        main.workspace()->placeSection(name, WorkspaceArea::SectionPlace::Screen3, true);
    }

    // The stored place comes back at start without bringing Screen 3 forward.
    MainWindow again(&db, &context);
    again.restoreWorkspaceWindows();
    auto *screen3 = qobject_cast<ExtraScreenWindow *>(again.workspace()->extraScreens().at(1));
    QVERIFY(screen3->hasPage(again.workspace()->sectionWidget(name)));
    QCOMPARE(again.workspace()->sectionPlace(name), WorkspaceArea::SectionPlace::Screen3);
    // The placing above showed Screen 3 at once. A start must only put the page there and leave
    // the screen shut.
    QVERIFY(!screen3->isVisible());
}

void TestMainWindowWindows::toolWindowKeysReachScreen3_data()
{
    QTest::addColumn<QString>("key"); // its text in the control panel
    QTest::addColumn<QString>("name");
    QTest::newRow("console") << "Audio Console" << "console";
    QTest::newRow("control") << "Control" << "control";
    QTest::newRow("draw") << "Draw" << "draw";
}

void TestMainWindowWindows::toolWindowKeysReachScreen3()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    FreshStudio fresh;
    QVERIFY(fresh.db.open(fresh.dir.path(), nullptr));
    MainWindow main(&fresh.db, &fresh.context);
    main.restoreWorkspaceWindows();
    QPushButton *button = nullptr;
    // Searches only the control panel, as a key with the same text may exist elsewhere in the
    // window.
    for (QPushButton *b : main.workspace()->sectionWidget(QStringLiteral("system"))->findChildren<QPushButton *>())
        if (b->text() == key)
            button = b;
    QVERIFY(button);
    main.workspace()->placeSection(name, WorkspaceArea::SectionPlace::Screen3, true);
    auto *screen3 = qobject_cast<ExtraScreenWindow *>(main.workspace()->extraScreens().at(1));
    // Placing the tool has just shown Screen 3, so it is hidden again; only the click can then
    // bring it back.
    screen3->hide();
    button->click();
    QVERIFY(screen3->isVisible());
    QCOMPARE(screen3->pages()->currentWidget(), main.workspace()->sectionWidget(name));
}
