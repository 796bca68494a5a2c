/*
 * Opens menus on timers, saves pictures of them and answers message boxes without a person at the
 * screen. photographMenuLater pops a menu up and leaves two delayed steps, one that opens a
 * submenu and one that takes the pictures and closes the menu. Which submenu is meant is decided
 * by the function passed along, firstSubmenu or lastSubmenu for example.
 */
#include "studio/ui/control/uitesthooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kSubmenuMs = 400;
constexpr int kPictureMs = 900;

// Finds the entry that carries the submenu, so that it can be highlighted and its place measured.
// Null for either argument gives null.
QAction *entryOf(QMenu *menu, QMenu *submenu)
{
    if (!menu || !submenu)
        return nullptr;
    for (QAction *a : menu->actions())
        if (a->menu() == submenu)
            return a;
    return nullptr;
}

} // namespace

QMenu *firstSubmenu(QMenu *menu)
{
    if (!menu || menu->actions().isEmpty())
        return nullptr;
    return menu->actions().first()->menu();
}

QMenu *lastSubmenu(QMenu *menu)
{
    if (!menu)
        return nullptr;
    const QList<QAction *> entries = menu->actions();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (QMenu *sub = (*it)->menu())
            return sub;
    return nullptr;
}

void openFirstSubmenu(QMenu *menu, const SubmenuOf &submenuOf)
{
    QMenu *sub = submenuOf(menu);
    QAction *entry = entryOf(menu, sub);
    if (!entry)
        return;
    // The entry is highlighted first, so the picture shows it active beside its open submenu.
    menu->setActiveAction(entry);
    sub->popup(menu->mapToGlobal(menu->actionGeometry(entry).topRight()));
}

void photographMenu(QMenu *menu, const QString &path, const SubmenuOf &submenuOf)
{
    if (!menu)
        return;
    menu->grab().save(path);
    if (QMenu *sub = submenuOf(menu)) {
        // "menu.png" gives "menu_sub.png". The path must contain ".png", or both pictures would go
        // to the same file.
        QString subPath = path;
        subPath.replace(QLatin1String(".png"), QLatin1String("_sub.png"));
        sub->grab().save(subPath);
    }
    menu->close();
}

void photographMenuLater(QMenu *menu, QWidget *button, const QString &path, QObject *context,
                         const SubmenuOf &submenuOf)
{
    if (!menu || !button)
        return;
    // popup returns at once, unlike exec, so the timers below can be started while the menu is
    // open.
    menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    // The menu may be deleted before a timer fires; the guard then reads null and the step is
    // skipped.
    QPointer<QMenu> guard(menu);
    QTimer::singleShot(kSubmenuMs, context, [guard, submenuOf] {
        if (guard)
            openFirstSubmenu(guard, submenuOf);
    });
    // Both timers start together, which leaves the submenu 900 - 400 = 500 ms to appear before the
    // pictures.
    QTimer::singleShot(kPictureMs, context, [guard, path, submenuOf] {
        if (guard)
            photographMenu(guard, path, submenuOf);
    });
}

void clickReopenNow()
{
    // The text is translated in the "MainWindow" context because it is compared with the button's
    // visible text, in whatever language is running.
    const QString reopen = QCoreApplication::translate("MainWindow", "Reopen now");
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(top);
        if (!box || !box->isVisible())
            continue;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == reopen)
                b->click();
    }
}
