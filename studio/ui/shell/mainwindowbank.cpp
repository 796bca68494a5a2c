// The Program and Preview rows of scene keys wired to the window, and the
// lower splitter the rundown and the mixer stand in.
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/widgets/videolayoutpanel.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QListWidget>
#include <QSplitter>

// Wires the scene keys to the rundown, the scene state and the video layouts, and keeps the lower
// splitter in step with what stands in it. Hiding a section runs through setSectionHidden, which
// settles the scene rows first, then has updateLowerSplitter read the resulting hidden flags, and
// lastly asks for a save. The scene keys can ask for the same splitter update through their host.
SceneKeysArea *MainWindow::makeSceneKeysArea()
{
    SceneKeysArea::Host host;
    host.previewRow = [this](int row) { m_rundown->setCurrentRow(row); };
    host.cutToRow = [this](int row) { m_sceneState->cutToRow(row); };
    host.showSceneMenu = [this](int row, const QPoint &at) { m_rundownArea->showSceneMenu(row, at); };
    host.videoLayout = [this] { return m_videoLayouts->videoLayout(); };
    host.layoutKeysMade = [this](VideoLayoutPanel *panel) {
        m_videoLayouts->setPanel(panel);
        // The receiver is read when the panel is handed over, so the scene state must exist by
        // then. A second call with the same panel would connect it twice.
        connect(panel, &VideoLayoutPanel::secondSceneChosen, m_sceneState, &SceneStateArea::chooseSecondScene);
        connect(panel, &VideoLayoutPanel::videoSceneChosen, m_sceneState, &SceneStateArea::chooseVideoScene);
    };
    host.sectionAtHome = [this](QWidget *section) { return m_workspace->sectionAtHome(section); };
    host.updateLowerSplitter = [this] { updateLowerSplitter(); };
    return new SceneKeysArea({m_database, this}, std::move(host), this);
}

void MainWindow::updateLowerSplitter()
{
    // Asks isHidden rather than isVisible: a child of a hidden parent is never visible, so with
    // isVisible the splitter, once hidden, could not come back. A panel that is null or has been
    // moved to another parent does not count.
    auto standsVisible = [this](const QWidget *w) { return w && w->parentWidget() == m_bottom && !w->isHidden(); };
    m_bottom->setVisible(standsVisible(m_scenesPanel) || standsVisible(m_mixerContainer));
}

void MainWindow::setSectionHidden(QWidget *section, bool hidden)
{
    // A section that is null or away from its home place is left alone, and no save is asked for.
    if (!section || !m_workspace->sectionAtHome(section))
        return;
    const bool rowsSection = section == m_keysRows || section == m_mixerContainer;
    if (m_sceneKeys->rundownRisen() && rowsSection) {
        m_sceneKeys->showSceneRows(false);
        section->setHidden(hidden);
    } else {
        section->setHidden(hidden);
    }
    // The page is read afresh after the change: page 1 passes true, while page 2, or page 0 under
    // a risen rundown, passes false.
    if (m_sceneKeys->rundownRisen() || m_sceneKeys->sceneRowsPage() > 0)
        m_sceneKeys->showSceneRows(m_sceneKeys->sceneRowsPage() == 1);
    updateLowerSplitter();
    m_settingsArea->requestSave();
}
