// The unattended run's pictures of the settings dialog.
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/automation/unattendedswitches.h"
#include "studio/ui/workspace/restartarea.h"

// Registers the unattended run's settings-screenshot switch, whose value is passed on to the
// writer of the pictures at the end of the run.
void addSettingsCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add(
        {.option = QStringLiteral("settings-screenshot"),
         .endsRun = true,
         .endStep = C::EndStep::Pictures,
         .atEnd = [](UnattendedRun &run, QString *why) {
             auto *w = qobject_cast<MainWindow *>(run.window());
             // With no main window this is true and nothing is written; otherwise the writer's
             // result is returned, and the writer gets why.
             return !w
                 || w->restartArea()->writeSettingsScreenshots(run.value(QStringLiteral("settings-screenshot")), why);
         }});
}
