#pragma once

#include <QString>
#include <QWidget>
class Database;

// Clips on air by the clock.
class PlayoutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PlayoutWindow(Database *database, const QString &dataFolder, QWidget *parent = nullptr);
};
