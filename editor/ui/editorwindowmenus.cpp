// The main menu bar: eleven menus over the command table, the panels and
// the tool catalogue.
#include "editor/ui/editorwindow.h"

#include "common/look.h"
#include "editor/catalog/toolcatalogue.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

namespace editor {

namespace {

// A menu row: a command id, or a panel ("open:" and the dock's object name);
// a row without text is a separator.
struct MenuRow
{
    const char *text;
    const char *what;
};

#define TR(text) QT_TRANSLATE_NOOP("editor::EditorWindow", text)

const MenuRow kEdit[] = {
    {TR("Undo"), "undo"},
    {TR("Redo"), "redo"},
    {nullptr, nullptr},
    {TR("Select all"), "selectAll"},
    {TR("Deselect"), "deselect"},
    {TR("Delete"), "delete"},
    {TR("Delete and close the gap"), "rippleDelete"},
    {TR("Duplicate"), "duplicate"},
    {TR("Paste attributes"), "pasteAttributes"},
    {nullptr, nullptr},
    {TR("Go to timecode..."), "goToTimecode"},
    {TR("Move the selected clips to a timecode..."), "moveToTimecode"},
    {TR("Keyboard shortcuts..."), "keyboard"},
};

const MenuRow kMontage[] = {
    {TR("Cut at the playhead"), "cutAll"},
    {TR("Join with the next part"), "join"},
    {TR("Insert"), "insert"},
    {TR("Overwrite"), "overwrite"},
    {TR("Replace edit"), "replaceEdit"},
    {nullptr, nullptr},
    {TR("Ripple trim the start to the playhead"), "rippleStart"},
    {TR("Ripple trim the end to the playhead"), "rippleEnd"},
    {TR("Extend the nearest cut to the playhead"), "extend"},
    {TR("Close all gaps"), "gaps"},
    {nullptr, nullptr},
    {TR("Speed / duration..."), "speed"},
    {TR("Speed ramp..."), "speedRamp"},
    {TR("Optical flow slow motion"), "opticalFlow"},
    {TR("Trim editor..."), "trimEditor"},
    {TR("Play backwards"), "reverse"},
    {TR("Freeze frame here"), "freeze"},
    {TR("Match frame"), "match"},
    {nullptr, nullptr},
    {TR("Nest into a new sequence..."), "nest"},
    {TR("Make a compound clip of the selection"), "compound"},
    {TR("Break apart a compound or nested clip"), "breakApart"},
    {TR("Scene detection: cut the clip where its shots change"), "detectScenes"},
    {nullptr, nullptr},
    {TR("Mark In"), "markIn"},
    {TR("Mark Out"), "markOut"},
    {TR("Add a marker"), "marker"},
    {TR("Snapping"), "snap"},
    {TR("Magnetic timeline: gaps close by themselves"), "magnetic"},
    {TR("Lock the timeline"), "lockTimeline"},
};

const MenuRow kVideo[] = {
    {TR("Add a video track"), "videoTrack"},
    {TR("Source monitor"), "open:source"},
    {TR("Multi-camera monitor"), "open:multicam"},
    {TR("Make a multi-camera clip, in sync as placed..."), "multicam"},
    {TR("Make a multi-camera clip, synced by sound..."), "multicamSound"},
    {TR("Make a multi-camera clip, synced by timecode..."), "multicamTimecode"},
    {nullptr, nullptr},
    {TR("Safe areas on the monitors"), "safeAreas"},
    {TR("Show the motion path on the monitor"), "motionPath"},
    {TR("Program full screen"), "fullScreen"},
    {TR("Program on another screen (external monitor)"), "externalOutput"},
    {nullptr, nullptr},
    {TR("Make proxies of all the footage"), "proxyAll"},
    {TR("Play proxies"), "proxyToggle"},
};

const MenuRow kAudio[] = {
    {TR("Add an audio track"), "audioTrack"},
    {TR("Mixer"), "open:mixer"},
    {TR("Audio mixer page"), "mixerPage"},
    {nullptr, nullptr},
    {TR("Record a voice-over..."), "voiceOver"},
    {TR("Sync by sound"), "syncSound"},
    {TR("Isolate dialogue"), "isolateDialogue"},
    {TR("Enhance voice"), "enhanceVoice"},
    {TR("J-cut: the sound's cut to the playhead, before the picture's"), "jCut"},
    {TR("L-cut: the sound's cut to the playhead, after the picture's"), "lCut"},
};

const MenuRow kEffectsTail[] = {
    {nullptr, nullptr},
    {TR("Graph editor"), "open:graph"},
    {TR("Node colour grading..."), "nodeGrade"},
    {TR("Make a transition of your own..."), "transitionEditor"},
    {TR("Graphics template designer..."), "graphicsDesigner"},
    {TR("JORV Motion Kit..."), "motionKit"},
    {TR("Broadcast graphics"), "broadcastGraphics"},
    {nullptr, nullptr},
    {TR("Subtitles"), "open:subtitles"},
    {TR("Add a subtitle at the playhead"), "addSubtitle"},
    {TR("Speech to text: subtitles from the sound..."), "transcribe"},
};

const MenuRow kColour[] = {
    {TR("Colour"), "open:colour"},
    {TR("Scopes"), "open:scopes"},
    {TR("Reference monitor"), "open:reference"},
    {nullptr, nullptr},
    {TR("Auto white balance of the selected clip"), "autoWhiteBalance"},
    {TR("Hold this frame as the reference"), "holdReference"},
    {TR("False colour on the program monitor"), "falseColour"},
    {TR("Mark what is not broadcast safe"), "illegalLevels"},
    {TR("Broadcast safe limiter for the sequence"), "broadcastSafe"},
};

const MenuRow kOnAir[] = {
    {TR("Rundown"), "open:rundown"},
    {TR("Segments between markers"), "segmentsPanel"},
    {TR("Quality control"), "open:quality"},
    {TR("Run the quality check"), "qualityRun"},
    {nullptr, nullptr},
    {TR("Review: comments, versions, team"), "open:review"},
    {TR("Comment on this frame"), "comment"},
    {TR("Hand over the edit"), "handOver"},
    {nullptr, nullptr},
    {TR("Send to Tremola"), "sendToStudio"},
};

const MenuRow kHelpCommands[] = {
    {TR("User guide"), "guide"},
    {TR("All features..."), "features"},
    {TR("Keyboard shortcuts..."), "keyboard"},
    {nullptr, nullptr},
    {TR("Performance..."), "performanceWindow"},
};

#undef TR

} // namespace

QAction *EditorWindow::addCommandAction(QMenu *menu, const QString &id, const QString &text)
{
    QAction *a = menu->addAction(text, this, [this, id] { runCommand(id); });
    a->setObjectName(QStringLiteral("menu:") + id);
    a->setData(id);
    a->setProperty("label", text);
    m_commandActions.append(a);
    showCommandKeys(a);
    return a;
}

void EditorWindow::showCommandKeys(QAction *a) const
{
    const QString label = a->property("label").toString();
    const QList<QKeySequence> keys = keysFor(a->data().toString());
    a->setText(keys.isEmpty() ? label
                              : label + QLatin1Char('\t') + keys.constFirst().toString(QKeySequence::NativeText));
}

void EditorWindow::addMenuRows(QMenu *menu, const MenuRowList &rows)
{
    for (const auto &[text, what] : rows) {
        if (text.isEmpty()) {
            menu->addSeparator();
        } else if (what.startsWith(QLatin1String("open:"))) {
            if (QDockWidget *d = dock(what.mid(5)))
                addPanelAction(menu, d, text);
        } else {
            addCommandAction(menu, what, text);
        }
    }
}

void EditorWindow::buildMenuBar(QWidget *menuWidget)
{
    auto *bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("mainMenu"));
    bar->setNativeMenuBar(false);
    bar->setStyleSheet(
        QStringLiteral("QMenuBar { background: %1; color: %2; padding: 1px 6px; border-bottom: 1px solid %3; }"
                       "QMenuBar::item { padding: 4px 11px; background: transparent; }"
                       "QMenuBar::item:selected, QMenuBar::item:pressed { background: %4; color: %5; "
                       "border-radius: 3px; }")
            .arg(lookTokenValue(QStringLiteral("@deep")), lookTokenValue(QStringLiteral("@text")),
                 lookTokenValue(QStringLiteral("@line")), lookTokenValue(QStringLiteral("@raised")),
                 lookTokenValue(QStringLiteral("@brass"))));
    const auto rows = [](const auto &table) {
        MenuRowList list;
        for (const MenuRow &r : table)
            list.append({r.text ? tr(r.text) : QString(), r.what ? QLatin1String(r.what) : QString()});
        return list;
    };

