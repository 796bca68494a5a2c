#include "studio/control/stationswindow.h"

StationsWindow::StationsWindow(ControlWindow *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("stationswindow"));
    setWindowTitle(tr("Stations"));
    resize(720, 480);
}
