// The guarded listener over real TCP on 127.0.0.x: caps per peer and in all,
// the request time-out on a clock of the test's, and accepting again after
// the process ran out of open files.
#include "common/guardedtcpserver.h"
#include "tests/support/loglines.h"
#include "tests/support/nofreedescriptors.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Answers every line with "ok" and tells the guard the request is done.
struct EchoServer
{
    explicit EchoServer(const ConnectionLimits &limits)
        : server(limits)
    {
        server.setClock([this] { return clock.load(); });
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    while (socket->canReadLine()) {
                        socket->readLine();
                        server.requestDone(socket);
                        socket->write("ok\n");
                    }
                    if (socket->bytesAvailable() > 0)
                        server.requestBegun(socket);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    GuardedTcpServer server;
    std::atomic<qint64> clock{1000};
};

struct Client
{
    Client(quint16 port, const QString &from)
    {
        socket.bind(QHostAddress(from));
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(3000);
    }
    bool closedWithin(int ms)
    {
        return socket.state() == QAbstractSocket::UnconnectedState
            || QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    QByteArray ask(const QByteArray &line)
    {
        socket.write(line);
        socket.flush();
        if (!QTest::qWaitFor([this] { return socket.canReadLine(); }, 3000))
            return {};
        return socket.readLine();
    }
    QTcpSocket socket;
};

// A loopback connection made with the system's calls, so the test's own side
// of it needs no event loop to be made.
int rawConnect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
    return fd;
}

} // namespace

class TestGuardedTcpServer : public QObject
{
    Q_OBJECT
private slots:
    void caps_data();
    void caps();
    void newcomerTakesTheOldestIdlePlace();
    void fullestPeerGivesWayAfterTheGrace();
    void unfinishedRequestsTimeOut();
    void peerFilter();
    void acceptSurvivesRunningOutOfFiles();
    void peerKeys_data();
    void peerKeys();
    void placesOnlyForProvenConnections();
};

void TestGuardedTcpServer::caps_data()
{
    QTest::addColumn<int>("perPeer");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("peers");
    QTest::addColumn<int>("eachOpens");
    QTest::addColumn<int>("admitted");
    QTest::newRow("one peer above its share") << 4 << 16 << 1 << 6 << 4;
    QTest::newRow("many peers above the total") << 4 << 10 << 4 << 4 << 10;
    QTest::newRow("within both") << 4 << 16 << 3 << 3 << 9;
}

void TestGuardedTcpServer::caps()
{
    QFETCH(int, perPeer);
    QFETCH(int, total);
    QFETCH(int, peers);
    QFETCH(int, eachOpens);
    QFETCH(int, admitted);
    EchoServer echo({perPeer, total, 0, QStringLiteral("Test"), false});
    std::vector<std::unique_ptr<Client>> clients;
    for (int p = 0; p < peers; ++p)
        for (int i = 0; i < eachOpens; ++i) {
            clients.push_back(
                std::make_unique<Client>(echo.server.serverPort(), QStringLiteral("127.0.0.%1").arg(p + 2)));
            QTest::qWait(5); // accepted in the order made
        }
    QTRY_COMPARE(int(echo.server.refusedCount()), peers * eachOpens - admitted);
    QCOMPARE(echo.server.connectionCount(), admitted);
    int open = 0;
    for (auto &client : clients)
        if (!client->closedWithin(50)) {
            ++open;
            QCOMPARE(client->ask("ping\n"), QByteArray("ok\n"));
        }
    QCOMPARE(open, admitted);
    // A place given up is free again.
    clients.clear();
    QTRY_COMPARE(echo.server.connectionCount(), 0);
    Client late(echo.server.serverPort(), QStringLiteral("127.0.0.2"));
    QCOMPARE(late.ask("ping\n"), QByteArray("ok\n"));
}

