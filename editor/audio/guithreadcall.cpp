/*
 * Runs a job directly when the caller is already on the GUI thread, and otherwise posts it there
 * and blocks on a future until the job finishes or the time runs out.
 */
#include "editor/audio/guithreadcall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

namespace editor {

bool runOnGuiThread(const std::function<void()> &job, int timeoutMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        job();
        return true;
    }
    // The posted lambda shares the promise and the job's copy, so both outlive this call after a
    // timeout.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    auto copy = std::make_shared<std::function<void()>>(job);
    QMetaObject::invokeMethod(
        app,
        [done, copy] {
            (*copy)();
            done->set_value();
        },
        Qt::QueuedConnection);
    if (timeoutMs <= 0)
        return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

} // namespace editor
