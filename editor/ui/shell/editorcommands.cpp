// The window's own commands: a new project.
#include "editor/ui/shell/editorwindow.h"

#include "editor/render/player.h"
#include "editor/ui/commands/cutpoints.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

void EditorWindow::newProject()
{
    if (!m_files->askSave())
        return;
    m_panels->programMonitor()->player()->stop();
    m_files->replaceProject(Project(), QString());
    m_panels->sourceMonitor()->showMedia(nullptr, project(), 0);
    m_panels->programMonitor()->player()->seek(0);
    // Said also when the project was new already and nothing on screen changes.
    m_bars->showStatus(tr("A new, empty project"));
}

} // namespace editor
