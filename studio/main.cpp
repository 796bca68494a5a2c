#include "studio/app/studiostartup.h"
#include "studio/ui/mainwindow.h"

int main(int argc, char **argv)
{
    return runStudio(argc, argv, [](StartupObjects &made) -> QMainWindow * {
        auto *window = new MainWindow(made.database, made.context);
        window->setUpdater(made.updater);
        return window;
    });
}
