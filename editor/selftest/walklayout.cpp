// The standard layout keeps only the program monitor and the timeline; the
// Colour window opens from its menu entry and its × closes it again.
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/shell/editorwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace editor {

namespace {

// Switches to the standard layout, lists the visible docks, then opens and closes the Colour
// window and ends in the editing layout. The menu entry is looked for under the bar itself and
// then in the menu of each top action; without a bar or a match it is null, and the steps that
// would use it are skipped so that the checks fail instead.
QAction *colourEntry(const QMenuBar *bar)
{
    const QString name = QStringLiteral("menu:open:colour");
    QAction *found = childOf<QAction>(bar, name);
    if (found || !bar)
        return found;
    for (const QAction *top : bar->actions())
        if (QAction *inMenu = childOf<QAction>(top->menu(), name))
            found = inMenu;
    return found;
}

} // namespace

void walkLayouts(WalkRun &run)
{
    run.window->standardLayout();
    QCoreApplication::processEvents();
    QStringList shown;
    for (const QDockWidget *dock : childrenOf<QDockWidget>(run.window))
        if (dock->isVisible())
            shown.append(dock->objectName());
    // Sorted because the order of the window's children says nothing here; an extra visible dock
    // breaks the match.
    std::sort(shown.begin(), shown.end());
    run.check(shown == QStringList{QStringLiteral("program"), QStringLiteral("timeline")},
              QStringLiteral("closing every window leaves the Program monitor and the timeline: ")
                  + shown.join(QStringLiteral(", ")));

    QAction *entry = colourEntry(childOf<QMenuBar>(run.window));
    QDockWidget *colour = childOf<QDockWidget>(run.window, QStringLiteral("colour"));
    if (entry) {
        entry->trigger();
        QCoreApplication::processEvents();
    }
    run.check(colour && colour->isVisible(), QStringLiteral("Colour from the menu opens the Colour window"));
    if (colour) {
        colour->close();
        QCoreApplication::processEvents();
    }
    // Asks for the window again, or a missing one would pass as closed.
    run.check(colour && !colour->isVisible(), QStringLiteral("its × closes it again"));
    run.window->editingLayout();
    pumpEvents();
}

} // namespace editor
