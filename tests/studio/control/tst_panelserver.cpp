// The panel server with real TCP and UDP clients on 127.0.0.1: tally,
// RossTalk, Raw Panel and the command port with OSC.
#include "studio/control/panelserver.h"
#include "tests/support/freeport.h"
#include "tests/support/silentholders.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <cstring>

namespace {

// What the server emitted, one text per signal, in order.
struct Recorder
{
    QStringList events;
    explicit Recorder(PanelServer *server)
    {
        QObject::connect(server, &PanelServer::control, [this](const QString &id, int value) {
            events.append(QStringLiteral("control %1 %2").arg(id).arg(value));
        });
        QObject::connect(server, &PanelServer::command, [this](const QString &kind, const QString &text, int value) {
            events.append(QStringLiteral("command %1 [%2] %3").arg(kind, text).arg(value));
        });
        QObject::connect(server, &PanelServer::heard, [this](const QString &line) { events.append("heard " + line); });
    }
    QStringList take() { return std::exchange(events, {}); }
    // Runs the events until count events are in.
    QStringList wait(int count)
    {
        for (int i = 0; i < 400 && events.size() < count; ++i)
            QTest::qWait(5);
        return take();
    }
};

int freePort()
{
    return testsupport::freeTcpAndUdpPort();
}

QByteArray oscString(const QByteArray &s)
{
    QByteArray b = s + '\0';
    while (b.size() % 4)
        b += '\0';
    return b;
}

QByteArray oscInt(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(quint32(v) >> (24 - 8 * i));
    return b;
}

QByteArray oscFloat(float f)
{
    qint32 v;
    std::memcpy(&v, &f, 4);
    return oscInt(v);
}

QByteArray tsl31(int address, int control)
{
    return QByteArray(1, char(0x80 + address)) + char(control) + QByteArray(16, ' ');
}

// A TSL 5.0 packet of display messages (index, control), little-endian.
QByteArray tsl50(const QList<std::pair<int, int>> &messages)
{
    QByteArray body = QByteArray::fromHex("00000000"); // version, flags, screen
    for (const auto &[index, control] : messages) {
        const QByteArray text("Cam");
        body += char(index & 0xff);
        body += char(index >> 8);
        body += char(control & 0xff);
        body += char(control >> 8);
        body += char(text.size());
        body += char(0);
        body += text;
    }
    QByteArray p(2, '\0');
    p[0] = char(body.size() & 0xff);
    p[1] = char(body.size() >> 8);
    return p + body;
}

QTcpSocket *connectTo(int port, QObject *parent)
{
    auto *s = new QTcpSocket(parent);
    s->connectToHost(QHostAddress::LocalHost, quint16(port));
    return s->waitForConnected(3000) ? s : nullptr;
}

QByteArray readFrom(QTcpSocket *s, int bytes)
{
    QByteArray out;
    for (int i = 0; i < 400 && out.size() < bytes; ++i) {
        QTest::qWait(5);
        out += s->readAll();
    }
    return out;
}

} // namespace

