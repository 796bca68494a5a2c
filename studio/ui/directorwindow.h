#pragma once

#include <QWidget>

class Database;

// The automatic director that chooses the camera of whoever speaks.
class DirectorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DirectorWindow(Database *database, QWidget *parent = nullptr);
};
