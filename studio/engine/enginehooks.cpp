#include "studio/engine/enginehooks.h"

#include "studio/engine/drawingservices.h"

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
        studio3DPool().waitForDone(-1);
}
