#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <functional>

class ControlWindow;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;
class RemoteServer;

// The text the studio shows for a station's role word; other words unchanged.
QString stationRoleName(const QString &role);

// The director's view of the web remote's operator stations: who works
// where, when each was last heard and what each did last, a lock per
// station and a talk line both ways. Names and lines come from the network
// and are shown as plain text.
class StationsWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 1000;
    static constexpr qint64 kHeardRecentlyMs = 5999;
    // Changes of the stations fill the table at once, but at most this many
    // times a second; changes that come together fill it once.
    static constexpr int kRefreshesPerSecond = 4;

    StationsWindow(RemoteServer *server, QWidget *parent = nullptr);
    // The control window's server.
    StationsWindow(ControlWindow *control, QWidget *parent = nullptr);

    // Opens the control window on its remote page; unset does nothing.
    std::function<void()> openNetworkPage;

    // Refills the hint and the table, keeping the selected station.
    void refresh();
    // A refresh on the event loop's next turn, or later in a flood of changes.
    void scheduleRefresh();
    // Refreshes since the window was made.
    int refreshCount() const { return m_refreshes; }
    // A line from a station, newest at the top of the talk list.
    void addTalkLine(const QString &name, const QString &role, const QString &text);
    // Sends the typed line to every station or to the selected one.
    void talkTo(bool toAll);
    void toggleLock();
    void updateLockButton();
    // Empty when no station row is selected.
    QString selectedStationId() const;
    // The talk list's lines, newest first.
    QStringList talkLines() const;

signals:
    // A station's talk line ("name (role): text") for the operator.
    void stationSpoke(const QString &line);

private:
    RemoteServer *m_server = nullptr;
    QLabel *m_hint = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_lock = nullptr;
    QLineEdit *m_line = nullptr;
    QListWidget *m_talk = nullptr;
    QTimer *m_timer = nullptr;
    QTimer *m_refreshLater = nullptr;
    QElapsedTimer m_clock;
    QList<qint64> m_changeRefreshes; // when the last ones ran, on m_clock
    int m_refreshes = 0;
};
