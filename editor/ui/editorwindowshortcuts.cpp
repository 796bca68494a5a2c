// The window's own commands with their default keys, the montage list with
// its menu.
#include "editor/ui/editorwindow.h"

#include "editor/app/keyboardshortcuts.h"
#include "editor/catalog/namedicons.h"
#include "editor/render/player.h"
#include "editor/ui/assistantpanel.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/panelbar.h"
#include "editor/ui/timelinewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHash>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace editor {

namespace {

// Turns static tables and inline rows into named commands with default keys, and builds a
// drop-down menu from the montage table. Keys and menu entries made from that table both end in
// timelineCommand(), which runs the action registered under the row's id, while the playback,
// marking, editing, tool, view and camera commands carry their actions with them as lambdas. Those
// lambdas look up the monitor, project or timeline when they run, not when they are added. All the
// commands have to be in m_commandsArea before applyShortcuts() is called and the key texts of the
// menu bar are refreshed.
struct CommandRow
{
    const char *id;
    const char *text;
    const char *keys;
};

// A montage row; a row without an id separates two sections.
struct MontageRow
{
    // Joins the row to its action: registerTimelineCommands() has to know the same string, or
    // timelineCommand() gets an id that nothing was added for. Null marks a divider, which both
    // loops over the table skip.
    const char *id;
    // Source text, still untranslated; tr() looks it up when the command or the menu entry is
    // made.
    const char *text;
    // Default keys as text, such as "Ctrl+R", read by parseKeys() in addMontageShortcuts(). The
    // montage menu is built without looking at this field.
    const char *keys;
    // Index into kMontageGroups and kMontageIcons, so it must stay from 0 to 7. "mixer" with 3
    // lands under "Sound" with the "mixer" icon.
    int submenu;
};

// The last group, "Monitors and windows", which also takes every id that commandMenuGroup() does
// not find. It has to move along if the groups are reordered.
constexpr int kOtherSubmenu = 7;

// One row gives both a command with keys and a menu entry. The order here is the order inside each
// submenu, even where rows of other groups stand between: "qualityRun" follows "qualityPanel" in
// group 6 though subtitle rows separate them. QT_TRANSLATE_NOOP only marks a text for the
// translation tools, and its context must stay the class name with its namespace for tr() to find
// it.
const MontageRow kMontage[] = {
    {"rippleStart", QT_TRANSLATE_NOOP("editor::EditorWindow", "Ripple trim the start to the playhead"), "Q", 0},
    {"rippleEnd", QT_TRANSLATE_NOOP("editor::EditorWindow", "Ripple trim the end to the playhead"), "W", 0},
    {"extend", QT_TRANSLATE_NOOP("editor::EditorWindow", "Extend the nearest cut to the playhead"), "E", 0},
    {"nudgeLeft", QT_TRANSLATE_NOOP("editor::EditorWindow", "Nudge one frame earlier"), "Alt+Left", 0},
    {"nudgeRight", QT_TRANSLATE_NOOP("editor::EditorWindow", "Nudge one frame later"), "Alt+Right", 0},
    {nullptr, nullptr, nullptr, 0},
    {"speed", QT_TRANSLATE_NOOP("editor::EditorWindow", "Speed / duration..."), "Ctrl+R", 1},
    {"reverse", QT_TRANSLATE_NOOP("editor::EditorWindow", "Play backwards"), "", 1},
    {"freeze", QT_TRANSLATE_NOOP("editor::EditorWindow", "Freeze frame here"), "Shift+F", 1},
    {"match", QT_TRANSLATE_NOOP("editor::EditorWindow", "Match frame"), "F", 1},
    {"trimEditor", QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim editor..."), "", 0},
    {"speedRamp", QT_TRANSLATE_NOOP("editor::EditorWindow", "Speed ramp..."), "", 1},
    {"opticalFlow", QT_TRANSLATE_NOOP("editor::EditorWindow", "Optical flow slow motion"), "", 1},
    {"nodeGrade", QT_TRANSLATE_NOOP("editor::EditorWindow", "Node colour grading..."), "", 1},
    {"transitionEditor", QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a transition of your own..."), "", 1},
    {nullptr, nullptr, nullptr, 0},
    {"duplicate", QT_TRANSLATE_NOOP("editor::EditorWindow", "Duplicate"), "Ctrl+D", 1},
    {"enable", QT_TRANSLATE_NOOP("editor::EditorWindow", "Turn clips on or off"), "Shift+E", 1},
    {"link", QT_TRANSLATE_NOOP("editor::EditorWindow", "Link or unlink picture and sound"), "Ctrl+L", 1},
    {"gaps", QT_TRANSLATE_NOOP("editor::EditorWindow", "Close all gaps"), "Ctrl+G", 1},
    {"magnetic", QT_TRANSLATE_NOOP("editor::EditorWindow", "Magnetic timeline: gaps close by themselves"), "", 1},
    {"lockTimeline", QT_TRANSLATE_NOOP("editor::EditorWindow", "Lock the timeline"), "", 1},
    {"jCut", QT_TRANSLATE_NOOP("editor::EditorWindow", "J-cut: the sound's cut to the playhead, before the picture's"),
     "", 1},
    {"lCut", QT_TRANSLATE_NOOP("editor::EditorWindow", "L-cut: the sound's cut to the playhead, after the picture's"),
     "", 1},
    {"detectScenes", QT_TRANSLATE_NOOP("editor::EditorWindow", "Scene detection: cut the clip where its shots change"),
     "", 1},
    {"detectScenesMark", QT_TRANSLATE_NOOP("editor::EditorWindow", "Scene detection: mark where the shots change"), "",
     1},
    {"voiceOver", QT_TRANSLATE_NOOP("editor::EditorWindow", "Record a voice-over..."), "Ctrl+Shift+R", 3},
    {"syncSound", QT_TRANSLATE_NOOP("editor::EditorWindow", "Sync by sound"), "Ctrl+Shift+Y", 3},
    {"isolateDialogue", QT_TRANSLATE_NOOP("editor::EditorWindow", "Isolate dialogue"), "", 3},
    {"enhanceVoice", QT_TRANSLATE_NOOP("editor::EditorWindow", "Enhance voice"), "", 3},
    {"mixer", QT_TRANSLATE_NOOP("editor::EditorWindow", "Mixer"), "Ctrl+Shift+M", 3},
    {"mixerPage", QT_TRANSLATE_NOOP("editor::EditorWindow", "Audio mixer page: every strip with all its effect settings"),
     "Ctrl+Alt+M", 3},
    {nullptr, nullptr, nullptr, 0},
    {"markClip", QT_TRANSLATE_NOOP("editor::EditorWindow", "Mark the clip (In and Out)"), "X", 2},
    {"clearMarks", QT_TRANSLATE_NOOP("editor::EditorWindow", "Clear In and Out"), "Ctrl+Shift+X", 2},
    {"clipMarker", QT_TRANSLATE_NOOP("editor::EditorWindow", "Add a clip marker"), "Alt+M", 2},
    {"trimStartEarlier", QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim the start one frame earlier"),
     "Ctrl+Alt+Shift+Left", 0},
    {"trimStartLater", QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim the start one frame later"),
     "Ctrl+Alt+Shift+Right", 0},
    {"trimEndShorter", QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim the end one frame shorter"), "Ctrl+Alt+Left", 0},
    {"trimEndLonger", QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim the end one frame longer"), "Ctrl+Alt+Right", 0},
    {nullptr, nullptr, nullptr, 0},
    {"nest", QT_TRANSLATE_NOOP("editor::EditorWindow", "Nest into a new sequence..."), "Alt+N", 1},
    {"multicam", QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a multi-camera clip, in sync as placed..."), "", 4},
    {"multicamSound", QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a multi-camera clip, synced by sound..."), "", 4},
    {"multicamTimecode", QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a multi-camera clip, synced by timecode..."),
     "", 4},
    {"cameraNext", QT_TRANSLATE_NOOP("editor::EditorWindow", "Next camera"), "", 4},
    {"cameraPrevious", QT_TRANSLATE_NOOP("editor::EditorWindow", "Previous camera"), "", 4},
    {"multicamPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Multi-camera monitor"), "", 4},
    {"performance", QT_TRANSLATE_NOOP("editor::EditorWindow", "Performance settings"), "", 7},
    {"comment", QT_TRANSLATE_NOOP("editor::EditorWindow", "Comment on this frame"), "Ctrl+Alt+C", 7},
    {"reviewPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Review: comments, versions, team"), "", 7},
    {"transitionsPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Transitions window"), "Ctrl+Shift+T", 7},
    {nullptr, nullptr, nullptr, 0},
    {"goToTimecode", QT_TRANSLATE_NOOP("editor::EditorWindow", "Go to timecode..."), "Ctrl+Shift+G", 2},
    {"moveToTimecode", QT_TRANSLATE_NOOP("editor::EditorWindow", "Move the selected clips to a timecode..."),
     "Ctrl+Alt+G", 2},
    {"safeAreas", QT_TRANSLATE_NOOP("editor::EditorWindow", "Safe areas on the monitors"), "Ctrl+Alt+A", 7},
    {"programmeTemplate", QT_TRANSLATE_NOOP("editor::EditorWindow", "New programme from a template..."), "", 6},
    {"rundownPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Rundown"), "Ctrl+Alt+D", 6},
    {"segmentsPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Segments between markers"), "", 6},
    {"broadcastGraphics", QT_TRANSLATE_NOOP("editor::EditorWindow", "Broadcast graphics"), "", 6},
    {"graphicsDesigner", QT_TRANSLATE_NOOP("editor::EditorWindow", "Graphics template designer..."), "Ctrl+Alt+T", 6},
    {"motionKit", QT_TRANSLATE_NOOP("editor::EditorWindow", "JORV Motion Kit..."), "Ctrl+Alt+O", 6},
    {"fullScreen", QT_TRANSLATE_NOOP("editor::EditorWindow", "Program full screen"), "F11", 7},
    {"externalOutput", QT_TRANSLATE_NOOP("editor::EditorWindow", "Program on another screen (external monitor)"),
     "Shift+F11", 7},
    {"graphEditor", QT_TRANSLATE_NOOP("editor::EditorWindow", "Graph editor: curves of the keyframes"), "Ctrl+Alt+E", 7},
    {"motionPath", QT_TRANSLATE_NOOP("editor::EditorWindow", "Show the motion path on the monitor"), "", 7},
    {"scopesPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Scopes: waveform, vectorscope, audio"), "Ctrl+Alt+W", 7},
    {"referencePanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Reference monitor"), "", 7},
    {"holdReference", QT_TRANSLATE_NOOP("editor::EditorWindow", "Hold this frame as the reference"), "Ctrl+Alt+H", 7},
    {"illegalLevels", QT_TRANSLATE_NOOP("editor::EditorWindow", "Mark what is not broadcast safe"), "", 6},
    {"falseColour", QT_TRANSLATE_NOOP("editor::EditorWindow", "False colour on the program monitor"), "", 6},
    {"broadcastSafe", QT_TRANSLATE_NOOP("editor::EditorWindow", "Broadcast safe limiter for the sequence"), "", 6},
    {"autoWhiteBalance", QT_TRANSLATE_NOOP("editor::EditorWindow", "Auto white balance of the selected clip"), "", 6},
    {"qualityPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Quality control"), "Ctrl+Alt+Q", 6},
    {nullptr, nullptr, nullptr, 0},
    {"subtitlesPanel", QT_TRANSLATE_NOOP("editor::EditorWindow", "Subtitles and captions"), "Ctrl+Alt+U", 5},
    {"addSubtitle", QT_TRANSLATE_NOOP("editor::EditorWindow", "Add a subtitle at the playhead"), "Ctrl+Alt+Y", 5},
    {"transcribe", QT_TRANSLATE_NOOP("editor::EditorWindow", "Speech to text: subtitles from the sound..."), "", 5},
    {"qualityRun", QT_TRANSLATE_NOOP("editor::EditorWindow", "Run the quality check"), "", 6},
    {nullptr, nullptr, nullptr, 0},
    {"proxyAll", QT_TRANSLATE_NOOP("editor::EditorWindow", "Make proxies of all the footage"), "", 7},
    {"proxyToggle", QT_TRANSLATE_NOOP("editor::EditorWindow", "Play proxies"), "Ctrl+Alt+P", 7},
    {nullptr, nullptr, nullptr, 0},
    {"shuttleBack", QT_TRANSLATE_NOOP("editor::EditorWindow", "Play backwards from the playhead"), "J", 2},
    {"shuttleStop", QT_TRANSLATE_NOOP("editor::EditorWindow", "Stop"), "K", 2},
    {"shuttleForward", QT_TRANSLATE_NOOP("editor::EditorWindow", "Play"), "L", 2},
    {"replaceEdit",
     QT_TRANSLATE_NOOP("editor::EditorWindow", "Replace edit: the source in place of the clip, same place and length"),
     "Shift+R", 1},
    {"compound", QT_TRANSLATE_NOOP("editor::EditorWindow", "Make a compound clip of the selection"), "Alt+G", 1},
    {"breakApart", QT_TRANSLATE_NOOP("editor::EditorWindow", "Break apart a compound or nested clip"), "Alt+Shift+G", 1},
    {"patchVideo", QT_TRANSLATE_NOOP("editor::EditorWindow", "Source patching: picture in or out"), "", 1},
    {"patchAudio", QT_TRANSLATE_NOOP("editor::EditorWindow", "Source patching: sound in or out"), "", 1},
    {"slipEarlier", QT_TRANSLATE_NOOP("editor::EditorWindow", "Slip one frame earlier in the file"), "Alt+,", 0},
    {"slipLater", QT_TRANSLATE_NOOP("editor::EditorWindow", "Slip one frame later in the file"), "Alt+.", 0},
    {"slideEarlier", QT_TRANSLATE_NOOP("editor::EditorWindow", "Slide one frame earlier"), "Alt+Shift+,", 0},
    {"slideLater", QT_TRANSLATE_NOOP("editor::EditorWindow", "Slide one frame later"), "Alt+Shift+.", 0},
};

