// The rundown panel: the scene list as rows or tiles, its buttons and the
// context menu of a scene.
#include "studio/ui/mainwindow.h"
#include "studio/ui/automationarea.h"
#include "studio/ui/mainwindow_p.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/ui/cornerkeeper.h"
#include "studio/ui/effectsdialog.h"
#include "studio/ui/meetingstreamwindow.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/rundownarea.h"
#include "studio/ui/rundowndelegate.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/studio3darea.h"
#include "studio/ui/studio3dwindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

using namespace mainwindow;

namespace {

// A scene added from its menu stays on air this long in the playlist.
constexpr int kPlaylistSeconds = 10;
// In milliseconds, unlike the seconds above: the message stays for four seconds.
constexpr int kPlaylistMessageMs = 4000;

} // namespace

// Builds the card with the list, its keys and the view button. The list is made first and handed
// to the scene state and the rundown area, because the code after it uses them. setRundownGrid
// comes near the end, since it needs the delegate, the list and the view button.
QWidget *MainWindow::buildScenesPanel()
{
    QBoxLayout *layout = nullptr;
    QFrame *card = makeCard(tr("Rundown"), &layout);
    card->setObjectName(QStringLiteral("scenes"));

    m_rundown = new QListWidget(card);
    m_rundown->setObjectName(QStringLiteral("rundown"));
    m_sceneState->setRundown(m_rundown);
    m_rundownArea->setRundown(m_rundown);
    m_rundownDelegate = new RundownDelegate(m_rundown);
    m_rundown->setItemDelegate(m_rundownDelegate);
    m_rundown->setMouseTracking(true);
    m_rundown->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rundown->setDragEnabled(true);
    m_rundown->setDragDropMode(QAbstractItemView::InternalMove);
    m_rundown->setDefaultDropAction(Qt::MoveAction);
    m_rundown->setDropIndicatorShown(true);
    m_rundown->setContextMenuPolicy(Qt::CustomContextMenu);
    // Looked at once the drop has finished.
    connect(m_rundown->model(), &QAbstractItemModel::rowsMoved, this,
            [this] { QTimer::singleShot(0, m_sceneState, &SceneStateArea::onRundownReordered); });

    // Delete asks first, Shift+Delete does not. Both work only while the list or a child of it has
    // the focus, so Delete typed in another panel removes no scene.
    auto *ask = new QShortcut(QKeySequence::Delete, m_rundown);
    ask->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ask, &QShortcut::activated, this, [this] { deleteScenes(true); });
    auto *direct = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), m_rundown);
    direct->setContext(Qt::WidgetWithChildrenShortcut);
    connect(direct, &QShortcut::activated, this, [this] { deleteScenes(false); });

    // The current row is the scene in Preview, so each change refreshes the panels and brings the
    // engine up to date. Code that moves the row with the list's signals blocked skips both and
    // has to see to them itself.
    connect(m_rundown, &QListWidget::currentRowChanged, this, [this] {
        refreshScenePanels(-1);
        m_sceneState->syncEngineScenes();
    });
    connect(m_rundown, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openSceneSettings(m_rundown->row(item)); });
    // The position is in the viewport's coordinates, so it is the viewport that maps it to the
    // screen. A click on empty space gives row -1, and the menu then has only its general entries.
    connect(m_rundown, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QListWidgetItem *item = m_rundown->itemAt(at);
        showSceneMenu(item ? m_rundown->row(item) : -1, m_rundown->viewport()->mapToGlobal(at));
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    // Makes one key of the bottom row. The helper takes its surroundings by reference and must not
    // outlive this method; connect keeps its own copy of the click function.
    auto button = [&](const QString &text, const QString &tip, const char *name, const std::function<void()> &click) {
        auto *b = new QPushButton(text, card);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setFixedHeight(26);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, click);
        buttons->addWidget(b);
    };
    button(tr("New"), tr("Add scene"), "newScene", [this] { m_rundownArea->newScene(); });
    button(tr("Special"), tr("Ready-made scenes with their own settings"), "specialScenes", [this, card] {
        // The helper hands back no pointer, so the key is found by name when clicked. Its lower
        // left corner is where the menu opens.
        if (auto *special = card->findChild<QPushButton *>(QStringLiteral("specialScenes")))
            specialScenesMenu()->popup(special->mapToGlobal(QPoint(0, special->height())));
    });
    button(tr("Rename"), tr("Rename scene"), "renameScene", [this] { m_rundownArea->renameScene(); });
    button(tr("Delete"), tr("Delete scene"), "deleteScene", [this] { deleteScenes(true); });
    button(tr("Sources"), tr("What is inside the selected scene"), "sceneSources",
           [this] { m_sourcesWindow->showPage(0); });
    button(tr("Effects"), tr("Picture effects of the selected scene"), "sceneEffects",
           [this] { m_sourcesWindow->showPage(3); });

    layout->addWidget(m_rundownArea->buildRundownPages(card), 0);
    layout->addWidget(m_rundown, 1);
    layout->addLayout(buttons, 0);

    m_rundownViewButton = new QToolButton(card);
    m_rundownViewButton->setObjectName(QStringLiteral("rundownView"));
    m_rundownViewButton->setCheckable(true);
    m_rundownViewButton->setAutoRaise(true);
    m_rundownViewButton->setFixedHeight(16);
    m_rundownViewButton->setStyleSheet(QStringLiteral("QToolButton { padding: 0 6px; font-size: 11px; }"));
    m_rundownViewButton->setToolTip(tr("Show the scenes as tiles like small screens, or as a list"));
    connect(m_rundownViewButton, &QToolButton::toggled, this, &MainWindow::setRundownGrid);
    // The view button is in no layout, so it is placed by hand: top right, 6 pixels from the edge
    // and above its neighbours. On a card 300 wide a button of 40 starts at 300 - 40 - 6 = 254.
    auto place = [this, card] {
        m_rundownViewButton->adjustSize();
        m_rundownViewButton->move(card->width() - m_rundownViewButton->width() - 6, 1);
        m_rundownViewButton->raise();
    };
    card->installEventFilter(new CornerKeeper(card, place));
    // Without a saved choice the scenes are shown as tiles.
    const bool tiles = m_database->setting(QStringLiteral("layout/rundownGrid"), true).toBool();
    {
        // The check mark is set silently and setRundownGrid called directly. Relying on the
        // toggled signal would fail for the list view, because a new button is already unchecked
        // and would emit nothing.
        const QSignalBlocker block(m_rundownViewButton);
        m_rundownViewButton->setChecked(tiles);
    }
    setRundownGrid(tiles);
    place();
    return card;
}