void TestGuardedTcpServer::newcomerTakesTheOldestIdlePlace()
{
    EchoServer echo({4, 4, 0, QStringLiteral("Test")});
    const quint16 port = echo.server.serverPort();
    Client first(port, QStringLiteral("127.0.0.2"));
    QTest::qWait(5);
    Client served(port, QStringLiteral("127.0.0.3"));
    QCOMPARE(served.ask("ping\n"), QByteArray("ok\n"));
    Client second(port, QStringLiteral("127.0.0.4"));
    QTest::qWait(5);
    Client third(port, QStringLiteral("127.0.0.5"));
    QTRY_COMPARE(echo.server.connectionCount(), 4);
    // Every place is taken: a newcomer is served in the place of the oldest
    // connection that never sent a whole request.
    Client newcomer(port, QStringLiteral("127.0.0.6"));
    QCOMPARE(newcomer.ask("ping\n"), QByteArray("ok\n"));
    QVERIFY(first.closedWithin(3000));
    QVERIFY(!second.closedWithin(50));
    QVERIFY(!served.closedWithin(0));
    QCOMPARE(echo.server.madeRoomCount(), quint64(1));
    Client another(port, QStringLiteral("127.0.0.7"));
    QCOMPARE(another.ask("ping\n"), QByteArray("ok\n"));
    QVERIFY(second.closedWithin(3000));
    // Once every place has been served, a newcomer is closed unserved.
    QCOMPARE(third.ask("ping\n"), QByteArray("ok\n"));
    Client late(port, QStringLiteral("127.0.0.8"));
    QVERIFY(late.closedWithin(3000));
    QCOMPARE(echo.server.connectionCount(), 4);
    QCOMPARE(echo.server.refusedCount(), quint64(1));
}

void TestGuardedTcpServer::fullestPeerGivesWayAfterTheGrace()
{
    EchoServer echo({4, 4, 0, QStringLiteral("Test"), true, 1000, true});
    const quint16 port = echo.server.serverPort();
    Client a1(port, QStringLiteral("127.0.0.2"));
    QTest::qWait(5);
    Client b1(port, QStringLiteral("127.0.0.3"));
    QTest::qWait(5);
    Client a2(port, QStringLiteral("127.0.0.2"));
    QTest::qWait(5);
    Client c1(port, QStringLiteral("127.0.0.4"));
    QTRY_COMPARE(echo.server.connectionCount(), 4);
    // Within their grace, every place is kept.
    echo.clock += 999;
    Client early(port, QStringLiteral("127.0.0.5"));
    QVERIFY(early.closedWithin(3000));
    QVERIFY(!a1.closedWithin(0));
    // Then the peer holding the most gives up its oldest.
    echo.clock += 1;
    Client newcomer(port, QStringLiteral("127.0.0.6"));
    QCOMPARE(newcomer.ask("ping\n"), QByteArray("ok\n"));
    QVERIFY(a1.closedWithin(3000));
    QVERIFY(!b1.closedWithin(50));
    QVERIFY(!a2.closedWithin(0));
    // A peer whose places are given up again and again is refused a while:
    // on one place, each connection of a holder takes the place of its last.
    EchoServer one({2, 1, 0, QStringLiteral("Test"), true, 1000, true});
    std::vector<std::unique_ptr<Client>> holder;
    holder.push_back(std::make_unique<Client>(one.server.serverPort(), QStringLiteral("127.0.0.7")));
    QTRY_COMPARE(one.server.connectionCount(), 1);
    for (int i = 1; i <= RepeatedEvictions::kStrikes; ++i) {
        one.clock += 1000;
        holder.push_back(std::make_unique<Client>(one.server.serverPort(), QStringLiteral("127.0.0.7")));
        QTRY_COMPARE(one.server.madeRoomCount(), quint64(i));
    }
    one.clock += 1000;
    Client barred(one.server.serverPort(), QStringLiteral("127.0.0.7"));
    QVERIFY(barred.closedWithin(3000));
    QCOMPARE(one.server.madeRoomCount(), quint64(RepeatedEvictions::kStrikes));
    one.clock += RepeatedEvictions::kBarMs;
    Client back(one.server.serverPort(), QStringLiteral("127.0.0.7"));
    QCOMPARE(back.ask("ping\n"), QByteArray("ok\n"));
}

