#include "studio/graphics/cgwindow.h"

CgWindow::CgWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("cgwindow"));
    setWindowTitle(tr("CG"));
    resize(720, 480);
}
