#pragma once

#include "studio/app/database.h"
#include "studio/engine/compositor.h"
#include "studio/engine/enginehooks.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/replaybuffer.h"
#include "studio/engine/videolayout.h"

#include <QColor>
#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CaptureHub;
class StreamEncoder;

// How a replay comes on air and what its tag says.
struct ReplayLook
{
    enum Transition { Fade = 0, Cut = 1, Wipe = 2 };

    QString tagText = QStringLiteral("REPLAY");
    QColor color = QColor(198, 40, 40);
    int transition = Fade;
    bool badge = true;
    int corner = 0; // 0 top left, 1 top right, 2 bottom left, 3 bottom right
};

// dest = a*(256-weight)/256 + b*weight/256 per channel, alpha 255; b null is black.
void blendFrames(QImage &destination, const QImage &a, const QImage *b, int weight);

// Waits for every job of the pool. Past limitMs it logs the error entry
// lateText (its %1 the limit in seconds) and goes on waiting: a job still
// running may use an encoder or compositor its caller is about to free.
// Returns whether the jobs ended within the limit.
bool waitForPoolJobs(QThreadPool &pool, int limitMs, const QString &lateText);

// The studio's frame thread: composes Program at the draw rate with its
// transitions, layouts, replays, intros and fade to black, feeds the replay
// stores, the main encoder and the outputs, and hands pictures to the windows.
class LiveEngine : public QThread
{
    Q_OBJECT
public:
    struct ActiveTransition
    {
        enum Kind { Mix = 0, Push = 1, Stinger = 2, Style = 3 };

        int kind = Mix;
        bool manual = false;
        qint64 startMs = -1;
        int durationMs = 1;
        double position = 0;
        QString style;
        int value = 0;
    };

    struct ReplayClip
    {
        QList<ReplayBuffer::Frame> frames;
        double speed = 1.0;
        qint64 startMs = -1;
        qint64 endMs = -1;
        qint64 holdAtMs = -1;
        qint64 holdMs = 0;
        std::shared_ptr<Telestration> telestration;
        QList<qint64> markStarts;
        QList<double> markProgress;
        double position = 0;
        QMap<int, QFuture<QImage>> decodes;
        int shownIndex = -1;
        int nextIndex = -1;
        QImage picture;
        QImage nextPicture;
        bool fadeIn = true;
        bool fadeOut = true;
    };

    struct LayoutBackground
    {
        QColor color = Qt::black;
        QImage picture;
        QHash<quint64, QImage> scaledPictures; // filled to each size, added by the engine thread
        QString video;
        std::array<QRgb, 256> palette{};
    };

    static constexpr int kThumbnails = 8;
    static constexpr int kWaitLimitMs = 5000;       // then a late pool or loop is logged
    static constexpr int kResyncPeriods = 5;        // later than this, lost time is dropped
    static constexpr double kLoadWeight = 0.05;     // of each tick in the work average
    static constexpr double kHeavyShare = 0.45;     // of the broadcast frame budget
    static constexpr double kCalmShare = 0.25;
    static constexpr int kReplayFadeMs = 240;
    static constexpr int kReplayFadeLeadMs = 40;
    static constexpr int kMarkStaggerMs = 350;      // between drawing marks due together
    static constexpr int kMarkDrawMs = 550;
    static constexpr int kIntroEndingMs = 750;      // played after the hold point
    static constexpr int kVideoIntroTailMs = 300;
    static constexpr QSize kPreviewSize{640, 360};
    static constexpr QSize kThumbnailSize{320, 180};
    static constexpr QSize kGridSize{480, 270};
    static constexpr QSize kMonitorSize{1280, 720};

    LiveEngine(CaptureHub *hub, StreamEncoder *encoder, QObject *parent = nullptr);
    ~LiveEngine() override;

    void setCanvas(const QSize &size, int broadcastRate);
    void setSmoothSlowMotion(bool on);
    void setFadeToBlack(bool on);
    void setProgramHook(std::function<void(const QImage &)> hook);
    void shutdown();

    QSize canvas() const;
    int drawRate() const { return m_drawRate.load(); }
    int broadcastRate() const { return m_broadcastRate.load(); }
    bool heavyLoad() const { return m_heavyLoad.load(); }

    // Transitions.
    void startTransition(int kind, int durationMs, const Scene &target, const QString &style, int value);
    void beginManualTransition(const Scene &target);
    void setTransitionPosition(double position);
    void cancelTransition();
    bool transitionRunning() const;

