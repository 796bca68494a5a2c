#pragma once

// Sound measured as a listener would: levels of a file by ffmpeg's astats and
// ebur128, and null sinks of the test command's sound server with their
// monitors recorded.
#include <QList>
#include <QString>

#include <memory>

class QProcess;

namespace testsupport {

struct SoundLevels
{
    double peak;     // dBFS, -inf for silence, NaN when unread
    double rms;      // dBFS
    double loudness; // integrated, LUFS (all channels only)
    double truePeak; // dBTP, by ebur128 (all channels only)
};

// The levels of the file's sound from fromS to toS seconds; channel -1 takes
// every channel, else that channel alone (counted from 0).
SoundLevels measureSound(const QString &file, double fromS, double toS, int channel = -1);

// The pitch of a tone in the file's sound from fromS to toS seconds, in Hz,
// from the rising zero crossings of its first channel; 0 for silence or an
// unread file.
double toneFrequency(const QString &file, double fromS, double toS);

// The level of each pitch in one channel of the file (counted from 0) from
// fromS to toS seconds, in dBFS of a sine's peak (Goertzel over a Hann
// window, so one tone does not leak into the pitch of another); NaN for an
// unread file.
QList<double> toneLevels(const QString &file, double fromS, double toS, const QList<double> &hz,
                         int channel = 0);

// True when the test command's sound server runs (JORV_TEST_PULSE=1 and pactl).
bool testSoundServer();

// Waits until this process's lists of sound devices show the device (input
// or output) of that id, as a device the server has just loaded appears in
// them a moment after pactl returns (with `listed` false: until they no
// longer show it); false after a generous bound, or when no application
// object exists to list them.
bool waitUntilListed(const QString &id, bool input, bool listed = true);

// Waits until a program records from the source of that name.
bool waitForRecorder(const QString &source, int timeoutMs);

// A null sink of that many channels on the test sound server, unloaded at
// the end, listed by this process once made (its monitor, which Qt does not
// list as an input, is heard through a remapped source). A sink only another
// program plays into is not listed here: this process then opens no sound
// connection of its own.
// A device listed here is waited on until this process no longer lists it
// once unloaded: Qt's PulseAudio connection is closed at exit without the
// lock of its own loop, and a server notice it is still reading then aborts
// the process.
// Each device the support loads is described by its own name, so that tests
// running side by side never meet two inputs of one description in a menu.
class NullSink
{
public:
    NullSink(const QString &name, int channels, bool listedHere = true);
    ~NullSink();
    NullSink(const NullSink &) = delete;
    NullSink &operator=(const NullSink &) = delete;
    bool loaded() const { return !m_module.isEmpty(); }
    QString name() const { return m_name; }
    // Waits until a program plays into the sink.
    bool waitForPlayer(int timeoutMs) const;
    // Records seconds of what the sink plays (its monitor) to a WAV file.
    bool recordMonitor(const QString &file, double seconds, int channels) const;

private:
    QString m_name;
    QString m_module;
    bool m_listedHere = true;
};

// A null source of the test's own on the test sound server, unloaded (and
// woken first) at the end, listed by this process once made; suspend()
// makes its opening never finish.
class NullSource
{
public:
    explicit NullSource(const QString &name);
    ~NullSource();
    NullSource(const NullSource &) = delete;
    NullSource &operator=(const NullSource &) = delete;
    bool loaded() const { return !m_module.isEmpty(); }
    QString name() const { return m_name; }
    // Whether the source is then asleep (or awake), as the sound server says.
    bool suspend(bool on) const;

private:
    QString m_name;
    QString m_module;
};

// An input of the test sound server that hears a sine of that amplitude and
// pitch on both channels, played by ffmpeg into a null sink of its own, for
// as long as this lives, listed by this process once made.
class ToneInput
{
public:
    ToneInput(const QString &name, double amplitude, double hz);
    ~ToneInput();
    ToneInput(const ToneInput &) = delete;
    ToneInput &operator=(const ToneInput &) = delete;
    bool running() const;
    // The input's device id.
    QString name() const { return m_name; }

private:
    QString m_name;
    NullSink m_sink;
    QString m_source;
    std::unique_ptr<QProcess> m_player;
};

} // namespace testsupport
