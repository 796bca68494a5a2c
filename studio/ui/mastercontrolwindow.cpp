/*
 * Sets up a bare window that stays top-level even with a parent.
 */
#include "studio/ui/mastercontrolwindow.h"

MasterControlWindow::MasterControlWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("mastercontrolwindow"));
    setWindowTitle(tr("Master control"));
    resize(720, 480);
}
