#pragma once

#include <QWidget>

class Database;

// Openings and closings of the show.
class IntroWindow : public QWidget
{
    Q_OBJECT
public:
    explicit IntroWindow(Database *database, QWidget *parent = nullptr);

    // Which row is on air; -1 for none.
    void setPlayingIndex(int index) { m_playingIndex = index; }
    int playingIndex() const { return m_playingIndex; }

private:
    int m_playingIndex = -1;
};
