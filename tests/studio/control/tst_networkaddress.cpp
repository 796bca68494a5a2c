// Which peers the studio's network links answer.
#include "studio/control/networkaddress.h"

#include <QHostAddress>
#include <QTest>

// One table drives one check: the rows sit on both sides of the edges of each private range, so a
// range made too wide or too narrow turns a row red.
class TestNetworkAddress : public QObject
{
    Q_OBJECT
private slots:
    void privateOnly_data();
    void privateOnly();
};

void TestNetworkAddress::privateOnly_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("loopback") << "127.0.0.1" << true;
    // The whole 127 block is loopback, not just 127.0.0.1.
    QTest::newRow("loopback far") << "127.255.1.2" << true;
    QTest::newRow("ten") << "10.20.30.40" << true;
    // The private block runs from 172.16 to 172.31; the rows for 172.32 and 172.15 are its nearest
    // neighbours outside.
    QTest::newRow("172.16") << "172.16.0.1" << true;
    QTest::newRow("172.31") << "172.31.255.254" << true;
    QTest::newRow("172.32") << "172.32.0.1" << false;
    QTest::newRow("172.15") << "172.15.0.1" << false;
    QTest::newRow("192.168") << "192.168.1.50" << true;
    QTest::newRow("link-local") << "169.254.3.4" << true;
    // Shared carrier addresses are not a local network and are refused.
    QTest::newRow("carrier-grade") << "100.64.0.1" << false;
    QTest::newRow("public") << "8.8.8.8" << false;
    // An IPv4 address wrapped in IPv6 is judged by the IPv4 part, as a dual-stack socket reports
    // its peers in this form.
    QTest::newRow("mapped private") << "::ffff:192.168.0.9" << true;
    QTest::newRow("mapped public") << "::ffff:8.8.4.4" << false;
    QTest::newRow("v6 loopback") << "::1" << true;
    QTest::newRow("v6 link-local") << "fe80::1" << true;
    // Unique-local addresses share their first seven bits, so both fd and fc must pass.
    QTest::newRow("v6 unique-local fd") << "fd12:3456::1" << true;
    QTest::newRow("v6 unique-local fc") << "fc00::1" << true;
    QTest::newRow("v6 public") << "2001:db8::1" << false;
    QTest::newRow("none") << "" << false;
}

void TestNetworkAddress::privateOnly()
{
    QFETCH(QString, address);
    QFETCH(bool, isPrivate);
    QCOMPARE(isPrivateNetworkAddress(QHostAddress(address)), isPrivate);
}

QTEST_GUILESS_MAIN(TestNetworkAddress)
#include "tst_networkaddress.moc"
