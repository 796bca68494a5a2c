#include "studio/engine/liveengine.h"

#include "studio/app/eventlog.h"
#include "studio/engine/liveengineclock.h"
#include "studio/engine/streamencoder.h"
#include "studio/sources/capturehub.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

namespace {

const QString &tickTimingPath()
{
    static const QString path = qEnvironmentVariable("JORV_TICK_TIMING");
    return path;
}

} // namespace

LiveEngine::LiveEngine(CaptureHub *hub, StreamEncoder *encoder, QObject *parent)
    : QThread(parent),
      programCompositor(hub),
      overlayCompositor(hub),
      incomingCompositor(hub),
      previewCompositor(hub),
      m_hub(hub),
      m_mainEncoder(encoder)
{
    m_programStore = std::make_unique<ReplayBuffer>(1080, 3);
    for (auto &store : m_angleStores)
        store = std::make_unique<ReplayBuffer>(720, 2);
    for (auto &lane : laneCompositors)
        lane = std::make_unique<Compositor>(hub);
    m_fromShape = m_toShape = m_currentShape = videoLayoutFrames(0);
    m_background = std::make_shared<LayoutBackground>();
    m_backgroundInUse = m_background;
    for (int i = 0; i < kThumbnails; ++i) {
        auto c = std::make_unique<Compositor>(hub);
        c->useVirtualCamera = false;
        m_thumbnailCompositors.push_back(std::move(c));
    }
    m_replayDecodePool.setMaxThreadCount(3);
    programCompositor.liveStudio3D = true;
    incomingCompositor.liveStudio3D = true;
    m_backgroundPool.setMaxThreadCount(1);
    m_outputPool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 8));
}

LiveEngine::~LiveEngine()
{
    shutdown();
}

void LiveEngine::shutdown()
{
    m_running = false;
    if (!wait(QDeadlineTimer(kWaitLimitMs))) {
        // Members are freed after this: the wait goes on until the tick ends.
        logEvent(2, QStringLiteral("engine"),
                 tr("The frame loop did not stop within %1 s; still waiting for its last picture.")
                     .arg(kWaitLimitMs / 1000));
        wait();
    }
    waitForPoolJobs(m_backgroundPool, kWaitLimitMs,
                    tr("The window pictures were not finished within %1 s of the stop; still waiting."));
    waitForPoolJobs(m_outputPool, kWaitLimitMs,
                    tr("The output pictures were not finished within %1 s; still waiting."));
    waitForStudio3DJobs();
}

bool waitForPoolJobs(QThreadPool &pool, int limitMs, const QString &lateText)
{
    if (pool.waitForDone(limitMs))
        return true;
    logEvent(2, QStringLiteral("engine"), lateText.arg(limitMs / 1000));
    pool.waitForDone(-1);
    return false;
}

QSize LiveEngine::canvas() const
{
    return QSize(m_canvasWidth.load(), m_canvasHeight.load());
}

void LiveEngine::applyRateRule()
{
    const int rate = m_broadcastRate.load();
    const bool doubled = m_smoothSlowMotion.load() && !m_heavyLoad.load() && rate <= 30 && m_canvasHeight.load() <= 1440;
    m_drawRate = doubled ? 2 * rate : rate;
}

void LiveEngine::setCanvas(const QSize &size, int broadcastRate)
{
    if (m_hub)
        m_hub->setCanvasSize(size);
    m_canvasWidth = size.width();
    m_canvasHeight = size.height();
    m_broadcastRate = std::max(1, broadcastRate);
    applyRateRule();
}

void LiveEngine::setSmoothSlowMotion(bool on)
{
    m_smoothSlowMotion = on;
    applyRateRule();
}

void LiveEngine::setFadeToBlack(bool on)
{
    m_fadeToBlack = on;
}

void LiveEngine::setProgramHook(std::function<void(const QImage &)> hook)
{
    std::lock_guard lock(m_hookMutex);
    m_programHook = std::move(hook);
}

// ---------------------------------------------------------------- transitions

void LiveEngine::startTransition(int kind, int durationMs, const Scene &target, const QString &style, int value)
{
    ActiveTransition t;
    t.kind = kind;
    t.durationMs = std::max(1, durationMs);
    t.style = style;
    t.value = value;
    installTransition(target, t);
}

void LiveEngine::beginManualTransition(const Scene &target)
{
    ActiveTransition t;
    t.manual = true;
    t.durationMs = 0;
    installTransition(target, t);
}

void LiveEngine::installTransition(const Scene &target, const ActiveTransition &transition)
{
    // The target is drawn by the incoming compositor before the first tick sees the record.
    incomingCompositor.setScene(target);
    std::lock_guard lock(m_transitionMutex);
    m_transitionTarget = target;
    m_cancelRequested = false;
    m_transition = transition;
}

