// A picture put over Program as a logo from the command line, and the
// sources window's add keys handed to the content area.
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/overlaysarea.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/unattendedswitches.h"

namespace {

constexpr int kAddLogoMs = 500;

bool addLogoSwitch(UnattendedRun &run, QString *)
{
    if (auto *w = qobject_cast<MainWindow *>(run.window()))
        w->overlays()->addLogo(run.value(QStringLiteral("add-logo")));
    return true;
}

} // namespace

void addContentCommands(UnattendedCommands &commands)
{
    commands.add({.option = QStringLiteral("add-logo"), .atMs = kAddLogoMs, .act = addLogoSwitch});
}

void MainWindow::contentEnding(int page)
{
    m_sceneState->reloadScenes(0);
    m_sceneEdits->refreshScenePanels(0);
    m_sourcesWindow->showPage(page);
}

void MainWindow::wireContent()
{
    connect(m_sourcesWindow, &SourcesWindow::addPresetRequested, m_content, &ContentArea::addSourcePreset);
    connect(m_sourcesWindow, &SourcesWindow::addRequested, m_content, &ContentArea::addSource);
}

