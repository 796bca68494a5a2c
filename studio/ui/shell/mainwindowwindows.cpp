// The tool windows of the main window's later packages: the virtual camera
// and virtual studio reached from the keys, commands, control links and the
// sources window; the scenes the weather and meeting windows open from; the
// tool windows handed to the workspace as placeable sections.
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/database.h"
#include "studio/audience/donationswindow.h"
#include "studio/audience/socialchatwindow.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/introwindow.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/chromakeywindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/onair/isowindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputsarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

void MainWindow::buildToolWindowsArea()
{
    ToolWindowsArea::Host host;
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.programScene = [this] { return m_sceneState->programScene(); };
    host.putInPreview = [this](int row) { m_rundown->setCurrentRow(row); };
    host.putOnAir = [this](int row) { m_sceneState->cutToRow(row); };
    host.isLive = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    host.airTime = [this] { return m_onAir->liveTimerText(); };
    host.isRecording = [this] { return m_recordings->recordingWritten(); };
    host.studioLive = [this] {
        return m_onAir->broadcastRunning() || m_recordings->recording() || m_outputs->outputScreen();
    };
    host.isoWindowMade = [this](IsoWindow *window) { m_recordings->setIsoWindow(window); };
    host.isoItems = [this] { return m_recordings->isoItems(); };
    host.workspaceWindow = [this]() -> QWidget * { return m_workspace->workspaceWindow(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.dataHub = [this] { return m_workspace->dataHub(); };
    host.audienceHub = [this] { return m_audienceHub; };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.addWidgetToScene = [this](const QString &title, const QString &address) {
        m_content->addWidgetToScene(title, address);
    };
    // Through the effect packs window's hook, the one start every marketplace key uses.
    host.openMarketplace = [this](QString *why) {
        EffectPacksWindow *packs = m_content->effectPacksWindow();
        return packs->openMarketplace && packs->openMarketplace(why);
    };
    host.weatherSourceChanged = [this](qint64 sourceId, const QString &path) {
        m_sceneEdits->onWeatherSourceChanged(sourceId, path);
    };
    host.addMeetingWindowScene = [this](const QString &title) { m_guests->addZoomWindowScene(title); };
    host.addMeetingStreamScene = [this](int port, const QString &key) { m_guests->addZoomStreamScene(port, key); };
    m_toolWindows =
        new ToolWindowsArea({m_services.get(), m_database, m_audio, this, m_engine, m_hub}, std::move(host), this);
}

void MainWindow::wireToolWindows()
{
    // Control links and the studio commands reach the virtual camera through one signal.
    connect(m_macros, &MacrosArea::virtualCameraAction, m_cameras->virtualCameraWindow(), &VirtualCameraWindow::runAction);

    // The ticker's placement key moves its page between its window and Screen 3.
    connect(m_graphics->tickerWindow(), &TickerWindow::placementRequested, m_workspace,
            &WorkspaceArea::setTickerOnScreen3);

    connect(m_sourcesWindow, &SourcesWindow::browserControlRequested, m_workspace,
            &WorkspaceArea::browserControlWindow);

    // The chats that go with the broadcast connect as it starts and let go after it ends.
    connect(m_onAir, &OnAirArea::broadcastStarted, this, [this] {
        if (auto *chat = m_toolWindows->made<SocialChatWindow>(QStringLiteral("socialChat")))
            chat->connectWithBroadcast();
    });
    connect(m_onAir, &OnAirArea::broadcastEnded, this, [this] {
        if (auto *chat = m_toolWindows->made<SocialChatWindow>(QStringLiteral("socialChat")))
            chat->scheduleLetGo();
    });

    // The windows the control panel and the start-up made, under their entries' names;
    // the registered ones were made with their keys or are made with their sections.
    const std::pair<const char *, QWidget *> made[] = {
        {"newsroom", m_newsroomLink->newsroomWindow()},
        {"vcam", m_cameras->virtualCameraWindow()},
        {"gfx", m_graphics->gfxWindow()},
        {"intro", m_intros->introWindow()},
        {"live", m_onAir->liveWindow()},
        {"ticker", m_graphics->tickerWindow()},
        {"logo", m_overlays->dialog()},
        {"console", m_soundDesk->console()},
        {"control", m_macros->controlWindow()},
        {"sources", m_sourcesWindow},
        {"cg", m_graphics->cgWindow()},
        {"playout", m_playoutWindow},
        {"donations", m_donations},
    };
    for (const auto &[name, window] : made)
        m_toolWindows->adopt(QLatin1String(name), window);
    // The tool windows as placeable sections, after the main window's own.
    m_toolWindows->forEachSection([this](const QString &name, const QString &title, QWidget *page) {
        m_workspace->addToolWindowSection(name, title, page);
    });
    m_workspace->startSectionsLight();
}
