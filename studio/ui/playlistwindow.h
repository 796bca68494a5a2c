#pragma once

#include <QWidget>

class Database;

// Scenes that go on air one after another by themselves.
class PlaylistWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PlaylistWindow(Database *database, QWidget *parent = nullptr);
};
