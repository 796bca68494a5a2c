#pragma once

#include "studio/engine/livedestination.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/streamencoder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class AudioCapture;
class LiveEngine;
class LiveWindow;
class SceneSender;
class QWidget;
class StudioContext;
class QWidget;
struct Scene;

// One encoding of the broadcast and the destinations it serves, in the
// order they first appear.
struct EncoderGroup
{
    StreamQuality quality;
    int x = 50;
    int y = 50;
    int zoom = 100;
    bool clean = false;
    qint64 graphicsScene = 0;
    bool surround = false;
    QList<int> indexes;
    QList<EncoderSettings::Destination> entries;

    QSize frameSize() const { return pictureSize(quality); }
    bool hasDefaultFraming() const { return x == 50 && y == 50 && zoom == 100 && !clean && graphicsScene == 0; }
};

// Going live and ending the broadcast: the destinations and their checks,
// one encoder per distinct encoding, the retries of a broadcast that could
// not connect or was lost, the rejoins of a lost destination, the air state
// with its texts and clock, and the statistics gathered while live.
class OnAirArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own.
    struct Services
    {
        std::shared_ptr<const StudioContext> context; // handed to the encoders it makes
        AudioCapture *audio = nullptr;
        StreamEncoder *mainEncoder = nullptr; // the first group's encoder
        LiveEngine *engine = nullptr;
        QWidget *window = nullptr; // parents the studio-busy notice
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        // The record going live (the test set-up when there is one) and the stored one.
        std::function<const BroadcastSettings &()> settings;
        std::function<const BroadcastSettings &()> storedSettings;
        // The test set-up of a broadcast, for this run only.
        std::function<void(const BroadcastSettings &)> setTestSettings;
        // A destination that cannot join is switched off in the record going live.
        std::function<void(int index)> switchOffDestination;
        std::function<void()> saveSettings;
        std::function<void(const QString &text, int ms)> showStatus;
        // A destination's problem shown in the Live window, when the studio is shown.
        std::function<void(int destination)> showProblemDestination;
        // The stored record the Live window's edits go into.
        std::function<BroadcastSettings &()> record;
        std::function<void(QWidget *)> openToolWindow;
        // Brings a section that stands on Screen 3 forward there, without the notice; false elsewhere.
        std::function<bool(const QString &section)> raiseOnScreen3;
        std::function<SceneSender *()> sceneSender; // may give null
        std::function<const Scene *(qint64 id)> findScene;
        // The broadcast's engine outputs, kept by their owner; a new list goes to the engine at once.
        std::function<QList<OutputConfig>()> destinationOutputs;
        std::function<void(const QList<OutputConfig> &)> setDestinationOutputs;
        std::function<void()> updateBusyState;
        // The header: the air text, the lamp, the statistics line ("" clears it) and the Go Live key.
        std::function<void(const QString &)> showAirText;
        std::function<void(StreamEncoder::State)> showAirLamp;
        std::function<void(const QString &)> showAirDetail;
        std::function<void(bool)> enableGoLive;
        // A recording, an ISO recording or an output runs.
        std::function<bool()> recordingOrOutput;
    };

    OnAirArea(Services services, Host host, QObject *parent = nullptr);

    // The Live window, a tool window of the window; its edits are saved and
    // its switches join or leave the running broadcast.
    LiveWindow *makeLiveWindow(QWidget *window);
    LiveWindow *liveWindow() const { return m_liveWindow; }
    // The Live window on the stored record, with a destination chosen (-1 for none).
    void showLiveWindow(int destination);
    // The stored record into the Live window, when there is one.
    void refreshLiveWindow();

    // Starts every switched-on destination, one encoder per distinct
    // encoding; refuses with the first problem shown when one is incomplete.
    void goLive();
    // Ends the broadcast on the next turn of the event loop.
    void markStopping();
    // Nothing is live, recording or on an output; canChangeStudio says why
    // not in a box and answers false.
    bool studioIdle() const;
    bool canChangeStudio();
    // The Go Live key: starts when off air or failed and ends the broadcast otherwise.
    void onGoLiveButton();
    QString destinationLabel(int index) const;
    QString checkDestination(int index) const; // empty when it can go live
    StreamEncoder::State airState() const { return m_airState; }
    // Connecting, live or stopping, or a destination's own encoder still exists.
    bool broadcastRunning() const;
    QString airStatusText() const { return m_airStatusText; }
    QList<int> destinationStates() const { return m_destinationStates; }
    // The encoders of the broadcast in group order, the main one first.
    QList<StreamEncoder *> destinationEncoders() const { return m_groupEncoders; }
    QList<int> encoderDestinations(StreamEncoder *encoder) const { return m_encoderDestinations.value(encoder); }
    // The broadcast's encoders beside the main one.
    const QList<StreamEncoder *> &extraEncoders() const { return m_extraEncoders; }
    void addExtraEncoder(StreamEncoder *encoder) { m_extraEncoders.append(encoder); }
    void onEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail);
    void onDestinationState(int index, StreamEncoder::State state, const QString &detail);
    // "hh:mm:ss" of the air clock; "00:00:00" before the first broadcast.
    QString liveTimerText() const;
    bool airClockRunning() const { return m_airClockRunning; }
    // Once a second while live: the sent rate, frames and drops, the slow-connection notice.
    void refreshAirStatistics();
    QString broadcastStatisticsText() const;
    QString airStatisticsLine() const;
    // The outputs losing pictures now, named; empty when none is.
    static QString losingPicturesText();
    qint64 sentKbps() const { return m_sentKbps; }
    qint64 sentFps() const { return m_sentFps; }
    qint64 droppedFrames() const { return m_droppedFrames; }
    // A test set-up of a broadcast to plain addresses; it overrides the
    // record for this run only and is never saved.
    void configureTestBroadcast(const QStringList &addresses, int height, int fps, int kbps);
    // The key goes to destination 1 through the streaming window, as if typed there.
    void saveStreamKey(const QString &key);
    // Switches one destination on or off during a broadcast: on joins a
    // running encoder of the same encoding or starts one; off drops it from
    // its encoder while the others go on. Answers the air state at the call.
    int toggleDestination(int index, bool on);
    // Automatic reconnection attempts since the operator last went live.
    int reconnectCount() const { return m_reconnectCount; }

