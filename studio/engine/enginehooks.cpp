#include "studio/engine/enginehooks.h"

#include "studio/engine/drawingservices.h"
#include "studio/engine/liveengine.h"

#include <QCoreApplication>
#include <QThreadPool>

void markAirThread(const EngineHooks &hooks)
{
    if (hooks.markAirThread)
        hooks.markAirThread();
}

void waitForStudio3DJobs(const EngineHooks &hooks)
{
    if (hooks.waitForJobs)
        hooks.waitForJobs();
    else
        waitForPoolJobs(studio3DPool(), LiveEngine::kWaitLimitMs,
                        QCoreApplication::translate(
                            "LiveEngine", "The 3D pictures were not finished within %1 s of the stop; still waiting."));
}
