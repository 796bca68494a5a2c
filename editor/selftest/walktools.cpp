// The tool catalogue as a whole, the Tools page on the chosen clip, tool
// keys run as tools and the Tools menu; ends in the editing layout.
#include "editor/catalog/toolcatalogue.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace editor {

namespace {

// Splits the key at its first colon and looks its target up by kind, without running anything.
// "cmd:videoTrack" gives the kind "cmd" and the argument "videoTrack"; a key without a colon is
// all kind and has an empty argument.
bool leadsSomewhere(const WalkRun &run, const QString &key)
{
    const int colon = key.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? key : key.left(colon);
    const QString arg = colon < 0 ? QString() : key.mid(colon + 1);
    if (kind == QLatin1String("cmd"))
        return run.window->commandsArea()->hasCommand(arg);
    if (kind == QLatin1String("open"))
        return !childrenOf<QDockWidget>(run.window, arg).isEmpty();
    // These two kinds are resolved from the whole key, prefix included, and an empty answer counts
    // as leading nowhere.
    if (kind == QLatin1String("tool") || kind == QLatin1String("trans"))
        return !resolveToolKey(*run.context, key).isEmpty();
    if (kind == QLatin1String("fx")) {
        // The argument is put through the translations of EffectControls first, because the
        // label's "group" property is compared as shown text and not as a key.
        const QString title = EffectControls::tr(arg.toUtf8().constData());
        for (const QLabel *label : childrenOf<QLabel>(effectControls(*run.window)))
            if (label->property("group").toString() == title)
                return true;
        return false;
    }
    // Any other kind passes without a lookup.
    return true;
}

// The steps run from top to bottom and capture nothing, so all they share is the run they are
// handed. Those that edit the project undo their edit before the next one starts.
const WalkStep kSteps[] = {
    {"every tool leads somewhere",
     [](WalkRun &run) {
         // Broken tools are gathered instead of stopping at the first, so one failed check names
         // each of them with its key.
         QStringList failures;
         for (const ToolGroup &group : toolCatalogue())
             for (const ToolEntry &entry : group.tools)
                 if (!leadsSomewhere(run, entry.key))
                     failures.append(QStringLiteral("%1 (%2)").arg(entry.title, entry.key));
         run.check(failures.isEmpty(),
                   QStringLiteral("every tool leads to a command, window, setting or effect: ")
                       + failures.join(QStringLiteral(", ")));
     }},
    {"the Tools page",
     [](WalkRun &run) {
         ToolsWatch seen;
         // The watch has to be in place before the command opens the page, since its counts are
         // read straight after the events are processed.
         watchToolsPage(*run.window, seen);
         run.timeline->setSelection({run.clipId});
         run.window->runCommand(QStringLiteral("tools"));
         QCoreApplication::processEvents();
         // Groups must match exactly while tools only have a lower limit, so a new tool passes
         // here but a new group means changing the 6.
         run.check(seen.groups == 6 && seen.tools >= 90 && seen.linked == seen.tools,
                   QStringLiteral("Shift+F2 lists the tools: %1 groups, %2 tools, %3 in the program")
                       .arg(seen.groups)
                       .arg(seen.tools)
                       .arg(seen.linked));
         run.check(seen.matches == 1, QStringLiteral("the search finds Glow: %1").arg(seen.matches));
         const EffectControls *controls = effectControls(*run.window);
         run.check(seen.clicked && controls && controls->isVisible(),
                   QStringLiteral("choosing Glow opens the clip's Effect controls"));
     }},
    {"a transition key",
     [](WalkRun &run) {
         run.window->tools()->runTool(QStringLiteral("trans:dissolve"));
         // Looked up after the tool has run, so the pointer belongs to the project as the edit
         // left it.
         const Clip *c = run.clip();
         run.check(c && c->transition.isSet() && c->transition.kind == QLatin1String("dissolve"),
                   QStringLiteral("Cross dissolve goes onto the clip"));
         run.window->runCommand(QStringLiteral("undo"));
     }},
    {"a command key",
     [](WalkRun &run) {
         // The count is taken first because the check is relative: with 3 tracks before, exactly 4
         // must follow.
         const int before = int(run.project().tracks.size());
         run.window->tools()->runTool(QStringLiteral("cmd:videoTrack"));
         run.check(int(run.project().tracks.size()) == before + 1,
                   QStringLiteral("Add a video track from the Tools adds one"));
         run.window->runCommand(QStringLiteral("undo"));
     }},
    {"the Tools menu",
     [](WalkRun &run) {
         const QMenu *menu = childOf<QMenu>(childOf<QMenuBar>(run.window), QStringLiteral("menu:tools"));
         run.check(menu && menu->actions().size() >= 8, QStringLiteral("the Tools menu at the top has its groups"));
         // Puts the editing layout back for whatever walk comes next.
         run.window->editingLayout();
     }},
};

} // namespace

void walkToolCatalogue(WalkRun &run)
{
    runSteps(run, kSteps);
}

} // namespace editor
