/*
 * Sets up a separate top-level window, even when given a parent.
 */
#include "studio/ui/isowindow.h"

IsoWindow::IsoWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("isowindow"));
    setWindowTitle(tr("JORV ISO"));
    resize(720, 480);
}
