// The main window's side of the virtual camera and the camera windows.
#include "studio/ui/mainwindow.h"
#include "studio/ui/videolayoutsarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/compositorhooks.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/receiver.h"
#include "studio/engine/virtualcamera.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/receiverform.h"
#include "studio/ui/serverwindow.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/virtualcamerawindow.h"
#include "studio/ui/virtualstudiowindow.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

constexpr QSize kPadPicture{640, 360};
// Edits of a drawn studio reach the engine at once and the database this long after the last one.
constexpr qint64 kStudioStoreMs = 300;
constexpr int kStudioStorePollMs = 50;
constexpr int kStudioMadeMessageMs = 8000;

// The drawn set of a scene, when it holds one.
const Source *studioLayer(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return &s;
    return nullptr;
}

// The studio commands of the virtual camera and the control actions they run.
const QList<QPair<const char *, const char *>> kCameraCommands{{"vcamZoomIn", "vcam.zoomin"},
                                                               {"vcamZoomOut", "vcam.zoomout"},
                                                               {"vcamLeft", "vcam.left"},
                                                               {"vcamRight", "vcam.right"},
                                                               {"vcamUp", "vcam.up"},
                                                               {"vcamDown", "vcam.down"},
                                                               {"vcamWide", "vcam.wide"}};

} // namespace

void MainWindow::buildCameraWindows()
{
    if (!m_services->virtualCamera)
        m_services->virtualCamera = std::make_shared<VirtualCamera>(m_services->sharedClock());
    // Built at start-up whether shown or not: it restores every scene's view.
    m_virtualCameraWindow =
        new VirtualCameraWindow(m_database, m_services->virtualCamera, m_services->sharedClock(), this);
    // A new receiver's port is probed against the receivers of every scene.
    m_sourcesWindow->setReceiverPorts(
        [this](qint64 except) { return receiver::listenerPorts(m_sceneState->scenes(), except); });
    m_sourcesWindow->receiverForm()->setClock(m_context->sharedClock());
    m_virtualCameraWindow->makeCameraScene = [this](qint64 sceneId, const QString &device, const QString &description) {
        return makeCameraScene(sceneId, device, description);
    };
    // The layout keys draw the shapes the engine draws, and show what the settings hold.
    m_videoLayouts->showStored();
    buildServerWindow();
    for (const auto &[command, action] : kCameraCommands)
        if (QShortcut *shortcut = m_shortcuts->commandShortcut(QLatin1String(command)))
            connect(shortcut, &QShortcut::activated, this,
                    [this, action] { m_virtualCameraWindow->runAction(QLatin1String(action), 1); });
    for (int shot = 1; shot <= VirtualCameraWindow::kShots; ++shot)
        if (QShortcut *shortcut = m_shortcuts->commandShortcut(QStringLiteral("vcamShot%1").arg(shot)))
            connect(shortcut, &QShortcut::activated, this,
                    [this, shot] { m_virtualCameraWindow->runAction(QStringLiteral("vcam.preset.%1").arg(shot), 1); });
}

void MainWindow::installCameraHooks(CompositorHooks &hooks) const
{
    const std::shared_ptr<VirtualCamera> camera = m_context->virtualCamera;
    if (!camera)
        return;
    hooks.currentView = [camera](qint64 sceneId) { return camera->currentView(sceneId); };
    hooks.onlySetMoves = [camera](qint64 sceneId) { return camera->onlySetMoves(sceneId); };
}

void MainWindow::updateCameraScenes()
{
    m_videoLayouts->refreshLayoutPanel();
    if (!m_virtualCameraWindow)
        return;
    const Scene *program = nullptr;
    for (const Scene &s : m_sceneState->scenes())
        if (s.id == m_sceneState->programSceneId())
            program = &s;
    const int row = m_rundown->currentRow();
    const Scene *preview = row >= 0 && row < m_sceneState->scenes().size() ? &m_sceneState->scenes()[row] : nullptr;
    m_virtualCameraWindow->setScenes(program ? program->id : 0, program ? program->name : QString(),
                                     preview ? preview->id : 0, preview ? preview->name : QString());
}

void MainWindow::showCameraPicture(qint64 sceneId, const QImage &picture)
{
    if (m_virtualCameraWindow && m_virtualCameraWindow->isVisible())
        m_virtualCameraWindow->setPicture(sceneId, picture.scaled(kPadPicture, Qt::KeepAspectRatio));
}

