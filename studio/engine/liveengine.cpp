/*
 * Runs the studio's frame loop on its own thread and forwards the calls of its controls to the
 * stages that hold the state. Each tick steps transition, fade, layout, replay and intro first,
 * then composes one program picture, feeds it to replay and outputs, and last hands pictures to
 * the windows. Because the stepping comes before the composing, all pictures of a tick share one
 * transition snapshot and position. Ticks sit on a time grid that moves on by one period at a time
 * and restarts from the present when a tick overruns too far. Shutdown ends the loop before it
 * waits for the jobs the stages started.
 */
#include "studio/engine/liveengine.h"

#include "common/logevent.h"
#include "studio/engine/liveengineclock.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

// The variable is read once, at the first call, and kept for the life of the process; changing it
// later has no effect. Unset gives an empty path, which appendLine takes as "write nothing".
const QString &tickTimingPath()
{
    static const QString path = qEnvironmentVariable("JORV_TICK_TIMING");
    return path;
}

// The tests of the loop's pacing also want each tick's place on the grid,
// which the timing line does not carry: "JORV_TICK_GRID" names a file of one
// number a tick (µs from the loop's start, the time the frame is stamped with).
const QString &tickGridPath()
{
    static const QString path = qEnvironmentVariable("JORV_TICK_GRID");
    return path;
}

// The file is opened and closed for every line, so what was written stays readable while the loop
// runs. A file that cannot be opened loses the line silently and the loop carries on.
void appendLine(const QString &path, const QByteArray &line)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line);
}

// Test runs stand in for whatever can hold a tick (memory, a stalled
// source, a slow filter) with "JORV_TICK_HOLD=at,ms": the first tick from at
// ms of the loop on is held for ms.
struct TickHold
{
    // A negative start means no hold; the loop tests for it before comparing times.
    qint64 atMs = -1;
    qint64 ms = 0;
};

const TickHold &tickHold()
{
    // Parsed once. Both parts must be whole numbers, the start not negative and the length above
    // zero, else the default that never holds is used. "5000,200" makes the first tick at or after
    // 5000 ms sleep for 200 ms; "5000" alone gives one part and no hold.
    static const TickHold hold = [] {
        const QStringList parts = qEnvironmentVariable("JORV_TICK_HOLD").split(QLatin1Char(','));
        bool atRead = false, msRead = false;
        TickHold h;
        if (parts.size() == 2) {
            h.atMs = parts[0].toLongLong(&atRead);
            h.ms = parts[1].toLongLong(&msRead);
        }
        return atRead && msRead && h.atMs >= 0 && h.ms > 0 ? h : TickHold{};
    }();
    return hold;
}

} // namespace

// The transition stage works on the engine's own program and incoming compositors, and the window
// stage on its preview compositor and busy flags. The three callbacks capture this, so no window
// job may outlive the engine; shutdown() sees to that.
LiveEngine::LiveEngine(CaptureHub *hub, StreamEncoder *encoder, QObject *parent)
    : QThread(parent),
      programCompositor(hub),
      overlayCompositor(hub),
      incomingCompositor(hub),
      previewCompositor(hub),
      m_hub(hub),
      m_transitions(programCompositor, incomingCompositor),
      m_layout(hub),
      m_outputs(hub, encoder),
      m_windows(hub, previewCompositor, previewBusy, thumbnailBusy,
                {[this](const QImage &frame) { emit previewFrameReady(frame); },
                 [this](int index, const QImage &frame) { emit thumbnailReady(index, frame); },
                 [this](int index, const QImage &frame) { emit gridFrameReady(index, frame); }})
{
    programCompositor.liveStudio3D = true;
    incomingCompositor.liveStudio3D = true;
}

// Must come before the members go: the loop and the jobs use them, and Qt aborts when a QThread is
// destroyed while it runs.
LiveEngine::~LiveEngine()
{
    shutdown();
}

// The order matters: the loop starts window jobs, so it has to end before the wait for those jobs
// can be final. Calling it again, as the destructor does after an explicit shutdown, finds the
// thread finished and goes straight on.
void LiveEngine::shutdown()
{
    m_running = false;
    if (!wait(QDeadlineTimer(kWaitLimitMs))) {
        // Members are freed after this: the wait goes on until the tick ends.
        logEvent(LogLevel::Error, QStringLiteral("engine"),
                 tr("The frame loop did not stop within %1 s; still waiting for its last picture.")
                     .arg(kWaitLimitMs / 1000));
        wait();
    }
    m_windows.waitForJobs();
    m_outputs.waitForJobs();
    waitForStudio3DJobs(*hooks());
}

