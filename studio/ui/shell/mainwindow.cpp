/*
 * Builds the studio's main window and joins its parts. The constructor goes through the context,
 * the engines, the areas, the splitters and monitors, then the settings, shortcuts and tool
 * windows, and starts the frame thread near its end; many steps use pointers set by earlier ones.
 * The areas reach each other through lambdas and signals connected here. Pictures go from the
 * engine to the monitors by signal, while an effects edit goes through the scene state to the
 * engine and then asks the settings area for a save.
 */
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/workspace/shutdownarea.h"

#include "common/logevent.h"
#include "common/panelkeys.h"
#include "common/windowplacement.h"
#include "platform/threadpriority.h"
#include "studio/app/database.h"
#include "studio/app/eventlog.h"
#include "studio/app/helpwindow.h"
#include "studio/app/studiooptions.h"
#include "studio/audience/donationswindow.h"
#include "studio/audio/audiocapture.h"
#include "studio/captions/captionhub.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/receiver.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/streamencoder.h"
#include "studio/graphics/titleswindow.h"
#include "studio/guests/pelmo.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/browserinput.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/receiverform.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenebuttonspanel.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/scenes/thumbnailstrip.h"
#include "studio/ui/scenes/transitionpicker.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/equalizerdialog.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/updatesarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {

constexpr int kAboutMessageMs = 12000;
constexpr int kStatusLinePadding = 6;
constexpr int kGuestPollMs = 500;
constexpr int kHandleWidth = 7;
constexpr int kAutoCorrectMs = 350; // the Auto button waits for a fresh Preview picture
// Window widths from which the header has room for each of its items.
constexpr int kWordmarkWidth = 2040;
constexpr int kStatusDetailWidth = 1860;
constexpr int kGaugesWidth = 1380;

