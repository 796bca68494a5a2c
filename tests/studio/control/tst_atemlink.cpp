// The switcher link against a switcher on a free port of 127.0.0.1 that
// answers the hello, sends its state in reliable packets and reads the cuts.
#include "studio/control/atemlink.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace {

// The two bytes differ, so an id written in the wrong byte order would show in the comparisons.
constexpr quint16 kSwitcherId = 0x8123;

// One command block: a 16-bit length, high byte first, two zero bytes, a name of four letters and
// the body. The length counts the 8 bytes of the header too, so a body of 4 gives 12.
QByteArray block(const char *name, const QByteArray &body)
{
    QByteArray b(4, '\0');
    const int length = 8 + int(body.size());
    b[0] = char(length >> 8);
    b[1] = char(length);
    return b + QByteArray(name, 4) + body;
}

// The body that names a source: the M/E counted from 0, a zero byte, then the source number with
// the high byte first. Source 1000 on the first M/E is 00 00 03 e8.
QByteArray source(const char *name, int me, int number)
{
    QByteArray body(4, '\0');
    body[0] = char(me);
    body[2] = char(number >> 8);
    body[3] = char(number);
    return block(name, body);
}

// The first byte shares its bits: the flags are in the upper five, and the lower three are the top
// of an 11-bit length that includes the 12-byte header. With flag 0x08 and a payload of 12 the
// packet starts 08 18. The packet's own id is in bytes 10 and 11.
QByteArray packet(quint8 flags, quint16 remoteId, const QByteArray &payload = {}, quint16 connection = kSwitcherId)
{
    QByteArray p(12, '\0');
    const int length = 12 + int(payload.size());
    p[0] = char(flags | ((length >> 8) & 0x07));
    p[1] = char(length);
    p[2] = char(connection >> 8);
    p[3] = char(connection);
    p[10] = char(remoteId >> 8);
    p[11] = char(remoteId);
    return p + payload;
}

// The acknowledged id goes into bytes 4 and 5, not where a packet carries its own id. Tests
// compare the whole header, so the link must leave the other fields zero.
QByteArray ack(quint16 id, quint16 connection = kSwitcherId)
{
    QByteArray a(12, '\0');
    a[0] = char(0x80);
    a[1] = 12;
    a[2] = char(connection >> 8);
    a[3] = char(connection);
    a[4] = char(id >> 8);
    a[5] = char(id);
    return a;
}

// The switcher: bound where the link sends, answering from there.
struct Switcher
{
    QUdpSocket socket;
    QHostAddress linkAddress;
    quint16 linkPort = 0;

    bool bind() { return socket.bind(QHostAddress::LocalHost, 0); }
    quint16 port() const { return socket.localPort(); }
    // Returns one datagram, or an empty array after the wait. It also notes the sender, so send()
    // has a target only once a datagram has been read here. It runs no event loop: the first hello
    // is found because connectTo() sends it at once.
    QByteArray next(int waitMs = 3000)
    {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(waitMs))
            return {};
        const QNetworkDatagram d = socket.receiveDatagram();
        linkAddress = d.senderAddress();
        linkPort = quint16(d.senderPort());
        return d.data();
    }
    void send(const QByteArray &d) { socket.writeDatagram(d, linkAddress, linkPort); }
    // Runs the link's events until its answer comes.
    QByteArray answer()
    {
        // The link lives in this same thread and reads its socket only while events are processed,
        // so a plain blocking wait would get no answer. The 300 rounds of up to 5 + 5 ms give it
        // about 3 s.
        for (int i = 0; i < 300 && !socket.hasPendingDatagrams(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            socket.waitForReadyRead(5);
        }
        return socket.hasPendingDatagrams() ? next() : QByteArray();
    }
};

} // namespace