class TstPanelServer : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        QCOMPARE(PanelServer::defaultPort(PanelServer::Tsl), 8900);
        QCOMPARE(PanelServer::defaultPort(PanelServer::RossTalk), 7788);
        QCOMPARE(PanelServer::defaultPort(PanelServer::RawPanel), 9923);
        QCOMPARE(PanelServer::defaultPort(PanelServer::Commands), 8722);
        QCOMPARE(PanelServer::defaultPort(4), 0);
        QCOMPARE(PanelServer::defaultPort(-1), 0);
    }

    void rawPanelLines_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("events");
        const QString h = QStringLiteral("heard SKAARHOJ: ");
        QTest::newRow("abs half") << QByteArray("HWC#12=Abs:500")
                                  << QStringList{h + "HWC#12=Abs:500", "control skaarhoj:12 63"};
        QTest::newRow("abs full") << QByteArray("HWC#12=Abs:1000")
                                  << QStringList{h + "HWC#12=Abs:1000", "control skaarhoj:12 127"};
        QTest::newRow("abs over") << QByteArray("HWC#12=Abs:2000")
                                  << QStringList{h + "HWC#12=Abs:2000", "control skaarhoj:12 127"};
        QTest::newRow("abs negative") << QByteArray("HWC#12=Abs:-5")
                                      << QStringList{h + "HWC#12=Abs:-5", "control skaarhoj:12 0"};
        QTest::newRow("abs huge") << QByteArray("HWC#12=Abs:99999999999999999999")
                                  << QStringList{h + "HWC#12=Abs:99999999999999999999", "control skaarhoj:12 0"};
        QTest::newRow("enc down") << QByteArray(
            "HWC#3=Enc:-2") << QStringList{h + "HWC#3=Enc:-2", "control skaarhoj:3- 127", "control skaarhoj:3- 0"};
        QTest::newRow("enc zero") << QByteArray("HWC#3=Enc:0")
                                  << QStringList{h + "HWC#3=Enc:0", "control skaarhoj:3+ 127", "control skaarhoj:3+ 0"};
        QTest::newRow("enc text") << QByteArray("HWC#3=Enc:x")
                                  << QStringList{h + "HWC#3=Enc:x", "control skaarhoj:3+ 127", "control skaarhoj:3+ 0"};
        QTest::newRow("down up") << QByteArray("HWC#7=Down\nHWC#7=Up")
                                 << QStringList{h + "HWC#7=Down", "control skaarhoj:7 127", h + "HWC#7=Up",
                                                "control skaarhoj:7 0"};
        QTest::newRow("press") << QByteArray("HWC#7=Press")
                               << QStringList{h + "HWC#7=Press", "control skaarhoj:7 127", "control skaarhoj:7 0"};
        QTest::newRow("value texts are case-sensitive") << QByteArray("HWC#4=down") << QStringList{h + "HWC#4=down"};
        QTest::newRow("no equals") << QByteArray("HWC#4") << QStringList{};
        QTest::newRow("serial and others") << QByteArray("_serial=123\nPING\nhwc#1=Down") << QStringList{};
    }
    void rawPanelLines()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, events);
        PanelServer server;
        Recorder rec(&server);
        server.feed(PanelServer::RawPanel, lines);
        QCOMPARE(rec.take(), events);
    }

    void rawPanelConnection()
    {
        PanelServer server;
        Recorder rec(&server);
        QSignalSpy clients(&server, &PanelServer::clientsChanged);
        const int port = freePort();
        QCOMPARE(server.listen(PanelServer::RawPanel, true, port), QString());
        QVERIFY(server.isListening(PanelServer::RawPanel));
        QTcpSocket *panel = connectTo(port, this);
        QVERIFY(panel);
        QCOMPARE(readFrom(panel, 5), QByteArray("list\n"));
        // It is a client once it has said something.
        QCOMPARE(rec.take(), QStringList{});
        QVERIFY(server.clients(PanelServer::RawPanel).isEmpty());
        panel->write("ping\r\n_model=PTZ Pro\nPING\n");
        QCOMPARE(readFrom(panel, 4), QByteArray("ack\n"));
        QCOMPARE(rec.take().value(0), QStringLiteral("heard 127.0.0.1 connected")); // without "::ffff:"
        QTRY_COMPARE(server.clients(PanelServer::RawPanel), QStringList{"SKAARHOJ PTZ Pro"});
        panel->write("HWC#2=");
        panel->write("Press\n");
        QCOMPARE(rec.wait(3),
                 (QStringList{"heard SKAARHOJ: HWC#2=Press", "control skaarhoj:2 127", "control skaarhoj:2 0"}));

        // The same port again keeps the panel; another one drops it.
        const int changes = int(clients.size());
        QCOMPARE(server.listen(PanelServer::RawPanel, true, port), QString());
        QCOMPARE(server.clients(PanelServer::RawPanel).size(), 1);
        QCOMPARE(clients.size(), changes);
        const int other = freePort();
        QCOMPARE(server.listen(PanelServer::RawPanel, true, other), QString());
        QVERIFY(server.clients(PanelServer::RawPanel).isEmpty());
        QVERIFY(clients.size() > changes);
        QCOMPARE(server.port(PanelServer::RawPanel), other);
        QTRY_COMPARE(panel->state(), QAbstractSocket::UnconnectedState);

        QCOMPARE(server.listen(PanelServer::RawPanel, false, other), QString());
        QVERIFY(!server.isListening(PanelServer::RawPanel));
        QCOMPARE(server.port(PanelServer::RawPanel), 0);
    }

    void portInUse()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::Any, 0));
        PanelServer server;
        QVERIFY(!server.listen(PanelServer::RossTalk, true, taken.serverPort()).isEmpty());
        QVERIFY(!server.isListening(PanelServer::RossTalk));
        QCOMPARE(server.port(PanelServer::RossTalk), 0);
    }

    // TCP lines: CR LF, lone CR and LF end a line, empty lines are skipped,
    // and a line may come in pieces.
    void rossTalkAndCommandLines()
    {
        PanelServer server;
        Recorder rec(&server);
        const int ross = freePort();
        QCOMPARE(server.listen(PanelServer::RossTalk, true, ross), QString());
        const int commands = freePort();
        QCOMPARE(server.listen(PanelServer::Commands, true, commands), QString());
        QTcpSocket *r = connectTo(ross, this);
        QVERIFY(r);
        r->write("gpi   1\r\n\r\nCUE 2\rnext");
        r->write(" page\n");
        QCOMPARE(rec.wait(10),
                 (QStringList{"heard 127.0.0.1 connected", "heard RossTalk: gpi   1", "control ross:GPI 1 127",
                              "control ross:GPI 1 0", "heard RossTalk: CUE 2", "control ross:CUE 2 127",
                              "control ross:CUE 2 0", "heard RossTalk: next page", "control ross:NEXT PAGE 127",
                              "control ross:NEXT PAGE 0"}));
        QCOMPARE(readFrom(r, 1), QByteArray()); // nothing written back

        QTcpSocket *c = connectTo(commands, this);
        QVERIFY(c);
        c->write("  fader.master 100  \n/not osc over tcp\n");
        QCOMPARE(rec.wait(5),
                 (QStringList{"heard 127.0.0.1 connected", "heard fader.master 100",
                              "command text [fader.master 100] -1", "heard /not osc over tcp",
                              "command text [/not osc over tcp] -1"}));

        QUdpSocket udp;
        udp.writeDatagram("cut\nauto\n", QHostAddress::LocalHost, quint16(commands));
        QCOMPARE(rec.wait(4),
                 (QStringList{"heard cut", "command text [cut] -1", "heard auto", "command text [auto] -1"}));

        // A closed connection leaves the list.
        QSignalSpy clients(&server, &PanelServer::clientsChanged);
        c->disconnectFromHost();
        QTRY_VERIFY(server.clients(PanelServer::Commands).isEmpty());
        QCOMPARE(clients.size(), 1);
    }

    void osc_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("events");
        const QByteArray a = oscString("/scene/2");
        QTest::newRow("no type tags") << a << QStringList{"heard OSC /scene/2", "command osc [/scene/2] -1"};
        QTest::newRow("int 1") << a + oscString(",i") + oscInt(1)
                               << QStringList{"heard OSC /scene/2 127", "command osc [/scene/2] 127"};
        QTest::newRow("int 300") << a + oscString(",i") + oscInt(300)
                                 << QStringList{"heard OSC /scene/2 127", "command osc [/scene/2] 127"};
        QTest::newRow("int 0") << a + oscString(",i") + oscInt(0)
                               << QStringList{"heard OSC /scene/2 0", "command osc [/scene/2] 0"};
        QTest::newRow("int 50") << a + oscString(",ii") + oscInt(50) + oscInt(9)
                                << QStringList{"heard OSC /scene/2 50", "command osc [/scene/2] 50"};
        QTest::newRow("float 0.5") << a + oscString(",f") + oscFloat(0.5f)
                                   << QStringList{"heard OSC /scene/2 64", "command osc [/scene/2] 64"};
        QTest::newRow("float 2.0") << a + oscString(",f") + oscFloat(2.0f)
                                   << QStringList{"heard OSC /scene/2 2", "command osc [/scene/2] 2"};
        QTest::newRow("float -0.3") << a + oscString(",f") + oscFloat(-0.3f)
                                    << QStringList{"heard OSC /scene/2 0", "command osc [/scene/2] 0"};
        QTest::newRow("lone T") << a + oscString(",T")
                                << QStringList{"heard OSC /scene/2 127", "command osc [/scene/2] 127"};
        QTest::newRow("lone F") << a + oscString(",F")
                                << QStringList{"heard OSC /scene/2 0", "command osc [/scene/2] 0"};
        QTest::newRow("string argument") << a + oscString(",s") + oscString("x")
                                         << QStringList{"heard OSC /scene/2", "command osc [/scene/2] -1"};
        QTest::newRow("int without its bytes")
            << a + oscString(",i") << QStringList{"heard OSC /scene/2", "command osc [/scene/2] -1"};
        QTest::newRow("tags without end")
            << a + QByteArray(",T") << QStringList{"heard OSC /scene/2 127", "command osc [/scene/2] 127"};
        QTest::newRow("no zero byte") << QByteArray("/scene/2") << QStringList{};
    }
    void osc()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, events);
        PanelServer server;
        Recorder rec(&server);
        server.feed(PanelServer::Commands, datagram);
        QCOMPARE(rec.take(), events);
    }

    void oscOverUdp()
    {
        PanelServer server;
        Recorder rec(&server);
        const int port = freePort();
        QCOMPARE(server.listen(PanelServer::Commands, true, port), QString());
        QUdpSocket udp;
        udp.writeDatagram(oscString("/cut") + oscString(",i") + oscInt(1), QHostAddress::LocalHost, quint16(port));
        QCOMPARE(rec.wait(2), (QStringList{"heard OSC /cut 127", "command osc [/cut] 127"}));
    }

    void tally_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("events");
        const QStringList on3 = {"heard TSL: 3 on Program", "control tsl:program:3 127", "control tsl:program:3 0"};
        const QStringList pv5 = {"heard TSL: 5 on Preview", "control tsl:preview:5 127", "control tsl:preview:5 0"};
        QTest::newRow("3.1 address 0x83") << QList<QByteArray>{tsl31(3, 0x31)} << on3;
        QTest::newRow("3.1 two messages") << QList<QByteArray>{tsl31(3, 0x01) + tsl31(5, 0x02)} << on3 + pv5;
        QTest::newRow("3.1 one-byte rest ignored")
            << QList<QByteArray>{tsl31(3, 0x01) + tsl31(5, 0x02) + "\x86"} << on3 + pv5;
        QTest::newRow("3.1 short last slice")
            << QList<QByteArray>{tsl31(3, 0x01) + QByteArray::fromHex("8502")} << on3 + pv5;
        QTest::newRow("same state twice") << QList<QByteArray>{tsl31(3, 0x01), tsl31(3, 0x01)} << on3;
        QTest::newRow("off and on again")
            << QList<QByteArray>{tsl31(3, 0x01), tsl31(3, 0x00), tsl31(3, 0x01)} << on3 + on3;
        QTest::newRow("both at once") << QList<QByteArray>{tsl31(3, 0x03)}
                                      << on3
                + QStringList{"heard TSL: 3 on Preview", "control tsl:preview:3 127", "control tsl:preview:3 0"};
        QTest::newRow("5.0 red and green lamps")
            << QList<QByteArray>{tsl50({{3, 0x0009}})}
            << on3 + QStringList{"heard TSL: 3 on Preview", "control tsl:preview:3 127", "control tsl:preview:3 0"};
        QTest::newRow("5.0 amber alone") << QList<QByteArray>{tsl50({{3, 0x0003}})} << QStringList{};
        QTest::newRow("5.0 skipped messages")
            << QList<QByteArray>{tsl50({{0xFFFF, 0x0001}, {3, 0x8001}, {5, 0x0020}})} << pv5;
        QTest::newRow("5.0 wrapped") << QList<QByteArray>{QByteArray::fromHex("fe02")
                                                          + tsl50({{0x00FE, 0x0010}}).replace("\xfe", "\xfe\xfe")}
                                     << QStringList{"heard TSL: 254 on Program", "control tsl:program:254 127",
                                                    "control tsl:program:254 0"};
        // A byte count that ends before the message: the message is not read.
        QTest::newRow("5.0 byte count limits")
            << QList<QByteArray>{QByteArray::fromHex("0400") + tsl50({{3, 0x0001}}).mid(2)} << QStringList{};
    }
    void tally()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, events);
        PanelServer server;
        Recorder rec(&server);
        for (const QByteArray &r : reads)
            server.feed(PanelServer::Tsl, r);
        QCOMPARE(rec.take(), events);
    }

    void silentHoldersTakeNoPlace_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("answer"); // written back, or else heard; TSL: %1 the try's tally address
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("holders");
        QTest::addColumn<int>("tries");
        const QByteArray ping("ping\n");
        const QByteArray tally = QByteArray::fromHex("fe02") + tsl50({{7, 0x0001}});
        QTest::newRow("Raw Panel, 40 from 5") << int(PanelServer::RawPanel) << ping << "ack\n" << 5 << 40 << 4;
        QTest::newRow("TSL, 40 from 5") << int(PanelServer::Tsl) << tally << "heard TSL: %1 on Program" << 5 << 40 << 4;
        QTest::newRow("RossTalk, 40 from 5")
            << int(PanelServer::RossTalk) << QByteArray("CUE 2\r\n") << "heard RossTalk: CUE 2" << 5 << 40 << 4;
        QTest::newRow("command port, 40 from 5")
            << int(PanelServer::Commands) << QByteArray("cut\n") << "heard cut" << 5 << 40 << 4;
        QTest::newRow("Raw Panel, 64 from 64") << int(PanelServer::RawPanel) << ping << "ack\n" << 64 << 64 << 10;
        QTest::newRow("Raw Panel, 256 from 256") << int(PanelServer::RawPanel) << ping << "ack\n" << 256 << 256 << 10;
        QTest::newRow("command port, 64 from 64")
            << int(PanelServer::Commands) << QByteArray("cut\n") << "heard cut" << 64 << 64 << 4;
    }
    // Connections that never say a word and connect again at once when
    // closed, more of them than a kind's 32 places, from as many addresses:
    // none becomes a client, and a panel connecting again and again is
    // answered every time (nine times in ten at the least) and, once it has
    // spoken, keeps its place.
    void silentHoldersTakeNoPlace()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, message);
        QFETCH(QString, answer);
        QFETCH(int, addresses);
        QFETCH(int, holders);
        QFETCH(int, tries);
        PanelServer server;
        const int port = freePort();
        QCOMPARE(server.listen(kind, true, port), QString());
        static quint8 group = 20; // each row's holders from addresses of their own
        testsupport::SilentHolders storm(quint16(port), group, addresses, holders, true);
        group = quint8(group + 2);
        QTRY_VERIFY(storm.connections() >= holders);
        Recorder rec(&server);
        // Once it has spoken, a quiet panel keeps its place.
        QElapsedTimer since;
        since.start();
        QTcpSocket quiet;
        quiet.bind(QHostAddress(QStringLiteral("127.0.0.201")));
        quiet.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(quiet.waitForConnected(3000));
        quiet.write(message);
        QTRY_COMPARE(server.clients(kind).size(), 1);
        rec.wait(1);
        int answered = 0;
        for (int i = 0; i < tries; ++i) {
            QTcpSocket panel;
            panel.bind(QHostAddress(QStringLiteral("127.0.0.200")));
            panel.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (!panel.waitForConnected(3000))
                continue;
            // Tally is heard when it changes: each try another address.
            const int address = 10 + i;
            panel.write(kind == PanelServer::Tsl ? QByteArray::fromHex("fe02") + tsl50({{address, 0x0001}}) : message);
            const QString expected = kind == PanelServer::Tsl ? answer.arg(address) : answer;
            QByteArray back;
            // The bound only keeps a broken server from hanging the test.
            if (QTest::qWaitFor(
                    [&] {
                        back += panel.readAll();
                        return back.contains(expected.toLatin1()) || rec.events.contains(expected);
                    },
                    3000))
                ++answered;
            rec.take();
            QVERIFY(server.clients(kind).size() <= 2); // the silent have no place
            QTest::qWait(1000);                        // the holders connect again meanwhile
        }
        const int made = storm.connections();
        qInfo() << answered << "of" << tries << "answered beside" << made << "holder connections";
        QVERIFY(answered >= tries - tries / 10);
        QTest::qWait(int(std::max<qint64>(0, PanelServer::kFirstWordsMs + 1500 - since.elapsed())));
        QCOMPARE(quiet.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server.clients(kind).size(), 1);
    }

    // Both transports share one tally state, kept while the kind is off.
    void tallyOverTcpAndUdp()
    {
        PanelServer server;
        Recorder rec(&server);
        const int port = freePort();
        QCOMPARE(server.listen(PanelServer::Tsl, true, port), QString());
        QTcpSocket *sw = connectTo(port, this);
        QVERIFY(sw);
        sw->write(QByteArray::fromHex("fe02") + tsl50({{7, 0x0001}}));
        QCOMPARE(rec.wait(4),
                 (QStringList{"heard 127.0.0.1 connected", "heard TSL: 7 on Program", "control tsl:program:7 127",
                              "control tsl:program:7 0"}));
        QUdpSocket udp;
        udp.writeDatagram(tsl31(7, 0x01), QHostAddress::LocalHost, quint16(port));
        udp.writeDatagram(tsl31(8, 0x02), QHostAddress::LocalHost, quint16(port));
        QCOMPARE(rec.wait(3),
                 (QStringList{"heard TSL: 8 on Preview", "control tsl:preview:8 127", "control tsl:preview:8 0"}));
        server.stop(PanelServer::Tsl);
        server.feed(PanelServer::Tsl, tsl31(8, 0x02));
        QCOMPARE(rec.take(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TstPanelServer)
#include "tst_panelserver.moc"
