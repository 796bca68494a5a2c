/*
 * Sets up a top-level window that its parent, if given, still owns.
 */
#include "studio/ui/surroundwindow.h"

SurroundWindow::SurroundWindow(Database *, AudioCapture *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("surroundwindow"));
    setWindowTitle(tr("Surround"));
    resize(720, 480);
}
