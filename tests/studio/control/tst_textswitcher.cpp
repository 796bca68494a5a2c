// The LAN switcher link against a TCP switcher on 127.0.0.1 speaking the
// Roland dialect (with its password prompt) and the Panasonic one.
#include "studio/control/textswitcher.h"
#include "tests/support/freeport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// The switcher: takes the link's connection and keeps what it writes.
struct SwitcherPeer
{
    QTcpServer server;
    // The newest connection. It is never set back to null, so after a disconnect it still points
    // at the old socket until the link connects again.
    QTcpSocket *link = nullptr;
    // What the current connection has written since it was made or since a test last cleared this.
    QByteArray received;
    int connections = 0;

    SwitcherPeer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                link = s;
                // Starting empty on each connection keeps a check after a reconnect from matching
                // bytes of the connection before.
                received.clear();
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    // A late read from a replaced socket must not mix into the bytes of the new
                    // one.
                    if (s == link)
                        received += s->readAll();
                });
            }
        });
    }
    int port() const { return server.serverPort(); }
    // Waits for the first connection only; once link is set this returns at once, so tests count
    // connections to see a reconnect.
    bool waitForLink()
    {
        return QTest::qWaitFor([this] { return link != nullptr; }, 3000);
    }
    // Runs the events until the link has written the text.
    bool waitFor(const QByteArray &text, int timeoutMs = 3000)
    {
        // Text that arrived earlier also matches, so a test clears received first when it needs to
        // see a fresh write.
        return QTest::qWaitFor([this, &text] { return received.contains(text); }, timeoutMs);
    }
    // Needs a connection already taken, since link is used without a check: call waitForLink()
    // before it.
    void say(const QByteArray &bytes)
    {
        link->write(bytes);
        link->flush();
    }
};

} // namespace

class TstTextSwitcher : public QObject
{
    Q_OBJECT
private slots:
    // The prompt comes in two reads and is answered once the buffer holds
    // it whole; then the buses are asked for in turn, programme first.
    void rolandPasswordAndPolling()
    {
        SwitcherPeer peer;
        TextSwitcher link;
        QSignalSpy state(&link, &TextSwitcher::stateChanged);
        QSignalSpy program(&link, &TextSwitcher::programChanged);
        // The arguments are the model (0 Roland, 1 Panasonic), the host, the port and the
        // password.
        link.setTarget(0, QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("s3cret"));
        QVERIFY(peer.waitForLink());
        QTRY_VERIFY(link.connected());
        peer.say("Enter Pass");
        QTest::qWait(100);
        QVERIFY(peer.received.isEmpty()); // not ready: no polls yet
        peer.say("word:");
        QVERIFY(peer.waitFor("s3cret\n"));
        QVERIFY(peer.waitFor("QPST;"));
        // Nothing may come before the password, and the first poll follows its newline directly,
        // programme before preview.
        QVERIFY(peer.received.startsWith("s3cret\nQPGM;QPST;"));

        // The leading 0x02 and the trailing line break are not part of the answer and must not
        // keep it from being read.
        peer.say("\x02PGM:INPUT5;\r\n");
        QTRY_COMPARE(link.program(), 5);
        // Counted after the first answer has taken effect, so that the same answer again can be
        // shown to emit neither signal.
        const int changes = int(state.size());
        peer.say("PGM:INPUT5;");
        QTest::qWait(100);
        QCOMPARE(program.size(), 1);
        QCOMPARE(program.at(0).at(0).toInt(), 5);
        QCOMPARE(state.size(), changes);

        peer.received.clear();
        link.setPreview(7);
        QVERIFY(peer.waitFor("PST:INPUT7;"));
        // The peer never confirms the command: the link takes the value it was told to set without
        // waiting for an answer.
        QCOMPARE(link.preview(), 7);
        link.setProgram(2);
        QVERIFY(peer.waitFor("PGM:INPUT2;"));

        // The switcher goes away: no buses, and a new try 3 s later.
        peer.link->disconnectFromHost();
        QTRY_VERIFY(!link.connected());
        // A lost connection makes the bus unknown, -1, which is distinct from 0 for an answer
        // without a usable input.
        QCOMPARE(link.program(), -1);
        QVERIFY(!link.status().isEmpty());
        // The limit of 6 s leaves room for the 3 s pause before the new try.
        QTRY_COMPARE_WITH_TIMEOUT(peer.connections, 2, 6000);
        QTRY_VERIFY(link.connected());
        QVERIFY(link.status().isEmpty());
    }

