/*
 * Finds a VFX tool by its id and runs it on the context's picture. runVfx looks the id up in a
 * table built on first use, and runClamped swaps a range-checked copy of the tool into the context
 * for the length of the call. runVfxTool takes "pathPull" out first to draw with the caller's
 * curve builder and leaves the other ids to runVfx, where the same id uses bezierPath.
 */
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"
#include "editor/effects/pathpull.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/render/maskpath.h"

#include <QHash>

#include <cmath>

namespace editor::afx {

namespace {

using ToolFunction = void (*)(Ctx &);

// How far a choice value may lie outside its words before it is held back. With a last choice of
// 3, values from -1000 to 1003 pass, so a tool still sees that the choice is unknown.
constexpr double kChoiceReach = 1000;

void greenScreen(Ctx &ctx)
{
    screenKey(ctx, true);
}
void blueScreen(Ctx &ctx)
{
    screenKey(ctx, false);
}
void pullAlongMasks(Ctx &ctx)
{
    pathPull(ctx, bezierPath);
}

const QHash<QString, ToolFunction> &vfxTable()
{
    // Built once, on the first call; later calls share the finished table and only read it.
    static const QHash<QString, ToolFunction> table = [] {
        // In the catalogue's order.
        // clang-format off
        const std::pair<const char *, ToolFunction> rows[] = {
            {"cgi", cgi},
            {"composite3d", composite3d},
            {"greenScreen", greenScreen},
            {"blueScreen", blueScreen},
            {"rotoscoping", rotoscoping},
            {"cameraProjection", cameraProjection},
            {"mattePainting", mattePainting},
            {"envReplace", envReplace},
            {"setExtension", setExtension},
            {"objectRemoval", objectRemoval},
            {"wireRemoval", wireRemoval},
            {"faceReplace", faceReplace},
            {"digitalDouble", digitalDouble},
            {"deAging", deAging},
            {"morphing", morphing},
            {"particleSim", particleSim},
            {"destructionSim", destructionSim},
            {"weatherSim", weatherSim},
            {"volumetric", volumetric},
            {"photoreal", photoreal},
            {"pathPull", pullAlongMasks},
        };
        // clang-format on
        QHash<QString, ToolFunction> out;
        out.reserve(21);
        for (const auto &[id, function] : rows)
            out.insert(QString::fromLatin1(id), function);
        return out;
    }();
    return table;
}

// Runs function on the context with the tool's values held to their rows.
void runClamped(Ctx &ctx, const std::function<void(Ctx &)> &function)
{
    const FxTool held = clampedTool(*ctx.tool);
    const FxTool *own = ctx.tool;
    // held lives on this stack frame, so the context may point at it only while function runs. The
    // caller's tool itself is not changed.
    ctx.tool = &held;
    function(ctx);
    ctx.tool = own;
}

} // namespace

FxTool clampedTool(const FxTool &tool)
{
    FxTool out = tool;
    // An id without a catalogue row has no ranges to hold to, so its values come back as they
    // were.
    const int row = toolIndex(tool.id);
    if (row < 0)
        return out;
    // Values beyond the row's parameters have no range either; there only NaN and infinity are
    // replaced, by 0.
    for (int j = 0; j < int(out.v.size()); ++j) {
        double &value = out.v[size_t(j)];
        if (j >= toolParamCount(row))
            value = std::isfinite(value) ? value : 0.0;
        else if (toolParamChoices(row, j).isEmpty())
            value = clampValue(value, toolParamMin(row, j), toolParamMax(row, j));
        else
            // A choice outside its words keeps the tool's own fallback; it only
            // has to round to an int.
            value = clampValue(value, -kChoiceReach, toolParamMax(row, j) + kChoiceReach);
    }
    return out;
}

bool runVfx(Ctx &ctx)
{
    if (!ctx.tool || !ctx.img)
        return false;
    const QHash<QString, ToolFunction> &table = vfxTable();
    if (table.isEmpty())
        return false;
    const auto found = table.constFind(ctx.tool->id);
    if (found == table.constEnd())
        return false;
    // True means that the id was found and its function called, not that the picture changed.
    runClamped(ctx, *found);
    return true;
}

bool runVfxTool(Ctx &ctx, const CurveBuilder &curve)
{
    // A missing tool or picture fails this test and falls through to runVfx, which returns false
    // for it. The lambda may hold curve by reference because runClamped calls it before returning.
    if (ctx.tool && ctx.img && ctx.tool->id == QLatin1String("pathPull")) {
        runClamped(ctx, [&curve](Ctx &c) { pathPull(c, curve); });
        return true;
    }
    return runVfx(ctx);
}

} // namespace editor::afx
