#pragma once

#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>

class AudienceHub;
struct AudienceComment;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTimer;
class SettingsStore;
class StudioClock;

// The accounts of every chat platform and the comments of all of them in
// one list, with the keys that put them on air. The window holds no
// connection itself: every one lives in the audience hub.
class SocialChatWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLetGoMs = 60000;

    SocialChatWindow(AudienceHub *audience, SettingsStore *settings, QWidget *parent = nullptr);

    // Set by the owner: adds the chat column to the scene; whether the studio is still live.
    std::function<void()> addChatColumn;
    std::function<bool()> isLive;

    void connectAll();
    // Connects the accounts that go with the broadcast; stops a pending let-go.
    void connectWithBroadcast();
    // After the let-go delay, lets the broadcast's accounts go unless the
    // studio is live again. A later end restarts the one delay.
    void scheduleLetGo();
    void connectPlatform(int code);
    void disconnectPlatform(int code);
    void saveAccounts();
    void refreshStatus();
    QString statusText(int code) const;
    static QIcon platformIcon(int code);

    // The feed: every comment of the hub, a queue and the keys that put them on air.
    // Fills the list anew (the filter or the air changed).
    void refreshFeed();
    // What the hub changed, at most once per turn of the event loop: rows
    // of comments let go leave, flags follow and new comments are added in
    // one batch, so a burst of chat never fills the list again per line.
    void updateFeed();
    // Since the window was made: full fills of the list, and rows made.
    int feedRefills() const { return m_feedRefills; }
    int feedRowsMade() const { return m_rowsMade; }
    void refreshQueue();
    quint64 selectedCommentId() const;
    void placeOnAir(quint64 id);
    void placeSelected();
    void queueSelected();
    void nextOnAir();
    QList<quint64> queue() const { return m_queue; }
    // The names the studio's scripted commands use.
    void connectFilled() { connectAll(); }
    void airNextQueued() { nextOnAir(); }
    void airSelected() { placeSelected(); }

    // Test seam: the let-go delay.
    void setLetGoDelay(int ms);
    // The clock the queue's own cycle counts its seconds on; null: the system's.
    void setClock(std::shared_ptr<const StudioClock> clock);

private:
    struct AccountWidgets
    {
        QString key;
        bool masked = false;
        QLineEdit *secretEdit = nullptr;
        QLineEdit *mainEdit = nullptr;
        QCheckBox *withBroadcast = nullptr;
        QPushButton *connectButton = nullptr;
        QLabel *statusLabel = nullptr;
        QString secretProblem; // why its key or secret was not stored; the older one stays
    };
    QWidget *buildAccountsPanel();
    QWidget *buildFeedPanel();
    void addAccount(QLayout *layout, int code);
    QString readSecret(const QString &key) const;
    bool passesFilter(const AudienceComment &c) const;
    int rowFlags(const AudienceComment &c) const;
    QListWidgetItem *makeRow(const AudienceComment &c);
    void queueNewQuestions();
    // The selection, the count line and the queue after the rows changed.
    void feedChanged(bool stickToEnd);
    void letGo();
    void onScreenEnded();
    // The queue by itself: a turn every cycleSpin seconds from now, and each look at the clock.
    void startCycle();
    void lookAtCycle();
    void airMoved();
    void refreshFeedKeys();
    void refreshConnectKeys();

    AudienceHub *m_hub = nullptr;
    SettingsStore *m_settings = nullptr;
    QMap<int, AccountWidgets> m_accounts;
    QCheckBox *m_pageCheck = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_lanLabel = nullptr;
    QComboBox *m_filterCombo = nullptr;
    QListWidget *m_feedList = nullptr;
    QLabel *m_countLabel = nullptr;
    QListWidget *m_queueList = nullptr;
    QCheckBox *m_cycleCheck = nullptr;
    QSpinBox *m_cycleSpin = nullptr;
    QCheckBox *m_autoQuestionsCheck = nullptr;
    QPushButton *m_chatOnButton = nullptr;
    QSpinBox *m_onScreenSpin = nullptr;
    QLineEdit *m_blockedEdit = nullptr;
    QPushButton *m_onAirKey = nullptr;
    QPushButton *m_toQueueKey = nullptr;
    QPushButton *m_hideKey = nullptr;
    QPushButton *m_offKey = nullptr;
    QPushButton *m_nextKey = nullptr;
    QPushButton *m_removeKey = nullptr;
    QPushButton *m_clearKey = nullptr;
    QPushButton *m_connectAllKey = nullptr;
    QPushButton *m_disconnectAllKey = nullptr;
    QList<quint64> m_queue;
    quint64 m_onAirId = 0;
    quint64 m_lastSeenId = 0;
    quint64 m_listedId = 0; // the newest comment the rows have looked at
    int m_feedRefills = 0;
    int m_rowsMade = 0;
    QTimer *m_onScreenTimer = nullptr;
    QTimer *m_cycleTimer = nullptr;
    qint64 m_cycleDue = 0; // steady ms of the next turn
    std::shared_ptr<const StudioClock> m_clock;
    QTimer *m_letGoTimer = nullptr;
    QTimer *m_feedTimer = nullptr;
};
