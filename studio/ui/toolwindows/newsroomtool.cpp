#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QPushButton>

namespace {

const QString kNewsroom = QStringLiteral("newsroom");

Prompter *prompterOf(ToolWindowsArea &area)
{
    auto *newsroom = qobject_cast<NewsroomWindow *>(area.madeWindow(kNewsroom));
    return newsroom ? qobject_cast<Prompter *>(newsroom->prompter()) : nullptr;
}

} // namespace

// The newsroom, made with its keys in the control panel; breaking news, the
// prompter's keys and the key that opens it.
ToolWindowInfo newsroomToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("newsroom", QT_TRANSLATE_NOOP("ToolWindow", "Newsroom"));
    w.shortcuts = {
        {"breakingNews", [](ToolWindowsArea &area) { area.host().openToolWindow(area.madeWindow(kNewsroom)); }},
        {"prompterRun",
         [](ToolWindowsArea &area) {
             if (Prompter *p = prompterOf(area))
                 p->setRunning(!p->running());
         }},
        {"prompterFaster",
         [](ToolWindowsArea &area) {
             if (Prompter *p = prompterOf(area))
                 p->setSpeed(p->speed() + 1);
         }},
        {"prompterSlower",
         [](ToolWindowsArea &area) {
             if (Prompter *p = prompterOf(area))
                 p->setSpeed(p->speed() - 1);
         }},
        // The window's own key, which opens the newsroom the way the operator does.
        {"newsroomWindow",
         [](ToolWindowsArea &area) {
             if (auto *key = area.services().windowParent->findChild<QPushButton *>(QStringLiteral("newsroomKey")))
                 key->click();
         }},
    };
    return w;
}