// The pool is idle on return in both cases; false only says that it took longer than the limit,
// which has been logged. lateText needs a %1 for the limit in whole seconds, so 2500 ms reads as
// 2.
bool waitForPoolJobs(QThreadPool &pool, int limitMs, const QString &lateText)
{
    if (pool.waitForDone(limitMs))
        return true;
    logEvent(LogLevel::Error, QStringLiteral("engine"), lateText.arg(limitMs / 1000));
    pool.waitForDone(-1);
    return false;
}

void LiveEngine::setCanvas(const QSize &size, int broadcastRate)
{
    if (m_hub)
        m_hub->setCanvasSize(size);
    m_rate.setCanvas(size, broadcastRate);
}

void LiveEngine::setSmoothSlowMotion(bool on)
{
    m_rate.setSmoothSlowMotion(on);
}

void LiveEngine::setFadeToBlack(bool on)
{
    m_fadeToBlack = on;
}

// The pointer is replaced without a lock and read by hooks(), which the loop calls as it starts,
// so set it before the thread is started.
void LiveEngine::setContext(std::shared_ptr<const StudioContext> context)
{
    m_context = std::move(context);
}

// Never returns null: without a context, or before hooks are published, callers get one shared
// empty set and can dereference the result directly. The returned pointer keeps that set alive
// even if another is published meanwhile.
std::shared_ptr<const EngineHooks> LiveEngine::hooks() const
{
    static const std::shared_ptr<const EngineHooks> none = std::make_shared<const EngineHooks>();
    if (!m_context)
        return none;
    std::shared_ptr<const EngineHooks> published = m_context->engineHooks.load();
    return published ? published : none;
}

// The loop calls the hook with this same mutex held. Once this returns, the former hook is neither
// running nor called again, so what it captured may be freed. A slow hook holds up both the frame
// and this call.
void LiveEngine::setProgramHook(std::function<void(const QImage &)> hook)
{
    std::lock_guard lock(m_hookMutex);
    m_programHook = std::move(hook);
}

// ---------------------------------------------------------------- transitions

void LiveEngine::startTransition(int kind, int durationMs, const Scene &target, const QString &style, int value)
{
    // The cast checks nothing: kind must be the number of an ActiveTransition::Kind.
    m_transitions.start(ActiveTransition::Kind(kind), durationMs, target, style, value);
}

void LiveEngine::beginManualTransition(const Scene &target)
{
    m_transitions.beginManual(target);
}

void LiveEngine::setTransitionPosition(double position)
{
    m_transitions.setPosition(position);
}

void LiveEngine::cancelTransition()
{
    m_transitions.cancel();
}

bool LiveEngine::transitionRunning() const
{
    return m_transitions.running();
}

TickTransition LiveEngine::stepTransition(qint64 nowMs)
{
    return m_transitions.step(nowMs);
}

// A completed transition reports position 1 and mix 1 before the finish, so listeners end on the
// final values even if the last step stopped short of them. If both end flags were set, completion
// would win.
void LiveEngine::emitTransitionOutcome(const TickTransition &t)
{
    if (t.snapshot) {
        emit transitionProgress(t.position, TransitionStage::audioMix(*t.snapshot, t.position));
    }
    if (t.completed) {
        emit transitionProgress(1, 1);
        emit transitionFinished(true);
    } else if (t.cancelled) {
        emit transitionFinished(false);
    }
}

// A full fade takes as many ticks as the draw rate, about one second: at 30 a tick moves the level
// by 1/30. Switching midway turns back from the current level without a jump.
void LiveEngine::stepFade()
{
    const double step = 1.0 / std::max(1, m_rate.drawRate());
    m_fadeLevel = std::clamp(m_fadeLevel + (m_fadeToBlack.load() ? step : -step), 0.0, 1.0);
}

// ---------------------------------------------------------------- loop

