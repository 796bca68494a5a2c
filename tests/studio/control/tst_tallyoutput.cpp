// Tally out: the TSL 3.1 datagrams a display receives, on changes and every second.
#include "studio/control/tallyoutput.h"
#include "tests/studio/control/udppeer.h"

#include <QTest>

namespace {

// Builds an expected datagram from two header bytes in hex and the text padded with spaces to 16.
// leftJustified pads but does not cut, so a row for a long name must pass the text already cut.
QByteArray tsl(const char *hex, const QByteArray &text)
{
    return QByteArray::fromHex(hex) + text.leftJustified(16, ' ');
}

} // namespace

class TstTallyOutput : public QObject
{
    Q_OBJECT
private slots:
    void messages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QByteArray>("bytes");
        // The first byte is 0x80 plus the address, which is index + 1, so index 0 gives 0x81. The
        // second is 0x30 with bit 0 for program and bit 1 for preview, so both together give 0x33.
        QTest::newRow("program") << 0 << "Cam 1" << true << false << tsl("8131", "Cam 1");
        QTest::newRow("neither") << 1 << "Slides" << false << false << tsl("8230", "Slides");
        QTest::newRow("preview") << 2 << "Wide shot" << false << true << tsl("8332", "Wide shot");
        QTest::newRow("both") << 3 << "X" << true << true << tsl("8433", "X");
        QTest::newRow("long name cut") << 0 << "Interview corner left" << false << false
                                       << tsl("8130", "Interview corner");
        // The u umlaut is one Latin-1 byte, 0xfc; the two characters Latin-1 lacks become one
        // question mark each.
        QTest::newRow("outside Latin-1") << 0 << QString::fromUtf8("Zürich 東京") << false << false
                                         << tsl("8130", "Z\xfcrich ??");
        // Index 125 is address 126, and 0x80 + 126 is 0xfe. An empty name still fills its 16 bytes
        // with spaces.
        QTest::newRow("last address") << 125 << "" << false << false << tsl("fe30", "");
    }
    void messages()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(bool, program);
        QFETCH(bool, preview);
        QFETCH(QByteArray, bytes);
        const QByteArray m = TallyOutput::message(index, name, program, preview);
        QCOMPARE(m.size(), 18);
        QCOMPARE(m.toHex(' '), bytes.toHex(' '));
    }

    void sendsOnChangeAndEverySecond()
    {
        UdpPeer display;
        TallyOutput tally;
        tally.setScenes({"Cam 1", "Slides", "Wide shot"}, 0, 2); // kept while off
        QVERIFY(display.during(50).isEmpty());
        tally.configure(true, QStringLiteral("127.0.0.1"), display.port());
        const QList<QByteArray> state{tsl("8131", "Cam 1"), tsl("8230", "Slides"), tsl("8332", "Wide shot")};
        QCOMPARE(display.during(100), state);
        // configure() sends at once, so this window ends about 1.1 s after it and takes in exactly
        // one repeat.
        QCOMPARE(display.during(1000), state); // the repeat a second later
        tally.setScenes({"Cam 1", "Slides", "Wide shot"}, 0, 2);
        QVERIFY(display.during(100).isEmpty()); // the same state is not sent again at once
        // Program -1 means no scene is on program; preview moves from index 2 to 1, so all three
        // control bytes change.
        tally.setScenes({"Cam 1", "Slides", "Wide shot"}, -1, 1);
        QCOMPARE(display.during(100), (QList<QByteArray>{tsl("8130", "Cam 1"), tsl("8232", "Slides"), tsl("8330", "Wide shot")}));
        tally.configure(false, QStringLiteral("127.0.0.1"), display.port());
        // The window is longer than the one-second period, so a repeat still running would show
        // up.
        QVERIFY(display.during(1200).isEmpty());
    }

    void onlyTheFirst126Scenes()
    {
        UdpPeer display;
        TallyOutput tally;
        QStringList names;
        for (int i = 1; i <= 130; ++i)
            names.append(QStringLiteral("Scene %1").arg(i));
        // Both indexes count from zero: preview is Scene 126, the last one with an address, and
        // program is Scene 130, past it.
        tally.setScenes(names, 129, 125);
        tally.configure(true, QStringLiteral("127.0.0.1"), display.port());
        const QList<QByteArray> got = display.during(300);
        QCOMPARE(got.size(), 126);
        QCOMPARE(got.first(), tsl("8130", "Scene 1"));
        QCOMPARE(got.last(), tsl("fe32", "Scene 126"));
        for (const QByteArray &d : got)
            QVERIFY(!(d[1] & 0x01)); // the Program scene is beyond the addresses
    }

    void enabledWithoutHostSendsNothing()
    {
        UdpPeer display;
        TallyOutput tally;
        tally.setScenes({"A"}, 0, -1);
        tally.configure(true, QString(), display.port());
        // Without a host even a direct send() must stay silent, as must the repeat within the
        // window below.
        tally.send();
        QVERIFY(display.during(1200).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstTallyOutput)
#include "tst_tallyoutput.moc"
