// The header bar with the project menu, the timeline bar with its sequence
// tabs, edit buttons and tool rail, and the window's menu bar.
#include "editor/ui/editorwindow.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/render/player.h"
#include "editor/ui/editorlook.h"
#include "editor/ui/levelmeter.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/panelbar.h"
#include "editor/ui/timecode.h"
#include "editor/ui/timelinewidget.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>

namespace editor {

namespace {

// Holds untranslated text; the tool tip goes through tr() when the rail is built, so it follows
// the language in use at that time.
struct ToolRow
{
    const char *icon;
    const char *toolTip;
};

// The position of a row is the tool number passed to TimelineWidget::setTool, so reordering rows
// changes which tool a key selects. The loop in buildToolRail runs over exactly these eight rows
// and must change with them.
const ToolRow kTools[] = {
    {"select", QT_TRANSLATE_NOOP("editor::EditorWindow",
                                 "Select, move and trim clips (V). Hold Alt for one clip of a linked pair")},
    {"blade", QT_TRANSLATE_NOOP("editor::EditorWindow", "Cut a clip where you click (B)")},
    {"roll", QT_TRANSLATE_NOOP("editor::EditorWindow", "Move the cut between two clips (N)")},
    {"slip", QT_TRANSLATE_NOOP("editor::EditorWindow", "Use another part of the file in the same place (Y)")},
    {"rippleEdit",
     QT_TRANSLATE_NOOP("editor::EditorWindow",
                       "Ripple trim: drag an edge and everything after it follows, no gap is left (T)")},
    {"slide", QT_TRANSLATE_NOOP("editor::EditorWindow",
                                "Slide: move a clip between its neighbours, which give and take the frames (U)")},
    {"stretch", QT_TRANSLATE_NOOP("editor::EditorWindow",
                                  "Rate stretch: drag the end of a clip to make it slower or faster (R)")},
    {"trackSelect",
     QT_TRANSLATE_NOOP("editor::EditorWindow",
                       "Track select: click to select everything from there on, Shift for one track only (A)")},
};

} // namespace

// Builds the bar and returns it without a parent, so the caller must place it in a layout or take
// ownership. The labels and buttons kept in members can be used only after this has run.
QWidget *EditorWindow::buildHeaderBar()
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    auto *projectButton = new QToolButton;
    projectButton->setObjectName(QStringLiteral("projectMenu"));
    projectButton->setText(tr("Project"));
    // Without a focus policy a click on the button leaves the keyboard focus where it was.
    projectButton->setFocusPolicy(Qt::NoFocus);
    auto *projectMenu = new QMenu(projectButton);
    buildProjectMenu(projectMenu);
    projectButton->setMenu(projectMenu);
    // InstantPopup opens the menu on the press itself; the button has no action of its own.
    projectButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(projectButton);
    m_titleLabel = new QLabel;
    m_titleLabel->setFont(uiFont(14, 700));
    row->addWidget(m_titleLabel);
    m_undoButton = new QToolButton;
    m_undoButton->setIcon(namedIcon(QStringLiteral("undo")));
    m_undoButton->setToolTip(tr("Undo (Ctrl+Z)"));
    m_undoButton->setProperty("compact", true);
    m_redoButton = new QToolButton;
    m_redoButton->setIcon(namedIcon(QStringLiteral("redo")));
    m_redoButton->setToolTip(tr("Redo (Ctrl+Shift+Z)"));
    m_redoButton->setProperty("compact", true);
    connect(m_undoButton, &QToolButton::clicked, this, &EditorWindow::undo);
    connect(m_redoButton, &QToolButton::clicked, this, &EditorWindow::redo);
    row->addWidget(m_undoButton);
    row->addWidget(m_redoButton);
    m_headerToggle = new QToolButton;
    m_headerToggle->setIcon(namedIcon(QStringLiteral("preset")));
    m_headerToggle->setToolTip(tr("Presets"));
    m_headerToggle->setCheckable(true);
    // Reacts to toggled rather than clicked, so a setChecked call from code that changes the state
    // also shows or hides the page.
    connect(m_headerToggle, &QToolButton::toggled, this, [this](bool on) { showLibraryPage(on, 0); });
    row->addWidget(m_headerToggle);
    row->addStretch(1);
    m_formatLabel = new QLabel;
    m_formatLabel->setFont(uiFont(12, 600));
    row->addWidget(m_formatLabel);
    m_timecodeLabel = new QLabel(formatTimecode(0, 25));
    m_timecodeLabel->setFont(uiFont(17, 600));
    row->addWidget(m_timecodeLabel);
    m_updateButton = new QToolButton;
    m_updateButton->setObjectName(QStringLiteral("primary"));
    // Starts hidden and gets no click handler here; whoever shows it has to supply its text and
    // action.
    m_updateButton->hide();
    row->addWidget(m_updateButton);
    return header;
}

