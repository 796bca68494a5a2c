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
    // The English literal, marked for the translators but not translated here. The rows lambda in
    // buildMenuBar passes it to tr(), so the "editor::EditorWindow" context in the tables must
    // stay the class's own, or the lookup finds nothing and the English text is shown.
    const char *text;
    // An id for runCommand, or "open:" followed by the object name of a dock: "open:mixer" stands
    // for the dock named "mixer". It is null in separator rows, where addMenuRows does not look at
    // it.
    const char *what;
};

// Rows appear in the menu in table order. "keyboard" is also listed in kHelpCommands, so two
// actions carry that id and the same object name.
const MenuRow kEdit[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Undo"), "undo"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Redo"), "redo"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Select all"), "selectAll"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Deselect"), "deselect"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Delete"), "delete"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Delete and close the gap"), "rippleDelete"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Duplicate"), "duplicate"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Paste attributes"), "pasteAttributes"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Go to timecode..."), "goToTimecode"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Move the selected clips to a timecode..."), "moveToTimecode"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Keyboard shortcuts..."), "keyboard"},
};

const MenuRow kMontage[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Cut at the playhead"), "cutAll"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Join with the next part"), "join"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Insert"), "insert"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Overwrite"), "overwrite"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Replace edit"), "replaceEdit"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Ripple trim the start to the playhead"), "rippleStart"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Ripple trim the end to the playhead"), "rippleEnd"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Extend the nearest cut to the playhead"), "extend"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Close all gaps"), "gaps"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Speed / duration..."), "speed"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Speed ramp..."), "speedRamp"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Optical flow slow motion"), "opticalFlow"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim editor..."), "trimEditor"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Play backwards"), "reverse"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Freeze frame here"), "freeze"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Match frame"), "match"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Nest into a new sequence..."), "nest"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a compound clip of the selection"), "compound"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Break apart a compound or nested clip"), "breakApart"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Scene detection: cut the clip where its shots change"), "detectScenes"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Mark In"), "markIn"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Mark Out"), "markOut"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Add a marker"), "marker"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Snapping"), "snap"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Magnetic timeline: gaps close by themselves"), "magnetic"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Lock the timeline"), "lockTimeline"},
};

// The prefix alone decides what a row does: "open:multicam" leads to a panel, while "multicam" is
// handed to runCommand.
const MenuRow kVideo[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Add a video track"), "videoTrack"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Source monitor"), "open:source"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Multi-camera monitor"), "open:multicam"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a multi-camera clip, in sync as placed..."), "multicam"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a multi-camera clip, synced by sound..."), "multicamSound"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a multi-camera clip, synced by timecode..."), "multicamTimecode"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Safe areas on the monitors"), "safeAreas"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Show the motion path on the monitor"), "motionPath"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Program full screen"), "fullScreen"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Program on another screen (external monitor)"), "externalOutput"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Make proxies of all the footage"), "proxyAll"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Play proxies"), "proxyToggle"},
};

// "open:mixer" and "mixerPage" are different things: the first row needs a dock named "mixer", the
// second is a command id.
const MenuRow kAudio[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Add an audio track"), "audioTrack"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Mixer"), "open:mixer"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Audio mixer page"), "mixerPage"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Record a voice-over..."), "voiceOver"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Sync by sound"), "syncSound"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Isolate dialogue"), "isolateDialogue"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Enhance voice"), "enhanceVoice"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "J-cut: the sound's cut to the playhead, before the picture's"), "jCut"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "L-cut: the sound's cut to the playhead, after the picture's"), "lCut"},
};

// Starts with a separator because these rows are appended to the Effects menu after the entries
// buildMenuBar adds by hand.
const MenuRow kEffectsTail[] = {
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Graph editor"), "open:graph"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Node colour grading..."), "nodeGrade"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a transition of your own..."), "transitionEditor"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Graphics template designer..."), "graphicsDesigner"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "JORV Motion Kit..."), "motionKit"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Broadcast graphics"), "broadcastGraphics"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Subtitles"), "open:subtitles"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Add a subtitle at the playhead"), "addSubtitle"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Speech to text: subtitles from the sound..."), "transcribe"},
};

// The rows above the separator depend on docks being found by name. Were all of them missing, the
// separator would come first, and QMenu by default hides a separator at the top of a menu.
const MenuRow kColour[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Colour"), "open:colour"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Scopes"), "open:scopes"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Reference monitor"), "open:reference"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Auto white balance of the selected clip"), "autoWhiteBalance"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Hold this frame as the reference"), "holdReference"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "False colour on the program monitor"), "falseColour"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Mark what is not broadcast safe"), "illegalLevels"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Broadcast safe limiter for the sequence"), "broadcastSafe"},
};