void LiveEngine::run()
{
    markAirThread(*hooks());
    const qint64 loopStart = steadyNs();
    qint64 base = loopStart;
    quint64 ticks = 0;
    bool first = true;
    bool held = false;
    qint64 shownSceneId = -1;
    while (m_running.load()) {
        const int tickRate = m_rate.drawRate();
        // The rate is read anew each tick, so a change takes effect from the next period on. A
        // rate of 30 gives 33,333,333 ns.
        const qint64 period = qint64(1000000000.0 * (1.0 / tickRate));
        const qint64 deadline = base + period;
        const qint64 tickStart = steadyNs();
        const qint64 nowMs = (tickStart - loopStart) / 1000000;

        const TickTransition transition = stepTransition(nowMs);
        emitTransitionOutcome(transition);
        stepFade();
        stepLayout(nowMs);
        stepReplay(nowMs);
        stepIntro(nowMs);
        if (first) {
            tickTimingPath();
            tickGridPath();
            first = false;
        }

        QElapsedTimer watch;
        // The test hold below falls inside this measurement and shows up as compose time.
        watch.start();
        if (const TickHold &hold = tickHold(); !held && hold.atMs >= 0 && nowMs >= hold.atMs) {
            held = true;
            QThread::msleep(quint64(hold.ms));
        }
        // Read once, so a canvas change during the tick cannot alter the size halfway through this
        // picture.
        const QSize size = canvas();
        const QImage program = compose(size, nowMs, transition.snapshot, transition.position, true);
        const qint64 composeUs = watch.nsecsElapsed() / 1000;
        // Asked after composing, as it tells which scene was really drawn. The signal carries the
        // same grid time as the frame given to the outputs, so the two can be matched.
        if (const qint64 shown = programCompositor.drawnSceneId(); shown != shownSceneId) {
            shownSceneId = shown;
            emit programSceneShown(shown, base / 1000000);
        }

        m_replay.feedAngles(m_hub, nowMs);
        // Stamped with the tick's place on the grid rather than the moment it
        // began: a tick that starts late still gives the picture of its frame.
        feedOutputs(program, nowMs, base / 1000000, transition.snapshot, transition.position);
        const qint64 outputsUs = watch.nsecsElapsed() / 1000;

        // Keeps window work near 30 a second: a rate of 60 gives every second tick, while 50 and
        // 25 give every tick, since the division yields 1 and 0 and the latter is raised to 1.
        const bool windowTick = ticks % quint64(std::max(1, m_rate.drawRate() / 30)) == 0;
        ++ticks;
        if (windowTick) {
            std::lock_guard lock(m_hookMutex);
            if (m_programHook)
                m_programHook(program);
        }
        const bool small = program.height() <= 1080;
        // The flag is claimed last, only when a picture will really be sent; claimed earlier, a
        // skipped tick would leave it set with nothing on its way. While it stays set, further
        // pictures are left out rather than queued. A program above 1080 lines is composed again
        // at monitor size, and only on window ticks.
        if ((small || windowTick) && !programBusy.exchange(true)) {
            if (small)
                emit programFrameReady(program);
            else
                emit programFrameReady(compose(kMonitorSize, nowMs, transition.snapshot, transition.position, true));
        }
        const qint64 handoffUs = watch.nsecsElapsed() / 1000;
        if (windowTick)
            m_windows.startJob(nowMs);
        const qint64 jobUs = watch.nsecsElapsed() / 1000;
        const qint64 endUs = watch.nsecsElapsed() / 1000;
        writeTickTiming(nowMs, transition.snapshot.has_value(), composeUs, outputsUs, handoffUs, jobUs, endUs,
                        (base - loopStart) / 1000);

        // Taken before the sleep, so the load is the work of the tick and not the idle time up to
        // its deadline.
        m_rate.addLoad(double(steadyNs() - tickStart) / 1e6);

        qint64 now = steadyNs();
        if (now > deadline + kResyncPeriods * period) {
            // Resynchronise: lost time is never caught up, and the frames it
            // held back count as dropped, as any picture Program skips does;
            // on the grid of this tick's rate, which load control may have
            // lowered since.
            const qint64 missed = (now - deadline + period - 1) / period;
            // The overrun is rounded up to whole periods: with a 20 ms period, a tick that ends 90
            // ms past its deadline and is over the limit counts 5 missed frames, the first of them
            // at the deadline.
            m_outputs.miss(double(deadline) / 1e6, double(period) / 1e6, missed, tickRate);
            base = now;
        } else {
            if (now < deadline)
                sleepUntilNs(deadline);
            // The next tick is placed at the deadline, not at the time of waking, so late wake-ups
            // do not add up to drift. After a slightly long tick the next starts at once and can
            // win the time back.
            base = deadline;
        }
    }
}

// The stopwatch values come in cumulative and are written as the length of each stage: 4000, 5500
// and 5600 µs become 4000, 1500 and 100. Both files get one line per tick, so equal line numbers
// belong together when both are on.
void LiveEngine::writeTickTiming(qint64 nowMs, bool transition, qint64 composeUs, qint64 outputsUs, qint64 handoffUs,
                                 qint64 jobUs, qint64 endUs, qint64 gridUs)
{
    appendLine(tickTimingPath(), QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                                     .arg(nowMs)
                                     .arg(transition ? 1 : 0)
                                     .arg(composeUs)
                                     .arg(outputsUs - composeUs)
                                     .arg(handoffUs - outputsUs)
                                     .arg(jobUs - handoffUs)
                                     .arg(endUs - jobUs)
                                     .toLatin1());
    appendLine(tickGridPath(), QByteArray::number(gridUs) + '\n');
}

// ---------------------------------------------------------------- window pictures

void LiveEngine::setPreviewScene(const Scene &scene)
{
    previewCompositor.setScene(scene);
    m_outputs.setPreviewScene(scene);
}

