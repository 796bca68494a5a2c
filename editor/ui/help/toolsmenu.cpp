/*
 * Builds the tools menu from the catalogue, in catalogue order. Entries with an empty key are
 * still listed, with a note after the title, but they are disabled and so cannot reach the
 * callback.
 */
#include "editor/ui/help/toolsmenu.h"

#include "editor/catalog/toolcatalogue.h"

#include <QCoreApplication>
#include <QMenu>

namespace editor {

void fillToolsMenu(QMenu *menu, QAction *allTools, const std::function<void(const QString &)> &runTool)
{
    if (!menu)
        return;
    menu->setObjectName(QStringLiteral("menu:tools"));
    if (allTools)
        menu->addAction(allTools);
    menu->addSeparator();
    const QString missing = QCoreApplication::translate("editor::ToolsPage", "not in the program yet");
    const QString mark = QStringLiteral("  ") + QChar(0x00B7) + QStringLiteral("  ");
    for (const ToolGroup &group : toolCatalogue()) {
        QMenu *sub = menu->addMenu(group.title);
        for (const ToolEntry &entry : group.tools) {
            QAction *action = sub->addAction(entry.key.isEmpty() ? entry.title + mark + missing : entry.title);
            action->setObjectName(QStringLiteral("tool:") + entry.title);
            action->setEnabled(!entry.key.isEmpty());
            // The lambda keeps its own copies of the key and of runTool, since it runs long after
            // this function returns. Using menu as the context ends the connection when the menu
            // goes.
            const QString key = entry.key;
            QObject::connect(action, &QAction::triggered, menu, [runTool, key] {
                if (runTool)
                    runTool(key);
            });
        }
    }
}

} // namespace editor
