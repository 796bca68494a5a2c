/*
 * Runs WsClient against a TLS server in the same process, with the tests writing the server's raw
 * bytes and reading the client's. connectClient opens the connection and hands back the request
 * head, from which upgradeAnswer builds the reply that opens the client; frames follow on the same
 * socket. Both ends live on the test's event loop, so waiting is done with calls that keep it
 * running. The certificate authority and the main server are shared by the tests, while each test
 * makes its own client.
 */
#include "studio/audience/wsclient.h"

#include "tlspeers.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace testpeers;

Q_DECLARE_METATYPE(QList<QByteArray>)

class TestWsClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void upgradeRequest_data();
    void upgradeRequest();
    void serverSends_data();
    void serverSends();
    void pingIsAnswered();
    void lengthBytes_data();
    void lengthBytes();
    void sendsMaskedText();
    void quietWhenNotOpen();
    void failures();

private:
    // Opens a client on the peer; returns the server's socket once the
    // upgrade request has arrived, with the request head.
    QSslSocket *connectClient(WsClient *client, const QString &path, QByteArray *head);

    // Declared before the peer that is made from it, so it is destroyed after it.
    TestAuthority m_authority;
    std::unique_ptr<TlsPeer> m_peer;
};

void TestWsClient::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<TlsPeer>(m_authority, &why);
    // When initTestCase fails Qt Test runs no test function, which is why the tests use m_peer
    // without checking it.
    QVERIFY2(m_peer, qPrintable(why));
}

QSslSocket *TestWsClient::connectClient(WsClient *client, const QString &path, QByteArray *head)
{
    // Drops the sockets of earlier connections, so that first() below is the one this client
    // opens.
    m_peer->sockets.clear();
    // The path goes in last because it may hold percent signs: in "/a%20b" a later arg() could
    // take "%20" for a place marker.
    client->open(QUrl(QStringLiteral("wss://127.0.0.1:%1%2").arg(m_peer->serverPort()).arg(path)));
    if (!QTest::qWaitFor([&] { return !m_peer->sockets.isEmpty(); }, 10000))
        return nullptr;
    QSslSocket *server = m_peer->sockets.first();
    QByteArray data;
    // The head may arrive in pieces, so data grows over the calls until the blank line is there.
    // On a timeout head is left untouched and null is returned, which the callers check.
    if (!QTest::qWaitFor(
            [&] {
                data += server->readAll();
                return data.contains("\r\n\r\n");
            },
            10000))
        return nullptr;
    *head = data;
    return server;
}

void TestWsClient::upgradeRequest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("target");
    // An empty path must still be requested as "/".
    QTest::newRow("no path") << "" << QByteArray("/");
    QTest::newRow("path and query") << "/app/key1?protocol=7&client=js" << QByteArray("/app/key1?protocol=7&client=js");
    // The escapes must go out as they came in, neither decoded nor escaped a second time.
    QTest::newRow("encoded") << "/a%20b?q=%C3%A9" << QByteArray("/a%20b?q=%C3%A9");
}

void TestWsClient::upgradeRequest()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, target);
    WsClient client;
    QByteArray head;
    QSslSocket *server = connectClient(&client, path, &head);
    QVERIFY(server);
    const QList<QByteArray> lines = head.split('\n');
    // Seven lines and the blank one end in a newline, and the split adds an empty piece after the
    // last: 7 + 1 + 1 = 9. The key's line is at 4.
    QCOMPARE(lines.size(), 9);
    // "Sec-WebSocket-Key: " is 19 characters long, and trimmed() drops the carriage return the
    // split left behind.
    const QByteArray key = lines.at(4).mid(19).trimmed();
    QCOMPARE(QByteArray::fromBase64(key).size(), 16);
    QCOMPARE(key.size(), 24);
    // The key differs between connections, so it is taken from the request. The rest is fixed, and
    // an added or reordered header fails the comparison.
    const QByteArray expected = "GET " + target
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key
        + "\r\nSec-WebSocket-Version: 13\r\nOrigin: https://127.0.0.1\r\n\r\n";
    QCOMPARE(head, expected);
}