// Fills the menu in display order, each entry with an id, a text, its default keys, an action and
// an icon. Entries that call notBuiltYet only put a message in the status line and leave the
// project alone.
void EditorWindow::buildProjectMenu(QMenu *menu)
{
    // Wraps the plain C strings once, so that the rows below stay short. QLatin1String does not
    // copy its text, which is fine for literals because they live as long as the program.
    const auto add = [this, menu](const char *id, const QString &text, const char *keys, std::function<void()> slot,
                                  const char *icon) {
        addMenuCommand(menu, QLatin1String(id), text, QLatin1String(keys), std::move(slot), QLatin1String(icon));
    };
    add("newProject", tr("New project"), "Ctrl+N", [this] { newProject(); }, "");
    add("open", tr("Open..."), "Ctrl+O", [this] { notBuiltYet(tr("Opening a project from a dialog")); }, "folder");
    add("save", tr("Save"), "Ctrl+S", [this] { save(); }, "");
    add("saveAs", tr("Save as..."), "Ctrl+Shift+S", [this] { saveAs(); }, "");
    add("import", tr("Import media..."), "Ctrl+I", [this] { notBuiltYet(tr("Importing from a dialog")); }, "import");
    add("export", tr("Export..."), "Ctrl+E", [this] { notBuiltYet(tr("Export")); }, "export");
    add("exportVideoTool", tr("Export as a video tool..."), "", [this] { notBuiltYet(tr("Export")); }, "export");
    add("makeGif", tr("Make a GIF..."), "Ctrl+Alt+Shift+G", [this] { notBuiltYet(tr("Making a GIF")); }, "export");
    add("renderQueue", tr("Render queue"), "Ctrl+Alt+R", [this] { notBuiltYet(tr("The render queue window")); },
        "montage");
    add("sendToStudio", tr("Send to Tremola"), "Ctrl+Shift+B", [this] { notBuiltYet(tr("Sending to Tremola")); },
        "camera");
    add("performanceWindow", tr("Performance..."), "Ctrl+Alt+F", [this] { notBuiltYet(tr("Performance")); }, "");
    add("handOver", tr("Hand over the project..."), "", [this] { notBuiltYet(tr("Handing over")); }, "");
    add("keyboard", tr("Keyboard shortcuts..."), "Ctrl+Alt+K", [this] { saveKeyboardShortcuts(); }, "keyboard");
    add("guide", tr("User guide"), "F1", [this] { notBuiltYet(tr("The user guide")); }, "guide");
    add("features", tr("All features..."), "Shift+F1", [this] { notBuiltYet(tr("The feature list")); }, "");
    add("tools", tr("Tools..."), "Shift+F2", [this] { notBuiltYet(tr("The tools page")); }, "");
    add("settings", tr("Settings..."), "Ctrl+,", [this] { notBuiltYet(tr("The settings window")); }, "");
}

