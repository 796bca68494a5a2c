// The main menu bar: eleven menus over the command table, the panels and
// the tool catalogue; the entries that run commands and show their keys.
#include "editor/ui/shell/barsarea.h"

#include "common/look.h"
#include "editor/app/keyboardshortcuts.h"
#include "editor/catalog/namedicons.h"
#include "editor/catalog/toolcatalogue.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/help/helparea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"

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
    // Marked for translation with QT_TRANSLATE_NOOP but stored untranslated, since the tables
    // exist before any translator runs. The rows lambda in buildMenuBar passes it to tr(), and the
    // marked context must stay "editor::BarsArea" for the lookup to find it. Null makes a
    // separator.
    const char *text;
    // Compared and looked up as plain Latin-1 text and never translated. Without the "open:"
    // prefix it is taken as a command id.
    const char *what;
};

// Tables like this one only give order and wording. A new row needs no other code here unless its
// command is a switch, which also needs an entry in commandIsOn to get a tick.
const MenuRow kEdit[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Undo"), "undo"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Redo"), "redo"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Select all"), "selectAll"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Deselect"), "deselect"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Delete"), "delete"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Delete and close the gap"), "rippleDelete"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Duplicate"), "duplicate"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Paste attributes"), "pasteAttributes"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Go to timecode..."), "goToTimecode"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Move the selected clips to a timecode..."), "moveToTimecode"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Keyboard shortcuts..."), "keyboard"},
};

// Of these rows, "magnetic" and "lockTimeline" are known to commandIsOn, so they become entries
// with a tick; the others, "snap" among them, are plain entries.
const MenuRow kMontage[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Cut at the playhead"), "cutAll"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Join with the next part"), "join"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Insert"), "insert"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Overwrite"), "overwrite"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Replace edit"), "replaceEdit"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Ripple trim the start to the playhead"), "rippleStart"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Ripple trim the end to the playhead"), "rippleEnd"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Extend the nearest cut to the playhead"), "extend"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Close all gaps"), "gaps"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Speed / duration..."), "speed"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Speed ramp..."), "speedRamp"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Optical flow slow motion"), "opticalFlow"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Trim editor..."), "trimEditor"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Play backwards"), "reverse"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Freeze frame here"), "freeze"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Match frame"), "match"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Nest into a new sequence..."), "nest"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Make a compound clip of the selection"), "compound"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Break apart a compound or nested clip"), "breakApart"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Scene detection: cut the clip where its shots change"), "detectScenes"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Mark In"), "markIn"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Mark Out"), "markOut"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Add a marker"), "marker"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Snapping"), "snap"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Magnetic timeline: gaps close by themselves"), "magnetic"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Lock the timeline"), "lockTimeline"},
};

// The prefix alone tells a panel from a command: "open:multicam" shows the dock named multicam,
// while "multicam" runs the command of that id.
const MenuRow kVideo[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Add a video track"), "videoTrack"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Source monitor"), "open:source"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Multi-camera monitor"), "open:multicam"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Make a multi-camera clip, in sync as placed..."), "multicam"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Make a multi-camera clip, synced by sound..."), "multicamSound"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Make a multi-camera clip, synced by timecode..."), "multicamTimecode"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Safe areas on the monitors"), "safeAreas"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Show the motion path on the monitor"), "motionPath"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Program full screen"), "fullScreen"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Program on another screen (external monitor)"), "externalOutput"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Make proxies of all the footage"), "proxyAll"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Play proxies"), "proxyToggle"},
};

// "open:mixer" reaches a dock and is left out if there is none of that name; "mixerPage" is a
// command and always gets its entry.
const MenuRow kAudio[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Add an audio track"), "audioTrack"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Mixer"), "open:mixer"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Audio mixer page"), "mixerPage"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Record a voice-over..."), "voiceOver"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Sync by sound"), "syncSound"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Isolate dialogue"), "isolateDialogue"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Enhance voice"), "enhanceVoice"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "J-cut: the sound's cut to the playhead, before the picture's"), "jCut"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "L-cut: the sound's cut to the playhead, after the picture's"), "lCut"},
};

// Starts with a separator because these rows are appended after the entries buildMenuBar puts into
// the Effects menu by hand.
const MenuRow kEffectsTail[] = {
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Graph editor"), "open:graph"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Node colour grading..."), "nodeGrade"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Make a transition of your own..."), "transitionEditor"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Graphics template designer..."), "graphicsDesigner"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "JORV Motion Kit..."), "motionKit"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Broadcast graphics"), "broadcastGraphics"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Subtitles"), "open:subtitles"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Add a subtitle at the playhead"), "addSubtitle"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Speech to text: subtitles from the sound..."), "transcribe"},
};

