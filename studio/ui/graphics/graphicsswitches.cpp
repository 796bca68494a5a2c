// The unattended run's graphics switches: the CG take ("cg-take", with
// "cg-off-after") and the still of a GFX design ("gfx-pic").
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/unattendedrun.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/cgdesk.h"
#include "studio/engine/gfx/gfxpicture.h"
#include "studio/ui/automation/unattendedswitches.h"
#include "studio/ui/graphics/graphicsarea.h"

namespace {

// Used for the still when there is no main window, no engine, or a canvas with no area.
const QSize kFallbackCanvas(1920, 1080);

// Null when the run has no window or one of another class, so callers must check.
MainWindow *mainWindow(UnattendedRun &run)
{
    return qobject_cast<MainWindow *>(run.window());
}

bool startCgTake(UnattendedRun &run, QString *why)
{
    CgTakePlan plan;
    if (!parseCgTake(run.value(QStringLiteral("cg-take")), &plan, why))
        return false;
    // Fills the off time into the plan parsed above. Both switches must parse before followCgPlan
    // runs, so a bad value puts nothing on air.
    if (run.isSet(QStringLiteral("cg-off-after"))
        && !parseCgOffAfter(run.value(QStringLiteral("cg-off-after")), &plan, why))
        return false;
    if (MainWindow *w = mainWindow(run))
        w->graphics()->followCgPlan(plan);
    return true;
}

bool saveGfxPicture(UnattendedRun &run, QString *why)
{
    GfxPicRequest request;
    if (!GfxPicRequest::parse(run.value(QStringLiteral("gfx-pic")), &request, why))
        return false;
    MainWindow *w = mainWindow(run);
    // A default QSize counts as empty, so a missing window or engine ends in the same fallback as
    // an empty canvas.
    QSize size = w && w->engine() ? w->engine()->canvas() : QSize();
    if (size.isEmpty())
        size = kFallbackCanvas;
    // The format is fixed to PNG, whatever suffix the path has.
    if (renderGfxPicture(request, size).save(request.path, "PNG"))
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(request.path);
    return false;
}

} // namespace

void addGraphicsCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("cg-take"), .endsRun = true, .act = startCgTake});
    // The still is made through atEnd in the Pictures step, while the CG take uses act.
    // "cg-off-after" has no entry of its own, as startCgTake reads it.
    commands.add({.option = QStringLiteral("gfx-pic"),
                  .endsRun = true,
                  .endStep = C::EndStep::Pictures,
                  .atEnd = saveGfxPicture});
}
