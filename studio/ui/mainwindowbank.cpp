// The scene bank (eight live thumbnails), the Program and Preview rows of
// scene keys, and the scene rows giving their room to the rundown.
#include "studio/ui/mainwindow.h"
#include "studio/ui/transitionsarea.h"
#include "studio/ui/videolayoutsarea.h"
#include "studio/ui/mainwindow_p.h"
#include "studio/ui/rundownarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/rundowndelegate.h"
#include "studio/ui/scenebuttonspanel.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/videolayoutpanel.h"
#include "studio/ui/workspacearea.h"
#include "studio/ui/camerasarea.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace mainwindow;

namespace {

// Wait between tries in showSceneRows while the widgets have no usable size yet.
constexpr int kRiseRetryMs = 100;
// A height or width below this counts as not laid out yet. The rise freezes both as fixed sizes,
// so a tiny value would stick.
constexpr int kRiseMinimum = 20;
// Floor for the lowest pane when the scene row takes its height back.
constexpr int kLowerMinimum = 40;

} // namespace

// Returns the row without a parent, for the caller to place. The scene state, the video layouts
// and the database must exist before this runs, as they are used at once.
QWidget *MainWindow::buildSceneKeysRow()
{
    m_sceneKeysPanel = new SceneButtonsPanel;
    m_sceneKeysPanel->setObjectName(QStringLiteral("keys"));
    m_sceneKeysPanel->setMinimumHeight(76);
    // A preview click only moves the rundown's current row; refreshSceneViews derives the preview
    // scene from that row.
    connect(m_sceneKeysPanel, &SceneButtonsPanel::previewClicked, this,
            [this](int index) { m_rundown->setCurrentRow(index); });
    connect(m_sceneKeysPanel, &SceneButtonsPanel::programClicked, m_sceneState, &SceneStateArea::cutToRow);
    connect(m_sceneKeysPanel, &SceneButtonsPanel::menuRequested, this, &MainWindow::showSceneMenu);

    m_layoutKeysPanel = new VideoLayoutPanel;
    m_videoLayouts->setPanel(m_layoutKeysPanel);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::secondSceneChosen, m_sceneState, &SceneStateArea::chooseSecondScene);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::videoSceneChosen, m_sceneState, &SceneStateArea::chooseVideoScene);

    m_keysRowDivider = makeSplitter(Qt::Horizontal, QStringLiteral("keysRow"));
    // Page 0 holds the scene keys and page 1 is blank. The current index doubles as the on/off
    // state that showSceneRows and setSectionHidden work from, so the page order matters.
    m_sceneRowsStack = new QStackedWidget;
    m_sceneRowsStack->addWidget(m_sceneKeysPanel);
    m_sceneRowsStack->addWidget(new QWidget);
    // Only the page is chosen here. The rise itself needs real widget sizes, which do not exist
    // before the window is laid out.
    const bool rows = m_database->setting(QStringLiteral("layout/sceneRows"), false).toBool();
    m_sceneRowsStack->setCurrentIndex(rows ? 0 : 1);
    m_keysRowDivider->addWidget(m_sceneRowsStack);
    m_keysRowDivider->addWidget(m_layoutKeysPanel);
    // Extra width goes to the scene keys, while the layout keys keep theirs.
    m_keysRowDivider->setStretchFactor(0, 1);
    m_keysRowDivider->setStretchFactor(1, 0);
    m_keysRowDivider->setSizes({1254, 374});

    auto sideKey = [](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text);
        b->setObjectName(QStringLiteral("rowsKey"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(24);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setToolTip(tip);
        return b;
    };
    m_rowsKeyButton = sideKey(QString(QChar(0x2630)),
                              tr("Program and Preview rows: off, the rows go away and the rundown rises into their "
                                 "place; the layout keys stay"));
    m_rowsKeyButton->setCheckable(true);
    m_rowsKeyButton->setChecked(rows);
    // Uses clicked, which setChecked does not emit, so setSceneRows can update the button without
    // calling itself again.
    connect(m_rowsKeyButton, &QPushButton::clicked, this, &MainWindow::setSceneRows);
    QPushButton *shapes = sideKey(QString(QChar(0x2699)), tr("Shapes of the layout keys: how many scenes each key "
                                                            "shows, where they stand, how they come in"));
    connect(shapes, &QPushButton::clicked, this, [this] {
        // Layout 0 opens the editor on layout 1; any other layout, such as 3, opens on itself.
        const int layout = m_videoLayouts->videoLayout();
        emit m_layoutKeysPanel->shapeEditWanted(layout == 0 ? 1 : layout);
    });

    // A widget of its own, so that showSceneRows can move both keys together. Its width is the 24
    // pixel key plus the 4 pixel right margin.
    m_keysSideColumn = new QWidget;
    m_keysSideColumn->setObjectName(QStringLiteral("keysSide"));
    m_keysSideColumn->setFixedWidth(28);
    auto *sideBox = new QHBoxLayout(m_keysSideColumn);
    sideBox->setContentsMargins(0, 0, 4, 0);
    sideBox->setSpacing(4);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_rowsKeyButton, 1);
    column->addWidget(shapes, 1);
    sideBox->addLayout(column);

    // The row has no object name: layouts list it as "" among hidden sections.
    auto *row = new QWidget;
    m_keysRowLayout = new QHBoxLayout(row);
    m_keysRowLayout->setContentsMargins(0, 0, 0, 0);
    m_keysRowLayout->setSpacing(0);
    m_keysRowLayout->addWidget(m_keysRowDivider, 1);
    m_keysRowLayout->addWidget(m_keysSideColumn, 0);
    return row;
}

