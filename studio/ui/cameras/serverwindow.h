#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SettingsStore;
class StudioClock;

// The studio as a server for cameras: its addresses in the network and on the
// internet, every network camera layer of every scene with how it connects
// and whether its picture comes, and a form that adds an IP camera. It keeps
// no camera state: the owner answers its hooks.
class ServerWindow : public QDialog
{
    Q_OBJECT
public:
    struct Camera
    {
        qint64 sceneId = 0;
        int sourceIndex = 0;
        QString sceneName;
        QString name;
        QString address;
        qint64 msSinceLastFrame = -1;
    };

    static constexpr int kRefreshMs = 1000;
    static constexpr qint64 kPictureMs = 2999;

    ServerWindow(SettingsStore *settings, QWidget *parent = nullptr);
    ~ServerWindow() override;

    std::function<QList<Camera>()> cameras;
    std::function<QString()> previewSceneName;
    std::function<void()> addReceiver;
    // Adds a network layer to the scene in Preview; false (with the reason) when nothing was added.
    std::function<bool(const QString &name, const QString &address, QString *why)> addAddressCamera;
    std::function<void(qint64 sceneId, int sourceIndex)> openCameraSettings;

    void setClock(std::shared_ptr<const StudioClock> clock) { m_clock = std::move(clock); }
    void refresh();
    bool addIpCamera(const QString &protocol, const QString &host, int port, const QString &path, const QString &user,
                     const QString &password, const QString &name);
    QString whatToType(const QString &address) const;
    void openInternetSetup();

    static QString ipCameraAddress(const QString &protocol, const QString &host, int port, const QString &path,
                                   const QString &user, const QString &password);
    static QString maskAddress(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showStatus(const QString &text, const char *color);
    int selectedCamera() const;

    SettingsStore *m_settings = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QList<Camera> m_cameras;
    QLabel *m_localAddress = nullptr;
    QLabel *m_internetAddress = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QComboBox *m_protocol = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_path = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_previewHint = nullptr;
    QLabel *m_status = nullptr;
};
