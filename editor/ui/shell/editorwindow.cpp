/*
 * Builds the editor's main window: the constructor makes the area objects, fills a shared set of
 * panels, puts them into docks and restores the saved arrangement. An area receives Services,
 * mostly pointers taken while it is being made, and usually a Host of callbacks that look up the
 * window's members when they are called. So a callback may name an area made further down, while a
 * Services entry needs its object to exist already. Edits committed here go through m_undo. The
 * destructor cuts the signals back to the window before its members are destroyed.
 */
#include "editor/ui/shell/editorwindow.h"

#include "common/look.h"
#include "common/panelkeys.h"
#include "editor/app/performancesettings.h"
#include "editor/catalog/namedicons.h"
#include "editor/export/proxymaker.h"
#include "editor/export/renderqueue.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/player.h"
#include "editor/team/team.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/colour/scopespanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/assistantpanel.h"
#include "editor/ui/panels/assistantpaneltools.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/inspectorpanel.h"
#include "editor/ui/panels/qualitypanel.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/sound/levelmeter.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/mediacache.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/speeddialog.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/focusring.h"
#include "editor/ui/widgets/panelscroll.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace editor {

namespace {

constexpr QSize kFirstSize(1600, 940);
// Width in pixels of the clip picture rendered for the colour nodes panel; the height follows from
// the project's proportions.
constexpr int kClipPictureWidth = 320;

// Strips separators from the end so that paths can be built by appending "/name". Both kinds of
// slash count and repeated ones all go: "/home/data//" becomes "/home/data". The size test keeps a
// lone "/" as it is, since an empty string would no longer name the root; an empty input comes
// back empty.
QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

// The order of the steps below is part of the design: an area or panel whose pointer is passed on
// must be made first. The initialisers depend on order too. The settings path is built from the
// member m_dataFolder, already stripped, so that member has to be declared before m_settings. The
// context parameter is moved from, so the body must use m_context, which falls back to the empty
// context when the caller passes null.
EditorWindow::EditorWindow(const QString &dataFolder, std::shared_ptr<const EditorContext> context, QWidget *parent)
    : QMainWindow(parent),
      m_context(context ? std::move(context) : EditorContext::empty()),
      m_dataFolder(withoutTrailingSeparator(dataFolder)),
      m_settings(m_dataFolder + QStringLiteral("/editor.ini"), QSettings::IniFormat)
{
    setWindowTitle(QStringLiteral("JORV Editor"));
    setMinimumSize(kMinimumSize);
    resize(kFirstSize);
    setAcceptDrops(true);
    // The timeline and the monitors are where the window's keys act; every
    // other panel keeps its keys for its own items.
    routeKeysByFocus(this, {QStringLiteral("timeline"), QStringLiteral("program"), QStringLiteral("source")});
    FocusRing::watch(this);
    // The shell's questions, notices, title and refresh, as the areas' hosts take them.
    const auto askUser = [this](const QString &title, const QString &text, int buttons, int defaultButton) {
        return ask(title, text, buttons, defaultButton);
    };
    const auto askName = [this](const QString &title, const QString &label, const QString &text, bool *ok) {
        return askText(title, label, text, ok);
    };
    // A command's own notice after its step still says what a lock kept.
    const auto status = [this](const QString &text) {
        // The note is added only when there is one and the text does not already contain it, so it
        // never shows twice. With the text "Clip moved" and the note "V2 is locked" the bar reads
        // both, joined by a dash; with an empty note the text goes through unchanged. The test on
        // m_undo covers a call made before the undo area is assigned.
        const QString note = m_undo ? m_undo->lockNote() : QString();
        m_bars->showStatus(note.isEmpty() || text.contains(note) ? text : text + QStringLiteral(" \u2014 ") + note);
    };
    // The team's edit gate; open until the team is made.
    const auto editGate = [this] { return !m_teamArea || m_teamArea->canEdit(); };
    const auto title = [this](bool modified) {
        // The title is updated in both cases, but the team follows the project only when it is
        // reported unmodified. The null test matters because the undo and files areas receive this
        // callback long before the team area is made.
        updateTitle(modified);
        if (!modified && m_teamArea)
            m_teamArea->followProject();
    };
    const auto refresh = [this] { projectChanged(); };
    // This callback and the ones after it capture only the window and fetch the panel when called.
    // They can therefore be handed to areas now, although the panel set and the monitors are made
    // further down. Capturing the player or the timeline itself here would mean reading pointers
    // that do not exist yet.
    const auto stopProgram = [this] { m_panels->programMonitor()->player()->stop(); };
    const auto seekProgram = [this](qint64 frame) { m_panels->programMonitor()->player()->seek(frame); };
    const auto playhead = [this] { return m_panels->timeline()->playhead(); };
    const auto toolTarget = [this](quint8 kind) { return m_panels->toolTargetClip(kind); };
    const auto timelineCommand = [this](const QString &id) {
        // m_timelineCommands is the last area the constructor makes, so a command that arrives
        // earlier is dropped instead of reaching a null pointer.
        if (m_timelineCommands)
            m_timelineCommands->run(id);
    };
    const auto selection = [this] { return m_panels->timeline()->selection(); };
    const auto select = [this](const QSet<int32_t> &clips) { m_panels->timeline()->setSelection(clips); };
    const auto teamLog = [this](const QString &text) { m_teamArea->team()->log(text); };
    const auto showEffects = [this] {
        m_panels->effectsDock()->show();
        m_panels->effectsDock()->raise();
    };
    // The undo area comes first because nearly all the later areas take its raw pointer in their
    // Services. Its selection callback can therefore run while m_panels is still null, and answers
    // with an empty selection in that case.
    m_undo = std::make_unique<UndoArea>(UndoArea::Services{m_context.get()},
                                        UndoArea::Host{editGate, title, refresh, status, teamLog, [this] {
                                                           return m_panels ? m_panels->timeline()->selection()
                                                                           : QSet<int32_t>();
                                                       }});
    m_files =
        std::make_unique<FilesArea>(FilesArea::Services{this, m_context.get(), &m_settings, m_undo.get(), m_dataFolder},
                                    FilesArea::Host{askUser, status, title, refresh,
                                                    [this] {
                                                        // The selection is cleared and the program player
                                                        // stopped together, so that neither goes on working
                                                        // with clips of the project that was there before.
                                                        m_panels->timeline()->setSelection({});
                                                        m_panels->programMonitor()->player()->stop();
                                                    },
                                                    [this](const QString &path, QString *text) {
                                                        // Files are told apart by suffix alone, ignoring
                                                        // case: "Glow.JVPXF" goes to the user's own effects,
                                                        // and any other path is tried as a design file. Only
                                                        // the design route is given the text pointer, so on
                                                        // the effects route this callback leaves it
                                                        // untouched.
                                                        if (path.endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive))
                                                            return m_panels->addToMyEffects(path);
                                                        return m_generated->openDesignFile(path, text);
                                                    },
                                                    [folder = m_dataFolder](const QString &path) {
                                                        // The folder is captured by value and the window is
                                                        // not captured at all, so this callback depends on
                                                        // nothing that belongs to the window.
                                                        return editor::openInNewEditor(folder, path);
                                                    },
                                                    [this](const QString &path) {
                                                        // Mirrors the edit gate: without a team area any
                                                        // path may be written, and afterwards the team
                                                        // decides for each path.
                                                        return !m_teamArea || m_teamArea->mayWriteProject(path);
                                                    },
                                                    [](Project &project, const QString &path) {
                                                        return Team::keepOpenedMedia(path, project);
                                                    }});
    m_commandsArea = std::make_unique<CommandsArea>(CommandsArea::Services{this, &m_settings},
                                                    CommandsArea::Host{timelineCommand,
                                                                       [this] { m_bars->updateToolKeys(); }, status});
    m_export = std::make_unique<ExportArea>(
        ExportArea::Services{this, m_context, &m_settings, m_undo.get(), m_files.get(), m_dataFolder},
        ExportArea::Host{askUser, status, [this](const QString &tip) { m_bars->setStatusToolTip(tip); },
                         stopProgram, selection,
                         teamLog});
    m_help = std::make_unique<HelpArea>(HelpArea::Services{this, m_context, m_files.get(), m_dataFolder},
                                        HelpArea::Host{askUser, status});
    // The files area above already holds a callback into m_generated. That works because the
    // member is read only when a design file is opened, and not when the callback is made.
    m_generated =
        std::make_unique<GeneratedArea>(GeneratedArea::Services{m_context.get(), m_undo.get()},
                                        GeneratedArea::Host{editGate, playhead, selection, select, showEffects,
                                                            [this](const QString &id) {
                                                                m_panels->effectControls()->activateLibraryItem(id);
                                                            }});
    m_sequences = std::make_unique<SequencesArea>(SequencesArea::Services{m_undo.get()},
                                                  SequencesArea::Host{askUser, askName, status, selection, select,
                                                                      stopProgram, seekProgram, [this] {
                                                                          // The sequences area gets a fuller refresh than the
                                                                          // others: after projectChanged the team's comment
                                                                          // marks are shown again, so the marks are put on a
                                                                          // timeline that has already been refreshed. This
                                                                          // callback uses m_teamArea without a null test, so
                                                                          // it may run only once the team area exists.
                                                                          projectChanged();
                                                                          m_teamArea->showCommentMarks();
                                                                      }});
    // This host is filled by field name and then moved into the layouts area, so the local must
    // not be used after the move. Its callbacks reach the mixer, pages, colour nodes and library,
    // all of which are made later; they must not be called until those exist.
    LayoutsArea::Host layouts;
    layouts.mixerPageMode = [this](bool on) { m_panels->mixer()->setPageMode(on); };
    layouts.mixerConsoleLook = [this](bool on) { m_panels->mixer()->setConsoleLook(on); };
    layouts.leaveThreeDSwitch = [this] { m_pages->leaveThreeDSwitch(); };
    layouts.refreshColourNodes = [this] {
        m_panels->colourNodes()->setProject(project(), m_panels->timeline()->selection());
    };
    layouts.showStatus = status;
    layouts.libraryPage = [this] { return m_panels->library()->page(); };
    layouts.setLibraryPage = [this](int page) { m_panels->library()->setPage(page); };
    m_layouts = std::make_unique<LayoutsArea>(LayoutsArea::Services{this, &m_settings}, std::move(layouts));
    // A settings file without this key gives false, so the magnetic mode starts switched off.
    m_undo->setMagnetic(m_settings.value(QStringLiteral("timeline/magnetic"), false).toBool());
    m_panels =
        std::make_unique<PanelsArea>(PanelsArea::Services{this, m_context, m_undo.get(), m_layouts.get()},
                                     PanelsArea::Host{status, [this] { transcribe(); }, [this] { newProgramme(-1); },
                                                      [this] { addBroadcastGraphic(-1, false); },
                                                      [this](const QString &timecode) {
                                                          m_bars->showTimecode(timecode);
                                                      },
                                                      [this] { m_files->warnLowDiskSpace(); },
                                                      [this](int clipId, qint64 frame) {
                                                          m_panels->revealClip(clipId, frame);
                                                      }});
    // A reference to the set that m_panels itself reads, not a copy. Each assignment to a field
    // below makes the matching accessor usable, as with panels.mediaCache and
    // m_panels->mediaCache() on the very next line. Keep every assignment ahead of the first use
    // of its accessor, including uses inside the Services lists.
    PanelSet &panels = m_panels->made();

