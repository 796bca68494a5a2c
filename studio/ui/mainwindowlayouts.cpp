// The Parts menu, the montage menu, the video layouts with their places,
// animation and background, and the layout editor.
#include "studio/ui/mainwindow.h"

#include "studio/app/backgrounds.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/layouteditor.h"
#include "studio/ui/videolayoutpanel.h"
#include "studio/ui/workspacearea.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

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
        a->setChecked(isSectionShown(section));
        // A section in a window of its own comes home before it is shown or hidden.
        connect(a, &QAction::toggled, this, [this, section = section](bool on) {
            m_workspace->bringSectionHome(section);
            setSectionHidden(section, !on);
        });
    }
    QAction *rows = menu->addAction(tr("Program and Preview rows"));
    rows->setCheckable(true);
    rows->setChecked(!m_sceneRowsStack || m_sceneRowsStack->currentIndex() == 0);
    connect(rows, &QAction::toggled, this, &MainWindow::setSceneRows);
    menu->addSeparator();
    menu->addAction(tr("Show all"), this, [this] {
        for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer}) {
            m_workspace->bringSectionHome(section);
            setSectionHidden(section, false);
        }
    });
}

QMenu *MainWindow::montageMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("montageMenu"));
    menu->addAction(tr("The air (Program)"))->setData(qint64(0));
    menu->addSeparator();
    for (const Scene &scene : m_sceneState->scenes())
        menu->addAction(tr("Scene: %1").arg(scene.name))->setData(scene.id);
    menu->addSeparator();
    menu->addAction(tr("Open JORV Editor"));
    connect(menu, &QMenu::triggered, this, &MainWindow::onMontageChoice);
    return menu;
}

void MainWindow::setVideoLayout(int layout, bool animate)
{
    m_videoLayout = std::clamp(layout, 0, kLayouts - 1);
    if (m_layoutKeysPanel)
        m_layoutKeysPanel->setCurrentLayout(m_videoLayout);
    m_engine->setVideoLayout(m_videoLayout, animate ? m_layoutAnimationMs : 0, m_layoutPlaces[size_t(m_videoLayout)]);
    m_database->setSetting(QStringLiteral("layout/video"), m_videoLayout);
    m_sceneState->refreshInputs();
}

void MainWindow::setLayoutPlaces(int layout, const VideoLayout::Places &places)
{
    if (layout < 0 || layout >= kLayouts)
        return;
    m_layoutPlaces[size_t(layout)] = places;
    QStringList texts;
    for (int p : places)
        texts.append(QString::number(p));
    m_database->setSetting(QStringLiteral("layout/places%1").arg(layout), texts.join(QLatin1Char(',')));
    if (layout == m_videoLayout)
        m_engine->setVideoLayout(m_videoLayout, m_layoutAnimationMs, places);
}

void MainWindow::setLayoutAnimation(int ms)
{
    m_layoutAnimationMs = ms;
    m_database->setSetting(QStringLiteral("layout/animationMs"), ms);
}

void MainWindow::chooseBlackBackground()
{
    m_layoutBackground = Qt::black;
    m_layoutBackgroundFile.clear();
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

QColor MainWindow::askColor(const QString &title, const QColor &start)
{
    if (m_colorAsker)
        return m_colorAsker(title, start);
    return QColorDialog::getColor(start, this, title);
}

void MainWindow::chooseColorBackground()
{
    const QColor color = askColor(tr("Choose background color"), m_layoutBackground);
    if (!color.isValid())
        return;
    m_layoutBackground = color;
    m_layoutBackgroundFile.clear();
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

void MainWindow::chooseImageBackground()
{
    const QString file = askOpenFile(tr("Choose background image"), tr("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    m_layoutBackgroundFile = m_database->importMedia(file);
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

void MainWindow::chooseVideoColor()
{
    const QColor color = askColor(tr("Color of the background video"), m_layoutBackgroundVideoColor);
    if (!color.isValid())
        return;
    m_layoutBackgroundVideoColor = color;
    applyLayoutBackground();
}

void MainWindow::chooseVideoBackground(const QString &path)
{
    if (!isBuiltinBackground(*m_context, path))
        return;
    m_layoutBackgroundVideo = QFileInfo(path).fileName();
    m_layoutBackgroundFile.clear();
    applyLayoutBackground();
}

void MainWindow::applyLayoutBackground()
{
    const QImage picture = m_layoutBackgroundFile.isEmpty() ? QImage() : QImage(m_layoutBackgroundFile);
    const QString video =
        m_layoutBackgroundVideo.isEmpty() ? QString() : backgroundVideoPath(*m_context, m_layoutBackgroundVideo);
    if (video.isEmpty())
        m_layoutBackgroundVideo.clear();
    m_engine->setLayoutBackground(m_layoutBackground, picture,
                                  video.isEmpty() ? QString() : QStringLiteral("video:") + video,
                                  m_layoutBackgroundVideoColor);
    m_database->setSetting(QStringLiteral("layout/backgroundVideoColor"), m_layoutBackgroundVideoColor.name());
    m_database->setSetting(QStringLiteral("layout/backgroundVideo"), m_layoutBackgroundVideo);
    m_sceneState->refreshInputs();
    if (m_layoutKeysPanel)
        m_layoutKeysPanel->showBackground(video.isEmpty() ? m_layoutBackground : m_layoutBackgroundVideoColor, picture);
    m_database->setSetting(QStringLiteral("layout/backgroundColor"), m_layoutBackground.name());
    m_database->setSetting(QStringLiteral("layout/backgroundFile"), m_layoutBackgroundFile);
}

void MainWindow::openLayoutEditor(int layout)
{
    if (!m_layoutEditor) {
        m_layoutEditor = new LayoutEditor(this);
        wireLayoutEditor();
    }
    m_layoutEditor->setLayout(std::clamp(layout, 1, kLayouts - 1));
    openToolWindow(m_layoutEditor);
}
