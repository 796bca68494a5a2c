// Settings, opened modally and read from inside its own event loop: its
// groups, and a setting that acts before any Apply. Nothing stays changed.
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/shell/editorwindow.h"

namespace editor {

void walkSettings(WalkRun &run)
{
    SettingsWatch seen;
    watchSettingsWindow(*run.window, seen);
    run.window->runCommand(QStringLiteral("settings"));
    // Every group of the window, in its order, and no other: the updates page comes last.
    const QStringList groups{QStringLiteral("general"), QStringLiteral("editing"), QStringLiteral("performance"),
                             QStringLiteral("sound"),   QStringLiteral("windows"), QStringLiteral("updates")};
    run.check(seen.shown && !seen.missed, QStringLiteral("Ctrl+, opens Settings"));
    run.check(seen.pages == groups, QStringLiteral("Settings has its groups: ") + seen.pages.join(QStringLiteral(", ")));
    run.check(seen.stripFollowsBox,
              QStringLiteral("a setting is used at once, without Apply (the frames strip shows)"));
}

} // namespace editor