    panels.mediaCache = new MediaCache(this);
    panels.mediaLibrary = new MediaLibrary(m_panels->mediaCache());
    panels.sourceMonitor = new MonitorPanel(MonitorPanel::Source, m_context);
    panels.programMonitor = new MonitorPanel(MonitorPanel::Program, m_context);
    // The two monitors are passed as plain pointers taken at this moment, so this area cannot be
    // made before both of them are in the set.
    m_monitors = std::make_unique<MonitorsArea>(
        MonitorsArea::Services{m_panels->sourceMonitor(), m_panels->programMonitor(), &m_settings, this, m_undo.get()});
    panels.inspector = new InspectorPanel;
    panels.effectControls = new EffectControls;
    m_panels->effectControls()->setContext(m_context);
    panels.mixer = new MixerPanel(nullptr, 0);
    panels.multicam = new MulticamPanel;
    panels.proxyMaker = new ProxyMaker(this);
    m_media = std::make_unique<MediaArea>(
        MediaArea::Services{this, &m_settings, m_undo.get(), m_files.get(), m_panels->proxyMaker(), m_dataFolder},
        MediaArea::Host{askUser, status, title, refresh,
                        [this](const QString &caption, const QString &folder, const QString &filter, bool several) {
                            return chooseFiles(caption, folder, filter, several);
                        },
                        [this] { return m_panels->timeline()->selection(); },
                        [this](const QSet<int32_t> &clips) { m_panels->timeline()->setSelection(clips); },
                        [this](int mediaId, const Project &without) {
                            // The source monitor is emptied only if it is showing this very media;
                            // anything else on display stays. The project handed to it is the one
                            // passed to this callback, not the window's current one.
                            if (m_panels->sourceMonitor()->mediaId() == mediaId)
                                m_panels->sourceMonitor()->showMedia(nullptr, without, 0);
                        },
                        [this](const QList<int> &ids) {
                            // The dock is brought up first and the first entry is then selected in
                            // it. constFirst needs a list with at least one id, so this must not
                            // be called with an empty one.
                            m_panels->showDock(QStringLiteral("media"));
                            m_panels->mediaLibrary()->selectMedia(ids.constFirst());
                        },
                        [this](const QString &notice) { m_panels->mediaLibrary()->showNotice(notice); }});
    panels.colorPanel = new ColorPanel;
    m_panels->colorPanel()->setContext(m_context);
    panels.colourNodes =
        new ColourNodesPanel([this] { return project(); },
                             [this](const Project &p, const QString &what) {
                                 // The third argument is derived from the step's name, so edits
                                 // with the same name carry the same key: "Contrast" gives
                                 // "tool:Contrast". Renaming a step therefore changes its key as
                                 // well.
                                 m_undo->commitMerged(p, what, QStringLiteral("tool:") + what);
                             },
                             [this](int clipId) -> std::function<QImage()> {
                                 // Prepares a picture of the clip with its node graph emptied. The
                                 // preparation reads the project and the timeline here, and only
                                 // the returned function does the rendering. An unknown clip id
                                 // gives an empty function, so the caller has to test the result
                                 // before calling it.
                                 const Clip *clip = project().clip(clipId);
                                 if (!clip)
                                     return {};
                                 // The graph is cleared in a copy because the window's project
                                 // must keep its nodes; clip still points into the original and is
                                 // used below only to read the range.
                                 Project copy = project();
                                 copy.clip(clipId)->fx->nodes = QJsonObject();
                                 // The width is a divisor in the next step, so values below 2
                                 // become 1 and a project without a size cannot divide by zero. A
                                 // 1920 by 1080 project gives 1080 * 320 / 1920 = 180, hence 320
                                 // by 180. For a very flat one, 4000 by 10, the integer division
                                 // gives 0, and the lower bound raises it to 1 so that the picture
                                 // still has a row.
                                 const int width = copy.size.width() < 2 ? 1 : copy.size.width();
                                 const QSize size(kClipPictureWidth,
                                                  std::max(1, int(copy.size.height()) * kClipPictureWidth / width));
                                 // Uses the playhead when it lies on the clip and the nearest clip
                                 // frame otherwise. A clip that starts at 100 with length 50
                                 // covers 100 to 149: a playhead at 30 gives 100, one at 170 gives
                                 // 149. The clamp needs its lower bound not to exceed the upper,
                                 // so the clip must be at least one frame long.
                                 const qint64 at = std::clamp<qint64>(m_panels->timeline()->playhead(), clip->start,
                                                                      clip->start + clip->length - 1);
                                 // The copy travels to the worker; the window's project never does.
                                 return [context = m_context, copy, size, at] {
                                     // Everything the job needs is captured by value, and the
                                     // shared pointer keeps the context alive until the job is
                                     // done. The window is deliberately not among the captures,
                                     // because it may change or close while the worker is still
                                     // rendering.
                                     return PanelsArea::renderFrame(context, copy, at, size);
                                 };
                             });
    panels.transitions = new TransitionsPanel;
    m_panels->transitions()->setMyTransitions(m_context->myTransitions());
    m_panels->transitions()->setAskers(askName, askUser);
    // The browser's two frames are drawn on a worker from the copy it hands here.
    m_panels->transitions()->setFrameFunction([context = m_context](const Project &copy, qint64 frame, QSize size) {
        return std::function<QImage()>(
            [context, copy, frame, size] { return PanelsArea::renderFrame(context, copy, frame, size); });
    });

