/*
 * Defines the options the editor understands and picks the one mode a run performs. A single table
 * feeds both the parser and its help, while two ordered lists of names settle which mode wins when
 * several are given. Call process first, because isSet, value, files and the mode choice all
 * answer from that parse, and stop when it returns anything but -1. An empty answer from both
 * earlyMode and laterMode leaves the run in window mode.
 */
#include "editor/app/commandline.h"

#include <QCoreApplication>

#include <cstdio>

namespace editor {

namespace {

// An empty value name makes a switch. The names must match the strings in the mode lists below and
// those passed to isSet and value: Qt answers an unknown name with a warning and "not set", so a
// misspelling shows only at run time. The table is filled during static initialisation, so an
// EditorCommandLine must not be a global object in another source file, where it could be built
// before the table.
const QList<EditorOption> kOptions = {
    {"marketplace", "", "Start as usual and open the JORV Marketplace at once (the Tremola's Marketplace key)."},
    {"language", "code", "Interface language for this run: hy, ru or en."},
    {"data-dir", "folder", "Folder for settings and the recovery copy."},
    {"grab", "png", "Open, save a picture of the window to this file, and quit."},
    {"selftest", "mp4", "Edit the given files and export to this file, without a window."},
    {"playtest", "", "Play the given project for three seconds and report how it kept time."},
    {"render", "png", "Save one frame of the given project as a picture, and quit."},
    {"at", "frame", "The frame for --render, or the playhead for --grab."},
    {"select", "clip", "Select this clip before --grab (or \"mixer\" to show the mixer)."},
    {"export", "mp4", "Export the given project to this file, without a window."},
    {"send", "title", "Send the given project to JORV Tremola under this title, without a window (the inbox can be set with JORV_STUDIO_INBOX)."},
    {"montagetest", "", "Check the montage edits on a made-up film, and quit."},
    {"teamtest", "folder", "Check team work (comments, versions, roles, the lock, handing over) in this folder, and quit."},
    {"broadcasttest", "folder", "Check timecode entry, rundowns, programme templates, segments and broadcast graphics in this folder, and quit."},
    {"update-check", "", "Look for a new version (and download it, never install it), and quit."},
    {"audiotest", "folder", "Check the mixer, loudness, pitch and sync on made-up sounds written into this folder, and quit."},
    {"surround", "", "With --export: 5.1 sound instead of stereo."},
    {"surround71", "", "With --export: 7.1 sound instead of stereo."},
    {"preset", "id", "With --export: a ready-made format (yt-1080, ig-reels, prores-hq...)."},
    {"settings", "json", "With --export: export settings as JSON, over the preset or the file's own."},
    {"list-presets", "", "Print the ready-made export formats, and quit."},
    {"queuetest", "folder", "Check the render queue (recovery, retry, batch) on the given project, writing into this folder, and quit."},
    {"keytest", "", "Check that keyboard shortcuts can be changed (in the data folder's own settings), and quit."},
    {"qctest", "folder", "Check the quality control (black, freeze, levels, clipping, loudness, report) on made-up media in this folder, and quit."},
    {"animtest", "folder", "Check Bezier easing, loops, the curved motion path and motion blur (writing into this folder), and quit."},
    {"vfxtest", "folder", "Check tracking, stabilization, screen replacement, background removal and lens correction (writing into this folder), and quit."},
    {"colourtest", "folder", "Check curves, exposure, camera colour, the secondary, white balance, matching, the look file, the limiter and false colour (writing into this folder), and quit."},
    {"edittest", "", "Check replace edit, compound clips, break apart, slip and slide, and quit."},
    {"mousetest", "project", "Drag clips on the timeline of a window with the mouse, and quit."},
    {"designsheets", "folder", "Save the designs Create design makes for a few sample requests, at four moments each, into this folder, and quit."},
    {"motionsheets", "folder", "Save one picture per kind of motion graphic, its twenty looks side by side, into this folder, and quit."},
    {"toolsheets", "folder", "Save the samples of the advanced colour and VFX tools into this folder, and quit."},
    {"threedtest", "folder", "Check every 3D feature on the test clip (JORV_TEST_CLIP), writing picture sheets into this folder, and quit."},
    {"makepresets", "folder", "Write the JORV presets as sealed .jvpxf files into this folder, and quit."},
    {"subtitletest", "folder", "Check subtitle files, timing, speech to text and films with captions in a folder, and quit."},
    {"multicamtest", "folder", "Check timecode sync, camera notes, grouped and many cameras and 8K footage from a folder, and quit."},
    {"speechtest", "file", "Run speech to text on a file with the installed recognizer, print it, and quit."},
    {"assistanttest", "project", "Check JORV Assistant on this project against a made-up server on this computer (never Anthropic), and quit."},
};

// Dispatch order; a mode in kNeedsProject runs only with a positional argument.
const char *const kEarlyModes[] = {"montagetest", "teamtest", "broadcasttest", "list-presets",
                                   "queuetest", "audiotest", "update-check"};
// Position is priority: with both "qctest" and "export" given, "qctest" runs and the export does
// not. Options that only adjust a mode, such as "preset" or "at", do not belong here, since a name
// in this list becomes a mode of its own.
const char *const kLaterModes[] = {"qctest", "animtest", "edittest", "speechtest", "multicamtest",
                                   "subtitletest", "assistanttest", "mousetest", "makepresets", "threedtest",
                                   "toolsheets", "designsheets", "motionsheets", "colourtest", "vfxtest",
                                   "keytest", "selftest", "render", "export", "send", "playtest"};
// "selftest" also works on files but is not listed, so it is still chosen without any;
// selfTestMode then returns 2 itself.
const QStringList kNeedsProject = {QStringLiteral("queuetest"), QStringLiteral("render"), QStringLiteral("export"),
                                   QStringLiteral("send"), QStringLiteral("playtest")};

// Adds no line end, unlike printLine, so callers append their own where the text lacks one. The
// stream is a parameter because errors go to stderr, apart from the output a script may read.
void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

const QList<EditorOption> &editorOptions()
{
    return kOptions;
}

EditorCommandLine::EditorCommandLine()
{
    m_parser.setApplicationDescription(QStringLiteral("JORV Editor"));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    for (const EditorOption &o : kOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromUtf8(o.help));
        // Only an option with a value name takes the next argument. In "--render out.png film",
        // out.png is the value and film stays a positional file; after a switch, the next argument
        // is left as a file.
        if (*o.valueName)
            option.setValueName(QString::fromLatin1(o.valueName));
        m_parser.addOption(option);
    }
    m_parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("A project to open, or media files for --selftest."),
                                   QStringLiteral("[files...]"));
}

