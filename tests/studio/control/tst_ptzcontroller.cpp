// PTZ control: the datagrams a VISCA camera receives and the AW requests an
// HTTP camera receives, with their spacing.
#include "studio/control/ptzcontroller.h"
#include "tests/studio/control/udppeer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using Call = std::function<void(PtzController &)>;

namespace {

// Stands in for a camera on loopback: camera() hands the controller this peer's own port, so
// whatever the controller sends can be read back as hex text.
struct UdpCamera : UdpPeer
{
    PtzCamera camera(int protocol) const { return {QStringLiteral("Cam"), QStringLiteral("127.0.0.1"), port(), protocol}; }
    // Gives the datagrams that came in since the previous call: viscaOverIp reads three, then two
    // more, and the second list starts afresh.
    QStringList received(int atLeast) { return receiveHex(atLeast); }
};

// Records request targets and their arrival times; answers 200 at once.
struct AwCamera
{
    QTcpServer server;
    QStringList targets;
    // In milliseconds on clock; times[i] belongs to targets[i].
    QList<qint64> times;
    QElapsedTimer clock;
    // Port 0 lets the system pick a free port, which tests then read from serverPort().
    explicit AwCamera(quint16 port = 0)
    {
        clock.start();
        if (!server.listen(QHostAddress::LocalHost, port))
            return; // callers asking for a fixed port check isListening

        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    // A request line reads "GET /path HTTP/1.1", so the piece after the first
                    // space is the target, still percent-encoded.
                    const QList<QByteArray> parts = head.split(' ');
                    if (parts.size() > 1) {
                        targets.append(QString::fromLatin1(parts[1]));
                        times.append(clock.elapsed());
                        // "Host: " is 6 characters long; the value runs from there to the carriage
                        // return. With the header at 40 and the return at 58, 58 - 40 - 6 = 12
                        // characters are taken.
                        const int hostAt = head.indexOf("Host: ");
                        hosts.append(QString::fromLatin1(head.mid(hostAt + 6, head.indexOf('\r', hostAt) - hostAt - 6)));
                    }
                    // Target, time and host are all stored before the reply, so a test that has
                    // seen the target may read the host without waiting again. Content-Length
                    // matches the two characters "p1".
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\np1");
                    // Closes once the pending reply has been written, so the answer is not cut
                    // off.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QStringList hosts;
};

} // namespace

class TstPtzController : public QObject
{
    Q_OBJECT
private slots:
    // Over IP, each VISCA message follows an 8-byte header: two bytes of type, two of length, four
    // of sequence number. Connecting sends a one-byte reset numbered 0, and commands count on from
    // 1. Speed 50 is half of the top speeds 0x18 (pan) and 0x14 (tilt), giving 0c and 0a;
    // direction 03 means stop.
    void viscaOverIp()
    {
        UdpCamera cam;
        PtzController ptz;
        ptz.connectCamera(cam.camera(PtzCamera::ViscaOverIp));
        ptz.drive(1, 1, 50);
        ptz.drive(0, 0, 50);
        QCOMPARE(cam.received(3), (QStringList{"02 00 00 01 00 00 00 00 01",
                                               "01 00 00 09 00 00 00 01 81 01 06 01 0c 0a 02 01 ff",
                                               "01 00 00 09 00 00 00 02 81 01 06 01 0c 0a 03 03 ff"}));
        ptz.connectCamera(cam.camera(PtzCamera::ViscaOverIp)); // starts over at 0
        ptz.focus(true);
        QCOMPARE(cam.received(2), (QStringList{"02 00 00 01 00 00 00 00 01",
                                               "01 00 00 06 00 00 00 01 81 01 04 38 02 ff"}));
    }

    void viscaOverUdp_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("datagram");
        // The last byte before ff holds the direction (2 in, 3 out) and a speed from 0 to 7. Speed
        // 50 gives 50 * 7 / 100 = 3.5, expected as 3, hence 33.
        QTest::newRow("zoom in full") << Call([](PtzController &p) { p.zoom(1, 100); }) << "81 01 04 07 27 ff";
        QTest::newRow("zoom out half") << Call([](PtzController &p) { p.zoom(-1, 50); }) << "81 01 04 07 33 ff";
        QTest::newRow("zoom stop") << Call([](PtzController &p) { p.zoom(0, 0); }) << "81 01 04 07 00 ff";
        // Speeds are clamped, and the lowest for a drive is 1, so the head still moves at -20.
        QTest::newRow("speed below 0") << Call([](PtzController &p) { p.drive(-1, -1, -20); })
                                       << "81 01 06 01 01 01 01 02 ff";
        QTest::newRow("speed above 100") << Call([](PtzController &p) { p.drive(1, 1, 400); })
                                         << "81 01 06 01 18 14 02 01 ff";
        // An axis at rest gets direction 03 but still carries its speed byte.
        QTest::newRow("speed 100") << Call([](PtzController &p) { p.drive(1, 0, 100); }) << "81 01 06 01 18 14 02 03 ff";
        // Positions count from 1 and camera memories from 0, so 3 becomes 02 and the highest, 100,
        // becomes 63 (99).
        QTest::newRow("recall 3") << Call([](PtzController &p) { p.recallPosition(3); }) << "81 01 04 3f 02 02 ff";
        QTest::newRow("store 1") << Call([](PtzController &p) { p.storePosition(1); }) << "81 01 04 3f 01 00 ff";
        QTest::newRow("recall 100") << Call([](PtzController &p) { p.recallPosition(100); }) << "81 01 04 3f 02 63 ff";
        QTest::newRow("focus manual") << Call([](PtzController &p) { p.focus(false); }) << "81 01 04 38 03 ff";
    }
    void viscaOverUdp()
    {
        QFETCH(Call, call);
        QFETCH(QString, datagram);
        UdpCamera cam;
        PtzController ptz;
        ptz.connectCamera(cam.camera(PtzCamera::ViscaOverUdp));
        call(ptz);
        // The whole list is compared: plain UDP has neither the header nor the reset on
        // connecting.
        QCOMPARE(cam.received(1), QStringList{datagram});
    }

