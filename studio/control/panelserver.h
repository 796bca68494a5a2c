#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class GuardedTcpServer;
class QTcpSocket;
class QUdpSocket;

// Listens for control traffic of four kinds, each on its own port: TSL UMD
// tally (3.1 and 5.0, TCP and UDP), RossTalk lines (TCP), the Raw Panel text
// protocol of hardware panels (TCP) and the command port (text lines over
// TCP and UDP, OSC over UDP). Knows no actions: it emits control ids with
// values, free commands and lines for the activity list. Only peers on the
// private network are served.
class PanelServer : public QObject
{
    Q_OBJECT
public:
    enum PanelKind : int { Tsl = 0, RossTalk = 1, RawPanel = 2, Commands = 3 };
    static constexpr int kKindCount = 4;
    // A connection is a client, with one of its kind's places, once it has
    // said something; it has this long to do so.
    static constexpr qint64 kFirstWordsMs = 10000;
    static constexpr int kPlacesPerKind = 32;
    // Places one peer (an address, or an IPv6 /64) may hold of a kind.
    static constexpr int kPlacesPerPeer = 8;

    explicit PanelServer(QObject *parent = nullptr);
    ~PanelServer() override;

    // Starts, restarts or stops one kind; empty on success or when off, else
    // the TCP server's error text.
    QString listen(int kind, bool on, int port);
    void stop(int kind);
    bool isListening(int kind) const;
    int port(int kind) const;
    // Per connection: its display name, else its peer address.
    QStringList clients(int kind) const;
    static int defaultPort(int kind);
    // Bytes read as if they came in a datagram.
    void feed(int kind, const QByteArray &bytes);

signals:
    void control(const QString &id, int value);
    // kind "text" or "osc"; value -1 when there is none.
    void command(const QString &kind, const QString &text, int value);
    void heard(const QString &line);
    void clientsChanged();

private:
    struct Kind
    {
        GuardedTcpServer *server = nullptr;
        QUdpSocket *udp = nullptr;
        int port = 0;
        QList<QTcpSocket *> clients;
        QHash<QTcpSocket *, QByteArray> buffers;
        QHash<QTcpSocket *, QString> names;
    };

    void acceptConnections(int kind);
    void dropConnection(int kind, QTcpSocket *connection);
    void readDatagrams(int kind);
    void readFrames(int kind, const QByteArray &bytes, QTcpSocket *connection);
    void handleLine(int kind, const QString &line, QTcpSocket *connection);
    void handleOsc(const QByteArray &datagram);
    void handleTsl50(const QByteArray &packet);
    void handleTally(int address, bool program, bool preview);
    void pulse(const QString &id);

    std::array<Kind, kKindCount> m_kinds;
    QMap<int, int> m_tallyState; // bit 0 programme, bit 1 preview
};
