#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUdpSocket>

// A control connection to one production switcher over its UDP protocol
// (port 9910 on the real device): keeps the connection alive, acknowledges reliable packets,
// reads the product name and M/E 1's programme and preview, and cuts
// programme and preview. Input N stands for scene N.
class AtemLink : public QObject
{
    Q_OBJECT
public:
    explicit AtemLink(QObject *parent = nullptr);
    ~AtemLink() override;

    static constexpr quint16 kDefaultPort = 9910;

    // A literal IP address; empty switches the link off.
    void connectTo(const QString &address, quint16 port = kDefaultPort);
    // Send only while connected; program and preview change with the
    // switcher's answer, not here.
    void setProgram(int source);
    void setPreview(int source);
    // One datagram's bytes, read as if the switcher had sent them.
    void handlePacket(const QByteArray &datagram);

    QString address() const { return m_address; }
    quint16 port() const { return m_port; }
    bool connected() const { return m_connected; }
    QString productName() const { return m_productName; }
    int program() const { return m_program; }
    int preview() const { return m_preview; }

signals:
    void stateChanged();
    void programChanged(int source);
    void previewChanged(int source);

private:
    void hello();
    void sendAck(quint16 id);
    void readDatagrams();
    void parseCommands(const QByteArray &payload);
    void sendCommand(const char *name, const QByteArray &body);
    void onTick();
    void sendToSwitcher(const QByteArray &datagram);

    QUdpSocket m_socket;
    QTimer m_timer;
    QString m_address;
    quint16 m_port = kDefaultPort;
    quint16 m_connectionId = 0x53AB;
    quint16 m_localPacketId = 0;
    qint32 m_lastRemotePacketId = -1;
    bool m_connected = false;
    QString m_productName;
    qint32 m_program = -1;
    qint32 m_preview = -1;
    qint64 m_lastHeardMs = 0;
};
