#pragma once

#include "common/stopatexit.h"
#include "studio/model/scene.h"
#include "studio/engine/compositor.h"
#include "studio/engine/drawrate.h"
#include "studio/engine/enginehooks.h"
#include "studio/engine/introstage.h"
#include "studio/engine/layoutstage.h"
#include "studio/engine/liveenginepool.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/outputstage.h"
#include "studio/engine/replaybuffer.h"
#include "studio/engine/replaystage.h"
#include "studio/engine/transitionstage.h"
#include "studio/engine/videolayout.h"
#include "studio/engine/windowstage.h"

#include <QImage>
#include <QList>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CaptureHub;
class StreamEncoder;
class StudioContext;

// The studio's frame thread: composes Program at the draw rate and chains
// its stages in each tick (transition, fade to black, layout, replay,
// intro, then the outputs), and hands pictures to the windows. Each stage
// keeps its own state under its own lock; the setters below forward to them.
class LiveEngine : public QThread
{
    Q_OBJECT
public:
    using ActiveTransition = ::ActiveTransition;
    using TickTransition = ::TickTransition;
    using ReplayClip = ::ReplayClip;
    using LayoutBackground = ::LayoutBackground;

    static constexpr int kThumbnails = WindowStage::kThumbnails;
    static constexpr int kWaitLimitMs = kPoolWaitLimitMs;
    static constexpr int kResyncPeriods = 5;        // later than this, lost time is dropped
    static constexpr double kLoadWeight = DrawRate::kLoadWeight;
    static constexpr double kHeavyShare = DrawRate::kHeavyShare;
    static constexpr double kCalmShare = DrawRate::kCalmShare;
    static constexpr int kReplayFadeMs = ReplayStage::kFadeMs;
    static constexpr int kReplayFadeLeadMs = ReplayStage::kFadeLeadMs;
    static constexpr int kMarkStaggerMs = ReplayStage::kMarkStaggerMs;
    static constexpr int kMarkDrawMs = ReplayStage::kMarkDrawMs;
    static constexpr int kIntroEndingMs = IntroStage::kEndingMs;
    static constexpr int kVideoIntroTailMs = IntroStage::kVideoTailMs;
    static constexpr QSize kPreviewSize = WindowStage::kPreviewSize;
    static constexpr QSize kThumbnailSize = WindowStage::kThumbnailSize;
    static constexpr QSize kGridSize = WindowStage::kGridSize;
    static constexpr QSize kMonitorSize{1280, 720};

    LiveEngine(CaptureHub *hub, StreamEncoder *encoder, QObject *parent = nullptr);
    ~LiveEngine() override;

    void setCanvas(const QSize &size, int broadcastRate);
    void setSmoothSlowMotion(bool on);
    void setFadeToBlack(bool on);
    void setProgramHook(std::function<void(const QImage &)> hook);
    // The studio's services, set before the thread starts; without them the
    // engine does without the later modules' hooks.
    void setContext(std::shared_ptr<const StudioContext> context);
    void shutdown();

    QSize canvas() const { return m_rate.canvas(); }
    int drawRate() const { return m_rate.drawRate(); }
    int broadcastRate() const { return m_rate.broadcastRate(); }
    bool heavyLoad() const { return m_rate.heavyLoad(); }

    // The stages, for callers that talk to one of them.
    TransitionStage &transitions() { return m_transitions; }
    LayoutStage &layout() { return m_layout; }
    ReplayStage &replay() { return m_replay; }
    IntroStage &intro() { return m_intro; }
    OutputStage &outputs() { return m_outputs; }
    WindowStage &windows() { return m_windows; }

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
    // Screen 2 draws its tiles at their own size (WindowStage::setGridSize).
    void setGridPictureSize(const QSize &size);
    QSize gridPictureSize() const;

    // Replay. Each is false when it hands over nothing to play (fewer than two frames):
    // true, the replay comes on air at the next tick.
    bool playReplay(qint64 fromMs, qint64 toMs, double speed, int angle);
    bool startReplayClip(const QList<ReplayBuffer::Frame> &frames, double speed,
                         std::shared_ptr<Telestration> telestration, qint64 holdAtMs, qint64 holdMs);
    bool playReplaySequence(const QList<QList<ReplayBuffer::Frame>> &clips, const QList<double> &speeds);
    void stopReplay();
    void setReplayAngles(const QStringList &sources);
    void setReplayKeep(bool on, int seconds);
    void setReplayLook(const ReplayLook &look);
    void setReplayTag(bool shown);
    ReplayBuffer &programReplayStore() { return m_replay.programStore(); }
    ReplayBuffer &angleStore(int index) { return m_replay.angleStore(index); }

    // Intros.
    void playIntro(std::shared_ptr<IntroPlay> intro);
    void stopIntro();

    // The steps of one tick, in loop order. They belong to the engine
    // thread; they are public so that a test can drive ticks by hand with
    // the thread not started. Each step signals with its stage's lock released.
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
    const VideoLayout::Frame &currentShape() const { return m_layout.currentShape(); }
    int visibleLanes() const { return m_layout.visibleLanes(); }
    bool layoutActive() const { return m_layout.active(); }
    bool replayOnAir() const { return m_replay.onAir(); }
    const ReplayClip *clipOnAir() const { return m_replay.clipOnAir(); }
    double replayMix() const { return m_replay.mix(); }
    double replayWipe() const { return m_replay.wipe(); }
    double frameBlend() const { return m_replay.frameBlend(); }
    bool introOnAir() const { return m_intro.onAir(); }
    double introPositionMs() const { return m_intro.positionMs(); }

    // Compositors the owner reaches directly.
    Compositor programCompositor;
    Compositor overlayCompositor;
    Compositor incomingCompositor;
    Compositor previewCompositor;
    Compositor &laneCompositor(int lane) { return m_layout.laneCompositor(lane); }
    // What every compositor of the engine draws from besides its scene (the
    // rundown's scenes, published values, the modules' hooks), now and for
    // those its stages make later. A whole new snapshot each time.
    void setCompositorTables(const std::shared_ptr<const CompositorTables> &tables);

    // Window hand-off flags; the window clears them once it took the picture.
    std::atomic<bool> programBusy{false};
    std::atomic<bool> previewBusy{false};
    std::array<std::atomic<bool>, kThumbnails> thumbnailBusy{};

signals:
    void programFrameReady(QImage frame);
    // The first Program frame that shows another scene, with the frame's
    // time on the monotonic clock (the time the encoders stamp it with).
    void programSceneShown(qint64 sceneId, qint64 frameMs);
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
    std::shared_ptr<const EngineHooks> hooks() const;
    void writeTickTiming(qint64 nowMs, bool transition, qint64 composeUs, qint64 outputsUs, qint64 handoffUs,
                         qint64 jobUs, qint64 endUs, qint64 gridUs);

    CaptureHub *m_hub = nullptr;
    std::shared_ptr<const StudioContext> m_context;

    // The stages, in tick order; they draw with the compositors above.
    TransitionStage m_transitions;
    LayoutStage m_layout;
    ReplayStage m_replay;
    IntroStage m_intro;
    OutputStage m_outputs;
    WindowStage m_windows;

    // Fade to black: the request, then the engine thread's level.
    std::atomic<bool> m_fadeToBlack{false};
    double m_fadeLevel = 0;

    std::mutex m_hookMutex;
    std::function<void(const QImage &)> m_programHook;

    DrawRate m_rate;
    std::atomic<bool> m_running{true};
    // Last: made once the engine can stop, gone first.
    StopAtExit m_stopAtExit{[this] { shutdown(); }};
};
