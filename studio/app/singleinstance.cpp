#include "studio/app/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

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

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent),
      m_name(serverName(dataFolder)),
      m_holderWaitMs(kHolderWaitMs)
{
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::release()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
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
    // No socket options: with them Qt listens through a temporary file that
    // is renamed into place, which would replace a live copy's socket.
    auto *server = new QLocalServer(this);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains("activate"))
                    return;
                const bool shown = m_bringForward && m_bringForward();
                socket->write(shown ? kShown : kNoWindow);
                socket->disconnectFromServer(); // once the answer is written
            });
        }
    });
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
        if (found != Look::Held)
            return found == Look::Listening;
        if (m_holder.shown || deadline.hasExpired())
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
        socket.disconnectFromServer();
        return Look::Held;
    }
    // Nobody answers: a socket left behind by a copy that crashed.
    QLocalServer::removeServer(m_name);
    return listen() ? Look::Listening : Look::Unusable;
}
