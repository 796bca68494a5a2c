/*
 * Builds the System card with its grid of keys and the windows behind them, builds the row with
 * the Preview and Program monitors, and decides where a tool window appears. Building the card is
 * order-dependent: windows are made next to their keys, later ones take pointers to earlier ones,
 * and several are handed to the areas that drive them. Many keys end in openToolWindow(), which
 * may bring forward the workspace window or Screen 3 instead of the window asked for. The sound
 * desk's master level is passed on to both the Program monitor and the strip under the keys.
 */
#include "studio/ui/shell/mainwindow.h"

#include "common/toolwindow.h"
#include "studio/captions/captionhub.h"
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/automation/unattendedarea.h"
#include "studio/ui/graphics/captionsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/monitoringarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/transitionsarea.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/control/custompanels.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/statswindow.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/introwindow.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/newsroom/newsroom.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/onair/isowindow.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/widgets/airinfowidget.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/wholetextkey.h"
#include "studio/ui/workspace/extrascreenwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QDialog>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// A tool window that lies this far inside no screen is pulled back.
constexpr int kOnScreen3MessageMs = 8000;
// A station's line stays in the status for 20 seconds; the lit Stations key outlasts it and
// reminds the operator until it is pressed.
constexpr int kStationLineMs = 20000;
// An index into the control window's pages, so it has to follow any change in their order there.
constexpr int kRemoteControlPage = 4;
// Rows of the control panel's own keys that registered keys come before.
constexpr int kIntroRow = 6;
// These rows repeat the literal rows given to key() below, such as 7 for GFX and 9 for CG and
// Playout. Move a key and its constant together, or the registered keys are made out of turn.
constexpr int kGfxRow = 7;
constexpr int kCgRow = 9;
constexpr int kRecordRow = 12;
constexpr int kAiAudioRow = 17;

} // namespace

