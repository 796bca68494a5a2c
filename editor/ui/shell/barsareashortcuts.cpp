// The window's own commands with their default keys, the montage list with
// its menu, and the key self-test.
#include "editor/ui/shell/barsarea.h"

#include "editor/app/keyboardshortcuts.h"
#include "editor/catalog/namedicons.h"
#include "editor/render/player.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/help/keyboarddialog.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/panels/assistantpanel.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHash>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace editor {

namespace {

// Fills the window's command table with playback, marking, editing, tool and timeline commands,
// then adds the montage rows from one static table. That same table feeds a drop-down menu with
// eight submenus, so a montage command reaches the host's timelineCommand by id from either its
// key or its menu entry. Keys are bound in one go after registration, when applyShortcuts reads
// the user's settings or the defaults. The key self-test rebinds three commands through those
// settings, checks the live bindings, and then restores what the user had stored.
struct CommandRow
{
    const char *id;
    const char *text;
    const char *keys;
};

// A montage row; a row without an id separates two sections.
struct MontageRow
{
    // Names the command in the table, in the settings and in the call to timelineCommand. Renaming
    // it cuts a user's stored keys off from the command.
    const char *id;
    const char *text;
    // Default keys as text, with alternatives separated by "|"; an empty text means the command
    // starts without a key.
    const char *keys;
    // Index into kMontageGroups and kMontageIcons, so it has to stay within 0 to 7.
    int submenu;
};

// The last submenu doubles as the fallback of commandMenuGroup: an id that has no other group
// lands here. It must remain a valid index into kMontageGroups.
constexpr int kOtherSubmenu = 7;

// One row here gives a command its table entry, its default keys and its menu entry. Row order
// sets the order inside a submenu, not the submenu itself: "trimEditor" stands among the speed
// rows but has submenu 0, so it shows up in "Trim and nudge" right after "nudgeRight". The rows
// without an id divide the table for the reader; the loops skip them, and no menu separator comes
// from them. The texts name their translation context because they stand outside the class.
const MontageRow kMontage[] = {
    {"rippleStart", QT_TRANSLATE_NOOP("editor::BarsArea", "Ripple trim the start to the playhead"), "Q", 0},
    {"rippleEnd", QT_TRANSLATE_NOOP("editor::BarsArea", "Ripple trim the end to the playhead"), "W", 0},
    {"extend", QT_TRANSLATE_NOOP("editor::BarsArea", "Extend the nearest cut to the playhead"), "E", 0},
    {"nudgeLeft", QT_TRANSLATE_NOOP("editor::BarsArea", "Nudge one frame earlier"), "Alt+Left", 0},
    {"nudgeRight", QT_TRANSLATE_NOOP("editor::BarsArea", "Nudge one frame later"), "Alt+Right", 0},
    {nullptr, nullptr, nullptr, 0},
    {"speed", QT_TRANSLATE_NOOP("editor::BarsArea", "Speed / duration..."), "Ctrl+R", 1},
    {"reverse", QT_TRANSLATE_NOOP("editor::BarsArea", "Play backwards"), "", 1},
    {"freeze", QT_TRANSLATE_NOOP("editor::BarsArea", "Freeze frame here"), "Shift+F", 1},
    {"match", QT_TRANSLATE_NOOP("editor::BarsArea", "Match frame"), "F", 1},
    {"trimEditor", QT_TRANSLATE_NOOP("editor::BarsArea", "Trim editor..."), "", 0},
    {"speedRamp", QT_TRANSLATE_NOOP("editor::BarsArea", "Speed ramp..."), "", 1},
    {"opticalFlow", QT_TRANSLATE_NOOP("editor::BarsArea", "Optical flow slow motion"), "", 1},
    {"nodeGrade", QT_TRANSLATE_NOOP("editor::BarsArea", "Node colour grading..."), "", 1},
    {"transitionEditor", QT_TRANSLATE_NOOP("editor::BarsArea", "Make a transition of your own..."), "", 1},
    {nullptr, nullptr, nullptr, 0},
    {"duplicate", QT_TRANSLATE_NOOP("editor::BarsArea", "Duplicate"), "Ctrl+D", 1},
    {"enable", QT_TRANSLATE_NOOP("editor::BarsArea", "Turn clips on or off"), "Shift+E", 1},
    {"link", QT_TRANSLATE_NOOP("editor::BarsArea", "Link or unlink picture and sound"), "Ctrl+L", 1},
    {"gaps", QT_TRANSLATE_NOOP("editor::BarsArea", "Close all gaps"), "Ctrl+G", 1},
    {"magnetic", QT_TRANSLATE_NOOP("editor::BarsArea", "Magnetic timeline: gaps close by themselves"), "", 1},
    {"lockTimeline", QT_TRANSLATE_NOOP("editor::BarsArea", "Lock the timeline"), "", 1},
    {"jCut", QT_TRANSLATE_NOOP("editor::BarsArea", "J-cut: the sound's cut to the playhead, before the picture's"), "",
     1},
    {"lCut", QT_TRANSLATE_NOOP("editor::BarsArea", "L-cut: the sound's cut to the playhead, after the picture's"), "",
     1},
    {"detectScenes", QT_TRANSLATE_NOOP("editor::BarsArea", "Scene detection: cut the clip where its shots change"), "",
     1},
    {"detectScenesMark", QT_TRANSLATE_NOOP("editor::BarsArea", "Scene detection: mark where the shots change"), "", 1},
    {"voiceOver", QT_TRANSLATE_NOOP("editor::BarsArea", "Record a voice-over..."), "Ctrl+Shift+R", 3},
    {"syncSound", QT_TRANSLATE_NOOP("editor::BarsArea", "Sync by sound"), "Ctrl+Shift+Y", 3},
    {"isolateDialogue", QT_TRANSLATE_NOOP("editor::BarsArea", "Isolate dialogue"), "", 3},
    {"enhanceVoice", QT_TRANSLATE_NOOP("editor::BarsArea", "Enhance voice"), "", 3},
    {"mixer", QT_TRANSLATE_NOOP("editor::BarsArea", "Mixer"), "Ctrl+Shift+M", 3},
    {"mixerPage", QT_TRANSLATE_NOOP("editor::BarsArea", "Audio mixer page: every strip with all its effect settings"),
     "Ctrl+Alt+M", 3},
    {nullptr, nullptr, nullptr, 0},
    {"markClip", QT_TRANSLATE_NOOP("editor::BarsArea", "Mark the clip (In and Out)"), "X", 2},
    {"clearMarks", QT_TRANSLATE_NOOP("editor::BarsArea", "Clear In and Out"), "Ctrl+Shift+X", 2},
    {"clipMarker", QT_TRANSLATE_NOOP("editor::BarsArea", "Add a clip marker"), "Alt+M", 2},
    {"trimStartEarlier", QT_TRANSLATE_NOOP("editor::BarsArea", "Trim the start one frame earlier"),
     "Ctrl+Alt+Shift+Left", 0},
    {"trimStartLater", QT_TRANSLATE_NOOP("editor::BarsArea", "Trim the start one frame later"), "Ctrl+Alt+Shift+Right",
     0},
    {"trimEndShorter", QT_TRANSLATE_NOOP("editor::BarsArea", "Trim the end one frame shorter"), "Ctrl+Alt+Left", 0},
    {"trimEndLonger", QT_TRANSLATE_NOOP("editor::BarsArea", "Trim the end one frame longer"), "Ctrl+Alt+Right", 0},
    {nullptr, nullptr, nullptr, 0},
    {"nest", QT_TRANSLATE_NOOP("editor::BarsArea", "Nest into a new sequence..."), "Alt+N", 1},
    {"multicam", QT_TRANSLATE_NOOP("editor::BarsArea", "Make a multi-camera clip, in sync as placed..."), "", 4},
    {"multicamSound", QT_TRANSLATE_NOOP("editor::BarsArea", "Make a multi-camera clip, synced by sound..."), "", 4},
    {"multicamTimecode", QT_TRANSLATE_NOOP("editor::BarsArea", "Make a multi-camera clip, synced by timecode..."), "",
     4},
    {"cameraNext", QT_TRANSLATE_NOOP("editor::BarsArea", "Next camera"), "", 4},
    {"cameraPrevious", QT_TRANSLATE_NOOP("editor::BarsArea", "Previous camera"), "", 4},
    {"multicamPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Multi-camera monitor"), "", 4},
    {"performance", QT_TRANSLATE_NOOP("editor::BarsArea", "Performance settings"), "", 7},
    {"comment", QT_TRANSLATE_NOOP("editor::BarsArea", "Comment on this frame"), "Ctrl+Alt+C", 7},
    {"reviewPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Review: comments, versions, team"), "", 7},
    {"transitionsPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Transitions window"), "Ctrl+Shift+T", 7},
    {nullptr, nullptr, nullptr, 0},
    {"goToTimecode", QT_TRANSLATE_NOOP("editor::BarsArea", "Go to timecode..."), "Ctrl+Shift+G", 2},
    {"moveToTimecode", QT_TRANSLATE_NOOP("editor::BarsArea", "Move the selected clips to a timecode..."), "Ctrl+Alt+G",
     2},
    {"safeAreas", QT_TRANSLATE_NOOP("editor::BarsArea", "Safe areas on the monitors"), "Ctrl+Alt+A", 7},
    {"programmeTemplate", QT_TRANSLATE_NOOP("editor::BarsArea", "New programme from a template..."), "", 6},
    {"rundownPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Rundown"), "Ctrl+Alt+D", 6},
    {"segmentsPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Segments between markers"), "", 6},
    {"broadcastGraphics", QT_TRANSLATE_NOOP("editor::BarsArea", "Broadcast graphics"), "", 6},
    {"graphicsDesigner", QT_TRANSLATE_NOOP("editor::BarsArea", "Graphics template designer..."), "Ctrl+Alt+T", 6},
    {"motionKit", QT_TRANSLATE_NOOP("editor::BarsArea", "JORV Motion Kit..."), "Ctrl+Alt+O", 6},
    {"fullScreen", QT_TRANSLATE_NOOP("editor::BarsArea", "Program full screen"), "F11", 7},
    {"externalOutput", QT_TRANSLATE_NOOP("editor::BarsArea", "Program on another screen (external monitor)"),
     "Shift+F11", 7},
    {"graphEditor", QT_TRANSLATE_NOOP("editor::BarsArea", "Graph editor: curves of the keyframes"), "Ctrl+Alt+E", 7},
    {"motionPath", QT_TRANSLATE_NOOP("editor::BarsArea", "Show the motion path on the monitor"), "", 7},
    {"scopesPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Scopes: waveform, vectorscope, audio"), "Ctrl+Alt+W", 7},
    {"referencePanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Reference monitor"), "", 7},
    {"holdReference", QT_TRANSLATE_NOOP("editor::BarsArea", "Hold this frame as the reference"), "Ctrl+Alt+H", 7},
    {"illegalLevels", QT_TRANSLATE_NOOP("editor::BarsArea", "Mark what is not broadcast safe"), "", 6},
    {"falseColour", QT_TRANSLATE_NOOP("editor::BarsArea", "False colour on the program monitor"), "", 6},
    {"broadcastSafe", QT_TRANSLATE_NOOP("editor::BarsArea", "Broadcast safe limiter for the sequence"), "", 6},
    {"autoWhiteBalance", QT_TRANSLATE_NOOP("editor::BarsArea", "Auto white balance of the selected clip"), "", 6},
    {"qualityPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Quality control"), "Ctrl+Alt+Q", 6},
    {nullptr, nullptr, nullptr, 0},
    {"subtitlesPanel", QT_TRANSLATE_NOOP("editor::BarsArea", "Subtitles and captions"), "Ctrl+Alt+U", 5},
    {"addSubtitle", QT_TRANSLATE_NOOP("editor::BarsArea", "Add a subtitle at the playhead"), "Ctrl+Alt+Y", 5},
    {"transcribe", QT_TRANSLATE_NOOP("editor::BarsArea", "Speech to text: subtitles from the sound..."), "", 5},
    {"qualityRun", QT_TRANSLATE_NOOP("editor::BarsArea", "Run the quality check"), "", 6},
    {nullptr, nullptr, nullptr, 0},
    {"proxyAll", QT_TRANSLATE_NOOP("editor::BarsArea", "Make proxies of all the footage"), "", 7},
    {"proxyToggle", QT_TRANSLATE_NOOP("editor::BarsArea", "Play proxies"), "Ctrl+Alt+P", 7},
    {nullptr, nullptr, nullptr, 0},
    {"shuttleBack", QT_TRANSLATE_NOOP("editor::BarsArea", "Play backwards from the playhead"), "J", 2},
    {"shuttleStop", QT_TRANSLATE_NOOP("editor::BarsArea", "Stop"), "K", 2},
    {"shuttleForward", QT_TRANSLATE_NOOP("editor::BarsArea", "Play"), "L", 2},
    {"replaceEdit",
     QT_TRANSLATE_NOOP("editor::BarsArea", "Replace edit: the source in place of the clip, same place and length"),
     "Shift+R", 1},
    {"compound", QT_TRANSLATE_NOOP("editor::BarsArea", "Make a compound clip of the selection"), "Alt+G", 1},
    {"breakApart", QT_TRANSLATE_NOOP("editor::BarsArea", "Break apart a compound or nested clip"), "Alt+Shift+G", 1},
    {"patchVideo", QT_TRANSLATE_NOOP("editor::BarsArea", "Source patching: picture in or out"), "", 1},
    {"patchAudio", QT_TRANSLATE_NOOP("editor::BarsArea", "Source patching: sound in or out"), "", 1},
    {"slipEarlier", QT_TRANSLATE_NOOP("editor::BarsArea", "Slip one frame earlier in the file"), "Alt+,", 0},
    {"slipLater", QT_TRANSLATE_NOOP("editor::BarsArea", "Slip one frame later in the file"), "Alt+.", 0},
    {"slideEarlier", QT_TRANSLATE_NOOP("editor::BarsArea", "Slide one frame earlier"), "Alt+Shift+,", 0},
    {"slideLater", QT_TRANSLATE_NOOP("editor::BarsArea", "Slide one frame later"), "Alt+Shift+.", 0},
};