void LiveEngine::setThumbnailScenes(const QList<Scene> &scenes)
{
    m_windows.setThumbnailScenes(scenes);
}

void LiveEngine::setGridScenes(const QList<Scene> &scenes)
{
    m_windows.setGridScenes(scenes);
}

void LiveEngine::releaseGridTile(int index)
{
    m_windows.releaseGridTile(index);
}

void LiveEngine::setGridPictureSize(const QSize &size)
{
    m_windows.setGridSize(size);
}

QSize LiveEngine::gridPictureSize() const
{
    return m_windows.gridSize();
}

// ---------------------------------------------------------------- stages

void LiveEngine::setVideoLayout(int layout, int animationMs, const VideoLayout::Places &places)
{
    m_layout.setLayout(layout, animationMs, places);
}

void LiveEngine::setLaneScene(int lane, const Scene &scene)
{
    m_layout.setLaneScene(lane, scene);
}

void LiveEngine::setLayoutBackground(const QColor &color, const QImage &picture, const QString &video,
                                     const QColor &videoColor)
{
    // The canvas size is the one at the moment of this call; setCanvas itself passes a new size
    // only to the hub and the rate control.
    m_layout.setBackground(color, picture, video, videoColor, canvas(), kMonitorSize);
}

void LiveEngine::refreshVideoLayout()
{
    m_layout.refresh();
}

void LiveEngine::stepLayout(qint64 nowMs)
{
    m_layout.step(nowMs);
}

void LiveEngine::setOutputs(const QList<OutputConfig> &outputs)
{
    m_outputs.setOutputs(outputs);
}

void LiveEngine::refreshOutputScenes(const QList<Scene> &scenes)
{
    m_outputs.refreshScenes(scenes);
}

QImage LiveEngine::outputPicture(const OutputConfig &config, const QImage &frame, Compositor &ownGraphics,
                                 qint64 nowMs)
{
    // Works from its arguments alone and touches no engine state.
    return OutputStage::outputPicture(config, frame, ownGraphics, nowMs);
}

bool LiveEngine::playReplay(qint64 fromMs, qint64 toMs, double speed, int angle)
{
    return m_replay.play(fromMs, toMs, speed, angle);
}

bool LiveEngine::startReplayClip(const QList<ReplayBuffer::Frame> &frames, double speed,
                                 std::shared_ptr<Telestration> telestration, qint64 holdAtMs, qint64 holdMs)
{
    return m_replay.startClip(frames, speed, std::move(telestration), holdAtMs, holdMs);
}

bool LiveEngine::playReplaySequence(const QList<QList<ReplayBuffer::Frame>> &clips, const QList<double> &speeds)
{
    return m_replay.playSequence(clips, speeds);
}

void LiveEngine::stopReplay()
{
    m_replay.stop();
}

void LiveEngine::setReplayAngles(const QStringList &sources)
{
    m_replay.setAngles(sources);
}

void LiveEngine::setReplayKeep(bool on, int seconds)
{
    m_replay.setKeep(on, seconds);
}

void LiveEngine::setReplayLook(const ReplayLook &look)
{
    m_replay.setLook(look);
}

void LiveEngine::setReplayTag(bool shown)
{
    m_replay.setTag(shown);
}

// The replay is stepped at the broadcast rate, which may differ from the draw rate that paces the
// loop. Should one step both begin and end a replay, listeners hear true and then false, and
// finish in the right state.
void LiveEngine::stepReplay(qint64 nowMs)
{
    const ReplayStage::Step step = m_replay.step(nowMs, m_rate.broadcastRate());
    if (step.cameOnAir)
        emit replayStateChanged(true);
    if (step.wentOff)
        emit replayStateChanged(false);
}

QImage LiveEngine::replayPicture(ReplayClip &clip, int index)
{
    return m_replay.picture(clip, index);
}

void LiveEngine::playIntro(std::shared_ptr<IntroPlay> intro)
{
    m_intro.play(std::move(intro));
}

void LiveEngine::stopIntro()
{
    m_intro.stop();
}

void LiveEngine::stepIntro(qint64 nowMs)
{
    const IntroStage::Step step = m_intro.step(nowMs, m_hub);
    if (step.started)
        emit introStateChanged(true);
    if (step.ended)
        emit introStateChanged(false);
}

// The stages pass the tables on to compositors of their own, so a compositor added to the engine
// or a stage has to be reached from here too, or it would draw without the new tables.
void LiveEngine::setCompositorTables(const std::shared_ptr<const CompositorTables> &tables)
{
    for (Compositor *c : {&programCompositor, &overlayCompositor, &incomingCompositor, &previewCompositor})
        c->setTables(tables);
    m_layout.setCompositorTables(tables);
    m_outputs.setCompositorTables(tables);
    m_windows.setCompositorTables(tables);
}
