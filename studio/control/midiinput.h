#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class MidiInputPorts;
}

// Every MIDI input of the computer; each short message becomes a control id
// with a value (0..127) on the GUI thread.
class MidiInput : public QObject
{
    Q_OBJECT
public:
    // Opens every input at once.
    explicit MidiInput(QObject *parent = nullptr);
    ~MidiInput() override;

    void openAll();
    void closeAll();
    // The opened inputs' names, in port order.
    QStringList deviceNames() const { return m_deviceNames; }

    // Decodes one short message: "note:ch:n" (velocity above 0), "cc:ch:n",
    // "pc:ch:n" (127 then 0, a press and release), "bend:ch" (the high seven
    // bits); nothing for anything else. Takes any integers, as typed text does.
    void controlId(int status, int data1, int data2);

signals:
    void received(const QString &id, int value);

private:
    std::unique_ptr<platform::MidiInputPorts> m_ports;
    QStringList m_deviceNames;
};