// Submenu titles, addressed by position through MontageRow::submenu. A title put in the middle
// shifts the meaning of every higher number in kMontage; a new one also needs an icon and a higher
// loop bound in buildMontageMenu().
const char *const kMontageGroups[] = {
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Trim and nudge"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Clips"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Marks and playing"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Sound"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Multi-camera"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Subtitles"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Broadcast and quality"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Monitors and windows"),
};
// Runs parallel to kMontageGroups: entry i is the icon of title i, so both arrays need the same
// length.
const char *const kMontageIcons[] = {"blade", "montage", "marker", "mixer", "camera", "text", "check", "fit"};

// The ids, texts and keys of the tools are three parallel arrays, and the position is also the
// index into m_railKeys. Position 1 is "toolBlade", "Blade tool", key B and the second rail
// button, so a reorder has to be made in all of them.
const char *const kToolIds[] = {"toolSelect", "toolBlade",  "toolRoll",    "toolSlip",
                                "toolRipple", "toolSlide", "toolStretch", "toolTrackSelect"};
const char *const kToolTexts[] = {
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Select tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Blade tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Roll tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Slip tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Ripple trim tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Slide tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Rate stretch tool"),
    QT_TRANSLATE_NOOP("editor::EditorWindow", "Track select tool"),
};
// Single letters, which must not clash with the other defaults: Q, W, E, F, X, J, K and L are
// taken by montage rows, and I, O, M and S by commands in buildShortcuts().
const char *const kToolKeys[] = {"V", "B", "N", "Y", "T", "U", "R", "A"};

} // namespace

