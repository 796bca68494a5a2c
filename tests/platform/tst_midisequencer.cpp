// The MIDI byte stream as a cable carries it, read into short messages.
#include "platform/midisequencer.h"

#include <QTest>

using platform::MidiByteParser;

class TstMidiSequencer : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("messages"); // status, data1, data2 per message
        QTest::newRow("note on") << QByteArray::fromHex("993c64") << QList<int>{0x99, 60, 100};
        QTest::newRow("running status") << QByteArray::fromHex("b0070a0b140801")
                                        << QList<int>{0xB0, 7, 10, 0xB0, 11, 20, 0xB0, 8, 1};
        QTest::newRow("partial message waits") << QByteArray::fromHex("b007") << QList<int>{};
        QTest::newRow("program change has one data byte")
            << QByteArray::fromHex("c00506") << QList<int>{0xC0, 5, 0, 0xC0, 6, 0};
        QTest::newRow("real time inside a message") << QByteArray::fromHex("90f83cfe40")
                                                    << QList<int>{0x90, 60, 64};
        QTest::newRow("sysex skipped") << QByteArray::fromHex("f07e7f0901f7903c40")
                                       << QList<int>{0x90, 60, 64};
        QTest::newRow("sysex ends running status") << QByteArray::fromHex("903c40f00102f73c40")
                                                   << QList<int>{0x90, 60, 64};
        QTest::newRow("system common skipped") << QByteArray::fromHex("f3059024")
                                               << QList<int>{};
        QTest::newRow("stray data bytes") << QByteArray::fromHex("0102e00040") << QList<int>{0xE0, 0, 0x40};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, messages);
        MidiByteParser parser;
        QList<int> got;
        for (char b : bytes) {
            int s, d1, d2;
            if (parser.feed(std::uint8_t(b), &s, &d1, &d2))
                got << s << d1 << d2;
        }
        QCOMPARE(got, messages);
    }

    void noDevicesNoSocket()
    {
        qunsetenv("JORV_MIDI_SOCKET");
        platform::MidiInputPorts in;
        platform::MidiOutputPorts out;
        for (int i = 0; i < 3; ++i) { // reopening works any number of times
            QCOMPARE(in.open([](int, int, int) {}), QStringList());
            QCOMPARE(out.open(), QStringList());
            out.send(0x90, 1, 2);
        }
    }
};

QTEST_GUILESS_MAIN(TstMidiSequencer)
#include "tst_midisequencer.moc"
