// The scripted commands of the third chained handler: the rundown's
// dialogs and the end of the program.
#include "studio/control/uitestcommands.h"

#include "studio/ui/mainwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

using Group = UiTestCommands::Group;

void askQuestion(MainWindow &w, const QString &)
{
    QMessageBox::question(&w, QCoreApplication::translate("UiTest", "Install the update?"),
                          QCoreApplication::translate("UiTest", "At least one scene is required."),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
}

void quitStudio(MainWindow &w, const QString &)
{
    // A command waiting in a modal window gets its answer first; the window
    // it stands on closes once it has returned.
    if (UiTestFrame::nested())
        closeUiTestModalWindows();
    UiTestFrame::whenSettled([window = QPointer<MainWindow>(&w)] {
        if (window)
            window->close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

} // namespace

void addUiTestRundownCommands(UiTestCommands &table)
{
    table.add(Group::Chained3, QStringLiteral("asktest"), askQuestion);
    table.add(Group::Chained3, QStringLiteral("quit"), quitStudio);
}