void MainWindow::buildServerWindow()
{
    m_serverWindow = new ServerWindow(m_database, this);
    m_serverWindow->setClock(m_context->sharedClock());
    if (auto *key = findChild<QPushButton *>(QStringLiteral("serverButton")))
        connect(key, &QPushButton::clicked, this, [this] { openToolWindow(m_serverWindow); });
    m_serverWindow->cameras = [this] {
        QList<ServerWindow::Camera> out;
        for (const Scene &scene : m_sceneState->scenes())
            for (int i = 0; i < scene.sources.size(); ++i) {
                const Source &s = scene.sources[i];
                if (s.kind != int(SourceKind::Network))
                    continue;
                out.append({scene.id, i, scene.name, s.name, s.path.trimmed(),
                            m_hub ? m_hub->msSinceLastFrame(sourceCaptureId(s)) : -1});
            }
        return out;
    };
    m_serverWindow->previewSceneName = [this] {
        const Scene *scene = m_sceneState->selectedScene();
        return scene ? scene->name : QString();
    };
    m_serverWindow->addReceiver = [this] {
        const Scene *scene = m_sceneState->selectedScene();
        if (!scene)
            return;
        QString why;
        const int port = receiver::probePort(false, receiver::listenerPorts(m_sceneState->scenes()), &why);
        if (port < 0) {
            showStatus(tr("No camera receiver added: %1.").arg(why), 10000);
            return;
        }
        const QString key = receiver::defaultStreamKey(int(scene->sources.size()));
        addAddressCamera(tr("Camera %1").arg(scene->sources.size() + 1),
                         receiver::listenerUrl(false, port, key, QString()), &why);
    };
    m_serverWindow->addAddressCamera = [this](const QString &name, const QString &address, QString *why) {
        return addAddressCamera(name, address, why);
    };
    m_serverWindow->openCameraSettings = [this](qint64 sceneId, int sourceIndex) {
        for (int row = 0; row < m_sceneState->scenes().size(); ++row)
            if (m_sceneState->scenes()[row].id == sceneId) {
                m_sceneState->selectRow(row);
                refreshScenePanels(sourceIndex);
                m_sourcesWindow->showPage(0);
                openToolWindow(m_sourcesWindow);
                return;
            }
    };
}

bool MainWindow::addAddressCamera(const QString &name, const QString &address, QString *why)
{
    const Scene *scene = m_sceneState->selectedScene();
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
    const qint64 sceneId = scene->id;
    const int index = int(scene->sources.size());
    if (m_database->addSource(sceneId, s) == 0) {
        if (why)
            *why = tr("the studio database did not take it");
        return false;
    }
    m_sceneState->reloadScenes(sceneId);
    refreshScenePanels(index);
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Network camera %1 added").arg(name));
    return true;
}

VirtualStudioWindow *MainWindow::openVirtualStudio(qint64 sceneId)
{
    if (!m_virtualStudioWindow) {
        m_virtualStudioWindow = new VirtualStudioWindow(this);
        wireVirtualStudioWindow();
        connect(m_virtualStudioWindow, &VirtualStudioWindow::createRequested, this, &MainWindow::createVirtualStudio);
        connect(m_virtualStudioWindow, &VirtualStudioWindow::changed, this, &MainWindow::changeVirtualStudio);
        connect(m_virtualStudioWindow, &VirtualStudioWindow::addShotRequested, this, &MainWindow::onAddShotRequested);
        auto *store = new QTimer(this);
        store->setInterval(kStudioStorePollMs);
        connect(store, &QTimer::timeout, this, [this] {
            if (m_studioStoreDueMs >= 0 && m_context->clock().steadyMillis() >= m_studioStoreDueMs)
                storeStudioEdits();
        });
        store->start();
    }
    const Scene *scene = nullptr;
    for (const Scene &s : m_sceneState->scenes())
        if (s.id == sceneId)
            scene = &s;
    const Source *layer = scene ? studioLayer(*scene) : nullptr;
    if (!layer) {
        m_virtualStudioWindow->newSet();
    } else {
        const VirtualSet set = VirtualSet::fromJson(layer->path);
        QList<int> shots;
        QString camera, key;
        for (const Scene &s : m_sceneState->scenes()) {
            const Source *other = studioLayer(s);
            if (!other || VirtualSet::fromJson(other->path).studio != set.studio)
                continue;
            shots.append(VirtualSet::fromJson(other->path).shot);
            for (const Source &src : s.sources)
                if (src.kind == int(SourceKind::Camera) && camera.isEmpty() && key.isEmpty()) {
                    camera = src.path;
                    key = src.text;
                }
        }
        m_virtualStudioWindow->openStudio(set, camera, key, shots);
    }
    openToolWindow(m_virtualStudioWindow);
    return m_virtualStudioWindow;
}

