#include "studio/newsroom/newsroomwindow.h"

NewsroomWindow::NewsroomWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("newsroomwindow"));
    setWindowTitle(tr("Newsroom"));
    resize(640, 420);
}
