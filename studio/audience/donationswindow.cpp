#include "studio/audience/donationswindow.h"

DonationsWindow::DonationsWindow(Database *, AudienceHub *, QWidget *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("donationswindow"));
    setWindowTitle(tr("Donations"));
    resize(640, 420);
}

// The alerts, goals and followed channels answer these signals as they come.
void DonationsWindow::addDonation(const QString &platform, const QString &name, const QString &amountText,
                                  const QString &message, double value)
{
    emit donationAdded(platform, name, amountText, message, value);
}

void DonationsWindow::addLink(const QString &text)
{
    emit linkAdded(text);
}