void LiveEngine::setTransitionPosition(double position)
{
    std::lock_guard lock(m_transitionMutex);
    if (m_transition && m_transition->manual)
        m_transition->position = position;
}

void LiveEngine::cancelTransition()
{
    std::lock_guard lock(m_transitionMutex);
    if (m_transition)
        m_cancelRequested = true;
}

bool LiveEngine::transitionRunning() const
{
    std::lock_guard lock(m_transitionMutex);
    return m_transition.has_value();
}

LiveEngine::TickTransition LiveEngine::stepTransition(qint64 nowMs)
{
    TickTransition out;
    std::lock_guard lock(m_transitionMutex);
    if (!m_transition)
        return out;
    if (m_cancelRequested) {
        m_transition.reset();
        m_cancelRequested = false;
        incomingCompositor.tickerStates.clear();
        out.cancelled = true;
        return out;
    }
    double t;
    if (m_transition->manual) {
        t = m_transition->position;
    } else {
        if (m_transition->startMs < 0)
            m_transition->startMs = nowMs;
        t = double(nowMs - m_transition->startMs) / m_transition->durationMs;
    }
    out.position = std::clamp(t, 0.0, 1.0);
    if (out.position >= 1) {
        programCompositor.setScene(m_transitionTarget);
        programCompositor.adoptGraphicsState(incomingCompositor);
        programCompositor.adoptStudio3DJobs(incomingCompositor);
        m_transition.reset();
        out.completed = true;
        out.position = 0;
        return out;
    }
    out.snapshot = m_transition;
    return out;
}

void LiveEngine::emitTransitionOutcome(const TickTransition &t)
{
    if (t.snapshot) {
        const double mix = t.snapshot->kind == ActiveTransition::Stinger ? (t.position < 0.5 ? 0.0 : 1.0) : t.position;
        emit transitionProgress(t.position, mix);
    }
    if (t.completed) {
        emit transitionProgress(1, 1);
        emit transitionFinished(true);
    } else if (t.cancelled) {
        emit transitionFinished(false);
    }
}

void LiveEngine::stepFade()
{
    const double step = 1.0 / std::max(1, m_drawRate.load());
    m_fadeLevel = std::clamp(m_fadeLevel + (m_fadeToBlack.load() ? step : -step), 0.0, 1.0);
}

// ---------------------------------------------------------------- loop

void LiveEngine::run()
{
    markAirThread();
    const qint64 loopStart = steadyNs();
    qint64 base = loopStart;
    quint64 ticks = 0;
    bool first = true;
    while (m_running.load()) {
        const qint64 period = qint64(1000000000.0 * (1.0 / m_drawRate.load()));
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
            first = false;
        }

        QElapsedTimer watch;
        watch.start();
        const QSize size = canvas();
        const QImage program = compose(size, nowMs, transition.snapshot, transition.position, true);
        const qint64 composeUs = watch.nsecsElapsed() / 1000;

        QStringList angles;
        {
            std::lock_guard lock(m_replayMutex);
            angles = m_angleSources;
        }
        for (int i = 0; i < 4; ++i) {
            if (angles[i].isEmpty() || !m_hub)
                continue;
            const QImage picture = m_hub->sourcePicture(angles[i]);
            if (picture.isNull())
                continue;
            // The angle may have changed camera meanwhile: its emptied store
            // must not get one picture of the old one.
            std::lock_guard lock(m_replayMutex);
            if (m_angleSources[i] == angles[i])
                m_angleStores[i]->add(picture, nowMs);
        }
        feedOutputs(program, nowMs, tickStart / 1000000, transition.snapshot, transition.position);
        const qint64 outputsUs = watch.nsecsElapsed() / 1000;

        const bool windowTick = ticks % quint64(std::max(1, m_drawRate.load() / 30)) == 0;
        ++ticks;
        if (windowTick) {
            std::lock_guard lock(m_hookMutex);
            if (m_programHook)
                m_programHook(program);
        }
        const bool small = program.height() <= 1080;
        if ((small || windowTick) && !programBusy.exchange(true)) {
            if (small)
                emit programFrameReady(program);
            else
                emit programFrameReady(compose(kMonitorSize, nowMs, transition.snapshot, transition.position, true));
        }
        const qint64 handoffUs = watch.nsecsElapsed() / 1000;
        if (windowTick && !m_uiJobBusy.exchange(true))
            m_backgroundPool.start([this, nowMs] { runWindowJob(nowMs); });
        const qint64 jobUs = watch.nsecsElapsed() / 1000;
        const qint64 endUs = watch.nsecsElapsed() / 1000;
        writeTickTiming(nowMs, transition.snapshot.has_value(), composeUs, outputsUs, handoffUs, jobUs, endUs);

        loadControl(double(steadyNs() - tickStart) / 1e6);

        qint64 now = steadyNs();
        if (now > deadline + kResyncPeriods * period) {
            base = now; // resynchronise: lost time is dropped, never caught up
        } else {
            if (now < deadline)
                sleepUntilNs(deadline);
            base = deadline;
        }
    }
}

