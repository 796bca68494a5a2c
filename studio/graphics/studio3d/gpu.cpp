/*
 * Hands each drawing request to a worker object on its own thread and blocks the caller until the
 * picture comes back. startGpu has to create the worker first; shutdownGpu releases it on its
 * thread before stopping that thread. Startup, shutdown and drawing hold the same mutex, so one
 * picture is drawn at a time. Requests from marked air threads pass ahead through a count of
 * pending ones, and other requests are spaced out while air drawing is recent. Once the worker
 * reports an error, a flag makes later requests return a null picture at once.
 */
#include "studio/graphics/studio3d/gpu.h"

#include "common/logevent.h"
#include "studio/engine/drawingservices.h"
#include "studio/engine/enginehooks.h"
#include "studio/graphics/studio3d/gpuworker.h"
#include "studio/model/studiocontext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QSurfaceFormat>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

Q_LOGGING_CATEGORY(lcGpu, "jorv.studio3d.gpu")

namespace Studio3D {

namespace {

constexpr int kThreadStopMs = 3000;
constexpr qint64 kAirWindowMs = 500;
constexpr qint64 kMaxPacingMs = 200;
// Waiting requests look at the air count again after this long even if no wake-up arrives.
constexpr int kAirRecheckMs = 40;

// The worker and thread pointers change only while render is held; the atomics are also read by
// callers that have not taken the lock yet.
struct GpuState
{
    Studio3DGpu::Worker *worker = nullptr;
    QThread *thread = nullptr;
    std::atomic<bool> failed{false};
    std::atomic<int> airPending{0};
    std::atomic<qint64> lastAirDone{0};
    std::atomic<qint64> nextNonAirStart{0};
    std::mutex render;
    std::mutex airWait;
    std::condition_variable airDone;
    QString timingPath;
    std::once_flag timingOnce;
};

GpuState &state()
{
    static GpuState s;
    return s;
}

thread_local bool t_airThread = false;

// llvmpipe takes every processor otherwise, starving the frame threads.
void limitSoftwareDriverThreads()
{
    // A value already in the environment wins. Otherwise it has to be set before the worker makes
    // its context, because the driver reads it when it starts up.
    if (qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        return;
    const int half = std::max(1, QThread::idealThreadCount() / 2);
    qputenv("LP_NUM_THREADS", QByteArray::number(half));
}

bool displayPresent()
{
    // xcb and the offscreen platform only reach OpenGL through an X display here.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The line's own time is when the drawing ended; asked is when the request
// was announced (after pacing), gate when it last looked for air requests
// ahead of it, the card already held: all on the same clock.
void writeTimingLine(const QString &path, const RenderRequest &request, qint64 waitMs, qint64 drawNs, bool air,
                     const Studio3DGpu::Timing &t, qint64 askedMs, qint64 gateMs)
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    const auto one = [](double v) { return QString::number(v, 'f', 1); };
    const QString passes =
        QStringLiteral("%1,%2,%3,%4,%5")
            .arg(one(t.passes[0]), one(t.passes[1]), one(t.passes[2]), one(t.passes[3]), one(t.passes[4]));
    // The integer division cuts the drawing time to tenths of a millisecond: 12345678 ns becomes
    // 123, then 12.3.
    const QString line =
        QStringLiteral("%1 %2x%3 wait=%4 draw=%5 %6%7 up=%8 sub=%9 read=%10 passes=%11 asked=%12 gate=%13\n")
            .arg(QDateTime::currentMSecsSinceEpoch())
            .arg(request.size.width())
            .arg(request.size.height())
            .arg(waitMs)
            .arg(QString::number(double(drawNs / 100000) / 10.0, 'g'))
            .arg(QString::number(quintptr(request.model.get()), 16))
            .arg(air ? QStringLiteral(" air") : QString())
            .arg(one(t.up), one(t.sub), one(t.read), passes)
            .arg(askedMs)
            .arg(gateMs);
    file.write(line.toLatin1());
}

} // namespace

} // namespace Studio3D

namespace Studio3DGpu {

// On true both objects are gone; on false neither is deleted, and the caller has to drop its
// pointers without freeing them.
bool stopWorkerThread(QThread *thread, QObject *worker, int limitMs)
{
    thread->quit();
    if (!thread->wait(QDeadlineTimer(limitMs))) {
        // Deleting a running thread aborts the process; a stuck driver costs only memory.
        qCWarning(lcGpu) << "The 3D worker thread did not stop within" << limitMs << "ms; it is left running.";
        return false;
    }
    // Deleting the worker from this thread is allowed because its own thread has ended and can
    // deliver it no more events.
    delete worker;
    delete thread;
    return true;
}

} // namespace Studio3DGpu

namespace Studio3D {

qint64 gpuClockMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void startGpu()
{
    GpuState &s = state();
    std::lock_guard<std::mutex> lock(s.render);
    if (s.worker || !QCoreApplication::instance() || !displayPresent())
        return;
    limitSoftwareDriverThreads();
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // Qt wants the offscreen surface created on the GUI thread, so it is made here and handed to
    // the worker.
    auto *surface = new QOffscreenSurface(nullptr);
    surface->setFormat(format);
    surface->create();
    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("Studio3DGpu"));
    s.worker = new Studio3DGpu::Worker(surface);
    // A card that runs out of memory at once, for checking the fall-back where none does.
    bool limited = false;
    const qint64 limitMb = qEnvironmentVariable("JORV_3D_MEMORY_MB").toLongLong(&limited);
    // The worker treats a limit of 0 as no limit, so a setting of 0 MB becomes one byte instead.
    if (limited && limitMb >= 0)
        s.worker->setMemoryLimit(std::max<qint64>(1, limitMb * 1024 * 1024));
    s.worker->moveToThread(s.thread);
    s.thread->start(QThread::InheritPriority);
    gpuClockMs();
}

void shutdownGpu()
{
    GpuState &s = state();
    std::lock_guard<std::mutex> lock(s.render);
    if (!s.worker)
        return;
    Studio3DGpu::Worker *worker = s.worker;
    // The release runs on the worker's thread, and the blocking call makes sure it has finished
    // before that thread is told to quit.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->release(); }, Qt::BlockingQueuedConnection);
    Studio3DGpu::stopWorkerThread(s.thread, s.worker, kThreadStopMs);
    s.worker = nullptr;
    s.thread = nullptr;
}

void markAirThread()
{
    t_airThread = true;
}

bool gpuReady(QString *why)
{
    GpuState &s = state();
    if (!s.failed) {
        if (s.worker)
            return true;
        if (why)
            *why = QStringLiteral("The graphics card was not prepared.");
        return false;
    }
    if (why)
        *why = s.worker ? s.worker->error() : QString();
    return false;
}

QImage renderOnGpu(const RenderRequest &request)
{
    GpuState &s = state();
    // A call from the worker's own thread would wait for itself in the blocking invoke below, so
    // it is turned away here.
    if (!s.worker || s.failed || !request.model || request.size.isEmpty() || QThread::currentThread() == s.thread)
        return {};
    std::call_once(s.timingOnce, [&s] { s.timingPath = qEnvironmentVariable("JORV_3D_TIMING"); });
    QElapsedTimer waited;
    waited.start();
    const bool air = t_airThread;

    // After a non-air picture, the card is left free for as long as that picture took. If one took
    // 30 ms and ended at 1000, a request at 1010 sleeps 20 ms; no sleep exceeds kMaxPacingMs.
    if (!air && gpuClockMs() - s.lastAirDone < kAirWindowMs) {
        const qint64 wait = s.nextNonAirStart - gpuClockMs();
        if (wait > 0)
            QThread::msleep(std::min(wait, kMaxPacingMs));
    }
    // Counted before the lock is requested, so a non-air request that gets the card first sees it
    // and steps back.
    if (air)
        ++s.airPending;
    const qint64 askedMs = QDateTime::currentMSecsSinceEpoch();

    std::unique_lock<std::mutex> lock(s.render);
    qint64 gateMs = QDateTime::currentMSecsSinceEpoch();
    qint64 waitMs = waited.elapsed();
    // The card is given back during the wait, since the air request needs the same lock to draw.
    while (!air && s.airPending > 0) {
        lock.unlock();
        {
            std::unique_lock<std::mutex> waitLock(s.airWait);
            s.airDone.wait_for(waitLock, std::chrono::milliseconds(kAirRecheckMs), [&s] { return s.airPending == 0; });
        }
        lock.lock();
        gateMs = QDateTime::currentMSecsSinceEpoch();
        waitMs = waited.elapsed();
    }
    QImage picture;
    // Read again under the lock, because shutdownGpu may have cleared it while this request
    // waited.
    Studio3DGpu::Worker *worker = s.worker;
    if (worker) {
        QElapsedTimer drawing;
        drawing.start();
        // Capturing locals by reference is sound because this call does not return until the
        // lambda has run.
        QMetaObject::invokeMethod(
            worker,
            [worker, &request, &picture, &s] {
                picture = worker->render(request);
                // The exchange lets the warning be logged once. A null picture without an error
                // text leaves the flag clear, so the next request tries the card again.
                if (picture.isNull() && !worker->error().isEmpty() && !s.failed.exchange(true))
                    logEvent(LogLevel::Warning, QStringLiteral("3d"),
                             QStringLiteral("%1 The 3D studio is drawn in software from now on.").arg(worker->error()));
            },
            Qt::BlockingQueuedConnection);
        if (air)
            s.lastAirDone = gpuClockMs();
        else
            s.nextNonAirStart = gpuClockMs() + drawing.elapsed();
        if (!s.timingPath.isEmpty())
            writeTimingLine(s.timingPath, request, waitMs, drawing.nsecsElapsed(), air, worker->timing(), askedMs,
                            gateMs);
    }
    // Notifying under airWait closes the gap between a waiter's check of the count and its sleep,
    // where the wake-up would be lost.
    if (air && --s.airPending == 0) {
        std::lock_guard<std::mutex> waitLock(s.airWait);
        s.airDone.notify_all();
    }
    return picture;
}

void waitForRenders()
{
    studio3DPool().waitForDone(-1);
}

void publishEngineHooks(StudioContext &context)
{
    std::shared_ptr<const EngineHooks> current = context.engineHooks.load();
    std::shared_ptr<const EngineHooks> next;
    do {
        auto hooks = current ? std::make_shared<EngineHooks>(*current) : std::make_shared<EngineHooks>();
        hooks->markAirThread = [] { markAirThread(); };
        hooks->waitForJobs = [] { waitForRenders(); };
        // When another module published first, the exchange fails and reloads current, so the copy
        // is rebuilt on the newest hooks and no entry is lost.
        next = std::move(hooks);
    } while (!context.engineHooks.compare_exchange_weak(current, next));
}

} // namespace Studio3D
