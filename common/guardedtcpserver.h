#pragma once

// A TCP listener that stays up under many connections: a peer above its
// share or the server above its total is closed before any socket object is
// made, a connection that has not finished its request in time is aborted,
// and running out of descriptors pauses accepting for a moment (logged once)
// instead of stopping the listener for good. With a proving pool, every
// connection is taken into the pool first and gets one of the places only
// once it has proven itself (see ProvingPool).
#include "common/placekeeping.h"
#include "common/provingpool.h"

#include <QHash>
#include <QString>
#include <QTcpServer>

#include <functional>

class QHostAddress;
class QTcpSocket;
class QTimer;

struct ConnectionLimits
{
    int perPeer = 16;
    int total = 64;
    // A request must arrive whole within this time of the connection's
    // acceptance, or of its first byte after an answer; 0 for no limit.
    qint64 requestMs = 10000;
    // The event log's area for the descriptor warning.
    QString area;
    // With every place taken, a newcomer gets the place of a connection
    // that never finished a request (of the peer holding the most, the
    // oldest), so idle holders cannot keep real peers out.
    bool makeRoom = true;
    // A connection this young keeps its place whatever it has sent.
    qint64 graceMs = 0;
    // A peer whose places are given up again and again is refused a while.
    bool barRepeated = false;
    // Unproven connections held at most, beside the places (perPeer and
    // total then count proven connections only); 0 gives every connection
    // its place at once. makeRoom, graceMs and barRepeated are for that case.
    int pool = 0;
    // The time an unproven connection has to prove itself, from its acceptance.
    qint64 proveMs = 10000;

    // The limits of a server with places for proven connections only.
    static ConnectionLimits proving(int perPeer, int places, qint64 requestMs, const QString &area, qint64 proveMs)
    {
        ConnectionLimits limits{perPeer, places, requestMs, area};
        limits.pool = ProvingPool::kDefaultSize;
        limits.proveMs = proveMs;
        return limits;
    }
};

class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr int kAcceptPauseMs = 250;
    static constexpr int kStalledCheckMs = 1000;

    explicit GuardedTcpServer(const ConnectionLimits &limits, QObject *parent = nullptr);
    ~GuardedTcpServer() override;

    // Steady milliseconds the request time-out is measured on; the machine's
    // steady clock by default. Called on the server's thread.
    void setClock(std::function<qint64()> steadyMillis);
    // Peers refused before a socket is made; every peer passes by default.
    void setPeerFilter(std::function<bool(const QHostAddress &)> admit);

    // The socket proved itself (its first request or message is in): with a
    // proving pool it leaves the pool for a place, or is aborted when no
    // place is free for it (false). Call it before acting on what arrived.
    bool prove(QTcpSocket *socket);
    bool isProven(QTcpSocket *socket) const;
    // The socket's request arrived whole: it keeps its place without a
    // deadline until requestBegun. Proves it first.
    void requestDone(QTcpSocket *socket);
    // Bytes of a further request arrived; the deadline runs from the first.
    void requestBegun(QTcpSocket *socket);
    // Aborts every connection whose request waited past the limit; the
    // server's own timer runs it too.
    void closeStalled();

    const ConnectionLimits &limits() const { return m_limits; }
    int connectionCount() const { return int(m_sockets.size()); }
    // Of those, the ones in places and the ones waiting to prove themselves.
    int placesTaken() const { return m_places; }
    int unprovenCount() const { return m_pool.size(); }
    int poolCapacity() const { return m_limits.pool > 0 ? m_pool.capacity() : 0; }
    int connectionsFrom(const QHostAddress &peer) const;
    // Since construction: connections closed for a cap (or proven with no
    // place free), those closed to make room for a newcomer, and failed accepts.
    quint64 refusedCount() const { return m_refused; }
    quint64 madeRoomCount() const { return m_madeRoom; }
    quint64 acceptFailures() const { return m_acceptFailures; }

    // The key a peer's connections are counted under: mapped IPv4 addresses
    // as plain IPv4, IPv6 by its /64.
    static QString peerKey(const QHostAddress &address);

    // Skips, and deletes, connections closed before they were taken.
    QTcpSocket *nextPendingConnection() override;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Held
    {
        QString peer;
        qint64 waitingSince = -1; // -1 while no request is unfinished
        quint64 order = 0;        // of acceptance
        bool served = false;      // finished a request once
        qint64 since = 0;         // accepted
        bool proven = true;       // holds a place
    };

    qint64 now() const;
    void forget(QObject *socket);
    // Aborts a connection that never finished a request and is past its
    // grace, of the peer holding the most, the oldest; false when there is none.
    bool makeRoom();
    void acceptFailed(QAbstractSocket::SocketError error);
    // Takes the accepted socket into the proving pool, dropping the one
    // that gives way when it is full.
    void takeIntoPool(QTcpSocket *socket, const QString &peer, qint64 at);
    void dropUnproven(const QList<quint64> &ids);

    ConnectionLimits m_limits;
    std::function<qint64()> m_clock;
    std::function<bool(const QHostAddress &)> m_admit;
    QHash<QObject *, Held> m_sockets;
    QHash<QString, int> m_perPeer;
    RepeatedEvictions m_evictions;
    ProvingPool m_pool;
    int m_places = 0;
    QTimer *m_stalledTimer = nullptr;
    QTimer *m_resumeTimer = nullptr;
    quint64 m_refused = 0;
    quint64 m_madeRoom = 0;
    quint64 m_accepted = 0;
    quint64 m_acceptFailures = 0;
    qint64 m_lastFailure = 0; // machine's steady clock
    bool m_starved = false;   // logged the current run of failed accepts
};
