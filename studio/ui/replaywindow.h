#pragma once

#include <QWidget>

class Database;
class LiveEngine;

// Instant replay with angles, highlights and telestration.
class ReplayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReplayWindow(Database *database, LiveEngine *engine, QWidget *parent = nullptr);
};
