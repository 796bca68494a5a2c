// The window's own commands: a new project and the marketplace.
#include "editor/ui/shell/editorwindow.h"

#include "common/toolwindow.h"
#include "editor/library/marketplacewindow.h"

#include "editor/render/player.h"
#include "editor/ui/commands/cutpoints.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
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

void EditorWindow::openMarketplace()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/JorvMarketplace");
    const QStringList arguments{QStringLiteral("--data-dir"), m_dataFolder, QStringLiteral("--for"),
                                QStringLiteral("editing"), QStringLiteral("--language"),
                                qApp->property("uiLanguage").toString()};
    if (qEnvironmentVariableIsEmpty("JORV_MARKETPLACE_INPROCESS") && QFileInfo(program).isExecutable()
        && QProcess::startDetached(program, arguments))
        return;
    // The marketplace inside the editor when its program is missing or does not start.
    MarketplaceWindow *window = findChild<MarketplaceWindow *>(QStringLiteral("marketplace"));
    if (!window) {
        window = new MarketplaceWindow(m_dataFolder, this);
        window->setWindowFlag(Qt::Window);
    }
    showToolWindow(window);
}

bool EditorWindow::openInNewEditor(const QString &project)
{
    QStringList arguments{QStringLiteral("--data-dir"), m_dataFolder, QStringLiteral("--language"),
                          qApp->property("uiLanguage").toString()};
    if (!project.isEmpty())
        arguments.append(project);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

} // namespace editor
