#pragma once

#include "common/stopatexit.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/audio/surround.h"
#include "studio/model/studioclock.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QAudioDevice;
class QThread;

// The channels a sound device has of its own. Qt's PulseAudio back end
// reports every device able to take 32 (the server remixes), and gives the
// device's own count in its preferred format, capped at 6: a count under the
// cap is the device's own, one at it may be more.
int deviceChannels(const QAudioDevice &device);

// The studio's 48 kHz sound engine. Channels (the microphone, device inputs,
// the sound of sources fed by the video sources, the page sound) are mixed
// into the programme, Bus A, Bus B, the headphone monitor, named and own
// mixes and the surround master by one pass driven by the engine's own frame
// counter. Readers and device outputs take the results from bounded
// histories, mixing ahead when they need more; nothing ever waits on a
// device. Channel keys: "master", "headphones", "microphone", "pagesound",
// "input:%1", "input:%1:%2", busId(n) and the capture id of a source.
class AudioCapture : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRate = 48000;
    static constexpr int kHistoryFrames = 96000;     // 2 s of every mix kept
    static constexpr int kInputFifoFrames = 24000;   // 500 ms of a channel queued
    static constexpr int kCaptionTapSamples = 1920000;
    static constexpr float kDefaultFaderGain = 0.5011872f; // -6 dB
    // A channel whose source paces its sound by a clock and hands it over
    // this much early starts, and starts again after running dry, only once
    // its queue reaches this far past the clock, so a hand-over a little late
    // is not a gap. Live sources hand sound over as it arrives and play at
    // once, so their sound stays on their picture; one that runs short (its
    // part came late) fades out and back in, and from then on holds back a
    // cushion sized to how late its source's parts have come, plus this lead.
    // A backlog handed over as a stream starts is let go down to the cushion.
    static constexpr int kFedLeadFrames = 3600; // 75 ms

    explicit AudioCapture(QObject *parent = nullptr);
    ~AudioCapture() override;

    // --- Sound from sources --------------------------------------------------
    // Queues interleaved float sound of one source (files, streams, pages with
    // "pagesound", guests with "network:..."): any channel count (mono is
    // doubled, more than two keeps the first two), any rate (converted to
    // 48 kHz). Makes the channel on first use. Any thread; never blocks on a
    // device.
    // ahead: the source hands its sound over kFedLeadFrames early. lanes
    // (48 kHz stereo only): the same frames as the source's own surround
    // channels, kSurroundLanes a frame, which the surround mix plays on their
    // speakers while the channel keeps the default pan.
    void feedSource(const QString &captureId, const float *interleaved, int frames,
                    int channels, int rate, bool ahead = false, const float *lanes = nullptr);
    // Drops a source's channel and its queued sound.
    void removeSource(const QString &captureId);
    // Drops the sound queued for a source (it paused, stopped or moved); its
    // channel stays and waits for its lead again.
    void dropQueued(const QString &captureId);

    // --- Mixed sound for readers ----------------------------------------------
    int openMix();
    int openNamedMix(const QString &name);
    // Exactly frames stereo frames, -1..1, silence when nothing plays.
    void readMix(int key, float *out, int frames);
    // The frames the clock has played that the reader has not read yet, within
    // the kept history: what a reader that follows the programme takes next.
    qint64 framesDue(int key) const;
    // frames × max(2, surround channel count) floats.
    void readSurroundMix(int key, float *out, int frames);
    void closeMix(int key);
    void setMixChannels(int key, const QSet<QString> &channels, bool withMicrophones);
    void updateMixChannels(int key, const QSet<QString> &channels, bool withMicrophones);

    // --- Mixer settings --------------------------------------------------------
    void setGain(const QString &key, double db, bool muted);
    void setRoute(const QString &key, int routes);
    int route(const QString &key) const;
    void setCue(const QString &key, bool on);
    void setKeyValue(const QString &captureId, float level);
    // The input's level from the table; 1 when it has none.
    float keyValue(const QString &captureId) const;
    void clearKeyValues();
    // The channels of every source the studio opens (scene layers, a scene
    // microphone's input, clips, stingers and angles opened ahead of their
    // turn) and those of them on air: a channel in opened reaches the
    // programme, its surround and named mixes only while it is also in onAir.
    // Buses, the cue and own-sound readers still hear it; the other channels
    // follow their routes alone.
    void setProgramGate(const QSet<QString> &opened, const QSet<QString> &onAir);
    void setVoiceSettings(const QString &key, const AudioFxSettings &fx);
    void setChannelNames(const QHash<QString, QString> &names);
    void setOutputsActive(bool on);
    void setAiAudio(bool on);
    QStringList speakingChannels() const;
    QStringList channelIds() const;

    // --- Devices ---------------------------------------------------------------
    // Like startInput: waits at most 2 s, and fails at once while an earlier
    // open is still pending.
    bool startMicrophone(const QString &deviceId, QString *error);
    void stopMicrophone();
    // Waits at most 2 s for the device: one still opening then counts as
    // failed, and asking again while that open is pending fails at once.
    QList<QPair<QString, int>> startInput(int inputId, const QString &deviceId, bool split,
                                          QString *error);
    void stopInput(int inputId);
    // True without such an input, when its device reports an error or stopped,
    // or when no sound has come from it for over 2500 ms of the clock.
    bool inputFailed(int inputId) const;
    // The clock the inputs' silence is measured on; the machine's steady clock
    // until the owner hands its context's.
    void setClock(std::shared_ptr<const StudioClock> clock);

    bool startBus(int bus, const QString &deviceId, QString *error);
    void stopBus(int bus);
    bool busPlaying(int bus) const;
    quint64 busFrames(int bus) const;
    // The bus's sound as its device plays it (gain applied, -1..1); counts the
    // frames and feeds the caption tap.
    void renderBus(int bus, float *out, int frames);
    void setCaptionTap(int bus, bool on);
    QVector<float> takeCaptionTap(int bus);

    bool startMonitor(const QString &deviceId, QString *error);
    void stopMonitor();

    // --- Surround ---------------------------------------------------------------
    void setSurroundLayout(int channels);
    void setSurroundPan(const QString &channelId, const SurroundPan &pan);
    bool startSurroundMonitor(const QString &deviceId, QString *error);
    void stopSurroundMonitor();
    QVector<float> surroundLevels();

    // --- Tracks and meters -------------------------------------------------------
    // Every file is stamped with its start: timeReference counts the 48 kHz
    // samples from midnight to the first (the start timecode of the
    // recording it belongs to); -1 takes the time of day now.
    bool startTrackRecording(const QString &folder, QString *error, qint64 timeReference = -1);
    // Whether a track recording started later adds the surround file while
    // the layout is 5.1 or 7.1; on until the owner says otherwise.
    void setSurroundTrack(bool on);
    // False when a file could not be written whole; *why names each with its reason.
    bool stopTrackRecording(QString *why = nullptr);
    bool recordingTracks() const { return m_recordingTracks.load(); }
    QString trackFolder() const;
    QPair<float, float> takeChannelMeter(const QString &key);
    QHash<QString, QPair<float, float>> takeLevels();

    // Runs the mixing pass up to the real-time position (the engine's timer
    // does it every 10 ms; tests call it to mix without waiting).
    void pump();
    qint64 mixPosition() const;
    // With free running off the engine mixes only when a reader or a device
    // asks (offline work and exact tests); on by default. A source's sound
    // then plays as soon as it is queued, without the lead it keeps on the clock.
    void setFreeRunning(bool on);

    // State read without the lock.
    std::atomic<int> surroundChannels{0};
    std::atomic<bool> outputsActive{false};
    std::atomic<bool> monitorRunning{false};
    std::atomic<quint64> monitorPlayed{0};
    std::atomic<bool> surroundMonitorRunning{false};
    std::atomic<bool> microphoneRunning{false};
    struct BusState
    {
        std::atomic<bool> started{false};
        std::atomic<quint64> frames{0};
    };
    BusState buses[2];