// The position is the submenu number used in kMontage: 3 is "Sound", for instance. Moving an entry
// moves all rows with that number to another heading, so renumber the rows and reorder
// kMontageIcons with it.
const char *const kMontageGroups[] = {
    QT_TRANSLATE_NOOP("editor::BarsArea", "Trim and nudge"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Clips"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Marks and playing"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Sound"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Multi-camera"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Subtitles"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Broadcast and quality"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Monitors and windows"),
};
// Parallel to kMontageGroups; buildMontageMenu reads eight entries from both arrays.
const char *const kMontageIcons[] = {"blade", "montage", "marker", "mixer", "camera", "text", "check", "fit"};

// The position is also the tool's place in m_railKeys, and the self-test expects the blade at 1
// both there and as the timeline's tool number. Keep the three tool arrays in the same order:
// index 6 joins "toolStretch", "Rate stretch tool" and "R".
const char *const kToolIds[] = {"toolSelect", "toolBlade", "toolRoll",    "toolSlip",
                                "toolRipple", "toolSlide", "toolStretch", "toolTrackSelect"};
const char *const kToolTexts[] = {
    QT_TRANSLATE_NOOP("editor::BarsArea", "Select tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Blade tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Roll tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Slip tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Ripple trim tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Slide tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Rate stretch tool"),
    QT_TRANSLATE_NOOP("editor::BarsArea", "Track select tool"),
};
// The letters are defaults; the user's stored keys replace them in applyShortcuts. The self-test
// spells out "B" for the blade, so a change of that letter has to be made there too.
const char *const kToolKeys[] = {"V", "B", "N", "Y", "T", "U", "R", "A"};

} // namespace

