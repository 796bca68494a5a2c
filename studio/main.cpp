#include "studio/app/studiostartup.h"
#include "studio/app/unattendedrun.h"
#include "studio/graphics/studio3d/restore.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/unattendedswitches.h"

int main(int argc, char **argv)
{
    // Each package that serves switches of an unattended run adds them here.
    UnattendedCommands commands;
    addOnAirCommands(commands);
    addScreenCommands(commands);
    addGraphicsCommands(commands);
    addStudio3DCommands(commands);
    addSourcesCommands(commands);
    return runStudio(
        argc, argv,
        [](StartupObjects &made) -> QMainWindow * {
            // Before any window or renderer reads the scenes.
            restore3DStudiosAtStart(*made.database, made.dataFolder);
            auto *window = new MainWindow(made.database, made.context);
            window->setUpdater(made.updater);
            return window;
        },
        &commands);
}