// "falseColour" and "broadcastSafe" carry a tick through commandIsOn; the three panels at the top
// are looked up as docks.
const MenuRow kColour[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Colour"), "open:colour"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Scopes"), "open:scopes"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Reference monitor"), "open:reference"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Auto white balance of the selected clip"), "autoWhiteBalance"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Hold this frame as the reference"), "holdReference"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "False colour on the program monitor"), "falseColour"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Mark what is not broadcast safe"), "illegalLevels"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Broadcast safe limiter for the sequence"), "broadcastSafe"},
};

// "segmentsPanel" has no "open:" prefix, so it runs as a command and not as a dock lookup.
// "sendToStudio" is in the File menu as well; each place gets its own action for the same id.
const MenuRow kOnAir[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Rundown"), "open:rundown"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Segments between markers"), "segmentsPanel"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Quality control"), "open:quality"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Run the quality check"), "qualityRun"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Review: comments, versions, team"), "open:review"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Comment on this frame"), "comment"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Hand over the edit"), "handOver"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Send to Tremola"), "sendToStudio"},
};

// The "keyboard" command also stands in the Edit menu. The entries that call the help area
// directly follow these rows and are added in buildMenuBar.
const MenuRow kHelpCommands[] = {
    {QT_TRANSLATE_NOOP("editor::BarsArea", "User guide"), "guide"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "All features..."), "features"},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Keyboard shortcuts..."), "keyboard"},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("editor::BarsArea", "Performance..."), "performanceWindow"},
};

} // namespace

// Builds an entry that names its command by id and leaves the work to runCommand. The key stays
// out of the action's shortcut and goes into its text only, so the same key is not bound a second
// time by the menu.
QAction *BarsArea::addCommandAction(QMenu *menu, const QString &id, const QString &text)
{
    // The id is captured by value, as the caller's string may be gone by the time the entry is
    // chosen.
    QAction *a = menu->addAction(text, this, [this, id] { runCommand(id); });
    // An id used in two menus gives two actions with the same object name, so a search by name
    // alone does not tell them apart.
    a->setObjectName(QStringLiteral("menu:") + id);
    // The data holds the id and the "label" property the bare text. showCommandKeys reads both, so
    // they must be set before it is called below.
    a->setData(id);
    a->setProperty("label", text);
    // Kept so that the key texts can be written again later: an entry made before its command has
    // a key shows the label alone for now.
    m_commandActions.append(a);
    showCommandKeys(a);
    // A switch's entry carries its tick, read afresh each time its menu opens.
    if (commandIsOn(id)) {
        // The test above asks whether the optional holds a value, not whether that value is true.
        // With the magnet off, commandIsOn("magnetic") returns an optional holding false, so the
        // entry still becomes checkable and starts unticked.
        a->setCheckable(true);
        // Choosing a checkable action flips its tick by itself, whatever the command then does.
        // Reading the real state again corrects that, and also picks up changes made by key or
        // elsewhere.
        const auto tick = [this, a, id] { a->setChecked(commandIsOn(id).value_or(false)); };
        // The action is the connection's context, so the lambda, which holds a pointer to it, is
        // dropped when the action is destroyed.
        connect(menu, &QMenu::aboutToShow, a, tick);
        tick();
    }
    return a;
}

// Called while the menus are built as well as when they open, so the undo area, the panels area
// and the project must be usable by then.
std::optional<bool> BarsArea::commandIsOn(const QString &id) const
{
    // Each state is wrapped in a function so that only the matching one is read. False colour
    // counts as off while there is no colour panel, yet the command is still reported as a switch.
    const std::pair<const char *, std::function<bool()>> switches[] = {
        {"falseColour",
         [this] { return m_services.panels->colorPanel() && m_services.panels->colorPanel()->isFalseColourChecked(); }},
        {"magnetic", [this] { return m_services.undo->isMagnetic(); }},
        {"lockTimeline", [this] { return m_services.undo->isTimelineLocked(); }},
        {"broadcastSafe", [this] { return project().broadcastSafe; }},
    };
    // The ids are compared exactly, case included, and the first match answers.
    for (const auto &[name, on] : switches)
        if (id == QLatin1String(name))
            return on();
    // No value means "not a switch", which differs from false, "a switch that is off".
    // addCommandAction relies on this to leave ordinary entries without a tick.
    return std::nullopt;
}

// Expects an action prepared by addCommandAction, with its label property and its id as data. The
// text is built from the label and not from the present text, so repeated calls do not pile up key
// names.
void BarsArea::showCommandKeys(QAction *a) const
{
    const QString label = a->property("label").toString();
    const QList<QKeySequence> keys = m_services.commands->keysFor(a->data().toString());
    // Qt menus draw what follows the tab in the shortcut column. With Ctrl+S as the first key,
    // "Save" becomes "Save", a tab and "Ctrl+S"; further keys of the command are not shown, and
    // NativeText spells the key the platform's way.
    a->setText(keys.isEmpty() ? label
                              : label + QLatin1Char('\t') + keys.constFirst().toString(QKeySequence::NativeText));
}