    // The bars take the areas that exist at this point. The clip edits, team, tools and pages
    // areas are made later and handed over through connectAreas, which must happen before anything
    // in the bars uses them. The callbacks for the marketplace and the panels are looked up when
    // called.
    m_bars = std::make_unique<BarsArea>(BarsArea::Services{this, &m_settings, m_undo.get(), m_files.get(),
                                                           m_media.get(), m_layouts.get(), m_commandsArea.get(),
                                                           m_export.get(), m_monitors.get(), m_help.get(),
                                                           m_sequences.get(), m_panels.get()},
                                        BarsArea::Host{[this] { newProject(); }, [this] { openProjectDialog(); },
                                                       [this] { savePerformanceSettings(); },
                                                       [this](QMenu *menu) { fillPreviewMenu(menu); }, askUser,
                                                       timelineCommand, [this] { m_tools->openMarketplace(); },
                                                       [this] { showSettingsWindow(*this, QString(), m_context); },
                                                       [this](bool on, bool report) { setUseProxies(on, report); },
                                                       [this] { m_panels->deselect(); }});

    // The menu widget: the header bar in a scroll area that grows a scroll
    // bar's height only while the bar is needed.
    auto *menuWidget = new QWidget;
    auto *menuLayout = new QVBoxLayout(menuWidget);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    auto *headerScroll = new PanelScroll;
    headerScroll->setObjectName(QStringLiteral("panelScroll"));
    headerScroll->setWidgetResizable(true);
    headerScroll->setFrameShape(QFrame::NoFrame);
    headerScroll->setFocusPolicy(Qt::NoFocus);
    headerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a filled background of its own the viewport lets whatever lies behind the header
    // show through.
    headerScroll->viewport()->setAutoFillBackground(false);
    headerScroll->setWidget(m_bars->buildHeaderBar());
    headerScroll->horizontalScrollBar()->setObjectName(QStringLiteral("panelSlide"));
    // Measured after the header is in place and before any scroll bar appears. This height stays
    // the fixed reference; measuring again inside the handler could count the scroll bar twice.
    const int baseHeight = headerScroll->widget()->minimumSizeHint().height();
    headerScroll->setFixedHeight(baseHeight);
    // A maximum above 0 means that the header is wider than the viewport. With a base height of 40
    // and a scroll bar of 10 the area becomes 50 high, and it returns to 40 once the range is back
    // to 0. The scroll area is the context object, so the connection ends with it.
    connect(headerScroll->horizontalScrollBar(), &QScrollBar::rangeChanged, headerScroll,
            [headerScroll, baseHeight](int, int max) {
                headerScroll->setFixedHeight(
                    baseHeight + (max > 0 ? headerScroll->horizontalScrollBar()->sizeHint().height() : 0));
            });
    menuLayout->addWidget(headerScroll);
    setMenuWidget(menuWidget);
    m_bars->fitHeaderToWidget(headerScroll->viewport());

