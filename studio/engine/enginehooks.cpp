#include "studio/engine/enginehooks.h"

#include "studio/engine/drawingservices.h"
#include "studio/engine/liveenginepool.h"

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
        waitForPoolJobs(studio3DPool(), kPoolWaitLimitMs,
                        QCoreApplication::translate(
                            "LiveEngine", "The 3D pictures were not finished within %1 s of the stop; still waiting."));
}
