#include "studio/app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kConnectMs = 1500;
// The look-and-listen below takes at most about kConnectMs; a lock older
// than this is left by a copy that died while holding it.
constexpr int kLockStaleMs = 10000;
constexpr int kLockWaitMs = 15000;
const QByteArray kActivate = "activate\n";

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
}

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_name(serverName(dataFolder))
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
                if (socket->readAll().contains("activate"))
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    // Copies started at the same moment take turns: otherwise both find
    // nobody listening, the later one removes the earlier one's fresh socket
    // as stale, and both run on the same studio.
    QLockFile turn(m_name + QStringLiteral(".lock"));
    turn.setStaleLockTime(kLockStaleMs);
    turn.tryLock(kLockWaitMs); // without the turn, go on as best we can
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(kConnectMs)) {
        socket.write(kActivate);
        socket.waitForBytesWritten(kConnectMs);
        socket.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left behind by a copy that crashed.
    QLocalServer::removeServer(m_name);
    return listen();
}
