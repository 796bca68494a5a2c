/*
 * Accepts TCP connections under a cap per peer and a cap in total, and aborts those that leave a
 * request unfinished too long. Without a pool, incomingConnection decides on admission at once;
 * with one, it puts the socket into the pool and prove decides later. m_sockets records the held
 * connections, and m_perPeer, m_places and m_pool have to change in step with it, which forget
 * sees to when one leaves. The owner reports progress through requestBegun and requestDone, while
 * one timer runs closeStalled and another resumes accepting after a failure.
 */
#include "common/guardedtcpserver.h"

#include "common/logcategories.h"
#include "common/logevent.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// A new run of failed accepts is logged again only after this long without one.
constexpr qint64 kStarvedQuietMs = 60000;

qint64 steadyNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// m_pool is built even when limits.pool is 0, so the size asked for is raised to at least 1;
// whether the pool is used depends on m_limits.pool alone.
GuardedTcpServer::GuardedTcpServer(const ConnectionLimits &limits, QObject *parent)
    : QTcpServer(parent),
      m_limits(limits),
      m_pool(ProvingPool::poolSizeFor(std::max(1, limits.pool))),
      m_stalledTimer(new QTimer(this)),
      m_resumeTimer(new QTimer(this))
{
    m_stalledTimer->setInterval(kStalledCheckMs);
    connect(m_stalledTimer, &QTimer::timeout, this, &GuardedTcpServer::closeStalled);
    if (m_limits.requestMs > 0 || m_limits.pool > 0)
        m_stalledTimer->start();
    m_resumeTimer->setSingleShot(true);
    m_resumeTimer->setInterval(kAcceptPauseMs);
    connect(m_resumeTimer, &QTimer::timeout, this, [this] {
        // The server may have been closed during the pause.
        if (isListening())
            resumeAccepting();
    });
    // Qt stops accepting for good after any accept that fails for more than
    // a moment; out of descriptors that would leave the port dead.
    connect(this, &QTcpServer::acceptError, this, &GuardedTcpServer::acceptFailed);
}

GuardedTcpServer::~GuardedTcpServer()
{
    // The sockets outlive the counts in the destructor of QObject.
    for (auto it = m_sockets.cbegin(); it != m_sockets.cend(); ++it)
        it.key()->disconnect(this);
}

void GuardedTcpServer::setClock(std::function<qint64()> steadyMillis)
{
    m_clock = std::move(steadyMillis);
}

void GuardedTcpServer::setPeerFilter(std::function<bool(const QHostAddress &)> admit)
{
    m_admit = std::move(admit);
}