// Answers from a lookup table instead of searching the rows each time. Since an id without an
// entry falls into the last group, the result can always index the eight submenus as long as the
// rows keep to 0 to 7.
int EditorWindow::commandMenuGroup(const QString &id)
{
    // Filled once, on the first call, and shared by all later calls. That is enough because
    // kMontage is constant.
    static const QHash<QString, int> groups = [] {
        QHash<QString, int> h;
        for (const MontageRow &row : kMontage) {
            // Dividers have no id to store, and rows of the last group may be left out because the
            // default below gives them the same answer.
            if (row.id && row.submenu != kOtherSubmenu)
                h.insert(QLatin1String(row.id), row.submenu);
        }
        return h;
    }();
    // "match" gives 1 from the table; "fullScreen" is not stored and gives 7, as does an id that
    // is no montage row at all.
    return groups.value(id, kOtherSubmenu);
}

// Fills m_commandsArea group by group, then has the keys applied in one go. A new command belongs
// above the applyShortcuts() call.
void EditorWindow::buildShortcuts()
{
    // Shortens the rows whose text is a plain literal and whose keys are one string. The literals
    // are wrapped in QT_TR_NOOP at the call, because the translation tools cannot see a text that
    // reaches tr() through a variable.
    const auto add = [this](const char *id, const char *text, const QString &group, const char *keys,
                            std::function<void()> action) {
        // The action is a by-value parameter, so it can be moved on without another copy of its
        // captures.
        m_commandsArea->addCommand(QLatin1String(id), tr(text), group, parseKeys(QLatin1String(keys)),
                                   std::move(action), nullptr);
    };
    const QString playback = tr("Playback");
    add("playPause", QT_TR_NOOP("Play / pause"), playback, "Space", [this] {
        // Asked for at each key press, so Space acts on whichever monitor is active at that
        // moment.
        Player *p = m_monitors->activeMonitor()->player();
        if (p->isPlaying())
            p->stop();
        else
            p->play();
    });
    add("stepBack", QT_TR_NOOP("One frame back"), playback, "Left",
        [this] { m_monitors->activeMonitor()->step(-1); });
    add("stepForward", QT_TR_NOOP("One frame forward"), playback, "Right",
        [this] { m_monitors->activeMonitor()->step(1); });
    // A second is as many frames as the project's rate: at 25 frames a second this steps by -25.
    // The rate is read on each press, so a changed project needs no new command.
    add("secondBack", QT_TR_NOOP("One second back"), playback, "Shift+Left",
        [this] { m_monitors->activeMonitor()->step(-project().fps); });
    add("secondForward", QT_TR_NOOP("One second forward"), playback, "Shift+Right",
        [this] { m_monitors->activeMonitor()->step(project().fps); });
    add("goStart", QT_TR_NOOP("Go to the start"), playback, "Home",
        [this] { m_monitors->activeMonitor()->goToStart(); });
    add("goEnd", QT_TR_NOOP("Go to the end"), playback, "End", [this] { m_monitors->activeMonitor()->goToEnd(); });
    // The flag is the direction: false looks backwards, true forwards.
    add("previousCut", QT_TR_NOOP("Previous cut"), playback, "Up", [this] { m_clipEdits->jumpToCut(false); });
    add("nextCut", QT_TR_NOOP("Next cut"), playback, "Down", [this] { m_clipEdits->jumpToCut(true); });

    const QString marking = tr("Marking");
    // Both marks share one method; true sets In and false sets Out.
    add("markIn", QT_TR_NOOP("Mark In"), marking, "I", [this] { m_clipEdits->markCommand(true); });
    add("markOut", QT_TR_NOOP("Mark Out"), marking, "O", [this] { m_clipEdits->markCommand(false); });
    // Takes the timeline's playhead, not the position of the active monitor, so the marker lands
    // on the sequence even while the source monitor is in use.
    add("marker", QT_TR_NOOP("Add a marker"), marking, "M", [this] {
        // The edit is made on a copy and handed to commit() as a whole with a name for the step;
        // the current project is not touched directly.
        Project next = project();
        next.addMarker(m_panels->timeline()->playhead(), QString());
        m_undo->commit(next, tr("Marker"));
    });

    const QString editing = tr("Editing");
    // Insert and overwrite are one edit with a flag: true for insert, false for overwrite.
    add("insert", QT_TR_NOOP("Insert from the source monitor"), editing, ",",
        [this] { m_clipEdits->fourPointEdit(true); });
    add("overwrite", QT_TR_NOOP("Overwrite from the source monitor"), editing, ".",
        [this] { m_clipEdits->fourPointEdit(false); });
    add("cutAll", QT_TR_NOOP("Cut every track at the playhead"), editing, "Ctrl+K",
        [this] { m_clipEdits->cutAllAtPlayhead(); });
    // The flag says whether the gap is closed: false leaves it, and true, under Shift+Del, pulls
    // it shut.
    add("delete", QT_TR_NOOP("Delete and leave a gap"), editing, "Del", [this] { m_clipEdits->removeSelected(false); });
    add("rippleDelete", QT_TR_NOOP("Delete and close the gap"), editing, "Shift+Del",
        [this] { m_clipEdits->removeSelected(true); });
    add("join", QT_TR_NOOP("Join with the next part of the shot"), editing, "Ctrl+J",
        [this] { m_clipEdits->joinSelected(); });
    add("undo", QT_TR_NOOP("Undo"), editing, "Ctrl+Z", [this] { m_undo->undo(); });
    // Two alternative keys in one string, divided by a bar. A comma would not do, since in a Qt
    // key string it joins keys that are pressed one after another.
    add("redo", QT_TR_NOOP("Redo"), editing, "Ctrl+Shift+Z|Ctrl+Y", [this] { m_undo->redo(); });
    add("selectAll", QT_TR_NOOP("Select every clip"), editing, "Ctrl+A", [this] { m_clipEdits->selectAllClips(); });
    add("deselect", QT_TR_NOOP("Clear the selection"), editing, "Esc", [this] { deselect(); });
    add("pasteAttributes", QT_TR_NOOP("Paste attributes"), editing, "Ctrl+Alt+V",
        [this] { m_panels->effectControls()->pasteAttributes(); });
    add("assistant", QT_TR_NOOP("JORV Assistant: edit by typing a request"), editing, "Ctrl+Space", [this] {
        // A window without an assistant dock keeps the command, but the key then does nothing.
        if (!m_panels->assistantDock())
            return;
        m_panels->assistantDock()->show();
        m_layouts->showPanel(m_panels->assistantDock());
        m_panels->assistantDock()->raise();
        // Focus comes last, when the dock is shown and raised above docks tabbed with it, so that
        // the request can be typed at once.
        m_panels->assistant()->setFocus();
    });

    const QString tools = tr("Tools");
    // The bound is the length of the three tool arrays and has to follow them.
    for (int i = 0; i < 8; ++i)
        add(kToolIds[i], kToolTexts[i], tools, kToolKeys[i], [this, i] {
            // The button list is checked when the key is pressed, so it may be filled after this
            // method or hold fewer buttons. Clicking the button, rather than setting the tool
            // here, keeps key and mouse on one path, and a disabled button ignores both.
            if (i < m_railKeys.size())
                m_railKeys.at(i)->click();
        });
    const QString view = tr("Timeline view");
    add("snap", QT_TR_NOOP("Magnet on or off"), view, "S", [this] {
        // The key flips the button itself, so the button's checked state stays the one record of
        // whether the magnet is on.
        if (m_magnetKey)
            m_magnetKey->toggle();
    });
    // Goes past the helper with ready key codes, because a plus sign in a key string is also what
    // joins modifiers to a key. The equals key is there for keyboards where plus needs Shift.
    m_commandsArea->addCommand(
        QStringLiteral("zoomIn"), tr("Zoom in"), view, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
        [this] { m_panels->timeline()->zoomBy(1.25); }, nullptr);
    // 0.8 is the inverse of the 1.25 used for zooming in (1.25 x 0.8 = 1), so one step in and one
    // step out cancel.
    add("zoomOut", QT_TR_NOOP("Zoom out"), view, "-", [this] { m_panels->timeline()->zoomBy(0.8); });
    add("zoomFit", QT_TR_NOOP("Show the whole edit"), view, "Shift+Z", [this] { m_panels->timeline()->zoomToFit(); });

    const QString cameras = tr("Multi-camera");
    // Cameras count from 1 for the user and from 0 in switchCamera(). For n = 3 the id is
    // "camera3", the key is Key_0 + 3, which is Key_3 because Qt numbers the digit keys in a row,
    // and the call is switchCamera(2).
    for (int n = 1; n <= 9; ++n)
        m_commandsArea->addCommand(
            QStringLiteral("camera%1").arg(n), tr("Switch to camera %1").arg(n), cameras, {QKeySequence(Qt::Key_0 + n)},
            [this, n] { m_clipEdits->switchCamera(n - 1); }, nullptr);

    // Has to come before applyShortcuts(), so that the montage keys are among those applied.
    addMontageShortcuts();

    m_commandsArea->applyShortcuts();
    // The menu bar was built before most commands existed.
    for (QAction *a : std::as_const(m_commandActions))
        showCommandKeys(a);
}

