// The tool windows of the main window's later packages: the virtual camera
// and virtual studio reached from the keys, commands, control links and the
// sources window; the scenes the weather and meeting windows open from; the
// tool windows handed to the workspace as placeable sections.
#include "studio/ui/mainwindow.h"
#include "studio/ui/guestsarea.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/camerasarea.h"

#include "studio/app/database.h"
#include "studio/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/introwindow.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/chromakeywindow.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/effectpackswindow.h"
#include "studio/ui/gfxwindow.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/introsarea.h"
#include "studio/ui/newsroomlinkarea.h"
#include "studio/ui/isowindow.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/macrosarea.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/playoutwindow.h"
#include "studio/ui/recordingsarea.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/studio3darea.h"
#include "studio/ui/toolwindowregistry.h"
#include "studio/ui/toolwindowsarea.h"
#include "studio/ui/virtualcamerawindow.h"
#include "studio/ui/virtualstudiowindow.h"
#include "studio/ui/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QListWidget>
#include <QMenu>

namespace {

// The first virtual-set layer of a scene, or null.
const Source *firstSetLayer(const Scene &scene)
{
    // The first match wins, so a scene with several sets goes by the topmost in its list. The
    // pointer points into the scene's own list and holds only while that list is unchanged.
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return &s;
    return nullptr;
}

// An empty name doubles as "no set here", so callers test it with isEmpty() before they act on it.
// The layer's path holds the set as JSON, which is parsed again on each call.
QString setNameOf(const Scene &scene)
{
    const Source *layer = firstSetLayer(scene);
    return layer ? VirtualSet::fromJson(layer->path).studio : QString();
}

} // namespace