// "segmentsPanel" has no "open:" prefix, so despite its name it runs as a command. "sendToStudio"
// is in the File menu too, and both entries run the same id.
const MenuRow kOnAir[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Rundown"), "open:rundown"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Segments between markers"), "segmentsPanel"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Quality control"), "open:quality"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Run the quality check"), "qualityRun"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Review: comments, versions, team"), "open:review"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Comment on this frame"), "comment"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Hand over the edit"), "handOver"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Send to Tremola"), "sendToStudio"},
};

// Holds the command rows of Help; the entries that call m_help directly are added after them in
// buildMenuBar.
const MenuRow kHelpCommands[] = {
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "User guide"), "guide"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "All features..."), "features"},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Keyboard shortcuts..."), "keyboard"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::EditorWindow", "Performance..."), "performanceWindow"},
};

} // namespace

// Makes a menu entry that runs a command and can have its key text renewed later. The id goes into
// the click handler, the object name ("undo" gives "menu:undo") and the action's data, from which
// showCommandKeys reads it back.
QAction *EditorWindow::addCommandAction(QMenu *menu, const QString &id, const QString &text)
{
    // The id is captured by value because the reference parameter is gone by the time the entry is
    // clicked.
    QAction *a = menu->addAction(text, this, [this, id] { runCommand(id); });
    a->setObjectName(QStringLiteral("menu:") + id);
    a->setData(id);
    // The plain label is kept apart from the action's text, since showCommandKeys overwrites that
    // text with label and keys together.
    a->setProperty("label", text);
    // The menu owns the action; this list merely refers to it.
    m_commandActions.append(a);
    // Has to come after the data and the label are set, as both are read from the action; called
    // earlier it would set an empty text.
    showCommandKeys(a);
    return a;
}

// Rebuilds the visible text from the stored label and the current keys, so it can be called again
// after the keys change without piling up old ones. It sets no shortcut on the action: the key is
// shown here, not handled here.
void EditorWindow::showCommandKeys(QAction *a) const
{
    const QString label = a->property("label").toString();
    const QList<QKeySequence> keys = m_commandsArea->keysFor(a->data().toString());
    // QMenu draws what follows a tab in the shortcut column: "Undo" with Ctrl+Z becomes "Undo", a
    // tab, "Ctrl+Z". Of several keys the first is shown, and the empty test must come before
    // constFirst, which needs a non-empty list.
    a->setText(keys.isEmpty() ? label
                              : label + QLatin1Char('\t') + keys.constFirst().toString(QKeySequence::NativeText));
}

// Appends rows to whatever the menu already holds, so fixed entries can be put before or after a
// table. It adds panel entries through m_layouts and the rest through addCommandAction.
void EditorWindow::addMenuRows(QMenu *menu, const MenuRowList &rows)
{
    for (const auto &[text, what] : rows) {
        // Catches both kinds of separator: the {} rows of the File menu and the null rows of the
        // tables, which the rows lambda turns into empty strings.
        if (text.isEmpty()) {
            menu->addSeparator();
        } else if (what.startsWith(QLatin1String("open:"))) {
            // Skips the five characters of "open:", so "open:scopes" looks up "scopes". If no such
            // dock is found the row is left out silently, so the docks must exist before the menus
            // are built and a misspelt name shows up as a missing entry.
            if (QDockWidget *d = m_layouts->dock(what.mid(5)))
                m_layouts->addPanelAction(menu, d, text);
        } else {
            addCommandAction(menu, what, text);
        }
    }
}