void LiveEngine::writeTickTiming(qint64 nowMs, bool transition, qint64 composeUs, qint64 outputsUs, qint64 handoffUs,
                                 qint64 jobUs, qint64 endUs)
{
    const QString &path = tickTimingPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(nowMs)
                   .arg(transition ? 1 : 0)
                   .arg(composeUs)
                   .arg(outputsUs - composeUs)
                   .arg(handoffUs - outputsUs)
                   .arg(jobUs - handoffUs)
                   .arg(endUs - jobUs)
                   .toLatin1());
}

void LiveEngine::loadControl(double sampleMs)
{
    m_loadAverageMs += kLoadWeight * (sampleMs - m_loadAverageMs);
    const double budget = 1000.0 / std::max(1, m_broadcastRate.load());
    if (m_drawRate.load() > m_broadcastRate.load() && m_loadAverageMs > kHeavyShare * budget) {
        m_heavyLoad = true;
        applyRateRule();
        logEvent(1, QStringLiteral("engine"),
                 tr("Heavy load: Program is drawn at the broadcast's rate, the smooth slow motion waits"));
    } else if (m_heavyLoad.load() && m_loadAverageMs < kCalmShare * budget) {
        m_heavyLoad = false;
        applyRateRule();
        logEvent(0, QStringLiteral("engine"), tr("The load fell: smooth slow motion again"));
    }
}

// ---------------------------------------------------------------- window pictures

void LiveEngine::setPreviewScene(const Scene &scene)
{
    previewCompositor.setScene(scene);
    std::lock_guard lock(m_outputsMutex);
    for (OutputEntry &e : m_outputs)
        if (e.config.kind == OutputConfig::Preview) {
            e.config.scene = scene;
            e.compositor->setScene(scene);
        }
}

void LiveEngine::setThumbnailScenes(const QList<Scene> &scenes)
{
    const int n = std::min<int>(scenes.size(), kThumbnails);
    for (int i = 0; i < n; ++i)
        m_thumbnailCompositors[i]->setScene(scenes[i]);
    m_thumbnailCount = n;
}

void LiveEngine::setGridScenes(const QList<Scene> &scenes)
{
    std::lock_guard lock(m_gridMutex);
    while (int(m_gridTiles.size()) > scenes.size())
        m_gridTiles.pop_back();
    while (int(m_gridTiles.size()) < scenes.size()) {
        auto tile = std::make_unique<GridTile>();
        tile->compositor = std::make_unique<Compositor>(m_hub);
        m_gridTiles.push_back(std::move(tile));
    }
    for (int i = 0; i < scenes.size(); ++i)
        m_gridTiles[i]->compositor->setScene(scenes[i]);
}

void LiveEngine::releaseGridTile(int index)
{
    std::lock_guard lock(m_gridMutex);
    if (index >= 0 && index < int(m_gridTiles.size()))
        m_gridTiles[index]->busy = false;
}

void LiveEngine::runWindowJob(qint64 nowMs)
{
    QThread::currentThread()->setPriority(QThread::LowPriority);
    if (!previewBusy.exchange(true))
        emit previewFrameReady(previewCompositor.render(kPreviewSize, nowMs));
    const int n = m_thumbnailCount.load();
    for (int k = 0; k < std::min(n, 2); ++k) {
        const int index = m_thumbnailCursor % n;
        m_thumbnailCursor = (m_thumbnailCursor + 1) % n;
        if (!thumbnailBusy[index].exchange(true))
            emit thumbnailReady(index, m_thumbnailCompositors[index]->render(kThumbnailSize, nowMs));
    }
    QList<std::pair<int, QImage>> tiles; // emitted after the lock is released
    {
        std::lock_guard lock(m_gridMutex);
        const quint64 m = m_gridTiles.size();
        for (quint64 k = 0; k < std::min<quint64>(m, 4); ++k) {
            const int index = int(m_gridCursor % m);
            ++m_gridCursor;
            GridTile &tile = *m_gridTiles[index];
            if (!tile.busy.exchange(true))
                tiles.append({index, tile.compositor->render(kGridSize, nowMs)});
        }
    }
    for (const auto &[index, picture] : tiles)
        emit gridFrameReady(index, picture);
    m_uiJobBusy = false;
}
