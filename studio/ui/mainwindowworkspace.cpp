// The workspace window's services (the record its panels ask the studio
// through) and the windows made only when first needed.
#include "studio/ui/mainwindow.h"

#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/sources/browsercontrolwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/virtualstudiowindow.h"
#include "studio/workspace/workspacewindow.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The ticker stays with its own window; no panel may hold it.
const QString kTickerSection = QStringLiteral("ticker");

} // namespace

void MainWindow::buildWorkspace()
{
    WorkspaceStudio studio;
    studio.picture = [this](const QString &name) { return workspacePicture(name); };
    // No diagnostics input list exists yet, so the workspace has no inputs to show.
    studio.inputs = [] { return QList<WorkspaceStudio::Input>(); };
    studio.sections = [this] { return workspaceSections(); };
    studio.takeSection = [this](const QString &name) { return takeWorkspaceSection(name); };
    studio.giveBackSection = [this](const QString &name) { giveBackWorkspaceSection(name); };
    // The web remote's server is not part of the control window yet: it never listens.
    studio.remoteAddress = [] { return QString(); };
    studio.remotePin = [] { return QString(); };
    studio.showControl = [this] { openToolWindow(m_controlWindow); };
    studio.widgetNames = [this] { return workspaceWidgetNames(); };
    studio.values = [this] { return studioValues(); };
    studio.dataFolder = m_database->folder();

    m_workspaceOwner = {new WorkspaceWindow(std::move(studio)), [](WorkspaceWindow *w) { delete w; }};
    m_workspaceWindow = m_workspaceOwner.get();
    m_workspaceWindow->setStyleSheet(styleSheet());
    connect(m_engine, &LiveEngine::programFrameReady, this, [this](const QImage &frame) {
        if (m_workspaceWindow && m_workspaceWindow->isVisible())
            m_workspaceProgramPicture = frame;
    });
    connect(m_engine, &LiveEngine::previewFrameReady, this, [this](const QImage &frame) {
        if (m_workspaceWindow && m_workspaceWindow->isVisible())
            m_workspacePreviewPicture = frame;
    });
    // No picture is held while the workspace is closed.
    connect(m_workspaceWindow, &WorkspaceWindow::visibilityChanged, this, [this](bool shown) {
        if (shown)
            return;
        m_workspaceProgramPicture = QImage();
        m_workspacePreviewPicture = QImage();
    });
}

void MainWindow::releaseWorkspace()
{
    if (!m_workspaceOwner)
        return;
    m_workspaceReleasing = true;
    m_workspaceOwner->saveOnClose();
    m_workspaceWindow = nullptr;
    m_workspaceOwner.reset();
    m_workspaceReleasing = false;
}

QImage MainWindow::workspacePicture(const QString &name)
{
    if (name == QLatin1String("program"))
        return m_workspaceProgramPicture;
    if (name == QLatin1String("preview"))
        return m_workspacePreviewPicture;
    return m_hub->sourcePicture(name);
}

QList<QPair<QString, QString>> MainWindow::workspaceSections() const
{
    QList<QPair<QString, QString>> sections;
    for (const MainWindowSection &s : std::as_const(m_sectionList))
        if (s.name != kTickerSection)
            sections.append({s.name, s.title});
    return sections;
}

QWidget *MainWindow::takeWorkspaceSection(const QString &name)
{
    const MainWindowSection *section = name == kTickerSection ? nullptr : findSection(name);
    if (!section)
        return nullptr;
    placeSection(name, SectionPlace::Workspace, true);
    return section->place == SectionPlace::Workspace ? section->widget : nullptr;
}

void MainWindow::giveBackWorkspaceSection(const QString &name)
{
    const MainWindowSection *section = findSection(name);
    if (!section || section->place != SectionPlace::Workspace)
        return;
    // While the studio closes the section keeps its place in the workspace for the next start.
    placeSection(name, SectionPlace::Home, !m_windowClosing && !m_workspaceReleasing);
}

QList<QString> MainWindow::workspaceWidgetNames() const
{
    // The audience hub has no built-in widget pages yet; the folder's pages follow them.
    QList<QString> names;
    const QString folder = m_audienceHub && !m_audienceHub->widgetsFolder().isEmpty()
        ? m_audienceHub->widgetsFolder()
        : QDir(m_database->folder()).filePath(QStringLiteral("widgets"));
    const QFileInfoList pages =
        QDir(folder).entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &page : pages)
        if (!names.contains(page.completeBaseName()))
            names.append(page.completeBaseName());
    return names;
}

void MainWindow::browserControlWindow(const QString &captureId, const QString &name)
{
    if (!m_pageControl) {
        m_pageControl = new BrowserControlWindow(m_hub, this);
        m_pageControl->setObjectName(QStringLiteral("browserControlWindow"));
        // Closed, it lets the page go when no scene wants it.
        connect(m_pageControl, &QDialog::finished, this, &MainWindow::refreshInputs);
    }
    m_pageControl->openFor(captureId, name);
    openToolWindow(m_pageControl);
    refreshInputs();
}

void MainWindow::newVirtualStudioSet()
{
    // No scene has the id 0: the window opens on a new default set.
    openVirtualStudio(0);
}
