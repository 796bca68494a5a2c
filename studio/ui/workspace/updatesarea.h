#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;
class StudioContext;
class Updater;
class WhatsNewWindow;

// The update banner and its countdown, the version key's tooltip and light,
// the outcome of the last installation and the notes of what is new. The
// installation waits for a calm studio: not busy, and not busy for a while.
class UpdatesArea : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kCalmAfterBusyMs = 900000; // an update installs itself this long after busy
    static constexpr int kUpdateTickMs = 1000;
    static constexpr int kUpdateMessageMs = 10000;

    // What the area uses and does not own. The window parents the notes and
    // holds the version key; the area checks whether it is shown.
    struct Services
    {
        const StudioContext *context = nullptr;
        Database *database = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the studio: its busy state (stamped again by
    // refreshBusy), whether it is on air or recording, closing the window for
    // the installer and the status line.
    struct Host
    {
        std::function<bool()> busy;
        std::function<qint64()> lastBusyMs;
        std::function<void()> refreshBusy;
        std::function<bool()> onAirOrRecording;
        std::function<void()> closeWindow;
        std::function<void(const QString &, int)> showStatus;
    };

    UpdatesArea(Services services, Host host, QObject *parent = nullptr);

    // The banner, hidden; the window lays it out.
    QWidget *buildBanner();
    // Keeps the updater, reports the outcome of the last installation and
    // starts the once-a-second countdown tick.
    void attachUpdater(Updater *updater, int countdownS);
    // Tells the updater whether the studio is busy.
    void setLive(bool live);
    void showUpdateState();
    void showVersionInfo();
    void installUpdate();
    void updateTick();
    void checkForUpdates();
    bool wasBusyRecently() const;
    QWidget *banner() const;
    QString bannerText() const;
    int countdown() const;
    bool installStarted() const;
    // The reason an installation failed, from the installer's log lines.
    static QString installFailureReason(const QStringList &logLines);
    // The second question of closing: a ready update installs as the program
    // closes. False when the operator cancelled the close. The answer gets
    // the question's title, text, buttons, default and the unattended answer.
    using CloseAnswer = std::function<
        QMessageBox::StandardButton(const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton safe)>;
    bool offerInstallOnClose(const CloseAnswer &answer);
    // Automatic: once per version, at a calm moment; otherwise at once with every note.
    void showWhatsNew(bool automatic);
    WhatsNewWindow *whatsNewWindow() const { return m_whatsNew; }

private:
    Services m_services;
    Host m_host;
    Updater *m_updater = nullptr;
    struct UpdateUi
    {
        QWidget *banner = nullptr;
        QLabel *text = nullptr;
        QPushButton *now = nullptr;
        QPushButton *later = nullptr;
        QPushButton *ok = nullptr;
        QTimer *messageTimer = nullptr;
        QTimer *tick = nullptr;
        QString version;
        QString notes;
        int percent = 0;
        bool ready = false;
        bool installStarted = false;
        bool dismissed = false;
        bool manualCheck = false;
        QString message;
        QString lastCheck;
        int countdown = 60;
        int countdownStart = 60;
    } m_update;
    WhatsNewWindow *m_whatsNew = nullptr;
};
