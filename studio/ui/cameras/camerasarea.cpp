/*
 * Builds the virtual camera window and the server window, and turns what the operator does in them
 * into new scenes and layers. buildWindows makes both at start-up, and their callbacks lead back
 * into this class, which writes to the database and then has the host reload the scenes, as it
 * keeps no list of its own. The virtual camera lives in the studio context and is shared by the
 * window and the compositor hooks. Scene pointers from the host are used before a reload, and
 * whatever is needed afterwards is copied out first.
 */
#include "studio/ui/cameras/camerasarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/compositorhooks.h"
#include "studio/engine/receiver.h"
#include "studio/engine/virtualcamera.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/serverwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"

#include <QPushButton>
#include <QShortcut>

namespace {

// Bounds for the pictures given to the camera window; with the shape kept, 1920x1080 becomes
// 640x360 and 1440x1080 becomes 480x360.
constexpr QSize kPadPicture{640, 360};

// The studio commands of the virtual camera and the control actions they run.
const QList<QPair<const char *, const char *>> kCameraCommands{{"vcamZoomIn", "vcam.zoomin"},
                                                               {"vcamZoomOut", "vcam.zoomout"},
                                                               {"vcamLeft", "vcam.left"},
                                                               {"vcamRight", "vcam.right"},
                                                               {"vcamUp", "vcam.up"},
                                                               {"vcamDown", "vcam.down"},
                                                               {"vcamWide", "vcam.wide"}};

} // namespace

CamerasArea::CamerasArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

std::shared_ptr<VirtualCamera> CamerasArea::virtualCamera() const
{
    return m_services.context ? m_services.context->virtualCamera : nullptr;
}

void CamerasArea::buildWindows(const QHash<QString, QShortcut *> &shortcuts)
{
    // The camera window comes first: the stored layouts are shown on its keys, and the shortcuts
    // run their actions on it directly.
    buildVirtualCameraWindow();
    m_host.showStoredLayouts();
    buildServerWindow();
    connectShortcuts(shortcuts);
}

void CamerasArea::buildVirtualCameraWindow()
{
    StudioContext *context = m_services.context;
    // A camera already in the context is kept, so whoever holds it goes on sharing the one this
    // window moves.
    if (!context->virtualCamera)
        context->virtualCamera = std::make_shared<VirtualCamera>(context->sharedClock());
    m_virtualCameraWindow =
        new VirtualCameraWindow(m_services.database, context->virtualCamera, context->sharedClock(), m_services.window);
    m_virtualCameraWindow->makeCameraScene = [this](qint64 sceneId, const QString &device, const QString &description) {
        return makeCameraScene(sceneId, device, description);
    };
}

void CamerasArea::connectShortcuts(const QHash<QString, QShortcut *> &shortcuts)
{
    // A command without a key in the hash gives a null shortcut and is passed over. A press sends
    // the value 1, and no 0 follows for the release.
    for (const auto &[command, action] : kCameraCommands)
        if (QShortcut *shortcut = shortcuts.value(QLatin1String(command)))
            connect(shortcut, &QShortcut::activated, this,
                    [this, action] { m_virtualCameraWindow->runAction(QLatin1String(action), 1); });
    for (int shot = 1; shot <= VirtualCameraWindow::kShots; ++shot)
        if (QShortcut *shortcut = shortcuts.value(QStringLiteral("vcamShot%1").arg(shot)))
            connect(shortcut, &QShortcut::activated, this,
                    [this, shot] { m_virtualCameraWindow->runAction(QStringLiteral("vcam.preset.%1").arg(shot), 1); });
}

void CamerasArea::installCameraHooks(const StudioContext &context, CompositorHooks &hooks)
{
    // Each hook keeps its own shared pointer, so the camera lives as long as the hooks do. Without
    // a camera the hooks stay as they were, so the camera has to be made before this call.
    const std::shared_ptr<VirtualCamera> camera = context.virtualCamera;
    if (!camera)
        return;
    hooks.currentView = [camera](qint64 sceneId) { return camera->currentView(sceneId); };
    hooks.onlySetMoves = [camera](qint64 sceneId) { return camera->onlySetMoves(sceneId); };
}