void TestGuardedTcpServer::unfinishedRequestsTimeOut()
{
    EchoServer echo({8, 8, 5000, QStringLiteral("Test")});
    const quint16 port = echo.server.serverPort();
    Client silent(port, QStringLiteral("127.0.0.2"));
    Client answered(port, QStringLiteral("127.0.0.3"));
    Client partial(port, QStringLiteral("127.0.0.4"));
    QCOMPARE(answered.ask("ping\n"), QByteArray("ok\n"));
    QCOMPARE(partial.ask("ping\n"), QByteArray("ok\n"));
    echo.clock += 3000;
    partial.socket.write("pi");
    partial.socket.flush();
    QTest::qWait(50);
    echo.clock += 2000;
    echo.server.closeStalled();
    QVERIFY(!silent.closedWithin(100)); // 5000 ms exactly is still in time
    echo.clock += 1;
    echo.server.closeStalled();
    QVERIFY(silent.closedWithin(3000));  // never sent a byte
    QVERIFY(!partial.closedWithin(100)); // its request began 3 s later
    QVERIFY(!answered.closedWithin(0));  // between requests nobody waits on it
    echo.clock += 3000;
    echo.server.closeStalled();
    QVERIFY(partial.closedWithin(3000));
    QVERIFY(!answered.closedWithin(100));
    QCOMPARE(answered.ask("ping\n"), QByteArray("ok\n"));
    QCOMPARE(echo.server.connectionCount(), 1);
}

void TestGuardedTcpServer::peerFilter()
{
    EchoServer echo({8, 8, 0, QStringLiteral("Test")});
    echo.server.setPeerFilter(
        [](const QHostAddress &peer) { return peer != QHostAddress(QStringLiteral("127.0.0.9")); });
    Client refused(echo.server.serverPort(), QStringLiteral("127.0.0.9"));
    Client admitted(echo.server.serverPort(), QStringLiteral("127.0.0.8"));
    QVERIFY(refused.closedWithin(3000));
    QCOMPARE(admitted.ask("ping\n"), QByteArray("ok\n"));
    QCOMPARE(echo.server.connectionsFrom(QHostAddress(QStringLiteral("::ffff:127.0.0.8"))), 1);
}

void TestGuardedTcpServer::acceptSurvivesRunningOutOfFiles()
{
    EchoServer echo({64, 64, 0, QStringLiteral("Test")});
    const quint16 port = echo.server.serverPort();
    testsupport::LogLines log;
    constexpr int kWaiting = 6;
    std::vector<int> raw;
    for (int i = 0; i < kWaiting; ++i)
        raw.push_back(rawConnect(port));
    testsupport::NoFreeDescriptors starved;
    QVERIFY(starved.active());
    const bool failed = QTest::qWaitFor([&] { return echo.server.acceptFailures() >= 3; }, 5000);
    starved.restore();
    QVERIFY(failed);
    QCOMPARE(echo.server.connectionCount(), 0);
    const QStringList lines = log.taken();
    QCOMPARE(lines.size(), 1); // once, however often it failed
    QVERIFY2(lines.first().startsWith(QStringLiteral("Test: Out of open files on port %1").arg(port)),
             qPrintable(lines.first()));
    // Descriptors are there again: the waiting connections and new ones are served.
    QTRY_COMPARE(echo.server.connectionCount(), kWaiting);
    Client client(port, QStringLiteral("127.0.0.2"));
    QCOMPARE(client.ask("ping\n"), QByteArray("ok\n"));
    QVERIFY(::write(raw.front(), "ping\n", 5) == 5);
    char answer[3] = {};
    QVERIFY(QTest::qWaitFor([&] { return ::recv(raw.front(), answer, 3, MSG_DONTWAIT) == 3; }, 3000));
    QCOMPARE(QByteArray(answer, 3), QByteArray("ok\n"));
    for (int fd : raw)
        ::close(fd);
    QVERIFY(log.taken().isEmpty());
}

void TestGuardedTcpServer::peerKeys_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("IPv4 and its mapped form") << "127.0.0.8"
                                              << "::ffff:127.0.0.8" << true;
    QTest::newRow("two IPv4 addresses") << "10.0.0.1"
                                        << "10.0.0.2" << false;
    QTest::newRow("two hosts of one IPv6 /64") << "2001:db8:0:1::1"
                                               << "2001:db8:0:1:ffff:ffff:ffff:fffe" << true;
    QTest::newRow("two IPv6 /64s") << "2001:db8:0:1::1"
                                   << "2001:db8:0:2::1" << false;
    QTest::newRow("loopback and another /64") << "::1"
                                              << "::1:0:0:0:1" << false;
}

