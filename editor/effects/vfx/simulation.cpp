/*
 * Moves simulation state to a clip time in whole steps and runs the simulation tools by id.
 * runSimulation matches the id against a table and calls the tool on a clamped copy of its
 * settings; simKey turns a context into the string under which cachedSim finds the state again.
 */
#include "editor/effects/vfx/simulation.h"

#include "editor/effects/vfx/cloth.h"
#include "editor/effects/vfx/crowd.h"
#include "editor/effects/vfx/fluid.h"
#include "editor/effects/vfx/hair.h"
#include "editor/effects/vfx/vfxtools.h"

#include <utility>

namespace editor::afx {

namespace {

using SimTool = void (*)(Ctx &);

} // namespace

void Sim::advanceTo(double seconds)
{
    // A time a hair below an exact step (1/30 in floating point) counts as that step.
    const double steps = std::floor(seconds * 30.0 + 0.000001);
    // Negative times become -1, and NaN or infinity becomes 0; the upper bound keeps the
    // conversion inside an int.
    const int target = std::isfinite(steps) ? int(std::clamp(steps, -1.0, 2.0e9)) : 0;
    // Steps only run forward, so going back replays: at frame 5, 0.1 s gives target 3, resets and
    // runs steps 1 to 3.
    if (target < frame || frame < 0) {
        reset();
        frame = 0;
    }
    while (frame < target) {
        ++frame;
        step(frame);
    }
}

QString simKey(const Ctx &ctx)
{
    QString key = QStringLiteral("%1/%2/%3").arg(ctx.clipId).arg(ctx.index).arg(ctx.tool ? ctx.tool->id : QString());
    if (ctx.tool)
        for (const double v : ctx.tool->v)
            key += QStringLiteral("/%1").arg(v);
    return key;
}

bool runSimulation(Ctx &ctx)
{
    if (!ctx.tool || !ctx.img)
        return false;
    // In the catalogue's order; the ids compare exactly.
    static const std::pair<const char *, SimTool> kinds[] = {
        {"fluidSim", fluidSim}, {"smokeSim", smokeSim}, {"fireSim", fireSim},   {"explosionSim", explosionSim},
        {"clothSim", clothSim}, {"hairSim", hairSim},   {"crowdSim", crowdSim},
    };
    for (const auto &[id, tool] : kinds) {
        if (ctx.tool->id != QLatin1String(id))
            continue;
        if (!tool)
            return false;
        const FxTool held = clampedTool(*ctx.tool);
        const FxTool *own = ctx.tool;
        // The context points at a local copy during the call, so the pointer must go back before
        // this scope ends.
        ctx.tool = &held;
        tool(ctx);
        ctx.tool = own;
        return true;
    }
    return false;
}

} // namespace editor::afx