// Besides returning the rail, this sets m_railKeys, m_magnetKey and m_proxyKey. The slots that
// need the timeline read m_timeline when a key is clicked, not while the rail is built.
QWidget *EditorWindow::buildToolRail()
{
    auto *rail = new QFrame;
    rail->setObjectName(QStringLiteral("toolRail"));
    // The id selector limits the background and border to the frame itself, so the keys and labels
    // inside do not inherit them.
    rail->setStyleSheet(QStringLiteral("#toolRail { background: #121317; border: 1px solid #1f2126; border-radius: 8px; }"));
    auto *grid = new QGridLayout(rail);
    grid->setContentsMargins(4, 5, 4, 5);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    auto *title = new QLabel(tr("TOOLS"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(uiFont(9, 700, 1.5));
    grid->addWidget(title, 0, 0, 1, 2);
    auto *group = new QButtonGroup(rail);
    // Exclusive, so checking one tool unchecks the previous one and a click on the checked key
    // cannot leave the rail without a tool.
    group->setExclusive(true);
    for (int mode = 0; mode < 8; ++mode) {
        auto *key = new RailKey(QLatin1String(kTools[mode].icon), tr(kTools[mode].toolTip));
        key->setIconSize(QSize(20, 20));
        key->setProperty("compact", true);
        key->setFixedSize(38, 34);
        key->setFocusPolicy(Qt::NoFocus);
        key->setCheckable(true);
        // Tool 0, the select tool, starts checked. This does not call setTool, so the key has to
        // agree with the tool the timeline starts with.
        key->setChecked(mode == 0);
        group->addButton(key, mode);
        // Uses clicked, not toggled: checking a key from code updates the rail without calling
        // setTool again, and the key that loses its check does not trigger anything.
        connect(key, &QToolButton::clicked, this, [this, mode] { m_timeline->setTool(mode); });
        // Two keys to a row, below the title in row 0. Mode 5 lands in row 5 / 2 + 1 = 3, column
        // 1; mode 7 ends in row 4, which leaves row 5 for the dividing line.
        grid->addWidget(key, mode / 2 + 1, mode % 2);
        m_railKeys.append(key);
    }
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #2c2c32; border: none;"));
    grid->addWidget(line, 5, 0, 1, 2);
    m_magnetKey = new RailKey(QStringLiteral("magnet"), tr("Clips stick to cuts, markers and the playhead (S)"));
    m_magnetKey->setText(tr("Magnet"));
    m_magnetKey->setCheckable(true);
    // Set before buildTimelineBar connects the toggled signal, so this first state does not reach
    // the timeline's snapping flag.
    m_magnetKey->setChecked(true);
    grid->addWidget(m_magnetKey, 6, 0);
    m_proxyKey = new RailKey(QStringLiteral("proxy"),
                             tr("Play the small proxy copies of the footage for smooth editing; the export always uses "
                                "the originals (Ctrl+Alt+P). Right-click a file in the media to make its proxy"));
    m_proxyKey->setText(tr("Proxy"));
    m_proxyKey->setCheckable(true);
    // Proxies count as switched on when the setting was never saved. As the signal is connected
    // later, restoring the state does not call setUseProxies.
    m_proxyKey->setChecked(m_settings.value(QStringLiteral("proxies/use"), true).toBool());
    grid->addWidget(m_proxyKey, 6, 1);
    // The empty row 7 takes all spare height and so pushes the keyboard key to the bottom of the
    // rail.
    grid->setRowStretch(7, 1);
    auto *keyboard = new RailKey(
        QStringLiteral("keyboard"),
        tr("Keyboard shortcuts: see every key on a drawn keyboard and change them (Ctrl+Alt+K)"));
    connect(keyboard, &QToolButton::clicked, this, &EditorWindow::saveKeyboardShortcuts);
    grid->addWidget(keyboard, 8, 0, 1, 2, Qt::AlignCenter);
    return rail;
}

// Creates the sequence tabs, the status label, the timeline and the level meter, and through
// buildToolRail the rail keys. The members they are kept in must not be used before this has run.
// The button actions capture the window and look up m_timeline when they run, which is why they
// can be set up before the timeline exists.
QWidget *EditorWindow::buildTimelineBar()
{
    auto *bar = new QWidget;
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *card = nullptr;
    // makeCard returns the outer widget and hands back its inner layout through the pointer; the
    // rows below are added to that layout.
    outer->addWidget(makeCard(QString(), &card));
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    m_sequenceTabs = new QTabBar;
    m_sequenceTabs->setObjectName(QStringLiteral("panelTabs"));
    m_sequenceTabs->setDrawBase(false);
    m_sequenceTabs->setExpanding(false);
    m_sequenceTabs->setFocusPolicy(Qt::NoFocus);
    m_sequenceTabs->setFont(uiFont(11, 600, 1));
    m_sequenceTabs->setToolTip(tr("The sequences of the project, each a timeline of its own. Double-click to rename; "
                                  "drag one from the media onto another sequence to use it there as one clip"));
    top->addWidget(m_sequenceTabs);
    connect(m_sequenceTabs, &QTabBar::currentChanged, this, [this](int index) {
        // Qt reports index -1 when no tab is left, and that has no sequence to open. The sequence
        // id comes from the tab's data, not its position.
        if (index >= 0)
            openSequence(m_sequenceTabs->tabData(index).toInt(), 0);
    });
    top->addSpacing(14);
    // Collects the buttons of one group. After each setSegments call the list is cleared, or the
    // next group would also contain the buttons of the one before.
    QList<QToolButton *> segment;
    addBarButton(top, &segment, QStringLiteral("scissors"), tr("Cut"), tr("Cut every track at the playhead (Ctrl+K)"),
                 [this] { cutAllAtPlayhead(); });
    addBarButton(top, &segment, QStringLiteral("trash"), QString(),
                 tr("Remove the selected clips and leave a gap (Del)"), [this] { removeSelected(false); });
    addBarButton(top, &segment, QStringLiteral("ripple"), tr("Close gap"),
                 tr("Remove the selected clips and pull what follows (Shift+Del)"), [this] { removeSelected(true); });
    addBarButton(top, &segment, QStringLiteral("link"), QString(),
                 tr("Join the selected clip with the next part of the same shot (Ctrl+J)"), [this] { joinSelected(); });
    // Gets an empty handler because buildMontageMenu below supplies what the button offers.
    QToolButton *montage = addBarButton(top, &segment, QStringLiteral("montage"), tr("Montage"),
                                        tr("Professional montage commands: ripple to the playhead, speed, freeze frame, "
                                           "match frame, duplicate, gaps"),
                                        {});
    montage->setObjectName(QStringLiteral("montage"));
    montage->setFont(uiFont(12, 600));
    buildMontageMenu(montage);
    setSegments(segment);
    segment.clear();
    top->addSpacing(8);
    // Track kind 0 is video and kind 1, in the next button, is audio.
    addBarButton(top, &segment, QStringLiteral("videoTrack"), tr("Video track +"), tr("Add a video track"),
                 [this] { addTrackCommand(0); });
    addBarButton(top, &segment, QStringLiteral("audioTrack"), tr("Audio track +"), tr("Add an audio track"),
                 [this] { addTrackCommand(1); });
    addBarButton(top, &segment, QStringLiteral("mic"), QString(),
                 tr("Record a voice-over from the microphone at the playhead (Ctrl+Shift+R)"),
                 [this] { timelineCommand(QStringLiteral("voiceOver")); });
    addBarButton(top, &segment, QStringLiteral("mixer"), QString(),
                 tr("Mixer: the level, pan and effects of every track (Ctrl+Shift+M)"), [this] {
                     m_mixerDock->show();
                     // Showing alone is not enough when the dock is tabbed behind another one;
                     // raising brings its tab to the front.
                     m_mixerDock->raise();
                 });
    setSegments(segment);
    segment.clear();
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("status"));
    // The Ignored policy keeps a long message from widening the bar and with it the window. The
    // label takes the width left over through its stretch of 1 instead.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(m_statusLabel, 1);
    top->addSpacing(8);
    addBarButton(top, &segment, QStringLiteral("zoomOut"), QString(), tr("Zoom out (-)"),
                 [this] { m_timeline->zoomBy(0.8); });
    addBarButton(top, &segment, QStringLiteral("zoomIn"), QString(), tr("Zoom in (+)"),
                 [this] { m_timeline->zoomBy(1.25); });
    addBarButton(top, &segment, QStringLiteral("fit"), tr("Fit"), tr("Show the whole edit (Shift+Z)"),
                 [this] { m_timeline->zoomToFit(); });
    setSegments(segment);
    card->addLayout(top, 0);

    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    // The timeline is given a pointer to the window's own project, so m_project has to stay at the
    // same address and outlive the widget.
    m_timeline = new TimelineWidget(&m_project);
    m_timeline->setProject(&m_project);
    m_timeline->setMediaCache(m_mediaCache);
    // Has to come before the connections at the end, which use the magnet and proxy keys created
    // in this call.
    body->addWidget(buildToolRail());
    body->addWidget(m_timeline, 1);
    m_levelMeter = new LevelMeter;
    m_levelMeter->setFixedWidth(52);
    m_levelMeter->setToolTip(tr("Program sound level in dB. Click to open the mixer"));
    m_levelMeter->setCursor(Qt::PointingHandCursor);
    body->addWidget(m_levelMeter);
    card->addLayout(body, 1);

    // Connected only now because both ends, the rail key and the timeline, have to exist first.
    connect(m_magnetKey, &QToolButton::toggled, this, [this](bool on) { m_timeline->snapping = on; });
    connect(m_proxyKey, &QToolButton::toggled, this, [this](bool on) { setUseProxies(on, true); });
    // Commands raised inside the timeline take the same route as the voice-over button above,
    // through timelineCommand.
    connect(m_timeline, &TimelineWidget::command, this, &EditorWindow::timelineCommand);
    return bar;
}

// Brings the tabs in line with the project's sequences and marks the open one. The tabs are
// rebuilt only when the number, order, ids or names differ, so a call without such a change does
// not make them flicker.
void EditorWindow::refreshSequenceTabs()
{
    const QList<SequenceInfo> list = m_project.sequenceList();
    bool same = list.size() == m_sequenceTabs->count();
    // Stops at the first difference. When the counts differ the loop does not start, so tabData is
    // not asked for an index that does not exist.
    for (int i = 0; same && i < list.size(); ++i)
        same = m_sequenceTabs->tabData(i).toInt() == list.at(i).id && m_sequenceTabs->tabText(i) == list.at(i).name;
    // Removing, adding and selecting tabs all emit currentChanged, which would call openSequence
    // in the middle of the rebuild. The blocker silences the tab bar until the function returns.
    const QSignalBlocker blocker(m_sequenceTabs);
    if (!same) {
        while (m_sequenceTabs->count() > 0)
            m_sequenceTabs->removeTab(0);
        for (const SequenceInfo &info : list) {
            const int i = m_sequenceTabs->addTab(namedIcon(info.multicam ? QStringLiteral("camera") : QStringLiteral("sequence")),
                                                 info.name);
            // The id is what the currentChanged handler and the comparison above read back, so
            // each tab needs it.
            m_sequenceTabs->setTabData(i, info.id);
            m_sequenceTabs->setTabToolTip(i, info.multicam ? tr("Multi-camera sequence: one video track per camera")
                                                           : tr("Sequence"));
        }
    }
    // Runs even when the tabs were kept, because the open sequence can change while the list stays
    // the same.
    for (int i = 0; i < m_sequenceTabs->count(); ++i) {
        if (m_sequenceTabs->tabData(i).toInt() == m_project.sequenceId)
            m_sequenceTabs->setCurrentIndex(i);
    }
}

// The window and playback menus are filled each time they are about to open, so they can show the
// state at that moment; the layout entries are fixed.
void EditorWindow::buildMenuBar(QWidget *menuWidget)
{
    auto *menuBar = new QMenuBar;
    QMenu *windows = menuBar->addMenu(tr("Windows"));
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { fillPanelsMenu(windows); });
    QMenu *layouts = menuBar->addMenu(tr("Layouts"));
    layouts->addAction(tr("Standard"), this, &EditorWindow::editingLayout);
    layouts->addAction(tr("Colour"), this, &EditorWindow::colourLayout);
    layouts->addAction(tr("Sound"), this, &EditorWindow::soundLayout);
    QMenu *preview = menuBar->addMenu(tr("Playback resolution"));
    connect(preview, &QMenu::aboutToShow, this, [this, preview] { fillPreviewMenu(preview); });
    // The cast is unchecked, so menuWidget must already have a box layout. Position 0 puts the
    // menu bar before everything in it, and the insertion gives the bar its parent.
    static_cast<QBoxLayout *>(menuWidget->layout())->insertWidget(0, menuBar);
}

} // namespace editor
