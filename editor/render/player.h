#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/placement.h"
#include "editor/render/soundout.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QAudioSink;

namespace editor {

// frameSize fitted into limit (never larger than the frame, aspect kept),
// divided by scale when above 1, each side even and at least 2.
QSize renderSize(QSize limit, QSize frameSize, int scale);
inline QSize playbackPictureSize(QSize limit, QSize frameSize, int scale)
{
    return renderSize(limit, frameSize, scale);
}

// Plays the open sequence in real time: pictures for the monitor, sound
// through the default output, levels and loudness. A worker thread renders
// pictures and mixes sound ahead; a 4 ms timer on the owner's thread shows
// frames by the sound device's own clock.
class Player : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAheadFrames = 4;
    // Clips that begin within this many frames of the next one drawn have
    // their files opened and read to their first picture beforehand.
    static constexpr int kPrepareAheadFrames = 12;
    // Clips the playhead left this long ago keep their readers.
    static constexpr int kKeepBehindSeconds = 2;
    // How long a stopped picture stays unchanged before the files of the
    // frame after it are read (a scrub asks for the next one sooner).
    static constexpr int kIdlePrepareMs = 60;
    // A stopped picture whose drawing a seek to another frame interrupted
    // means the playhead is being dragged: from then on each frame first
    // shows a quick picture (the frame from memory, one within
    // kNearbyCachedFrames there showing the same clips, or each clip's key
    // frame nearest it among the frames the clip shows, its first frame
    // decoded once when it shows none), and its exact picture is drawn once no other seek came for this
    // long. Another seek interrupts that drawing between two packets.
    static constexpr int kScrubRestMs = 40;
    static constexpr int kNearbyCachedFrames = 12;
    static constexpr int kSoundAheadFrames = 19200; // 400 ms
    static constexpr int kPrerollSoundFrames = 4800;
    static constexpr int kPrerollMs = 700;
    static constexpr int kSinkBufferUs = 80000;

    // Without a context: the empty one.
    explicit Player(QSize pictureSize, std::shared_ptr<const EditorContext> context = {}, QObject *parent = nullptr);
    ~Player() override;

    // mediaFolder: where relative media paths of the project are read from.
    // While playing at an unchanged frame rate the run goes on: frames drawn
    // from then on use the new project, queued frames whose picture is
    // unchanged are kept, the others are drawn again whenever the lead of
    // kAheadFrames is full (a drawing that cannot keep up shows them as they
    // were rather than late). The sound already mixed ahead (at most
    // kSoundAheadFrames) plays out as it was.
    void setProject(const Project &project, const QString &mediaFolder = {});
    void play();
    void stop();
    void seek(qint64 frame);
    void setPlaybackScale(int scale);
    void setUseProxies(bool on);
    // The camera the 3D layers are seen through instead of the sequence's own,
    // or none (null); a stopped picture is drawn again with it.
    void setCameraOverride(const CameraPose *pose);
    bool hasCameraOverride() const;
    std::vector<float> recentSound(int frames);
    static int sampleRate() { return 48000; }
    // Milliseconds of the run so far: while the sink works, the sound it has
    // taken (framesPlayed at 48 kHz) less its buffer; without a sink, or once
    // it stopped with an error, the elapsed time less the buffer.
    static qint64 runClockMs(bool sinkWorking, qint64 framesPlayed, qint64 elapsedMs, int latencyMs);
    // Whether a run's clock may start: its lead of pictures full (kAheadFrames,
    // or every frame up to the end) and kPrerollSoundFrames of sound mixed, or
    // kPrerollMs gone by. The first frames of a run may open and position the
    // files they read; a clock started on one picture would drop the next ones.
    static bool prerollDone(int queuedFrames, bool queuedToEnd, qint64 soundFrames, qint64 elapsedMs);

    qint64 position() const { return m_position; }
    qint64 length() const { return m_length; }
    bool isPlaying() const { return m_playing; }
    // The largest picture it draws; the playback scale and the sequence fit within it.
    QSize pictureSize() const { return m_pictureSize; }
    bool hasSink() const { return m_sink != nullptr; }
    int latencyMs() const { return m_latencyMs; }
    int playbackScale() const { return m_playbackScale; }

signals:
    void frameShown(qint64 frame, const QImage &image);
    void positionChanged(qint64 frame);
    void playingChanged(bool playing);
    void levels(float left, float right);
    void loudness(double momentary, double shortTerm, double integrated, double truePeak);
    void frameStats(qint64 shown, qint64 dropped);
    void playbackReport(qint64 shown, qint64 dropped);

private:
    struct Pending
    {
        Project project;
        QString folder;
    };
    struct Ahead
    {
        qint64 frame = 0;
        QImage picture;
        qint64 revision = 0; // the project revision it was drawn from
        QByteArray key;      // its frame key, to keep it when a new project draws it alike
    };

    void tick();
    void startSink();
    void stopSink();
    void startRun();
    qint64 clockMs() const;
    void workerLoop();
    // Under m_mutex: the first queued frame drawn from an older project
    // (-1 for none), and the next frame to draw (-1 for none).
    qint64 firstStaleLocked() const;
    qint64 nextToDrawLocked();
    // Hands a stopped picture drawn for generation g to the owner's thread.
    // One drawn before a later seek of the same project is shown all the
    // same: it is near the playhead, and the later frame's picture follows.
    void showStill(qint64 g, qint64 revision, qint64 cameraRevision, qint64 frame, const QImage &picture);

    std::shared_ptr<const EditorContext> m_context;
    QSize m_pictureSize;
    std::thread m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    bool m_stopRequested = false;
    std::optional<Pending> m_pendingProject;
    qint64 m_singleFrame = -1;
    bool m_workerPlaying = false;
    // Read without the lock by the drawing's interrupt.
    std::atomic<qint64> m_generation{0};
    qint64 m_revision = 0;   // raised by every setProject
    qint64 m_lastTaken = -1; // the last frame of the run the owner took from m_frames
    qint64 m_renderNext = 0;
    qint64 m_samplePosition = 0;
    std::deque<Ahead> m_frames;
    std::optional<CameraPose> m_cameraOverride;
    qint64 m_cameraRevision = 0; // raised by every setCameraOverride
    // Atomics shared with the worker.
    std::atomic<qint64> m_playhead {0};
    std::atomic<bool> m_useProxies {false};
    std::atomic<int> m_playbackScale {1};
    std::atomic<double> m_momentary {-100};
    std::atomic<double> m_shortTerm {-100};
    std::atomic<double> m_integrated {-100};
    std::atomic<double> m_truePeak {-100};
    // Owner's thread.
    bool m_playing = false;
    bool m_clockStarted = false;
    qint64 m_position = 0;
    qint64 m_length = 0;
    qint64 m_playStart = 0;
    int m_fps = 25;
    int32_t m_sequenceId = 0;
    QElapsedTimer m_soundClock;
    QElapsedTimer m_runClock;
    QTimer m_timer;
    QAudioSink *m_sink = nullptr;
    bool m_sinkTried = false;
    SoundOut *m_soundOut = nullptr;
    int m_latencyMs = 0;
    qint64 m_lastShown = -1;
    qint64 m_shown = 0;
    qint64 m_dropped = 0;
};

// The "playtest" batch mode: plays a project file for about three seconds
// and prints how playback kept time. 2 when the project cannot be read.
int playTestMode(const std::shared_ptr<const EditorContext> &context, const QString &projectPath);

} // namespace editor
