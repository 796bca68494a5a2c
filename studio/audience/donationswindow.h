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
};
