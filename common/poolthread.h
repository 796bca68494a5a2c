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

} // namespace poolthread