void CamerasArea::updateCameraScenes()
{
    if (!m_virtualCameraWindow)
        return;
    const QList<Scene> &scenes = m_host.scenes();
    const Scene *program = nullptr;
    for (const Scene &s : scenes)
        if (s.id == m_host.programSceneId())
            program = &s;
    // A row outside the list, such as -1 or row 4 of four scenes, means no Preview scene. A
    // missing scene reaches the window as id 0 with an empty name.
    const int row = m_host.previewRow();
    const Scene *preview = row >= 0 && row < scenes.size() ? &scenes[row] : nullptr;
    m_virtualCameraWindow->setScenes(program ? program->id : 0, program ? program->name : QString(),
                                     preview ? preview->id : 0, preview ? preview->name : QString());
}

void CamerasArea::showCameraPicture(qint64 sceneId, const QImage &picture)
{
    // A hidden window costs no scaling; it gets its next picture once it is visible.
    if (m_virtualCameraWindow && m_virtualCameraWindow->isVisible())
        m_virtualCameraWindow->setPicture(sceneId, picture.scaled(kPadPicture, Qt::KeepAspectRatio));
}

void CamerasArea::buildServerWindow()
{
    m_serverWindow = new ServerWindow(m_services.database, m_services.window);
    m_serverWindow->setClock(m_services.context->sharedClock());
    if (auto *key = m_services.window->findChild<QPushButton *>(QStringLiteral("serverButton")))
        connect(key, &QPushButton::clicked, this, [this] { m_host.openToolWindow(m_serverWindow); });
    m_serverWindow->cameras = [this] {
        QList<ServerWindow::Camera> out;
        for (const Scene &scene : m_host.scenes())
            for (int i = 0; i < scene.sources.size(); ++i) {
                // The index i counts layers of every kind, to match the layer index
                // openCameraSettings works with: behind a camera and a picture, a network layer is
                // listed as 2. Without a hub the time since the last frame is given as -1.
                const Source &s = scene.sources[i];
                if (s.kind != int(SourceKind::Network))
                    continue;
                out.append({scene.id, i, scene.name, s.name, s.path.trimmed(),
                            m_services.hub ? m_services.hub->msSinceLastFrame(sourceCaptureId(s)) : -1});
            }
        return out;
    };
    m_serverWindow->previewSceneName = [this] {
        const Scene *scene = m_host.selectedScene();
        return scene ? scene->name : QString();
    };
    m_serverWindow->addReceiver = [this] {
        const Scene *scene = m_host.selectedScene();
        if (!scene)
            return;
        QString why;
        const int port = receiver::probePort(false, receiver::listenerPorts(m_host.scenes()), &why);
        if (port < 0) {
            m_host.showStatus(tr("No camera receiver added: %1.").arg(why), 10000);
            return;
        }
        // The number comes from all the layers of the scene, not just its network cameras: a scene
        // with three layers gets "Camera 4".
        const QString name = tr("Camera %1").arg(scene->sources.size() + 1);
        if (addAddressCamera(name, receiver::listenerUrl(false, port, receiver::makeStreamKey(), QString()), &why))
            logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Network camera %1 added").arg(name));
    };
    m_serverWindow->addAddressCamera = [this](const QString &name, const QString &address, QString *why) {
        return addIpCamera(name, address, why);
    };
    m_serverWindow->openCameraSettings = [this](qint64 sceneId, int sourceIndex) {
        // The row is looked up by id at the time of the call, since rows may have moved after the
        // cameras were listed. The scene is selected before the panels refresh, because the layer
        // index counts within that scene. An unknown id changes nothing.
        for (int row = 0; row < m_host.scenes().size(); ++row)
            if (m_host.scenes()[row].id == sceneId) {
                m_host.selectRow(row);
                m_host.refreshScenePanels(sourceIndex);
                m_host.openSourcesWindow();
                return;
            }
    };
}

