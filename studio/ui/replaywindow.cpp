#include "studio/ui/replaywindow.h"

ReplayWindow::ReplayWindow(Database *, LiveEngine *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("replaywindow"));
    setWindowTitle(tr("Replay"));
    resize(720, 480);
}