QWidget *emptySection(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

QString MainWindow::versionText()
{
    return studioVersion();
}

// The database is used without a null check, so it must be given and must outlive the window; a
// null context is allowed.
MainWindow::MainWindow(Database *database, StudioContext *context, QWidget *parent)
    : QMainWindow(parent),
      m_database(database)
{
    // Both branches end in a shared pointer, so later code needs no special case. The empty
    // deleter keeps the window from deleting a context it was handed, which must therefore outlive
    // the holders of these pointers.
    if (context)
        m_services = std::shared_ptr<StudioContext>(context, [](StudioContext *) {}); // the start-up owns it
    else
        m_services = std::make_shared<StudioContext>();
    // The same object seen as const: the engines can read it but not change it through this
    // pointer, while the window can through m_services.
    m_context = m_services;

    setWindowTitle(QStringLiteral("JORV Tremola %1").arg(versionText()));
    resize(1280, 800);
    // A list, field or slider with the focus keeps its keys from the studio's commands, which reach
    // the studio from its own windows.
    routeKeysByFocus(this, {});
    // Before its parts are made: within a smaller screen's work area, the header gives way to that width.
    fitWindowToScreens(this, frameGeometry());
    EventLog::instance()->setFolder(QDir(m_database->folder()).filePath(QStringLiteral("logs")));
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("JORV Tremola %1 started.").arg(versionText()));

    // The engines, Qt children in this order; the scene sender has no parent.
    m_audio = new AudioCapture(this);
    // Each constructor takes engines made before it, the hub the audio capture and the live engine
    // both the hub and the encoder, so these lines cannot change places.
    m_hub = new CaptureHub(m_audio, m_context, this);
    m_hub->setBrowserFolder(QDir(m_database->folder()).filePath(QStringLiteral("browser")));
    m_mainEncoder = new StreamEncoder(m_audio, this);
    m_mainEncoder->setObjectName(QStringLiteral("mainEncoder"));
    m_mainEncoder->setContext(m_context);
    m_engine = new LiveEngine(m_hub, m_mainEncoder, this);
    m_engine->setContext(m_context);
    m_sceneSender = new SceneSender(m_hub);
    // Must come before the first use of an area: m_sceneState is dereferenced right below, and
    // makeSplitter() connects to m_settingsArea.
    buildAreas();

    m_sceneState->logInputMessages();

    m_relayoutTimer = new QTimer(this);
    // A resize while the timer is pending restarts it, so a burst of resizes ends in one pass over
    // the header with the final width instead of one pass per event.
    m_relayoutTimer->setSingleShot(true);
    m_relayoutTimer->setInterval(0);
    connect(m_relayoutTimer, &QTimer::timeout, this, [this] {
        // The header's items by name: the header builder makes them.
        const int w = width();
        const std::pair<const char *, int> items[] = {{"wordmark", kWordmarkWidth},
                                                      {"statusDetail", kStatusDetailWidth},
                                                      {"cpuGauge", kGaugesWidth},
                                                      {"gpuGauge", kGaugesWidth},
                                                      {"ramGauge", kGaugesWidth}};
        // At a width of 1500 the three gauges show, while the status detail (from 1860) and the
        // wordmark (from 2040) are hidden. The limit itself counts as wide enough, so the gauges
        // show at exactly 1380.
        for (const auto &[name, from] : items)
            for (QWidget *item : findChildren<QWidget *>(QString::fromLatin1(name)))
                item->setVisible(w >= from);
        // Comes after the visibility changes, so the header is fitted with the items that now
        // show.
        m_header->fitHeader();
    });

    m_bottom = makeSplitter(Qt::Horizontal, QStringLiteral("bottom4"));
    m_bankStrip = m_rundownArea->buildSceneBank(kThumbnailScenes);
    m_scenesPanel = buildScenesPanel();
    QWidget *mixer = buildMixerPanel();
    m_mixerContainer = new QWidget;
    m_mixerContainer->setObjectName(QStringLiteral("mixer"));
    auto *mixerLayout = new QVBoxLayout(m_mixerContainer);
    mixerLayout->setContentsMargins(0, 0, 0, 0);
    mixerLayout->setSpacing(0);
    m_mixerTopBar = new QWidget;
    auto *topBar = new QHBoxLayout(m_mixerTopBar);
    topBar->setContentsMargins(0, 0, 0, 0);
    topBar->setSpacing(0);
    topBar->addWidget(m_quickKeys->buildQuickKeyGrid(), 1);
    // A hidden widget takes no room in the layout, so the mixer fills the container until this bar
    // is shown.
    m_mixerTopBar->hide();
    mixerLayout->addWidget(m_mixerTopBar, 0);
    mixerLayout->addWidget(mixer, 1);

    m_bottom->addWidget(m_scenesPanel);
    m_bottom->addWidget(m_mixerContainer);
    buildToolWindowsArea();
    m_controlPanel = buildControlPanel();
    // The numbers are child positions in the order added. Extra width goes to the mixer, while the
    // scenes panel keeps its own.
    m_bottom->setStretchFactor(0, 0);
    m_bottom->setStretchFactor(1, 1);
    // The splitter treats these as proportions of the room it has: with 1000 pixels to share, the
    // scenes panel gets about 505 and the mixer 495, unless a least width forces more.
    m_bottom->setSizes({835, 819});

    // The hubs are made with the control panel, before the overlay.
    m_overlays->buildOverlays(findChild<CaptionHub *>(), m_audienceHub, m_onAir->liveWindow());
    m_captions = makeCaptionsArea();

    m_sourcesWindow = new SourcesWindow(this);
    m_sourcesWindow->setHub(m_hub);
    m_sourcesWindow->setDatabase(m_database);
    // The callbacks read the scene state, the settings and the sound desk at each call, so their
    // answers follow later changes. For a channel without a stored gain, value() gives a default
    // entry instead of failing.
    m_sourcesWindow->setProviders(
        [this] {
            // With scenes 1, 2 and 3 and scene 2 in Preview this gives 1 and 3; with nothing
            // selected it gives all three.
            QList<QPair<qint64, QString>> others;
            const Scene *preview = m_sceneState->selectedScene();
            for (const Scene &s : m_sceneState->scenes())
                if (!preview || s.id != preview->id)
                    others.append({s.id, s.name});
            return others;
        },
        [this] {
            // One entry while the microphone is switched on, otherwise an empty list. The first
            // string is a fixed id and stays untranslated; the second is the name in the user's
            // language.
            QList<QPair<QString, QString>> channels;
            if (m_settingsArea->settings().micOn)
                channels.append({QStringLiteral("microphone"), tr("Microphone")});
            return channels;
        },
        [this](const QString &channel) { return m_soundDesk->channelGains().value(channel).db; });
    {
        // An empty or damaged value parses to a null document, for which isArray() is false, so
        // the set stays empty. Array entries that are not strings are skipped.
        const QJsonDocument once =
            QJsonDocument::fromJson(m_database->setting(QStringLiteral("video/once"), QString()).toByteArray());
        QSet<QString> ids;
        if (once.isArray())
            for (const QJsonValue &v : once.array())
                if (v.isString())
                    ids.insert(v.toString());
        m_hub->setPlayOnceIds(ids);
    }
    // Connected after the stored ids are set, so restoring them does not write them straight back
    // to the database.
    connect(m_hub, &CaptureHub::videoLoopChanged, this, [this] {
        const QSet<QString> ids = m_hub->playOnceIds();
        // The local copy makes begin() and end() belong to one set. A QSet has no fixed order, so
        // the ids are sorted to store the same text for the same set.
        QStringList sorted(ids.begin(), ids.end());
        sorted.sort();
        m_database->setSetting(QStringLiteral("video/once"),
                               QString::fromUtf8(
                                   QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)));
    });
    // A key without an open page gives null, and the request is then dropped.
    connect(m_sourcesWindow, &SourcesWindow::browserReloadRequested, this, [this](const QString &key) {
        if (BrowserInput *page = m_hub->browserInput(key))
            page->reload();
    });
    // A subtitles layer's key opens the titles window on its subtitles page.
    connect(m_sourcesWindow, &SourcesWindow::subtitlesRequested, this, [this] {
        if (TitlesWindow *titles = m_graphics->titlesWindow()) {
            titles->showSubtitlesPage();
            openToolWindow(titles);
        }
    });
    connect(m_sourcesWindow, &SourcesWindow::browserResetRequested, this,
            [this](const QString &key, const QString &address) {
                m_hub->pageCommand(key, address);
            });

    m_effectsDialog = new EffectsDialog(this);
    // Clearing the flags turns the dialog from a window of its own into a plain child widget,
    // which can then be placed among the sources window's pages.
    m_effectsDialog->setWindowFlags(Qt::WindowFlags());
    m_sourcesWindow->addPages(m_effectsDialog);
    connect(m_effectsDialog, &EffectsDialog::effectsChanged, this, [this](const SceneEffects &effects) {
        // The current row serves as the index into the scenes. It is -1 when no row is selected,
        // and a row beyond the scene list is refused too, since the edit below would index outside
        // it.
        const int row = m_rundown->currentRow();
        if (row < 0 || row >= m_sceneState->scenes().size())
            return;
        m_sceneState->editScenes()[row].effects = effects;
        // Has to follow the edit, or the engine would be brought in line with the old effects.
        m_sceneState->syncEngineScenes();
        m_settingsArea->requestSave();
    });

    // Each click corrects from the picture Preview shows its own 350 ms later.
    connect(m_effectsDialog, &EffectsDialog::autoRequested, this, [this] {
        // The picture is read when the timer fires, not at the click. Clicks are not merged: two
        // clicks 100 ms apart correct at about 350 and 450 ms. The dialog is the timer's context,
        // so a pending call is dropped if the dialog is destroyed.
        QTimer::singleShot(kAutoCorrectMs, m_effectsDialog,
                           [this] { m_effectsDialog->autoCorrect(m_previewMonitor->image()); });
    });

    // From the outside in: m_sections puts the scene bank above m_work, m_work puts m_inner beside
    // the control panel, and m_inner stacks the monitors, the keys row and m_bottom.
    m_sections = makeSplitter(Qt::Vertical, QStringLiteral("sections5"));
    m_work = makeSplitter(Qt::Horizontal, QStringLiteral("work1"));
    m_inner = makeSplitter(Qt::Vertical, QStringLiteral("inner1"));
    m_sections->addWidget(m_bankStrip);
    m_monitors = buildMonitors();
    m_keysRows = m_sceneKeys->buildSceneKeysRow(makeSplitter(Qt::Horizontal, QStringLiteral("keysRow")),
                                                {m_mixerTopBar, m_mixerContainer, m_inner});
    m_inner->addWidget(m_monitors);
    m_inner->addWidget(m_keysRows);
    m_inner->addWidget(m_bottom);
    // Position 0 is the monitors, so extra height goes to them while the keys row and the lower
    // splitter keep theirs. Adding a widget in another order would move these factors to the wrong
    // section.
    m_inner->setStretchFactor(0, 1);
    m_inner->setStretchFactor(1, 0);
    m_inner->setStretchFactor(2, 0);
    m_inner->setSizes({350, 76, 367});
    m_work->addWidget(m_inner);
    m_work->addWidget(m_controlPanel);
    m_work->setStretchFactor(0, 1);
    m_work->setStretchFactor(1, 0);
    m_work->setSizes({1661, 240});
    m_sections->addWidget(m_work);
    m_sections->setStretchFactor(0, 0);
    m_sections->setStretchFactor(1, 1);
    m_sections->setSizes({127, 811});
    m_sections->installEventFilter(this);
    // The list takes the pointers as they are now, so each section has to be built above this
    // call; one set later would be registered as null.
    m_workspace->registerSections({m_bankStrip, m_monitors, m_keysRows, m_scenesPanel, m_mixerContainer, m_controlPanel,
                                   m_sceneKeys->sceneKeysPanel(), m_programMonitor, m_previewMonitor, m_sections,
                                   m_work, m_inner, m_bottom, m_sceneKeys->keysRowDivider()});

    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_header->build(), 0);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(6, 6, 6, 4);
    inner->setSpacing(4);
    inner->addWidget(m_updates->buildBanner(), 0);
    inner->addWidget(m_sections, 1);
    outer->addLayout(inner, 1);
    setCentralWidget(central);
    setMinimumSize(kMinimumSize);
    setAcceptDrops(true);
    // Shown only while it says something, always at one height; its room
    // stays kept while it is silent, so no key moves under the pointer.
    statusBar()->setSizeGripEnabled(false);
    // The fixed height also gives keepStatusRoom() a usable height() while the bar is hidden and
    // no layout sizes it.
    statusBar()->setFixedHeight(statusBar()->fontMetrics().height() + kStatusLinePadding);
    const auto keepStatusRoom = [this, inner](bool shown) {
        // With a bar 24 pixels high, the bottom margin is 28 while it is hidden and 4 while it
        // shows. The sum stays the same, so the sections above keep their height.
        inner->setContentsMargins(6, 6, 6, 4 + (shown ? 0 : statusBar()->height()));
        statusBar()->setVisible(shown);
    };
    // Called once by hand because messageChanged comes only with a change of text, and there has
    // been none yet.
    keepStatusRoom(false);
    connect(statusBar(), &QStatusBar::messageChanged, this,
            [keepStatusRoom](const QString &text) { keepStatusRoom(!text.isEmpty()); });
    // The about line waits for an empty line: a message of the first moments
    // (an input that did not open) stays to be read.
    QTimer::singleShot(kAboutLineMs, this, [this] {
        // Looked at once: if another message stands at this moment, the about line is skipped and
        // not tried again.
        if (statusBar()->currentMessage().isEmpty())
            showStatus(tr("JORV Tremola %1: live production studio.").arg(versionText()), kAboutMessageMs);
    });

    m_programMonitor->setLabel(tr("PROGRAM"), QColor(232, 32, 46));
    m_previewMonitor->setLabel(tr("PREVIEW"), QColor(20, 200, 90));
    // Needs both monitors and the sources window, whose own monitor receives the Preview frames
    // too, so it cannot move above their creation.
    wireEngine();
    m_sceneEdits->wire({m_rundown, m_sourcesWindow, m_effectsDialog, m_previewMonitor, m_programMonitor});
    connect(m_programMonitor, &PreviewWidget::itemMoved, m_overlays, &OverlaysArea::moveOverlaySource);
    // Both the main Preview monitor and the one in the sources window mark the chosen source, so
    // the selection has to be set on each.
    connect(m_sourcesWindow, &SourcesWindow::sourceSelected, this, [this](int index) {
        m_previewMonitor->setSelected(index);
        m_sourcesWindow->monitor()->setSelected(index);
    });

    // Without this policy the monitor would not emit customContextMenuRequested. The signal gives
    // the point in the monitor's own coordinates, hence the mapping to the screen for the menu.
    m_programMonitor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_programMonitor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_commandMenu->popup(m_programMonitor->mapToGlobal(at)); });
    m_soundDesk->makeWindows(this);
    m_donations = new DonationsWindow(m_database, m_audienceHub, m_graphics->gfxWindow(), this);
    m_donations->setClock(m_context->sharedClock());
    // Without a GFX window no desk is set. The lambdas hold the bare pointer and do not own the
    // window, so it has to exist whenever the donations window calls them.
    if (GfxWindow *gfx = m_graphics->gfxWindow()) {
        DonationsWindow::GfxDesk desk;
        desk.takeItemWithTexts = [gfx](int type, const QString &a, const QString &b, const QString &c) {
            gfx->takeItemWithTexts(type, a, b, c);
        };
        desk.takeItem = [gfx](int type) { gfx->takeItem(type); };
        desk.takeOff = [gfx](int section) { gfx->takeOff(section); };
        desk.openType = [this, gfx](int type) {
            gfx->selectType(type);
            openToolWindow(gfx);
        };
        desk.isOnAir = [gfx](int section) { return gfx->isOnAir(section); };
        desk.onAirType = [gfx](int section) { return gfx->onAirItem(section).type; };
        desk.stayMs = [gfx](int type) {
            // A type without a stored item uses the length from its defaults, so storedItem() is
            // asked only for types that are in the list.
            return gfx->items().contains(type) ? gfx->storedItem(type).durationMs : GfxItem::defaults(type).durationMs;
        };
        m_donations->setGfxDesk(desk);
    }
    // The goal passed in is not used here; its arrival just has the compositor tables published
    // again.
    m_donations->setGoalPublisher([this](const DonationGoal &) { m_sceneState->publishCompositorTables(); });
    m_workspace->buildWorkspace(m_newsroomLink->newsroom());
    m_soundDesk->wire({m_sourcesWindow, findChild<QPushButton *>(QStringLiteral("aiAudioKey"))});
    m_audioInputs->wire(m_macros->controlWindow(), this);
    connect(m_engine, &LiveEngine::introStateChanged, m_intros, &IntrosArea::onIntroStateChanged);
    // After the settings are loaded: the inputs, the microphone, the headphones and the buses.
    QTimer::singleShot(0, this, [this] {
        // The zero timer fires once control is back in the event loop, hence after the settings
        // are loaded further down, although it is posted earlier. A direct call here would run
        // before that load.
        m_audioInputs->openStored();
        m_soundDesk->openOutputs();
    });
    m_content->wireSourcesWindow(m_sourcesWindow);
    wireSoundDesk();

    auto *guestPoll = new QTimer(this);
    connect(guestPoll, &QTimer::timeout, m_guests, &GuestsArea::refreshGuestState);
    guestPoll->start(kGuestPollMs);
    m_header->startSampling();

    m_settingsArea->load();
    buildShortcuts(); // after the settings: the user's keys
    m_macros->build(); // after the command keys: macro keys skip them
    bindToolWindowCommands();
    m_toolWindows->wireLamps(m_controlPanel);
    if (const QWidget *header = m_header->widget()) {
        // The command shortcuts are read here and for the camera windows below, both after
        // buildShortcuts(), so the user's own keys are the ones handed on.
        m_restart->wireSettingsKeys(header, m_shortcuts->commandShortcut(QStringLiteral("settings")));
        m_outputs->wireOutputKeys(header, m_header);
        // The help window's "What's new" shows every note at once.
        if (auto *help = findChild<HelpWindow *>())
            connect(help, &HelpWindow::whatsNewRequested, this, [this] { m_updates->showWhatsNew(false); });
    }
    // A new receiver's port is probed against the receivers of every scene.
    m_sourcesWindow->setReceiverPorts(
        [this](qint64 except) { return receiver::listenerPorts(m_sceneState->scenes(), except); });
    m_sourcesWindow->receiverForm()->setClock(m_context->sharedClock());
    m_cameras->buildWindows(m_shortcuts->commandShortcuts());
    wireToolWindows();
    restoreLayout();
    m_overlays->startOffAir();
    m_overlays->showOverlayList(-1);
    m_overlays->rebuildOverlay();

    m_sceneState->reloadScenes();
    m_settingsArea->learnState();
    // Asks for a first header pass by hand, so the header suits the window's width even if the
    // sections get no further resize event.
    m_relayoutTimer->start();

    // Multiplying before dividing keeps the 16:9 ratio in whole numbers: 1080 gives 17280 / 9 =
    // 1920 and 720 gives 1280. A height that does not divide evenly is rounded down, so 480 gives
    // 853.
    const QSize canvas(m_settingsArea->settings().height * 16 / 9, m_settingsArea->settings().height);
    // The engine and the scene sender get the same size and rate, both before the frame thread
    // starts.
    m_engine->setCanvas(canvas, m_settingsArea->settings().fps);
    m_sceneSender->setFormat(canvas, m_settingsArea->settings().fps);
    // Qt's thread priority does nothing under the normal Linux scheduler,
    // so the frame thread lowers its own nice value; a refusal (no right to
    // raise priority) is logged once per process and the studio runs on.
    connect(
        m_engine, &QThread::started, m_engine,
        [] {
            // exchange() returns the previous value, so just the first refusal finds false and is
            // logged. It is reached only after a failure, so a success leaves the flag alone.
            static std::atomic<bool> refusalLogged{false};
            QString why;
            if (!platform::setCurrentThreadNice(kEngineNice, &why) && !refusalLogged.exchange(true))
                logEvent(LogLevel::Warning, QStringLiteral("studio"),
                         QStringLiteral("The frame thread runs at normal priority: %1").arg(why));
        },
        Qt::DirectConnection);
    // From here on the frame thread runs beside the rest of the constructor, so the connections,
    // the canvas and the priority step above must already be in place.
    m_engine->start(QThread::HighPriority);
    m_shutdown->note(QStringLiteral("engine thread started"));
    // Switched on as by hand, so the slots get their scenes now, not at the next scene change.
    if (m_database->setting(QStringLiteral("jorv3d/sendScenes"), false).toBool())
        m_outputs->setSendScenes(true);
}

