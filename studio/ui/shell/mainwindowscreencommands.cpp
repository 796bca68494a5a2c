// The main window's switch of an unattended run for the scene effects preset,
// beside the workspace's switches for the screens.
#include "studio/ui/automation/unattendedswitches.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/workspacearea.h"

namespace {

constexpr int kSetterMs = 500;

bool effectsPreset(UnattendedRun &run, QString *)
{
    if (auto *w = qobject_cast<MainWindow *>(run.window()))
        w->rundownArea()->chooseEffectsPreset(run.value(QStringLiteral("effects-preset")));
    return true;
}

} // namespace

void addScreenCommands(UnattendedCommands &commands)
{
    WorkspaceArea::addScreenCommands(commands);
    // Registered after select-scene, so at the same time the preset meets the chosen scene.
    commands.add({.option = QStringLiteral("effects-preset"), .atMs = kSetterMs, .act = effectsPreset});
}
