// Contact closures: network GPI datagrams from a UDP peer, GPO datagrams to
// a UDP receiver, the modem lines' hand-over and a pseudo-terminal that has
// none, and the order of serial port names.
#include "studio/control/gpiolink.h"
#include "tests/support/freeport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

QStringList changes(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << QStringLiteral("%1 %2").arg(args.at(0).toInt()).arg(args.at(1).toBool() ? "on" : "off");
    return out;
}

int freeUdpPort()
{
    return testsupport::freeUdpPort();
}

} // namespace

class TestGpioLink : public QObject
{
    Q_OBJECT
private slots:
    void networkInputs_data();
    void networkInputs();
    void pulseEndsAfterItsOwnTime();
    void gpoDatagrams();
    void udpOff();
    void modemLines_data();
    void modemLines();
    void failedReadClosesPort();
    void missingPort();
    void pseudoTerminalCloses();
    void portOrder_data();
    void portOrder();
};

void TestGpioLink::networkInputs_data()
{
    QTest::addColumn<QStringList>("datagrams");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("on") << QStringList{"GPI 3 ON"} << QStringList{"3 on"};
    QTest::newRow("on then off") << QStringList{"GPI 3 ON", "gpi:3=off"} << QStringList{"3 on", "3 off"};
    QTest::newRow("pulse with blanks") << QStringList{"  gpi 3  "} << QStringList{"3 on", "3 off"};
    QTest::newRow("two lines in order") << QStringList{"GPI 1 ON\nGPI 2 ON"} << QStringList{"1 on", "2 on"};
    QTest::newRow("words") << QStringList{"gpi 4 high", "GPI4:low", "gpi 5 close", "gpi 5 open", "GPI 6 1"}
                           << QStringList{"4 on", "4 off", "5 on", "5 off", "6 on"};
    QTest::newRow("out of range") << QStringList{"GPI 9 ON", "GPI 0 ON", "GPI 99999999999 ON"} << QStringList{};
    QTest::newRow("not a gpi") << QStringList{"GPIO 1 ON", "GPI 1 MAYBE", "hello"} << QStringList{};
    QTest::newRow("second on is quiet") << QStringList{"GPI 2 ON", "GPI 2 ON"} << QStringList{"2 on"};
}

void TestGpioLink::networkInputs()
{
    QFETCH(QStringList, datagrams);
    QFETCH(QStringList, expected);
    GpioLink link;
    const int port = freeUdpPort();
    QString error;
    QVERIFY2(link.openUdp(port, &error), qPrintable(error));
    QVERIFY(link.udpListening());
    QSignalSpy spy(&link, &GpioLink::inputChanged);
    QUdpSocket peer;
    for (const QString &d : datagrams) {
        peer.writeDatagram(d.toLatin1(), QHostAddress::LocalHost, quint16(port));
        QTest::qWait(20);
    }
    QTest::qWait(250);
    QCOMPARE(changes(spy), expected);
}

void TestGpioLink::pulseEndsAfterItsOwnTime()
{
    GpioLink link;
    const int port = freeUdpPort();
    QVERIFY(link.openUdp(port));
    QSignalSpy spy(&link, &GpioLink::inputChanged);
    QUdpSocket peer;
    QElapsedTimer t;
    peer.writeDatagram("GPI 3 PULSE", QHostAddress::LocalHost, quint16(port));
    QTRY_COMPARE(spy.size(), 1);
    t.start();
    QTest::qWait(50);
    peer.writeDatagram("GPI 3 ON", QHostAddress::LocalHost, quint16(port));
    QTRY_COMPARE(spy.size(), 2);
    QVERIFY(t.elapsed() >= 80 && t.elapsed() < 400);
    QCOMPARE(changes(spy), (QStringList{"3 on", "3 off"}));
    QVERIFY(!link.inputs()[2]);
}

void TestGpioLink::gpoDatagrams()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    GpioLink link;
    QSignalSpy spy(&link, &GpioLink::outputChanged);
    auto next = [&]() -> QByteArray {
        if (!receiver.waitForReadyRead(500) && !receiver.hasPendingDatagrams())
            return {};
        return receiver.receiveDatagram().data();
    };
    // No target: the state changes and is announced, nothing is sent.
    link.setOutput(3, true);
    QCOMPARE(next(), QByteArray());
    link.setOutput(3, false);
    link.setGpoTarget(QStringLiteral(" 127.0.0.1 "), receiver.localPort());
    link.setOutput(3, true);
    QCOMPARE(next(), QByteArray("GPO 3 ON\r\n"));
    link.setOutput(3, true); // unchanged
    link.setOutput(9, true);
    link.setOutput(0, true);
    link.setOutput(3, false);
    QCOMPARE(next(), QByteArray("GPO 3 OFF\r\n"));
    link.setOutput(8, true);
    QCOMPARE(next(), QByteArray("GPO 8 ON\r\n"));
    // A host name is never looked up.
    link.setGpoTarget(QStringLiteral("localhost"), receiver.localPort());
    link.setOutput(1, true);
    QCOMPARE(next(), QByteArray());
    QCOMPARE(changes(spy), (QStringList{"3 on", "3 off", "3 on", "3 off", "8 on", "1 on"}));
    QCOMPARE(link.outputs()[0], true);
    QCOMPARE(link.outputs()[7], true);
}