    // Video layouts.
    void setVideoLayout(int layout, int animationMs, const VideoLayout::Places &places);
    void setLaneScene(int lane, const Scene &scene);
    void setLayoutBackground(const QColor &color, const QImage &picture, const QString &video, const QColor &videoColor);
    void refreshVideoLayout();

    // Outputs and window pictures.
    void setOutputs(const QList<OutputConfig> &outputs);
    void setPreviewScene(const Scene &scene);
    void refreshOutputScenes(const QList<Scene> &scenes);
    void setThumbnailScenes(const QList<Scene> &scenes);
    void setGridScenes(const QList<Scene> &scenes);
    void releaseGridTile(int index);

    // Replay.
    void playReplay(qint64 fromMs, qint64 toMs, double speed, int angle);
    void startReplayClip(const QList<ReplayBuffer::Frame> &frames, double speed,
                         std::shared_ptr<Telestration> telestration, qint64 holdAtMs, qint64 holdMs);
    void playReplaySequence(const QList<QList<ReplayBuffer::Frame>> &clips, const QList<double> &speeds);
    void stopReplay();
    void setReplayAngles(const QStringList &sources);
    void setReplayKeep(bool on, int seconds);
    void setReplayLook(const ReplayLook &look);
    void setReplayTag(bool shown);
    ReplayBuffer &programReplayStore() { return *m_programStore; }
    ReplayBuffer &angleStore(int index) { return *m_angleStores[index]; }

    // Intros.
    void playIntro(std::shared_ptr<IntroPlay> intro);
    void stopIntro();

    // The steps of one tick, in loop order. They belong to the engine
    // thread; they are public so that a test can drive ticks by hand with
    // the thread not started.
    struct TickTransition
    {
        std::optional<ActiveTransition> snapshot;
        double position = 0;
        bool completed = false;
        bool cancelled = false;
    };
    TickTransition stepTransition(qint64 nowMs);
    void emitTransitionOutcome(const TickTransition &t);
    void stepFade();
    void stepLayout(qint64 nowMs);
    void stepReplay(qint64 nowMs);
    void stepIntro(qint64 nowMs);
    QImage compose(const QSize &size, qint64 nowMs, const std::optional<ActiveTransition> &transition,
                   double position, bool withOverlays);
    QImage composeVideoLayout(const QSize &size, const QSize &sceneSize, qint64 nowMs, const QImage &program);
    void feedOutputs(const QImage &program, qint64 nowMs, qint64 timestampMs,
                     const std::optional<ActiveTransition> &transition, double position);
    // The picture a Program output gets from the composition of its frame size.
    static QImage outputPicture(const OutputConfig &config, const QImage &frame, Compositor &ownGraphics, qint64 nowMs);
    QImage replayOverlay(const QImage &live, const QSize &size);
    QImage replayPicture(ReplayClip &clip, int index);

    // Engine-thread state a test may read between hand-driven ticks.
    double fadeLevel() const { return m_fadeLevel; }
    const VideoLayout::Frame &currentShape() const { return m_currentShape; }
    int visibleLanes() const { return m_visibleLanes; }
    bool layoutActive() const { return m_activeLayout != 0 || m_animating; }
    bool replayOnAir() const { return m_currentClip.has_value(); }
    const ReplayClip *clipOnAir() const { return m_currentClip ? &*m_currentClip : nullptr; }
    double replayMix() const { return m_replayMix; }
    double replayWipe() const { return m_replayWipe; }
    double frameBlend() const { return m_frameBlend; }
    bool introOnAir() const { return m_currentIntro != nullptr; }
    double introPositionMs() const { return m_introPositionMs; }

    // Compositors the owner reaches directly.
    Compositor programCompositor;
    Compositor overlayCompositor;
    Compositor incomingCompositor;
    Compositor previewCompositor;
    std::array<std::unique_ptr<Compositor>, 3> laneCompositors;

    // Window hand-off flags; the window clears them once it took the picture.
    std::atomic<bool> programBusy{false};
    std::atomic<bool> previewBusy{false};
    std::array<std::atomic<bool>, kThumbnails> thumbnailBusy{};

signals:
    void programFrameReady(QImage frame);
    void previewFrameReady(QImage frame);
    void thumbnailReady(int index, QImage frame);
    void gridFrameReady(int index, QImage frame);
    void transitionProgress(double position, double audioMix);
    void transitionFinished(bool completed);
    void replayStateChanged(bool playing);
    void introStateChanged(bool playing);

protected:
    void run() override;

private:
    struct OutputEntry
    {
        OutputConfig config;
        std::shared_ptr<Compositor> compositor;
        std::shared_ptr<std::atomic<bool>> busy;
    };
    struct GridTile
    {
        std::unique_ptr<Compositor> compositor;
        std::atomic<bool> busy{false};
    };

