#pragma once

#include <QWidget>

class AudienceHub;
class Database;

// Donation alerts and goals.
class DonationsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DonationsWindow(Database *database, AudienceHub *audience, QWidget *gfx, QWidget *parent = nullptr);

    // A donation from a platform: its giver, the amount as shown, the message and the amount's value.
    void addDonation(const QString &platform, const QString &name, const QString &amountText, const QString &message,
                     double value);
    // A channel address or service token to follow for donations.
    void addLink(const QString &text);

signals:
    void donationAdded(const QString &platform, const QString &name, const QString &amountText,
                       const QString &message, double value);
    void linkAdded(const QString &text);
};
