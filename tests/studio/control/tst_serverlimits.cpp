// Every listener of the studio under idle connections: one address above its
// share and all addresses above the server's total are closed, and a real
// request from elsewhere is still answered.
#include "studio/audience/audiencehub.h"
#include "studio/control/nmosnode.h"
#include "studio/control/panelserver.h"
#include "studio/control/remoteserver.h"
#include "studio/newsroom/mosserver.h"
#include "tests/support/freeport.h"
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
    {
        socket.bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)));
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
    for (;;) {
        QTcpServer lower;
        QTcpServer upper;
        if (lower.listen(QHostAddress::Any, 0) && lower.serverPort() < 65535
            && upper.listen(QHostAddress::Any, lower.serverPort() + 1))
            return lower.serverPort();
    }
}

void start(Kind kind, Running *r)
{
    const QByteArray http = "HTTP/1.1 200";
    switch (kind) {
    case Kind::Remote:
        r->remote = std::make_unique<RemoteServer>();
        r->remote->listen(0);
        r->port = quint16(r->remote->port());
        r->request = "GET /manifest.json HTTP/1.1\r\n\r\n";
        r->marker = http;
        break;
    case Kind::Nmos:
        r->nmos = std::make_unique<NmosNode>();
        r->nmos->start(0, QStringLiteral("limits"), QUuid::createUuid(), r->folder.path());
        r->port = quint16(r->nmos->port());
        r->request = "GET /x-nmos/node/v1.3/self HTTP/1.1\r\n\r\n";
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
        r->request = "GET /state HTTP/1.1\r\n\r\n";
        r->marker = http;
        break;
    case Kind::Panel: {
        r->panel = std::make_unique<PanelServer>();
        QTcpServer probe;
        probe.listen(QHostAddress::Any, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        r->panel->listen(PanelServer::RawPanel, true, port);
        r->port = port;
        r->request = "ping\n";
        r->marker = "list\n"; // a panel is greeted once it is served
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestServerLimits : public QObject
{
    Q_OBJECT
private slots:
    void idleConnectionsPastTheCaps_data();
    void idleConnectionsPastTheCaps();
};

void TestServerLimits::idleConnectionsPastTheCaps_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("perPeer");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("makesRoom"); // for a newcomer when full, in the place of the oldest idle one
    QTest::addColumn<int>("graceMs");    // an idle one this young keeps its place
    QTest::newRow("web remote") << Kind::Remote << 64 << 192 << true << 0;
    QTest::newRow("NMOS node") << Kind::Nmos << 16 << 48 << true << 0;
    QTest::newRow("MOS lower port") << Kind::MosLower << 16 << 32 << true << 0;
    QTest::newRow("MOS running-order port") << Kind::MosUpper << 16 << 32 << true << 0;
    QTest::newRow("audience page") << Kind::Audience << 32 << 96 << true << 0;
    // Panels may rightly be quiet once they have spoken, never before.
    QTest::newRow("panel server") << Kind::Panel << 8 << 32 << true << int(PanelServer::kSilentGraceMs);
}

void TestServerLimits::idleConnectionsPastTheCaps()
{
    QFETCH(Kind, kind);
    QFETCH(int, perPeer);
    QFETCH(int, total);
    QFETCH(bool, makesRoom);
    QFETCH(int, graceMs);
    Running running;
    start(kind, &running);
    QVERIFY(running.port != 0);
    std::vector<std::unique_ptr<Peer>> idle;
    const auto open = [&](int host) {
        idle.push_back(std::make_unique<Peer>(running.port, host));
        QTest::qWait(2); // taken by the server in the order made
    };
    // One address holds its share and no more.
    for (int i = 0; i <= perPeer; ++i)
        open(2);
    QVERIFY(idle.back()->closedWithin(3000));
    QVERIFY(!idle.front()->closedWithin(0));
    idle.pop_back();
    {
        Peer real(running.port, 200);
        QVERIFY(real.ask(running.request, running.marker).contains(running.marker));
    }
    // Other addresses fill the server.
    for (int host = 3; int(idle.size()) < total; ++host)
        for (int i = 0; i < perPeer && int(idle.size()) < total; ++i)
            open(host);
    int held = 0;
    for (auto &peer : idle)
        held += peer->closedWithin(0) ? 0 : 1;
    QCOMPARE(held, total);
    QTest::qWait(graceMs);
    Peer newcomer(running.port, 201);
    if (makesRoom) {
        // Served in the place of the oldest idle connection.
        QVERIFY(newcomer.ask(running.request, running.marker).contains(running.marker));
        QVERIFY(idle.front()->closedWithin(3000));
        QVERIFY(!idle.back()->closedWithin(0));
    } else {
        // Panels may rightly be silent: the newcomer is closed unserved.
        QVERIFY(newcomer.closedWithin(3000));
        QCOMPARE(newcomer.socket.readAll(), QByteArray());
        // A held place given up is served again.
        idle.pop_back();
        QTest::qWait(50);
        Peer real(running.port, 202);
        QVERIFY(real.ask(running.request, running.marker).contains(running.marker));
    }
}

QTEST_MAIN(TestServerLimits)
#include "tst_serverlimits.moc"
