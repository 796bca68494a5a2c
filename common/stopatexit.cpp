#include "common/stopatexit.h"

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct Holds
{
    std::mutex mutex;
    std::vector<std::pair<const StopAtExit *, std::function<void()>>> list;
    bool stopped = false;
};

// Left allocated: the exit handlers read it after every other global has gone.
Holds &holds()
{
    static Holds *h = new Holds;
    return *h;
}

// Every standing hold's stop, the newest first, once.
void stopAll()
{
    Holds &h = holds();
    std::vector<std::function<void()>> stops;
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        if (h.stopped)
            return;
        h.stopped = true;
        for (auto it = h.list.rbegin(); it != h.list.rend(); ++it)
            stops.push_back(it->second);
    }
    // Outside the lock: a stop may wait for a thread whose owner is just going.
    for (const std::function<void()> &stop : stops)
        stop();
}

// exit() first destroys the exiting thread's thread-locals, before its
// handlers and the globals go, which they do in any order with respect to a
// handler registered here (Qt makes many of its globals on first use). The
// main thread, where Qt's platform calls exit(), ends only with the process.
struct MainThreadExit
{
    ~MainThreadExit() { stopAll(); }
};

} // namespace

StopAtExit::StopAtExit(std::function<void()> stop)
{
    Holds &h = holds();
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        h.list.emplace_back(this, std::move(stop));
    }
    if (::gettid() == ::getpid()) {
        static thread_local MainThreadExit watch;
        (void)&watch;
    }
    // exit() called on another thread.
    static const bool registered = std::atexit(&stopAll) == 0;
    (void)registered;
}

StopAtExit::~StopAtExit()
{
    Holds &h = holds();
    const std::lock_guard<std::mutex> lock(h.mutex);
    for (auto it = h.list.begin(); it != h.list.end(); ++it)
        if (it->first == this) {
            h.list.erase(it);
            break;
        }
}
