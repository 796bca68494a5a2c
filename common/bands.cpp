#include "common/bands.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace bands {
namespace {

// A library that leaves the upper halves of the wide vector registers dirty
// makes every later SSE instruction of the thread wait on them (a threefold
// slowdown of the picture loops was measured); clearing them costs a few cycles.
__attribute__((target("avx"))) void clearUpperHalves()
{
    __builtin_ia32_vzeroupper();
}

void startBand()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        clearUpperHalves();
}

struct Job
{
    int height = 0;
    int count = 0;
    std::function<void(int, int)> work;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    // Claims and runs bands until none is left.
    void drain()
    {
        for (;;) {
            const int k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count)
                return;
            const int y0 = int(qint64(height) * k / count);
            const int y1 = int(qint64(height) * (k + 1) / count);
            if (y1 > y0) {
                startBand();
                work(y0, y1);
            }
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

// Bands get a pool of their own: callers are often jobs on Qt's global pool
// (playback, export, background renders), and bands queued behind those jobs
// would leave the caller to run every band by itself, one after another.
QThreadPool &bandPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 16));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

} // namespace

int idealBandCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, 16);
}

void run(int height, int count, const std::function<void(int, int)> &work)
{
    if (height <= 0)
        return;
    if (count <= 0)
        count = idealBandCount();
    count = std::min(count, height);
    if (count == 1) {
        startBand();
        work(0, height);
        return;
    }
    auto job = std::make_shared<Job>();
    job->height = height;
    job->count = count;
    job->work = work;
    QThreadPool *pool = &bandPool();
    for (int i = 1; i < count; ++i)
        pool->start(QRunnable::create([job] { job->drain(); }));
    job->drain();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == count; });
}

} // namespace bands
