// Screen 2's scene grid and Screen 3's pages.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/scenebuttonspanel.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/scenethumbnail.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

QWidget *MainWindow::buildSceneGrid()
{
    m_sceneGrid = new SceneGrid;
    connect(m_sceneGrid, &SceneGrid::previewRequested, this, [this](int index) { m_rundown->setCurrentRow(index); });
    connect(m_sceneGrid, &SceneGrid::programRequested, this, &MainWindow::cutToRow);
    connect(m_sceneGrid, &SceneGrid::tilePainted, m_engine, &LiveEngine::releaseGridTile);
    connect(m_engine, &LiveEngine::gridFrameReady, m_sceneGrid, &SceneGrid::setTilePicture);
    // Pictures made at the tiles' size: the GUI thread blits them instead of scaling each one.
    connect(m_sceneGrid, &SceneGrid::pictureSizeChanged, this, &MainWindow::setGridPictureSize);
    return m_sceneGrid;
}

void MainWindow::setGridPictureSize(const QSize &size)
{
    m_gridPictureSize = size;
    m_engine->setGridPictureSize(size);
}

void MainWindow::wireScreen3(ExtraScreenWindow *screen)
{
    connect(screen, &ExtraScreenWindow::pageReturnRequested, this, [this](QWidget *page) {
        if (m_tickerWindow && page == m_tickerWindow->panel())
            setTickerOnScreen3(false);
        else if (const MainWindowSection *s = findSectionByWidget(page))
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

void MainWindow::showExtraScreen(QWidget *screen)
{
    const QString system = m_windowSystemName.isEmpty() ? QGuiApplication::platformName() : m_windowSystemName;
    if (!system.startsWith(QLatin1String("wayland"))) {
        openToolWindow(screen); // its stored geometry places it on its monitor
        return;
    }
    // Wayland lets no program place its windows: full screen on the monitor of
    // its stored place, where the compositor allows it.
    if (!m_fullScreenNoted) {
        m_fullScreenNoted = true;
        logEvent(LogLevel::Info, QStringLiteral("studio"),
                 tr("Wayland does not let a program place its windows: each extra screen opens full screen on its "
                    "monitor where the compositor allows it, else where the compositor puts it."));
    }
    if (QScreen *monitor = QGuiApplication::screenAt(screen->geometry().center()))
        screen->setScreen(monitor);
    screen->showFullScreen();
    screen->raise();
    screen->activateWindow();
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

QString MainWindow::writeLayoutReport() const
{
    QString report;
    for (const QWidget *screen : m_extraScreens)
        report += QStringLiteral("%1 visible=%2\n").arg(screen->windowTitle()).arg(screen->isVisible() ? 1 : 0);
    const Scene *program = programScene();
    const Scene *preview = selectedScene();
    report += QStringLiteral("program=%1 preview=%2\n")
                  .arg(program ? program->name : QString(), preview ? preview->name : QString());
    return report;
}

QString MainWindow::writeScreensReport() const
{
    QString report;
    const std::pair<QString, const QWidget *> sections[] = {{m_bankStrip->objectName(), m_bankStrip},
                                                           {m_sceneKeysPanel->objectName(), m_keysRows},
                                                           {m_scenesPanel->objectName(), m_scenesPanel},
                                                           {m_mixerContainer->objectName(), m_mixerContainer}};
    for (const auto &[name, w] : sections)
        report += QStringLiteral("%1 visible=%2 %3x%4\n")
                      .arg(name)
                      .arg(w->isVisible() ? 1 : 0)
                      .arg(w->width())
                      .arg(w->height());
    report += QStringLiteral("program %1x%2 preview %3x%4\n")
                  .arg(m_programMonitor->width())
                  .arg(m_programMonitor->height())
                  .arg(m_previewMonitor->width())
                  .arg(m_previewMonitor->height());
    // The "Go Live" key belongs to the header; without one its edge reads as 0.
    const auto *live = findChild<QWidget *>(QStringLiteral("goLive"));
    const int edge = live ? live->mapTo(this, QPoint(live->width(), 0)).x() : 0;
    report += QStringLiteral("saved=%1 live=%2,%3\n").arg(loadWorkspaces().keys().join(QLatin1Char(','))).arg(edge).arg(width());
    return report;
}

QPixmap MainWindow::firstScreenPicture() const
{
    return m_extraScreens.isEmpty() ? QPixmap() : m_extraScreens.first()->grab();
}
