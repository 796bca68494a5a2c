// The command keys of the outputs, the intros, the playlist, and the
// registered windows' keys (the replay's take, breaking news, the prompter...): what each
// id does when its key is pressed, the remote presses it or a macro does.
#include "studio/ui/mainwindow.h"
#include "studio/ui/automationarea.h"

#include "studio/ui/introsarea.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/replaywindow.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/toolwindowregistry.h"
#include "studio/ui/toolwindowsarea.h"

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
    on("playlist", [this] {
        PlaylistWindow *playlist = m_automation->playlistWindow();
        if (!playlist)
            return;
        if (playlist->running())
            playlist->stop();
        else
            playlist->playFrom(0);
    });
    // The registered windows' keys: the replay's take, breaking news, the prompter's, the newsroom and
    // the virtual camera. A command standing for a window's key is bound only while the key is there.
    for (const ToolWindowInfo *info : ToolWindows::all())
        for (const ToolWindowShortcut &shortcut : info->shortcuts) {
            if (shortcut.button) {
                QPushButton *button = shortcut.button(*m_toolWindows);
                if (!button)
                    continue;
                m_shortcuts->listCommandButton(QLatin1String(shortcut.command), button);
            }
            on(shortcut.command, [this, run = shortcut.run] { run(*m_toolWindows); });
        }
}
