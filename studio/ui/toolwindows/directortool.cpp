#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/automation/directorwindow.h"

// The AI director, made with its key; the sound desk hands it the levels and
// the scenes.
ToolWindowInfo directorToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("director");
    w.build = buildClockedWindow<DirectorWindow>;
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "JORV AI Director"),
             "directorKey",
             QT_TRANSLATE_NOOP("ToolWindow", "Chooses the camera of whoever speaks: into Preview, or on air by itself"),
             16,
             1,
             1};
    return w;
}
