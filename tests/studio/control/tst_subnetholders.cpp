// Hostile peers that hold many addresses of one IPv6 network, as one host on
// its /64 does, against the MOS port and the panels' Raw Panel port. Run in a
// network namespace of the test's own, where a /64 is routed to this machine.
#include "studio/control/panelserver.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "tests/support/freeport.h"
#include "tests/support/mospeer.h"
#include "tests/support/privatenetwork.h"
#include "tests/support/silentholders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sched.h>
#include <unistd.h>

namespace {

const QString kSubnet = QStringLiteral("fd6a:1::");

// Empty once the test's own network stands: loopback up and kSubnet's /64 routed to it.
QString g_network = QStringLiteral("not set up");

} // namespace

class TestSubnetHolders : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (!g_network.isEmpty())
            QSKIP(qPrintable(g_network));
    }

    // Silent connections from 64 addresses of one /64 that connect again at
    // once when closed: a newsroom system's heartbeat and a panel's ping are
    // answered nine times in ten at the least.
    void silentSubnetKeepsNobodyOut_data()
    {
        QTest::addColumn<bool>("mos");
        QTest::newRow("MOS heartbeat") << true;
        QTest::newRow("Raw Panel ping") << false;
    }
    void silentSubnetKeepsNobodyOut()
    {
        QFETCH(bool, mos);
        Newsroom news(nullptr);
        MosServer mosServer(&news);
        PanelServer panels;
        int port = 0;
        if (mos) {
            port = testsupport::freeMosPortPair();
            QVERIFY(mosServer.start(QString(), port, nullptr));
        } else {
            port = testsupport::freeTcpPort();
            QCOMPARE(panels.listen(PanelServer::RawPanel, true, port), QString());
        }
        testsupport::SilentHolders storm(quint16(port), kSubnet, 64, 64, true);
        QTRY_VERIFY(storm.connections() >= 64);
        constexpr int kTries = 10;
        int answered = 0;
        for (int i = 0; i < kTries; ++i) {
            if (mos) {
                testsupport::MosPeer ncs;
                if (ncs.connectTo(port)) {
                    ncs.send(testsupport::MosPeer::message(QStringLiteral("NCS1"), QStringLiteral("<heartbeat/>"), i + 1));
                    answered += ncs.replies(1, 3000).size();
                }
            } else {
                QTcpSocket panel;
                panel.connectToHost(QHostAddress::LocalHost, quint16(port));
                if (panel.waitForConnected(3000)) {
                    panel.write("ping\n");
                    QByteArray back;
                    if (QTest::qWaitFor([&] { return (back += panel.readAll()).contains("ack\n"); }, 3000))
                        ++answered;
                }
            }
            QTest::qWait(500); // the holders connect again meanwhile
        }
        const int made = storm.connections();
        storm.stop();
        qInfo() << answered << "of" << kTries << "answered beside" << made << "connections from one /64";
        QVERIFY(answered >= kTries - kTries / 10);
    }

    // Panels from twenty addresses of one /64 that speak and stay are one
    // peer: they hold no more places than one address may, and a panel of
    // another host still gets in.
    void oneSubnetIsOnePeer()
    {
        PanelServer panels;
        const int port = testsupport::freeTcpPort();
        QCOMPARE(panels.listen(PanelServer::RawPanel, true, port), QString());
        std::vector<std::unique_ptr<QTcpSocket>> talkers;
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            QVERIFY(s->bind(QHostAddress(kSubnet + QString::number(0x100 + i, 16))));
            s->connectToHost(QHostAddress::LocalHostIPv6, quint16(port));
            if (s->waitForConnected(3000))
                s->write("ping\n");
            talkers.push_back(std::move(s));
        }
        QTest::qWait(1500);
        const int held = int(panels.clients(PanelServer::RawPanel).size());
        qInfo() << held << "of 20 connections of one /64 hold a place";
        QVERIFY2(held >= 1 && held <= PanelServer::kPlacesPerPeer, qPrintable(QString::number(held)));
        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(other.waitForConnected(3000));
        other.write("ping\n");
        QByteArray back;
        QVERIFY(QTest::qWaitFor([&] { return (back += other.readAll()).contains("ack\n"); }, 3000));
    }
};

int main(int argc, char **argv)
{
    // Before any thread: every thread made later is in the same namespace.
    g_network = testsupport::enterPrivateNetwork({QStringLiteral("ip -6 route add local fd6a:1::/64 dev lo"),
                                                  QStringLiteral("sysctl -qw net.ipv6.ip_nonlocal_bind=1")});
    QCoreApplication app(argc, argv);
    TestSubnetHolders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_subnetholders.moc"
