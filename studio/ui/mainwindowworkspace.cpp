// The windows made only when first needed.
#include "studio/ui/mainwindow.h"

void MainWindow::newVirtualStudioSet()
{
    // No scene has the id 0: the window opens on a new default set.
    openVirtualStudio(0);
}