    QMenu *file = bar->addMenu(tr("File"));
    addMenuRows(file, {{tr("New project"), QStringLiteral("newProject")},
                       {tr("Open..."), QStringLiteral("open")},
                       {tr("Save"), QStringLiteral("save")},
                       {tr("Save as..."), QStringLiteral("saveAs")},
                       {},
                       {tr("Import..."), QStringLiteral("import")},
                       {tr("New programme from a template..."), QStringLiteral("programmeTemplate")},
                       {},
                       {tr("Export..."), QStringLiteral("export")},
                       {tr("Make a GIF..."), QStringLiteral("makeGif")},
                       {tr("Render queue"), QStringLiteral("renderQueue")},
                       {tr("Send to Tremola"), QStringLiteral("sendToStudio")},
                       {},
                       {tr("Settings..."), QStringLiteral("settings")},
                       {}});
    file->addAction(tr("Exit"), this, &QWidget::close);
    addMenuRows(bar->addMenu(tr("Edit")), rows(kEdit));
    addMenuRows(bar->addMenu(tr("Montage")), rows(kMontage));
    addMenuRows(bar->addMenu(tr("Video")), rows(kVideo));
    addMenuRows(bar->addMenu(tr("Audio")), rows(kAudio));

    QMenu *effects = bar->addMenu(tr("Effects"));
    addPanelAction(effects, m_effectsDock, tr("Effect controls"));
    addPanelAction(effects, m_flexDock, tr("Flex warp"));
    effects->addAction(tr("Effects library"), this, [this] { openDock(m_effectsDock); });
    effects->addAction(tr("Presets"), this, [this] { showLibraryPage(true, 0); });
    effects->addAction(tr("Transitions"), this, [this] { showLibraryPage(true, 1); });
    addMenuRows(effects, rows(kEffectsTail));
    addMenuRows(bar->addMenu(tr("Colour")), rows(kColour));
    addMenuRows(bar->addMenu(tr("On air")), rows(kOnAir));