signals:
    // The broadcast began connecting; retry when its own retry timer started it.
    void connecting(bool retry);
    void broadcastFailed(const QString &detail);
    void destinationLost(int index, const QString &detail);
    // Once a second while live: this second's frames and kilobits, the
    // encoder's target, the totals (drops of every encoder, frames and bytes
    // of the main one) and its name.
    void airFigures(qint64 fps, qint64 kbps, int targetKbps, qint64 droppedTotal, qint64 framesTotal, qint64 bytesTotal,
                    const QString &encoderName);

signals:
    // The main stream's first live state of a broadcast, and its end (off or failed) after it was live.
    void broadcastStarted();
    void broadcastEnded();

private:
    void watchEncoder(StreamEncoder *encoder);
    void setAirState(StreamEncoder::State state, const QString &detail);
    void endBroadcast();
    void scheduleRejoin(int index, const QString &detail);
    OutputConfig groupOutput(const EncoderGroup &group, StreamEncoder *encoder) const;
    EncoderSettings groupRun(const EncoderGroup &group, int surroundChannels) const;

    Services m_services;
    Host m_host;
    LiveWindow *m_liveWindow = nullptr;
    StreamEncoder::State m_airState = StreamEncoder::Idle;
    QString m_airStatusText;
    QString m_shownLosing; // the losses line shown off air
    QStringList m_destinationLabels;
    QList<int> m_destinationStates = QList<int>(BroadcastSettings::kDestinations, 0);
    std::array<int, BroadcastSettings::kDestinations> m_destinationRetries{};
    std::array<bool, BroadcastSettings::kDestinations> m_onBackupServer{};
    int m_reconnectCount = 0;
    int m_airRetryCount = 0;
    bool m_restarting = false;
    bool m_retryRun = false; // the running go-live was started by a retry
    bool m_stopping = false;
    bool m_reachedAir = false;
    QList<StreamEncoder *> m_groupEncoders;
    QList<StreamEncoder *> m_extraEncoders;
    QHash<StreamEncoder *, int> m_encoderStates;
    QHash<StreamEncoder *, QList<int>> m_encoderDestinations;
    QHash<StreamEncoder *, EncoderGroup> m_encoderEncodings; // the encoding each broadcast encoder sends
    QSet<StreamEncoder *> m_watchedEncoders;
    int m_startKbps = 0;
    struct AirCounters
    {
        qint64 frames = 0;
        qint64 dropped = 0;
        qint64 bytes = 0;
    } m_previousStats;
    qint64 m_sentKbps = 0;
    qint64 m_sentFps = 0;
    qint64 m_droppedFrames = 0;
    int m_currentKbps = 0;
    int m_lowestKbps = 0;
    bool m_slowNoticeShown = false;
    QElapsedTimer m_airClock;
    bool m_airClockRunning = false;
    bool m_broadcastLive = false;
    qint64 m_airClockStoppedMs = 0;
};

// -- on air: the rules that need no area --
// What the Live window's statistics panel is made from.
struct BroadcastStatistics
{
    struct Destination
    {
        int index = 0;
        int state = 0; // StreamEncoder::State
        bool backup = false;
    };
    QStringList encoders; // the main encoder's name first
    qint64 frames = 0;
    qint64 dropped = 0;
    qint64 bytes = 0;
    int currentKbps = 0;
    int startKbps = 0;
    qint64 sentKbps = 0;
    qint64 fps = 0;
    qint64 onAirMs = 0;
    int reconnects = 0;
    QList<Destination> destinations; // switched on, in index order
};
QString broadcastStatisticsText(const BroadcastStatistics &stats);
// The switched-on destinations grouped by their eleven encoding values.
QList<EncoderGroup> encoderGroups(const BroadcastSettings &settings, bool surroundRunning,
                                  const std::array<bool, BroadcastSettings::kDestinations> &onBackup = {});
// Live beats Connecting beats Stopping; otherwise the state just received.
StreamEncoder::State combinedAirState(const QList<int> &states, StreamEncoder::State received);
// Seconds before the n-th (from 1) retry of the whole broadcast: 3, 6, 9
// before it first reached the air, min(3n, 30) up to 30 after; -1: no more.
int broadcastRetryDelayS(bool reachedAir, int attempt);