// Meant to run once, since each call would make another set of windows. The areas it uses without
// a check, such as the workspace, macros and header, must exist before. It fills the grid first,
// then evens out the sizes of all the keys, and last puts the grid into a scroll area, whose width
// depends on the finished keys.
QWidget *MainWindow::buildControlPanel()
{
    QBoxLayout *cardLayout = nullptr;
    QFrame *card = makeCard(tr("System"), &cardLayout);
    card->setObjectName(QStringLiteral("control"));
    card->setMinimumWidth(216);
    auto *grid = new QGridLayout;
    grid->setSpacing(3);

    // Rows 0 to 3 are filled in order, the rest have their own cells.
    auto key = [&](const QString &text, const char *name, const QString &tip, int row, int column, int span,
                   const std::function<void()> &click) {
        auto *b = new QPushButton(text, card);
        // The name is what other code finds a key by: wireSoundDesk() looks for "directorOnOff".
        if (name)
            b->setObjectName(QString::fromLatin1(name));
        if (!tip.isEmpty())
            b->setToolTip(tip);
        b->setFixedHeight(34);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // An empty click leaves the key unconnected, for keys whose handler needs the key itself
        // or is connected elsewhere.
        if (click)
            connect(b, &QPushButton::clicked, this, click);
        // A negative row means the next free cell of two columns, worked out from the number of
        // items so far: with 5 items the key goes to row 2, column 1. This holds only while the
        // cells are filled without gaps or spans.
        if (row < 0) {
            const int n = grid->count();
            row = n / 2;
            column = n % 2;
        }
        grid->addWidget(b, row, column, 1, span);
        return b;
    };
    auto inOrder = [&](const QString &text, const QString &tip, const std::function<void()> &click) {
        return key(text, nullptr, tip, -1, 0, 1, click);
    };
    // The pointer is kept in the click handler, so this suits windows that live as long as the
    // panel; others are looked up at the press.
    auto opens = [this](QWidget *window) { return [this, window] { openToolWindow(window); }; };
    // The registered windows' keys, each in its own cell; each window is
    // made with its key. The keys before a row come where the panel's own
    // keys of that row are made, so keys and windows keep the order of the
    // cells (the captions and audience beside the hubs they use).
    const auto registeredKeys = [&](int beforeRow) {
        // The callback refers to this method's local variables, so it must be run during
        // placeKeys() and not be stored. Calls are made with a rising row limit.
        m_toolWindows->placeKeys(beforeRow, [&](const ToolWindowKey &k, const std::function<void()> &press) {
            key(toolWindowText(k.text), k.objectName, toolWindowText(k.tip), k.row, k.column, k.span, press);
        });
    };

    inOrder(tr("Settings"), QString(), [this] { m_restart->openSettings(); });
    // A tool button, because its menu has to open on a plain click; key() makes push buttons only,
    // so the size is repeated here.
    auto *workspace = new QToolButton(card);
    workspace->setText(tr("Workspace"));
    workspace->setToolTip(tr("Saved layouts, and which panels are shown"));
    workspace->setPopupMode(QToolButton::InstantPopup);
    auto *layoutMenu = new QMenu(workspace);
    m_workspace->setLayoutMenu(layoutMenu);
    workspace->setMenu(layoutMenu);
    workspace->setFixedHeight(34);
    workspace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Placed by hand, yet it counts as the grid's second item, so the next key in order, Logo,
    // lands in row 1, column 0.
    grid->addWidget(workspace, 0, 1);
    // The save button sits in the card's title bar; without a widget of that name the panel is
    // built without it.
    if (auto *title = card->findChild<QWidget *>(QStringLiteral("cardTitle"))) {
        auto *save = new QToolButton(title);
        save->setObjectName(QStringLiteral("saveStandard"));
        save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        save->setFixedSize(26, 18);
        save->setIconSize(QSize(14, 14));
        save->setStyleSheet(QStringLiteral("padding: 0px;"));
        save->setToolTip(tr("Save this window as Standard"));
        connect(save, &QToolButton::clicked, this, [this, save] { m_workspace->saveStandardFromButton(save); });
        // The layout is set on the title widget itself, which can hold just one. The stretch
        // pushes the button to the right edge.
        auto *row = new QHBoxLayout(title);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(save);
    }

    // The overlays window is made after these keys: it is looked up when pressed.
    inOrder(tr("Logo"), tr("What stays on top of the broadcast, whichever scene is on air"),
            [this] { openToolWindow(m_overlays->dialog()); });
    // Made here beside its key, but handed to the graphics area only further down, together with
    // the CG and titles windows.
    auto *ticker = new TickerWindow(this);
    QPushButton *tickerKey = inOrder(tr("Ticker"), tr("The running text over the broadcast, whichever scene is on air"),
                                     [this] { m_workspace->showTickerWindow(); });
    tickerKey->setObjectName(QStringLiteral("tickerKey"));
    inOrder(tr("Audio Console"),
            tr("The full studio desk: every channel's trim, gate, EQ, dynamics and pan, and the master section"),
            [this] {
                // The console opens on the master channel from this key, whichever channel was
                // shown last.
                m_soundDesk->console()->openChannel(QStringLiteral("master"));
                openToolWindow(m_soundDesk->console()); // wherever the console stands
            });
    for (int number : {2, 3}) {
        // Made without a parent, so the main window does not delete it through Qt. The shutdown
        // callbacks have the workspace delete the extra screens.
        auto *screen = new ExtraScreenWindow(number);
        if (number == 2)
            screen->setContent(m_workspace->buildSceneGrid());
        else
            m_workspace->wireScreen3(screen);
        QPushButton *b =
            inOrder(tr("Screen %1").arg(number), tr("Open a separate window that can be moved to another monitor"), {});
        // The checked state stands for the screen being open, and soundDeskHost() reads it to know
        // whether the scene grid needs levels.
        b->setCheckable(true);
        m_workspace->addExtraScreen(screen, b);
        connect(b, &QPushButton::toggled, this, [this, screen](bool on) {
            if (on)
                m_workspace->showExtraScreen(screen);
            else
                screen->hide();
            // Done on opening and on closing alike, since both change what the grid and the inputs
            // have to serve and what is to be saved.
            m_sceneState->updateGridScenes();
            m_sceneState->refreshInputs();
            m_settingsArea->requestSave();
        });
        // Closing the screen by its own frame unchecks the key, which runs the hiding branch above
        // with its follow-ups. If the key is already unchecked nothing is emitted, so the two do
        // not chase each other.
        connect(screen, &ExtraScreenWindow::closed, b, [b] { b->setChecked(false); });
    }
    // No click is passed because the handler needs the key's own position, known only once the key
    // is returned. The menu opens at the key's lower left corner.
    QPushButton *videoCall =
        inOrder(tr("Pelmo"), tr("JORV Pelmo System: video call guests, joining from a link in a browser"), {});
    // The guest menu runs just below the key.
    connect(videoCall, &QPushButton::clicked, this,
            [this, videoCall] { m_guests->guestMenu()->exec(videoCall->mapToGlobal(QPoint(0, videoCall->height()))); });
    // Made this early because the timecode source below and the stations window further down both
    // need it.
    ControlWindow *control = m_macros->makeControlWindow();
    followScenesInControl(); // the scenes loaded before the window was made
    m_remote->connectServer(control->remoteServer());
    // A folder set before the panel is built is kept.
    if (m_services->nmosFolder.isEmpty())
        m_services->nmosFolder = ControlWindow::nmosFolder(m_database);
    // Recordings without a timecode of their own ask the studio's source.
    if (!m_services->timecodeProvider) // a test or the start-up may have set its own source
        m_services->timecodeProvider = [control = QPointer<ControlWindow>(control)](int fps) {
            // The services may hold this source longer than the control window lives. The guarded
            // pointer turns null when the window is deleted, and the answer is then an empty text.
            return control ? control->timecodeText(fps) : QString();
        };
    // Sits in row 22 although it is made now: a key with its own cell does not depend on the order
    // of making. From here on the item count no longer tells the next free cell, so no key in
    // order may follow.
    key(tr("Control"), nullptr, tr("MIDI controllers, PTZ cameras, tally lights and audio inputs"), 22, 0, 2,
        [this, control] {
            // Goes back to the first page, since the Stations window may have left the control
            // window on another one.
            control->showPage(0);
            openToolWindow(control);
        });

    m_onAir->makeLiveWindow(this);
    m_outputs->makeOutputWindow(m_database, this);

    // Places the registered keys of the rows above 6 now, before the panel's own keys of row 6 are
    // made.
    registeredKeys(kIntroRow);
    auto *intro = new IntroWindow(m_database, this);
    QPushButton *introKey = key(tr("Intro / Outro"), nullptr,
                                tr("Openings and closings of the show: make them, and play them on air. "
                                   "Right-click to play one at once."),
                                6, 0, 1, opens(intro));
    m_intros->attachWindow(intro, introKey);
    // Qt emits the context menu signal only under this policy. The point arrives in the key's own
    // coordinates and is turned into screen coordinates below.
    introKey->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(introKey, &QWidget::customContextMenuRequested, this,
            [this, introKey](const QPoint &at) { m_intros->showIntroMenu(introKey->mapToGlobal(at)); });
    connect(m_intros, &IntrosArea::introWindowRequested, intro, [this, intro] { openToolWindow(intro); });
    auto *titles = new TitlesWindow(this);
    QPushButton *titlesKey =
        key(tr("Titles"), nullptr, tr("Names and titles of the people on screen, over the broadcast in every scene"), 6,
            1, 1, opens(titles));
    // The limit is one past the GFX row, 8, so a registered key in row 7 is also made before GFX,
    // which stands in the second column.
    registeredKeys(kGfxRow + 1);
    auto *gfx = new GfxWindow(m_database, this);
    key(tr("GFX"), "gfxKey", tr("Ready-made graphics over the broadcast: video effects, intros and titles"), 7, 1, 1,
        opens(gfx));
    m_graphics->wireGfx(gfx);

    // The mixer tools window made next is not kept in a variable: the main window owns it as its
    // parent, and wireSoundDesk() finds it by type.
    registeredKeys(kCgRow);
    (new MixerToolsWindow(m_database, this))->setClock(m_context->sharedClock());
    auto *cg = new CgWindow(m_database, this, m_context->sharedClock());
    // The first point at which the CG, titles and ticker windows all exist, so they are handed
    // over together.
    m_graphics->wireGraphicsWindows(cg, titles, titlesKey, ticker);
    key(tr("CG"), "cgKey",
        tr("Character generator: draw your own pages of graphics, with data fields, clocks and timers, and put them "
           "over Program"),
        9, 0, 1, opens(cg));
    auto *playout = new PlayoutWindow(*m_context, m_database, m_database->folder(), this);
    wirePlayout(playout);
    key(tr("Playout"), "playoutKey",
        tr("Clips on air over Program from PLAY, one after another: a library, a rundown in blocks and instant clips"),
        9, 1, 1, opens(playout));
    // The statistics window has no key of its own here: it is given to the diagnostics window,
    // which the Monitoring key opens.
    auto *stats = new StatsWindow(this);
    auto *diagnostics = new DiagnosticsWindow(stats, m_database->folder(), this);
    m_unattended->wireDiagnostics(diagnostics);
    MonitoringArea::Host monitoringHost;
    // Asked at each call, so a recording folder changed in the settings is followed without wiring
    // anything again.
    monitoringHost.recordingFolder = [this] { return m_settingsArea->settings().recordFolder; };
    (new MonitoringArea({m_onAir, m_recordings, m_soundDesk, m_header, m_sceneState, m_audio}, std::move(monitoringHost),
                        this))
        ->wire(stats, diagnostics);
    key(tr("Monitoring"), "statsKey",
        tr("Monitoring and diagnostics: Program, Preview, sound, inputs, network, disks, temperature, encoder, alerts, "
           "logs, statistics and a check of the studio"),
        10, 0, 1, [this, diagnostics] {
            // With alerts not yet seen the window opens on them; otherwise it stays on the tab it
            // was left on.
            if (diagnostics->unseen() > 0)
                diagnostics->showTab(DiagnosticsWindow::kAlertsTab);
            openToolWindow(diagnostics);
        });
    auto *stations = new StationsWindow(control, this);
    stations->openNetworkPage = [this, control] {
        control->showPage(kRemoteControlPage);
        openToolWindow(control);
    };
    QPushButton *stationsKey = key(tr("Stations"), "stationsKey",
                                   tr("Several operators on the local network: who works where, locking, and lines "
                                      "to each station"),
                                   10, 1, 1, {});
    // Connected by hand because the handler also switches off the light on the key itself.
    connect(stationsKey, &QPushButton::clicked, this, [this, stations, stationsKey] {
        openToolWindow(stations);
        setLit(stationsKey, false);
    });
    // The key lights up for every line, even while the stations window is open, and goes dark at
    // the next press.
    connect(stations, &StationsWindow::stationSpoke, this, [this, stationsKey](const QString &line) {
        showStatus(line, kStationLineMs);
        setLit(stationsKey, true);
    });

    auto *audience = new AudienceHub(m_database, this);
    audience->setWidgetsFolder(QDir(m_database->folder()).filePath(QStringLiteral("widgets")));
    // The page's live data: the data hub's values and the captions as they are when asked.
    audience->setDataProvider([this, audience] {
        // Looks both hubs up at each request, since either may be missing; the page then gets
        // empty values instead of no answer.
        const DataHub *data = m_workspace ? m_workspace->dataHub() : nullptr;
        const CaptionHub *captions = m_captions ? m_captions->hub() : nullptr;
        // The values per source are added under "data" afterwards, and insert() would replace an
        // entry already there by that name.
        QJsonObject live = audience->liveDataJson(data ? data->values() : QMap<QString, QString>(),
                                                  captions ? captions->liveState() : QJsonObject());
        // Per source its values and lines, as the widgets read them.
        live.insert(QStringLiteral("data"), data ? data->valuesJson() : QJsonObject());
        return live;
    });
    // Live values go to the character generator's fields; the ticker takes new lines only.
    if (DataHub *data = m_workspace ? m_workspace->dataHub() : nullptr)
        connect(data, &DataHub::changed, this, [this, data, lastTicker = QString()]() mutable {
            // The character generator gets the values at every change, before the ticker's check
            // can end the handler.
            if (CgWindow *cg = m_graphics ? m_graphics->cgWindow() : nullptr)
                cg->setLiveData(data->values());
            const QString ticker = data->tickerText();
            // The last text is kept inside the handler between calls. After "A", another "A" or an
            // empty text leaves the ticker alone, so a change in some other value does not
            // overwrite what the operator typed there meanwhile. An empty text does not reset the
            // memory: "A" after it is still not new.
            if (ticker.isEmpty() || ticker == lastTicker)
                return;
            lastTicker = ticker;
            if (TickerWindow *window = m_graphics ? m_graphics->tickerWindow() : nullptr)
                window->setText(ticker);
        });
    // Stored before the next registered keys, because the windows made with those keys may use the
    // hub.
    m_audienceHub = audience;
    registeredKeys(kRecordRow);
    // Runs the command by its id, so the key and the command share one path.
    key(tr("Record for montage"), "editorRecKey",
        tr("Records the air or one scene. When you stop, JORV Editor opens with the recording on its timeline; after "
           "the montage, \"Send to Tremola\" in the editor brings it back to the JORV Editor scene."),
        12, 0, 1, [this] { m_shortcuts->runCommand(QStringLiteral("editorRec")); });
    // The limit 13 takes in what is left of row 12, beside the recording key.
    registeredKeys(kRecordRow + 1);
    // Has neither text nor click here; wireSoundDesk() hands it to the automation area.
    QPushButton *directorOnOff = key(QString(), "directorOnOff",
                                     tr("Turns JORV AI Director on or off. On, it goes back to the mode used last: "
                                        "Suggest or Auto."),
                                     16, 0, 1, {});
    directorOnOff->setCheckable(true);
    registeredKeys(kAiAudioRow);
    QPushButton *aiAudio = key(QString(), "aiAudioKey",
                               tr("JORV AI Audio on every microphone: tells speech from noise and coughs, brings every "
                                  "voice slowly to one level, lowers the room noise in the pauses and keeps the peaks "
                                  "under -1 dB. It shows who speaks."),
                               17, 0, 2, {});
    aiAudio->setCheckable(true);
    CustomPanels *panels = m_macros->makeCustomPanels();
    key(tr("My panels"), "panelsKey",
        tr("Your own panels of large keys: each key runs one command, and a panel can stand in its own window on any "
           "screen or touchscreen"),
        13, 0, 1, [panels] { panels->newPanel(); });
    // The largest limit takes in all the registered keys still waiting, whatever their row.
    registeredKeys(std::numeric_limits<int>::max());
    m_toolWindows->makeStartWindows();
    // Built before the remote gets its callbacks, because they use the newsroom without checking
    // for null.
    m_newsroomLink->buildNewsroom();
    m_remote->setNewsroomRemote({[this](const QString &by, const QString &action, const QJsonObject &request) {
                                     return m_newsroomLink->newsroom()->handleAction(by, action, request);
                                 },
                                 [this](const QString &station) {
                                     return m_newsroomLink->newsroom()->remoteState(station);
                                 }});
    // Adds its keys to the same grid, so it has to come before the loops that size them.
    m_newsroomLink->buildKeys(grid);

    // Only widgets may be added to this grid: widget() is null for a nested layout or spacer, and
    // the pointer is used unchecked.
    for (int i = 0; i < grid->count(); ++i) {
        QWidget *w = grid->itemAt(i)->widget();
        // Replaces the fixed 34 pixels given in key() with a range of 24 to 34, so the rows can
        // shrink on a low screen before they scroll.
        w->setMinimumHeight(24);
        w->setMaximumHeight(34);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Every key of the grid, the panel's own and those handed in, shows its
    // text whole; a longer translation widens the panel.
    for (int i = 0; i < grid->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(grid->itemAt(i)->widget()))
            keepTextsWhole(b, {b->text()});
    // The director's switch shows each mode, the ones that are on in bold.
    QFont bold = directorOnOff->font();
    // Changes a copy of the key's font, so the key itself does not turn bold here.
    bold.setWeight(QFont::DemiBold);
    keepTextsWhole(directorOnOff,
                   {AutomationArea::directorModeText(DirectorWindow::Off),
                    AutomationArea::directorModeText(DirectorWindow::Suggest),
                    AutomationArea::directorModeText(DirectorWindow::Auto)},
                   &bold);
    // On a screen too low for all their rows the keys scroll, the window stays within it.
    auto *keys = new QWidget;
    auto *keysLayout = new QVBoxLayout(keys);
    keysLayout->setContentsMargins(0, 0, 0, 0);
    keysLayout->addLayout(grid);
    // Takes the height left over once the keys have reached their 34 pixels, keeping the rows
    // together at the top.
    keysLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("controlKeys"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(keys);
    // With no horizontal scroll bar, keys wider than the area would be cut off, so it is at least
    // as wide as the keys plus a vertical bar: 220 and 16 give 236. This must follow the
    // keepTextsWhole() calls, which can widen the keys.
    scroll->setMinimumWidth(keys->minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    cardLayout->addWidget(scroll, 1);
    // Raises the minimum of 216 when the keys need more and never lowers it. The strip below is
    // added afterwards and is not part of this sum.
    card->setMinimumWidth(std::max(card->minimumWidth(), cardLayout->minimumSize().width()));
    cardLayout->addWidget(m_header->buildAirInfo());
    return card;
}

// The order of adding gives the splitter's indexes: 0 Preview, 1 transitions, 2 Program. The
// monitors are made without a parent, and the splitter takes them over when they are added.
QWidget *MainWindow::buildMonitors()
{
    auto *monitors = makeSplitter(Qt::Horizontal, QStringLiteral("monitors5"));
    m_previewMonitor = new PreviewWidget;
    m_previewMonitor->setObjectName(QStringLiteral("previewMonitor"));
    m_programMonitor = new PreviewWidget;
    m_programMonitor->setObjectName(QStringLiteral("programMonitor"));
    m_sceneState->buildPreviewVideoBar(m_previewMonitor);
    monitors->addWidget(m_previewMonitor);
    monitors->addWidget(m_transitions->build());
    // The control panel's strip and the Program monitor's meter show the Master going on air.
    connect(m_soundDesk, &SoundDeskArea::channelLevel, this, [this](const QString &key, float left, float right) {
        // The signal comes for every channel, so the others are dropped before a meter is touched.
        if (key != QLatin1String("master"))
            return;
        if (AirInfoWidget *strip = m_header->airInfo())
            strip->setLevels(left, right);
        m_programMonitor->setLevels(left, right);
    });
    monitors->addWidget(m_programMonitor);
    // Extra width goes equally to the two monitors, while the transitions panel between them keeps
    // its own.
    monitors->setStretchFactor(0, 1);
    monitors->setStretchFactor(1, 0);
    monitors->setStretchFactor(2, 1);
    // Starting widths that act as proportions: they add up to 1651, and in a splitter of another
    // width Qt shares out the difference by their weight.
    monitors->setSizes({717, 189, 745});
    return monitors;
}

// Gives null while the macros area does not exist yet, so it can be asked early during start-up.
ControlWindow *MainWindow::controlWindow() const
{
    return m_macros ? m_macros->controlWindow() : nullptr;
}

// Null is ignored, so callers can pass a lookup's result directly. The workspace is tried first,
// and if it holds the section, the workspace window takes the place of the one asked for in the
// steps that follow.
void MainWindow::openToolWindow(QWidget *window)
{
    if (!window)
        return;
    // A section a workspace panel holds is brought forward with its workspace.
    if (const WorkspaceArea::Section *s = m_workspace->findSectionByWidget(window);
        s && s->place == WorkspaceArea::SectionPlace::Workspace && m_workspace->workspaceWindow())
        window = m_workspace->workspaceWindow();
    QString title;
    // The lookup also fills in the title for the message. If there is no such page or no Screen 3,
    // the window opens on its own below.
    if (QWidget *page = m_workspace->screen3PageOf(window, &title); page && m_workspace->screen3()) {
        // The page is chosen before the screen is shown, so Screen 3 does not appear with the
        // previous page first.
        m_workspace->screen3()->showPage(page);
        m_workspace->showScreen3();
        showStatus(tr("%1 is open on Screen 3. To move it back into its own window, use Layout.").arg(title),
                   kOnScreen3MessageMs);
        // Ends here so that a window living on Screen 3 is not also shown on its own.
        return;
    }
    showToolWindow(window);
}
