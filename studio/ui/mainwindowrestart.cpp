// The keys that open the settings dialog, and the unattended run's pictures of it.
#include "studio/ui/mainwindow.h"
#include "studio/ui/headerarea.h"

#include "studio/app/helpwindow.h"
#include "studio/app/unattendedrun.h"
#include "studio/ui/restartarea.h"
#include "studio/ui/settingsdialog.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/unattendedswitches.h"
#include "studio/ui/updatesarea.h"

#include <QMenu>
#include <QPushButton>
#include <QShortcut>

// Finds the header's keys by object name. Each lookup may fail, and then only that key stays
// unconnected, so renaming a button in the header silently cuts it off here.
void MainWindow::wireSettingsKeys()
{
    const QWidget *header = m_header->widget();
    if (!header)
        return;
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("topSettings")))
        connect(key, &QPushButton::clicked, this, [this] { m_restart->openSettings(); });
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("recordSettings")))
        connect(key, &QPushButton::clicked, this, [this] { m_restart->openSettings(SettingsDialog::Recording); });
    // The menu is filled each time it is about to open, so it shows the state of that moment.
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("outputSettings")); key && key->menu())
        connect(key->menu(), &QMenu::aboutToShow, this, [this, menu = key->menu()] { fillOutputMenu(menu); });
    // The Output key starts and stops the outputs; their settings have a key of their own.
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("output"))) {
        // Removes every connection from this click to the header before the new one is made. If it
        // stayed, one click would run the header's handler as well as the start or stop below.
        disconnect(key, &QPushButton::clicked, m_header, nullptr);
        connect(key, &QPushButton::clicked, this,
                [this] { m_outputs->outputsRunning() ? m_outputs->stopOutputs() : m_outputs->startOutputs(); });
    }
    // The help window's "What's new" shows every note at once.
    if (auto *help = findChild<HelpWindow *>())
        connect(help, &HelpWindow::whatsNewRequested, this, [this] { m_updates->showWhatsNew(false); });
    if (QShortcut *settings = m_shortcuts->commandShortcut(QStringLiteral("settings")))
        connect(settings, &QShortcut::activated, this, [this] { m_restart->openSettings(); });
}

// Registers the command that writes the pictures of the settings dialog as the run's last step.
// The option's value is passed on to writeSettingsScreenshots, which also gets the place for a
// reason.
void addSettingsCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add(
        {.option = QStringLiteral("settings-screenshot"),
         .endsRun = true,
         .endStep = C::EndStep::Pictures,
         .atEnd = [](UnattendedRun &run, QString *why) {
             // A run whose window is not a MainWindow has no settings to picture; the step then
             // reports true.
             auto *w = qobject_cast<MainWindow *>(run.window());
             return !w
                 || w->restartArea()->writeSettingsScreenshots(run.value(QStringLiteral("settings-screenshot")), why);
         }});
}