void TestWsClient::serverSends_data()
{
    QTest::addColumn<QList<QByteArray>>("writes"); // after the head; "UPGRADE" stands for the accepted answer
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("closeCode");

    const QByteArray up = "UPGRADE";
    // 0x81 is a final text frame. It arrives together with the answer's head, so bytes read past
    // the blank line must be kept and parsed as frames.
    QTest::newRow("101 and a frame in one read")
        << QList<QByteArray>{up + serverFrame(0x81, "hello")} << QStringList{"opened", "text hello"} << 0;
    QTest::newRow("refused 403") << QList<QByteArray>{"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"}
                                 << QStringList{"closed The chat server refused: HTTP/1.1 403 Forbidden"} << 0;
    // Status 101 is not enough: the accept value has to match the key that was sent.
    QTest::newRow("wrong accept")
        << QList<QByteArray>{"HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: bad\r\n\r\n"}
        << QStringList{"closed The chat server refused: HTTP/1.1 101 Switching Protocols"} << 0;
    // 0x01 starts a text without ending it, 0x00 continues it and 0x80 ends it: "ab" + "cd" + "ef"
    // is told once, as a single text.
    QTest::newRow("three fragments")
        << QList<QByteArray>{up, serverFrame(0x01, "ab") + serverFrame(0x00, "cd"), serverFrame(0x80, "ef")}
        << QStringList{"opened", "text abcdef"} << 0;
    // A payload of 300 needs the two-byte length 0x01 0x2C, so the header is 4 bytes. The cuts
    // after bytes 1 and 3 part the first byte from the second, and then the two length bytes from
    // each other.
    const QByteArray split = serverFrame(0x81, QByteArray(300, 'x'));
    QTest::newRow("split frame") << QList<QByteArray>{up, split.left(1), split.mid(1, 2), split.mid(3)}
                                 << QStringList{"opened", "text " + QString(300, 'x')} << 0;
    QTest::newRow("two frames in one read")
        << QList<QByteArray>{up, serverFrame(0x81, "one") + serverFrame(0x81, "two")}
        << QStringList{"opened", "text one", "text two"} << 0;
    QTest::newRow("masked frame") << QList<QByteArray>{up, serverFrame(0x81, "hidden", "\x01\x02\x03\x04")}
                                  << QStringList{"opened", "text hidden"} << 0;
    QTest::newRow("binary and pong dropped")
        << QList<QByteArray>{up, serverFrame(0x82, "bin") + serverFrame(0x8A, "p") + serverFrame(0x81, "t")}
        << QStringList{"opened", "text t"} << 0;
    // The code is the first two bytes, high byte first: 0x03E8 is 1000. The rest is the reason.
    QTest::newRow("close 1000 bye")
        << QList<QByteArray>{up, serverFrame(0x88, QByteArray("\x03\xe8", 2) + "bye")}
        << QStringList{"opened", "closed The chat server closed the connection (1000 bye)."} << 1000;
    // With no payload there is no code: it stays 0 and the reason is empty, hence the "(0 )".
    QTest::newRow("empty close") << QList<QByteArray>{up, serverFrame(0x88, "")}
                                 << QStringList{"opened", "closed The chat server closed the connection (0 )."} << 0;
    // 0x7F announces an eight-byte length, here with its top bit set. The size 10 is given because
    // the text holds zero bytes, at which it would otherwise end.
    QByteArray huge("\x81\x7f\x80\x00\x00\x00\x00\x00\x00\x01", 10);
    QTest::newRow("length top bit") << QList<QByteArray>{up, huge}
                                    << QStringList{"opened", "closed The chat server sent a frame of an impossible length."}
                                    << 0;
    // The length is 0x01000001 = 16777217, one byte over 16 MiB. Just the header is sent, so the
    // client must refuse by the announced length without waiting for the payload.
    QByteArray over("\x81\x7f\x00\x00\x00\x00\x01\x00\x00\x01", 10);
    QTest::newRow("over the cap") << QList<QByteArray>{up, over}
                                  << QStringList{"opened", "closed The chat server sent a message over 16 MiB."} << 0;
    // 9 MiB and 8 MiB each stay under the cap but make 17 together, so the cap has to hold for the
    // joined message.
    QTest::newRow("fragments over the cap")
        << QList<QByteArray>{up, serverFrame(0x01, QByteArray(9 << 20, 'a')), serverFrame(0x80, QByteArray(8 << 20, 'b'))}
        << QStringList{"opened", "closed The chat server sent a message over 16 MiB."} << 0;
}

