#include "studio/app/studiostartup.h"
#include "studio/app/unattendedrun.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/unattendedswitches.h"

int main(int argc, char **argv)
{
    // Each package that serves switches of an unattended run adds them here.
    UnattendedCommands commands;
    addOnAirCommands(commands);
    addScreenCommands(commands);
    addGraphicsCommands(commands);
    addContentCommands(commands);
    return runStudio(
        argc, argv,
        [](StartupObjects &made) -> QMainWindow * {
            auto *window = new MainWindow(made.database, made.context);
            window->setUpdater(made.updater);
            return window;
        },
        &commands);
}
