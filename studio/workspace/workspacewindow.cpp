#include "studio/workspace/workspacewindow.h"

WorkspaceWindow::WorkspaceWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("workspacewindow"));
    setWindowTitle(tr("Workspace"));
    resize(640, 420);
}
