// MIDI out: packing of short messages at the socket stand-in, and the pad
// lights per light mode.
#include "studio/control/midiinput.h"
#include "studio/control/midioutput.h"
#include "tests/studio/control/midisocketpeer.h"

#include <QTest>

using Bindings = QHash<QString, QString>;
using Lights = QList<MidiPadLight>;
using PadValues = QMap<int, int>; // control number to value

namespace {

// The lights as a map from control number to value, as a pad grid would show them.
QMap<int, int> byNumber(const Lights &lights)
{
    QMap<int, int> out;
    // Two lights with one number would collapse into the later one, so tests that care about how
    // many were sent compare size() as well.
    for (const MidiPadLight &l : lights)
        out.insert(l.number, l.value);
    return out;
}

// Action names count scenes from 1, whereas the program and preview arguments count from 0:
// program 0 lights the pad of "scene.program.1", number 56.
const Bindings kTwoPads{{"scene.program.1", "note:0:56"}, {"scene.program.2", "note:0:57"}};

} // namespace

// Two halves are tested apart and then together: midiPadLights() works out which lights differ
// from the memory it is given, and MidiOutput::send() packs one message into bytes. The last test
// joins them with MidiInput, from a learnt pad id to the bytes that light the pad.
class TstMidiOutput : public QObject
{
    Q_OBJECT
private slots:
    void init() { qunsetenv("JORV_MIDI_SOCKET"); }

    // With no output open, send() has to return quietly, and openAll() may be called again without
    // harm.
    void sendWithoutOutputsDoesNothing()
    {
        MidiOutput out;
        QVERIFY(out.deviceNames().isEmpty());
        out.send(0x90, 1, 2);
        out.openAll();
        QVERIFY(out.deviceNames().isEmpty());
    }

    void bytesAtTheSocketPeer()
    {
        MidiSocketPeer peer;
        MidiOutput out;
        QCOMPARE(out.deviceNames(), QStringList{"Socket MIDI"});
        QLocalSocket *cable = peer.accept();
        QVERIFY(cable);
        // Seven bits are kept of each data byte: 200 becomes 72 (0x48) and 300 becomes 44 (0x2c).
        out.send(0x90, 200, 300); // seven bits each
        // The status is cut to eight bits, so 0x1B1 goes out as b1.
        out.send(0x1B1, 7, 127);
        out.send(0xC2, 5, 99); // one data byte, as a cable carries it
        const QByteArray expected = QByteArray::fromHex("90482c" "b1077f" "c205");
        // Waits for the full 3 + 3 + 2 bytes before reading, since they may arrive in parts.
        QTRY_COMPARE(cable->bytesAvailable(), qint64(expected.size()));
        QCOMPARE(cable->readAll(), expected);
    }

    void modes_data()
    {
        QTest::addColumn<Bindings>("bindings");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("preview");
        QTest::addColumn<PadValues>("expected");
        QTest::newRow("mode 0 lights nothing") << kTwoPads << 0 << 0 << 1 << QMap<int, int>{};
        // Mode 2 sends 3 for the program scene and 1 for the preview scene; mode 3 sends 5 and 21
        // for the same two.
        QTest::newRow("mode 2") << kTwoPads << 2 << 0 << 1 << QMap<int, int>{{56, 3}, {57, 1}};
        QTest::newRow("mode 2 swapped") << kTwoPads << 2 << 1 << 0 << QMap<int, int>{{56, 1}, {57, 3}};
        QTest::newRow("mode 3") << kTwoPads << 3 << 0 << 1 << QMap<int, int>{{56, 5}, {57, 21}};
        Bindings withPreview = kTwoPads;
        withPreview.insert("scene.preview.2", "note:0:48");
        // Scene 2 now has a preview pad of its own, so number 48 shows the preview and its program
        // pad 57 goes dark.
        QTest::newRow("preview pad takes the preview") << withPreview << 2 << 0 << 1
                                                       << QMap<int, int>{{56, 3}, {57, 0}, {48, 1}};
        QTest::newRow("mode 1") << withPreview << 1 << 0 << 1 << QMap<int, int>{{56, 127}, {57, 0}, {48, 127}};
        // Mode 1 has a single lit value, 127, and does not spend it on a program pad whose scene
        // is merely in preview: 57 stays 0.
        QTest::newRow("mode 1 without preview pad") << kTwoPads << 1 << 0 << 1 << QMap<int, int>{{56, 127}, {57, 0}};
        // An index of -1 stands for no scene, so pad 56 is sent 0 and the preview pad is
        // unaffected.
        QTest::newRow("no program scene") << kTwoPads << 3 << -1 << 1 << QMap<int, int>{{56, 0}, {57, 21}};
        Bindings others = kTwoPads;
        // Program changes, bends and HID ids cannot be lit, and the note bound to record.start is
        // no scene action, so only the two scene pads remain.
        others.insert("scene.program.3", "pc:0:3");
        others.insert("scene.program.4", "bend:0");
        others.insert("scene.program.5", "hid:1:2.3");
        others.insert("record.start", "note:0:10");
        QTest::newRow("non-MIDI and other actions get no light") << others << 2 << 0 << 1
                                                                 << QMap<int, int>{{56, 3}, {57, 1}};
    }
    void modes()
    {
        QFETCH(Bindings, bindings);
        QFETCH(int, mode);
        QFETCH(int, program);
        QFETCH(int, preview);
        QFETCH(PadValues, expected);
        // A fresh memory for each row makes the call report each lit or dark pad, not just the
        // differences.
        QHash<QString, int> memory;
        const Lights lights = midiPadLights(bindings, mode, program, preview, &memory, false);
        QCOMPARE(byNumber(lights), expected);
        for (const MidiPadLight &l : lights)
            QCOMPARE(l.status, 0x90);
    }

