#include "common/bands.h"

#include "common/picturebuffers.h"

#include <QImage>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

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

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Back-to-back runs of one frame find the workers still awake; after this
// long without work they sleep and use no processor time.
constexpr std::chrono::microseconds kSpin{50};
// How long a thread whose bands are done stays awake for the others' last
// bands before the wait above starts: going to sleep there costs the caller
// a wake-up at the run's end and the next run a wake-up of each sleeper,
// tens of microseconds apiece on a loaded or virtual machine, which only
// runs with short bands feel; longer tails would spin for little.
constexpr std::chrono::microseconds kRunTail{500};

// Spins until ready() or bound has passed; true when ready.
template <typename Ready>
bool spinUntil(Ready ready, std::chrono::microseconds bound = kSpin)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready())
                return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
    }
}

// One published run. Slots live as long as the process, so a worker may look
// at a slot whose run has ended; it holds a reference (users) while it does,
// and a slot is free again only when nobody holds one.
struct alignas(64) Slot
{
    std::atomic<int> users{0};
    std::atomic<bool> open{false};
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> waiting{false};
    int height = 0;
    int count = 0;
    const std::function<void(int, int)> *work = nullptr;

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
                (*work)(y0, y1);
            }
            if (done.fetch_add(1, std::memory_order_seq_cst) + 1 == count && waiting.load(std::memory_order_seq_cst))
                done.notify_all();
        }
    }
};

// As many slots as bits in the open mask; callers beyond that (deep nesting
// with many concurrent callers) run their bands themselves.
constexpr int kSlots = 64;

class Crew
{
public:
    explicit Crew(int workers)
        : m_workers(workers)
    {
        for (int i = 0; i < workers; ++i)
            std::thread([this, i] { workerLoop(i); }).detach();
    }

    int workers() const { return m_workers; }

    // A free slot taken for the caller, or nullptr when all are in use.
    Slot *acquire()
    {
        for (Slot &s : m_slots) {
            int expected = 0;
            if (s.users.load(std::memory_order_relaxed) == 0
                && s.users.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
                return &s;
        }
        return nullptr;
    }

    // Makes the slot's run visible and wakes every sleeping worker with one call.
    void publish(Slot *s)
    {
        s->open.store(true, std::memory_order_release);
        m_open.fetch_or(bit(s), std::memory_order_seq_cst);
        m_generation.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            m_generation.notify_all();
    }

    // Called once every band is claimed: no worker enters the run any more.
    void close(Slot *s)
    {
        m_open.fetch_and(~bit(s), std::memory_order_relaxed);
        s->open.store(false, std::memory_order_relaxed);
    }

private:
    std::uint64_t bit(const Slot *s) const { return std::uint64_t(1) << (s - m_slots); }

    // Joins one open run with bands left; false when there was none.
    bool helpOnce(int start)
    {
        std::uint64_t open = m_open.load(std::memory_order_acquire);
        if (!open)
            return false;
        // Workers start their search at different slots so that concurrent
        // callers each get helpers.
        open = std::rotr(open, start);
        while (open) {
            const int i = (std::countr_zero(open) + start) % kSlots;
            open &= open - 1;
            Slot &s = m_slots[i];
            s.users.fetch_add(1, std::memory_order_acq_rel);
            if (s.open.load(std::memory_order_acquire) && s.next.load(std::memory_order_relaxed) < s.count) {
                const unsigned seen = m_generation.load(std::memory_order_relaxed);
                s.drain();
                // Awake until the run's last band is done or another run comes.
                spinUntil(
                    [&] {
                        return s.done.load(std::memory_order_acquire) >= s.count
                            || m_generation.load(std::memory_order_relaxed) != seen;
                    },
                    kRunTail);
                s.users.fetch_sub(1, std::memory_order_acq_rel);
                return true;
            }
            s.users.fetch_sub(1, std::memory_order_acq_rel);
        }
        return false;
    }

    void workerLoop(int index)
    {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "bands");
#endif
        const int start = (index + 1) % kSlots;
        for (;;) {
            const unsigned seen = m_generation.load(std::memory_order_seq_cst);
            if (helpOnce(start))
                continue;
            if (spinUntil([&] { return m_generation.load(std::memory_order_relaxed) != seen; }))
                continue;
            m_sleepers.fetch_add(1, std::memory_order_seq_cst);
            m_generation.wait(seen, std::memory_order_seq_cst);
            m_sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    const int m_workers;
    Slot m_slots[kSlots];
    alignas(64) std::atomic<std::uint64_t> m_open{0};
    alignas(64) std::atomic<unsigned> m_generation{0};
    alignas(64) std::atomic<int> m_sleepers{0};
};

thread_local bool t_alone = false;

// Never destroyed: detached workers may still look at it while the process ends.
Crew &crew()
{
    static Crew *c = new Crew(idealBandCount() - 1);
    return *c;
}

void runAlone(int height, int count, const std::function<void(int, int)> &work)
{
    for (int k = 0; k < count; ++k) {
        const int y0 = int(qint64(height) * k / count);
        const int y1 = int(qint64(height) * (k + 1) / count);
        if (y1 > y0) {
            startBand();
            work(y0, y1);
        }
    }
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
    if (count == 1 || t_alone) {
        runAlone(height, count, work);
        return;
    }
    Crew &c = crew();
    Slot *s = c.workers() > 0 ? c.acquire() : nullptr;
    if (!s) {
        runAlone(height, count, work);
        return;
    }
    s->height = height;
    s->count = count;
    s->work = &work;
    s->next.store(0, std::memory_order_relaxed);
    s->done.store(0, std::memory_order_relaxed);
    s->waiting.store(false, std::memory_order_relaxed);
    c.publish(s);
    s->drain();
    c.close(s);
    if (!spinUntil([s, count] { return s->done.load(std::memory_order_acquire) == count; }, kRunTail)) {
        s->waiting.store(true, std::memory_order_seq_cst);
        for (int d = s->done.load(std::memory_order_seq_cst); d != count; d = s->done.load(std::memory_order_seq_cst))
            s->done.wait(d, std::memory_order_seq_cst);
    }
    s->users.fetch_sub(1, std::memory_order_acq_rel);
}

ScopedAlone::ScopedAlone()
    : m_previous(t_alone)
{
    t_alone = true;
}

ScopedAlone::~ScopedAlone()
{
    t_alone = m_previous;
}

namespace {

QImage cleared(QImage picture)
{
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    if (bits)
        run(picture.height(), 0, [&](int y0, int y1) { std::memset(bits + stride * y0, 0, size_t(stride) * size_t(y1 - y0)); });
    return picture;
}

} // namespace

QImage clearedPicture(QSize size)
{
    return cleared(QImage(size, QImage::Format_ARGB32_Premultiplied));
}

QImage clearedPicture(QSize size, PictureBuffers &pool)
{
    return cleared(pool.take(size));
}

} // namespace bands
