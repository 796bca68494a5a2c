/*
 * Describes the calendar window with its section and key; the shared builder makes it and gives it
 * the studio's clock.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/automation/schedulewindow.h"

// The broadcast calendar, made with its key.
ToolWindowInfo scheduleToolWindow()
{
    // Master control finds the calendar by this name, so both must change together.
    ToolWindowInfo w = sectionToolWindow("schedule", QT_TRANSLATE_NOOP("ToolWindow", "Broadcast calendar"));
    w.build = buildClockedWindow<ScheduleWindow>;
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Calendar"),
             nullptr,
             QT_TRANSLATE_NOOP("ToolWindow",
                               "Plan by day, hour and minute what the program does by itself: go "
                               "live, a scene, an intro, a recording"),
             7,
             0,
             1};
    return w;
}
