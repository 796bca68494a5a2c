#include "studio/diagnostics/statswindow.h"

StatsWindow::StatsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("statswindow"));
    setWindowTitle(tr("Statistics"));
    resize(720, 480);
}
