// A picture put over Program as a logo from the command line.
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/automation/unattendedswitches.h"

namespace {

constexpr int kAddLogoMs = 500;

bool addLogoSwitch(UnattendedRun &run, QString *)
{
    if (auto *w = qobject_cast<MainWindow *>(run.window()))
        w->overlays()->addLogo(run.value(QStringLiteral("add-logo")));
    return true;
}

} // namespace

void addContentCommands(UnattendedCommands &commands)
{
    commands.add({.option = QStringLiteral("add-logo"), .atMs = kAddLogoMs, .act = addLogoSwitch});
}
