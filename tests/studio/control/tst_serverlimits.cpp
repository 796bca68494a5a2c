// Every listener of the studio under idle connections: however many, from
// however many addresses, they hold no place, and real peers are answered;
// places go to connections that have sent a request, one address holds its
// share of them and no more, and one is never given up for a newcomer.
#include "studio/audience/audiencehub.h"
#include "studio/control/nmosnode.h"
#include "studio/control/panelserver.h"
#include "studio/control/remoteserver.h"
#include "studio/newsroom/mosserver.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/memorysettings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

enum class Kind { Remote, Nmos, MosLower, MosUpper, Audience, Panel };

struct Peer
{
    Peer(quint16 port, int host)
        : Peer(port, QStringLiteral("127.0.0.%1").arg(host))
    {
    }
    Peer(quint16 port, const QString &address)
    {
        socket.bind(QHostAddress(address));
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(3000);
    }
    bool closedWithin(int ms)
    {
        return socket.state() == QAbstractSocket::UnconnectedState
            || QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    // What came back to the bytes until the marker or the time.
    QByteArray ask(const QByteArray &bytes, const QByteArray &marker)
    {
        socket.write(bytes);
        socket.flush();
        QByteArray got;
        QTest::qWaitFor(
            [&] {
                got += socket.readAll();
                return got.contains(marker);
            },
            3000);
        return got;
    }
    QTcpSocket socket;
};

// One running server of the kind, with what a real request looks like.
struct Running
{
    std::unique_ptr<RemoteServer> remote;
    std::unique_ptr<NmosNode> nmos;
    std::unique_ptr<MosServer> mos;
    testsupport::MemorySettings audienceSettings;
    std::unique_ptr<AudienceHub> audience;
    std::unique_ptr<PanelServer> panel;
    QTemporaryDir folder;
    quint16 port = 0;
    QByteArray request;
    QByteArray marker; // in every answer to it
};

quint16 freePortPair()
{
    return testsupport::freeTcpPortPair();
}

void start(Kind kind, Running *r)
{
    const QByteArray http = "HTTP/1.1 200";
    switch (kind) {
    case Kind::Remote:
        r->remote = std::make_unique<RemoteServer>();
        r->remote->listen(0);
        r->port = quint16(r->remote->port());
        r->request = "GET /manifest.json HTTP/1.1\r\nHost: x\r\n\r\n";
        r->marker = http;
        break;
    case Kind::Nmos:
        r->nmos = std::make_unique<NmosNode>();
        r->nmos->start(0, QStringLiteral("limits"), QUuid::createUuid(), r->folder.path());
        r->port = quint16(r->nmos->port());
        r->request = "GET /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: x\r\n\r\n";
        r->marker = http;
        break;
    case Kind::MosLower:
    case Kind::MosUpper: {
        r->mos = std::make_unique<MosServer>(nullptr);
        const quint16 lower = freePortPair();
        r->mos->start(QStringLiteral("limits.mos"), lower, nullptr);
        r->port = kind == Kind::MosLower ? lower : quint16(lower + 1);
        r->request = "<mos><mosID>limits.mos</mosID><ncsID>ncs</ncsID><messageID>1</messageID>"
                     "<heartbeat><time>2026-01-01T12:00:00</time></heartbeat></mos>";
        r->marker = "</heartbeat>";
        break;
    }
    case Kind::Audience:
        r->audienceSettings.values.insert(QStringLiteral("audience/pagePort"), testsupport::freeTcpPort());
        r->audience = std::make_unique<AudienceHub>(&r->audienceSettings);
        r->audience->startAudiencePage();
        r->port = r->audience->pagePort();
        r->request = "GET /state HTTP/1.1\r\nHost: x\r\n\r\n";
        r->marker = http;
        break;
    case Kind::Panel: {
        r->panel = std::make_unique<PanelServer>();
        const quint16 port = testsupport::freeTcpPort();
        r->panel->listen(PanelServer::RawPanel, true, port);
        r->port = port;
        r->request = "ping\n";
        r->marker = "ack\n";
        break;
    }
    }
    r->request = testsupport::hostNamed(r->request, r->port);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestServerLimits : public QObject
{
    Q_OBJECT
private slots:
    void idleConnectionsTakeNoPlace_data();
    void idleConnectionsTakeNoPlace();
};

void TestServerLimits::idleConnectionsTakeNoPlace_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("perPeer");
    QTest::addColumn<int>("places");
    QTest::newRow("web remote") << Kind::Remote << 64 << 192;
    QTest::newRow("NMOS node") << Kind::Nmos << 16 << 48;
    QTest::newRow("MOS lower port") << Kind::MosLower << 16 << 16;
    QTest::newRow("MOS running-order port") << Kind::MosUpper << 16 << 16;
    QTest::newRow("audience page") << Kind::Audience << 32 << 96;
    QTest::newRow("panel server") << Kind::Panel << 8 << 32;
}

void TestServerLimits::idleConnectionsTakeNoPlace()
{
    QFETCH(Kind, kind);
    QFETCH(int, perPeer);
    QFETCH(int, places);
    Running running;
    start(kind, &running);
    QVERIFY(running.port != 0);
    // More idle connections than places, one from each address, are all held.
    const int idleCount = places + 2 * perPeer;
    std::vector<std::unique_ptr<Peer>> idle;
    for (int i = 0; i < idleCount; ++i) {
        QTest::qWait(1); // taken by the server before its listen queue fills
        idle.push_back(
            std::make_unique<Peer>(running.port, QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200)));
    }
    const auto idleOpen = [&idle] {
        QTest::qWait(100);
        int open = 0;
        for (auto &peer : idle)
            open += peer->closedWithin(0) ? 0 : 1;
        return open;
    };
    QCOMPARE(idleOpen(), idleCount);
    // Real peers: one address is served up to its share, the one above it
    // is closed unanswered (where connections stay open once answered).
    std::vector<std::unique_ptr<Peer>> served;
    bool lastAnswered = false;
    for (int i = 0; i <= perPeer; ++i) {
        served.push_back(std::make_unique<Peer>(running.port, 2));
        lastAnswered = served.back()->ask(running.request, running.marker).contains(running.marker);
        QVERIFY(lastAnswered || i == perPeer);
    }
    const auto allKept = [&served](size_t count) {
        bool kept = true;
        for (size_t i = 0; i < count; ++i)
            kept = kept && !served[i]->closedWithin(0);
        return kept;
    };
    if (allKept(served.size() - 1)) {
        QVERIFY(!lastAnswered);
        QVERIFY(served.back()->closedWithin(3000));
    }
    served.pop_back();
    // Others take the rest of the places.
    for (int host = 3; int(served.size()) < places; ++host)
        for (int i = 0; i < perPeer && int(served.size()) < places; ++i) {
            served.push_back(std::make_unique<Peer>(running.port, host));
            QVERIFY(served.back()->ask(running.request, running.marker).contains(running.marker));
        }
    // A server that closes a connection once it has answered frees its place at once.
    if (allKept(served.size())) {
        Peer late(running.port, 250);
        QVERIFY(!late.ask(running.request, running.marker).contains(running.marker));
        QVERIFY(late.closedWithin(3000));
        for (auto &peer : served)
            QVERIFY(!peer->closedWithin(0));
        // A place given up is served again.
        served.pop_back();
        QTest::qWait(50);
    }
    Peer again(running.port, 251);
    QVERIFY(again.ask(running.request, running.marker).contains(running.marker));
    QCOMPARE(idleOpen(), idleCount);
}

QTEST_MAIN(TestServerLimits)
#include "tst_serverlimits.moc"
