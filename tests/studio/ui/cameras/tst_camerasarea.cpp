// The cameras area on its own: a database and the scene list kept by the test
// in place of the window.
#include "studio/ui/cameras/camerasarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/serverwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QMutex>
#include <QShortcut>
#include <QTest>

#include <memory>

namespace {

// Keeps the lines of two areas and drops the rest, so a test can compare the whole list. The lock
// allows events from several threads; the test reads lines without it, once the sink is
// uninstalled.
struct Log : LogSink
{
    QMutex mutex;
    QStringList lines; // "area: text" of the server's and the studio's
    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker lock(&mutex);
        if (area == QLatin1String("server") || area == QLatin1String("studio"))
            lines << area + QStringLiteral(": ") + text;
    }
};

// Members are destroyed from the last to the first: the area goes while the window, the context
// and the database it was given still exist, and the database goes before its folder.
struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    StudioContext context;
    QList<Scene> scenes;
    int preview = 0; // row
    bool mayChange = true;
    QList<qint64> reloads;
    QStringList layoutsShown; // which windows stood when the stored layouts were shown
    std::unique_ptr<CamerasArea> area;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        CamerasArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // Null when the preview row lies past the end, e.g. row 5 with one scene, which is how a
        // test empties Preview.
        host.selectedScene = [this]() -> const Scene * { return preview < scenes.size() ? &scenes[preview] : nullptr; };
        host.programSceneId = [] { return qint64(0); };
        host.previewRow = [this] { return preview; };
        // Replaces the whole list, so a pointer or reference into scenes taken before a reload no
        // longer holds; tests keep ids instead.
        host.reloadScenes = [this](qint64 keepId) {
            reloads << keepId;
            scenes = db.loadScenes();
        };
        host.selectRow = [this](int row) { preview = row; };
        host.refreshScenePanels = [](int) {};
        host.canChangeStudio = [this] { return mayChange; };
        host.showStatus = [](const QString &, int) {};
        host.openToolWindow = [](QWidget *window) { window->show(); };
        host.openSourcesWindow = [] {};
        // Looks at area when called, not when the callback is made: area is null until make_unique
        // has returned, so this can serve only calls that come after construction.
        host.showStoredLayouts = [this] {
            layoutsShown << QStringLiteral("camera %1 server %2")
                                .arg(area->virtualCameraWindow() ? 1 : 0)
                                .arg(area->serverWindow() ? 1 : 0);
        };
        area = std::make_unique<CamerasArea>(CamerasArea::Services{&context, &db, nullptr, &window}, std::move(host));
        // One scene with one red layer, loaded here directly and not through reloadScenes, so
        // reloads stays empty until the area itself asks.
        db.addSource(db.addScene(QStringLiteral("Set")), testsupport::solidLayer(Qt::red));
        scenes = db.loadScenes();
    }
};

} // namespace

class TestCamerasArea : public QObject
{
    Q_OBJECT
private slots:
    void cameraSceneCopiesTheSetWithTheNewCamera();
    void addressCameraGoesIntoPreview();
    void ipCameraWaitsForAStudioThatMayChange();
    void windowsAreBuiltAroundTheStoredLayouts();
};

