#pragma once

#include <QWidget>

class Database;

// The newsroom: staff, rundowns and stories.
class NewsroomWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NewsroomWindow(Database *database, QWidget *parent = nullptr);
};
