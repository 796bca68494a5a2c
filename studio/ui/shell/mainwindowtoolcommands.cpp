// The command keys of the outputs and the intros, and the registered windows'
// commands (the replay's take, the playlist, breaking news, the prompter...):
// what each id does when its key is pressed, the remote presses it or a macro does.
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QPushButton>

#include <QShortcut>

void MainWindow::bindToolWindowCommands()
{
    const auto on = [this](const char *id, auto action) {
        if (QShortcut *shortcut = m_shortcuts->commandShortcut(QLatin1String(id)))
            connect(shortcut, &QShortcut::activated, this, action);
    };
    on("output", [this] {
        if (m_outputs->outputsRunning())
            m_outputs->stopOutputs();
        else
            m_outputs->startOutputs();
    });
    on("intro1", [this] { m_intros->playIntroAt(0); }); // nothing without that intro
    on("intro2", [this] { m_intros->playIntroAt(1); });
    // The registered windows' keys: the replay's take, the playlist, breaking news, the prompter's, the
    // newsroom and the virtual camera.
    m_toolWindows->bindShortcuts([this](const QString &id) { return m_shortcuts->commandShortcut(id); },
                                 [this](const QString &id, QPushButton *key) {
                                     m_shortcuts->listCommandButton(id, key);
                                 });
}
