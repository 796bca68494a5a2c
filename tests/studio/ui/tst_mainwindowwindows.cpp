// The main window opens the virtual camera and virtual studio windows from
// its keys, commands and the sources window, passes control actions to the
// virtual camera, and lights the Parts key while a part is hidden.
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/virtualcamera.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/chromakeywindow.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/virtualcamerawindow.h"
#include "studio/ui/virtualstudiowindow.h"

#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

// Drives a real MainWindow over a database in a temporary folder and a manual clock, and checks
// what reaches its tool windows and the virtual camera. The tests create their objects in the
// order folder, database, context, main window, so the window that holds pointers to the others is
// destroyed first. Input comes as key clicks, command names, control actions or signals emitted by
// hand. Results are read from window visibility, the selected scene, key properties and the
// camera's target view, with two helpers that read the set name and shot out of a scene's virtual
// studio layer.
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
};

namespace {

// The path of a virtual studio layer holds the set as JSON, and the first such layer decides. A
// scene without one gives an empty string, so callers check that a name is not empty before they
// compare with it.
QString setOf(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return VirtualSet::fromJson(s.path).studio;
    return {};
}

// Gives -1 for a scene without a virtual studio layer, which keeps such a scene apart from one
// that stores shot 0.
int shotOf(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return VirtualSet::fromJson(s.path).shot;
    return -1;
}

} // namespace

// A row fills either the key or the command; the test runs the command only when the key is empty.
// The window column is an object name and must match exactly, so the newsroom row has its command
// in camel case and its window in lower case.
void TestMainWindowWindows::toolWindowOpens_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("camera key") << "vcamKey" << QString() << "virtualCameraWindow";
    QTest::newRow("camera command") << QString() << "vcamWindow"
                                    << "virtualCameraWindow";
    QTest::newRow("newsroom command") << QString() << "newsroomWindow"
                                      << "newsroomwindow";
}

void TestMainWindowWindows::toolWindowOpens()
{
    QFETCH(QString, key);
    QFETCH(QString, command);
    QFETCH(QString, window);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow main(&db, &context);
    // The lookup comes before any key or command, so the tool window must already exist, hidden,
    // as a descendant of the main window.
    QWidget *tool = main.findChild<QWidget *>(window);
    QVERIFY(tool);
    QVERIFY(!tool->isVisible());
    if (!key.isEmpty()) {
        auto *button = main.findChild<QPushButton *>(key);
        QVERIFY(button);
        button->click();
    } else {
        QVERIFY(main.runCommand(command));
    }
    // The main window is never shown here, and a plain child of a hidden window is not visible in
    // Qt. This therefore holds only if the tool opens as a window of its own.
    QVERIFY(tool->isVisible());
}