void TestGuardedTcpServer::peerKeys()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(GuardedTcpServer::peerKey(QHostAddress(a)) == GuardedTcpServer::peerKey(QHostAddress(b)), same);
}

// With a proving pool, connections wait there without a place until their
// first request; places go to proven connections only and are never given
// up for an unproven one; a full pool drops the oldest of the peer waiting
// with the most; the unproven are closed at their deadline.
void TestGuardedTcpServer::placesOnlyForProvenConnections()
{
    ConnectionLimits limits = ConnectionLimits::proving(2, 3, 0, QStringLiteral("Test"), 5000);
    limits.pool = 6;
    EchoServer echo(limits);
    const quint16 port = echo.server.serverPort();
    QCOMPARE(echo.server.poolCapacity(), 6);
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<Client>(port, QStringLiteral("127.0.1.%1").arg(i + 1)));
        QTest::qWait(5); // accepted in the order made
    }
    QTRY_COMPARE(echo.server.unprovenCount(), 4);
    QCOMPARE(echo.server.placesTaken(), 0);
    // Three proven take the three places; two of them from one peer, its share.
    Client a(port, QStringLiteral("127.0.2.1"));
    QCOMPARE(a.ask("ping\n"), QByteArray("ok\n"));
    Client b(port, QStringLiteral("127.0.2.1"));
    QCOMPARE(b.ask("ping\n"), QByteArray("ok\n"));
    Client c(port, QStringLiteral("127.0.2.2"));
    QCOMPARE(c.ask("ping\n"), QByteArray("ok\n"));
    QCOMPARE(echo.server.placesTaken(), 3);
    QCOMPARE(echo.server.connectionsFrom(QHostAddress(QStringLiteral("127.0.2.1"))), 2);
    // A proven connection with no place free is closed; the silent wait on.
    Client late(port, QStringLiteral("127.0.2.3"));
    QCOMPARE(late.ask("ping\n"), QByteArray());
    QVERIFY(late.closedWithin(3000));
    QCOMPARE(echo.server.placesTaken(), 3);
    QCOMPARE(echo.server.unprovenCount(), 4);
    // The pool full, a newcomer drops the oldest of the peer waiting with the most.
    silent.push_back(std::make_unique<Client>(port, QStringLiteral("127.0.1.4")));
    QTest::qWait(5);
    silent.push_back(std::make_unique<Client>(port, QStringLiteral("127.0.1.5")));
    QTRY_COMPARE(echo.server.unprovenCount(), 6);
    silent.push_back(std::make_unique<Client>(port, QStringLiteral("127.0.1.6")));
    QVERIFY(silent[3]->closedWithin(3000)); // 127.0.1.4 waited with two
    QCOMPARE(echo.server.madeRoomCount(), quint64(1));
    silent.push_back(std::make_unique<Client>(port, QStringLiteral("127.0.1.7")));
    QVERIFY(silent[0]->closedWithin(3000)); // then the oldest of all
    QVERIFY(!silent[1]->closedWithin(50));
    QCOMPARE(echo.server.unprovenCount(), 6);
    for (Client *client : {&a, &b, &c})
        QVERIFY(!client->closedWithin(0));
    // At the deadline the unproven are closed, the proven kept.
    echo.clock += 5000;
    echo.server.closeStalled();
    QVERIFY(!silent[1]->closedWithin(100));
    echo.clock += 1;
    echo.server.closeStalled();
    for (size_t i = 1; i < silent.size(); ++i)
        if (i != 3)
            QVERIFY(silent[i]->closedWithin(3000));
    QCOMPARE(echo.server.unprovenCount(), 0);
    for (Client *client : {&a, &b, &c})
        QCOMPARE(client->ask("ping\n"), QByteArray("ok\n"));
}

QTEST_MAIN(TestGuardedTcpServer)
#include "tst_guardedtcpserver.moc"
