#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QShortcut;

namespace editor {

// One entry of the window's command table. A command runs either through its
// action or, when a menu carries it, through its menu action, whose keys it
// then holds; otherwise its keys are window-wide shortcuts.
struct EditorCommand
{
    QString id;
    QString text;
    QString group;
    QList<QKeySequence> defaultKeys;
    std::function<void()> action;
    QList<QShortcut *> shortcuts;
    QAction *menuAction = nullptr;
};

} // namespace editor
