#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace editor {

// Fills the main window's "Tools" menu from the tool catalogue: the given
// "All tools..." action, a separator, then one submenu per group with one
// action per entry, each running its key through runTool.
void fillToolsMenu(QMenu *menu, QAction *allTools, const std::function<void(const QString &key)> &runTool);

} // namespace editor