void MainWindow::refreshSceneViews()
{
    if (!m_rundownArea->bankStrip() || !m_sceneKeysPanel)
        return;
    // The rundown can hold more rows than there are scenes: with 5 scenes, row 6 gives -1, meaning
    // no preview scene. An empty selection is already -1.
    const int previewRow = m_rundown->currentRow() < m_sceneState->scenes().size() ? m_rundown->currentRow() : -1;
    int programRow = -1;
    QStringList names;
    for (int i = 0; i < m_sceneState->scenes().size(); ++i) {
        names.append(m_sceneState->scenes()[i].name);
        // If no scene has the program id, programRow stays -1 and no scene is marked as on air.
        if (m_sceneState->scenes()[i].id == m_sceneState->programSceneId())
            programRow = i;
    }
    m_rundownArea->showSceneTallies(programRow, previewRow);
    m_sceneKeysPanel->setScenes(names, programRow, previewRow);
    updateCameraScenes();
    if (m_workspace->sceneGrid())
        m_workspace->sceneGrid()->setScenes(names, programRow, previewRow);
    // Bounded by both counts, since the rundown and the scene list may differ in length.
    for (int i = 0; i < m_rundown->count() && i < m_sceneState->scenes().size(); ++i)
        m_rundown->item(i)->setData(RundownDelegate::kPictureRole,
                                    m_rundownArea->sceneTile(m_sceneState->scenes()[i].id));
    // Each monitor names its scene and the broadcast's format, as 1080p30.
    const QString format =
        QStringLiteral("%1p%2").arg(m_settingsArea->settings().height).arg(m_settingsArea->settings().fps);
    // A scene "Intro" at 1080 and 30 gives "INTRO   1080p30"; row -1 gives the format alone.
    auto caption = [&format](int row, const QList<Scene> &scenes) {
        return row >= 0 ? scenes[row].name.toUpper() + QStringLiteral("   ") + format : format;
    };
    m_programMonitor->setSubCaption(caption(programRow, m_sceneState->scenes()));
    m_previewMonitor->setSubCaption(caption(previewRow, m_sceneState->scenes()));
    m_transitions->refreshTakeKeys();
}

// The page is switched before showSceneRows is called, because a delayed retry there reads the
// page again. The choice is saved even if the rise is refused or has to wait.
void MainWindow::setSceneRows(bool on)
{
    if (!m_sceneRowsStack)
        return;
    m_sceneRowsStack->setCurrentIndex(on ? 0 : 1);
    m_rowsKeyButton->setChecked(on);
    m_database->setSetting(QStringLiteral("layout/sceneRows"), on);
    showSceneRows(!on);
}

