/*
 * Gives the top-level video window its object name, title and starting size.
 */
#include "studio/ui/content/videowindow.h"

VideoWindow::VideoWindow(CaptureHub *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("videowindow"));
    setWindowTitle(tr("Video"));
    resize(720, 480);
}
