// MIDI in: decoding of short messages, and the socket stand-in read as a cable.
#include "studio/control/midiinput.h"
#include "tests/studio/control/midisocketpeer.h"

#include <QSignalSpy>
#include <QTest>

using Emissions = QList<QPair<QString, int>>;

namespace {

// Flattens the recorded signals to id and value pairs in order of arrival, so a single compare
// checks content, order and count.
Emissions emissionsOf(const QSignalSpy &spy)
{
    Emissions out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(0).toString(), args.at(1).toInt()});
    return out;
}

} // namespace

// decode() hands numbers straight to controlId(), while the socket tests send raw bytes that must
// first be cut into messages. Both end at the received signal, whose id is built from message
// type, channel and number.
class TstMidiInput : public QObject
{
    Q_OBJECT
private slots:
    // peerGoneIsNoInput() leaves the variable set, and decode() counts on there being no device,
    // so it is cleared before each test.
    void init() { qunsetenv("JORV_MIDI_SOCKET"); }

    void decode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("data1");
        QTest::addColumn<int>("data2");
        QTest::addColumn<Emissions>("expected");
        // In MIDI a note on with velocity 0 is a release, so it is dropped like a note off.
        QTest::newRow("note on velocity 0") << 0x90 << 36 << 0 << Emissions{};
        QTest::newRow("note off") << 0x80 << 36 << 64 << Emissions{};
        // The low four bits of the status are the channel: 0x99 is a note on for channel 9, and
        // the velocity 100 becomes the value.
        QTest::newRow("note on") << 0x99 << 60 << 100 << Emissions{{"note:9:60", 100}};
        QTest::newRow("cc value 0 passed") << 0xBF << 7 << 0 << Emissions{{"cc:15:7", 0}};
        // A program change has no release of its own, so a press of 127 is followed at once by a
        // 0.
        QTest::newRow("program change pulses") << 0xC0 << 5 << 0 << Emissions{{"pc:0:5", 127}, {"pc:0:5", 0}};
        // Only the second data byte, the upper seven bits of the bend, is reported: 0x40 gives 64.
        QTest::newRow("pitch bend high bits") << 0xE3 << 0x00 << 0x40 << Emissions{{"bend:3", 64}};
        QTest::newRow("poly pressure") << 0xA0 << 1 << 2 << Emissions{};
        QTest::newRow("channel pressure") << 0xD0 << 1 << 0 << Emissions{};
        QTest::newRow("timing clock") << 0xF8 << 0 << 0 << Emissions{};
        QTest::newRow("active sensing") << 0xFE << 0 << 0 << Emissions{};
        QTest::newRow("sysex") << 0xF0 << 0x7E << 0 << Emissions{};
        // The type and channel come from the low eight bits of 0x1B0, but 300 and 200 are not cut
        // to seven bits.
        QTest::newRow("typed numbers used unchanged") << 0x1B0 << 300 << 200 << Emissions{{"cc:0:300", 200}};
    }
    void decode()
    {
        QFETCH(int, status);
        QFETCH(int, data1);
        QFETCH(int, data2);
        QFETCH(Emissions, expected);
        MidiInput in;
        QVERIFY(in.deviceNames().isEmpty()); // no sequencer here, no socket
        QSignalSpy spy(&in, &MidiInput::received);
        in.controlId(status, data1, data2);
        QCOMPARE(emissionsOf(spy), expected);
    }

    // The peer is built before the input, which looks for it while being constructed. After
    // closeAll() the device is gone from the list until openAll() looks again.
    void socketPeerIsOneInput()
    {
        MidiSocketPeer peer;
        MidiInput in;
        QCOMPARE(in.deviceNames(), QStringList{"Socket MIDI"});
        QLocalSocket *cable = peer.accept();
        QVERIFY(cable);
        QSignalSpy spy(&in, &MidiInput::received);
        // A note, CCs under running status with a clock and a sysex between, a program change.
        cable->write(QByteArray::fromHex("90243f" "b00740" "f8" "0741" "f07e00f7" "b01001" "c105"));
        cable->flush();
        // Six signals: one note, 64 and 65 on controller 7, one on controller 16, and two for the
        // program change. The pair 07 41 has no status byte and reuses b0, although a clock byte
        // came in between; the clock and the sysex give nothing.
        QTRY_COMPARE(spy.size(), 6);
        QCOMPARE(emissionsOf(spy), (Emissions{{"note:0:36", 63}, {"cc:0:7", 64}, {"cc:0:7", 65}, {"cc:0:16", 1},
                                              {"pc:1:5", 127}, {"pc:1:5", 0}}));
        in.closeAll();
        QVERIFY(in.deviceNames().isEmpty());
        in.openAll(); // the peer still listens: listed again
        QCOMPARE(in.deviceNames(), QStringList{"Socket MIDI"});
    }

    void manyMessagesArriveInOrder()
    {
        MidiSocketPeer peer;
        MidiInput in;
        QLocalSocket *cable = peer.accept();
        QVERIFY(cable);
        QList<int> values;
        connect(&in, &MidiInput::received, this, [&values](const QString &, int v) { values.append(v); });
        // One status byte serves 2000 pairs of data bytes, so a status lost between two socket
        // reads would break the rest of the run. The length is given because the text is raw
        // bytes.
        QByteArray bytes("\xB2", 1);
        for (int i = 0; i < 2000; ++i)
            bytes.append(char(1)).append(char(i % 128));
        cable->write(bytes);
        cable->flush();
        QTRY_COMPARE(values.size(), 2000);
        for (int i = 0; i < 2000; ++i)
            QCOMPARE(values[i], i % 128);
    }

    void peerGoneIsNoInput()
    {
        qputenv("JORV_MIDI_SOCKET", "/nonexistent/midi");
        MidiInput in;
        QVERIFY(in.deviceNames().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstMidiInput)
#include "tst_midiinput.moc"
