#pragma once

#include <functional>
#include <memory>

namespace editor {

// poolthread::run for the many short jobs of one frame (each fading word's fill, the shapes): the
// thread of Qt's pool that ran a job stays a moment waiting for the next, so the next is handed
// over without waking a thread twice, whose wait under load can cost more than the job. Jobs run
// one at a time in the order given, each finished before run returns, as with poolthread::run.
// The waiting thread leaves after a short while without work, and when the relay ends.
class PoolRelay
{
public:
    PoolRelay();
    ~PoolRelay();
    PoolRelay(const PoolRelay &) = delete;
    PoolRelay &operator=(const PoolRelay &) = delete;

    // Runs work on a thread of Qt's pool and waits for it; here when this is a pool thread already
    // or none is free.
    void run(const std::function<void()> &work);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace editor