    // A switcher that never asks for the password is polled anyway.
    void rolandWithoutPrompt()
    {
        SwitcherPeer peer;
        TextSwitcher link;
        link.setTarget(0, QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("pw"));
        // Polling starts only after a wait for the prompt, hence the longer limit here. The
        // password is never sent unasked.
        QVERIFY(peer.waitFor("QPGM;", 4000));
        QVERIFY(!peer.received.contains("pw"));
    }

    // Each row gives raw answers, the values of both buses after them, the status text and the
    // signals in order. -1 stands for a bus no answer has set.
    void answers_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("preview");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("roland preview without input")
            << 0 << QByteArray("PST:;") << -1 << 0 << "" << QStringList{"pv 0"};
        QTest::newRow("roland input not a number")
            << 0 << QByteArray("PST:INPUTx;") << -1 << 0 << "" << QStringList{"pv 0"};
        // Two input fields in one answer give one signal with the last value, pg 4, and none for
        // input 2.
        QTest::newRow("roland last input field wins")
            << 0 << QByteArray("PGM:INPUT2,INPUT4;PST:INPUT3;") << 4 << 3 << "" << QStringList{"pg 4", "pv 3"};
        QTest::newRow("roland error") << 0 << QByteArray("ERR:0;") << -1 << -1 << "ERR:0" << QStringList{};
        QTest::newRow("roland other answers") << 0 << QByteArray("ACK;VER:1;") << -1 << -1 << "" << QStringList{};
        // The literal is split after \x02 because the A that follows is a hex digit and would be
        // read as part of the escape.
        QTest::newRow("panasonic source outside 1-8") << 1
                                                      << QByteArray("\x02"
                                                                    "ABSC:01:12\x03")
                                                      << 0 << -1 << "" << QStringList{"pg 0"};
        // ABUS and ABSC are read alike: bus 02 is preview and bus 01 is programme. The signals
        // come in the order of the answers, so preview is first.
        QTest::newRow("panasonic buses") << 1
                                         << QByteArray("\x02"
                                                       "ABUS:02:06\x03\x02"
                                                       "ABSC:01:01\x03")
                                         << 1 << 6 << "" << QStringList{"pv 6", "pg 1"};
        QTest::newRow("panasonic bus 3") << 1
                                         << QByteArray("\x02"
                                                       "ABSC:03:02\x03")
                                         << -1 << -1 << "" << QStringList{};
        // An answer without a source part is dropped whole; it does not set the bus to 0.
        QTest::newRow("panasonic two parts") << 1
                                             << QByteArray("\x02"
                                                           "ABSC:01\x03")
                                             << -1 << -1 << "" << QStringList{};
        // The 0x06 before the name is skipped, and the status joins name and code with a space.
        QTest::newRow("panasonic error") << 1
                                         << QByteArray("\x02\x06"
                                                       "EROR:02\x03")
                                         << -1 << -1 << "EROR 02" << QStringList{};
        // With no code the joining space remains, so the expected status ends in one.
        QTest::newRow("panasonic bare error") << 1
                                              << QByteArray("\x02"
                                                            "EROR\x03")
                                              << -1 << -1 << "EROR " << QStringList{};
    }
    void answers()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, answers);
        QFETCH(int, program);
        QFETCH(int, preview);
        QFETCH(QString, status);
        QFETCH(QStringList, emitted);
        SwitcherPeer peer;
        TextSwitcher link;
        // Both signals go into one list so that their order across the two buses is checked as
        // well.
        QStringList seen;
        connect(&link, &TextSwitcher::programChanged, this, [&seen](int i) { seen << QStringLiteral("pg %1").arg(i); });
        connect(&link, &TextSwitcher::previewChanged, this, [&seen](int i) { seen << QStringLiteral("pv %1").arg(i); });
        link.setTarget(model, QStringLiteral("127.0.0.1"), peer.port(), QString());
        QVERIFY(peer.waitForLink());
        QTRY_VERIFY(link.connected());
        peer.say(answers);
        // Answers are handled in order, so once the marker's signal arrives all earlier ones are
        // in the list. Roland rows are marked on programme and Panasonic rows on preview; an
        // unchanged value emits nothing, so a row must not itself leave that bus at 8.
        peer.say(model == 0 ? "PGM:INPUT8;"
                            : "\x02"
                              "ABSC:02:08\x03"); // a marker that ends the answers
        QTRY_VERIFY(seen.contains(model == 0 ? "pg 8" : "pv 8"));
        seen.removeLast();
        QCOMPARE(seen, emitted);
        // Only the bus without the marker still holds the row's value; the other is at 8 by now,
        // and its earlier value is checked through the emitted list.
        QCOMPARE(model == 0 ? link.preview() : link.program(), model == 0 ? preview : program);
        QCOMPARE(model == 0 ? link.program() : link.preview(), 8);
        // The marker is a good answer that came after the error, so this also shows that a good
        // answer does not clear the status.
        QCOMPARE(link.status(), status);
        QVERIFY(link.connected()); // errors leave the connection up
    }

    void panasonicCommands()
    {
        SwitcherPeer peer;
        TextSwitcher link;
        link.setTarget(1, QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("ignored"));
        QVERIFY(peer.waitFor("\x02QBSC:01\x03\x02QBSC:02\x03"));
        // The first bytes are already a poll, so the password given above is not written for this
        // model.
        QVERIFY(peer.received.startsWith("\x02QBSC:01\x03"));
        link.setProgram(3);
        QVERIFY(peer.waitFor("\x02SBUS:01:03\x03"));
        // Sources are padded to two digits but not cut or limited: 3 is sent as 03 and 123 as it
        // is, although an answer outside 1-8 is read as 0.
        link.setProgram(123);
        QVERIFY(peer.waitFor("\x02SBUS:01:123\x03"));
        link.setPreview(5);
        QVERIFY(peer.waitFor("\x02SBUS:02:05\x03"));
        QCOMPARE(link.program(), 123);
    }

    void targets()
    {
        SwitcherPeer peer;
        TextSwitcher link;
        QSignalSpy state(&link, &TextSwitcher::stateChanged);
        link.setTarget(0, QStringLiteral("127.0.0.1"), peer.port(), QString());
        QVERIFY(peer.waitForLink());
        QTRY_VERIFY(link.connected());
        const int changes = int(state.size());
        // Setting the same target again must not drop a working connection or emit a signal.
        link.setTarget(0, QStringLiteral("127.0.0.1"), peer.port(), QString());
        QCOMPARE(state.size(), changes);
        QVERIFY(link.connected());
        // A new password alone counts as a new target: the link drops at once and connects again.
        link.setTarget(0, QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("new"));
        QVERIFY(!link.connected());
        QTRY_COMPARE(peer.connections, 2);
        QTRY_VERIFY(link.connected());

        // Off: nothing is sent, though the bus takes the value.
        link.setTarget(0, QString(), peer.port(), QString());
        // An empty host switches the link off, and connected() is false as soon as setTarget()
        // returns.
        QVERIFY(!link.connected());
        link.setProgram(4);
        QCOMPARE(link.program(), 4);

        // Nobody listening: the socket's error text.
        const int port = testsupport::freeTcpPort();
        QVERIFY(port > 0);
        link.setTarget(1, QStringLiteral("127.0.0.1"), port, QString());
        QTRY_VERIFY(!link.status().isEmpty());
        QVERIFY(!link.connected());
    }
};

QTEST_GUILESS_MAIN(TstTextSwitcher)
#include "tst_textswitcher.moc"