void TestMainWindowWindows::controlActionsMoveTheCamera()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Added before the main window is made, so that the window finds the scene in the database and
    // the camera window can take it as its target.
    const qint64 first = db.addScene(QStringLiteral("Studio"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    QCOMPARE(window.virtualCameraWindow()->targetScene(), first);
    // One press moves the zoom, the first number of the text, from 1.000 to 1.150 and leaves the
    // other two at 0.5000.
    window.runControlAction(QStringLiteral("vcam.zoomin"), 127);
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.150,0.5000,0.5000"));
    // Back to 1.000, so the release below starts from a known view and any movement by it would
    // show.
    window.runControlAction(QStringLiteral("vcam.wide"), 127);
    QCOMPARE(context.virtualCamera->targetView(first).toText(), QStringLiteral("1.000,0.5000,0.5000"));
    window.runControlAction(QStringLiteral("vcam.zoomin"), 0); // a release moves nothing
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
    // With 0 the window opens on a new set that has no scenes yet; createNamed then adds one scene
    // for each of its three shots.
    VirtualStudioWindow *studio = window.openVirtualStudio(0);
    studio->createNamed(QStringLiteral("Evening"));
    QCOMPARE(window.scenes().size(), 4); // Desk and three shots
    const QString name = setOf(window.scenes().at(1));
    QVERIFY(!name.isEmpty());
    // Hidden again, so that the visibility checks below judge the calls that follow and not this
    // first opening.
    studio->hide();

    // A name no scene uses opens nothing.
    window.openVirtualStudioSet(QStringLiteral("nowhere"));
    QVERIFY(!studio->isVisible());

    // From a scene without the set, Preview goes to the window's shot.
    window.selectRow(0);
    window.openVirtualStudioSet(name);
    QVERIFY(studio->isVisible());
    QVERIFY(!studio->creating());
    QVERIFY(window.selectedScene());
    QCOMPARE(setOf(*window.selectedScene()), name);
    QCOMPARE(shotOf(*window.selectedScene()), studio->currentShot());

    // Choosing a shot in the window brings its scene into Preview.
    auto *shot = studio->findChild<QComboBox *>(QStringLiteral("studioShot"));
    QVERIFY(shot);
    // Index 2 is the third shot. Desk takes row 0 of the scene list, so the shot's scene is at row
    // 2 + 1 = 3.
    shot->setCurrentIndex(2);
    QCOMPARE(shotOf(*window.selectedScene()), studio->currentShot());
    QCOMPARE(window.selectedScene()->id, window.scenes().at(3).id);

    // The sources window's settings key of the set layer opens the same window.
    studio->hide();
    window.selectRow(2);
    // The signal carries the index of a layer in the selected scene. Despite its name it also
    // serves the virtual studio layer, here layer 0 of the scene at row 2.
    emit window.sourcesWindow()->weatherSettingsRequested(0);
    QVERIFY(studio->isVisible());
    QCOMPARE(window.selectedScene()->id, window.scenes().at(2).id); // already on the set: Preview stays
    studio->hide();
    emit window.sourcesWindow()->weatherSettingsRequested(7); // out of range
    QVERIFY(!studio->isVisible());
}

// The key window is made on the first request as a child of the studio window and used again after
// that. The signals are emitted by hand, so no camera device has to exist.
void TestMainWindowWindows::studioKeyEditedInTheKeyWindow()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    VirtualStudioWindow *studio = window.openVirtualStudio(0);
    QVERIFY(!studio->findChild<ChromaKeyWindow *>());
    emit studio->keySettingsRequested(QStringLiteral("/dev/video3"), ColorKey::toString(studio->key()));
    auto *keys = studio->findChild<ChromaKeyWindow *>();
    QVERIFY(keys);
    QVERIFY(keys->isVisible());
    ColorKey edited;
    // Sent switched off on purpose: the studio takes over the colour but keeps its own key
    // enabled.
    edited.enabled = false;
    edited.color = QColor(10, 20, 250);
    emit keys->keyEdited(edited);
    QCOMPARE(studio->key().color, edited.color);
    QVERIFY(studio->key().enabled); // taken switched on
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
    VirtualStudioWindow *studio = window.openVirtualStudio(0);
    // A flat colour fills the whole frame, so a single pixel tells whether the pad draws it.
    QImage live(64, 36, QImage::Format_RGB32);
    live.fill(QColor(250, 0, 250));
    auto *pad = studio->findChild<StudioPreview *>();
    QVERIFY(pad);
    // Sends the frame anew on each call, so the answer reflects the selection at that moment.
    // grab() renders the pad into a pixmap, and the pixel two in from the lower right corner must
    // match exactly.
    const auto shown = [&] {
        emit window.engine()->previewFrameReady(live);
        const QImage drawn = pad->grab().toImage();
        return drawn.pixelColor(drawn.width() - 2, drawn.height() - 2) == QColor(250, 0, 250);
    };
    QVERIFY(!shown()); // a new set
    studio->createNamed(QStringLiteral("Evening"));
    // Reopened by the id of a stored scene, so the window now works on the saved set and has a
    // current shot to compare with.
    window.openVirtualStudio(window.scenes().at(1).id);
    window.selectRow(0);
    QVERIFY(!shown()); // Preview holds another scene
    // Starts behind Desk and relies on one of the set's scenes holding the window's current shot,
    // as nothing else ends the search.
    int row = 1;
    while (shotOf(window.scenes().at(row)) != studio->currentShot())
        ++row;
    // Picks a scene of the same set with a different shot: row 2 if the current shot is at row 1,
    // otherwise row 1.
    window.selectRow(row == 1 ? 2 : 1);
    QVERIFY(!shown()); // the set, another shot
    window.selectRow(row);
    QVERIFY(shown());
}

void TestMainWindowWindows::partsKeyLitWhileAPartIsHidden()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow window(&db, &context);
    auto *parts = window.findChild<QPushButton *>(QStringLiteral("partsButton"));
    QVERIFY(parts);
    // Taken before events are processed, while the key still has its plain tip; the later
    // comparison depends on that.
    const QString plainTip = parts->toolTip();
    QWidget *mixer = window.findChild<QWidget *>(QStringLiteral("mixer"));
    QVERIFY(mixer);
    // The lit state may change only once events have run, so these checks poll instead of reading
    // the property once.
    QTRY_VERIFY(parts->property("lit").toBool()); // the factory arrangement switches the scene rows off
    QCOMPARE(parts->toolTip(), QStringLiteral("Some part of the main window is hidden. Open to bring it back."));
    window.setSceneRows(true);
    QTRY_VERIFY(!parts->property("lit").toBool());
    QCOMPARE(parts->toolTip(), plainTip);
    // With the scene rows back on, the mixer is the one hidden part, so it alone must light the
    // key and showing it must put the light out.
    window.setSectionHidden(mixer, true);
    QTRY_VERIFY(parts->property("lit").toBool());
    window.setSectionHidden(mixer, false);
    QTRY_VERIFY(!parts->property("lit").toBool());
}

QTEST_MAIN(TestMainWindowWindows)
#include "tst_mainwindowwindows.moc"
