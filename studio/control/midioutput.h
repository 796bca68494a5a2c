#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class MidiOutputPorts;
}

// Every MIDI output port except synthesizers; sends short messages to all
// of them at once (the pad lights).
class MidiOutput : public QObject
{
    Q_OBJECT
public:
    explicit MidiOutput(QObject *parent = nullptr);
    ~MidiOutput() override;

    void openAll();
    void closeAll();
    QStringList deviceNames() const { return m_deviceNames; }
    // Status as its low eight bits, the data bytes as seven bits each.
    void send(int status, int data1, int data2);

private:
    std::unique_ptr<platform::MidiOutputPorts> m_ports;
    QStringList m_deviceNames;
};

// One pad light to send: a note-on or control-change message.
struct MidiPadLight
{
    int status = 0;
    int number = 0;
    int value = 0;
    friend bool operator==(const MidiPadLight &, const MidiPadLight &) = default;
};

// The pad lights for the Program and Preview scenes (0-based, -1 none) in a
// light mode (0 none, 1 one colour, 2 red and green by 3/1, 3 by 5/21), from
// the bindings (action id to control id) of "scene.program.N" and
// "scene.preview.N" to "note:" and "cc:" controls. lights remembers the last
// value per control id; without force a control already showing its value is
// left out. The memory is updated with what is returned.
QList<MidiPadLight> midiPadLights(const QHash<QString, QString> &bindings, int mode, int program, int preview,
                                  QHash<QString, int> *lights, bool force);
