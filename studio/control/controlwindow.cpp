#include "studio/control/controlwindow.h"

ControlWindow::ControlWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("controlwindow"));
    setWindowTitle(tr("Control"));
    resize(640, 420);
}

QString ControlWindow::timecodeText(int)
{
    return QString();
}

void ControlWindow::showPage(int)
{
    show();
    raise();
}
