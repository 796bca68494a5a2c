#include "studio/audience/audiencewindow.h"

AudienceWindow::AudienceWindow(DataHub *, AudienceHub *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("audiencewindow"));
    setWindowTitle(tr("Audience"));
    resize(720, 480);
}
