/*
 * Holds the fixed table of operator commands and answers lookups in it. Each row joins an id, an
 * English label, a keyboard shortcut and a group, and the table is built on first use and then
 * shared by all callers. findStudioCommand() searches every row, while studioCommandIds() leaves
 * out the group that opens windows and the like, so an id can be found by the first and still be
 * absent from the second. Both go through studioCommands(), so neither depends on an earlier
 * set-up call.
 */
#include "studio/model/studiocommands.h"

#include <QCoreApplication>

// Both the rows and the filter in studioCommandIds() use this constant, so a change of its text
// keeps the two in step.
const char *const kWindowsCommandGroup = "Windows";

namespace {

// Row order matters to callers: studioCommands() exposes it as it stands, and studioCommandIds()
// returns its ids in the same order. Ids must stay unique, because findStudioCommand() stops at
// the first match and a second row with the same id could never be found through it.
QList<StudioCommand> makeTable()
{
    const char *T = "Transitions";
    const char *A = "On air";
    const char *G = "Graphics";
    const char *X = "GFX";
    const char *I = "Intro / Outro";
    const char *R = "Replay and playlist";
    const char *N = "Newsroom";
    const char *V = "Virtual camera";
    // Taken from the constant rather than written out again: a row whose group text differed by
    // even one letter would pass the filter in studioCommandIds() and appear among the ids it
    // returns.
    const char *W = kWindowsCommandGroup;
    // QT_TRANSLATE_NOOP only marks a label for the translation tools and leaves the English text
    // in the row, so code that shows a label has to translate it in the context "StudioCommand".
    // Translating here would fix the language at the moment the table is first built. Labels can't
    // stand in for ids, as they may match a group's name: "GFX" is the label of gfxWindow, which
    // belongs to the windows group, and also the group of gfxTake.
    QList<StudioCommand> rows = {
        {"cut", QT_TRANSLATE_NOOP("StudioCommand", "Cut"), "Space", T},
        {"fade", QT_TRANSLATE_NOOP("StudioCommand", "Fade"), "F", T},
        {"move", QT_TRANSLATE_NOOP("StudioCommand", "Move"), "M", T},
        {"stinger1", QT_TRANSLATE_NOOP("StudioCommand", "Stinger 1"), "S", T},
        {"stinger2", QT_TRANSLATE_NOOP("StudioCommand", "Stinger 2"), "D", T},
        {"transition", QT_TRANSLATE_NOOP("StudioCommand", "Chosen transition"), "T", T},
        {"ftb", QT_TRANSLATE_NOOP("StudioCommand", "Fade to Black"), "B", T},
        {"previewNext", QT_TRANSLATE_NOOP("StudioCommand", "Next scene into Preview"), "PgDown", T},
        {"previewPrev", QT_TRANSLATE_NOOP("StudioCommand", "Previous scene into Preview"), "PgUp", T},
        {"live", QT_TRANSLATE_NOOP("StudioCommand", "Go Live / End Live"), "Ctrl+Shift+L", A},
        {"record", QT_TRANSLATE_NOOP("StudioCommand", "Record / Stop"), "Ctrl+Shift+R", A},
        {"output", QT_TRANSLATE_NOOP("StudioCommand", "Output on / off"), "Ctrl+Shift+U", A},
        {"tickerOnAir", QT_TRANSLATE_NOOP("StudioCommand", "Ticker on air / off"), "K", G},
        {"titleOnAir", QT_TRANSLATE_NOOP("StudioCommand", "Name title on air / off"), "N", G},
        {"strapOnAir", QT_TRANSLATE_NOOP("StudioCommand", "News strap on air / off"), "L", G},
        {"qrOnAir", QT_TRANSLATE_NOOP("StudioCommand", "QR code on air / off"), "Q", G},
        {"clockOnAir", QT_TRANSLATE_NOOP("StudioCommand", "Clock on air / off"), "C", G},
        {"subtitlesOnAir", QT_TRANSLATE_NOOP("StudioCommand", "Subtitles on air / off"), "U", G},
        {"subtitleNext", QT_TRANSLATE_NOOP("StudioCommand", "Next subtitle"), ".", G},
        {"subtitleClear", QT_TRANSLATE_NOOP("StudioCommand", "Clear the subtitle"), ",", G},
        {"slideNext", QT_TRANSLATE_NOOP("StudioCommand", "Next slide"), "]", G},
        {"slidePrev", QT_TRANSLATE_NOOP("StudioCommand", "Previous slide"), "[", G},
        {"gfxTake", QT_TRANSLATE_NOOP("StudioCommand", "Chosen GFX on air / off"), "G", X},
        {"gfxEffectOff", QT_TRANSLATE_NOOP("StudioCommand", "GFX video effect off"), "Shift+E", X},
        {"gfxTitleOff", QT_TRANSLATE_NOOP("StudioCommand", "GFX title off"), "Shift+T", X},
        {"gfxAllOff", QT_TRANSLATE_NOOP("StudioCommand", "All GFX off"), "Shift+G", X},
        {"intro1", QT_TRANSLATE_NOOP("StudioCommand", "Play the first intro"), "I", I},
        {"intro2", QT_TRANSLATE_NOOP("StudioCommand", "Play the second intro"), "O", I},
        {"introStop", QT_TRANSLATE_NOOP("StudioCommand", "Stop the intro"), "Shift+I", I},
        {"replay", QT_TRANSLATE_NOOP("StudioCommand", "Replay"), "R", R},
        {"playlist", QT_TRANSLATE_NOOP("StudioCommand", "Start / stop the playlist"), "P", R},
        {"storyNext", QT_TRANSLATE_NOOP("StudioCommand", "Next story of the newsroom"), "Shift+PgDown", N},
        {"storyPrev", QT_TRANSLATE_NOOP("StudioCommand", "Previous story of the newsroom"), "Shift+PgUp", N},
        {"prompterRun", QT_TRANSLATE_NOOP("StudioCommand", "Prompter run / stop"), "Shift+P", N},
        {"prompterFaster", QT_TRANSLATE_NOOP("StudioCommand", "Prompter faster"), "Shift+Up", N},
        {"prompterSlower", QT_TRANSLATE_NOOP("StudioCommand", "Prompter slower"), "Shift+Down", N},
        {"breakingNews", QT_TRANSLATE_NOOP("StudioCommand", "Breaking news"), "Ctrl+Shift+B", N},
        {"vcamZoomIn", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: zoom in"), "Alt+=", V},
        {"vcamZoomOut", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: zoom out"), "Alt+-", V},
        {"vcamLeft", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: left"), "Alt+Left", V},
        {"vcamRight", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: right"), "Alt+Right", V},
        {"vcamUp", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: up"), "Alt+Up", V},
        {"vcamDown", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: down"), "Alt+Down", V},
        {"vcamWide", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: whole studio"), "Alt+0", V},
        {"vcamShot1", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: shot 1"), "Alt+1", V},
        {"vcamShot2", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: shot 2"), "Alt+2", V},
        {"vcamShot3", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: shot 3"), "Alt+3", V},
        {"vcamShot4", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: shot 4"), "Alt+4", V},
        {"vcamShot5", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: shot 5"), "Alt+5", V},
        {"vcamShot6", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera: shot 6"), "Alt+6", V},
        {"quit", QT_TRANSLATE_NOOP("StudioCommand", "Quit"), "Ctrl+Q", W},
        {"settings", QT_TRANSLATE_NOOP("StudioCommand", "Settings"), "Ctrl+,", W},
        {"liveSettings", QT_TRANSLATE_NOOP("StudioCommand", "Live settings"), "Ctrl+L", W},
        {"recordSettings", QT_TRANSLATE_NOOP("StudioCommand", "Record settings"), "Ctrl+Alt+R", W},
        {"outputSettings", QT_TRANSLATE_NOOP("StudioCommand", "Output settings"), "Ctrl+U", W},
        {"sourcesWindow", QT_TRANSLATE_NOOP("StudioCommand", "Sources"), "Ctrl+E", W},
        {"titlesWindow", QT_TRANSLATE_NOOP("StudioCommand", "Titles"), "Ctrl+T", W},
        {"introWindow", QT_TRANSLATE_NOOP("StudioCommand", "Intro / Outro"), "Ctrl+I", W},
        {"calendarWindow", QT_TRANSLATE_NOOP("StudioCommand", "Broadcast calendar"), "Ctrl+K", W},
        {"gfxWindow", QT_TRANSLATE_NOOP("StudioCommand", "GFX"), "Ctrl+G", W},
        {"newsroomWindow", QT_TRANSLATE_NOOP("StudioCommand", "Newsroom"), "Ctrl+Shift+N", W},
        {"vcamWindow", QT_TRANSLATE_NOOP("StudioCommand", "Virtual camera"), "Ctrl+Shift+V", W},
        {"workspaceWindow", QT_TRANSLATE_NOOP("StudioCommand", "Workspace"), "Ctrl+Shift+W", W},
        {"playlistWindow", QT_TRANSLATE_NOOP("StudioCommand", "Playlist"), "Ctrl+P", W},
        {"tickerWindow", QT_TRANSLATE_NOOP("StudioCommand", "Ticker"), "Ctrl+Shift+K", W},
        {"logoWindow", QT_TRANSLATE_NOOP("StudioCommand", "Logo / Overlays"), "Ctrl+Shift+O", W},
        {"replayWindow", QT_TRANSLATE_NOOP("StudioCommand", "Replay window"), "Ctrl+R", W},
        {"consoleWindow", QT_TRANSLATE_NOOP("StudioCommand", "Audio Console"), "Ctrl+Shift+A", W},
        {"macrosWindow", QT_TRANSLATE_NOOP("StudioCommand", "Macros"), "Ctrl+Shift+M", W},
        {"donationsWindow", QT_TRANSLATE_NOOP("StudioCommand", "Donations"), "", W},
    };
    return rows;
}

} // namespace

const QList<StudioCommand> &studioCommands()
{
    // Built once, at the first call, and C++ makes other threads wait if they arrive during that
    // time. Being const, the list doesn't change or move its rows afterwards, so references and
    // row pointers handed out stay valid until the program's statics are destroyed.
    static const QList<StudioCommand> table = makeTable();
    return table;
}

const StudioCommand *findStudioCommand(const QString &id)
{
    // The loop variable has to remain a reference, since the address returned must be that of the
    // row in the shared table; with a copy it would dangle as soon as the function returned. The
    // comparison is exact and case-sensitive: "ftb" finds its row, "FTB" runs through the table
    // and ends in null, which callers must expect for an unknown id.
    for (const StudioCommand &c : studioCommands())
        if (id == QLatin1String(c.id))
            return &c;
    return nullptr;
}

QStringList studioCommandIds()
{
    QStringList ids;
    // Groups are compared by their text, not by pointer, and qstrcmp gives 0 for equal strings, so
    // a row is kept when the result is not 0. Of the 70 rows, 20 are in the windows group, which
    // leaves 50 ids, from "cut" to "vcamShot6"; "quit" and "settings" are among those left out.
    for (const StudioCommand &c : studioCommands())
        if (qstrcmp(c.group, kWindowsCommandGroup) != 0)
            ids << QLatin1String(c.id);
    return ids;
}
