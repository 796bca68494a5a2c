// The tool windows of the main window's later packages: the virtual camera
// and virtual studio reached from the keys, commands, control links and the
// sources window; the scenes the weather and meeting windows open from; the
// tool windows as placeable sections and the ticker on Screen 3; and the
// light of the Parts key while a part is hidden.
#include "studio/ui/mainwindow.h"
#include "studio/ui/guestsarea.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/camerasarea.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/rundownarea.h"
#include "studio/ui/scenekeysarea.h"
#include "studio/ui/virtualstudioarea.h"

#include "common/look.h"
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
#include "studio/ui/extrascreenwindow.h"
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
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kSectionsLightMs = 500;
constexpr int kMeetingWindowMessageMs = 8000;

} // namespace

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
    host.isRecording = [this] { return m_recordings->recording(); };
    host.isoWindowMade = [this](IsoWindow *window) { m_recordings->setIsoWindow(window); };
    host.isoItems = [this] { return m_recordings->isoItems(); };
    host.workspaceWindow = [this]() -> QWidget * { return m_workspace->workspaceWindow(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.dataHub = [this] { return m_dataHub; };
    host.audienceHub = [this] { return m_audienceHub; };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    // Through the effect packs window's hook, the one start every marketplace key uses.
    host.openMarketplace = [this](QString *why) {
        EffectPacksWindow *packs = m_content->effectPacksWindow();
        return packs->openMarketplace && packs->openMarketplace(why);
    };
    host.weatherSourceChanged = [this](qint64 sourceId, const QString &path) {
        m_sceneEdits->onWeatherSourceChanged(sourceId, path);
    };
    host.addMeetingWindowScene = [this](const QString &title) { addZoomWindowScene(title); };
    host.addMeetingStreamScene = [this](int port, const QString &key) { m_guests->addZoomStreamScene(port, key); };
    m_toolWindows =
        new ToolWindowsArea({m_services.get(), m_database, m_audio, this, m_engine, m_hub}, std::move(host), this);
}

void MainWindow::wireToolWindows()
{
    // Control links and the studio commands reach the virtual camera through one signal.
    connect(m_macros, &MacrosArea::virtualCameraAction, m_cameras->virtualCameraWindow(), &VirtualCameraWindow::runAction);

    // The ticker's placement key moves its page between its window and Screen 3.
    connect(m_graphics->tickerWindow(), &TickerWindow::placementRequested, this, &MainWindow::setTickerOnScreen3);

    connect(m_sourcesWindow, &SourcesWindow::browserControlRequested, this, &MainWindow::browserControlWindow);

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
    for (const auto &[name, window] : made)
        m_toolWindows->adopt(QLatin1String(name), window);
    registerToolWindowSections();

    m_sectionsLightTimer = new QTimer(this);
    m_sectionsLightTimer->setInterval(kSectionsLightMs);
    connect(m_sectionsLightTimer, &QTimer::timeout, this, &MainWindow::refreshSectionsLight);
    m_sectionsLightTimer->start();
}

void MainWindow::registerToolWindowSections()
{
    QWidget *tickerPage = m_toolWindows->sectionPage(QStringLiteral("ticker"));
    for (const ToolWindowInfo *info : ToolWindows::all()) {
        QWidget *widget =
            info->section && m_toolWindows->window(info->name) ? m_toolWindows->sectionPage(info->name) : nullptr;
        if (!widget)
            continue;
        m_workspace->addSection(info->name, info->displayTitle(), widget,
                                widget == tickerPage && m_tickerOnScreen3 ? WorkspaceArea::SectionPlace::Screen3
                                                                          : WorkspaceArea::SectionPlace::Home);
        m_toolWindowFlags.insert(widget, widget->windowFlags());
    }
}

QWidget *MainWindow::sectionWidget(const QString &name) const
{
    for (const WorkspaceArea::Section &s : m_workspace->sections())
        if (s.name == name)
            return s.widget;
    return nullptr;
}

void MainWindow::openSection(const QString &name)
{
    if (name == QLatin1String("ticker")) {
        showTickerWindow();
        return;
    }
    if (m_workspace->sectionPlace(name) == WorkspaceArea::SectionPlace::Screen3)
        m_workspace->placeSection(name, WorkspaceArea::SectionPlace::Screen3, true);
    else
        openToolWindow(sectionWidget(name));
}

void MainWindow::addZoomWindowScene(const QString &title)
{
    if (title.isEmpty())
        return;
    const qint64 sceneId = m_database->addScene(tr("Zoom meeting"));
    if (sceneId <= 0) {
        showStatus(tr("The meeting's scene could not be made."), kMeetingWindowMessageMs);
        return;
    }
    Source window;
    window.kind = int(SourceKind::ProgramWindow);
    window.name = tr("Zoom window");
    window.path = title; // the window capture finds its window by the title in the path
    m_database->addSource(sceneId, window);
    m_sceneState->reloadScenes(sceneId);
    m_sceneState->refreshInputs();
    showStatus(tr("The Zoom window is a scene in the rundown."), kMeetingWindowMessageMs);
}

void MainWindow::showTickerWindow()
{
    if (!m_graphics->tickerWindow())
        return;
    ExtraScreenWindow *screen = m_workspace->screen3();
    if (!m_tickerOnScreen3 || !screen) {
        openToolWindow(m_graphics->tickerWindow());
        return;
    }
    screen->showPage(m_graphics->tickerWindow()->panel());
    m_workspace->showScreen3();
}

void MainWindow::setTickerOnScreen3(bool onScreen3)
{
    ExtraScreenWindow *screen = m_workspace->screen3();
    if (!m_graphics->tickerWindow() || !screen || onScreen3 == m_tickerOnScreen3)
        return;
    m_tickerOnScreen3 = onScreen3;
    if (WorkspaceArea::Section *section = m_workspace->findSection(QStringLiteral("ticker")))
        section->place = onScreen3 ? WorkspaceArea::SectionPlace::Screen3 : WorkspaceArea::SectionPlace::Home;
    m_graphics->tickerWindow()->showPlacement(onScreen3);
    QWidget *page = m_graphics->tickerWindow()->panel();
    if (onScreen3) {
        m_graphics->tickerWindow()->hide();
        screen->addPage(page, tr("Ticker"));
        page->show();
    } else {
        screen->removePage(page);
        m_graphics->tickerWindow()->takePageBack();
    }
    if (m_workspace->quietPlacement())
        return;
    m_workspace->saveSectionPlaces();
    showTickerWindow();
}

QWidget *MainWindow::screen3PageOf(const QWidget *window, QString *title) const
{
    if (m_graphics->tickerWindow() && window == m_graphics->tickerWindow()) {
        *title = tr("Ticker");
        return m_tickerOnScreen3 ? m_graphics->tickerWindow()->panel() : nullptr;
    }
    const WorkspaceArea::Section *section = m_workspace->findSectionByWidget(window);
    if (!section || section->place != WorkspaceArea::SectionPlace::Screen3)
        return nullptr;
    *title = section->title;
    return section->widget;
}

bool MainWindow::isSectionShown(QWidget *section) const
{
    if (!section)
        return true;
    const WorkspaceArea::Section *placed = m_workspace->findSectionByWidget(section);
    if (placed && placed->place == WorkspaceArea::SectionPlace::Screen3)
        return m_workspace->screen3() && m_workspace->screen3()->isVisible();
    // In its frame window it shows only while the frame does.
    if (placed && placed->place == WorkspaceArea::SectionPlace::Frame)
        return placed->frame && placed->frame->isVisible() && !placed->frame->isMinimized();
    return !section->isHidden() || (section == m_keysRows && m_sceneKeys->rundownRisen());
}

void MainWindow::refreshSectionsLight()
{
    bool hidden = m_sceneKeys->sceneRowsPage() > 0;
    for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
        hidden = hidden || !isSectionShown(section);
    auto *parts = findChild<QPushButton *>(QStringLiteral("partsButton"));
    if (!parts || parts->property("lit").toBool() == hidden)
        return;
    setLit(parts, hidden);
    parts->setToolTip(hidden ? tr("Some part of the main window is hidden. Open to bring it back.")
                             : tr("Show or hide the parts of the main window: scene pictures, scene keys, scene "
                                  "list, audio mixer"));
}
