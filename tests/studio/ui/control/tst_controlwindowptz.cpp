// The control window's PTZ actions reach the chosen camera as VISCA datagrams.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Plays the cameras with UDP sockets on this computer and compares the bytes the window sends
// them, written as hex. The camera list goes into the database first, the window loads it and
// chooses the first camera, and ptzAction() then acts on whichever camera is chosen. It answers
// with an empty string when the action was sent and with a short code when it was refused, so each
// test checks the answer and the datagrams together.
class TestControlWindowPtz : public QObject
{
    Q_OBJECT
private slots:
    void remoteActionsMoveTheCamera_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("datagrams"); // at the second camera
        // The request has no speed, so the stored 35 gives the pan and tilt speeds, 09 and 07. Of
        // the 5 and -7 just the signs count: the closing 02 02 means right and down.
        QTest::newRow("drive at the window's speed") << "ptz.drive" << QJsonObject{{"pan", 5}, {"tilt", -7}} << ""
                                                     << QStringList{"81 01 06 01 09 07 02 02 ff"};
        // Speed 250 is held to the fastest VISCA step, 7, and the negative direction gives the 3
        // for wide, together 37.
        QTest::newRow("zoom fastest") << "ptz.zoom" << QJsonObject{{"direction", -4}, {"speed", 250}} << ""
                                      << QStringList{"81 01 04 07 37 ff"};
        // Positions count from 1 in the request and from 0 in VISCA, so 8 is sent as 07. Position
        // 9 is refused and sends nothing.
        QTest::newRow("position 8") << "ptz.recall" << QJsonObject{{"position", 8}} << ""
                                    << QStringList{"81 01 04 3f 02 07 ff"};
        QTest::newRow("position 9") << "ptz.recall" << QJsonObject{{"position", 9}} << "bad-position" << QStringList{};
        QTest::newRow("focus") << "ptz.focus" << QJsonObject{} << "" << QStringList{"81 01 04 38 02 ff"};
    }
    void remoteActionsMoveTheCamera()
    {
        QFETCH(QString, action);
        QFETCH(QJsonObject, request);
        QFETCH(QString, answer);
        QFETCH(QStringList, datagrams);
        // Opened before the settings are written, because their port numbers go into the camera
        // list.
        UdpPeer first, second;
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        const QJsonArray cameras{
            QJsonObject{{"name", "Left"}, {"host", "127.0.0.1"}, {"port", first.port()}, {"protocol", 0}},
            QJsonObject{{"name", "Right"}, {"host", "127.0.0.1"}, {"port", second.port()}, {"protocol", 1}}};
        db.setSetting(QStringLiteral("control/ptz"), QString::fromUtf8(QJsonDocument(cameras).toJson(QJsonDocument::Compact)));
        db.setSetting(QStringLiteral("control/ptzSpeed"), 35);
        ControlWindow window(&db);
        // The first camera is chosen at once: its VISCA-over-IP sequence starts over.
        QCOMPARE(first.receiveHex(1), QStringList{"02 00 00 01 00 00 00 00 01"});
        // The second camera has protocol 1, which sends bare VISCA: no header and no sequence
        // reset come before the command.
        QCOMPARE(window.ptzAction(QStringLiteral("ptz.camera"), {{"index", 1}}), QString());
        QCOMPARE(window.ptzAction(action, request), answer);
        QCOMPARE(second.receiveHex(int(datagrams.size())), datagrams);
        QCOMPARE(first.receiveHex(0), QStringList{}); // only the chosen camera moves
    }

    // A camera without an address gets nothing, so the remote is not told it moved.
    void cameraWithoutAnAddressIsRefused()
    {
        UdpPeer first;
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        const QJsonArray cameras{
            QJsonObject{{"name", "Left"}, {"host", "127.0.0.1"}, {"port", first.port()}, {"protocol", 0}},
            QJsonObject{{"name", "Bare"}, {"host", ""}, {"port", 52381}, {"protocol", 0}}};
        db.setSetting(QStringLiteral("control/ptz"), QString::fromUtf8(QJsonDocument(cameras).toJson(QJsonDocument::Compact)));
        ControlWindow window(&db);
        QCOMPARE(first.receiveHex(1), QStringList{"02 00 00 01 00 00 00 00 01"});
        QCOMPARE(window.ptzAction(QStringLiteral("ptz.camera"), {{"index", 1}}), QString());
        // One request carries valid members for each of the four actions, so the missing address
        // is the sole reason left to refuse.
        for (const char *action : {"ptz.drive", "ptz.zoom", "ptz.recall", "ptz.focus"})
            QCOMPARE(window.ptzAction(QLatin1String(action), {{"pan", 1}, {"direction", 1}, {"position", 2}}),
                     QStringLiteral("no-address"));
        QCOMPARE(window.ptzAction(QStringLiteral("ptz.camera"), {{"index", 0}}), QString());
        // The second datagram expected below has an eight-byte header: type 01 00, length 6, and
        // sequence number 1, the first after the reset.
        QCOMPARE(window.ptzAction(QStringLiteral("ptz.focus"), {}), QString());
        // Chosen again, its sequence starts over, then it focuses.
        QCOMPARE(first.receiveHex(2), (QStringList{"02 00 00 01 00 00 00 00 01", "01 00 00 06 00 00 00 01 81 01 04 38 02 ff"}));
    }
};

QTEST_MAIN(TestControlWindowPtz)
#include "tst_controlwindowptz.moc"
