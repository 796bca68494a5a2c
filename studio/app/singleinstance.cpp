#include "studio/app/singleinstance.h"

#include "common/boundedread.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kConnectMs = 1500;
// The look-and-listen below takes at most about kConnectMs; a lock older
// than this is left by a copy that died while holding it.
constexpr int kLockStaleMs = 10000;
constexpr int kLockWaitMs = 15000;
const QByteArray kActivate = "activate\n";
const QByteArray kShown = "shown\n";
const QByteArray kNoWindow = "no window\n";
const QByteArray kStarting = "starting\n";
constexpr qint64 kMaxCallBytes = 256;
// How long a later copy waits for an answer, and for a holder without a
// window (one whose window has just closed and that is stopping its jobs, or
// one still starting) to end or to show its window.
constexpr int kAnswerMs = 2000;
constexpr int kHolderWaitMs = 10000;
constexpr int kLookAgainMs = 300;

const QString kNamePrefix = QStringLiteral("jorv-tremola-");
constexpr int kHashDigits = 24;
// A socket's whole path must fit the 108 bytes of sockaddr_un.
constexpr int kMaxSocketPath = 100;

// A folder of this user's that nobody else may write into, short enough to
// hold the socket.
bool isPrivateFolder(const QString &path)
{
    struct stat st{};
    const QByteArray native = QFile::encodeName(path);
    return !path.isEmpty() && native.size() + 1 + kNamePrefix.size() + kHashDigits <= kMaxSocketPath
           && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

// The user's runtime folder, else a private folder of ours in the temporary
// folder. In the shared temporary folder itself another user could put a
// socket of the studio's (guessable) name first and keep it from starting.
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = QDir(QDir::tempPath()).filePath(kNamePrefix + QString::number(::getuid()));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QDir::tempPath();
}

// The process that listens on the other end of a connected local socket.
qint64 peerProcess(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

// The answer line, once the other copy has written it whole.
QByteArray answerOf(QLocalSocket &socket, int waitMs)
{
    QByteArray answer;
    QDeadlineTimer deadline(waitMs);
    while (!answer.endsWith('\n') && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    return answer;
}
} // namespace

// Listens for later copies on a thread of its own, so a copy whose own
// thread is busy starting still answers. Until the owner can bring a window
// forward the answer is that it is starting; after that each call is put to
// the owner's thread and its answer written here.
class SingleInstanceAnswerer : public QObject
{
public:
    enum State { Starting, AskedWhileStarting, Ready };

    explicit SingleInstanceAnswerer(SingleInstance *owner) : m_owner(owner) {}

    // On the answerer's thread.
    bool listen(const QString &name)
    {
        // No socket options: with them Qt listens through a temporary file that
        // is renamed into place, which would replace a live copy's socket.
        auto *server = new QLocalServer(this);
        if (!server->listen(name)) {
            delete server;
            return false;
        }
        connect(server, &QLocalServer::newConnection, this, [this, server] {
            while (QLocalSocket *socket = server->nextPendingConnection()) {
                const quint64 call = ++m_lastCall;
                m_calls.insert(call, socket);
                connect(socket, &QLocalSocket::disconnected, this, [this, socket, call] {
                    m_calls.remove(call);
                    socket->deleteLater();
                });
                auto said = std::make_shared<QByteArray>();
                connect(socket, &QLocalSocket::readyRead, this, [this, socket, call, said] {
                    // A copy says one short word; a peer that goes on is not one.
                    if (!readWithin(socket, said.get(), kMaxCallBytes)) {
                        socket->abort();
                        return;
                    }
                    if (said->contains("activate")) {
                        said->clear();
                        take(call);
                    }
                });
            }
        });
        return true;
    }

    void reply(quint64 call, const QByteArray &answer)
    {
        QLocalSocket *socket = m_calls.value(call);
        if (!socket)
            return;
        socket->write(answer);
        socket->disconnectFromServer(); // once the answer is written
    }

    // On the owner's thread: whether a later copy asked while this one was starting.
    bool becomeReady() { return m_state.exchange(Ready) == AskedWhileStarting; }

private:
    void take(quint64 call)
    {
        int state = m_state.load();
        while (state != Ready && !m_state.compare_exchange_weak(state, AskedWhileStarting)) {
        }
        if (state != Ready) {
            reply(call, kStarting);
            return;
        }
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, answerer = this, call] { owner->answer(answerer, call); },
            Qt::QueuedConnection);
    }

    SingleInstance *m_owner;
    std::atomic<int> m_state{Starting};
    quint64 m_lastCall = 0;
    QHash<quint64, QLocalSocket *> m_calls;
};

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent),
      m_name(serverName(dataFolder)),
      m_holderWaitMs(kHolderWaitMs)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (!m_server)
        return;
    SingleInstanceAnswerer *server = std::exchange(m_server, nullptr);
    // Its sockets go on their own thread, which never waits for this one.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void SingleInstance::setBringForward(std::function<bool()> bringForward)
{
    m_bringForward = std::move(bringForward);
    // A copy that was told this one is starting left it to show its window.
    if (m_server && m_server->becomeReady())
        QTimer::singleShot(0, this, [this] {
            if (m_bringForward)
                m_bringForward();
        });
}