QString GuardedTcpServer::peerKey(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    // One host may take any number of the addresses of its network.
    Q_IPV6ADDR network = address.toIPv6Address();
    // Clearing the last 8 of the 16 bytes leaves the /64 prefix, so addresses that differ only in
    // those bytes share one count.
    std::fill(network.c + 8, network.c + 16, quint8(0));
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

qint64 GuardedTcpServer::now() const
{
    return m_clock ? m_clock() : steadyNow();
}

int GuardedTcpServer::connectionsFrom(const QHostAddress &peer) const
{
    return m_perPeer.value(peerKey(peer));
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    // Failures are timed with steadyNow on both sides, not with now(), whose clock setClock can
    // replace.
    if (m_starved && steadyNow() - m_lastFailure >= kStarvedQuietMs)
        m_starved = false;
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress address = socket->peerAddress();
    const QString peer = peerKey(address);
    const qint64 at = now();
    if (m_limits.pool > 0) {
        // Only the filter applies here; the caps per peer and in total are checked in prove, once
        // the connection asks for a place.
        if (m_admit && !m_admit(address)) {
            ++m_refused;
            socket->abort();
            delete socket;
            return;
        }
        takeIntoPool(socket, peer, at);
        connect(socket, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
        addPendingConnection(socket);
        return;
    }
    // The order matters: makeRoom closes another connection, so it comes last and runs only for a
    // newcomer that passed the other tests. A peer already at its own share is refused without
    // costing anyone a place.
    const bool admitted = (!m_admit || m_admit(address)) && m_perPeer.value(peer) < m_limits.perPeer
        && !(m_limits.barRepeated && m_evictions.barred(peer.toUtf8(), at))
        && (m_sockets.size() < m_limits.total || (m_limits.makeRoom && makeRoom()));
    if (!admitted) {
        ++m_refused;
        socket->abort(); // closed unanswered, the descriptor freed at once
        delete socket;
        return;
    }
    // The request deadline runs from acceptance, so a client that connects and sends nothing is
    // closed too; -1 means no deadline. proven keeps its default of true, which makes prove
    // succeed at once for this socket.
    m_sockets.insert(socket, Held{peer, m_limits.requestMs > 0 ? at : -1, ++m_accepted, false, at});
    ++m_perPeer[peer];
    ++m_places;
    connect(socket, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
    addPendingConnection(socket);
}

QTcpSocket *GuardedTcpServer::nextPendingConnection()
{
    // One given up for a newcomer before its owner took it would never be
    // heard of again.
    while (QTcpSocket *socket = QTcpServer::nextPendingConnection()) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            return socket;
        socket->deleteLater();
    }
    return nullptr;
}

void GuardedTcpServer::takeIntoPool(QTcpSocket *socket, const QString &peer, qint64 at)
{
    // The pool knows a socket by its address as a number. add answers with the one that has to
    // give way, or 0 when none does.
    const quint64 dropFirst = m_pool.add(quintptr(socket), peer.toUtf8(), at, m_limits.proveMs);
    if (dropFirst != 0) {
        ++m_madeRoom;
        dropUnproven({dropFirst});
    }
    m_sockets.insert(socket, Held{peer, -1, ++m_accepted, false, at, false});
}

void GuardedTcpServer::dropUnproven(const QList<quint64> &ids)
{
    for (const quint64 id : ids) {
        auto *socket = reinterpret_cast<QTcpSocket *>(quintptr(id));
        // An id may belong to a socket that is already gone, so it is looked up as a key before
        // the pointer is used.
        if (!m_sockets.contains(socket))
            continue;
        // Forgotten first: the owner hears of a disconnection and lets it go.
        forget(socket);
        socket->abort();
    }
}

// May run twice for one socket, first from the code that aborts it and again when it is destroyed;
// the second call finds no entry and changes nothing, so the counts drop once. A peer's entry is
// erased at zero, which keeps m_perPeer from growing with every peer ever seen.
void GuardedTcpServer::forget(QObject *socket)
{
    const auto it = m_sockets.find(socket);
    if (it == m_sockets.end())
        return;
    if (it->proven) {
        const auto peer = m_perPeer.find(it->peer);
        if (peer != m_perPeer.end() && --peer.value() <= 0)
            m_perPeer.erase(peer);
        --m_places;
    } else {
        m_pool.remove(quintptr(socket));
    }
    m_sockets.erase(it);
}

bool GuardedTcpServer::prove(QTcpSocket *socket)
{
    const auto it = m_sockets.find(socket);
    if (it == m_sockets.end())
        return false;
    if (it->proven)
        return true;
    // Places go to proven connections only, and are never taken back for a newcomer.
    if (m_places >= m_limits.total || m_perPeer.value(it->peer) >= m_limits.perPeer) {
        // Still unproven, so forget takes it out of the pool and leaves the places alone.
        forget(socket);
        ++m_refused;
        socket->abort();
        return false;
    }
    // Leaving the pool ends the proving deadline. From here forget gives back a place, so proven
    // and both counts must change together.
    m_pool.remove(quintptr(socket));
    it->proven = true;
    it->waitingSince = -1;
    ++m_perPeer[it->peer];
    ++m_places;
    return true;
}

bool GuardedTcpServer::isProven(QTcpSocket *socket) const
{
    const auto it = m_sockets.constFind(socket);
    return it != m_sockets.cend() && it->proven;
}

bool GuardedTcpServer::makeRoom()
{
    const qint64 at = now();
    QList<PlaceCandidate> places;
    QList<QObject *> sockets;
    places.reserve(m_sockets.size());
    sockets.reserve(m_sockets.size());
    for (auto it = m_sockets.cbegin(); it != m_sockets.cend(); ++it) {
        // The last field says whether the place may be given up: with graceMs at 5000, a
        // connection accepted at 10000 that has finished no request qualifies from 15000 on.
        places.append({it->peer.toUtf8(), it->order, !it->served && at - it->since >= m_limits.graceMs});
        sockets.append(it.key());
    }
    // The two lists are filled in the same order, so the chosen index fits both; a negative one
    // means that no connection can give way.
    const qsizetype chosen = placeToGiveUp(places);
    if (chosen < 0)
        return false;
    auto *socket = static_cast<QTcpSocket *>(sockets.at(chosen));
    if (m_limits.barRepeated)
        m_evictions.evicted(places.at(chosen).peer, at);
    // Its place is free now; the owner hears of a disconnection and lets it go.
    forget(socket);
    ++m_madeRoom;
    socket->abort();
    return true;
}

void GuardedTcpServer::requestDone(QTcpSocket *socket)
{
    // On false the socket is either unknown here or already aborted for want of a place.
    if (!prove(socket))
        return;
    const auto it = m_sockets.find(socket);
    if (it != m_sockets.end()) {
        it->waitingSince = -1;
        it->served = true;
    }
}

void GuardedTcpServer::requestBegun(QTcpSocket *socket)
{
    // The start is set only while none is running, so further bytes of the same request do not
    // push the deadline back.
    const auto it = m_sockets.find(socket);
    // An unproven connection is under the pool's deadline.
    if (it != m_sockets.end() && it->proven && it->waitingSince < 0 && m_limits.requestMs > 0)
        it->waitingSince = now();
}

void GuardedTcpServer::closeStalled()
{
    const qint64 at = now();
    if (m_pool.size() > 0)
        dropUnproven(m_pool.expired(at));
    if (m_limits.requestMs <= 0 || m_sockets.isEmpty())
        return;
    // Collected first, because abort can run the owner's code, which may remove entries from
    // m_sockets in the middle of the loop. For the same reason each socket is looked up again
    // before it is touched.
    QList<QTcpSocket *> stalled;
    for (auto it = m_sockets.cbegin(); it != m_sockets.cend(); ++it)
        if (it->waitingSince >= 0 && at - it->waitingSince > m_limits.requestMs)
            stalled.append(static_cast<QTcpSocket *>(it.key()));
    // The owner hears of each as a disconnection and lets the socket go.
    for (QTcpSocket *socket : std::as_const(stalled))
        if (m_sockets.contains(socket)) {
            // Clears the deadline so that the next check does not abort the same socket again
            // while its owner still holds it.
            m_sockets[socket].waitingSince = -1;
            socket->abort();
        }
}

// Counts each failure but logs only the first of a run; incomingConnection ends the run once a
// connection arrives after a long enough quiet time.
void GuardedTcpServer::acceptFailed(QAbstractSocket::SocketError error)
{
    ++m_acceptFailures;
    m_lastFailure = steadyNow();
    if (!m_starved) {
        m_starved = true;
        const QString text = error == QAbstractSocket::SocketResourceError
            ? QStringLiteral("Out of open files on port %1: new connections wait a moment (%2)")
            : QStringLiteral("Accepting on port %1 failed: new connections wait a moment (%2)");
        logEvent(LogLevel::Warning, m_limits.area, text.arg(serverPort()).arg(errorString()));
        qCWarning(lcCommon) << m_limits.area << "accept failed on port" << serverPort() << errorString();
    }
    // Starting a running timer again restarts it, so accepting resumes kAcceptPauseMs after the
    // latest failure.
    m_resumeTimer->start();
}
