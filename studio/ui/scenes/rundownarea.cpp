// The scene bank's thumbnails, their recording marks, the rundown's card
// with its tiles, filter tabs and view switch, and the scene menus.
#include "studio/ui/scenes/rundownarea.h"

#include "studio/ui/scenes/cornerkeeper.h"
#include "studio/ui/widgets/clocktext.h"

#include "common/look.h"
#include "common/outsidetext.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/model/scene.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/cameras/meetingstreamwindow.h"
#include "studio/ui/scenes/cornerkeeper.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/rundowndelegate.h"
#include "studio/ui/scenes/thumbnailstrip.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Shortest time between two stored pictures of one scene.
constexpr int kTileIntervalMs = 1000;
constexpr QSize kTileSize{192, 108};
// Number of tabs; the names, tips and counts in filterRundown() must have this many entries, and
// scene categories index them.
constexpr int kRundownPages = 6;
// A scene added from its menu stays on air this long in the playlist.
constexpr int kPlaylistSeconds = 10;
constexpr int kPlaylistMessageMs = 4000;

} // namespace

// Name of the set in the scene's first virtual studio source. That first source decides even when
// its name is empty; a scene without such a source gives an empty string.
QString virtualSetNameOf(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return VirtualSet::fromJson(s.path).studio;
    return QString();
}