// Builds the whole bar once and puts it at the head of menuWidget's layout. m_layouts, m_panels
// and m_commandsArea are used while building and must be set up before the call; m_tools and
// m_help are first used when an entry is clicked.
void EditorWindow::buildMenuBar(QWidget *menuWidget)
{
    // Created without a parent; inserting it into the layout at the end gives it one, and with it
    // an owner.
    auto *bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("mainMenu"));
    // Keeps the bar inside the window on platforms that would otherwise move it to a system menu
    // bar, where neither the layout nor the style sheet below would apply.
    bar->setNativeMenuBar(false);
    // The look tokens are read once, as plain values, so a later change of look needs this style
    // sheet set again. The order of the arguments matters: %1 is the background, %2 the text, %3
    // the line, %4 and %5 the chosen item.
    bar->setStyleSheet(
        QStringLiteral("QMenuBar { background: %1; color: %2; padding: 1px 6px; border-bottom: 1px solid %3; }"
                       "QMenuBar::item { padding: 4px 11px; background: transparent; }"
                       "QMenuBar::item:selected, QMenuBar::item:pressed { background: %4; color: %5; "
                       "border-radius: 3px; }")
            .arg(lookTokenValue(QStringLiteral("@deep")), lookTokenValue(QStringLiteral("@text")),
                 lookTokenValue(QStringLiteral("@line")), lookTokenValue(QStringLiteral("@raised")),
                 lookTokenValue(QStringLiteral("@brass"))));
    // Turns a static table into translated rows. The table is taken by reference so that it stays
    // an array and the loop knows its length. Translation happens at this moment, so the texts
    // keep the language in force when the bar is built.
    const auto rows = [](const auto &table) {
        MenuRowList list;
        for (const MenuRow &r : table)
            list.append({r.text ? tr(r.text) : QString(), r.what ? QLatin1String(r.what) : QString()});
        return list;
    };

    QMenu *file = bar->addMenu(tr("File"));
    // These rows are written in place and already translated, so they bypass the rows lambda. The
    // id "open" has no colon and is therefore a command, not a panel row. The last {} separates
    // the Exit entry added next.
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
    // Goes through QWidget::close, so the window's close event runs and can still refuse. Having
    // no command id, Exit is not in m_commandActions.
    file->addAction(tr("Exit"), this, &QWidget::close);
    addMenuRows(bar->addMenu(tr("Edit")), rows(kEdit));
    addMenuRows(bar->addMenu(tr("Montage")), rows(kMontage));
    addMenuRows(bar->addMenu(tr("Video")), rows(kVideo));
    addMenuRows(bar->addMenu(tr("Audio")), rows(kAudio));

    QMenu *effects = bar->addMenu(tr("Effects"));
    m_layouts->addPanelAction(effects, m_panels->effectsDock(), tr("Effect controls"));
    m_layouts->addPanelAction(effects, m_panels->flexDock(), tr("Flex warp"));
    effects->addAction(tr("Effects library"), this, [this] { m_layouts->openDock(m_panels->effectsDock()); });
    // The last argument tells the two library entries apart: 0 for Presets here, 1 for Transitions
    // below.
    effects->addAction(tr("Presets"), this, [this] { m_layouts->showLibraryPage(true, 0); });
    effects->addAction(tr("Transitions"), this, [this] { m_layouts->showLibraryPage(true, 1); });
    addMenuRows(effects, rows(kEffectsTail));
    addMenuRows(bar->addMenu(tr("Colour")), rows(kColour));
    addMenuRows(bar->addMenu(tr("On air")), rows(kOnAir));

    QMenu *windows = bar->addMenu(tr("Windows"));
    // The menu is left empty here and handed to fillPanelsMenu each time it is about to show, so
    // its content can follow the panels as they are at that moment.
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { m_layouts->fillPanelsMenu(windows); });

    QMenu *tools = bar->addMenu(tr("Tools"));
    // The "All tools..." action below gets the same object name from its id "tools". A search by
    // name must therefore also give the type, QMenu or QAction, to reach the right one.
    tools->setObjectName(QStringLiteral("menu:tools"));
    addCommandAction(tools, QStringLiteral("tools"), tr("All tools..."));
    tools->addSeparator();
    // Translated in the context of the tools page rather than this class, so the phrase is looked
    // up among that page's texts.
    const QString notYet = QCoreApplication::translate("editor::ToolsPage", "not in the program yet");
    // One submenu per catalogue group. A tool with an empty key is still listed, but with the note
    // after its title and greyed out.
    for (const ToolGroup &group : toolCatalogue()) {
        QMenu *sub = tools->addMenu(group.title);
        for (const ToolEntry &tool : group.tools) {
            QAction *a = sub->addAction(tool.key.isEmpty() ? tool.title + QStringLiteral("  \u00b7  ") + notYet
                                                           : tool.title);
            // Named by title rather than key, because the key may be empty. The name leaves out
            // the note, so it is the same whether or not the tool can be run.
            a->setObjectName(QStringLiteral("tool:") + tool.title);
            // A disabled entry cannot be picked, which keeps an empty key from reaching runTool by
            // a click.
            a->setEnabled(!tool.key.isEmpty());
            // The key is copied into the handler, so a click does not depend on the loop's
            // reference to the catalogue entry.
            connect(a, &QAction::triggered, this, [this, key = tool.key] { m_tools->runTool(key); });
        }
    }

    QMenu *help = bar->addMenu(tr("Help"));
    addMenuRows(help, rows(kHelpCommands));
    help->addAction(tr("System requirements..."), this, [this] { m_help->showSystemRequirements(); });
    help->addAction(tr("Check for updates..."), this, [this] { m_help->checkForUpdatesNow(); });
    help->addAction(tr("About JORV Editor"), this, [this] { m_help->showAbout(); });
    // Kept aside for the --grab pictures and the preview menu of the first half.
    QMenu *preview = bar->addMenu(tr("Playback resolution"));
    // Like the Windows menu, filled at each opening instead of once.
    connect(preview, &QMenu::aboutToShow, this, [this, preview] { fillPreviewMenu(preview); });
    // The cast is unchecked: menuWidget must already have a layout, and it must be a QBoxLayout or
    // derived from one. Index 0 places the bar before everything else in it.
    static_cast<QBoxLayout *>(menuWidget->layout())->insertWidget(0, bar);
}

} // namespace editor