// Switches between tiles and list, saves the choice and brings the button into line. It runs both
// from the button's toggled signal and directly from buildScenesPanel.
void MainWindow::setRundownGrid(bool tiles)
{
    m_rundownDelegate->tiles = tiles;
    m_rundown->setFlow(tiles ? QListView::LeftToRight : QListView::TopToBottom);
    m_rundown->setWrapping(tiles);
    m_rundown->setResizeMode(QListView::Adjust);
    m_rundown->setUniformItemSizes(true);
    m_database->setSetting(QStringLiteral("layout/rundownGrid"), tiles);
    {
        // A direct call may find the button in the other state. Blocking its signals keeps
        // setChecked from calling this method again.
        const QSignalBlocker block(m_rundownViewButton);
        m_rundownViewButton->setChecked(tiles);
    }
    // The text names the view a click leads to, not the one being shown.
    m_rundownViewButton->setText(tiles ? tr("List") : tr("Tiles"));
    // The two texts differ in width, so the button is measured again and moved to keep its right
    // edge in place.
    m_rundownViewButton->adjustSize();
    if (QWidget *parent = m_rundownViewButton->parentWidget())
        m_rundownViewButton->move(parent->width() - m_rundownViewButton->width() - 6, 1);
    // The items are laid out anew first, so that scrolling to the current scene uses its place in
    // the new view.
    m_rundown->doItemsLayout();
    if (QListWidgetItem *current = m_rundown->currentItem())
        m_rundown->scrollToItem(current);
}

