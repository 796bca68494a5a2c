#pragma once

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace poolthread {

// Runs work on a thread of Qt's pool and waits for it. From there the raster
// engine fills each shape's spans itself instead of handing small batches out
// to the pool, whose waking costs more than those fills; the pixels are the
// same. Runs here when this is a pool thread already or none is free.
inline void run(const std::function<void()> &work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    // The job may still be inside release() when acquire() returns here.
    const auto done = std::make_shared<QSemaphore>();
    if (!pool->tryStart([done, &work] {
            work();
            done->release();
        })) {
        work();
        return;
    }
    done->acquire();
}

// Work started on a free thread of Qt's pool while the caller goes on; wait()
// (or the destructor) waits for it, or does it on the caller's thread where no
// pool thread took it at the start or the caller is one.
class Job
{
public:
    explicit Job(std::function<void()> work)
        : m_work(std::move(work)),
          m_done(std::make_shared<QSemaphore>())
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        // The job may still be inside release() when acquire() returns.
        m_started = !pool->contains(QThread::currentThread()) && pool->tryStart([this, done = m_done] {
            m_work();
            done->release();
        });
    }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    ~Job() { wait(); }

    // Whether a pool thread took the work (else wait() does it).
    bool started() const { return m_started; }

    void wait()
    {
        if (m_waited)
            return;
        m_waited = true;
        if (m_started)
            m_done->acquire();
        else
            m_work();
    }

private:
    std::function<void()> m_work;
    std::shared_ptr<QSemaphore> m_done;
    bool m_started = false;
    bool m_waited = false;
};

} // namespace poolthread