class TstAtemLink : public QObject
{
    Q_OBJECT
private slots:
    void helloStateAndCuts()
    {
        Switcher sw;
        QVERIFY(sw.bind());
        AtemLink link;
        QSignalSpy state(&link, &AtemLink::stateChanged);
        QSignalSpy program(&link, &AtemLink::programChanged);
        QSignalSpy preview(&link, &AtemLink::previewChanged);
        link.connectTo(QStringLiteral("127.0.0.1"), sw.port());
        // Read like packet(): flag 0x10 and a length of 0x14, 20 bytes. The connection field holds
        // 53ab, as the switcher has not given its own id yet.
        QCOMPARE(sw.next().toHex(), QByteArray("101453ab00000000003a00000100000000000000"));
        link.connectTo(QStringLiteral("127.0.0.1"), sw.port()); // the same address: no second hello
        QVERIFY(!sw.socket.waitForReadyRead(200));

        // The hello answer carries the switcher's connection id, which the
        // link uses from then on.
        sw.send(packet(0x10, 0x0005));
        QCOMPARE(sw.answer().toHex(), ack(0x0005).toHex());
        QVERIFY(link.connected());
        QCOMPARE(state.size(), 1);

        // The explicit 23 keeps the bytes after the zero, 18 + 1 + 4, which a plain C string would
        // lose. The name has to end at the zero, and the unknown "Warn" block has to be stepped
        // over.
        sw.send(packet(0x08, 0x0006,
                       block("_pin", QByteArray("Studio Switcher 4K\0junk", 23)) + block("Warn", "abcd")
                           + source("PrgI", 0, 3) + source("PrvI", 0, 4)));
        QCOMPARE(sw.answer().toHex(), ack(0x0006).toHex());
        QCOMPARE(link.productName(), QStringLiteral("Studio Switcher 4K"));
        QCOMPARE(link.program(), 3);
        QCOMPARE(link.preview(), 4);
        QCOMPARE(program.size(), 1);
        QCOMPARE(program.at(0).at(0).toInt(), 3);
        QCOMPARE(preview.size(), 1);
        QCOMPARE(state.size(), 2); // once for the whole packet

        // Someone else on the network: not read, not answered.
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        // This packet has the next id in order and the right connection id, and comes from the
        // same host. Only the sender's port tells it apart.
        stranger.writeDatagram(packet(0x08, 0x0007, source("PrgI", 0, 9)), sw.linkAddress, sw.linkPort);
        QTest::qWait(100);
        QCOMPARE(link.program(), 3);
        QVERIFY(!stranger.hasPendingDatagrams());
        QVERIFY(!sw.socket.hasPendingDatagrams());

        link.setProgram(7);
        // The link numbers its own packets from 1, apart from the ids it receives, and puts the
        // switcher's connection id in them.
        QCOMPARE(sw.answer().toHex(), (packet(0x08, 0x0001, block("CPgI", QByteArray::fromHex("00000007")))).toHex());
        link.setPreview(300);
        QCOMPARE(sw.answer().toHex(), (packet(0x08, 0x0002, block("CPvI", QByteArray::fromHex("0000012c")))).toHex());
        QCOMPARE(link.program(), 3); // until the switcher says so

        // An empty address ends the connection and forgets the sources, and a cut asked for after
        // that is not sent.
        link.connectTo(QString());
        QVERIFY(!link.connected());
        QCOMPARE(link.program(), -1);
        link.setProgram(2);
        QVERIFY(!sw.socket.waitForReadyRead(200));
    }

    // Ids count modulo 0x8000; a gap or a repeat is answered with the last
    // in-order id and not read.
    void packetOrder()
    {
        Switcher sw;
        QVERIFY(sw.bind());
        AtemLink link;
        QSignalSpy program(&link, &AtemLink::programChanged);
        link.connectTo(QStringLiteral("127.0.0.1"), sw.port());
        QVERIFY(!sw.next().isEmpty());
        // The first packet sets where the count starts. From 0x7FFE two more packets are enough to
        // pass 0x7FFF and reach 0.
        sw.send(packet(0x10, 0x7FFE));
        QCOMPARE(sw.answer().toHex(), ack(0x7FFE).toHex());
        sw.send(packet(0x08, 0x7FFF, source("PrgI", 0, 1)));
        QCOMPARE(sw.answer().toHex(), ack(0x7FFF).toHex());
        sw.send(packet(0x08, 0x0000, source("PrgI", 0, 2)));
        QCOMPARE(sw.answer().toHex(), ack(0x0000).toHex());
        sw.send(packet(0x08, 0x0002, source("PrgI", 0, 5))); // 1 is missing
        QCOMPARE(sw.answer().toHex(), ack(0x0000).toHex());
        sw.send(packet(0x08, 0x0000, source("PrgI", 0, 6))); // a repeat
        QCOMPARE(sw.answer().toHex(), ack(0x0000).toHex());
        QCOMPARE(link.program(), 2);
        // Only sources 1 and 2 were read; the 5 after the gap and the 6 in the repeat raised no
        // signal.
        QCOMPARE(program.size(), 2);

        // The link's own ids wrap the same way: 0x7FFF commands later, 0.
        for (int i = 1; i <= 0x7FFF; ++i)
            link.setPreview(1);
        // Empties the socket until 200 ms pass in silence, so that the next datagram read is the
        // command after the wrap. Commands lost from a full buffer do no harm, as they are not
        // counted.
        while (sw.socket.waitForReadyRead(200))
            while (sw.socket.hasPendingDatagrams())
                sw.next();
        link.setPreview(2);
        const QByteArray wrapped = sw.answer();
        QCOMPARE(wrapped.mid(10, 2).toHex(), QByteArray("0000"));
        QCOMPARE(wrapped.mid(12).toHex(), block("CPvI", QByteArray::fromHex("00000002")).toHex());
    }

