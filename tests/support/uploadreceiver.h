/*
 * Each connection has its own buffer: readyRead appends to it and calls take() until no whole
 * request is left at the front, so a request split over several reads and several requests in one
 * read are handled alike. An incomplete request stays in the buffer and is parsed again from its
 * head when more bytes come; between attempts only m_continued remembers anything about it. It all
 * runs in the event loop of the server's thread, so a test has to let that loop run to get
 * answers.
 */
#pragma once

// An HTTP server on 127.0.0.1, on the test's own thread, that takes files as
// an HLS ingest server does: a PUT or POST stores its body (chunked or of a
// length) under the request's path in a folder, a DELETE removes the file,
// and every body that came for a path is kept in order.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace testsupport {

class UploadReceiver : public QTcpServer
{
public:
    UploadReceiver(const QString &folder, quint16 port) : m_folder(folder)
    {
        // The result is not reported, so a caller that needs to know asks isListening(). With port
        // 0 the system picks a free port, which url() then reads from serverPort().
        listen(QHostAddress::LocalHost, port);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Owned by the readyRead lambda, so the buffer lives as long as that connection
                // and goes with the socket.
                auto pending = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    pending->append(socket->readAll());
                    while (take(socket, pending.get())) {
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // The bodies that came for the path ("/live/index.m3u8"), oldest first.
    QList<QByteArray> bodies(const QString &path) const { return m_bodies.value(path); }
    // Where the file of the path is kept.
    QString filePath(const QString &path) const { return m_folder + path; }

private:
    // 64 * 1048576 = 67108864 bytes, counted over all that is buffered, head and chunk framing
    // included.
    static constexpr qsizetype kRequestLimit = 64 << 20;

    // Takes one whole request from the front of what came, answers it and
    // says so; false while it is not all there.
    bool take(QTcpSocket *socket, QByteArray *pending)
    {
        const qsizetype headEnd = pending->indexOf("\r\n\r\n");
        if (headEnd < 0 || pending->size() > kRequestLimit) {
            if (pending->size() > kRequestLimit)
                answer(socket, "413 Content Too Large", true);
            return false;
        }
        const QList<QByteArray> headLines = pending->left(headEnd).split('\n');
        // Splitting at '\n' leaves a '\r' on the line, which trimmed() drops. value() gives an
        // empty string where a short request line lacks a part.
        const QList<QByteArray> request = headLines.value(0).trimmed().split(' ');
        // Names are kept in lower case, so lookups ignore the sender's spelling; of a repeated
        // header the last value stays.
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype i = 1; i < headLines.size(); ++i) {
            const qsizetype colon = headLines.at(i).indexOf(':');
            if (colon > 0)
                headers.insert(headLines.at(i).left(colon).trimmed().toLower(), headLines.at(i).mid(colon + 1).trimmed());
        }
        const qsizetype bodyStart = headEnd + 4;
        QByteArray body;
        qsizetype end = bodyStart;
        if (headers.value("transfer-encoding").toLower() == "chunked") {
            // The sender may hold its body back until this interim answer. take() starts again at
            // the head for each arrival, so the set keeps the answer to one per request.
            if (headers.value("expect").toLower() == "100-continue" && !m_continued.contains(socket)) {
                m_continued.insert(socket);
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            // Example: "5\r\nhello\r\n0\r\n\r\n" from end 0 has lineEnd 1 and size 5, so five
            // bytes are taken from 3 and end becomes 10. The next line ends at 11 with size 0, and
            // end becomes 15, just past the request.
            for (;;) {
                const qsizetype lineEnd = pending->indexOf("\r\n", end);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                // The size is hexadecimal and anything after ';' is an extension to drop: "1a;x=y"
                // gives 26.
                const qsizetype size = pending->mid(end, lineEnd - end).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    answer(socket, "400 Bad Request", true);
                    return false;
                }
                if (pending->size() < lineEnd + 2 + size + 2)
                    return false;
                if (size == 0) {
                    end = lineEnd + 4;
                    break;
                }
                body += pending->mid(lineEnd + 2, size);
                end = lineEnd + 2 + size + 2;
            }
        } else {
            // A missing length reads as 0, so a DELETE without a body is whole at its blank line.
            const qsizetype length = headers.value("content-length").toLongLong();
            if (pending->size() < bodyStart + length)
                return false;
            body = pending->mid(bodyStart, length);
            end = bodyStart + length;
        }
        // Cut off exactly at the request's end, so the next request starts the buffer and may get
        // a 100 Continue of its own.
        pending->remove(0, end);
        m_continued.remove(socket);

        const QByteArray method = request.value(0);
        const QString path = QString::fromUtf8(request.value(1)).section(QLatin1Char('?'), 0, 0);
        // filePath() simply joins folder and path, hence the required slash. Any ".." is refused,
        // even inside a name such as "a..b".
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String(".."))) {
            answer(socket, "400 Bad Request", false);
        } else if (method == "PUT" || method == "POST") {
            QDir().mkpath(QFileInfo(filePath(path)).absolutePath());
            QFile f(filePath(path));
            const bool kept = f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
            // Recorded even when the file could not be written. The file holds the latest upload
            // alone, while this list grows with each one and a DELETE leaves it as it is.
            m_bodies[path].append(body);
            answer(socket, kept ? "201 Created" : "500 Internal Server Error", false);
        } else if (method == "DELETE") {
            answer(socket, QFile::remove(filePath(path)) ? "204 No Content" : "404 Not Found", false);
        } else {
            answer(socket, "405 Method Not Allowed", false);
        }
        return true;
    }

    // The zero length tells the client that the answer ends here, so the connection can carry
    // another request. disconnectFromHost() still sends what was written before it closes.
    static void answer(QTcpSocket *socket, const QByteArray &status, bool close)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n\r\n");
        if (close)
            socket->disconnectFromHost();
    }

    QString m_folder;
    QHash<QString, QList<QByteArray>> m_bodies;
    QSet<QTcpSocket *> m_continued;
};

} // namespace testsupport
