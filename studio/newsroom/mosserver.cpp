#include "studio/newsroom/mosserver.h"

#include <QTcpServer>
#include <QTcpSocket>

MosServer::MosServer(Newsroom *newsroom, QObject *parent)
    : QObject(parent),
      m_newsroom(newsroom)
{
}

MosServer::~MosServer()
{
    stop();
}

bool MosServer::start(const QString &mosId, int port, QString *why)
{
    stop();
    m_mosId = mosId.trimmed().isEmpty() ? QString::fromLatin1(kDefaultMosId) : mosId.trimmed();
    m_port = port;
    m_lower = new QTcpServer(this);
    m_upper = new QTcpServer(this);
    const bool lower = port > 0 && port < 0xffff && m_lower->listen(QHostAddress::Any, quint16(port));
    const bool upper = lower && m_upper->listen(QHostAddress::Any, quint16(port + 1));
    if (!upper) {
        if (why)
            *why = !lower
                ? (m_lower->errorString().isEmpty() ? tr("Port %1 cannot be used.").arg(port) : m_lower->errorString())
                : m_upper->errorString();
        stop();
        return false;
    }
    for (QTcpServer *server : {m_lower, m_upper})
        connect(server, &QTcpServer::newConnection, this, [this, server] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            emit activity();
        });
    emit activity();
    return true;
}

void MosServer::stop()
{
    delete m_lower;
    delete m_upper;
    m_lower = nullptr;
    m_upper = nullptr;
    emit activity();
}

bool MosServer::isListening() const
{
    return m_lower && m_lower->isListening();
}
