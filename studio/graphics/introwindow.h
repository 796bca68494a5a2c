#pragma once

#include <QWidget>

class Database;

// Openings and closings of the show.
class IntroWindow : public QWidget
{
    Q_OBJECT
public:
    explicit IntroWindow(Database *database, QWidget *parent = nullptr);
};
