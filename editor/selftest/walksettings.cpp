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
    const QStringList groups{QStringLiteral("general"), QStringLiteral("editing"), QStringLiteral("performance"),
                             QStringLiteral("sound"), QStringLiteral("windows")};
    run.check(seen.shown && !seen.missed, QStringLiteral("Ctrl+, opens Settings"));
    // The page list may hold further groups after these (the updates page).
    run.check(seen.pages.mid(0, groups.size()) == groups,
              QStringLiteral("Settings has its groups: ") + seen.pages.join(QStringLiteral(", ")));
    run.check(seen.stripFollowsBox,
              QStringLiteral("a setting is used at once, without Apply (the frames strip shows)"));
}

} // namespace editor
