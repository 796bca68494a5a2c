#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SettingsStore;
class StudioClock;

// The "Receive over the internet" dialog for one listener: the studio's
// public address (typed, or found through a public-address service), whether
// the router must forward the port, and what the firewall needs.
class ReceiverInternet : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 kFindTimeoutMs = 8000;
    // The service that answers a GET with the caller's public IP address as plain text.
    static constexpr const char *kServiceKey = "receiver/addressService";
    static constexpr const char *kDefaultService = "https://api.ipify.org";

    // Builds the dialog, opens it window-modal and returns at once; it deletes itself when closed.
    // `closed` runs when the user closes it, never while its parent is being torn down
    // (a dialog deleted as a child outlives the parent's own members).
    static ReceiverInternet *open(QWidget *parent, SettingsStore *settings, const QString &listener,
                                  std::shared_ptr<const StudioClock> clock = {}, std::function<void()> closed = {});

    void saveAddress();
    void refreshAdvice();
    void refreshFirewall();
    void findAddress();

protected:
    // However it is closed, the address typed is kept.
    void done(int result) override;

private:
    ReceiverInternet(QWidget *parent, SettingsStore *settings, const QString &listener,
                     std::shared_ptr<const StudioClock> clock);
    void findFailed();

    SettingsStore *m_settings = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    bool m_srt = false;
    int m_port = -1;
    QLineEdit *m_host = nullptr;
    QPushButton *m_find = nullptr;
    QLabel *m_advice = nullptr;
    QLabel *m_firewall = nullptr;
    QTimer *m_findWatch = nullptr;
    qint64 m_findStartMs = -1;
};