RundownArea::RundownArea(Services services, Host host, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_host(std::move(host))
{
}

// Makes the bank with count numbered places and connects the engine's pictures to it. A place
// stands for the scene at the same row, so the lambdas carry a row and the host looks up the scene
// when they run. The bank is returned without a parent, for the caller to put into its layout.
ThumbnailStrip *RundownArea::buildSceneBank(int count)
{
    m_bank = new ThumbnailStrip;
    m_bank->setObjectName(QStringLiteral("bank"));
    for (int i = 0; i < count; ++i) {
        auto *thumbnail = new SceneThumbnail(i + 1);
        thumbnail->setToolTip(tr("Click: into Preview. CUT: straight on air. REC: this scene alone into a file of its own"));
        m_sceneThumbnails.append(thumbnail);
        m_bank->addThumbnail(thumbnail);
        connect(thumbnail, &SceneThumbnail::clicked, this, [this, i] { m_host.previewRow(i); });
        connect(thumbnail, &SceneThumbnail::cutClicked, this, [this, i] { m_host.cutToRow(i); });
        // REC starts the scene's own file; a second press stops and saves it.
        connect(thumbnail, &SceneThumbnail::recordClicked, this, [this, i] {
            m_host.startSceneRecording(i);
            refreshRecordingClocks();
        });
        // Clears the engine's busy flag for this place once its picture has been painted. The
        // place number indexes that array, so count must stay within its size.
        connect(thumbnail, &SceneThumbnail::painted, this,
                [this, i] { m_services.engine->thumbnailBusy[size_t(i)].exchange(false); });
    }
    m_bank->setVisibleCount(count);
    // The bank takes the frame at any valid place; the scene's tile is updated only when a scene
    // stands at that index, as the bank can have more places than there are scenes.
    connect(m_services.engine, &LiveEngine::thumbnailReady, this, [this](int index, const QImage &frame) {
        if (index < 0 || index >= m_sceneThumbnails.size())
            return;
        m_sceneThumbnails[index]->setPicture(frame);
        if (index < m_host.scenes().size())
            updateSceneTile(m_host.scenes()[index].id, frame);
    });
    // Program and Preview frames feed the same tiles as the thumbnails, so scenes beyond the
    // bank's places get a picture too once they are on air or in Preview.
    connect(m_services.engine, &LiveEngine::programFrameReady, this,
            [this](const QImage &frame) { updateSceneTile(m_host.programSceneId(), frame); });
    connect(m_services.engine, &LiveEngine::previewFrameReady, this, [this](const QImage &frame) {
        if (const Scene *preview = m_host.selectedScene())
            updateSceneTile(preview->id, frame);
    });
    return m_bank;
}

// Marks the scene on air and the one in Preview on the bank's places. A row of -1 matches no
// place, so nothing is marked for it.
void RundownArea::showSceneTallies(int programRow, int previewRow)
{
    // The bank keeps its eight numbered places; those past the scenes are empty.
    const QList<Scene> &scenes = m_host.scenes();
    for (int i = 0; i < m_sceneThumbnails.size(); ++i) {
        if (i < scenes.size())
            m_sceneThumbnails[i]->setScene(scenes[i].name, i == programRow, i == previewRow);
        else
            m_sceneThumbnails[i]->clear();
    }
    refreshRecordingClocks();
}

// Stores a small picture of the scene and hands it on to the rundown. Three engine signals call
// this, often for the same scene, and they share one limit per scene: after a picture at 5000 ms,
// one at 5400 is dropped and one at 6000 is taken.
void RundownArea::updateSceneTile(qint64 sceneId, const QImage &picture)
{
    if (sceneId == 0 || picture.isNull())
        return;
    const qint64 now = m_services.context->clock().steadyMillis();
    const auto it = m_sceneTiles.constFind(sceneId);
    if (it != m_sceneTiles.constEnd() && now - it->atMs < kTileIntervalMs)
        return;
    SceneTile tile;
    tile.atMs = now;
    // Scaled to exactly the tile size, so a picture of another shape is stretched rather than
    // cropped or given borders.
    tile.picture = QPixmap::fromImage(picture.scaled(kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_sceneTiles.insert(sceneId, tile);
    // Gets the picture at its full size, but under the same limit as the tile. It stands before
    // the rundown test so that it also runs while there is no rundown.
    m_host.showCameraPicture(sceneId, picture);
    if (!m_rundown)
        return;
    // Both bounds are checked because the list and the host's scenes can differ in length while
    // one of them is being rebuilt.
    for (int i = 0; i < m_rundown->count() && i < m_host.scenes().size(); ++i)
        if (m_host.scenes()[i].id == sceneId)
            m_rundown->item(i)->setData(RundownDelegate::kPictureRole, tile.picture);
}

// The stored tile, or a null pixmap for a scene that has had no picture yet.
QPixmap RundownArea::sceneTile(qint64 sceneId) const
{
    return m_sceneTiles.value(sceneId).picture;
}

// Puts the running time on the places whose scene is being recorded and clears it on the others.
// The time counts from the first call that found the recording running: found at 12000 ms, it
// stands at 63 seconds in a call at 75000.
void RundownArea::refreshRecordingClocks()
{
    const qint64 now = m_services.context->clock().steadyMillis();
    // Forgets recordings that have ended, so that a later one of the same scene counts from zero.
    // erase() returns the next entry, which is why the loop header advances nothing.
    for (auto it = m_sceneRecordingStart.begin(); it != m_sceneRecordingStart.end();)
        it = m_host.sceneRecording(it.key()) ? std::next(it) : m_sceneRecordingStart.erase(it);
    for (int i = 0; i < m_sceneThumbnails.size(); ++i) {
        // Zero stands for a place without a scene and leads to the branch that clears the mark.
        const qint64 id = i < m_host.scenes().size() ? m_host.scenes()[i].id : 0;
        if (id && m_host.sceneRecording(id)) {
            if (!m_sceneRecordingStart.contains(id))
                m_sceneRecordingStart.insert(id, now);
            const qint64 start = m_sceneRecordingStart.value(id);
            m_sceneThumbnails[i]->setRecording(true, elapsedClockText(now - start));
        } else {
            m_sceneThumbnails[i]->setRecording(false, QString());
        }
    }
}

// Builds the tab bar with empty tabs; filterRundown() gives them their texts later, once the
// scenes can be counted.
QTabBar *RundownArea::buildRundownPages(QWidget *card)
{
    m_rundownPages = new QTabBar(card);
    m_rundownPages->setObjectName(QStringLiteral("rundownPages"));
    m_rundownPages->setDrawBase(false);
    m_rundownPages->setExpanding(true);
    m_rundownPages->setUsesScrollButtons(false);
    m_rundownPages->setElideMode(Qt::ElideRight);
    // The bar takes the card's width, whatever its tabs would like; compact tabs leave room for whole names.
    m_rundownPages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_rundownPages->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    m_rundownPages->installEventFilter(new CornerKeeper(m_rundownPages, [this] { fitRundownPages(); }));
    for (int i = 0; i < kRundownPages; ++i)
        m_rundownPages->addTab(QString());
    // Clamped because the setting is read from storage: a saved 9 opens the last tab, 5, and a
    // value that is no number opens 0. Done before the connect below, so restoring the page
    // neither saves it again nor filters the rundown.
    m_rundownPages->setCurrentIndex(
        std::clamp(m_services.database->setting(QStringLiteral("layout/rundownPage"), 0).toInt(), 0, kRundownPages - 1));
    connect(m_rundownPages, &QTabBar::currentChanged, this, [this](int index) {
        m_services.database->setSetting(QStringLiteral("layout/rundownPage"), index);
        filterRundown();
    });
    return m_rundownPages;
}

// Tries the tab texts with counts, then the bare names, and stops at the first set that fits the
// bar's width. If neither fits, the bare names stay and the bar elides them.
void RundownArea::fitRundownPages()
{
    // Before the first filterRundown() there are no texts yet, and at() below needs one for each
    // tab.
    if (m_pageTexts.size() != m_rundownPages->count())
        return;
    // With the counts while every page shows its whole name with them.
    for (const QStringList *texts : {&m_pageTexts, &m_pageNames}) {
        // The texts have to be on the tabs before measuring, since sizeHint() is worked out from
        // them.
        for (int i = 0; i < m_rundownPages->count(); ++i)
            m_rundownPages->setTabText(i, texts->at(i));
        // The bar's own wish: every tab at its whole text.
        if (m_rundownPages->sizeHint().width() <= m_rundownPages->width())
            return;
    }
}

// Gives a scene exactly one category, the first test that holds: weather, virtual studio, 3D,
// video call, then plain scene. A scene with both a weather layer and a meeting window therefore
// counts as weather.
int RundownArea::sceneCategory(const Scene &scene) const
{
    auto first = [&scene](SourceKind kind) -> const Source * {
        for (const Source &s : scene.sources)
            if (s.kind == int(kind))
                return &s;
        return nullptr;
    };
    // A weather source with id 0 does not count, and the scene goes on to the later tests.
    if (const Source *weather = first(SourceKind::Weather); weather && weather->id != 0)
        return kCategoryWeather;
    // Only a set that names its studio counts. Text that is no valid JSON gives an empty object,
    // so such a scene also falls through to the later tests.
    if (const Source *studio = first(SourceKind::VirtualStudio)) {
        const QJsonObject set = QJsonDocument::fromJson(studio->path.toUtf8()).object();
        if (!set.value(QLatin1String("studio")).toString().isEmpty())
            return kCategoryVirtualStudio;
    }
    // A 3D source alone is not enough: the scene's id must also be marked in the settings, so a
    // scene that merely contains one is judged by the remaining tests.
    if (first(SourceKind::Studio3D)
        && m_services.database->setting(QStringLiteral("studio3d/made/%1").arg(scene.id), false).toBool())
        return kCategory3D;
    for (const Source &s : scene.sources) {
        // Matched on the source's path in any letter case, so the category depends on that text
        // and not on whether a meeting is running.
        if (s.kind == int(SourceKind::ProgramWindow) && s.path.contains(QLatin1String("zoom"), Qt::CaseInsensitive))
            return kCategoryVideoCall;
        if (s.kind == int(SourceKind::Network) && isMeetingStreamAddress(s.path))
            return kCategoryVideoCall;
    }
    return kCategoryScenes;
}

// Counts the scenes per category, renames the tabs and hides the rows that are not on the current
// page. Needed after a change of page and after any change to the scenes or their sources, as
// categories are worked out afresh here and not kept.
void RundownArea::filterRundown()
{
    if (!m_rundownPages)
        return;
    // The meeting scenes' page says in the language what they are: calls.
    const QStringList names{tr("All"), tr("Scenes"), tr("Weather"), tr("Studio"), tr("Zoom", "rundown page"), tr("3D")};
    // Indexed by tab, with the category values serving as tab indexes; 0 is the page of all scenes
    // and is set from the list's size instead of being counted up.
    QList<int> counts(kRundownPages, 0);
    QList<int> categories;
    counts[0] = int(m_host.scenes().size());
    for (const Scene &scene : m_host.scenes()) {
        categories.append(sceneCategory(scene));
        ++counts[categories.last()];
    }
    const QStringList tips{tr("Every scene of the rundown"),
                           tr("Scenes made with New"),
                           tr("Weather forecast scenes"),
                           tr("Virtual studio scenes"),
                           tr("Zoom meeting scenes"),
                           tr("Only the scenes of the 3D studio: the studio and its cameras")};
    m_pageTexts.clear();
    for (int i = 0; i < kRundownPages; ++i) {
        // Five scenes give "All 5"; a page without scenes shows its bare name.
        m_pageTexts.append(counts[i] ? QStringLiteral("%1 %2").arg(names[i]).arg(counts[i]) : names[i]);
        m_rundownPages->setTabToolTip(i, m_pageTexts[i] + QLatin1Char('\n') + tips[i]);
    }
    // Both lists must be filled before fitRundownPages(), which may read either of them at every
    // tab.
    m_pageNames = names;
    fitRundownPages();
    const int page = m_rundownPages->currentIndex();
    // Rows are hidden, not removed, so a row number still equals the scene's index in the host's
    // list, on which the menus and cuts rely.
    for (int row = 0; row < m_rundown->count() && row < categories.size(); ++row)
        m_rundown->setRowHidden(row, page != 0 && categories[row] != page);
}

// Replaces the built-in dialogs with the caller's functions. Each is tested on its own when used,
// so an empty one leaves the built-in dialog in place.
void RundownArea::setSceneDialogs(std::function<bool(const QString &, const QString &)> ask,
                                 std::function<void(const QString &, const QString &)> inform,
                                 std::function<bool(const QString &, QString *)> name)
{
    m_askScene = std::move(ask);
    m_informScene = std::move(inform);
    m_askSceneName = std::move(name);
}

// True means go on. Without a function set, the host's delete confirmation asks the question.
bool RundownArea::askSceneQuestion(const QString &title, const QString &question)
{
    return m_askScene ? m_askScene(title, question) : m_host.confirmDelete(title, question);
}

void RundownArea::informScene(const QString &title, const QString &text)
{
    if (m_informScene)
        m_informScene(title, text);
    else
        outsideTextMessage(m_services.window, QMessageBox::Information, title, text);
}

// The text goes in as the suggestion and comes out as the answer. When the built-in dialog is
// cancelled the text is overwritten with an empty one, so callers must look at the result before
// using it.
bool RundownArea::askSceneName(const QString &title, QString *text)
{
    if (m_askSceneName)
        return m_askSceneName(title, text);
    bool ok = false;
    *text = QInputDialog::getText(m_services.window, title, tr("Name"), QLineEdit::Normal, *text, &ok);
    return ok;
}

// Cancelling, or a name of nothing but spaces, adds no scene. The id from the database goes to the
// reload so the host knows which scene is new.
void RundownArea::newScene()
{
    QString name;
    if (!askSceneName(tr("New scene"), &name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    m_host.reloadScenes(m_services.database->addScene(name));
}

void RundownArea::renameScene()
{
    const Scene *scene = m_host.selectedScene();
    if (!scene)
        return;
    // Id and name are copied before the dialog opens: it runs its own event loop, during which the
    // host's scenes may be reloaded and the pointer become invalid.
    const qint64 id = scene->id;
    QString name = scene->name;
    if (!askSceneName(tr("Rename scene"), &name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    m_services.database->renameScene(id, name);
    m_host.reloadScenes(id);
}

// Builds the card around a list widget made by the caller: page tabs, list and buttons from top to
// bottom, with the view button laid over the corner. The list and its delegate must be set before
// setRundownGrid() runs at the end.
QWidget *RundownArea::buildScenesPanel(QListWidget *rundown)
{
    QBoxLayout *layout = nullptr;
    QFrame *card = makeCard(tr("Rundown"), &layout);
    card->setObjectName(QStringLiteral("scenes"));

    m_rundown = rundown;
    m_rundownDelegate = new RundownDelegate(m_rundown);
    m_rundown->setItemDelegate(m_rundownDelegate);
    m_rundown->setMouseTracking(true);
    m_rundown->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rundown->setDragEnabled(true);
    m_rundown->setDragDropMode(QAbstractItemView::InternalMove);
    // Dragging reorders the rows inside this list. That changes only the widget; the host is told
    // through rundownReordered() and brings its scenes into line.
    m_rundown->setDefaultDropAction(Qt::MoveAction);
    m_rundown->setDropIndicatorShown(true);
    m_rundown->setContextMenuPolicy(Qt::CustomContextMenu);
    // Looked at once the drop has finished.
    connect(m_rundown->model(), &QAbstractItemModel::rowsMoved, this,
            [this] { QTimer::singleShot(0, this, [this] { m_host.rundownReordered(); }); });

    // Both shortcuts work only while the list or a child of it has the focus, so Delete pressed in
    // a text field elsewhere removes no scene. The flag says whether to ask first: Delete asks,
    // Shift+Delete does not.
    auto *ask = new QShortcut(QKeySequence::Delete, m_rundown);
    ask->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ask, &QShortcut::activated, this, [this] { m_host.deleteScenes(true); });
    auto *direct = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), m_rundown);
    direct->setContext(Qt::WidgetWithChildrenShortcut);
    connect(direct, &QShortcut::activated, this, [this] { m_host.deleteScenes(false); });

    connect(m_rundown, &QListWidget::currentRowChanged, this, [this] { m_host.previewChanged(); });
    connect(m_rundown, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openSceneSettings(m_rundown->row(item)); });
    // A click on empty space gives row -1, and the menu then has only the entries that need no
    // scene. The position is relative to the viewport, so it is mapped from there and not from the
    // list.
    connect(m_rundown, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QListWidgetItem *item = m_rundown->itemAt(at);
        showSceneMenu(item ? m_rundown->row(item) : -1, m_rundown->viewport()->mapToGlobal(at));
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    // Makes one button of the bottom row. connect() keeps its own copy of the click function, so
    // the temporary passed in may go away.
    auto button = [&](const QString &text, const QString &tip, const char *name, const std::function<void()> &click) {
        auto *b = new QPushButton(text, card);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setFixedHeight(26);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, click);
        buttons->addWidget(b);
    };
    button(tr("New"), tr("Add scene"), "newScene", [this] { newScene(); });
    // A new menu is made at each press and opened along the button's lower edge. The button is
    // looked up by its object name, so that name must stay the same in both places.
    button(tr("Special"), tr("Ready-made scenes with their own settings"), "specialScenes", [this, card] {
        if (auto *special = card->findChild<QPushButton *>(QStringLiteral("specialScenes")))
            specialScenesMenu()->popup(special->mapToGlobal(QPoint(0, special->height())));
    });
    button(tr("Rename"), tr("Rename scene"), "renameScene", [this] { renameScene(); });
    button(tr("Delete"), tr("Delete scene"), "deleteScene", [this] { m_host.deleteScenes(true); });
    button(tr("Sources"), tr("What is inside the selected scene"), "sceneSources",
           [this] { m_host.openSourcesPage(0); });
    button(tr("Effects"), tr("Picture effects of the selected scene"), "sceneEffects",
           [this] { m_host.openSourcesPage(3); });

    layout->addWidget(buildRundownPages(card), 0);
    // The list has the only stretch, so it takes the height the tabs and buttons leave.
    layout->addWidget(m_rundown, 1);
    layout->addLayout(buttons, 0);

    // Not part of the layout: it lies over the card's top right corner and is placed by hand,
    // which is why both the text change and the card's changes have to move it.
    m_rundownViewButton = new QToolButton(card);
    m_rundownViewButton->setObjectName(QStringLiteral("rundownView"));
    m_rundownViewButton->setCheckable(true);
    m_rundownViewButton->setAutoRaise(true);
    m_rundownViewButton->setFixedHeight(16);
    m_rundownViewButton->setStyleSheet(QStringLiteral("QToolButton { padding: 0 6px; font-size: 11px; }"));
    m_rundownViewButton->setToolTip(tr("Show the scenes as tiles like small screens, or as a list"));
    connect(m_rundownViewButton, &QToolButton::toggled, this, &RundownArea::setRundownGrid);
    // In a card 400 wide a button of 50 goes to x 344, leaving 6 to the right edge. raise() keeps
    // it above the card's other children.
    auto place = [this, card] {
        m_rundownViewButton->adjustSize();
        m_rundownViewButton->move(card->width() - m_rundownViewButton->width() - 6, 1);
        m_rundownViewButton->raise();
    };
    card->installEventFilter(new CornerKeeper(card, place));
    const bool tiles = m_services.database->setting(QStringLiteral("layout/rundownGrid"), true).toBool();
    {
        // setRundownGrid() is called directly below; without the block a saved "tiles" would run
        // it twice. The direct call is needed because setting an unchanged state emits nothing.
        const QSignalBlocker block(m_rundownViewButton);
        m_rundownViewButton->setChecked(tiles);
    }
    setRundownGrid(tiles);
    place();
    return card;
}

// Switches the rundown between tiles and list, saves the choice and brings the button in line.
// Reached from the button's toggled signal as well as directly, so it sets the button's state
// itself.
void RundownArea::setRundownGrid(bool tiles)
{
    // Set before the list is laid out again, as the delegate is what sizes and paints the rows.
    m_rundownDelegate->tiles = tiles;
    m_rundown->setFlow(tiles ? QListView::LeftToRight : QListView::TopToBottom);
    m_rundown->setWrapping(tiles);
    m_rundown->setResizeMode(QListView::Adjust);
    m_rundown->setUniformItemSizes(true);
    m_services.database->setSetting(QStringLiteral("layout/rundownGrid"), tiles);
    {
        // Blocked because toggled leads back into this function.
        const QSignalBlocker block(m_rundownViewButton);
        m_rundownViewButton->setChecked(tiles);
    }
    // The button names the view it switches to, not the one in use. Its width changes with the
    // word, so it is sized and moved to the corner again.
    m_rundownViewButton->setText(tiles ? tr("List") : tr("Tiles"));
    m_rundownViewButton->adjustSize();
    if (QWidget *parent = m_rundownViewButton->parentWidget())
        m_rundownViewButton->move(parent->width() - m_rundownViewButton->width() - 6, 1);
    m_rundown->doItemsLayout();
    // The new layout puts rows elsewhere, so the current one is brought back into sight.
    if (QListWidgetItem *current = m_rundown->currentItem())
        m_rundown->scrollToItem(current);
}

// Updates names and on-air marks on the existing items and then the other views. It adds and
// removes no rows; that must have happened before.
void RundownArea::refreshRundownRows()
{
    const QList<Scene> &scenes = m_host.scenes();
    for (int i = 0; i < m_rundown->count() && i < scenes.size(); ++i) {
        QListWidgetItem *item = m_rundown->item(i);
        item->setText(scenes[i].name);
        item->setData(RundownDelegate::kOnAirRole, scenes[i].id == m_host.programSceneId());
    }
    refreshSceneViews();
}

// Passes the Program and Preview rows to the bank and to the host's views. Does nothing until both
// bank and rundown exist, so it may be called while the window is still being built.
void RundownArea::refreshSceneViews()
{
    if (!m_bank || !m_rundown)
        return;
    const QList<Scene> &scenes = m_host.scenes();
    // No current row is -1 and stays so; a row past the scenes, possible while the list is being
    // rebuilt, also becomes -1.
    const int previewRow = m_rundown->currentRow() < scenes.size() ? m_rundown->currentRow() : -1;
    // Stays -1 when the scene on air is not in the list.
    int programRow = -1;
    QStringList names;
    for (int i = 0; i < scenes.size(); ++i) {
        names.append(scenes[i].name);
        if (scenes[i].id == m_host.programSceneId())
            programRow = i;
    }
    showSceneTallies(programRow, previewRow);
    m_host.showSceneViews(names, programRow, previewRow);
    // Puts the stored tiles back on the items, since newly made items carry no picture. A scene
    // without a tile gets a null pixmap.
    for (int i = 0; i < m_rundown->count() && i < scenes.size(); ++i)
        m_rundown->item(i)->setData(RundownDelegate::kPictureRole, sceneTile(scenes[i].id));
}

// Opens the menu for a row, or the short one when the row is out of range. popup() returns at
// once, so the menu is made on the heap and deletes itself when closed.
void RundownArea::showSceneMenu(int row, const QPoint &globalPosition)
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("sceneMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (row >= 0 && row < m_host.scenes().size()) {
        QAction *title = menu->addAction(m_host.scenes()[row].name);
        title->setEnabled(false);
        menu->addAction(tr("Put in Preview"), this, [this, row] { m_rundown->setCurrentRow(row); });
        menu->addAction(tr("Cut to Program"), this, [this, row] { m_host.cutToRow(row); });
        menu->addSeparator();
        // Holds the scene's id where the entries around it hold the row, so the playlist gets this
        // very scene even if the order changes while the menu is open.
        menu->addAction(tr("Add to the playlist"), this, [this, id = m_host.scenes()[row].id] {
            if (PlaylistWindow *playlist = m_host.playlist()) {
                playlist->addItem(id, kPlaylistSeconds);
                m_host.showStatus(tr("Added to the playlist."), kPlaylistMessageMs);
            }
        });
        menu->addAction(tr("Open the playlist"), this, [this] { m_host.openToolWindow(m_host.playlist()); });
        menu->addSeparator();
        addSceneSettingsEntries(menu, m_host.scenes()[row]);
        // This entry and the two below first make the row current, because the actions they call
        // work on the selected scene and take no row.
        menu->addAction(tr("Sources..."), this, [this, row] {
            m_rundown->setCurrentRow(row);
            m_host.openSourcesPage(0);
        });
        menu->addAction(tr("Rename..."), this, [this, row] {
            m_rundown->setCurrentRow(row);
            renameScene();
        });
        menu->addAction(tr("Delete"), this, [this, row] {
            m_rundown->setCurrentRow(row);
            m_host.deleteScenes(true);
        });
        menu->addSeparator();
    }
    menu->addAction(tr("New scene"), this, &RundownArea::newScene);
    menu->addAction(tr("New weather scene..."), this, [this] { m_host.addWeatherScene(); });
    menu->addAction(tr("Virtual studio..."), this, [this] { m_host.openVirtualStudio(); });
    fill3DSceneMenu(menu->addMenu(tr("3D scene")));
    menu->popup(globalPosition);
}

// Fills a submenu with the built-in 3D studios, shared by the scene menu and the special scenes
// menu. Each entry keeps its own copy of the path, as the loop's variable is gone by the time it
// is chosen.
void RundownArea::fill3DSceneMenu(QMenu *menu)
{
    menu->setObjectName(QStringLiteral("scene3DMenu"));
    for (const StudioLibrary::BuiltIn &row : StudioLibrary::builtIns()) {
        const QString path = StudioLibrary::builtInPath(row);
        menu->addAction(StudioLibrary::displayName(path), this, [this, path] { m_host.addStudio3DScene(path); });
    }
    menu->addSeparator();
    menu->addAction(tr("All 3D studios..."), this, [this] { m_host.openStudio3DWindow(); });
}

// Returns the menu without opening it. It deletes itself on closing, so the caller must pop it up
// and must not keep the pointer afterwards.
QMenu *RundownArea::specialScenesMenu()
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("specialScenesMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Weather forecast..."), this, [this] {
        // Looks for a weather layer when chosen, not when the menu is built: the first scene that
        // has one gets its settings opened, and a new weather scene is added only if there is
        // none. The entry at the bottom adds one in any case.
        for (const Scene &scene : m_host.scenes())
            if (const qint64 id = ToolWindowsArea::weatherLayerOf(scene)) {
                m_host.openWeatherSettings(id);
                return;
            }
        m_host.addWeatherScene();
    });
    menu->addAction(tr("Virtual studio..."), this, [this] { m_host.openVirtualStudio(); });
    fill3DSceneMenu(menu->addMenu(tr("3D scene")));
    menu->addAction(tr("Zoom meeting..."), this, [this] { m_host.openMeetingWindow(); });
    menu->addAction(tr("Video call guest (JORV Pelmo)..."), this, [this] {
        // The preset is added to a scene, so without a selected one a new scene is made and handed
        // to the host first. An id of zero or less means it could not be added, and nothing
        // further is done.
        if (!m_host.selectedScene()) {
            const qint64 id = m_services.database->addScene(tr("Video call"));
            if (id <= 0)
                return;
            m_host.receiveScene(id);
        }
        m_host.addSourcePreset(QStringLiteral("videocall"));
    });
    menu->addSeparator();
    menu->addAction(tr("New weather scene..."), this, [this] { m_host.addWeatherScene(); });
    return menu;
}

