/*
 * Accepts RTMP connections on a worker thread and hands a camera that has published to the thread
 * that reads it. The worker feeds each peer's bytes to its RtmpSession; once that has published,
 * the session, the unsent replies and a duplicate of the socket descriptor become an
 * RtmpPublisher. It passes through a single slot in RtmpGateShared, which RtmpGate::take() empties
 * and one mutex guards. From then on the reading thread alone drives the connection through
 * RtmpPublisher::read(). No camera can arrive until RtmpGate::listen() has succeeded.
 */
#include "studio/sources/rtmpgate.h"

#include "common/guardedtcpserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

extern "C" {
#include <libavutil/error.h>
}

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bytes a peer may leave unread of what the gate sends it.
constexpr qsizetype kUnsentBytes = 64 * 1024;
// The longest single wait in read(), and so about how late it notices an interruption or a silent
// camera.
constexpr int kPollMs = 50;
constexpr qsizetype kReadBytes = 64 * 1024;

// A steady clock, so that setting the system time neither shortens nor stretches a peer's age.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sends what it can without waiting; false when the connection broke.
bool sendSome(int fd, QByteArray &pending)
{
    while (!pending.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full socket buffer is no failure: the rest stays in `pending` for the next call, and
        // the callers limit how large it may grow.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace

// Held by the gate and its worker together. `lock` guards every other field, as the gate's methods
// run on the caller's thread and the worker on its own.
struct RtmpGateShared
{
    std::mutex lock;
    std::condition_variable arrived;
    std::unique_ptr<RtmpPublisher> waiting;
    RtmpGate::Tally tally;
    bool busy = false;
    bool listening = false;
};

// Lives on the gate's thread.
class RtmpGateWorker : public QObject
{
public:
    RtmpGateWorker(std::shared_ptr<RtmpGateShared> shared, QString host, quint16 port, QString key, int proveMs)
        : m_shared(std::move(shared)),
          m_host(std::move(host)),
          m_port(port),
          m_key(std::move(key)),
          m_proveMs(proveMs)
    {
    }

    // Runs on the worker's thread, where the server is created on the first call so that its
    // socket events arrive there. A call while already listening changes nothing and succeeds.
    bool listen(QString *why)
    {
        if (!m_server) {
            m_server = new GuardedTcpServer(ConnectionLimits::proving(RtmpGate::kPlacesPerPeer, RtmpGate::kPlaces, 0,
                                                                      QStringLiteral("Sources"), m_proveMs),
                                            this);
            connect(m_server, &QTcpServer::newConnection, this, [this] { takeNew(); });
        }
        if (m_server->isListening())
            return true;
        // Other hosts must be literal addresses, as QHostAddress looks up no names.
        const QHostAddress address = m_host.isEmpty() || m_host == QLatin1String("0.0.0.0")
            ? QHostAddress(QHostAddress::AnyIPv4)
            : QHostAddress(m_host);
        if (!m_server->listen(address, m_port)) {
            if (why)
                *why = m_server->errorString();
            return false;
        }
        return true;
    }

private:
    struct Peer
    {
        std::unique_ptr<RtmpSession> session;
        QByteArray unsent;
        // From steadyMs() at acceptance; gone() measures the peer's age with it.
        qint64 since = 0;
    };

    void takeNew()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setReadBufferSize(RtmpSession::kUnprovenBytes);
            Peer peer;
            peer.session = std::make_unique<RtmpSession>(m_key);
            peer.since = steadyMs();
            m_peers.emplace(socket, std::move(peer));
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { heard(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { gone(socket); });
            // Bytes that came before readyRead was connected may raise no further signal, so they
            // are handled now. heard() may drop the socket, which is why nothing touches it
            // afterwards.
            if (socket->bytesAvailable() > 0)
                heard(socket);
        }
    }

    void heard(QTcpSocket *socket)
    {
        const auto it = m_peers.find(socket);
        if (it == m_peers.end())
            return;
        Peer &peer = it->second;
        const QByteArray bytes = socket->readAll();
        const bool goesOn = peer.session->feed(bytes.constData(), bytes.size());
        // Collected and sent before the result of feed() is looked at, so that a refused camera
        // still gets its error status.
        peer.unsent += peer.session->takeOutput();
        // Written straight to the descriptor, not through QTcpSocket, whose write buffer would
        // stay behind when the connection is handed on; `unsent` can move along.
        const bool sent = sendSome(int(socket->socketDescriptor()), peer.unsent);
        if (!goesOn) {
            if (peer.session->state() == RtmpSession::State::Refused) {
                std::lock_guard<std::mutex> g(m_shared->lock);
                ++m_shared->tally.wrongKey;
            }
            close(socket);
            return;
        }
        if (!sent || peer.unsent.size() > kUnsentBytes) {
            close(socket);
            return;
        }
        if (peer.session->published())
            handOn(socket, peer);
    }

    // Turns a published peer into the waiting publisher. `peer` lives in m_peers, so its session
    // and unsent bytes have to be moved out before close() erases it.
    void handOn(QTcpSocket *socket, Peer &peer)
    {
        {
            std::lock_guard<std::mutex> g(m_shared->lock);
            if (m_shared->busy) {
                ++m_shared->tally.secondOne;
                close(socket);
                return;
            }
        }
        if (!m_server->prove(socket)) {
            m_peers.erase(socket); // aborted for want of a place
            return;
        }
        const int fd = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        std::unique_ptr<RtmpSession> session = std::move(peer.session);
        QByteArray unsent = std::move(peer.unsent);
        // The duplicate keeps the connection open once the socket object lets it go.
        close(socket);
        if (fd < 0)
            return;
        auto publisher = std::make_unique<RtmpPublisher>(fd, std::move(session), std::move(unsent));
        // Declared outside the locked block, so that a replaced publisher closes its socket after
        // the lock is released.
        std::unique_ptr<RtmpPublisher> replaced;
        {
            std::lock_guard<std::mutex> g(m_shared->lock);
            replaced = std::move(m_shared->waiting); // a newer camera wins over one not yet read
            m_shared->waiting = std::move(publisher);
        }
        m_shared->arrived.notify_all();
    }

    void gone(QTcpSocket *socket)
    {
        const auto it = m_peers.find(socket);
        if (it == m_peers.end())
            return;
        // Closed by the pool's deadline, or by the peer after as long: either
        // way it held the receiver without publishing.
        if (!it->second.session->published() && steadyMs() - it->second.since >= m_proveMs) {
            // With m_proveMs at 5000, an unpublished peer that goes after 5000 ms is counted, one
            // that goes after 4999 ms is not.
            std::lock_guard<std::mutex> g(m_shared->lock);
            ++m_shared->tally.dropped;
        }
        m_peers.erase(it);
        socket->deleteLater();
    }

    void close(QTcpSocket *socket)
    {
        m_peers.erase(socket);
        // Before abort(), whose disconnected signal would otherwise call gone() for the same
        // socket and queue a second deletion.
        socket->disconnect(this);
        socket->abort();
        // Deleted later because this can run inside the socket's own readyRead signal.
        socket->deleteLater();
    }

    std::shared_ptr<RtmpGateShared> m_shared;
    QString m_host;
    quint16 m_port;
    QString m_key;
    int m_proveMs;
    GuardedTcpServer *m_server = nullptr;
    std::unordered_map<QTcpSocket *, Peer> m_peers;
};

// Takes ownership of `fd`, which the destructor closes.
RtmpPublisher::RtmpPublisher(int fd, std::unique_ptr<RtmpSession> session, QByteArray unsent)
    : m_fd(fd),
      m_session(std::move(session)),
      m_unsent(std::move(unsent))
{
}

RtmpPublisher::~RtmpPublisher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RtmpPublisher::flushOutput()
{
    // The session goes on producing acknowledgements and ping answers while it is read, and this
    // is where they leave.
    m_unsent += m_session->takeOutput();
    return sendSome(m_fd, m_unsent) && m_unsent.size() <= kUnsentBytes;
}

int RtmpPublisher::read(unsigned char *buffer, int size, const std::function<bool()> &interrupted, int silentMs)
{
    QElapsedTimer quiet;
    quiet.start();
    if (m_chunk.isEmpty())
        m_chunk.resize(kReadBytes);
    // The first round also picks up what the session gathered while still at the gate. Finished
    // FLV is taken before ended() is asked, so the last tags are delivered ahead of the end of
    // file.
    while (m_flvPos >= m_flv.size()) {
        m_flv = m_session->takeFlv();
        m_flvPos = 0;
        if (!m_flv.isEmpty())
            break;
        if (m_session->ended())
            return AVERROR_EOF;
        if (interrupted && interrupted())
            return AVERROR_EXIT;
        if (!flushOutput())
            return AVERROR(EPIPE);
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            return AVERROR(errno);
        if (ready <= 0) {
            // Only received bytes restart `quiet`. With silentMs at 3000, a mute camera is given
            // up at the first poll that ends past 3000 ms, about 50 ms later at most.
            if (quiet.elapsed() > silentMs) {
                m_timedOut = true;
                return AVERROR(ETIMEDOUT);
            }
            continue;
        }
        const ssize_t n = ::recv(m_fd, m_chunk.data(), size_t(m_chunk.size()), MSG_DONTWAIT);
        if (n == 0)
            return AVERROR_EOF;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        quiet.restart();
        if (!m_session->feed(m_chunk.constData(), n))
            return AVERROR_INVALIDDATA;
    }
    // A block may outlast one call: 1000 bytes read with a size of 400 come out as 400, 400 and
    // 200.
    const int n = int(qMin<qsizetype>(size, m_flv.size() - m_flvPos));
    std::memcpy(buffer, m_flv.constData() + m_flvPos, size_t(n));
    m_flvPos += n;
    return n;
}

RtmpGate::RtmpGate(const QString &host, quint16 port, const QString &streamKey, int proveMs)
    : m_shared(std::make_shared<RtmpGateShared>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("RTMP receiver"));
    m_worker = new RtmpGateWorker(m_shared, host, port, streamKey, proveMs);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

// The worker is deleted on its own thread, where its server and sockets live, and only then is the
// event loop stopped. Must not be called from that thread, as the blocking call would wait for
// itself. Publishers already taken own their descriptor and outlive the gate.
RtmpGate::~RtmpGate()
{
    RtmpGateWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool RtmpGate::listen(QString *why)
{
    bool ok = false;
    QString reason;
    RtmpGateWorker *worker = m_worker;
    // The lambda may hold references to locals because the call blocks until it has run.
    QMetaObject::invokeMethod(
        worker, [worker, &ok, &reason] { ok = worker->listen(&reason); }, Qt::BlockingQueuedConnection);
    {
        std::lock_guard<std::mutex> g(m_shared->lock);
        m_shared->listening = ok;
    }
    if (!ok && why)
        *why = reason;
    return ok;
}

bool RtmpGate::isListening() const
{
    std::lock_guard<std::mutex> g(m_shared->lock);
    return m_shared->listening;
}

// Returns at once when a camera is already waiting, and null when none came within waitMs. Moving
// the pointer out empties the slot.
std::unique_ptr<RtmpPublisher> RtmpGate::take(int waitMs)
{
    std::unique_lock<std::mutex> g(m_shared->lock);
    m_shared->arrived.wait_for(g, std::chrono::milliseconds(waitMs), [this] { return bool(m_shared->waiting); });
    return std::move(m_shared->waiting);
}

void RtmpGate::setBusy(bool busy)
{
    std::lock_guard<std::mutex> g(m_shared->lock);
    // Looked at when a camera publishes; one already in the slot stays there.
    m_shared->busy = busy;
}

RtmpGate::Tally RtmpGate::takeTally()
{
    std::lock_guard<std::mutex> g(m_shared->lock);
    const Tally out = m_shared->tally;
    m_shared->tally = {};
    return out;
}
