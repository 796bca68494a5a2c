#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class SettingsStore;
class StudioClock;

// The Receive section of a receiver layer's form: protocol, port, where the
// cameras send from, what to enter in the camera (server, stream key or SRT
// passphrase, QR code), a hint and whether pictures arrive. The layer's
// listener address is its only state; every change is reported as a new address.
class ReceiverForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kQrSide = 84;
    static constexpr int kRefreshMs = 1000;

    explicit ReceiverForm(QWidget *parent = nullptr);
    ~ReceiverForm() override;

    void setSettings(SettingsStore *settings) { m_settings = settings; }
    void setClock(std::shared_ptr<const StudioClock> clock);
    // Milliseconds since the layer's last picture, -1 without one.
    std::function<qint64()> lastFrameAge;
    // The listener ports of every other receiver layer of every scene.
    std::function<QList<int>()> takenPorts;

    // Shows the layer's address.
    void setListener(const QString &address);
    QString listener() const { return m_address; }

    // Rebuilds the address from the widgets; a new protocol probes a port and makes a fresh secret.
    void applyReceiver(bool newProtocol);
    void refreshReceiver();
    void setWhere(bool internet);

    static QString statusText(qint64 ageMs);

signals:
    void addressChanged(const QString &address);

private:
    void showStatus(const QString &text, const QString &style);
    void openInternetSetup();

    SettingsStore *m_settings = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QString m_address;
    bool m_filling = false;
    QString m_stickyStatus; // a refusal shown until the next change
    QString m_stickyStyle;

    QComboBox *m_protocol = nullptr;
    QSpinBox *m_port = nullptr;
    QComboBox *m_where = nullptr;
    QLineEdit *m_server = nullptr;
    QLabel *m_keyLabel = nullptr;
    QLineEdit *m_key = nullptr;
    QLabel *m_qr = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_internet = nullptr;
    QLabel *m_hint = nullptr;
    QTimer *m_timer = nullptr;
};