// Called once from the constructor, before the engine starts. The frame connections are automatic
// ones, so a frame emitted in the engine's thread is delivered to the widgets in theirs.
void MainWindow::wireEngine()
{
    // The engine hands out at most one picture per monitor (its busy flags);
    // the monitor clears the flag once painted, so the engine never waits.
    m_previewMonitor->setBusyFlag(&m_engine->previewBusy);
    m_programMonitor->setBusyFlag(&m_engine->programBusy);
    // takeFrame() goes with the busy flags set above. The sources window's monitor shows the same
    // Preview frames through setImage() and is given no flag here, so one monitor alone answers
    // for previewBusy.
    connect(m_engine, &LiveEngine::previewFrameReady, m_previewMonitor, &PreviewWidget::takeFrame);
    connect(m_engine, &LiveEngine::previewFrameReady, m_sourcesWindow->monitor(), &PreviewWidget::setImage);
    connect(m_engine, &LiveEngine::programFrameReady, m_programMonitor, &PreviewWidget::takeFrame);
    // The remote's pictures are kept only while a device is connected.
    connect(m_engine, &LiveEngine::programFrameReady, this,
            [this](const QImage &frame) { m_remote->keepRemotePicture(0, frame); });
    // Index 1 stands for Preview and 0, in the connection above, for Program; exchanging them
    // would exchange the two pictures on the remote.
    connect(m_engine, &LiveEngine::previewFrameReady, this,
            [this](const QImage &frame) { m_remote->keepRemotePicture(1, frame); });
    connect(m_engine, &LiveEngine::transitionFinished, this,
            [this](bool completed) { m_sceneState->endTake(completed); });

    // The local pointer lets the handlers capture the audio engine without the window. They are
    // stored in a shared instance, so the audio engine must be alive whenever they are called.
    AudioCapture *audio = m_audio;
    Pelmo::instance().setHandlers({[audio](const QString &name) { return audio->openNamedMix(name); },
                                   [audio](int key, float *out, int frames) { audio->readMix(key, out, frames); },
                                   [audio](int key) { audio->closeMix(key); }});
    m_engine->setProgramHook([](const QImage &picture) { Pelmo::sendReturnPicture(picture); });
    // The server starts on demand: a guest source opening, a link asked for, the consent changing.
    Pelmo::setFolder(QDir(m_database->folder()).filePath(QStringLiteral("pelmo")));
    // A static setting, so it holds for every hub in the process. It follows setFolder(), so the
    // folder is already known when a guest source first starts the server.
    CaptureHub::setGuestLink({[](QString *error) { return Pelmo::start(error); },
                              [](int slot, NetworkInput::Handlers h) -> std::shared_ptr<void> {
                                  // The handlers are moved on rather than copied. The returned
                                  // handle hides its type, so its holder can keep it or let it go
                                  // but not look inside.
                                  return Pelmo::attach(slot, std::move(h));
                              }});
    // The signal comes as the main event loop is ending, while the application object still
    // exists, so stop() need not wait for static destruction.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { Pelmo::stop(); });
}