void SingleInstance::answer(SingleInstanceAnswerer *answerer, quint64 call)
{
    if (answerer != m_server) // released meanwhile
        return;
    const bool shown = m_bringForward && m_bringForward();
    QMetaObject::invokeMethod(
        answerer, [answerer, call, shown] { answerer->reply(call, shown ? kShown : kNoWindow); },
        Qt::QueuedConnection);
}

QString SingleInstance::serverName(const QString &dataFolder)
{
    QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir(dataFolder).absolutePath();
    const QByteArray key = QByteArray::number(qulonglong(::getuid())) + '\n' + canonical.toUtf8();
    const QString name = kNamePrefix
                         + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(kHashDigits));
    return QDir(socketFolder()).filePath(name);
}

bool SingleInstance::listen()
{
    auto *thread = new QThread;
    auto *server = new SingleInstanceAnswerer(this);
    server->moveToThread(thread);
    thread->start();
    bool listening = false;
    QMetaObject::invokeMethod(
        server, [server, &listening, name = m_name] { listening = server->listen(name); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete thread;
        return false;
    }
    m_thread = thread;
    m_server = server;
    return true;
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    const QDeadlineTimer deadline(m_holderWaitMs);
    for (;;) {
        m_holder = Holder();
        const Look found = look();
        if (found != Look::Held) {
            m_holder.unusable = found == Look::Unusable;
            return found == Look::Listening;
        }
        if (m_holder.shown || m_holder.starting || deadline.hasExpired())
            return false;
        QThread::msleep(kLookAgainMs);
    }
}

SingleInstance::Look SingleInstance::look()
{
    // Copies started at the same moment take turns: otherwise both find
    // nobody listening, the later one removes the earlier one's fresh socket
    // as stale, and both run on the same studio.
    QLockFile turn(m_name + QStringLiteral(".lock"));
    turn.setStaleLockTime(kLockStaleMs);
    turn.tryLock(kLockWaitMs); // without the turn, go on as best we can
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(kConnectMs)) {
        // Known even when the holder does not answer: its listening end tells.
        m_holder.pid = peerProcess(socket);
        socket.write(kActivate);
        socket.waitForBytesWritten(kConnectMs);
        const QByteArray answer = answerOf(socket, qMin(kAnswerMs, m_holderWaitMs));
        m_holder.answered = answer.endsWith('\n');
        m_holder.shown = answer == kShown;
        m_holder.starting = answer == kStarting;
        socket.disconnectFromServer();
        return Look::Held;
    }
    // Nobody answers: a socket left behind by a copy that crashed.
    QLocalServer::removeServer(m_name);
    return listen() ? Look::Listening : Look::Unusable;
}
