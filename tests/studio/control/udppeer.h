#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QUdpSocket>

#include <climits>

// A camera or display on 127.0.0.1 that keeps what the links send it.
struct UdpPeer
{
    QUdpSocket socket;
    UdpPeer() { QVERIFY(socket.bind(QHostAddress::LocalHost, 0)); }
    quint16 port() const { return socket.localPort(); }

    // What arrives while the events run: for at least minMs, and then until
    // atLeast datagrams are in or maxMs have passed.
    QList<QByteArray> receive(int atLeast, int minMs = 100, int maxMs = 2000)
    {
        QList<QByteArray> out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < minMs || (out.size() < atLeast && t.elapsed() < maxMs)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            while (socket.hasPendingDatagrams()) {
                QByteArray d(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(d.data(), d.size());
                out.append(d);
            }
            socket.waitForReadyRead(5);
        }
        return out;
    }
    // Everything that arrives within waitMs.
    QList<QByteArray> during(int waitMs) { return receive(INT_MAX, waitMs, waitMs); }
    QStringList receiveHex(int atLeast)
    {
        QStringList out;
        for (const QByteArray &d : receive(atLeast))
            out.append(QString::fromLatin1(d.toHex(' ')));
        return out;
    }
};