// Moves the layout keys and the side column between the scene row and the mixer's top bar;
// m_rundownRisen records where they are now.
void MainWindow::showSceneRows(bool rise)
{
    if (!m_keysRowDivider || !m_keysSideColumn || !m_mixerTopBar)
        return;
    // A rise needs both sections at home and not hidden. This is tested only before rising, since
    // the rise itself hides m_keysRows.
    if (rise && !m_rundownRisen
        && (!m_workspace->sectionAtHome(m_keysRows) || !m_workspace->sectionAtHome(m_mixerContainer)
            || m_keysRows->isHidden() || m_mixerContainer->isHidden()))
        rise = false;
    // Repeated calls stop here, so the saved sizes are not overwritten by those of the risen
    // state.
    if (rise == m_rundownRisen)
        return;
    auto *riseBox = qobject_cast<QHBoxLayout *>(m_mixerTopBar->layout());
    if (rise) {
        if (!isVisible() || m_keysRows->height() < kRiseMinimum || m_layoutKeysPanel->width() < kRiseMinimum) {
            // The retry reads the page instead of keeping this call's argument, so a toggle made
            // during the wait wins.
            QTimer::singleShot(kRiseRetryMs, this, [this] { showSceneRows(m_sceneRowsStack->currentIndex() == 1); });
            return;
        }
        const int h = m_keysRows->height();
        // Must be read while the layout keys are still in the splitter; the way back restores
        // these two sizes.
        m_keysRowSizes = m_keysRowDivider->sizes();
        // Outside the splitter nothing else holds this width, so it is pinned.
        m_layoutKeysPanel->setFixedWidth(m_layoutKeysPanel->width());
        riseBox->addWidget(m_layoutKeysPanel);
        riseBox->addWidget(m_keysSideColumn);
        m_mixerTopBar->setFixedHeight(h);
        m_mixerTopBar->show();
        m_rundownRisen = true;
        m_keysRows->hide();
        const QList<int> s = m_inner->sizes();
        // The lowest pane gains the row's height and the handle that vanishes with it: sizes 200,
        // 76, 400 with a handle of 5 become 200, 0, 481.
        if (s.size() == 3)
            m_inner->setSizes({s[0], 0, s[1] + m_inner->handleWidth() + s[2]});
    } else {
        const int h = m_mixerTopBar->height();
        m_rundownRisen = false;
        // Undoes setFixedWidth, which set both limits; otherwise the splitter could not resize the
        // panel.
        m_layoutKeysPanel->setMinimumWidth(0);
        m_layoutKeysPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        // Index 1 puts the panel back to the right of the stack, the order the saved sizes expect.
        m_keysRowDivider->insertWidget(1, m_layoutKeysPanel);
        m_keysRowLayout->addWidget(m_keysSideColumn, 0);
        m_mixerTopBar->hide();
        m_keysRows->show();
        const QList<int> s = m_inner->sizes();
        // Reverses the rise: 200, 0, 481 with h 76 and a handle of 5 gives 200, 76, 400. A lowest
        // pane of 100 would leave 19, so it gets 40.
        if (s.size() == 3)
            m_inner->setSizes({s[0], h, std::max(s[2] - h - m_inner->handleWidth(), kLowerMinimum)});
        if (m_keysRowSizes.size() == 2)
            m_keysRowDivider->setSizes(m_keysRowSizes);
    }
    // Changing a widget's parent hides it, so both are shown again after either move.
    m_layoutKeysPanel->show();
    m_keysSideColumn->show();
    updateLowerSplitter();
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             rise ? QStringLiteral("Scene rows off: the rundown rises") : QStringLiteral("Scene rows on"));
}

void MainWindow::updateLowerSplitter()
{
    // Tests isHidden, not isVisible: children of a hidden splitter are never visible, so it could
    // not come back. Sections that are null or placed elsewhere do not count.
    auto standsVisible = [this](const QWidget *w) { return w && w->parentWidget() == m_bottom && !w->isHidden(); };
    m_bottom->setVisible(standsVisible(m_scenesPanel) || standsVisible(m_mixerContainer));
}

// Does nothing for a section that is away from its home place.
void MainWindow::setSectionHidden(QWidget *section, bool hidden)
{
    if (!section || !m_workspace->sectionAtHome(section))
        return;
    const bool rowsSection = section == m_keysRows || section == m_mixerContainer;
    if (m_rundownRisen && rowsSection) {
        // The rows go home first, so the section is hidden or shown in the normal arrangement.
        showSceneRows(false);
        section->setHidden(hidden);
    } else {
        section->setHidden(hidden);
    }
    // Tries the rise again if the rows are off. Had the mixer just been hidden, showSceneRows
    // refuses and the row stays with its blank page; once both sections show again, the rundown
    // rises.
    if (m_rundownRisen || (m_sceneRowsStack && m_sceneRowsStack->currentIndex() != 0))
        showSceneRows(m_sceneRowsStack->currentIndex() == 1);
    updateLowerSplitter();
    m_settingsArea->requestSave();
}