void TestCamerasArea::cameraSceneCopiesTheSetWithTheNewCamera()
{
    Stub s;
    // Camera actions depend on the virtual camera made by buildVirtualCameraWindow(): before it
    // the answer is "unavailable", after it an empty string, which means done.
    QCOMPARE(s.area->runCameraAction(QStringLiteral("vcam.wide"), 1), QStringLiteral("unavailable"));
    s.area->buildVirtualCameraWindow();
    QVERIFY(s.context.virtualCamera);
    QVERIFY(s.area->virtualCameraWindow());
    QCOMPARE(s.area->runCameraAction(QStringLiteral("vcam.wide"), 1), QString());

    const qint64 set = s.scenes.first().id;
    s.mayChange = false;
    // Asked through the window, the request still meets canChangeStudio and comes back as 0, the
    // id that means no scene was made.
    QCOMPARE(s.area->virtualCameraWindow()->makeCameraScene(set, QStringLiteral("cam9"), QStringLiteral("Side")),
             qint64(0));
    s.mayChange = true;
    // An unknown scene id is refused with 0 as well, even though changes are allowed again.
    QCOMPARE(s.area->makeCameraScene(999, QStringLiteral("cam9"), QStringLiteral("Side")), qint64(0));
    const qint64 made = s.area->makeCameraScene(set, QStringLiteral("cam9"), QStringLiteral("Side"));
    QVERIFY(made > 0);
    // One reload, asked to keep the new scene: the two refused requests caused none.
    QCOMPARE(s.reloads, QList<qint64>{made});
    QCOMPARE(s.scenes.size(), 2);
    const Scene &scene = s.scenes.last();
    QCOMPARE(scene.name, QStringLiteral("Set - Side"));
    // The set had no keyed camera: the new one, keyed, is put in front of it.
    QCOMPARE(scene.sources.size(), 2);
    QCOMPARE(scene.sources.last().kind, int(SourceKind::Camera));
    QCOMPARE(scene.sources.last().path, QStringLiteral("cam9"));
    // The key settings of a camera layer travel in its text field, so they are read back from
    // there.
    QVERIFY(ColorKey::fromString(scene.sources.last().text).enabled);
}

void TestCamerasArea::addressCameraGoesIntoPreview()
{
    Stub s;
    QString why;
    // Row 5 does not exist, so selectedScene gives null and the area must refuse with a reason.
    s.preview = 5;
    QVERIFY(!s.area->addAddressCamera(QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.9/s"), &why));
    QVERIFY(why.contains(QStringLiteral("no scene is in Preview")));
    s.preview = 0;
    QVERIFY(s.area->addAddressCamera(QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.9/s"), &why));
    // The red layer and the camera: a new layer goes to the end of the list.
    QCOMPARE(s.scenes.first().sources.size(), 2);
    QCOMPARE(s.scenes.first().sources.last().kind, int(SourceKind::Network));
    QCOMPARE(s.scenes.first().sources.last().path, QStringLiteral("rtsp://10.0.0.9/s"));
}

// Typed in the server window: refused while live or recording, logged for the
// server with its scene when added.
void TestCamerasArea::ipCameraWaitsForAStudioThatMayChange()
{
    Stub s;
    Log log;
    installLogSink(&log);
    QString why;
    s.mayChange = false;
    QVERIFY(!s.area->addIpCamera(QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.9/s"), &why));
    QVERIFY(!why.isEmpty());
    // Read from the database and not from s.scenes, to show that the refusal stored nothing.
    QCOMPARE(s.db.loadScenes().first().sources.size(), 1);
    s.mayChange = true;
    QVERIFY(s.area->addIpCamera(QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.9/s"), &why));
    // Taken out before log.lines is read and before log goes out of scope, as the sink is held by
    // pointer.
    installLogSink(nullptr);
    QCOMPARE(s.db.loadScenes().first().sources.size(), 2);
    // The whole list is compared, so a line from the refused attempt would show up here too.
    QCOMPARE(log.lines, QStringList{QStringLiteral("server: An IP camera was added to Set: Door")});
}

void TestCamerasArea::windowsAreBuiltAroundTheStoredLayouts()
{
    Stub s;
    auto *shot = new QShortcut(&s.window);
    s.area->buildWindows({{QStringLiteral("vcamShot1"), shot}});
    // Pins the order inside buildWindows(): the stored layouts are shown once, after the camera
    // window exists and before the server window does. The server window checked next is therefore
    // built later in the same call.
    QCOMPARE(s.layoutsShown, QStringList{QStringLiteral("camera 1 server 0")});
    QVERIFY(s.area->serverWindow());
    QCOMPARE(s.area->serverWindow()->parentWidget(), &s.window);
}

QTEST_MAIN(TestCamerasArea)
#include "tst_camerasarea.moc"
