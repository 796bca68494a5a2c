/*
 * Sets up a separate titled window of 720 by 480 without controls.
 */
#include "studio/ui/directorwindow.h"

DirectorWindow::DirectorWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("directorwindow"));
    setWindowTitle(tr("JORV AI Director"));
    resize(720, 480);
}
