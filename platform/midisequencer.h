#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Turns a raw MIDI byte stream, as a cable carries it, into complete short
// messages: running status is kept, real-time bytes are skipped without
// breaking it, system exclusive and system common messages are skipped.
class MidiByteParser
{
public:
    // True when the byte completed a message; the data bytes not carried
    // by the message (program change, channel pressure) are 0.
    bool feed(std::uint8_t byte, int *status, int *data1, int *data2);

private:
    int m_status = 0; // 0: none, so data bytes are dropped
    int m_need = 0;
    int m_have = 0;
    int m_data[2] = {0, 0};
    bool m_sysex = false;
};

// Inputs of the computer: the ALSA sequencer's readable ports of other
// clients, or, when $JORV_MIDI_SOCKET names a Unix stream socket with a peer
// listening, that socket as the one input "Socket MIDI". One reader thread
// hands each short message to the handler, on that thread.
class MidiInputPorts
{
public:
    using Handler = std::function<void(int status, int data1, int data2)>;
    MidiInputPorts();
    ~MidiInputPorts();
    MidiInputPorts(const MidiInputPorts &) = delete;
    MidiInputPorts &operator=(const MidiInputPorts &) = delete;

    // Closes what is open, then opens every input; returns their names.
    QStringList open(Handler handler);
    // After it returns the handler is not called again.
    void close();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Outputs of the computer: the ALSA sequencer's writable ports of other
// clients except synthesizers, or the socket stand-in as "Socket MIDI".
class MidiOutputPorts
{
public:
    MidiOutputPorts();
    ~MidiOutputPorts();
    MidiOutputPorts(const MidiOutputPorts &) = delete;
    MidiOutputPorts &operator=(const MidiOutputPorts &) = delete;

    QStringList open();
    void close();
    // The three bytes to every open output; errors are ignored.
    void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
