#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>

class GuardedTcpServer;
class QNetworkAccessManager;
class QTcpSocket;
class StudioClock;

// One network interface as the node weighs it.
struct NmosInterfaceInfo
{
    QString name;          // the system's name ("eth0")
    QString humanReadable; // what people see ("Ethernet 2")
    QString hardwareAddress;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool ethernet = false;
    bool wifi = false;
    QStringList ipv4; // addresses in the system's order; link-local ones included
};

// The interface the node announces: its name, MAC text ("aa-bb-..") and IPv4 address.
struct NmosInterfaceChoice
{
    QString name = QStringLiteral("lo");
    QString mac = QStringLiteral("00-00-00-00-00-00");
    QString address = QStringLiteral("127.0.0.1");
};

// The best scoring interface: real adapters before virtual ones, wired before
// Wi-Fi; the first of equals wins. Loopback when nothing has an IPv4 address.
NmosInterfaceChoice chooseNmosInterface(const QList<NmosInterfaceInfo> &interfaces);
// The system's interfaces as the chooser reads them.
QList<NmosInterfaceInfo> systemNmosInterfaces();

// A node of a networked media system: it serves the node and connection
// APIs on its own HTTP port, registers with a registry and offers eight RTP
// receivers (1-4 pictures, 5-8 sound) whose connections are written as
// "receiver-N.sdp" session files into its folder. It has no senders.
class NmosNode : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReceiverCount = 8;

    explicit NmosNode(QObject *parent = nullptr);
    ~NmosNode() override;

    // Versions and activation times read this clock's wall time; system time by default.
    void setClock(std::shared_ptr<const StudioClock> clock);

    // (Re)starts the node on the port (0 lets the system choose).
    bool start(int port, const QString &label, const QUuid &nodeId, const QString &folder, QString *error = nullptr);
    void stop();
    bool running() const { return m_server != nullptr; }
    int port() const { return m_port; }
    QString label() const { return m_label; }
    QString folder() const { return m_folder; }
    QUuid nodeId() const { return m_nodeId; }
    QUuid deviceId() const { return m_deviceId; }
    QUuid receiverId(int n) const;

    // The router as a network request reaches it: upper-case method, path
    // without query; the status is set too.
    QByteArray handleRequest(const QByteArray &method, const QString &path, const QByteArray &body, int *status);

    // "http://address:port/" on the chosen interface.
    QString href() const;
    QString nodeUrl() const { return href(); }

    // The registry's base address; empty turns registration off.
    void setRegistry(const QString &address);
    QString registry() const { return m_registry; }
    QString status() const { return m_status; }
    bool registered() const { return m_registered; }
    // Posts the node, then the device, then the eight receivers.
    void registerAll();
    // One tick of the 5 s heartbeat: registers again while not registered.
    void heartbeat();
    bool heartbeatRunning() const { return m_heartbeatTimer.isActive(); }
    int heartbeatInterval() const { return m_heartbeatTimer.interval(); }

    // "nothing connected", "connected" or "connected to <sender>" for n 1 to 8.
    QString receiverStatus(int n) const;
    QString receiverState(int n) const { return receiverStatus(n); }
    // Index 0 to 7 of the receiver whose id text is exactly this, else -1.
    int receiverIndex(const QString &id) const;
    QJsonObject staged(int index) const;
    QJsonObject active(int index) const;
    // False, changing nothing, when the patch does not fit the connection
    // API's schema (a mode it does not know, a member of another type or
    // unknown) or a scheduled activation's requested time cannot be read;
    // `why` then says which.
    bool patchStaged(int index, const QJsonObject &patch, QString *why = nullptr);
    // A requested time "seconds:nanoseconds" in the mode's base, as nanoseconds
    // since the epoch; false for a time of another form or out of range.
    bool requestedMoment(const QString &mode, const QJsonValue &requested, qint64 *moment) const;
    void activate(int index);
    // A scheduled activation's moment came: it runs when the staged
    // activation still carries that time, and waits on while the moment is
    // still ahead (timers are armed at most a day at a time).
    void activateScheduled(int index, const QString &activationTime);
    QString sdpPath(int n) const;

    QJsonObject nodeResource() const;
    QJsonObject deviceResource() const;
    QJsonObject receiverResource(int index) const;

    static QString timeString(qint64 nanoseconds);
    // Compact, keys in ascending order; a lone string as its quoted text.
    static QByteArray toCompactJson(const QJsonValue &value);
    static QJsonObject initialConnection();
    static QJsonObject emptyActivation();

signals:
    void changed();

private:
    struct Receiver
    {
        QUuid id;
        bool audio = false;
        QJsonObject staged;
        QJsonObject active;
        qint64 version = 0;
    };
    struct Answer
    {
        QJsonValue body;
        int status = 200;
    };

    void acceptConnections();
    void serveHttp(QTcpSocket *socket);
    Answer route(const QByteArray &method, const QString &path, const QByteArray &body);
    Answer nodeApi(const QByteArray &method, const QStringList &segments);
    Answer connectionApi(const QByteArray &method, const QStringList &segments, const QByteArray &body);
    static Answer errorBody(int status, const QString &message);
    void postToRegistry(const QString &path, const QJsonObject &object, std::function<void(int)> answered = {});
    void restoreReceiver(int index);
    void armScheduled(int index, qint64 moment, const QString &activationTime);
    qint64 nowNanos() const;
    NmosInterfaceChoice currentInterface() const;

    std::shared_ptr<const StudioClock> m_clock;
    GuardedTcpServer *m_server = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QTimer m_heartbeatTimer;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_port = 0;
    QString m_label;
    QString m_folder;
    QString m_registry;
    QString m_status;
    QUuid m_nodeId;
    QUuid m_deviceId;
    qint64 m_version = 0;
    std::array<Receiver, kReceiverCount> m_receivers;
    bool m_registered = false;
};
