#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class Database;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class StudioClock;

// Scenes that go on air one after another by themselves: each for its
// seconds, or as long as its video.
class PlaylistWindow : public QDialog
{
    Q_OBJECT
public:
    struct Item
    {
        qint64 sceneId = 0;
        int seconds = 10;
        bool fade = true;
        bool operator==(const Item &) const = default;
    };

    explicit PlaylistWindow(Database *database, QWidget *parent = nullptr);
    ~PlaylistWindow() override;

    // Milliseconds the scene's video still plays, -1 when unknown.
    std::function<qint64(qint64 sceneId)> videoRemaining;
    std::function<qint64(qint64 sceneId)> &videoTimeLeft = videoRemaining;

    // Time on air is counted on this clock (the system's until set).
    void setClock(std::shared_ptr<const StudioClock> clock);

    void addItem(qint64 sceneId, int seconds);
    void setScenes(const QList<QPair<qint64, QString>> &scenes);
    void playFrom(int index);
    void stop();
    void next();
    void previous();
    void moveItem(int index, int step);
    void removeItem(int index);
    void clearItems();
    // One 100 ms step; the timer calls it, tests call it after moving their clock.
    void tick();

    QList<Item> items() const { return m_items; }
    int current() const { return m_current; }
    bool running() const { return m_current >= 0; }
    void setLoop(bool on);
    QString statusText() const;
    QString onAirText() const;
    QTableWidget *table() const { return m_table; }

signals:
    void sceneWanted(qlonglong sceneId, bool fade);
    void runningChanged(bool running);

private:
    void playItem(int index);
    void saveItems();
    void readItems();
    void rebuildTable();
    void fillAddMenu(QMenu *menu);
    void appendAndSelect(qint64 sceneId);
    QString sceneName(qint64 id, const QString &missing) const;
    qint64 elapsed() const;

    Database *m_database = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QList<QPair<qint64, QString>> m_scenes;
    QList<Item> m_items;
    QTableWidget *m_table = nullptr;
    QPushButton *m_startStop = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_add = nullptr;
    QCheckBox *m_loop = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_timer = nullptr;
    qint64 m_onAirSince = 0;
    int m_current = -1;
    bool m_videoSeen = false;
    qint64 m_lastRemaining = -1;
    bool m_rebuilding = false;
};
