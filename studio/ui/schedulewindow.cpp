/*
 * Builds a separate top-level window with a translated title, 720 by 480.
 */
#include "studio/ui/schedulewindow.h"

ScheduleWindow::ScheduleWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("schedulewindow"));
    setWindowTitle(tr("Calendar"));
    resize(720, 480);
}