    // Memory numbers above 0x7F would be read as a new message start.
    void positionsOutsideTheRangeSendNothing()
    {
        for (int protocol : {PtzCamera::ViscaOverIp, PtzCamera::ViscaOverUdp}) {
            UdpCamera cam;
            PtzController ptz;
            ptz.connectCamera(cam.camera(protocol));
            // 101 is the first number past the range; 129 would become 0x80, the first byte with
            // its top bit set; 300 would not fit in a byte at all.
            for (int n : {0, -1, 101, 129, 300}) {
                ptz.recallPosition(n);
                ptz.storePosition(n);
            }
            // A valid recall sent last marks the end: anything sent for the numbers above would
            // show up beside it.
            ptz.recallPosition(8);
            // Over IP the reset sent on connecting counts as one more datagram.
            const QStringList got = cam.received(protocol == PtzCamera::ViscaOverIp ? 2 : 1);
            QCOMPARE(got.size(), protocol == PtzCamera::ViscaOverIp ? 2 : 1);
            QVERIFY(got.last().endsWith("81 01 04 3f 02 07 ff"));
        }
        AwCamera aw;
        QVERIFY(aw.server.isListening());
        PtzController ptz;
        ptz.connectCamera({{}, QStringLiteral("127.0.0.1"), aw.server.serverPort(), PtzCamera::PanasonicHttp});
        ptz.recallPosition(101);
        ptz.storePosition(0);
        ptz.recallPosition(100);
        QTRY_COMPARE(aw.targets.size(), 1);
        // Leaves time for a surplus request to arrive before the list is compared.
        QTest::qWait(100);
        QCOMPARE(aw.targets, QStringList{"/cgi-bin/aw_ptz?cmd=%23R99&res=1"});
    }

    void emptyAddressSendsNothing()
    {
        UdpCamera cam;
        PtzController ptz;
        ptz.connectCamera(cam.camera(PtzCamera::ViscaOverUdp));
        // A default camera has no address and replaces the one connected before, so the peer must
        // hear nothing more, even from the raw calls sendVisca and awCommand.
        ptz.connectCamera({});
        ptz.drive(1, 1, 50);
        ptz.zoom(1, 50);
        ptz.focus(true);
        ptz.recallPosition(1);
        ptz.sendVisca(QByteArray::fromHex("8101040702ff"));
        ptz.awCommand(QStringLiteral("#PTS5050"), false);
        QCOMPARE(cam.received(0), QStringList{});
        PtzController fresh;
        fresh.drive(1, 0, 50);
        QCOMPARE(cam.received(0), QStringList{});
    }