void MainWindow::createVirtualStudio(const QString &name, const VirtualSet &set, const QString &camera,
                                     const QString &key, const QList<int> &shots)
{
    qint64 first = 0;
    int made = 0;
    for (int shot : shots) {
        // A shot the database refuses ends the set; addVirtualStudioShot has said why.
        const qint64 scene = addVirtualStudioShot(name, set, camera, key, shot);
        if (scene <= 0)
            break;
        ++made;
        if (!first)
            first = scene;
    }
    if (!first)
        return;
    m_sceneState->reloadScenes(first);
    refreshScenePanels(-1);
    showStatus(tr("The studio is in the rundown: %1 shots.").arg(made), kStudioMadeMessageMs);
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("Virtual studio %1 made with %2 shots").arg(name).arg(made));
}

void MainWindow::changeVirtualStudio(const VirtualSet &set, const QString &camera, const QString &key)
{
    bool touched = false;
    for (Scene &scene : m_sceneState->editScenes()) {
        const Source *layer = studioLayer(scene);
        if (!layer)
            continue;
        const VirtualSet own = VirtualSet::fromJson(layer->path);
        if (own.studio != set.studio)
            continue;
        bool presenterDone = false;
        for (Source &s : scene.sources) {
            if (s.kind == int(SourceKind::VirtualStudio)) {
                s.path = set.forLayer(VirtualSet::fromJson(s.path).layer, own.shot).toJson();
            } else if (s.kind == int(SourceKind::Camera) && !presenterDone) {
                s.path = camera;
                s.text = key;
                s.rect = set.presenterRect(own.shot);
                presenterDone = true;
            } else {
                continue;
            }
            m_pendingStudioSources.insert(s.id, s);
            touched = true;
        }
    }
    if (!touched)
        return;
    // On air at once; stored once the burst of edits has settled, in one transaction.
    m_sceneState->syncEngineScenes();
    m_studioStoreDueMs = m_context->clock().steadyMillis() + kStudioStoreMs;
}

void MainWindow::storeStudioEdits()
{
    m_studioStoreDueMs = -1;
    const QList<Source> sources = m_pendingStudioSources.values();
    m_pendingStudioSources.clear();
    m_database->updateSources(sources);
}

qint64 MainWindow::makeCameraScene(qint64 sceneId, const QString &device, const QString &description)
{
    const Scene *scene = nullptr;
    for (const Scene &s : m_sceneState->scenes())
        if (s.id == sceneId)
            scene = &s;
    if (!scene || !canChangeStudio())
        return 0;
    // The same set and layers; the first keyed camera films with the other camera.
    const qint64 made = m_database->addScene(QStringLiteral("%1 - %2").arg(scene->name, description));
    if (made == 0)
        return 0;
    const QString setName = scene->name;
    const QList<Source> layers = scene->sources;
    bool cameraDone = false;
    for (Source s : layers) {
        if (s.kind == int(SourceKind::Camera) && !cameraDone && ColorKey::fromString(s.text).enabled) {
            s.path = device;
            s.name = description;
            cameraDone = true;
        }
        m_database->addSource(made, s);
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
        m_database->addSource(made, camera);
    }
    logEvent(LogLevel::Info, QStringLiteral("vcam"),
             QStringLiteral("A camera was added to the set of %1: %2").arg(setName, description));
    m_sceneState->reloadScenes(made);
    refreshScenePanels(-1);
    return made;
}

QString MainWindow::runCameraAction(const QString &action, int value)
{
    if (!m_virtualCameraWindow)
        return QStringLiteral("unavailable");
    m_virtualCameraWindow->runAction(action, value);
    return {};
}