// The new splitter has no parent, so the caller must put it into a layout or another splitter.
// m_settingsArea must exist by now, and the name should be unique because splitter() returns the
// first match.
QSplitter *MainWindow::makeSplitter(Qt::Orientation orientation, const QString &name)
{
    auto *s = new QSplitter(orientation);
    s->setObjectName(name);
    s->setHandleWidth(kHandleWidth);
    // A section can then be dragged down to its least size but not to nothing.
    s->setChildrenCollapsible(false);
    // The signal comes from moving a handle and not from setSizes(), so the starting sizes set in
    // the constructor ask for no save.
    connect(s, &QSplitter::splitterMoved, m_settingsArea, &SettingsArea::requestSave);
    m_splitters.append(s);
    return s;
}

// Compares the whole name, case included: "bottom4" finds the lower splitter, "bottom" gives null,
// so the caller has to check the result.
QSplitter *MainWindow::splitter(const QString &name) const
{
    for (QSplitter *s : m_splitters)
        if (s->objectName() == name)
            return s;
    return nullptr;
}

// The text change emits messageChanged, which shows the bar; when the time runs out the text
// empties and the bar hides again. With 0 ms the message stays until it is cleared or replaced.
void MainWindow::showStatus(const QString &text, int ms)
{
    statusBar()->showMessage(text, ms);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Starts the timer instead of changing the header here, so no widget is shown or hidden in the
    // middle of a resize.
    if (watched == m_sections && event->type() == QEvent::Resize)
        m_relayoutTimer->start();
    // The event is only watched: the base class decides the result, so the splitter still handles
    // its own resize.
    return QMainWindow::eventFilter(watched, event);
}
