#include "studio/captions/captionswindow.h"

CaptionsWindow::CaptionsWindow(CaptionHub *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("captionswindow"));
    setWindowTitle(tr("Captions"));
    resize(640, 420);
}