// The actions are not given here: each command only passes its id to timelineCommand(), so a key
// does exactly what the menu entry of the same row does.
void EditorWindow::addMontageShortcuts()
{
    const QString group = tr("Montage");
    for (const MontageRow &row : kMontage) {
        // Without this check a divider would become a command with no id and no text.
        if (!row.id)
            continue;
        const QString id = QLatin1String(row.id);
        QString text = tr(row.text);
        // The dots announce a dialog in a menu but are noise in a list of commands: "Speed /
        // duration..." is listed as "Speed / duration". They go after translation, so a
        // translation written with a single ellipsis character keeps it.
        text.remove(QStringLiteral("..."));
        m_commandsArea->addCommand(
            id, text, group, parseKeys(QLatin1String(row.keys)), [this, id] { timelineCommand(id); }, nullptr);
    }
}

// Makes all eight submenus first and then deals the rows out to them, since rows of one group are
// not all next to each other in kMontage.
void EditorWindow::buildMontageMenu(QToolButton *button)
{
    // Owned by the button through the parent; QToolButton::setMenu() does not take ownership by
    // itself.
    auto *menu = new QMenu(button);
    QList<QMenu *> groups;
    for (int i = 0; i < 8; ++i) {
        QMenu *sub = menu->addMenu(namedIcon(QLatin1String(kMontageIcons[i])), tr(kMontageGroups[i]));
        sub->setObjectName(QStringLiteral("montageGroup%1").arg(i));
        // The entries are refreshed each time the submenu is about to open, not just once when it
        // is built.
        connect(sub, &QMenu::aboutToShow, this, [this, sub] { refreshActionTexts(sub, this); });
        groups.append(sub);
    }
    for (const MontageRow &row : kMontage) {
        // Dividers add nothing to the submenus, because the groups already split the list.
        if (!row.id)
            continue;
        const QString id = QLatin1String(row.id);
        const QString text = tr(row.text);
        // commandMenuGroup() gives the same number as the row's own field, so the menu and other
        // callers of that method agree on where a command belongs.
        QAction *a = groups.at(commandMenuGroup(id))->addAction(text);
        // The id travels with the action, so code that meets only the QAction can tell which
        // command it stands for.
        a->setData(id);
        // The translated text on its own, kept apart from the visible text, which can then change
        // without losing it.
        a->setProperty("label", text);
        connect(a, &QAction::triggered, this, [this, id] { timelineCommand(id); });
    }
    button->setMenu(menu);
    // A press opens the menu at once, with no separate click action on the button.
    button->setPopupMode(QToolButton::InstantPopup);
}

} // namespace editor
