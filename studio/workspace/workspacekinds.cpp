// The kinds of panel content: one line each (number, stored key, name, maker).
#include "studio/workspace/workspacecontent.h"

#include "studio/workspace/chartcontent.h"
#include "studio/workspace/dashboardcontent.h"
#include "studio/workspace/emptycontent.h"
#include "studio/workspace/mediacontent.h"
#include "studio/workspace/multiviewcontent.h"
#include "studio/workspace/programcontent.h"
#include "studio/workspace/promptercontent.h"
#include "studio/workspace/receivercontent.h"
#include "studio/workspace/scopecontent.h"
#include "studio/workspace/studiowindowcontent.h"
#include "studio/workspace/webcontent.h"

// The table behind all lookups by number or key, which take the first match, so both must stay
// unique. Keys are what panelJson() stores: if one is changed here, a saved panel bearing the old
// key opens as the empty kind. The window code also spells out some keys, for its default
// workspace and when copying one. Numbers are not stored in the panel JSON, but the panel's menu
// groups list them, so a new kind needs its number there before a user can choose it.
const QList<WorkspaceKind> &workspaceKinds()
{
    // Built once, on the first call. The names are just marked for translation here; kindName()
    // translates them when asked, so the table may be built before a translator is installed.
    static const QList<WorkspaceKind> kinds = {
        {0, "empty", QT_TRANSLATE_NOOP("WorkspaceContent", "Empty panel"), makeEmptyContent},
        {1, "web", QT_TRANSLATE_NOOP("WorkspaceContent", "Web page"), makeWebContent},
        {2, "html5", QT_TRANSLATE_NOOP("WorkspaceContent", "HTML5 graphics"), makeWebContent},
        {3, "widget", QT_TRANSLATE_NOOP("WorkspaceContent", "Web widget"), makeWebContent},
        {4, "video", QT_TRANSLATE_NOOP("WorkspaceContent", "Video player"), makeMediaContent},
        {5, "audio", QT_TRANSLATE_NOOP("WorkspaceContent", "Audio player"), makeMediaContent},
        {6, "stream", QT_TRANSLATE_NOOP("WorkspaceContent", "Stream player"), makeReceiverContent},
        {7, "rtsp", QT_TRANSLATE_NOOP("WorkspaceContent", "RTSP viewer"), makeReceiverContent},
        {8, "srt", QT_TRANSLATE_NOOP("WorkspaceContent", "SRT player"), makeReceiverContent},
        {9, "ndi", QT_TRANSLATE_NOOP("WorkspaceContent", "NDI® viewer"), makeReceiverContent},
        {10, "multiviewer", QT_TRANSLATE_NOOP("WorkspaceContent", "Multiviewer"), makeMultiviewContent},
        {11, "waveform", QT_TRANSLATE_NOOP("WorkspaceContent", "Waveform"), makeScopeContent},
        {12, "vectorscope", QT_TRANSLATE_NOOP("WorkspaceContent", "Vectorscope"), makeScopeContent},
        {13, "prompter", QT_TRANSLATE_NOOP("WorkspaceContent", "Teleprompter"), makePrompterContent},
        {14, "remote", QT_TRANSLATE_NOOP("WorkspaceContent", "Remote control"), makeWebContent},
        {15, "dashboard", QT_TRANSLATE_NOOP("WorkspaceContent", "Broadcast dashboard"), makeDashboardContent},
        {16, "chart", QT_TRANSLATE_NOOP("WorkspaceContent", "Data chart"), makeChartContent},
        {17, "studio-window", QT_TRANSLATE_NOOP("WorkspaceContent", "Studio window"), makeStudioWindowContent},
        {18, "program", QT_TRANSLATE_NOOP("WorkspaceContent", "Other program"), makeProgramContent},
    };
    return kinds;
}