// Builds the menu for one scene, or only the general entries when the row is outside the list.
// popup() returns at once, so the menu lives on the heap, deletes itself on closing, and its
// actions hold copies of the row or id.
void MainWindow::showSceneMenu(int row, const QPoint &globalPosition)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sceneMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (row >= 0 && row < m_sceneState->scenes().size()) {
        QAction *title = menu->addAction(m_sceneState->scenes()[row].name);
        title->setEnabled(false);
        menu->addAction(tr("Put in Preview"), this, [this, row] { m_rundown->setCurrentRow(row); });
        menu->addAction(tr("Cut to Program"), this, [this, row] { m_sceneState->cutToRow(row); });
        menu->addSeparator();
        // Takes the scene's id now and not its row, so the entry still means the same scene if the
        // order changes while the menu is open.
        menu->addAction(tr("Add to the playlist"), this, [this, id = m_sceneState->scenes()[row].id] {
            if (PlaylistWindow *playlist =
                    m_automation->playlistWindow() ? m_automation->playlistWindow() : findChild<PlaylistWindow *>()) {
                playlist->addItem(id, kPlaylistSeconds);
                showStatus(tr("Added to the playlist."), kPlaylistMessageMs);
            }
        });
        menu->addAction(tr("Open the playlist"), this, [this] {
            openToolWindow(m_automation->playlistWindow() ? m_automation->playlistWindow()
                                                          : findChild<PlaylistWindow *>());
        });
        menu->addSeparator();
        addSceneSettingsEntries(menu, m_sceneState->scenes()[row]);
        // The sources window, renaming and deleting work on the selected scene, so these entries
        // make the clicked row current first.
        menu->addAction(tr("Sources..."), this, [this, row] {
            m_rundown->setCurrentRow(row);
            m_sourcesWindow->showPage(0);
        });
        menu->addAction(tr("Rename..."), this, [this, row] {
            m_rundown->setCurrentRow(row);
            m_rundownArea->renameScene();
        });
        menu->addAction(tr("Delete"), this, [this, row] {
            m_rundown->setCurrentRow(row);
            deleteScenes(true);
        });
        menu->addSeparator();
    }
    menu->addAction(tr("New scene"), m_rundownArea, &RundownArea::newScene);
    menu->addAction(tr("New weather scene..."), this, [this] { addWeatherScene(QString()); });
    menu->addAction(tr("Virtual studio..."), this, [this] { openVirtualStudio(0); });
    fill3DSceneMenu(menu->addMenu(tr("3D scene")));
    menu->popup(globalPosition);
}

// Adds one entry for each built-in studio and a last one that opens the window with all of them.
// Each action keeps its own copy of the path, as the loop's variables are gone when it is chosen.
void MainWindow::fill3DSceneMenu(QMenu *menu)
{
    menu->setObjectName(QStringLiteral("scene3DMenu"));
    for (const StudioLibrary::BuiltIn &row : StudioLibrary::builtIns()) {
        const QString path = StudioLibrary::builtInPath(row);
        menu->addAction(StudioLibrary::displayName(path), this,
                        [this, path] { m_studio3DArea->addStudio3DSceneFromFile(path); });
    }
    menu->addSeparator();
    menu->addAction(tr("All 3D studios..."), m_studio3DArea, &Studio3DArea::openStudio3DWindow);
}

// Chooses a preset as if the user had picked it in the effects dialog.
void MainWindow::chooseEffectsPreset(const QString &preset)
{
    auto *box = m_effectsDialog->findChild<QComboBox *>(QStringLiteral("preset"));
    if (!box)
        return;
    const int index = box->findData(preset);
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand to run the dialog's handler.
    emit box->activated(index);
}