void TestGpioLink::udpOff()
{
    GpioLink link;
    QVERIFY(link.openUdp(freeUdpPort()));
    QVERIFY(link.udpListening());
    QVERIFY(link.openUdp(0));
    QVERIFY(!link.udpListening());
}

void TestGpioLink::modemLines_data()
{
    QTest::addColumn<QList<int>>("polls"); // each poll's lines as bits: CTS 1, DSR 2, RI 4, DCD 8
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("cts") << QList<int>{1} << QStringList{"1 on"};
    QTest::newRow("every line in order") << QList<int>{15} << QStringList{"1 on", "2 on", "3 on", "4 on"};
    QTest::newRow("ring comes and goes") << QList<int>{4, 4, 0} << QStringList{"3 on", "3 off"};
    QTest::newRow("dcd to dsr") << QList<int>{8, 2} << QStringList{"4 on", "2 on", "4 off"};
}

void TestGpioLink::modemLines()
{
    QFETCH(QList<int>, polls);
    QFETCH(QStringList, expected);
    GpioLink link;
    QSignalSpy spy(&link, &GpioLink::inputChanged);
    for (int bits : polls)
        link.takeModemLines(GpioLink::ModemLines{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)});
    QCOMPARE(changes(spy), expected);
}

void TestGpioLink::failedReadClosesPort()
{
    GpioLink link;
    link.takeModemLines(GpioLink::ModemLines{true, false, true, false});
    link.setInput(5, true);
    QSignalSpy spy(&link, &GpioLink::inputChanged);
    link.takeModemLines(std::nullopt);
    // The lines' inputs go off in order; a network input stays.
    QCOMPARE(changes(spy), (QStringList{"1 off", "3 off"}));
    QVERIFY(link.inputs()[4]);
}

void TestGpioLink::missingPort()
{
    GpioLink link;
    QString error;
    QVERIFY(!link.openSerial(QStringLiteral("/dev/ttyNOSUCHPORT7"), &error));
    QCOMPARE(error,
             QStringLiteral("/dev/ttyNOSUCHPORT7 could not be opened: it is missing or another program "
                            "uses it."));
    QVERIFY(link.serialName().isEmpty());
    QVERIFY(link.openSerial(QString(), &error));
}

void TestGpioLink::pseudoTerminalCloses()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("needs socat");
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    QProcess socat;
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
    QVERIFY(socat.waitForStarted());
    QTRY_VERIFY(QFile::exists(a) && QFile::exists(b));
    GpioLink link;
    link.setOutput(1, true); // kept while closed, written at the opening
    QSignalSpy spy(&link, &GpioLink::inputChanged);
    QString error;
    QVERIFY2(link.openSerial(a, &error), qPrintable(error));
    QCOMPARE(link.serialName(), a);
    link.takeModemLines(GpioLink::ModemLines{true, false, false, false});
    // A pseudo-terminal has no modem lines: the first poll fails and closes the port.
    QTRY_VERIFY(link.serialName().isEmpty());
    QCOMPARE(changes(spy), (QStringList{"1 on", "1 off"}));
    QVERIFY(link.outputs()[0]);
    socat.kill();
    socat.waitForFinished();
}

void TestGpioLink::portOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("numbers, not text") << QStringList{"ttyS10", "ttyS3", "ttyS1"}
                                       << QStringList{"ttyS1", "ttyS3", "ttyS10"};
    QTest::newRow("kinds mixed") << QStringList{"ttyUSB2", "ttyACM0", "ttyS1"}
                                 << QStringList{"ttyACM0", "ttyS1", "ttyUSB2"};
    QTest::newRow("duplicates") << QStringList{"ttyUSB1", "ttyUSB0", "ttyUSB1"} << QStringList{"ttyUSB0", "ttyUSB1"};
    QTest::newRow("no number first") << QStringList{"ttyS2", "serial"} << QStringList{"serial", "ttyS2"};
}

void TestGpioLink::portOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QCOMPARE(sortSerialPortNames(names), sorted);
    // The computer's own list is in that order too.
    const QStringList own = listSerialPorts();
    QCOMPARE(sortSerialPortNames(own), own);
}

QTEST_GUILESS_MAIN(TestGpioLink)
#include "tst_gpiolink.moc"