    // Five seconds without a packet: one state change with no sources, and
    // hellos again until the switcher answers.
    void silence()
    {
        Switcher sw;
        QVERIFY(sw.bind());
        AtemLink link;
        link.connectTo(QStringLiteral("127.0.0.1"), sw.port());
        QVERIFY(!sw.next().isEmpty());
        // A state packet is enough to connect; no answer to the hello has to come first.
        sw.send(packet(0x08, 0x0010, source("PrgI", 0, 2) + source("PrvI", 0, 3)));
        QCOMPARE(sw.answer().toHex(), ack(0x0010).toHex());
        // Made after connecting, so it counts only the change caused by the silence.
        QSignalSpy state(&link, &AtemLink::stateChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!link.connected(), 9000);
        QCOMPARE(state.size(), 1);
        QCOMPARE(link.program(), -1);
        QCOMPARE(link.preview(), -1);
        QCOMPARE(sw.answer().toHex(), QByteArray("101453ab00000000003a00000100000000000000"));
    }

    // These payloads go straight into handlePacket(), with no socket. A source of -1 is one the
    // link has not been told.
    void commandBlocks_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("preview");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("stateChanges"); // besides the one for connecting
        QTest::newRow("M/E 2 is not read") << source("PrgI", 1, 4) + source("PrvI", 1, 5) << -1 << -1 << "" << 0;
        QTest::newRow("name without zero") << block("_pin", "Mini") << -1 << -1 << "Mini" << 1;
        QTest::newRow("short body") << block("PrgI", QByteArray(3, '\0')) << -1 << -1 << "" << 0;
        // A length of 7 is less than the block's own 8-byte header, so no next block can be found
        // from it. What came before stays read, and the source after it is not reached.
        QTest::newRow("length 7 ends the walk")
            << source("PrgI", 0, 2) + QByteArray::fromHex("000700005072764900") + source("PrvI", 0, 3) << 2 << -1 << ""
            << 1;
        // The block claims 0x40 = 64 bytes where only 8 are left. It is not read, but the preview
        // source before it still counts.
        QTest::newRow("block past the end")
            << source("PrvI", 0, 6) + QByteArray::fromHex("00400000") + "PrgI" << -1 << 6 << "" << 1;
        QTest::newRow("others skipped") << block("Time", "12345678") + source("PrvI", 0, 1000) << -1 << 1000 << "" << 1;
    }
    void commandBlocks()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, program);
        QFETCH(int, preview);
        QFETCH(QString, product);
        QFETCH(int, stateChanges);
        AtemLink link;
        QSignalSpy state(&link, &AtemLink::stateChanged);
        link.handlePacket(packet(0x08, 0x0042, payload));
        QVERIFY(link.connected());
        QCOMPARE(link.program(), program);
        QCOMPARE(link.preview(), preview);
        QCOMPARE(link.productName(), product);
        QCOMPARE(state.size(), 1 + stateChanges);
    }

    void repeatsAndShortPackets()
    {
        AtemLink link;
        QSignalSpy state(&link, &AtemLink::stateChanged);
        QSignalSpy program(&link, &AtemLink::programChanged);
        // One byte short of a header, the packet is ignored altogether and does not even connect.
        link.handlePacket(packet(0x08, 1, source("PrgI", 0, 2)).left(11)); // under a header
        QVERIFY(!link.connected());
        link.handlePacket(packet(0x08, 1, source("PrgI", 0, 2) + block("_pin", "A")));
        link.handlePacket(packet(0x08, 2, source("PrgI", 0, 2) + block("_pin", "A")));
        link.handlePacket(packet(0x08, 3, source("PrgI", 0, 2)));
        // The same source came three times and was signalled once. A product name is signalled
        // each time it arrives, even when it has not changed.
        QCOMPARE(program.size(), 1);
        QCOMPARE(state.size(), 3); // connected, then each "_pin"
        // The length field counts: bytes past it are not read.
        QByteArray cut = packet(0x08, 4, source("PrgI", 0, 8));
        // The header now says 12, a bare header, though 24 bytes are there. Source 8 lies past
        // that length, so the program stays at 2.
        cut[1] = char(12);
        link.handlePacket(cut);
        QCOMPARE(link.program(), 2);
    }
};

QTEST_GUILESS_MAIN(TstAtemLink)
#include "tst_atemlink.moc"