// Gives the tool windows area its reach into the main window as callbacks. Each one reads its
// member when it is called, not here, so an area behind a callback has to exist by the first call
// and not yet at this point. wireToolWindows() uses the area made here and must run later.
void MainWindow::buildToolWindowsArea()
{
    ToolWindowsArea::Host host;
    // The return type is written out because the lambda would otherwise deduce a plain QList and
    // hand back a copy instead of a reference to the live scene list.
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.programScene = [this] { return m_sceneState->programScene(); };
    // Preview goes through the rundown's current row, as if the operator had picked it there,
    // while putOnAir below cuts through the scene state.
    host.putInPreview = [this](int row) { m_rundown->setCurrentRow(row); };
    host.putOnAir = [this](int row) { m_sceneState->cutToRow(row); };
    host.isLive = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    host.airTime = [this] { return m_onAir->liveTimerText(); };
    host.isRecording = [this] { return m_recordings->recording(); };
    host.isoWindowMade = [this](IsoWindow *window) { m_recordings->setIsoWindow(window); };
    host.isoItems = [this] { return m_recordings->isoItems(); };
    host.workspaceWindow = [this]() -> QWidget * { return m_workspace->workspaceWindow(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.dataHub = [this] { return m_workspace->dataHub(); };
    host.audienceHub = [this] { return m_audienceHub; };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    // Through the effect packs window's hook, the one start every marketplace key uses.
    host.openMarketplace = [this](QString *why) {
        EffectPacksWindow *packs = m_content->effectPacksWindow();
        // False comes back both when the hook is not set and when the start fails. Without a hook,
        // why is left untouched.
        return packs->openMarketplace && packs->openMarketplace(why);
    };
    host.weatherSourceChanged = [this](qint64 sourceId, const QString &path) {
        onWeatherSourceChanged(sourceId, path);
    };
    host.addMeetingWindowScene = [this](const QString &title) { m_guests->addZoomWindowScene(title); };
    host.addMeetingStreamScene = [this](int port, const QString &key) { m_guests->addZoomStreamScene(port, key); };
    m_toolWindows =
        new ToolWindowsArea({m_services.get(), m_database, m_audio, this, m_engine, m_hub}, std::move(host), this);
}

// Needs the tool windows area, the workspace and the areas asked for their windows below to be
// built already, since it connects to them and adopts their windows at once.
void MainWindow::wireToolWindows()
{
    // Control links and the studio commands reach the virtual camera through one signal.
    connect(m_macros, &MacrosArea::virtualCameraAction, m_cameras->virtualCameraWindow(), &VirtualCameraWindow::runAction);

    // The ticker's placement key moves its page between its window and Screen 3.
    connect(m_graphics->tickerWindow(), &TickerWindow::placementRequested, m_workspace,
            &WorkspaceArea::setTickerOnScreen3);

    // The sources window's settings key of a layer opens the window that edits it.
    connect(m_sourcesWindow, &SourcesWindow::weatherSettingsRequested, this, &MainWindow::openLayerSettings);
    // A layer dragged to another place in the sources window's list.
    connect(m_sourcesWindow, &SourcesWindow::moveRequested, this, &MainWindow::moveSource);
    connect(m_sourcesWindow, &SourcesWindow::browserControlRequested, m_workspace,
            &WorkspaceArea::browserControlWindow);

    // The windows the control panel and the start-up made, under their entries' names;
    // the registered ones were made with their keys or are made with their sections.
    const std::pair<const char *, QWidget *> made[] = {
        {"newsroom", m_newsroomLink->newsroomWindow()},
        {"vcam", m_cameras->virtualCameraWindow()},
        {"gfx", m_graphics->gfxWindow()},
        {"intro", m_intros->introWindow()},
        {"live", m_liveWindow},
        {"ticker", m_graphics->tickerWindow()},
        {"logo", m_overlays->dialog()},
        {"console", m_console},
        {"control", m_controlWindow},
        {"sources", m_sourcesWindow},
        {"cg", m_graphics->cgWindow()},
        {"playout", m_playoutWindow},
    };
    // Each name is the key of an entry in the area, so a name changed in the table must change
    // there too.
    for (const auto &[name, window] : made)
        m_toolWindows->adopt(QLatin1String(name), window);
    // The tool windows as placeable sections, after the main window's own.
    m_toolWindows->forEachSection([this](const QString &name, const QString &title, QWidget *page) {
        m_workspace->addToolWindowSection(name, title, page);
    });
    // Comes after the loop so that the tool window sections have been added by the time the light
    // starts.
    m_workspace->startSectionsLight();
}

// Does nothing until the window exists. Call it once for a window: plain connects add up, so a
// second call would run each of these slots twice per signal.
void MainWindow::wireVirtualStudioWindow()
{
    if (!m_virtualStudioWindow)
        return;
    connect(m_virtualStudioWindow, &VirtualStudioWindow::shotShown, this, &MainWindow::selectStudioShotScene);
    connect(m_virtualStudioWindow, &VirtualStudioWindow::studio3DRequested, m_studio3DArea,
            &Studio3DArea::openStudio3DWindow);
    connect(m_virtualStudioWindow, &VirtualStudioWindow::keySettingsRequested, this,
            &MainWindow::openStudioKeySettings);
    // The main window is the receiver, so the link stays while the studio window is hidden. The
    // slot itself drops the frames nobody would see.
    connect(m_engine, &LiveEngine::previewFrameReady, this, &MainWindow::showStudioPreviewPicture);
}

void MainWindow::showStudioPreviewPicture(const QImage &picture)
{
    // Only a set already in the rundown, on Preview at the shot the window shows, gets the live picture.
    VirtualStudioWindow *studio = m_virtualStudioWindow;
    // Runs for every preview frame, so the cheap tests come first and no JSON is parsed while the
    // window is hidden or creating a set.
    if (!studio || !studio->isVisible() || studio->creating())
        return;
    const Scene *preview = m_sceneState->selectedScene();
    if (!preview || setNameOf(*preview) != studio->set().studio)
        return;
    // With the window on shot 3 and only a shot 1 layer in Preview, nothing matches and the window
    // keeps the picture it had.
    for (const Source &s : preview->sources)
        if (s.kind == int(SourceKind::VirtualStudio) && VirtualSet::fromJson(s.path).shot == studio->currentShot()) {
            studio->setPicture(picture);
            return;
        }
}

// Edits a presenter's key in the chroma key window without a stored layer. The camera and key go
// in as a temporary source, and the result comes back through keyEdited to the studio window.
void MainWindow::openStudioKeySettings(const QString &camera, const QString &key)
{
    // Made at the first request and reused after that. The connect sits inside this branch so that
    // an edit reaches the studio once, however often the window is opened. The studio window is
    // the parent and deletes it.
    if (!m_studioKeyWindow) {
        m_studioKeyWindow = new ChromaKeyWindow(m_hub, m_virtualStudioWindow);
        // The studio takes the edited key, switched on, for its set.
        connect(m_studioKeyWindow, &ChromaKeyWindow::keyEdited, m_virtualStudioWindow, &VirtualStudioWindow::setKey);
    }
    // This source belongs to no scene: path carries the camera and text the key. editKey() gets it
    // before the window is shown, so it opens on the right camera.
    Source presenter;
    presenter.kind = int(SourceKind::Camera);
    presenter.name = tr("Presenter");
    presenter.path = camera;
    presenter.text = key;
    m_studioKeyWindow->editKey(presenter);
    openToolWindow(m_studioKeyWindow);
}

// The index is a place in the selected scene's source list. It may be out of date by the time the
// signal arrives, so a missing scene or an index outside the list ends the call quietly.
void MainWindow::openLayerSettings(int index)
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    const Source &s = scene->sources.at(index);
    // A set layer is opened by its studio name and a weather layer by its id, because one set can
    // be spread over several scenes, a shot in each.
    if (s.kind == int(SourceKind::VirtualStudio))
        openVirtualStudioSet(VirtualSet::fromJson(s.path).studio);
    else if (s.kind == int(SourceKind::Studio3D))
        m_studio3DArea->openStudio3DWindow();
    else
        m_toolWindows->openWeatherSettings(s.id);
}

void MainWindow::setTickerOnScreen3(bool onScreen3)
{
    m_workspace->setTickerOnScreen3(onScreen3);
}

// The menu deletes itself when it closes, so the caller should pop it up and not keep the pointer.
// The main window is its parent and frees it if it is never shown.
QMenu *MainWindow::specialScenesMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("specialScenesMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Weather forecast..."), this, [this] {
        // Opens the first weather layer found in rundown order, and adds a scene only when there
        // is none. The last entry of the menu adds one regardless. An id of 0 means the scene has
        // no weather layer.
        for (const Scene &scene : m_sceneState->scenes())
            if (const qint64 id = ToolWindowsArea::weatherLayerOf(scene)) {
                m_toolWindows->openWeatherSettings(id);
                return;
            }
        addWeatherScene(QString());
    });
    menu->addAction(tr("Virtual studio..."), this, [this] { openVirtualStudio(0); });
    fill3DSceneMenu(menu->addMenu(tr("3D scene")));
    menu->addAction(tr("Zoom meeting..."), m_toolWindows, &ToolWindowsArea::openZoomWindow);
    menu->addAction(tr("Video call guest (JORV Pelmo)..."), this, [this] {
        // The preset needs a scene to go into. With none selected, one is added and its id is
        // passed to the reload before the preset is asked for.
        if (!m_sceneState->selectedScene()) {
            const qint64 id = m_database->addScene(tr("Video call"));
            // An id of 0 or less means the scene was not stored, so no preset is added.
            if (id <= 0)
                return;
            m_sceneState->reloadScenes(id);
        }
        m_content->addSourcePreset(QStringLiteral("videocall"));
    });
    menu->addSeparator();
    menu->addAction(tr("New weather scene..."), this, [this] { addWeatherScene(QString()); });
    return menu;
}