void TestWsClient::serverSends()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, events);
    QFETCH(int, closeCode);
    WsClient client;
    QStringList seen;
    connect(&client, &WsClient::opened, this, [&] { seen << "opened"; });
    connect(&client, &WsClient::textReceived, this, [&](const QByteArray &t) { seen << "text " + QString::fromUtf8(t); });
    connect(&client, &WsClient::closed, this, [&](const QString &r) { seen << "closed " + r; });
    QByteArray head;
    QSslSocket *server = connectClient(&client, "/", &head);
    QVERIFY(server);
    for (QByteArray w : writes) {
        // The answer depends on the key in this connection's request, so the data rows hold a
        // marker of 7 characters that is replaced here.
        if (w.startsWith("UPGRADE"))
            w = upgradeAnswer(head) + w.mid(7);
        server->write(w);
        server->flush();
        // The pause lets the client read each write on its own; without it the split rows could
        // arrive as one piece.
        QTest::qWait(40);
    }
    QVERIFY2(QTest::qWaitFor([&] { return seen.size() >= events.size(); }, 10000), qPrintable(seen.join('|')));
    // Leaves time for an event too many, such as a second "closed", before the lists are compared.
    QTest::qWait(50);
    QCOMPARE(seen, events);
    QCOMPARE(client.closeCode(), closeCode);
    QCOMPARE(client.isOpen(), !events.last().startsWith("closed"));
}

void TestWsClient::pingIsAnswered()
{
    WsClient client;
    QSignalSpy opened(&client, &WsClient::opened);
    QByteArray head;
    QSslSocket *server = connectClient(&client, "/", &head);
    QVERIFY(server);
    server->write(upgradeAnswer(head) + serverFrame(0x89, "Z"));
    // wait() answers to a signal that comes during the wait, so the count covers one that was
    // already there.
    QVERIFY(opened.wait(5000) || opened.count() == 1);
    QByteArray got;
    QVERIFY(QTest::qWaitFor(
        [&] {
            got += server->readAll();
            // A masked one-byte pong has 2 header bytes, 4 mask bytes and 1 payload byte.
            return got.size() >= 7;
        },
        5000));
    QCOMPARE(got.size(), 7);
    QCOMPARE(uchar(got.at(0)), uchar(0x8A));
    // In this second byte 0x81 is the mask bit with a length of 1. The payload at 6 was combined
    // with the first mask byte, at 2, so the same XOR gives back the "Z".
    QCOMPARE(uchar(got.at(1)), uchar(0x81));
    QCOMPARE(char(got.at(6) ^ got.at(2)), 'Z');
}

void TestWsClient::lengthBytes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lengthBytes");
    // The rows sit on both sides of each limit: up to 125 the length fits the one byte, from 126
    // it takes 1 + 2, and from 65536 it takes 1 + 8.
    QTest::newRow("125") << 125 << 1;
    QTest::newRow("126") << 126 << 3;
    QTest::newRow("65535") << 65535 << 3;
    QTest::newRow("65536") << 65536 << 9;
}

void TestWsClient::lengthBytes()
{
    QFETCH(int, size);
    QFETCH(int, lengthBytes);
    QByteArray payload(size, Qt::Uninitialized);
    // Neighbouring bytes differ, so a payload shifted or unmasked out of step would not compare
    // equal.
    for (int i = 0; i < size; ++i)
        payload[i] = char(i * 7);
    QByteArray wire = WsClient::frame(1, payload);
    // First byte, length, mask and payload: for 126 that is 1 + 3 + 4 + 126 = 134.
    QCOMPARE(wire.size(), 1 + lengthBytes + 4 + size);
    ClientFrame f;
    QVERIFY(takeClientFrame(&wire, &f));
    QCOMPARE(f.firstByte, 0x81);
    QVERIFY(f.masked);
    QCOMPARE(f.lengthBytes, lengthBytes);
    QCOMPARE(f.payload, payload);
    // takeClientFrame removes what it has parsed, so nothing may be left over.
    QVERIFY(wire.isEmpty());
}

