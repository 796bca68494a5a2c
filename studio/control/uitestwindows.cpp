// The scripted commands of the studio's windows as a whole.
#include "studio/control/uitestcommands.h"

#include "studio/ui/mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>

namespace {

// Closes a window without deleting it under a command that waits in a
// modal loop; a window that deletes itself on close goes once that command
// has returned.
void closeGuarded(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    const bool deletes = window->testAttribute(Qt::WA_DeleteOnClose);
    if (deletes && UiTestFrame::nested()) {
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        UiTestFrame::whenSettled([kept = QPointer<QWidget>(window)] {
            if (kept)
                kept->deleteLater();
        });
    }
    if (dialog)
        dialog->reject();
    else
        window->close();
}

void closeAll(MainWindow &w, const QString &)
{
    const QList<QPointer<QWidget>> windows = [] {
        QList<QPointer<QWidget>> list;
        for (QWidget *top : QApplication::topLevelWidgets())
            list.append(top);
        return list;
    }();
    for (const QPointer<QWidget> &top : windows)
        if (top && top != &w && top->isVisible() && !qobject_cast<QMenu *>(top))
            closeGuarded(top);
}

} // namespace

void closeUiTestModalWindows()
{
    QList<QPointer<QWidget>> modal;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isModal())
            modal.append(top);
    for (const QPointer<QWidget> &window : modal)
        if (window)
            closeGuarded(window);
}

void addUiTestWindowCommands(UiTestCommands &table)
{
    table.add(UiTestCommands::Group::Second, QStringLiteral("closeall"), closeAll);
}
