#pragma once

#include <QWidget>

// Statistics tiles of the studio.
class StatsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StatsWindow(QWidget *parent = nullptr);
};