// Adds the rows in order to whatever the menu holds already, so it can be mixed with entries added
// by hand.
void BarsArea::addMenuRows(QMenu *menu, const MenuRowList &rows)
{
    for (const auto &[text, what] : rows) {
        // Tested first, so a row with an empty text is a separator whatever its second part holds.
        if (text.isEmpty()) {
            menu->addSeparator();
        } else if (what.startsWith(QLatin1String("open:"))) {
            // The prefix is five characters long, so mid(5) turns "open:mixer" into "mixer". Docks
            // are looked up now and not when the menu opens: a panel without a dock at this moment
            // is left out, with no entry in its place.
            if (QDockWidget *d = m_services.layouts->dock(what.mid(5)))
                m_services.layouts->addPanelAction(menu, d, text);
        } else {
            addCommandAction(menu, what, text);
        }
    }
}

// Meant to run once, after the docks are made. A second call would insert another bar and append
// its entries to m_commandActions again.
void BarsArea::buildMenuBar(QWidget *menuWidget)
{
    auto *bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("mainMenu"));
    // Keeps the bar inside the window as an ordinary widget; on macOS, for one, Qt would otherwise
    // move it to the system's menu bar, out of this layout and style.
    bar->setNativeMenuBar(false);
    // The colours are looked up once, while the bar is built. The five values go into one arg()
    // call, which fills %1 to %5 in a single pass, so their order must match the placeholders:
    // deep, text, line, raised, brass.
    bar->setStyleSheet(
        QStringLiteral("QMenuBar { background: %1; color: %2; padding: 1px 6px; border-bottom: 1px solid %3; }"
                       "QMenuBar::item { padding: 4px 11px; background: transparent; }"
                       "QMenuBar::item:selected, QMenuBar::item:pressed { background: %4; color: %5; "
                       "border-radius: 3px; }")
            .arg(lookTokenValue(QStringLiteral("@deep")), lookTokenValue(QStringLiteral("@text")),
                 lookTokenValue(QStringLiteral("@line")), lookTokenValue(QStringLiteral("@raised")),
                 lookTokenValue(QStringLiteral("@brass"))));
    // Turns a static table into translated rows at the time of the call. Null pointers become
    // empty strings, which addMenuRows reads as a separator. The lambda is generic because each
    // table is an array of a different length.
    const auto rows = [](const auto &table) {
        MenuRowList list;
        for (const MenuRow &r : table)
            list.append({r.text ? tr(r.text) : QString(), r.what ? QLatin1String(r.what) : QString()});
        return list;
    };

    // The order of the addMenu calls is the order of the menus on the bar. In the File rows, an
    // empty pair of braces is a separator.
    QMenu *file = bar->addMenu(tr("File"));
    // The recent projects and the playback resolution are in the header's
    // folder menu; the bar holds the eleven menus alone.
    addMenuRows(file,
                {{tr("New project"), QStringLiteral("newProject")},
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
                 {},
                 {tr("Exit"), QStringLiteral("quit")}});
    addMenuRows(bar->addMenu(tr("Edit")), rows(kEdit));
    addMenuRows(bar->addMenu(tr("Montage")), rows(kMontage));
    addMenuRows(bar->addMenu(tr("Video")), rows(kVideo));
    addMenuRows(bar->addMenu(tr("Audio")), rows(kAudio));

    QMenu *effects = bar->addMenu(tr("Effects"));
    // Unlike the "open:" rows, these two docks are passed on without a null check, so the panels
    // area must have made them before the menu bar is built.
    m_services.layouts->addPanelAction(effects, m_services.panels->effectsDock(), tr("Effect controls"));
    m_services.layouts->addPanelAction(effects, m_services.panels->flexDock(), tr("Flex warp"));
    // The dock is opened first and then its effect controls are switched to the library. This
    // entry and the next two have no command id, so they show no key and are not kept in
    // m_commandActions.
    effects->addAction(tr("Effects library"), this, [this] {
        m_services.layouts->openDock(m_services.panels->effectsDock());
        m_services.panels->effectControls()->showLibrary(true);
    });
    // The last argument picks the library page: 0 for presets here, 1 for transitions in the next
    // entry.
    effects->addAction(tr("Presets"), this, [this] { m_services.layouts->showLibraryPage(true, 0); });
    effects->addAction(tr("Transitions"), this, [this] { m_services.layouts->showLibraryPage(true, 1); });
    addMenuRows(effects, rows(kEffectsTail));
    addMenuRows(bar->addMenu(tr("Colour")), rows(kColour));
    addMenuRows(bar->addMenu(tr("On air")), rows(kOnAir));

    QMenu *windows = bar->addMenu(tr("Windows"));
    // Nothing is put into this menu here; the layouts area fills it each time it is about to open,
    // so it can follow the panels as they are then.
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { m_services.layouts->fillPanelsMenu(windows); });

    QMenu *tools = bar->addMenu(tr("Tools"));
    // The "All tools..." entry below gets the same object name from its id "tools", so a search by
    // this name must also ask for the type, menu or action.
    tools->setObjectName(QStringLiteral("menu:tools"));
    addCommandAction(tools, QStringLiteral("tools"), tr("All tools..."));
    tools->addSeparator();
    // Translated in the context of the tools page and not with tr(), which would look in this
    // class's context and miss that page's wording.
    const QString notYet = QCoreApplication::translate("editor::ToolsPage", "not in the program yet");
    // Each catalogue group becomes a submenu, with its tools in catalogue order.
    for (const ToolGroup &group : toolCatalogue()) {
        QMenu *sub = tools->addMenu(group.title);
        // An empty key marks a tool that cannot be run: its title gets a dot and the note, and the
        // entry is greyed out.
        for (const ToolEntry &tool : group.tools) {
            QAction *a =
                sub->addAction(tool.key.isEmpty() ? tool.title + QStringLiteral("  \u00b7  ") + notYet : tool.title);
            // Named after the bare title, so the name stays the same whether or not the note is
            // appended to the text.
            a->setObjectName(QStringLiteral("tool:") + tool.title);
            // A disabled entry cannot be chosen, which keeps an empty key from reaching runTool
            // through the menu.
            a->setEnabled(!tool.key.isEmpty());
            // The key is copied into the lambda, while m_areas.tools is read only when the entry
            // is chosen. The bar can therefore be built before connectAreas, but connectAreas must
            // have run before a tool is picked.
            connect(a, &QAction::triggered, this, [this, key = tool.key] { m_areas.tools->runTool(key); });
        }
    }

    QMenu *help = bar->addMenu(tr("Help"));
    addMenuRows(help, rows(kHelpCommands));
    // This and the next two call the help area directly, outside the command table, so they carry
    // no key text.
    help->addAction(tr("System requirements..."), this, [this] { m_services.help->showSystemRequirements(); });
    help->addAction(tr("Check for updates..."), this, [this] { m_services.help->checkForUpdatesNow(); });
    help->addAction(tr("About JORV Editor"), this, [this] { m_services.help->showAbout(); });
    // Index 0 puts the bar above whatever the layout holds, and the layout takes it over as a
    // child of menuWidget, which becomes its owner. The cast is unchecked: menuWidget must already
    // have a box layout.
    static_cast<QBoxLayout *>(menuWidget->layout())->insertWidget(0, bar);
}

