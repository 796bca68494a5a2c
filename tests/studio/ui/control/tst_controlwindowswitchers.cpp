// The control window with a production switcher on a free port of 127.0.0.1,
// stored as the switcher's port: the
// studio follows its programme and preview, and the switcher follows the
// studio's cuts, by the stored direction.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace {

QByteArray block(const char *name, const QByteArray &body)
{
    QByteArray b(4, '\0');
    b[1] = char(8 + body.size());
    return b + QByteArray(name, 4) + body;
}

QByteArray source(const char *name, int number)
{
    return block(name, QByteArray::fromHex("0000") + char(number >> 8) + char(number));
}

QByteArray packet(quint8 flags, quint16 remoteId, const QByteArray &payload = {})
{
    QByteArray p(12, '\0');
    const int length = 12 + int(payload.size());
    p[0] = char(flags | ((length >> 8) & 0x07));
    p[1] = char(length);
    p[2] = char(0x81);
    p[3] = char(0x23);
    p[10] = char(remoteId >> 8);
    p[11] = char(remoteId);
    return p + payload;
}

struct Switcher
{
    QUdpSocket socket;
    QHostAddress link;
    quint16 linkPort = 0;
    // What the link sends within the wait, the window's events running.
    QList<QByteArray> during(int ms)
    {
        QList<QByteArray> out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                link = d.senderAddress();
                linkPort = quint16(d.senderPort());
                out.append(d.data());
            }
            socket.waitForReadyRead(5);
        }
        return out;
    }
    void send(const QByteArray &d) { socket.writeDatagram(d, link, linkPort); }
    // The cuts among what arrives: "CPgI 1", "CPvI 2".
    QStringList cuts(int ms)
    {
        QStringList out;
        for (const QByteArray &d : during(ms))
            for (const char *name : {"CPgI", "CPvI"})
                if (const int at = int(d.indexOf(name)); at >= 0)
                    out.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(quint8(d[at + 7])));
        return out;
    }
};

} // namespace

class TestControlWindowSwitchers : public QObject
{
    Q_OBJECT
private slots:
    void followsBothWays_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("fired"); // the switcher puts input 3 on programme, 4 on preview
        QTest::addColumn<QStringList>("cuts");  // the studio cuts to scene 1 with scene 2 in Preview
        QTest::newRow("the studio follows") << 0 << QStringList{"scene.program.3", "scene.preview.4"} << QStringList{};
        QTest::newRow("the switcher follows") << 1 << QStringList{} << QStringList{"CPgI 1", "CPvI 2"};
        QTest::newRow("both ways") << 2 << QStringList{"scene.program.3", "scene.preview.4"}
                                   << QStringList{"CPgI 1", "CPvI 2"};
    }
    void followsBothWays()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, fired);
        QFETCH(QStringList, cuts);
        Switcher sw;
        QVERIFY(sw.socket.bind(QHostAddress::LocalHost, 0));
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("control/panels"),
                      QJsonDocument(QJsonObject{{"atemPort", int(sw.socket.localPort())}}).toJson());
        ControlWindow window(&db);
        QSignalSpy spy(&window, &ControlWindow::actionTriggered);
        window.testCommand(QStringLiteral("atem 127.0.0.1 %1").arg(mode));
        QVERIFY(!sw.during(300).isEmpty()); // the hello
        sw.send(packet(0x10, 1));
        sw.send(packet(0x08, 2, block("_pin", QByteArray("Mini\0", 5)) + source("PrgI", 3) + source("PrvI", 4)));
        sw.during(300);
        QCOMPARE(window.linkStatusText("atem"), "Connected: Mini");
        QStringList got;
        for (const QList<QVariant> &args : std::as_const(spy))
            got.append(args[0].toString());
        QCOMPARE(got, fired);
        QCOMPARE(QJsonDocument::fromJson(db.setting("control/panels").toByteArray()).object().value("atemMode").toInt(),
                 mode);
        window.followScenes({"One", "Two", "Three", "Four"}, 0, 1);
        QCOMPARE(sw.cuts(300), cuts);
        // The switcher shows the cut; then the 21st scene is never sent, and
        // Preview, already there, is not sent again.
        sw.send(packet(0x08, 3, source("PrgI", 1) + source("PrvI", 2)));
        sw.during(200);
        window.followScenes(QStringList(21, QStringLiteral("S")), 20, 1);
        QCOMPARE(sw.cuts(200), QStringList{});
    }
};

QTEST_MAIN(TestControlWindowSwitchers)
#include "tst_controlwindowswitchers.moc"
