#include "studio/app/studiostartup.h"
#include "studio/app/unattendedrun.h"
#include "studio/graphics/studio3d/gpu.h"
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
    return runStudio(
        argc, argv,
        [](StartupObjects &made) -> QMainWindow * {
            // The 3D worker outlives every window that may ask it for a picture.
            Studio3D::startGpu();
            auto *window = new MainWindow(made.database, made.context);
            QObject::connect(window, &QObject::destroyed, [] { Studio3D::shutdownGpu(); });
            window->setUpdater(made.updater);
            return window;
        },
        &commands);
}
