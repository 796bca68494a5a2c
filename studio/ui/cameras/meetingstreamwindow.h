#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// The "Zoom meeting" window: brings a meeting into the rundown from the Zoom
// window on this computer or from the meeting's live stream. It makes no
// scenes itself; the owner does the work when it reports by signal.
class ZoomWindow : public QDialog
{
    Q_OBJECT
public:
    using WindowLister = std::function<QStringList()>;
    using AddressLister = std::function<QStringList()>;

    explicit ZoomWindow(QWidget *parent = nullptr);
    ~ZoomWindow() override;

    // The owner runs it each time it shows the window.
    void refreshWindows();
    void refreshAddresses();

    // The stream key the next request uses (random, shown in the window).
    QString streamKey() const { return m_key; }

    // Where the windows and this computer's addresses come from; tests give their own.
    void setWindowLister(WindowLister lister);
    void setAddressLister(AddressLister lister);

    static QStringList meetingWindowFilter(const QStringList &titles);
    // "rtmp://%1:%2/live" for every address, or the "<IP>" template without any.
    static QStringList meetingAddressLines(const QStringList &addresses, int port);
    // This computer's IPv4 addresses that are neither loopback nor link-local.
    static QStringList localIPv4Addresses();
    // A fresh intake key: "zoom" and 16 random characters, so the stream path
    // still begins "/live/zoom" while nobody can guess it.
    static QString newStreamKey();

signals:
    void windowRequested(const QString &title);
    void streamRequested(int port, const QString &key);

private:
    QLabel *makeHint(const QString &text);
    // The Refresh key: the same look as on showing, and when it looked, so
    // that a press finding nothing again is seen to have looked.
    void lookAgain();
    QVBoxLayout *addGroup(QVBoxLayout *column, const QString &title, const QString &hint);
    void requestStream();

    QComboBox *m_windows = nullptr;
    QPushButton *m_windowOnAir = nullptr;
    QLabel *m_looked = nullptr;
    QSpinBox *m_port = nullptr;
    QLabel *m_addresses = nullptr;
    QLabel *m_keyLabel = nullptr;
    QString m_key;
    bool m_keyUsed = false;
    WindowLister m_windowLister;
    AddressLister m_addressLister;
};

// "rtmp://0.0.0.0:%1/live/%2": the listener the owner opens for a meeting stream.
QString zoomListenerAddress(int port, const QString &key);
// True for a meeting-stream listener path ("/live/zoom" followed by its key).
bool isMeetingStreamAddress(const QString &address);
