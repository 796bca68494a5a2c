// The main window's side of the camera windows: receiver ports, layout keys and the drawn studio editor.
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/camerasarea.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/videolayoutsarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/receiver.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/receiverform.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/virtualstudiowindow.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>

namespace {

// Edits of a drawn studio reach the engine at once and the database this long after the last one.
constexpr qint64 kStudioStoreMs = 300;
// The store timer checks the due time at this interval, so a settled edit is written roughly 300
// to 350 ms after the last change.
constexpr int kStudioStorePollMs = 50;
constexpr int kStudioMadeMessageMs = 8000;

// The drawn set of a scene, when it holds one.
const Source *studioLayer(const Scene &scene)
{
    // The first layer of this kind wins. The pointer leads into the scene's own list, so it holds
    // only until that list changes.
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return &s;
    return nullptr;
}

} // namespace

// The port lookup handed to the sources window runs when that window calls it, so it reads the
// scenes as they are then and not as they were at start-up.
void MainWindow::buildCameraWindows()
{
    m_cameras->buildVirtualCameraWindow();
    // A new receiver's port is probed against the receivers of every scene.
    m_sourcesWindow->setReceiverPorts(
        [this](qint64 except) { return receiver::listenerPorts(m_sceneState->scenes(), except); });
    m_sourcesWindow->receiverForm()->setClock(m_context->sharedClock());
    // The layout keys draw the shapes the engine draws, and show what the settings hold.
    m_videoLayouts->showStored();
    m_cameras->buildServerWindow();
    m_cameras->connectShortcuts(m_shortcuts->commandShortcuts());
}

void MainWindow::updateCameraScenes()
{
    m_videoLayouts->refreshLayoutPanel();
    m_cameras->updateCameraScenes();
}

// Shows the editor filled from the scene's drawn set, or with a new set when the scene is unknown
// or holds none. The window is made on the first call and reused later, so the result is never
// null.
VirtualStudioWindow *MainWindow::openVirtualStudio(qint64 sceneId)
{
    if (!m_virtualStudioWindow) {
        // Making and wiring happen together, once. Connecting on every call would run each handler
        // several times for one edit.
        m_virtualStudioWindow = new VirtualStudioWindow(this);
        wireVirtualStudioWindow();
        connect(m_virtualStudioWindow, &VirtualStudioWindow::createRequested, this, &MainWindow::createVirtualStudio);
        connect(m_virtualStudioWindow, &VirtualStudioWindow::changed, this, &MainWindow::changeVirtualStudio);
        connect(m_virtualStudioWindow, &VirtualStudioWindow::addShotRequested, this, &MainWindow::onAddShotRequested);
        auto *store = new QTimer(this);
        store->setInterval(kStudioStorePollMs);
        // The timer keeps running and compares the steady clock with the due time; a negative due
        // time means nothing waits. An edit at 1000 makes 1300 due, and another at 1200 moves that
        // to 1500, so the poll at 1300 writes nothing.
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
        // For a drawn studio the source's path holds the set as JSON, not a file name.
        const VirtualSet set = VirtualSet::fromJson(layer->path);
        QList<int> shots;
        QString camera, key;
        for (const Scene &s : m_sceneState->scenes()) {
            const Source *other = studioLayer(s);
            // Scenes belong to one studio when their sets carry the same studio value. The opened
            // scene passes this test too, so its own shot is in the list.
            if (!other || VirtualSet::fromJson(other->path).studio != set.studio)
                continue;
            shots.append(VirtualSet::fromJson(other->path).shot);
            // One camera and key serve the whole studio: the first camera source with a path or a
            // text supplies both, and later ones are ignored. A camera with neither leaves the
            // search open.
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

// Makes one scene for each shot, in the order given, and stops at the first refusal. If the third
// of four shots is refused, the two scenes already made stay and the message counts 2.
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
    // No scene was made, so there is nothing to reload or announce.
    if (!first)
        return;
    m_sceneState->reloadScenes(first);
    m_sceneEdits->refreshScenePanels(-1);
    showStatus(tr("The studio is in the rundown: %1 shots.").arg(made), kStudioMadeMessageMs);
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("Virtual studio %1 made with %2 shots").arg(name).arg(made));
}

// Spreads one edit over every scene of the same studio. Each scene keeps its own shot, and the
// changed sources wait in m_pendingStudioSources for storeStudioEdits.
void MainWindow::changeVirtualStudio(const VirtualSet &set, const QString &camera, const QString &key)
{
    bool touched = false;
    for (Scene &scene : m_sceneState->editScenes()) {
        const Source *layer = studioLayer(scene);
        if (!layer)
            continue;
        // The old set is read into a copy first, because the loop below overwrites the path that
        // layer points to, while the shot is still needed for the sources after it.
        const VirtualSet own = VirtualSet::fromJson(layer->path);
        if (own.studio != set.studio)
            continue;
        bool presenterDone = false;
        for (Source &s : scene.sources) {
            if (s.kind == int(SourceKind::VirtualStudio)) {
                // A scene can hold several layers of the set. Each one keeps the layer value from
                // its old path and takes the shot of its scene; only the rest comes from the edit.
                s.path = set.forLayer(VirtualSet::fromJson(s.path).layer, own.shot).toJson();
            } else if (s.kind == int(SourceKind::Camera) && !presenterDone) {
                // Only the scene's first camera is the presenter. Its rectangle is worked out for
                // this scene's shot, so the same edit can place it differently in each scene;
                // further cameras stay as they are.
                s.path = camera;
                s.text = key;
                s.rect = set.presenterRect(own.shot);
                presenterDone = true;
            } else {
                continue;
            }
            // Keyed by source id, so a later edit replaces the waiting one. Ten quick changes to
            // one source leave one row to write, with the last values.
            m_pendingStudioSources.insert(s.id, s);
            touched = true;
        }
    }
    if (!touched)
        return;
    // On air at once; stored once the burst of edits has settled, in one transaction.
    m_sceneState->syncEngineScenes();
    // Each edit pushes the due time back, so the write waits for a pause.
    m_studioStoreDueMs = m_context->clock().steadyMillis() + kStudioStoreMs;
}

void MainWindow::storeStudioEdits()
{
    // Cleared before the write, so the following polls stay idle until another edit sets a new due
    // time.
    m_studioStoreDueMs = -1;
    const QList<Source> sources = m_pendingStudioSources.values();
    m_pendingStudioSources.clear();
    m_database->updateSources(sources);
}
