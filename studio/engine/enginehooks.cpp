#include "studio/engine/enginehooks.h"

#include "studio/engine/drawingservices.h"
#include "studio/engine/liveengine.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>

namespace {

std::mutex &hooksMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const EngineHooks> &hooksSlot()
{
    static std::shared_ptr<const EngineHooks> h = std::make_shared<EngineHooks>();
    return h;
}

} // namespace

std::shared_ptr<const EngineHooks> engineHooks()
{
    std::lock_guard lock(hooksMutex());
    return hooksSlot();
}

void installEngineHooks(const EngineHooks &hooks)
{
    auto copy = std::make_shared<const EngineHooks>(hooks);
    std::lock_guard lock(hooksMutex());
    hooksSlot() = std::move(copy);
}

void markAirThread()
{
    const auto hooks = engineHooks();
    if (hooks->markAirThread)
        hooks->markAirThread();
}

void waitForStudio3DJobs()
{
    const auto hooks = engineHooks();
    if (hooks->waitForJobs)
        hooks->waitForJobs();
    else
        waitForPoolJobs(studio3DPool(), LiveEngine::kWaitLimitMs,
                        QCoreApplication::translate(
                            "LiveEngine", "The 3D pictures were not finished within %1 s of the stop; still waiting."));
}