bool CamerasArea::addAddressCamera(const QString &name, const QString &address, QString *why)
{
    const Scene *scene = m_host.selectedScene();
    if (!scene) {
        if (why)
            *why = tr("no scene is in Preview");
        return false;
    }
    Source s;
    s.kind = int(SourceKind::Network);
    s.name = name;
    s.path = address;
    s.visible = true;
    s.rect = QRectF(0, 0, 1, 1);
    // Both values are taken before the reload, which may replace the list that scene points into.
    // The old layer count is the index of the appended layer: after layers 0 to 2 comes 3.
    const qint64 sceneId = scene->id;
    const int index = int(scene->sources.size());
    if (m_services.database->addSource(sceneId, s) == 0) {
        if (why)
            *why = tr("the studio database did not take it");
        return false;
    }
    m_host.reloadScenes(sceneId);
    m_host.refreshScenePanels(index);
    return true;
}

bool CamerasArea::addIpCamera(const QString &name, const QString &address, QString *why)
{
    // A missing scene is dealt with before canChangeStudio is asked, so that call's own message
    // does not appear on top of this reason.
    const Scene *scene = m_host.selectedScene();
    if (!scene)
        return addAddressCamera(name, address, why); // says why
    // The refusal shows its own message; the server window's line stays short.
    if (!m_host.canChangeStudio()) {
        if (why)
            *why = tr("the studio cannot be changed now");
        return false;
    }
    // Copied for the log line, because addAddressCamera reloads the scenes and the pointer may not
    // outlive that.
    const QString sceneName = scene->name;
    if (!addAddressCamera(name, address, why))
        return false;
    logEvent(LogLevel::Info, QStringLiteral("server"),
             QStringLiteral("An IP camera was added to %1: %2").arg(sceneName, name));
    return true;
}

qint64 CamerasArea::makeCameraScene(qint64 sceneId, const QString &device, const QString &description)
{
    const Scene *scene = nullptr;
    for (const Scene &s : m_host.scenes())
        if (s.id == sceneId)
            scene = &s;
    // With an unknown id the studio is not asked whether it may change; both cases give 0 and
    // nothing is written.
    if (!scene || !m_host.canChangeStudio())
        return 0;
    // The same set and layers; the first keyed camera films with the other camera.
    const qint64 made = m_services.database->addScene(QStringLiteral("%1 - %2").arg(scene->name, description));
    if (made == 0)
        return 0;
    const QString setName = scene->name;
    const QList<Source> layers = scene->sources;
    bool cameraDone = false;
    // The loop works on copies, so the original scene keeps its camera. With one unkeyed camera
    // followed by two keyed ones, the first keyed one gets the new device and the other two are
    // stored as they were.
    for (Source s : layers) {
        if (s.kind == int(SourceKind::Camera) && !cameraDone && ColorKey::fromString(s.text).enabled) {
            s.path = device;
            s.name = description;
            cameraDone = true;
        }
        m_services.database->addSource(made, s);
    }
    if (!cameraDone) {
        // No keyed camera to replace: the new camera, keyed, stands in front of the set.
        ColorKey key;
        key.enabled = true;
        Source camera;
        camera.kind = int(SourceKind::Camera);
        camera.name = description;
        camera.path = device;
        camera.text = ColorKey::toString(key);
        m_services.database->addSource(made, camera);
    }
    logEvent(LogLevel::Info, QStringLiteral("vcam"),
             QStringLiteral("A camera was added to the set of %1: %2").arg(setName, description));
    // The reload waits until the layers are stored, so the new scene is read with them. It is also
    // the scene to keep selected, and -1 points the panels at no layer.
    m_host.reloadScenes(made);
    m_host.refreshScenePanels(-1);
    return made;
}

QString CamerasArea::runCameraAction(const QString &action, int value)
{
    if (!m_virtualCameraWindow)
        return QStringLiteral("unavailable");
    m_virtualCameraWindow->runAction(action, value);
    return {};
}
