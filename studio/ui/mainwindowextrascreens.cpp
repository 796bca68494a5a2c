// Screen 2's scene grid and Screen 3's pages.
#include "studio/ui/mainwindow.h"

#include "studio/engine/liveengine.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/scenethumbnail.h"

#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

QWidget *MainWindow::buildSceneGrid()
{
    m_sceneGrid = new SceneGrid;
    connect(m_sceneGrid, &SceneGrid::previewRequested, this, [this](int index) { m_rundown->setCurrentRow(index); });
    connect(m_sceneGrid, &SceneGrid::programRequested, this, &MainWindow::cutToRow);
    connect(m_sceneGrid, &SceneGrid::tilePainted, m_engine, &LiveEngine::releaseGridTile);
    connect(m_engine, &LiveEngine::gridFrameReady, m_sceneGrid, &SceneGrid::setTilePicture);
    return m_sceneGrid;
}

void MainWindow::wireScreen3(ExtraScreenWindow *screen)
{
    connect(screen, &ExtraScreenWindow::pageReturnRequested, this, [this](QWidget *page) {
        if (const MainWindowSection *s = findSectionByWidget(page))
            placeSection(s->name, SectionPlace::Home, true);
    });
    connect(screen, &ExtraScreenWindow::pageShown, this, [this](QWidget *) { showScreen3(); });
    connect(screen, &ExtraScreenWindow::addMenuRequested, this,
            [this](const QPoint &at) { screen3Menu()->popup(at); });
}

QMenu *MainWindow::screen3Menu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("screen3Menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MainWindowSection &s : std::as_const(m_sectionList))
        if (s.place != SectionPlace::Screen3)
            menu->addAction(s.title, this,
                            [this, name = s.name] { placeSection(name, SectionPlace::Screen3, true); });
    return menu;
}

bool MainWindow::pressGridTile(int row, bool program)
{
    if (!m_sceneGrid || row < 0 || row >= m_sceneGrid->tiles().size())
        return false;
    // One left-button press, as a person's, at the PGM button or the middle of the tile.
    SceneThumbnail *tile = m_sceneGrid->tiles()[row];
    const QPoint at = program ? tile->programButtonRect().center() : tile->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tile->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &press);
    return true;
}

void MainWindow::setExtraScreens(bool open)
{
    // Clicked as from their keys, so each window opens or closes the usual way.
    for (QPushButton *key : std::as_const(m_extraScreenButtons))
        if (key->isChecked() != open)
            key->click();
}