    // The timeline gets the address of the window's project, not a copy of it.
    panels.timeline = new TimelineWidget(&project());
    m_panels->timeline()->setProject(&project());
    m_panels->timeline()->setMediaCache(m_panels->mediaCache());
    m_panels->timeline()->setMyEffects(m_context->myEffects());
    m_panels->timeline()->setMyTransitions(m_context->myTransitions());
    panels.levelMeter = new LevelMeter;
    m_panels->levelMeter()->setFixedWidth(52);
    m_panels->levelMeter()->setToolTip(tr("Program sound level in dB. Click to open the mixer"));
    m_panels->levelMeter()->setCursor(Qt::PointingHandCursor);
    // This widget, and not the timeline itself, later becomes the content of the Timeline dock. It
    // is built after the timeline and the level meter have been put into the set, so that both can
    // be found there.
    QWidget *timelineBar = m_bars->buildTimelineBar();

    setDockNestingEnabled(true);
    // setDockOptions replaces the whole set of flags, so AllowNestedDocks has to be listed again
    // here; leaving it out would undo the nesting enabled just above.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks
                   | QMainWindow::GroupedDragging);
    // Tabs of stacked docks go on top; Qt would otherwise put them at the bottom.
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);

    // The dock's own title bar already names these panels, so a title inside the panel would
    // repeat it. The casts give the braced list one element type, and a panel without such a label
    // is simply skipped.
    for (QWidget *w :
         {static_cast<QWidget *>(m_panels->mediaLibrary()), static_cast<QWidget *>(m_panels->inspector()),
          static_cast<QWidget *>(m_panels->sourceMonitor()), static_cast<QWidget *>(m_panels->programMonitor())})
        if (auto *title = w->findChild<QLabel *>(QStringLiteral("cardTitle")))
            title->hide();
    m_panels->mediaLibrary()->setMinimumWidth(170);
    m_panels->inspector()->setMinimumWidth(200);

    // The last argument is the dock's name, used elsewhere as a key: showDock asks for "media" and
    // "review", and the key routing at the top names "timeline", "program" and "source". Change a
    // name in all these places together.
    QDockWidget *mediaDock = m_layouts->makeDock(m_panels->mediaLibrary(), tr("Media"), QStringLiteral("media"));
    QDockWidget *transitionsDock =
        m_layouts->makeDock(m_panels->transitions(), tr("Transitions"), QStringLiteral("transitions"));
    panels.sourceDock = m_layouts->makeDock(m_panels->sourceMonitor(), tr("Source"), QStringLiteral("source"));
    panels.effectsDock =
        m_layouts->makeDock(m_panels->effectControls(), tr("Effect controls"), QStringLiteral("effects"));

    panels.library = new EffectsLibrary(nullptr, 1);
    m_panels->library()->setMyEffects(m_context->myEffects());
    m_panels->library()->setMyTransitions(m_context->myTransitions());
    m_panels->library()->setObjectName(QStringLiteral("presets"));
    QDockWidget *presetsDock = m_layouts->makeDock(m_panels->library(), tr("Presets"), QStringLiteral("presets"));

    panels.threeD = new ThreeDPanel;
    QDockWidget *threeDDock = m_layouts->makeDock(m_panels->threeD(), tr("3D"), QStringLiteral("threed"));

    // Presets is fixed in place: no features, no buttons, never floating.
    presetsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    addDockWidget(Qt::LeftDockWidgetArea, presetsDock);
    m_layouts->leaveOut(presetsDock);
    // The buttons are looked up in the title bar that the dock has after makeDock, so this cannot
    // run before the dock is made.
    for (QToolButton *b : presetsDock->titleBarWidget()->findChildren<QToolButton *>())
        b->hide();
    // Queued: re-docking inside the float that signals it would be undone by it.
    connect(
        presetsDock, &QDockWidget::topLevelChanged, this,
        [presetsDock](bool floating) {
            // setFloating(false) raises the same signal again with false, which this test ignores,
            // so the handler does not keep calling itself.
            if (floating)
                presetsDock->setFloating(false);
        },
        Qt::QueuedConnection);

    QDockWidget *colourDock = m_layouts->makeDock(m_panels->colorPanel(), tr("Colour"), QStringLiteral("colour"));
    QDockWidget *colourNodesDock =
        m_layouts->makeDock(m_panels->colourNodes(), tr("Colour nodes"), QStringLiteral("nodes"));
    // The content of this dock is a part of the effect controls, so it can be docked only after
    // they have been made.
    panels.flexDock =
        m_layouts->makeDock(m_panels->effectControls()->flexPanel(), tr("Flex warp"), QStringLiteral("flex"));
    panels.mixerDock = m_layouts->makeDock(m_panels->mixer(), tr("Mixer"), QStringLiteral("mixer"));
    QDockWidget *multicamDock = m_layouts->makeDock(m_panels->multicam(), tr("Multicam"), QStringLiteral("multicam"));
    QDockWidget *programDock =
        m_layouts->makeDock(m_panels->programMonitor(), tr("Program"), QStringLiteral("program"));
    QDockWidget *inspectorDock =
        m_layouts->makeDock(m_panels->inspector(), tr("Inspector"), QStringLiteral("inspector"));

    // Once this assignment is done, the callbacks that test m_teamArea stop answering "allowed" by
    // themselves and ask the team. The review panel just below needs the team object, so the area
    // has to come before it.
    m_teamArea =
        std::make_unique<TeamArea>(TeamArea::Services{this, m_context.get(), &m_settings, m_undo.get(), m_files.get()},
                                   TeamArea::Host{askUser, askName, status, refresh, stopProgram, seekProgram, playhead,
                                                  [this](qint64 frame) {
                                                      // The playhead is moved with false here, while the
                                                      // assistant's seek further down passes true; keep
                                                      // the two calls apart.
                                                      m_panels->timeline()->setPlayhead(frame, false);
                                                  },
                                                  [this](bool on) { m_panels->timeline()->setReadOnly(on); },
                                                  [this](const QList<TimelineWidget::CommentMark> &marks) {
                                                      m_panels->timeline()->setCommentMarks(marks);
                                                  },
                                                  [this](const QString &shown, const QString &whole) {
                                                      // The status bar gets the first text and the tooltip
                                                      // the second, so a shortened message can still be
                                                      // read in full; then the review dock is opened.
                                                      m_bars->showStatus(shown);
                                                      m_bars->setStatusToolTip(whole);
                                                      m_panels->showDock(QStringLiteral("review"));
                                                  }});

    panels.review = new ReviewPanel(m_teamArea->team());
    panels.reviewDock = m_layouts->makeDock(m_panels->review(), tr("Review"), QStringLiteral("review"));
    panels.rundown = new RundownPanel;
    panels.rundown->setContext(m_context);
    panels.rundown->setSettings(&m_settings);
    QDockWidget *rundownDock = m_layouts->makeDock(m_panels->rundown(), tr("Rundown"), QStringLiteral("rundown"));
    panels.graphEditor = new GraphEditor;
    panels.graphDock = m_layouts->makeDock(m_panels->graphEditor(), tr("Graph editor"), QStringLiteral("graph"));
    panels.scopes = new ScopesPanel;
    panels.scopesDock = m_layouts->makeDock(m_panels->scopes(), tr("Scopes"), QStringLiteral("scopes"));
    panels.reference = new ReferencePanel;
    m_panels->reference()->setContext(m_context);
    QDockWidget *referenceDock =
        m_layouts->makeDock(m_panels->reference(), tr("Reference"), QStringLiteral("reference"));
    panels.quality = new QualityPanel;
    panels.quality->setContext(m_context);
    QDockWidget *qualityDock =
        m_layouts->makeDock(m_panels->quality(), tr("Quality control"), QStringLiteral("quality"));
    panels.subtitles = new SubtitlePanel;
    panels.subtitles->setContext(m_context);
    QDockWidget *subtitlesDock =
        m_layouts->makeDock(m_panels->subtitles(), tr("Subtitles"), QStringLiteral("subtitles"));

    panels.assistant = new AssistantPanel(&m_settings);
    panels.assistantDock =
        m_layouts->makeDock(m_panels->assistant(), tr("JORV Assistant"), QStringLiteral("assistant"));
    QDockWidget *timelineDock = m_layouts->makeDock(timelineBar, tr("Timeline"), QStringLiteral("timeline"));

    // This area takes the panels themselves and not a way to look them up, so the timeline, both
    // monitors, the multicam, colour, reference and effect panels must all be in the set by now.
    // Moving it up would hand it pointers that are not filled in yet.
    m_clipEdits =
        std::make_unique<ClipEditsArea>(ClipEditsArea::Services{m_context, m_undo.get(), m_monitors.get(),
                                                                m_panels->timeline(), m_panels->effectControls(),
                                                                m_panels->colorPanel(), m_panels->reference(),
                                                                m_panels->sourceMonitor(), m_panels->programMonitor(),
                                                                m_panels->multicam(), m_files.get(), m_dataFolder},
                                        ClipEditsArea::Host{status, showEffects, toolTarget,
                                                            [this](const Project &p, qint64 frame, QSize size) {
                                                                return PanelsArea::renderFrame(m_context, p, frame,
                                                                                               size);
                                                            },
                                                            [this] { return m_panels->editSpot(); }, askName,
                                                            [this](int mediaId, qint64 frame) {
                                                                m_panels->openMediaInSource(mediaId, frame);
                                                            },
                                                            [this](const QString &kind, const QJsonObject &design) {
                                                                m_generated->addDesigned(kind, design);
                                                            },
                                                            [this](SpeedChoice &choice, qint64 frames, int fps) {
                                                                // The choice is both input and output. The dialog
                                                                // starts from it, and it is overwritten only after
                                                                // the user accepts; on any other result it stays as
                                                                // it was and false is returned.
                                                                SpeedDialog dialog(choice, frames, fps, this);
                                                                // A runner set in the context takes the place of
                                                                // exec and has to return the same kind of result
                                                                // code, since both are compared with Accepted.
                                                                const auto &run = m_context->dialogRunner();
                                                                if ((run ? run(&dialog) : dialog.exec()) != QDialog::Accepted)
                                                                    return false;
                                                                choice = dialog.choice();
                                                                return true;
                                                            }});

    m_tools = std::make_unique<ToolsArea>(ToolsArea::Services{this, m_context, &m_settings, m_undo.get(), m_files.get(),
                                                              m_layouts.get(), m_clipEdits.get(), m_panels->timeline(),
                                                              m_panels->effectControls(), m_panels->library(),
                                                              m_panels->colourNodes(), m_panels->programMonitor(),
                                                              m_dataFolder},
                                          ToolsArea::Host{[this](const QString &id) { runCommand(id); }, status,
                                                          showEffects, toolTarget,
                                                          [this] { return !m_teamArea || m_teamArea->canEdit(); },
                                                          [this] { return m_bars->statusText(); },
                                                          [this](const QString &kind, int variant) {
                                                              m_generated->addGenerator(kind, variant);
                                                          }});
    // Some arguments are fetched on the spot: the 3D key from the bars and the two VST3 folder
    // callbacks from the tools area. Both areas must therefore exist before this one, unlike what
    // the host lambdas reach.
    m_pages = std::make_unique<PagesArea>(PagesArea::Services{this, m_undo.get(), m_layouts.get(), m_commandsArea.get(),
                                                              m_panels->threeD(), m_panels->programMonitor(),
                                                              threeDDock, programDock, m_panels->effectsDock(),
                                                              timelineDock, m_bars->threeDKey(), m_context},
                                          PagesArea::Host{selection, playhead, status, m_tools->vst3FoldersCallback(),
                                                          m_tools->addVst3FolderCallback()});

    // The first list holds every dock made above, including the presets and 3D docks that are
    // hidden further down. The second repeats six of them as a separate group. A dock added to the
    // window belongs in the first list at least.
    m_layouts->setDocks({mediaDock,
                         transitionsDock,
                         m_panels->sourceDock(),
                         m_panels->effectsDock(),
                         presetsDock,
                         threeDDock,
                         colourDock,
                         colourNodesDock,
                         m_panels->flexDock(),
                         m_panels->mixerDock(),
                         multicamDock,
                         programDock,
                         inspectorDock,
                         m_panels->reviewDock(),
                         rundownDock,
                         m_panels->graphDock(),
                         m_panels->scopesDock(),
                         referenceDock,
                         qualityDock,
                         subtitlesDock,
                         m_panels->assistantDock(),
                         timelineDock},
                        {inspectorDock, m_panels->reviewDock(), rundownDock, qualityDock, subtitlesDock,
                         m_panels->assistantDock()});

    // The bars receive the four areas that were missing when they were made. The menus are built
    // only after that, because their entries may need those areas.
    m_bars->connectAreas(BarsArea::Areas{m_clipEdits.get(), m_teamArea.get(), m_tools.get(), m_pages.get()});
    m_bars->buildMenuBar(menuWidget);
    // The built-in arrangement is applied first as a fallback. On a first start both stored values
    // are empty, the restore calls return false and change nothing, and the window keeps its first
    // size and this layout. The same holds for a panel state saved under another kStateVersion.
    // restoreState matches docks by object name, so it has to follow their creation.
    m_layouts->editingLayout();

    restoreGeometry(m_settings.value(QStringLiteral("window/geometry")).toByteArray());
    restoreState(m_settings.value(QStringLiteral("window/panels")).toByteArray(), LayoutsArea::kStateVersion);
    // Hidden after the restore on purpose: a saved state can contain these two docks as visible
    // and would bring them back if this came earlier.
    presetsDock->hide();
    threeDDock->hide();

    connect(this, &QMainWindow::tabifiedDockWidgetActivated, this, [this] { m_layouts->foldPanels(); });
    for (QDockWidget *d : m_layouts->foldList()) {
        // The cast is unchecked, so each dock in the fold list must have a PanelBar as its title
        // bar. A dock with another title widget must stay out of that list.
        static_cast<PanelBar *>(d->titleBarWidget())->clickFunction = [this, d] { m_layouts->showPanel(d); };
        connect(d, &QDockWidget::topLevelChanged, this, [this, d](bool floating) {
            // A panel that is pulled out is unfolded, since a floating window showing only its
            // title bar would be of little use. Docking it again does not fold it here.
            if (floating)
                m_layouts->setPanelFolded(d, false);
        });
    }
    // The whole list is folded first and the inspector opened afterwards, so that the window
    // starts with the inspector showing; the other way round the folding would come last.
    m_layouts->foldPanels();
    m_layouts->showPanel(inspectorDock);

    // The layout is saved while the window and its docks still exist. The destructor removes this
    // connection, so a window destroyed before the application quits does not save from here.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_layouts->saveLayout(); });

    // Comes this late because the panels are connected to nine areas, and each of them must have
    // been made by now.
    m_panels->connectPanels(PanelsArea::Areas{m_files.get(), m_media.get(), m_monitors.get(), m_generated.get(),
                                              m_sequences.get(), m_teamArea.get(), m_clipEdits.get(), m_pages.get(),
                                              m_export.get()});

    // The assistant's tools act on this window; each call's commits are the only ones a request lets in.
    auto tools = std::make_shared<AssistantTools>(
        AssistantTools::Host{[this]() -> const Project & { return m_undo->project(); },
                             [this](const Project &p, const QString &what) { m_undo->commit(p, what); },
                             [this] { return m_undo->assistantSteps(); },
                             [this](const QString &id) { return m_commandsArea->hasCommand(id); },
                             [this](const QString &id) {
                                 // An unknown id gives an empty text, so the null pointer never
                                 // travels on to the assistant's tools.
                                 const EditorCommand *c = m_commandsArea->command(id);
                                 return c ? c->text : QString();
                             },
                             [this](const QString &id) { m_commandsArea->run(id); },
                             [this] { return m_panels->timeline()->selection(); },
                             [this](const QSet<int32_t> &ids) { m_panels->timeline()->setSelection(ids); },
                             [this] { return m_panels->timeline()->playhead(); },
                             [this](qint64 frame) {
                                 // Both are moved explicitly, the program picture and the
                                 // timeline's playhead, so that the assistant leaves them on the
                                 // same frame.
                                 m_panels->programMonitor()->player()->seek(frame);
                                 m_panels->timeline()->setPlayhead(frame, true);
                             },
                             [this] { return m_panels->assistant()->hidesNames(); },
                             [this](const QString &kind, int variant) { m_generated->addGenerator(kind, variant); },
                             [this](int kind) -> std::optional<EffectPack> {
                                 // The shared pointer may be empty when the context has no effects
                                 // of the user's own; the answer is then the same as for a kind
                                 // without an installed pack, namely nothing.
                                 const std::shared_ptr<MyEffects> &mine = m_context->myEffects();
                                 return mine ? installedPackForMotionGraphic(kind, mine->installed()) : std::nullopt;
                             },
                             [this](const QString &id) { m_generated->applyLibraryItem(id); }});
    // The definitions are read again each time this runs, and not once at start. The handlers hold
    // the tools through a shared pointer, which keeps them alive after the constructor's local is
    // gone. The return value tells the panel whether the team allows editing at all.
    m_panels->assistant()->beginRequest = [this, tools] {
        m_panels->assistant()->setTools(tools->definitions(),
                                        [this, tools](const QString &name, const QJsonObject &input) {
                                            AssistantToolResult result;
                                            // The tool runs inside the undo area's call, which is
                                            // what lets its commits through. The result is
                                            // captured by reference, so the inner function has to
                                            // finish before this call returns; if it is not run,
                                            // the default result goes back.
                                            m_undo->runAssistantTool([&] { result = tools->run(name, input); });
                                            return result;
                                        });
        return m_teamArea->canEdit();
    };

    m_panels->startAutosave();
    applyPerformanceSettings();
    m_panels->startDiskChecks();

    // Last of the areas, because it takes pointers to most of the others. Only from here on does
    // the timelineCommand callback given out at the top have any effect.
    m_timelineCommands = std::make_unique<TimelineCommandsArea>(
        TimelineCommandsArea::Services{this, m_context, &m_settings, m_undo.get(), m_panels.get(), m_monitors.get(),
                                       m_sequences.get(), m_clipEdits.get(), m_tools.get(), m_pages.get(),
                                       m_media.get()},
        TimelineCommandsArea::Host{status, [this](const QString &name) { m_panels->showDock(name); },
                                   [this](const QString &word) { m_panels->showMonitorTool(word); },
                                   [this] { m_panels->holdReference(); }, [this] { transcribe(); },
                                   [this] { newProgramme(-1); }, toolTarget, [this] { savePerformanceSettings(); },
                                   [this](bool on, bool report) { setUseProxies(on, report); },
                                   [this] {
                                       // A project that has never been saved has no path, so the
                                       // data folder is used instead. With the path
                                       // "/films/a/cut.x" the answer is "/films/a".
                                       return m_files->filePath().isEmpty()
                                           ? m_dataFolder
                                           : QFileInfo(m_files->filePath()).absolutePath();
                                   }});
    // The shortcuts are built once the command areas are complete. The first projectChanged then
    // brings the finished window into line with the project, and the source monitor starts out
    // with no media.
    m_bars->buildShortcuts();
    projectChanged();
    m_panels->sourceMonitor()->showMedia(nullptr, project(), 0);
}

// This body runs before the member areas are destroyed, and the child widgets go last, in the base
// class. A late signal handled by the window would then reach areas that no longer exist.
// findChildren searches all levels, and lambdas connected with the window as context are cut as
// well.
EditorWindow::~EditorWindow()
{
    // The panels go after the window's own members; nothing they signal on
    // the way may reach the window any more.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // The application object is not a child of the window, so the loop does not cover it; this
    // also drops the saving of the layout at quit.
    disconnect(qApp, nullptr, this, nullptr);
}

// Asks through the context's own asker when one is set, and otherwise through a modal message box
// owned by the window. Buttons travel as plain integers and are turned into Qt's types only here,
// so an asker has to return the value of a standard button, just as exec does.
int EditorWindow::ask(const QString &title, const QString &text, int buttons, int defaultButton)
{
    if (m_context->questionAsker())
        return m_context->questionAsker()(this, title, text, buttons, defaultButton);
    // A lone OK asks nothing: it is a notice, not a question.
    const QMessageBox::Icon icon = buttons == QMessageBox::Ok ? QMessageBox::Information : QMessageBox::Question;
    QMessageBox box(icon, title, text, QMessageBox::StandardButtons(buttons), this);
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return box.exec();
}

} // namespace editor
