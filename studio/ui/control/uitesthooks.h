#pragma once

// Pieces of the interface test that drive menus and message boxes as a
// person would: menu pictures with their first (or last) submenu, and the
// automatic answer to the question to reopen.
#include <QString>

#include <functional>

class QMenu;
class QObject;
class QWidget;

// The submenu of a menu's first entry; null when the menu is empty or that entry has none.
QMenu *firstSubmenu(QMenu *menu);
// The submenu of the last entry that has one; null when none has.
QMenu *lastSubmenu(QMenu *menu);
using SubmenuOf = std::function<QMenu *(QMenu *)>;
// Makes the entry of `submenuOf` active and pops its submenu up at the entry's top-right corner.
void openFirstSubmenu(QMenu *menu, const SubmenuOf &submenuOf = firstSubmenu);
// Saves the menu's picture to path and, when it has that submenu, the
// submenu's to path with ".png" replaced by "_sub.png"; then closes the menu.
void photographMenu(QMenu *menu, const QString &path, const SubmenuOf &submenuOf = firstSubmenu);
// Opens the menu under its button, opens the submenu 400 ms later and takes
// both pictures 900 ms after the start (timers on context).
void photographMenuLater(QMenu *menu, QWidget *button, const QString &path, QObject *context,
                         const SubmenuOf &submenuOf = firstSubmenu);
// Clicks "Reopen now" on every visible message box.
void clickReopenNow();