// Gives the submenu number for a command id, for ids outside the montage table as well. "mixer"
// gives 3; "fullScreen" and an unknown id both give 7.
int BarsArea::commandMenuGroup(const QString &id)
{
    // Built on the first call and kept for the life of the program, since kMontage is constant.
    static const QHash<QString, int> groups = [] {
        QHash<QString, int> h;
        for (const MontageRow &row : kMontage) {
            // Rows of the fallback group are left out because the lookup below returns that number
            // for a missing id anyway.
            if (row.id && row.submenu != kOtherSubmenu)
                h.insert(QLatin1String(row.id), row.submenu);
        }
        return h;
    }();
    return groups.value(id, kOtherSubmenu);
}

// Registers the commands first and binds their keys at the end. An id that is already in the table
// keeps its first registration, so a command added earlier by a menu wins over one of the same id
// here.
void BarsArea::buildShortcuts()
{
    // Takes the text untranslated: QT_TR_NOOP at the call marks it for the translators, and tr()
    // looks it up here, at registration.
    const auto add = [this](const char *id, const char *text, const QString &group, const char *keys,
                            std::function<void()> action) {
        // Without a menu action the command gets window-wide shortcuts of its own in
        // applyShortcuts.
        m_services.commands->addCommand(QLatin1String(id), tr(text), group, parseKeys(QLatin1String(keys)),
                                        std::move(action), nullptr);
    };
    const QString playback = tr("Playback");
    add("playPause", QT_TR_NOOP("Play / pause"), playback, "Space", [this] {
        // The active monitor is looked up when the key is pressed, so the same key serves
        // whichever monitor is active at that moment.
        Player *p = m_services.monitors->activeMonitor()->player();
        if (p->isPlaying())
            p->stop();
        else
            p->play();
    });
    add("stepBack", QT_TR_NOOP("One frame back"), playback, "Left",
        [this] { m_services.monitors->activeMonitor()->step(-1); });
    add("stepForward", QT_TR_NOOP("One frame forward"), playback, "Right",
        [this] { m_services.monitors->activeMonitor()->step(1); });
    add("secondBack", QT_TR_NOOP("One second back"), playback, "Shift+Left",
        [this] { m_services.monitors->activeMonitor()->step(-project().fps); });
    // The rate is read at the key press, so the jump follows the project's current setting: at 25
    // frames a second it is 25 frames, and secondBack steps by -25.
    add("secondForward", QT_TR_NOOP("One second forward"), playback, "Shift+Right",
        [this] { m_services.monitors->activeMonitor()->step(project().fps); });
    add("goStart", QT_TR_NOOP("Go to the start"), playback, "Home",
        [this] { m_services.monitors->activeMonitor()->goToStart(); });
    add("goEnd", QT_TR_NOOP("Go to the end"), playback, "End",
        [this] { m_services.monitors->activeMonitor()->goToEnd(); });
    // Ctrl+Left and Ctrl+Right too, where other editors put the move between edits.
    add("previousCut", QT_TR_NOOP("Previous cut"), playback, "Up|Ctrl+Left",
        [this] { m_areas.clipEdits->jumpToCut(false); });
    add("nextCut", QT_TR_NOOP("Next cut"), playback, "Down|Ctrl+Right", [this] { m_areas.clipEdits->jumpToCut(true); });

    const QString marking = tr("Marking");
    // The flag tells In from Out: true marks In, false marks Out.
    add("markIn", QT_TR_NOOP("Mark In"), marking, "I", [this] { m_areas.clipEdits->markCommand(true); });
    add("markOut", QT_TR_NOOP("Mark Out"), marking, "O", [this] { m_areas.clipEdits->markCommand(false); });
    add("marker", QT_TR_NOOP("Add a marker"), marking, "M", [this] {
        // The marker goes into a copy of the project, and the commit then makes the change one
        // named undo step. Changing the project directly would leave nothing to undo.
        Project next = project();
        next.addMarker(m_services.panels->timeline()->playhead(), QString());
        m_services.undo->commit(next, tr("Marker"));
    });

    const QString editing = tr("Editing");
    // The flag picks the kind of edit: true inserts, false in the next command overwrites.
    add("insert", QT_TR_NOOP("Insert from the source monitor"), editing, ",",
        [this] { m_areas.clipEdits->fourPointEdit(true); });
    add("overwrite", QT_TR_NOOP("Overwrite from the source monitor"), editing, ".",
        [this] { m_areas.clipEdits->fourPointEdit(false); });
    add("cutAll", QT_TR_NOOP("Cut every track at the playhead"), editing, "Ctrl+K",
        [this] { m_areas.clipEdits->cutAllAtPlayhead(); });
    // The flag says whether the gap closes: false leaves it, true in rippleDelete closes it.
    add("delete", QT_TR_NOOP("Delete and leave a gap"), editing, "Del",
        [this] { m_areas.clipEdits->removeSelected(false); });
    add("rippleDelete", QT_TR_NOOP("Delete and close the gap"), editing, "Shift+Del",
        [this] { m_areas.clipEdits->removeSelected(true); });
    add("join", QT_TR_NOOP("Join with the next part of the shot"), editing, "Ctrl+J",
        [this] { m_areas.clipEdits->joinSelected(); });
    add("undo", QT_TR_NOOP("Undo"), editing, "Ctrl+Z", [this] { m_services.undo->undo(); });
    // Two alternative defaults, as both are common for redo; each becomes a shortcut of its own.
    add("redo", QT_TR_NOOP("Redo"), editing, "Ctrl+Shift+Z|Ctrl+Y", [this] { m_services.undo->redo(); });
    add("selectAll", QT_TR_NOOP("Select every clip"), editing, "Ctrl+A",
        [this] { m_areas.clipEdits->selectAllClips(); });
    add("deselect", QT_TR_NOOP("Clear the selection"), editing, "Esc", [this] { m_host.deselect(); });
    // The Review panel's Edit key, for a keyboard of the user's own.
    add("teamEdit", QT_TR_NOOP("Team work: take over editing, or let others edit"), editing, "",
        [this] { m_services.panels->review()->toggleEditing(); });
    add("pasteAttributes", QT_TR_NOOP("Paste attributes"), editing, "Ctrl+Alt+V",
        [this] { m_services.panels->effectControls()->pasteAttributes(); });
    add("assistant", QT_TR_NOOP("JORV Assistant: edit by typing a request"), editing, "Ctrl+Space", [this] {
        // The dock can be absent, and then the key does nothing.
        if (!m_services.panels->assistantDock())
            return;
        m_services.panels->assistantDock()->show();
        m_services.layouts->showPanel(m_services.panels->assistantDock());
        m_services.panels->assistantDock()->raise();
        // Focus comes last, once the dock is shown and in front, so that typing goes straight into
        // the assistant.
        m_services.panels->assistant()->setFocus();
    });

    const QString tools = tr("Tools");
    // Runs over the three parallel tool arrays; the count has to match their length.
    for (int i = 0; i < 8; ++i)
        add(kToolIds[i], kToolTexts[i], tools, kToolKeys[i], [this, i] {
            // The command clicks the key on the tool rail, so the keyboard takes the same path as
            // the mouse. The rail is checked at the key press, as it may hold fewer keys than
            // there are tools.
            if (i < m_railKeys.size())
                m_railKeys.at(i)->click();
        });
    const QString view = tr("Timeline view");
    add("snap", QT_TR_NOOP("Magnet on or off"), view, "S", [this] {
        // Toggling the on-screen key rather than the timeline keeps the key's look and the magnet
        // in step.
        if (m_magnetKey)
            m_magnetKey->toggle();
    });
    // Registered directly with key codes instead of key text. Both plus and equals are bound
    // because on many keyboards they share one key, and plus alone would need Shift.
    m_services.commands->addCommand(
        QStringLiteral("zoomIn"), tr("Zoom in"), view, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
        [this] { zoomTimeline(1.25); }, nullptr);
    // 0.8 is the inverse of zoomIn's 1.25 (1.25 x 0.8 = 1), so the two factors cancel out.
    add("zoomOut", QT_TR_NOOP("Zoom out"), view, "-", [this] { zoomTimeline(0.8); });
    add("zoomFit", QT_TR_NOOP("Show the whole edit"), view, "Shift+Z",
        [this] { m_services.panels->timeline()->zoomToFit(); });

    const QString cameras = tr("Multi-camera");
    // Stops at 9 because the digit is the shortcut. Qt's digit key codes are consecutive, so Key_0
    // + n is the key for n. Cameras are counted from 1 for the user and from 0 in switchCamera:
    // key 3 calls switchCamera(2).
    for (int n = 1; n <= 9; ++n)
        m_services.commands->addCommand(
            QStringLiteral("camera%1").arg(n), tr("Switch to camera %1").arg(n), cameras, {QKeySequence(Qt::Key_0 + n)},
            [this, n] { m_areas.clipEdits->switchCamera(n - 1); }, nullptr);

    // Has to come before applyShortcuts, which binds just the commands that are in the table by
    // then.
    addMontageShortcuts();

    // One pass for the whole table. A command added after this call has no live key until
    // applyShortcuts runs again.
    m_services.commands->applyShortcuts();
    // The menu bar was built before most commands existed.
    for (QAction *a : std::as_const(m_commandActions))
        showCommandKeys(a);
}