private:
    struct State;
    struct Devices;
    struct InputHome;
    // Closes an opened input on its own thread and ends that thread.
    void closeInputHome(InputHome *home);
    // Starts a home whose thread runs open (fills home.in and, on failure,
    // home.message) and then, when it worked and the owner still waits,
    // attach; the caller waits on home->done with the time limit.
    InputHome *openInHome(const std::function<bool(InputHome &home)> &open,
                          const std::function<void(InputHome &home)> &attach);
    // Whether the home's open has not returned yet.
    static bool homePending(InputHome *home);
    // Closes a home, or leaves a pending one to close itself when its open returns.
    void dropHome(InputHome *home);
    bool onEngineThread(const std::function<bool()> &work);
    // Closes every device and ends the threads; once.
    void stopThreads();
    // Opens a device on the engine thread: running says whether it works
    // afterwards, *error (when given) why not, from the message work sets.
    bool startOnEngine(std::atomic<bool> &running, QString *error,
                       const std::function<bool(QString &message)> &work);
    // Closes a device on the engine thread; running goes false.
    void stopOnEngine(std::atomic<bool> &running, const std::function<void()> &work);
    void writeTracks();

    mutable QMutex m_mutex;
    std::unique_ptr<State> m_state;      // under m_mutex
    std::shared_ptr<const StudioClock> m_clock = StudioClock::system(); // under m_mutex
    std::unique_ptr<Devices> m_devices;  // engine thread only
    // Each input device opens and runs on a thread of its own, so that a
    // device that never finishes opening holds neither the caller nor the
    // mixing; caller's thread only.
    std::map<int, InputHome *> m_inputHomes;
    InputHome *m_micHome = nullptr;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;        // lives on m_thread
    std::atomic<bool> m_recordingTracks{false};
    // Last: made once the thread runs, gone first.
    StopAtExit m_stopAtExit{[this] { stopThreads(); }};
};
