// The control window inside the real studio program, driven by its
// --control-test option and by the test's own peers on 127.0.0.1: tally
// bytes at a display follow Program and repeat; a MIDI pad through the socket
// stand-in is learnt, fires and is lit; a command-port line, an OSC message,
// a TSL source with follow on, a RossTalk line, a production switcher's
// programme and a LAN switcher's answer each put a scene on air, and the
// production switcher, following the studio too, is sent its cuts.
#include "studio/app/database.h"
#include "studio/control/tallyoutput.h"
#include "tests/studio/control/midisocketpeer.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/freeport.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

int freePort()
{
    // Free for TCP and UDP alike: the panel kinds take both.
    return testsupport::freeTcpAndUdpPort();
}

QByteArray switcherPacket(quint8 flags, quint16 id, const QByteArray &payload = {})
{
    QByteArray p(12, '\0');
    p[0] = char(flags | (((12 + payload.size()) >> 8) & 0x07));
    p[1] = char(12 + payload.size());
    p[2] = char(0x81);
    p[3] = char(0x23);
    p[10] = char(id >> 8);
    p[11] = char(id);
    return p + payload;
}

// The production switcher on a free port of 127.0.0.1: answers the hello, acknowledges
// what the link sends and keeps the programme inputs it is asked to cut to.
struct ProductionSwitcher
{
    QUdpSocket socket;
    QHostAddress link;
    quint16 linkPort = 0;
    quint16 nextId = 1;
    QList<int> cuts;
    QTimer alive; // a switcher keeps talking, or the link gives it up
    bool listen()
    {
        alive.start(300);
        QObject::connect(&alive, &QTimer::timeout, [this] {
            if (linkPort)
                send(switcherPacket(0x08, nextId++));
        });
        if (!socket.bind(QHostAddress::LocalHost, 0))
            return false;
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                link = d.senderAddress();
                linkPort = quint16(d.senderPort());
                const QByteArray b = d.data();
                if (b.size() < 12)
                    continue;
                if (quint8(b[0]) & 0x10) {
                    send(switcherPacket(0x10, nextId++));
                } else if (quint8(b[0]) & 0x08) {
                    QByteArray ack(12, '\0');
                    ack[0] = char(0x80);
                    ack[1] = 12;
                    ack[2] = char(0x81);
                    ack[3] = char(0x23);
                    ack[4] = b[10];
                    ack[5] = b[11];
                    send(ack);
                }
                if (const int at = int(b.indexOf("CPgI")); at >= 0 && at + 7 < b.size())
                    cuts.append(quint8(b[at + 7]));
            }
        });
        return true;
    }
    void send(const QByteArray &d) { socket.writeDatagram(d, link, linkPort); }
    void program(int input)
    {
        QByteArray block(4, '\0');
        block[1] = 12;
        block += QByteArray("PrgI") + QByteArray::fromHex("0000") + char(input >> 8) + char(input);
        send(switcherPacket(0x08, nextId++, block));
    }
};

QByteArray oscMessage(const QByteArray &address)
{
    QByteArray m = address;
    m.append(4 - m.size() % 4, '\0');
    return m + QByteArray(",\0\0\0", 4);
}

} // namespace

class TestControlWindowStudio : public QObject
{
    Q_OBJECT
private slots:
    void controlTestInTheStudio();

private:
    // The scene on Program at the display (1-based; 0 none) once the wanted one shows, within 5 s.
    int waitForProgram(UdpPeer &display, int wanted)
    {
        int program = 0;
        for (int i = 0; i < 50 && program != wanted; ++i)
            for (const QByteArray &d : display.during(100))
                if (d.size() == 18 && (quint8(d[1]) & 1))
                    program = quint8(d[0]) - 0x80;
        return program;
    }
};