    // The memory holds the last value sent per control id. Each call returns the pads whose value
    // differs from it and then updates it, so the order of these calls matters.
    void memoryLeavesUnchangedPadsOut()
    {
        QHash<QString, int> memory;
        QCOMPARE(midiPadLights(kTwoPads, 2, 0, 1, &memory, false).size(), 2);
        QCOMPARE(midiPadLights(kTwoPads, 2, 0, 1, &memory, false), Lights{});
        // Scene 2 is both program and preview here, and program wins: 57 gets 3 and 56 goes to 0.
        QCOMPARE(byNumber(midiPadLights(kTwoPads, 2, 1, 1, &memory, false)), (QMap<int, int>{{56, 0}, {57, 3}}));
        // Pad 57 keeps its 3 and is left out; only 56 changes, from 0 to 1.
        QCOMPARE(byNumber(midiPadLights(kTwoPads, 2, 1, 0, &memory, false)), (QMap<int, int>{{56, 1}}));
        QCOMPARE(midiPadLights(kTwoPads, 2, 1, 0, &memory, true).size(), 2); // force sends all again
        QCOMPARE(memory, (QHash<QString, int>{{"note:0:56", 1}, {"note:0:57", 3}}));
    }

    void controlChangePads()
    {
        QHash<QString, int> memory;
        // A pad learnt as a control change is lit by one too: channel 5 makes the status 0xB5, the
        // number is 20, and 5 is the program value of mode 3.
        const Lights lights = midiPadLights({{"scene.program.1", "cc:5:20"}}, 3, 0, -1, &memory, false);
        QCOMPARE(lights, (Lights{{0xB5, 20, 5}}));
    }

    // A peer note is read in and the lights arrive back as note-on bytes.
    void padLightsReachTheController()
    {
        MidiSocketPeer peer;
        MidiInput in;
        MidiOutput out;
        // The cables are accepted in the order in which the two objects were built, so swapping
        // those declarations would swap the cables.
        QLocalSocket *inCable = peer.accept();
        QLocalSocket *outCable = peer.accept();
        QVERIFY(inCable && outCable);
        QString learnt;
        connect(&in, &MidiInput::received, this, [&learnt](const QString &id, int) { learnt = id; });
        // 0x38 is note 56, which comes back below as 90 38 03: the same note with the program
        // value of mode 2.
        inCable->write(QByteArray::fromHex("903850"));
        inCable->flush();
        QTRY_COMPARE(learnt, QStringLiteral("note:0:56"));
        QHash<QString, int> memory;
        for (const MidiPadLight &l : midiPadLights({{"scene.program.1", learnt}}, 2, 0, -1, &memory, false))
            out.send(l.status, l.number, l.value);
        QTRY_COMPARE(outCable->bytesAvailable(), qint64(3));
        QCOMPARE(outCable->readAll(), QByteArray::fromHex("903803"));
    }
};

QTEST_GUILESS_MAIN(TstMidiOutput)
#include "tst_midioutput.moc"
