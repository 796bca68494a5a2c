// The guest-call server's links.json: tolerant reading, clamped ports, and a
// file that writes back to the settings it was read from.
#include "studio/guests/linksettings.h"

#include <QTest>

using pelmo::LinkSettings;

class TestLinkSettings : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void roundTrip();
};

void TestLinkSettings::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("publicPort");
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<QString>("first");
    QTest::newRow("empty") << QByteArray() << 8443 << 443 << false << "";
    QTest::newRow("not JSON") << QByteArray("{\"port\":") << 8443 << 443 << false << "";
    QTest::newRow("an array") << QByteArray("[1,2]") << 8443 << 443 << false << "";
    QTest::newRow("stored") << QByteArray(R"({"port":9000,"publicPort":8443,"letsEncryptAgreed":true,"1":"abc"})")
                            << 9000 << 8443 << true << "abc";
    // 80 lies below the lowest allowed port and is raised to 1024; 1e9 lies above the highest and
    // is lowered to 65535. A number out of range goes to the nearest limit, not back to the
    // default.
    QTest::newRow("clamped") << QByteArray(R"({"port":80,"publicPort":1e9})") << 1024 << 65535 << false << "";
    // A value of the wrong type counts as absent: the text "9000" is not converted, and the number
    // 1 is not taken for true.
    QTest::newRow("other types") << QByteArray(R"({"port":"9000","publicPort":null,"letsEncryptAgreed":1,"1":5})")
                                 << 8443 << 443 << false << "";
    // 100000 brackets that are not closed: the parser has to give up, and the defaults stay as for
    // other broken text.
    QTest::newRow("nested far too deep") << "{\"1\":" + QByteArray("[").repeated(100000) + "}" << 8443 << 443 << false
                                         << "";
}

void TestLinkSettings::reading()
{
    QFETCH(QByteArray, bytes);
    const LinkSettings s = pelmo::readLinkSettings(bytes);
    QTEST(s.port, "port");
    QTEST(s.publicPort, "publicPort");
    QTEST(s.letsEncryptAgreed, "agreed");
    // The list keeps its full length even when nothing was stored, so first() below has an element
    // to return.
    QCOMPARE(s.storedTokens.size(), Pelmo::kSlots);
    QTEST(s.storedTokens.first(), "first");
}

void TestLinkSettings::roundTrip()
{
    LinkSettings s;
    s.port = 10443;
    // The smallest public port that reading leaves as it is.
    s.publicPort = 1;
    s.letsEncryptAgreed = true;
    s.storedTokens[0] = QStringLiteral("first");
    s.storedTokens[Pelmo::kSlots - 1] = QStringLiteral("last");
    QCOMPARE(pelmo::readLinkSettings(pelmo::writeLinkSettings(s)), s);
    QCOMPARE(pelmo::readLinkSettings(pelmo::writeLinkSettings(LinkSettings())), LinkSettings());
}

QTEST_GUILESS_MAIN(TestLinkSettings)
#include "tst_linksettings.moc"