void TestControlWindowStudio::controlTestInTheStudio()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    ProductionSwitcher atem;
    QVERIFY(atem.listen());
    {
        Database db;
        QVERIFY(db.open(data, nullptr));
        for (const char *name : {"One", "Two", "Three", "Four"})
            db.addScene(QString::fromLatin1(name));
        db.setSetting(QStringLiteral("control/midi"), QByteArray(R"({"scene.program.4":"ross:CUT"})"));
        db.setSetting(QStringLiteral("control/midiLights"), 1);
        db.setSetting(QStringLiteral("control/panels"),
                      QJsonDocument(QJsonObject{{"atemPort", int(atem.socket.localPort())}}).toJson());
    }
    UdpPeer display;
    MidiSocketPeer midi;
    QTcpServer roland; // the LAN switcher asks for its password
    QVERIFY(roland.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *rolandLink = nullptr;
    QByteArray rolandHeard;
    QObject::connect(&roland, &QTcpServer::newConnection, [&] {
        rolandLink = roland.nextPendingConnection();
        QObject::connect(rolandLink, &QTcpSocket::readyRead, [&] { rolandHeard += rolandLink->readAll(); });
        rolandLink->write("Enter Password:");
    });
    const int tsl = freePort();
    const int ross = freePort();
    const int commands = freePort();
    const QString report = home.filePath(QStringLiteral("report.txt"));
    const QStringList control{
        QStringLiteral("tally 127.0.0.1 %1").arg(display.port()),
        QStringLiteral("panelon 0 %1").arg(tsl),
        QStringLiteral("panelon 1 %1").arg(ross),
        QStringLiteral("panelon 3 %1").arg(commands),
        QStringLiteral("tslfollow"),
        QStringLiteral("atem 127.0.0.1 2"),
        QStringLiteral("switcher 0 127.0.0.1 %1 0 s3cret").arg(roland.serverPort()),
        QString(), // an empty part does nothing
        QStringLiteral("learn scene.program.2"),
    };
    QProcess studio;
    QProcessEnvironment env = testsupport::programEnvironment(home);
    env.insert(QStringLiteral("JORV_MIDI_SOCKET"), QString::fromLocal8Bit(qgetenv("JORV_MIDI_SOCKET")));
    studio.setProcessEnvironment(env);
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), data, QStringLiteral("--control-test"), control.join(QLatin1Char(';')),
                  QStringLiteral("--ui-test"), QStringLiteral("ctl=report,%1@9000;quit@9500").arg(report)});
    QVERIFY(studio.waitForStarted());
    QLocalSocket *pad = midi.accept();
    QLocalSocket *lights = midi.accept();
    QVERIFY(pad && lights);

    // Tally from 1500 ms on: the first scene is on air.
    QCOMPARE(waitForProgram(display, 1), 1);
    // The pad, learnt for scene 2 and then pressed, puts it on air and lights it.
    pad->write(QByteArray::fromHex("902464"));
    pad->flush();
    QTest::qWait(300);
    pad->write(QByteArray::fromHex("902464"));
    pad->flush();
    QCOMPARE(waitForProgram(display, 2), 2);
    QByteArray lit;
    QTRY_VERIFY_WITH_TIMEOUT((lit += lights->readAll()).contains(QByteArray::fromHex("90247f")), 3000);

    QUdpSocket udp;
    udp.writeDatagram(oscMessage("/jorv/scene/program/3"), QHostAddress::LocalHost, quint16(commands));
    QCOMPARE(waitForProgram(display, 3), 3);
    udp.writeDatagram(TallyOutput::message(0, QStringLiteral("Cam"), true, false), QHostAddress::LocalHost,
                      quint16(tsl));
    QCOMPARE(waitForProgram(display, 1), 1);
    QTcpSocket rossTalk;
    rossTalk.connectToHost(QHostAddress::LocalHost, quint16(ross));
    QVERIFY(rossTalk.waitForConnected(3000));
    rossTalk.write("CUT\r\n");
    rossTalk.flush();
    QCOMPARE(waitForProgram(display, 4), 4);
    atem.program(3);
    QCOMPARE(waitForProgram(display, 3), 3);
    QTRY_VERIFY(rolandLink && rolandHeard.startsWith("s3cret"));
    rolandLink->write("\x02PGM:INPUT2;\r\n");
    QCOMPARE(waitForProgram(display, 2), 2);
    QTcpSocket line;
    line.connectToHost(QHostAddress::LocalHost, quint16(commands));
    QVERIFY(line.waitForConnected(3000));
    line.write("scene.program.1\n");
    line.flush();
    QCOMPARE(waitForProgram(display, 1), 1);
    QTRY_VERIFY(atem.cuts.contains(1)); // the switcher follows the studio too
    QVERIFY(atem.cuts.contains(2));
    // Nothing changes now, and the state is sent again every second.
    QVERIFY(!display.during(1100).isEmpty());

    // The peers keep answering until the studio has written its report and quit.
    QTRY_VERIFY_WITH_TIMEOUT(studio.state() == QProcess::NotRunning, 30000);
    QCOMPARE(studio.exitCode(), 0);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("program 0 preview ")), qPrintable(lines.join('\n')));
    for (const QString &wanted :
         {QStringLiteral("map scene.program.2 = note:0:36"), QStringLiteral("map scene.program.4 = ross:CUT"),
          QStringLiteral("light note:0:36 = 0")})
        QVERIFY2(lines.contains(wanted), qPrintable(wanted + QStringLiteral(" in\n") + lines.join('\n')));
    QVERIFY2(lines.contains(QStringLiteral("panel 0 listening=1  ")), qPrintable(lines.join('\n')));
    QStringList heard;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("log ")))
            heard.append(l.mid(4 + 10));
    QVERIFY2(heard.contains(QStringLiteral("RossTalk: CUT")), qPrintable(heard.join('\n')));
    QVERIFY2(heard.contains(QStringLiteral("scene.program.1")), qPrintable(heard.join('\n')));
    QVERIFY2(lines.contains(QStringLiteral("atem connected=1 product= program=3 preview=-1")),
             qPrintable(lines.join('\n')));
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [](const QString &l) {
                             return l.startsWith(QLatin1String("switcher connected=1 program=2"));
                         }),
             qPrintable(lines.join('\n')));
}

QTEST_MAIN(TestControlWindowStudio)
#include "tst_controlwindowstudio.moc"
