// The control window's tally: its stored setting and the scenes it follows,
// seen as TSL datagrams at a display.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

QJsonObject storedTally(const Database &db)
{
    // Gives an empty object when nothing is stored, so a comparison with the expected object fails
    // plainly.
    return QJsonDocument::fromJson(db.setting(QStringLiteral("control/tally")).toString().toUtf8()).object();
}

// The control bytes of the datagrams that arrive within the wait, by address.
QMap<int, int> controlBytes(UdpPeer &display, int waitMs)
{
    // Keyed by address, so a later datagram for the same display replaces an earlier one. Only TSL
    // 3.1 messages count, which are 18 bytes: the address plus 0x80, the control byte and 16
    // characters. A first byte of 0x81 gives address 1.
    QMap<int, int> out;
    for (const QByteArray &d : display.during(waitMs))
        if (d.size() == 18)
            out.insert(quint8(d[0]) - 0x80, quint8(d[1]));
    return out;
}

} // namespace

class TestControlWindowTally : public QObject
{
    Q_OBJECT
private slots:
    void freshDatabaseHoldsTheDefaults()
    {
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        ControlWindow window(&db);
        // Checked without running any events: the constructor itself stores the defaults.
        QCOMPARE(storedTally(db), (QJsonObject{{"enabled", false}, {"host", ""}, {"port", 5727}}));
    }

    void followsProgramAndPreview()
    {
        UdpPeer display;
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("control/tally"),
                      QStringLiteral(R"({"enabled":true,"host":" 127.0.0.1 ","port":%1})").arg(display.port()));
        ControlWindow window(&db);
        // The spaces around the host are trimmed, and the trimmed form is written back.
        QCOMPARE(storedTally(db).value("host").toString(), QStringLiteral("127.0.0.1"));
        window.followScenes({"Cam 1", "Slides", "Wide shot"}, 0, 2);
        // Scene index 0 has address 1. In the low bits 1 is programme and 2 is Preview; 0x30 is
        // sent in each case.
        QCOMPARE(controlBytes(display, 200), (QMap<int, int>{{1, 0x31}, {2, 0x30}, {3, 0x32}}));
        window.followScenes({"Cam 1", "Slides", "Wide shot"}, 2, 1); // a cut
        QCOMPARE(controlBytes(display, 200), (QMap<int, int>{{1, 0x30}, {2, 0x32}, {3, 0x31}}));
        // Nothing changed since the cut, yet the states come again within 1100 ms.
        QCOMPARE(controlBytes(display, 1100), (QMap<int, int>{{1, 0x30}, {2, 0x32}, {3, 0x31}})); // repeated
        window.applyTally(false, QStringLiteral("127.0.0.1"), display.port());
        // The same wait that caught a repeat above now catches nothing, so switching off ends the
        // repeats too.
        QCOMPARE(controlBytes(display, 1100), (QMap<int, int>{}));
        QCOMPARE(storedTally(db).value("enabled").toBool(), false);
    }
};

QTEST_MAIN(TestControlWindowTally)
#include "tst_controlwindowtally.moc"
