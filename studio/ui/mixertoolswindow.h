#pragma once

#include <QWidget>

class Database;

// Mixer tools and snapshots.
class MixerToolsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MixerToolsWindow(Database *database, QWidget *parent = nullptr);
};