    QMenu *windows = bar->addMenu(tr("Windows"));
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { fillPanelsMenu(windows); });

    QMenu *tools = bar->addMenu(tr("Tools"));
    tools->setObjectName(QStringLiteral("menu:tools"));
    addCommandAction(tools, QStringLiteral("tools"), tr("All tools..."));
    tools->addSeparator();
    const QString notYet = QCoreApplication::translate("editor::ToolsPage", "not in the program yet");
    for (const ToolGroup &group : toolCatalogue()) {
        QMenu *sub = tools->addMenu(group.title);
        for (const ToolEntry &tool : group.tools) {
            QAction *a = sub->addAction(tool.key.isEmpty() ? tool.title + QStringLiteral("  \u00b7  ") + notYet
                                                           : tool.title);
            a->setObjectName(QStringLiteral("tool:") + tool.title);
            a->setEnabled(!tool.key.isEmpty());
            connect(a, &QAction::triggered, this, [this, key = tool.key] { runTool(key); });
        }
    }

    QMenu *help = bar->addMenu(tr("Help"));
    addMenuRows(help, rows(kHelpCommands));
    help->addAction(tr("System requirements..."), this, [this] { showSystemRequirements(); });
    help->addAction(tr("Check for updates..."), this, [this] { checkForUpdatesNow(); });
    help->addAction(tr("About JORV Editor"), this, [this] { notBuiltYet(tr("The about box")); });
    // Kept aside for the --grab pictures and the preview menu of the first half.
    QMenu *preview = bar->addMenu(tr("Playback resolution"));
    connect(preview, &QMenu::aboutToShow, this, [this, preview] { fillPreviewMenu(preview); });
    static_cast<QBoxLayout *>(menuWidget->layout())->insertWidget(0, bar);
}

void EditorWindow::runTool(const QString &key)
{
    if (key.startsWith(QLatin1String("cmd:"))) {
        runCommand(key.mid(4));
    } else if (key.startsWith(QLatin1String("open:"))) {
        openDock(dock(key.mid(5)));
    } else if (!key.isEmpty()) {
        notBuiltYet(key);
    }
}

} // namespace editor