// Uses the parser's parse(), which only reports, and not its process(), which would end the
// program itself; the caller thus decides how to leave. The application's name and version must be
// set on QCoreApplication beforehand, since the texts below print them.
int EditorCommandLine::process(const QStringList &arguments)
{
    // The parser's own texts and order: the version wins over the help, and
    // "help-all" (which the help option brings along) ends the run too.
    if (!m_parser.parse(arguments)) {
        printTo(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + m_parser.errorText()
                            + QLatin1Char('\n'));
        return 1;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        printTo(stdout, QCoreApplication::applicationName() + QLatin1Char(' ')
                            + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        printTo(stdout, m_parser.helpText());
        return 0;
    }
    return -1;
}

bool EditorCommandLine::isSet(const char *name) const
{
    return m_parser.isSet(QString::fromLatin1(name));
}

// Empty both when the option is missing and when its value is empty; use isSet to tell them apart.
// If an option is repeated, the last value counts.
QString EditorCommandLine::value(const char *name) const
{
    return m_parser.value(QString::fromLatin1(name));
}

// Walks the list in order and returns the first mode that was given and can run. The list's order
// decides, not the order on the command line.
static QString firstSet(const EditorCommandLine &cl, const char *const *begin, const char *const *end)
{
    for (auto it = begin; it != end; ++it) {
        const QString mode = QString::fromLatin1(*it);
        if (!cl.isSet(*it))
            continue;
        // A mode lacking its project is passed over without ending the search: "--queuetest dir
        // --audiotest dir" with no file gives "audiotest".
        if (kNeedsProject.contains(mode) && cl.files().isEmpty())
            continue;
        // "render" wins over "export" and "send"; they share one row.
        if ((mode == QLatin1String("export") || mode == QLatin1String("send")) && cl.isSet("render"))
            return QStringLiteral("render");
        return mode;
    }
    // No mode could run, which callers read as window mode.
    return QString();
}

QString EditorCommandLine::earlyMode() const
{
    return firstSet(*this, std::begin(kEarlyModes), std::end(kEarlyModes));
}

QString EditorCommandLine::laterMode() const
{
    return firstSet(*this, std::begin(kLaterModes), std::end(kLaterModes));
}

// Looks at the name alone, not at whether the option was given, so it can also be asked about a
// mode already chosen. An empty name gives false.
bool EditorCommandLine::isEarlyMode(const QString &mode)
{
    for (const char *m : kEarlyModes) {
        if (mode == QLatin1String(m))
            return true;
    }
    return false;
}

} // namespace editor