    void panasonic_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("target");
        // Pan and tilt are two digits each, with 50 at rest and 01 to 99 as the ends. Half speed
        // moves 49 * 50 / 100 = 24 steps: 50 + 24 = 74 for pan, 50 - 24 = 26 for tilt. %23 is an
        // encoded '#'.
        QTest::newRow("drive left full") << Call([](PtzController &p) { p.drive(-1, 0, 100); })
                                         << "/cgi-bin/aw_ptz?cmd=%23PTS0150&res=1";
        QTest::newRow("drive half") << Call([](PtzController &p) { p.drive(1, -1, 50); })
                                    << "/cgi-bin/aw_ptz?cmd=%23PTS7426&res=1";
        QTest::newRow("stop") << Call([](PtzController &p) { p.drive(0, 0, 0); }) << "/cgi-bin/aw_ptz?cmd=%23PTS5050&res=1";
        QTest::newRow("zoom in") << Call([](PtzController &p) { p.zoom(1, 100); }) << "/cgi-bin/aw_ptz?cmd=%23Z99&res=1";
        // Speed 1 would scale to less than one step and read as 50, a stop; at least one step is
        // kept, giving 49.
        QTest::newRow("zoom slow out") << Call([](PtzController &p) { p.zoom(-1, 1); })
                                       << "/cgi-bin/aw_ptz?cmd=%23Z49&res=1";
        QTest::newRow("recall 3") << Call([](PtzController &p) { p.recallPosition(3); })
                                  << "/cgi-bin/aw_ptz?cmd=%23R02&res=1";
        QTest::newRow("store 8") << Call([](PtzController &p) { p.storePosition(8); }) << "/cgi-bin/aw_ptz?cmd=%23M07&res=1";
        // Focus goes to aw_cam rather than aw_ptz and carries no '#'; %3A is the colon.
        QTest::newRow("auto focus") << Call([](PtzController &p) { p.focus(true); }) << "/cgi-bin/aw_cam?cmd=OAF%3A1&res=1";
        QTest::newRow("manual focus") << Call([](PtzController &p) { p.focus(false); })
                                      << "/cgi-bin/aw_cam?cmd=OAF%3A0&res=1";
    }
    void panasonic()
    {
        QFETCH(Call, call);
        QFETCH(QString, target);
        AwCamera aw;
        QVERIFY(aw.server.isListening());
        PtzController ptz;
        ptz.connectCamera({{}, QStringLiteral("127.0.0.1"), aw.server.serverPort(), PtzCamera::PanasonicHttp});
        call(ptz);
        QTRY_COMPARE(aw.targets, QStringList{target});
        QCOMPARE(aw.hosts, QStringList{QStringLiteral("127.0.0.1:%1").arg(aw.server.serverPort())});
    }

    void panasonicCommandsAreSpacedBy20ms()
    {
        AwCamera aw;
        QVERIFY(aw.server.isListening());
        PtzController ptz;
        ptz.connectCamera({{}, QStringLiteral("127.0.0.1"), aw.server.serverPort(), PtzCamera::PanasonicHttp});
        QElapsedTimer t;
        t.start();
        // Three commands have two gaps of 20 ms between them, spent inside the calls themselves.
        ptz.drive(1, 0, 100);
        ptz.drive(0, 0, 100);
        ptz.zoom(1, 100);
        // The caller waits, not a queue (whole milliseconds, so a little under 40).
        QVERIFY2(t.elapsed() >= 38, qPrintable(QString::number(t.elapsed())));
        QTRY_COMPARE(aw.targets.size(), 3);
        QCOMPARE(aw.targets, (QStringList{"/cgi-bin/aw_ptz?cmd=%23PTS9950&res=1", "/cgi-bin/aw_ptz?cmd=%23PTS5050&res=1",
                                          "/cgi-bin/aw_ptz?cmd=%23Z99&res=1"}));
    }

    // Each request reaches the camera as soon as the event loop runs; the
    // next one, sent at once, arrives no sooner than 20 ms after the first left.
    void panasonicSpacingAtTheCamera()
    {
        AwCamera aw;
        QVERIFY(aw.server.isListening());
        PtzController ptz;
        ptz.connectCamera({{}, QStringLiteral("127.0.0.1"), aw.server.serverPort(), PtzCamera::PanasonicHttp});
        QList<qint64> issued;
        for (int k = 0; k < 4; ++k) {
            // Read from the camera's clock, so it can be subtracted from the arrival times below.
            issued.append(aw.clock.elapsed());
            ptz.zoom(k % 2 ? 1 : -1, 50);
            QElapsedTimer wait;
            wait.start();
            // Runs the event loop until request k has arrived, so the requests cannot pile up and
            // go out together; gives up after 2 seconds.
            while (aw.targets.size() <= k && wait.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        QCOMPARE(aw.targets.size(), 4);
        for (int k = 1; k < 4; ++k)
            QVERIFY2(aw.times[k] - issued[k - 1] >= 20, qPrintable(QString::number(aw.times[k] - issued[k - 1])));
    }

    // The usual HTTP port is left out of the address.
    void panasonicOnPort80()
    {
        AwCamera aw(80);
        if (!aw.server.isListening())
            QSKIP("port 80 is taken or not allowed here");
        PtzController ptz;
        ptz.connectCamera({{}, QStringLiteral("127.0.0.1"), 80, PtzCamera::PanasonicHttp});
        ptz.drive(-1, 0, 100);
        QTRY_COMPARE(aw.targets, QStringList{"/cgi-bin/aw_ptz?cmd=%23PTS0150&res=1"});
        QCOMPARE(aw.hosts, QStringList{"127.0.0.1"});
    }

    void viscaGoesToTheChosenCameraOnly()
    {
        UdpCamera first, second;
        PtzController ptz;
        ptz.connectCamera(first.camera(PtzCamera::ViscaOverUdp));
        // Speed 0 still zooms, at the slowest step: 20 in, 30 out. Both peers are read after both
        // commands, so a datagram sent to the wrong one would show.
        ptz.zoom(1, 0);
        ptz.connectCamera(second.camera(PtzCamera::ViscaOverUdp));
        ptz.zoom(-1, 0);
        QCOMPARE(first.received(1), QStringList{"81 01 04 07 20 ff"});
        QCOMPARE(second.received(1), QStringList{"81 01 04 07 30 ff"});
    }
};

// Needs an event loop for the sockets but no display.
QTEST_GUILESS_MAIN(TstPtzController)
#include "tst_ptzcontroller.moc"