void BarsArea::zoomTimeline(double factor)
{
    m_services.panels->timeline()->zoomBy(factor);
}

// Puts the montage rows into the command table, which makes their keys work and lets the keyboard
// dialog list them.
void BarsArea::addMontageShortcuts()
{
    const QString group = tr("Montage");
    for (const MontageRow &row : kMontage) {
        if (!row.id)
            continue;
        // The id is copied into a QString that the lambda keeps, so the command doesn't depend on
        // the loop variable.
        const QString id = QLatin1String(row.id);
        QString text = tr(row.text);
        // The dots announce a dialog in a menu and have no use in the command list: "Speed /
        // duration..." becomes "Speed / duration". This happens after translation, so three plain
        // dots in a translated text go as well.
        text.remove(QStringLiteral("..."));
        m_services.commands->addCommand(
            id, text, group, parseKeys(QLatin1String(row.keys)), [this, id] { m_host.timelineCommand(id); }, nullptr);
    }
}

// Sorts the montage rows into submenus on the given button. Triggering an entry calls
// timelineCommand with the row's id, just as its shortcut does.
void BarsArea::buildMontageMenu(QToolButton *button)
{
    // The button is the parent because setMenu doesn't take ownership; the menu is deleted with
    // the button.
    auto *menu = new QMenu(button);
    QList<QMenu *> groups;
    // All eight submenus are created before any row is placed, since the rows don't come sorted by
    // submenu. The list position then equals the submenu number.
    for (int i = 0; i < 8; ++i) {
        QMenu *sub = menu->addMenu(namedIcon(QLatin1String(kMontageIcons[i])), tr(kMontageGroups[i]));
        sub->setObjectName(QStringLiteral("montageGroup%1").arg(i));
        // Texts are refreshed each time a submenu opens, because the user may have changed the
        // keys since the menu was built.
        connect(sub, &QMenu::aboutToShow, this, [this, sub] { refreshActionTexts(sub); });
        groups.append(sub);
    }
    for (const MontageRow &row : kMontage) {
        if (!row.id)
            continue;
        const QString id = QLatin1String(row.id);
        const QString text = tr(row.text);
        // The index is in range as long as the rows keep to 0 to 7; an unlisted id would give 7.
        QAction *a = groups.at(commandMenuGroup(id))->addAction(text);
        // The id and the plain label travel with the action, so its text can be rebuilt later
        // without reading the table again.
        a->setData(id);
        a->setProperty("label", text);
        connect(a, &QAction::triggered, this, [this, id] { m_host.timelineCommand(id); });
    }
    button->setMenu(menu);
    // A press opens the menu at once; the button has no action of its own here.
    button->setPopupMode(QToolButton::InstantPopup);
}

