/*
 * Sets up a separate window titled GFX, without any controls.
 */
#include "studio/ui/gfxwindow.h"

GfxWindow::GfxWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("gfxwindow"));
    setWindowTitle(tr("GFX"));
    resize(640, 420);
}
