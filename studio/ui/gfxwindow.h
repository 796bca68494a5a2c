#pragma once

#include <QWidget>

class Database;

// GFX templates and the scoreboard.
class GfxWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GfxWindow(Database *database, QWidget *parent = nullptr);
};