// What a double click opens: weather settings first, then the virtual studio set, otherwise the
// Sources page. A row out of range also ends at the Sources page.
void RundownArea::openSceneSettings(int row)
{
    if (row >= 0 && row < m_host.scenes().size()) {
        const Scene &scene = m_host.scenes().at(row);
        if (const qint64 id = ToolWindowsArea::weatherLayerOf(scene)) {
            m_host.openWeatherSettings(id);
            return;
        }
        if (const QString studio = virtualSetNameOf(scene); !studio.isEmpty()) {
            m_host.openVirtualStudioSet(studio);
            return;
        }
    }
    m_host.openSourcesPage(0);
}

// The two tests are independent here: a scene with both a weather layer and a named set gets both
// entries, while openSceneSettings() stops at the weather.
void RundownArea::addSceneSettingsEntries(QMenu *menu, const Scene &scene)
{
    if (const qint64 id = ToolWindowsArea::weatherLayerOf(scene))
        menu->addAction(tr("Weather settings..."), this, [this, id] { m_host.openWeatherSettings(id); });
    if (const QString studio = virtualSetNameOf(scene); !studio.isEmpty())
        menu->addAction(tr("Virtual studio settings..."), this,
                        [this, studio] { m_host.openVirtualStudioSet(studio); });
}

// Picks a preset as if the user had chosen it in the effects window's box, found by object name.
// Without the dialog or the box nothing happens.
void RundownArea::chooseEffectsPreset(const QString &preset)
{
    EffectsDialog *dialog = m_host.effectsDialog();
    auto *box = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("preset")) : nullptr;
    if (!box)
        return;
    const int index = box->findData(preset);
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, which Qt reserves for a choice by the user, so it
    // is emitted by hand for whatever listens to it.
    emit box->activated(index);
}