    void installTransition(const Scene &target, const ActiveTransition &transition);
    void applyRateRule();
    void loadControl(double sampleMs);
    void runWindowJob(qint64 nowMs);
    void startOutputJob(const OutputEntry &entry, qint64 nowMs, qint64 timestampMs, int rate);
    void writeTickTiming(qint64 nowMs, bool transition, qint64 composeUs, qint64 outputsUs, qint64 handoffUs,
                         qint64 jobUs, qint64 endUs);
    bool laneIsWhole() const;

    CaptureHub *m_hub = nullptr;
    StreamEncoder *m_mainEncoder = nullptr;

    // Intro hand-over.
    std::mutex m_engineMutex;
    std::shared_ptr<IntroPlay> m_pendingIntro;
    bool m_introStopRequested = false;
    std::shared_ptr<IntroPlay> m_currentIntro;
    qint64 m_introStartMs = 0;
    qint64 m_introStopMs = -1;
    qint64 m_introStopPosition = 0;
    double m_introPositionMs = 0;
    QImage m_introPicture;

    // Replay.
    std::mutex m_replayMutex;
    std::unique_ptr<ReplayBuffer> m_programStore;
    std::optional<ReplayClip> m_pendingClip;
    std::deque<ReplayClip> m_clipQueue;
    bool m_stopRequested = false;
    ReplayLook m_requestedLook;
    QStringList m_angleSources{QString(), QString(), QString(), QString()};
    std::array<std::unique_ptr<ReplayBuffer>, 4> m_angleStores;
    std::optional<ReplayClip> m_currentClip;
    ReplayLook m_look;
    std::atomic<bool> m_replayTagShown{true};
    double m_replayMix = 0;
    double m_replayWipe = 1;
    double m_frameBlend = 0;

    // Outputs and the multiview grid.
    std::mutex m_outputsMutex;
    QList<OutputEntry> m_outputs;
    std::mutex m_gridMutex;
    std::vector<std::unique_ptr<GridTile>> m_gridTiles;
    quint64 m_gridCursor = 0;

    // Transition.
    mutable std::mutex m_transitionMutex;
    std::optional<ActiveTransition> m_transition;
    Scene m_transitionTarget;
    bool m_cancelRequested = false;

    std::atomic<bool> m_fadeToBlack{false};
    double m_fadeLevel = 0;

    std::vector<std::unique_ptr<Compositor>> m_thumbnailCompositors;

    // Video layout: the request, then the engine thread's animation.
    std::mutex m_layoutMutex;
    int m_layout = 0;
    int m_animationMs = 0;
    VideoLayout::Places m_places = VideoLayout::kIdentityPlaces;
    std::atomic<bool> m_layoutDirty{false};
    std::shared_ptr<LayoutBackground> m_background;
    int m_activeLayout = 0;
    VideoLayout::Places m_activePlaces = VideoLayout::kIdentityPlaces;
    int m_visibleLanes = 1;
    bool m_animating = false;
    qint64 m_animationStart = 0;
    int m_activeAnimationMs = 0;
    VideoLayout::Frame m_fromShape;
    VideoLayout::Frame m_toShape;
    VideoLayout::Frame m_currentShape;
    std::shared_ptr<LayoutBackground> m_backgroundInUse;
    QImage m_tintedVideo;

    QThreadPool m_replayDecodePool;
    QThreadPool m_backgroundPool;
    QThreadPool m_outputPool;

    std::atomic<bool> m_uiJobBusy{false};
    int m_thumbnailCursor = 0;
    std::atomic<int> m_thumbnailCount{0};

    std::atomic<bool> m_running{true};
    std::mutex m_hookMutex;
    std::function<void(const QImage &)> m_programHook;

    std::atomic<int> m_canvasWidth{1920};
    std::atomic<int> m_canvasHeight{1080};
    std::atomic<int> m_drawRate{30};
    std::atomic<int> m_broadcastRate{30};
    std::atomic<bool> m_smoothSlowMotion{false};
    std::atomic<bool> m_heavyLoad{false};
    double m_loadAverageMs = 0;
    qint64 m_lastStoredMs = -1;
};
