#include "editor/graphics/broadcast/poolrelay.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace editor {

namespace {

using Clock = std::chrono::steady_clock;

// How long the pool thread waits for the next job: longer than the frame's thread takes to lay out
// a word or draw a line of opaque text between two jobs.
constexpr auto kLinger = std::chrono::microseconds(100);
// How long the frame's thread watches for the end of a job before it sleeps until then.
constexpr auto kWatch = std::chrono::microseconds(30);

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

struct PoolRelay::Shared
{
    // No pool thread is serving (or it is leaving); one waits for work; work is handed to it.
    enum State : int { Gone, Waiting, Handed };
    std::atomic<int> state{Gone};
    const std::function<void()> *work = nullptr;
    QSemaphore done;
};

namespace {

// The pool thread's side: the handed job, then each next one until none comes for a while.
void serve(const std::shared_ptr<PoolRelay::Shared> &shared)
{
    using Shared = PoolRelay::Shared;
    for (;;) {
        (*shared->work)();
        shared->state.store(Shared::Waiting, std::memory_order_release);
        shared->done.release();
        const Clock::time_point since = Clock::now();
        for (int spins = 1;; ++spins) {
            const int state = shared->state.load(std::memory_order_acquire);
            if (state == Shared::Handed)
                break;
            if (state == Shared::Gone)
                return;
            if (spins % 64 == 0 && Clock::now() - since > kLinger) {
                int waiting = Shared::Waiting;
                if (shared->state.compare_exchange_strong(waiting, Shared::Gone, std::memory_order_acq_rel)
                    || waiting == Shared::Gone)
                    return;
                break; // handed meanwhile
            }
            pause();
        }
    }
}

} // namespace

PoolRelay::PoolRelay()
    : m_shared(std::make_shared<Shared>())
{
}

PoolRelay::~PoolRelay()
{
    int waiting = Shared::Waiting;
    m_shared->state.compare_exchange_strong(waiting, Shared::Gone, std::memory_order_acq_rel);
}

void PoolRelay::run(const std::function<void()> &work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    Shared &s = *m_shared;
    s.work = &work;
    int waiting = Shared::Waiting;
    if (!s.state.compare_exchange_strong(waiting, Shared::Handed, std::memory_order_acq_rel)) {
        // No thread waits (the last one has left for good): start one with this job.
        s.state.store(Shared::Handed, std::memory_order_relaxed);
        if (!pool->tryStart([shared = m_shared] { serve(shared); })) {
            s.state.store(Shared::Gone, std::memory_order_relaxed);
            work();
            return;
        }
    }
    const Clock::time_point since = Clock::now();
    for (int spins = 1; !s.done.tryAcquire(); ++spins) {
        if (spins % 64 == 0 && Clock::now() - since > kWatch) {
            s.done.acquire();
            return;
        }
        pause();
    }
}

} // namespace editor