// Returns one line for each failed check; an empty list means the keys passed. It works on the
// live table and the real settings, so the steps that put the user's keys back must be reached:
// don't return early between the first removal and the final restore.
QStringList BarsArea::runKeyTest()
{
    QStringList failures;
    // A lower bound, not the exact count: it catches a whole block of commands that didn't
    // register.
    if (m_services.commands->commands().size() < 80)
        failures.append(QStringLiteral("only %1 commands").arg(m_services.commands->commands().size()));
    QHash<QString, QString> owners;
    for (const EditorCommand &c : std::as_const(m_services.commands->commands())) {
        // Keys are stored as text by keysText and read back by parseKeys, so default keys that
        // don't survive that trip would change once saved.
        if (parseKeys(keysText(c.defaultKeys)) != c.defaultKeys)
            failures.append(QStringLiteral("round trip: ") + c.id);
        for (const QKeySequence &key : c.defaultKeys) {
            // Portable text makes the comparison independent of the platform and the language.
            const QString text = key.toString(QKeySequence::PortableText);
            const auto it = owners.constFind(text);
            if (it != owners.constEnd())
                failures.append(QStringLiteral("%1 on both %2 and %3").arg(text, it.value(), c.id));
            // The latest owner replaces the earlier one. With one key on commands A, B and C, the
            // report names A with B and then B with C.
            owners.insert(text, c.id);
        }
    }
    const QString blade = QStringLiteral("toolBlade");
    const QString save = QStringLiteral("save");
    const QString ripple = QStringLiteral("rippleStart");
    // Asks for the bindings in force now, not for the stored settings, so a change in the settings
    // shows here after applyShortcuts.
    const auto has = [this](const QString &id, const char *key) {
        return m_services.commands->commandHasKey(id, QKeySequence(QString::fromLatin1(key)));
    };
    // The expected keys are written out, so a new default for one of these commands needs a change
    // here as well.
    const auto defaultsHeld = [&] { return has(blade, "B") && has(save, "Ctrl+S") && has(ripple, "Q"); };

    // The check starts from the three commands' default keys; the user's own
    // bindings of them are kept aside and put back afterwards.
    QHash<QString, QVariant> kept;
    for (const QString &id : {blade, save, ripple}) {
        // Tests for presence, not for a non-empty value: a stored empty text is the user's choice
        // of no key and has to be restored too.
        if (m_services.settings->contains(CommandsArea::settingsKey(id))) {
            kept.insert(id, m_services.settings->value(CommandsArea::settingsKey(id)));
            m_services.settings->remove(CommandsArea::settingsKey(id));
        }
    }
    // With nothing stored, the three commands are already on their defaults and need no new
    // binding.
    if (!kept.isEmpty())
        m_services.commands->applyShortcuts();
    if (!defaultsHeld())
        failures.append(QStringLiteral("default keys"));
    // An empty text takes Q away from the ripple trim, which frees it for the blade. All three
    // settings are written before the single applyShortcuts, so Q is not bound to both commands in
    // between.
    m_services.settings->setValue(CommandsArea::settingsKey(ripple), QString());
    m_services.settings->setValue(CommandsArea::settingsKey(blade), QStringLiteral("Q|Ctrl+B"));
    m_services.settings->setValue(CommandsArea::settingsKey(save), QStringLiteral("F2"));
    m_services.commands->applyShortcuts();
    // Checks both halves of a rebinding: the two new keys are there and the old one is gone.
    if (!(has(blade, "Q") && has(blade, "Ctrl+B") && !has(blade, "B")))
        failures.append(QStringLiteral("rebound tool keys"));
    // Guards the difference between a stored empty text, which means no key, and no setting, which
    // means the default.
    if (has(ripple, "Q"))
        failures.append(QStringLiteral("a command without keys still has one"));
    // The same check for a menu command, whose keys sit on its menu action instead of on
    // shortcuts.
    if (!(has(save, "F2") && !has(save, "Ctrl+S")))
        failures.append(QStringLiteral("rebound menu keys"));
    if (const EditorCommand *c = m_services.commands->command(blade)) {
        const QList<QShortcut *> shortcuts = c->shortcuts;
        for (QShortcut *s : shortcuts) {
            // Emitting the signal runs the bound command without a real key press, so the test
            // doesn't depend on the window having focus.
            if (s->key() == QKeySequence(QStringLiteral("Q")))
                emit s->activated();
        }
    }
    // 1 is the blade's place in kToolIds. The emitted signal clicks that rail key, and the click
    // should have changed the timeline's tool.
    if (m_services.panels->timeline()->tool() != 1)
        failures.append(QStringLiteral("the new key does not run the command"));
    // Of the blade's two keys, the rail should show the first, "Q". The size is checked before
    // at(1) is read.
    if (m_railKeys.size() < 2 || m_railKeys.at(1)->keyText != QLatin1String("Q"))
        failures.append(QStringLiteral("the tool key shows the old letter"));
    // Removing the settings, rather than writing the defaults, tests that a command without one
    // falls back to its default keys.
    for (const QString &id : {ripple, blade, save})
        m_services.settings->remove(CommandsArea::settingsKey(id));
    m_services.commands->applyShortcuts();
    if (!defaultsHeld())
        failures.append(QStringLiteral("defaults back"));
    // Comes after the defaults check, which would fail on the user's own keys. The second
    // applyShortcuts is needed because the settings alone don't change live bindings.
    if (!kept.isEmpty()) {
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
            m_services.settings->setValue(CommandsArea::settingsKey(it.key()), it.value());
        m_services.commands->applyShortcuts();
    }
    // Writes the restored settings out now instead of leaving it to Qt's later save.
    m_services.settings->sync();
    return failures;
}

} // namespace editor