// Picks one window for the scene: weather first, then the virtual set, and otherwise the sources
// window. A row outside the rundown, such as -1, also ends at the sources window.
void MainWindow::openSceneSettings(int row)
{
    if (row >= 0 && row < m_sceneState->scenes().size()) {
        const Scene &scene = m_sceneState->scenes().at(row);
        if (const qint64 id = ToolWindowsArea::weatherLayerOf(scene)) {
            m_toolWindows->openWeatherSettings(id);
            return;
        }
        if (const QString studio = setNameOf(scene); !studio.isEmpty()) {
            openVirtualStudioSet(studio);
            return;
        }
    }
    m_sourcesWindow->showPage(0);
}

// A scene with both a weather layer and a set gets both entries, whereas openSceneSettings() stops
// at the weather. The lambdas keep copies of the id and the name, because the scene reference may
// be gone when an entry is chosen.
void MainWindow::addSceneSettingsEntries(QMenu *menu, const Scene &scene)
{
    if (const qint64 id = ToolWindowsArea::weatherLayerOf(scene))
        menu->addAction(tr("Weather settings..."), this, [this, id] { m_toolWindows->openWeatherSettings(id); });
    if (const QString studio = setNameOf(scene); !studio.isEmpty())
        menu->addAction(tr("Virtual studio settings..."), this, [this, studio] { openVirtualStudioSet(studio); });
}

// Opens the studio window on an existing set. The window is opened by scene id, so the name is
// first turned into the first scene that uses the set.
void MainWindow::openVirtualStudioSet(const QString &studio)
{
    if (studio.isEmpty())
        return;
    qint64 firstScene = 0;
    for (const Scene &scene : m_sceneState->scenes())
        if (setNameOf(scene) == studio) {
            firstScene = scene.id;
            break;
        }
    // This return must stay ahead of the call below: openVirtualStudio(0) would open a new default
    // set instead.
    if (firstScene == 0)
        return; // no scene uses that set
    VirtualStudioWindow *window = openVirtualStudio(firstScene);
    // Preview moves only if it is not on this set yet. If rows 2 and 5 both use the set and row 5
    // is selected, it stays selected; from a row without the set, the scene of the window's
    // current shot is selected.
    const Scene *preview = m_sceneState->selectedScene();
    if (!preview || setNameOf(*preview) != studio)
        selectStudioShotScene(studio, window->currentShot());
}

// Looks at every set layer of each scene, not just the first. If several rows carry the same set
// and shot, the topmost is selected; if none does, the selection stays as it was.
void MainWindow::selectStudioShotScene(const QString &studio, int shot)
{
    for (int row = 0; row < m_sceneState->scenes().size(); ++row)
        for (const Source &s : m_sceneState->scenes().at(row).sources) {
            if (s.kind != int(SourceKind::VirtualStudio))
                continue;
            const VirtualSet set = VirtualSet::fromJson(s.path);
            if (set.studio == studio && set.shot == shot) {
                m_sceneState->selectRow(row);
                return;
            }
        }
}