// The counterpart of addCommandAction: here the action itself is registered as the command and
// runs the slot, where the other only refers to a command by id. The slot must not be empty, as
// calling an empty std::function throws.
QAction *BarsArea::addMenuCommand(QMenu *menu, const QString &id, const QString &text, const QString &keys,
                                  std::function<void()> slot, const QString &iconName)
{
    QAction *action = iconName.isEmpty() ? menu->addAction(text) : menu->addAction(namedIcon(iconName), text);
    // The key works while focus is anywhere in the window. For that the action must also belong to
    // the window, hence addAction on it next; being in a menu alone is not enough for every menu.
    action->setShortcutContext(Qt::WindowShortcut);
    m_services.window->addAction(action);
    connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    // The command table gets the name without the dots that announce a dialog: "Open..." is listed
    // as "Open", while the menu entry keeps its text.
    QString plain = text;
    plain.remove(QStringLiteral("..."));
    // No shortcut is set on the action here; the parsed default keys are handed to the command
    // table together with the action.
    m_services.commands->addCommand(id, plain, tr("File and windows"), parseKeys(keys), {}, action);
    return action;
}

// Covers the entries directly in this menu and does not go down into submenus. Each entry that is
// no separator must carry its label property and its command id as data, because the text is
// rebuilt from these two.
void BarsArea::refreshActionTexts(QMenu *menu) const
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString label = a->property("label").toString();
        const QList<QKeySequence> keys = m_services.commands->keysFor(a->data().toString());
        // The same form as in showCommandKeys, first key only; a command that has lost its keys
        // goes back to the bare label.
        a->setText(keys.isEmpty() ? label
                                  : label + QLatin1Char('\t') + keys.constFirst().toString(QKeySequence::NativeText));
    }
}

} // namespace editor
