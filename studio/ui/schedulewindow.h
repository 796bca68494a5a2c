/*
 * Declares a calendar widget whose constructor takes a database and parent.
 */
#pragma once

#include <QWidget>

class Database;

// The broadcast calendar.
class ScheduleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleWindow(Database *database, QWidget *parent = nullptr);
};