void TestWsClient::sendsMaskedText()
{
    WsClient client;
    QSignalSpy opened(&client, &WsClient::opened);
    QByteArray head;
    QSslSocket *server = connectClient(&client, "/", &head);
    QVERIFY(server);
    // Text sent before the upgrade is dropped, not queued: the server sees nothing now, and the
    // first frame after opening is the later text.
    client.sendText("before");
    QTest::qWait(100);
    QVERIFY(server->readAll().isEmpty());
    server->write(upgradeAnswer(head));
    QVERIFY(opened.wait(5000));
    QVERIFY(client.isOpen());
    client.sendText(R"({"event":"pusher:subscribe"})");
    QByteArray got;
    ClientFrame f;
    QVERIFY(QTest::qWaitFor(
        [&] {
            got += server->readAll();
            return takeClientFrame(&got, &f);
        },
        5000));
    QVERIFY(f.masked);
    QCOMPARE(f.firstByte, 0x81);
    QCOMPARE(f.payload, QByteArray(R"({"event":"pusher:subscribe"})"));
}

void TestWsClient::quietWhenNotOpen()
{
    WsClient client;
    QSignalSpy closed(&client, &WsClient::closed);
    client.sendText("x");
    client.close();
    QByteArray head;
    QSslSocket *server = connectClient(&client, "/", &head);
    QVERIFY(server);
    // Closed between the request and its answer: the answer that then arrives must not open the
    // client. Closing from this side is not reported through closed either.
    client.close();
    server->write(upgradeAnswer(head));
    QTest::qWait(200);
    QCOMPARE(closed.count(), 0);
    QVERIFY(!client.isOpen());
}

void TestWsClient::failures()
{
    // The peer ends the connection after the upgrade.
    WsClient client;
    QSignalSpy closed(&client, &WsClient::closed);
    QByteArray head;
    QSslSocket *server = connectClient(&client, "/", &head);
    QVERIFY(server);
    server->write(upgradeAnswer(head));
    server->flush();
    QTest::qWait(100);
    server->disconnectFromHost();
    QVERIFY(closed.wait(5000));
    // Time for a further signal after the first, since the check below reads the last one.
    QTest::qWait(100);
    // An error text may come first; the end is told last.
    QCOMPARE(closed.last().first().toString(), QStringLiteral("The connection closed."));
    QVERIFY(!client.isOpen());

    // A refused port and an untrusted certificate end as socket errors.
    WsClient refused;
    QSignalSpy refusedClosed(&refused, &WsClient::closed);
    QTcpServer unused;
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection should be refused.
    unused.listen(QHostAddress::LocalHost);
    const quint16 port = unused.serverPort();
    unused.close();
    refused.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/").arg(port)));
    QVERIFY(refusedClosed.wait(5000));
    // Just the presence of a text is checked, as its wording comes from the socket.
    QVERIFY(!refusedClosed.first().first().toString().isEmpty());

    // A certificate for another address is not waved through.
    TlsPeer other(m_authority);
    // This peer comes from the same authority as the main one, so the address is what the client
    // has to object to.
    QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    WsClient wrongName;
    QSignalSpy wrongClosed(&wrongName, &WsClient::closed);
    QSignalSpy wrongOpened(&wrongName, &WsClient::opened);
    wrongName.open(QUrl(QStringLiteral("wss://127.0.0.2:%1/").arg(other.serverPort())));
    QVERIFY(wrongClosed.wait(5000));
    // Being closed is not enough: the client must not have reported itself open at any moment
    // before.
    QCOMPARE(wrongOpened.count(), 0);
}

QTEST_MAIN(TestWsClient)
#include "tst_wsclient.moc"
