#include "studio/audience/donationswindow.h"

DonationsWindow::DonationsWindow(Database *, AudienceHub *, QWidget *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("donationswindow"));
    setWindowTitle(tr("Donations"));
    resize(640, 420);
}
