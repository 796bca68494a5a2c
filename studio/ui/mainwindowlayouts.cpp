// The Parts menu and the video layouts' area wired to the shell.
#include "studio/ui/mainwindow.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/videolayoutsarea.h"
#include "studio/ui/scenekeysarea.h"

#include "studio/model/studiocontext.h"
#include "studio/ui/scenestatearea.h"
#include "studio/ui/workspacearea.h"

#include <QMenu>
#include <QPushButton>

// Connects two parts of the window to the shell. fillPartsMenu rebuilds its menu from the
// sections' present state, and each tick brings a section home and then shows or hides it.
// makeVideoLayoutsArea hands the new area a Host of callbacks through which it reads scenes and
// opens files and windows. Neither stores a state here: the menu asks m_workspace and m_sceneKeys,
// the callbacks ask m_sceneState and m_content when they are called.
void MainWindow::fillPartsMenu(QMenu *menu)
{
    menu->clear();
    const std::pair<QString, QWidget *> sections[] = {{tr("Scene pictures"), m_bankStrip},
                                                      {tr("Scene keys"), m_keysRows},
                                                      {tr("Scene list"), m_scenesPanel},
                                                      {tr("Audio mixer"), m_mixerContainer}};
    for (const auto &[title, section] : sections) {
        QAction *a = menu->addAction(title);
        a->setCheckable(true);
        // The tick is set before toggled is connected; the other way round, filling the menu would
        // itself move and show sections.
        a->setChecked(m_workspace->isSectionShown(section));
        // A section in a window of its own comes home before it is shown or hidden.
        connect(a, &QAction::toggled, this, [this, section = section](bool on) {
            m_workspace->bringSectionHome(section);
            setSectionHidden(section, !on);
        });
    }
    QAction *rows = menu->addAction(tr("Program and Preview rows"));
    rows->setCheckable(true);
    rows->setChecked(m_sceneKeys->sceneRowsPage() <= 0);
    connect(rows, &QAction::toggled, m_sceneKeys, &SceneKeysArea::setSceneRows);
    menu->addSeparator();
    menu->addAction(tr("Show all"), this, [this] {
        for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer}) {
            m_workspace->bringSectionHome(section);
            setSectionHidden(section, false);
        }
    });
}

VideoLayoutsArea *MainWindow::makeVideoLayoutsArea()
{
    VideoLayoutsArea::Host host;
    // The return type is written out because the lambda would otherwise return the list by value
    // instead of a reference to it.
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.secondSceneId = [this] { return m_sceneState->secondSceneId(); };
    // Lane 0 asks m_sceneState for number 2 and lane 1 for number 3.
    host.videoSceneId = [this](int lane) { return m_sceneState->videoSceneId(lane + 2); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.openFile = [this](const QString &title, const QString &filter) {
        return m_content->askOpenFile(title, filter);
    };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    return new VideoLayoutsArea({this, m_context.get(), m_database, m_engine}, std::move(host), this);
}
