#pragma once

// The web remote's server as the studio sees it: the five callables through
// which phones reach the studio and the count of connected devices. The
// HTTP side fills this class in later; until then nothing listens.
#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class RemoteServer : public QObject
{
    Q_OBJECT
public:
    explicit RemoteServer(QObject *parent = nullptr);

    // Each may be unset.
    std::function<QJsonObject()> stateProvider;
    std::function<QString(const QString &action, const QJsonObject &body)> actionHandler;
    std::function<QByteArray(const QString &name)> pictureProvider;
    std::function<QString()> languageProvider;
    std::function<QJsonObject(const QString &station)> newsroomProvider;

    bool isListening() const { return false; }
    int deviceCount() const { return m_devices; }
    // The port phones reach and the PIN they give, as the server holds them.
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString pin() const { return m_pin; }
    void setPin(const QString &pin) { m_pin = pin; }

signals:
    // The number of devices that passed the PIN recently.
    void devicesChanged(int count);

private:
    int m_devices = 0;
    int m_port = 0;
    QString m_pin;
};
