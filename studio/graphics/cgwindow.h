#pragma once

#include <QWidget>

class Database;

// The character generator: pages of graphics over Program.
class CgWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CgWindow(Database *database, QWidget *parent = nullptr);
};
