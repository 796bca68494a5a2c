#pragma once

// A plain HTTP server on 127.0.0.1, on the test's own thread, that answers
// every request with one body and counts the requests.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class OneAnswerServer : public QTcpServer
{
public:
    OneAnswerServer(const QByteArray &contentType, const QByteArray &body)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this, contentType, body] {
            while (QTcpSocket *s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s, contentType, body] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
        });
    }
    int requests = 0;
};

} // namespace testsupport
