#pragma once

#include <QWidget>

class Database;

// The ISO recording: the air, every camera clean, chosen scenes and each sound channel.
class IsoWindow : public QWidget
{
    Q_OBJECT
public:
    explicit IsoWindow(Database *database, QWidget *parent = nullptr);
};
