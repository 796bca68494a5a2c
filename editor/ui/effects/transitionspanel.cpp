/*
 * Shows transitions as tiles to search, drag or apply to the selected clip, and lets users rename
 * and delete their own. rebuild() turns filter and search into tiles and queues their stills,
 * which drawSomeTiles() draws a few at a time; hovering plays one tile in a loop. setProject()
 * finds the selected clip and the one before it, and makePictures() has a frame of each rendered
 * on a pool thread, so the tiles play on the user's own pictures. The finished pictures are taken
 * over on the GUI thread, where the tiles are drawn. Applying sends a signal and leaves the
 * project alone.
 */
#include "editor/ui/effects/transitionspanel.h"

#include "common/look.h"
#include "common/outsidetext.h"
#include "editor/catalog/namedicons.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionkinds.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/effects/transitionsbrowser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kStill = 0.45;
constexpr int kHoverMs = 40;
// One hover loop is 46 ticks of 40 ms, 1.84 s: a lead on A, 28 ticks of progress, then B until the
// wrap.
constexpr int kHoverLoop = 46;
constexpr int kHoverLead = 8;
constexpr double kHoverSpan = 28;
constexpr QSize kRenderBox{288, 162};
constexpr int kTilesPerTurn = 12;
// Item data of the filter box: these two, the prefix followed by a pack, or else a bare group id.
// rebuild() tells them apart by comparing.
const QString kAll = QStringLiteral("*");
const QString kMine = QStringLiteral("mine");
const QString kPackPrefix = QStringLiteral("pack:");

QList<TransitionEntry> mineOf(MyTransitionsStore *store)
{
    return store ? store->entries() : QList<TransitionEntry>();
}

} // namespace

TransitionsPanel::TransitionsPanel(QWidget *parent)
    : QWidget(parent),
      m_a(tileSized(samplePicture())),
      m_b(tileSized(sampleTransitionPicture()))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *card = nullptr;
    outer->addWidget(makeCard(QString(), &card));

    // The search under the list of kinds, so the dock's width is the longer of them, not both.
    auto *top = new QVBoxLayout;
    top->setSpacing(6);
    m_filter = new QComboBox;
    m_filter->setObjectName(QStringLiteral("transitionFilter"));
    // As wide as the dock, not as its longest kind: the open list shows them whole.
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_filter->setMinimumContentsLength(16);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("transitionSearch"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    top->addWidget(m_filter);
    top->addWidget(m_search);
    card->addLayout(top);

    m_tiles = new TileList;
    m_tiles->setObjectName(QStringLiteral("transitionTiles"));
    m_tiles->setDragEnabled(true);
    m_tiles->setDragDropMode(QAbstractItemView::DragOnly);
    m_tiles->setDefaultDropAction(Qt::CopyAction);
    m_tiles->setViewMode(QListView::IconMode);
    m_tiles->setResizeMode(QListView::Adjust);
    m_tiles->setMovement(QListView::Static);
    m_tiles->setIconSize(kTileSize);
    m_tiles->setGridSize(QSize(160, 117));
    m_tiles->setWordWrap(true);
    m_tiles->setUniformItemSizes(true);
    // Without tracking, itemEntered comes only while a button is held, and hovering would not play
    // a tile.
    m_tiles->setMouseTracking(true);
    m_tiles->setSpacing(2);
    m_tiles->setToolTip(tr("Hold the mouse on a transition to see it; double-click to put it on the selected clip"));
    card->addWidget(m_tiles, 1);

    m_choice = new QLabel;
    m_choice->setObjectName(QStringLiteral("transitionChoice"));
    m_choice->setFont(uiFont(12, 600));
    m_choice->setWordWrap(true);
    m_choice->setMinimumWidth(40);
    card->addWidget(m_choice);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(new QLabel(tr("Length")));
    m_length = new QDoubleSpinBox;
    m_length->setObjectName(QStringLiteral("transitionLength"));
    m_length->setRange(0.1, 10);
    m_length->setSingleStep(0.1);
    m_length->setDecimals(1);
    m_length->setValue(1);
    m_length->setSuffix(tr(" s"));
    m_length->setFixedWidth(76);
    bottom->addWidget(m_length);
    bottom->addStretch(1);
    m_apply = new QPushButton(namedIcon(QStringLiteral("check")), tr("Apply"));
    m_apply->setObjectName(QStringLiteral("primary"));
    m_apply->setToolTip(tr("Put it at the start of the selected clip (or double-click a transition)"));
    bottom->addWidget(m_apply);
    card->addLayout(bottom);

    m_tiles->setFramesProvider([this] { return frames(); });
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(kHoverMs);
    m_tileTimer = new QTimer(this);
    // Interval 0 fires when the event loop has nothing else waiting, so stills are drawn in
    // between the user's actions.
    m_tileTimer->setInterval(0);
    connect(m_tileTimer, &QTimer::timeout, this, &TransitionsPanel::drawSomeTiles);
    connect(m_hoverTimer, &QTimer::timeout, this, &TransitionsPanel::hoverTick);
    connect(m_tiles, &QListWidget::itemEntered, this, &TransitionsPanel::hover);
    connect(m_tiles, &QListWidget::viewportEntered, this, [this] { hover(nullptr); });
    connect(m_tiles, &QListWidget::currentItemChanged, this, &TransitionsPanel::showChoice);
    connect(m_length, &QDoubleSpinBox::valueChanged, this, &TransitionsPanel::showChoice);
    // click() does nothing on a disabled button, so a double-click obeys the same conditions as
    // Apply.
    connect(m_tiles, &QListWidget::itemDoubleClicked, m_apply, &QPushButton::click);
    // activated comes only from a choice by the user; code that sets the index must call rebuild()
    // itself, as filter() does.
    connect(m_filter, &QComboBox::activated, this, &TransitionsPanel::rebuild);
    // Every change of the words, typed or set from outside, filters the tiles.
    connect(m_search, &QLineEdit::textChanged, this, &TransitionsPanel::rebuild);
    connect(m_apply, &QPushButton::clicked, this, &TransitionsPanel::apply);
    // One's own cards are renamed with F2 and deleted with Delete, or from their menu.
    m_tiles->installEventFilter(this);
    m_tiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tiles, &QWidget::customContextMenuRequested, this, &TransitionsPanel::tileMenu);
    // Has to come after the timers, the choice label and the Apply button, all of which it uses.
    rebuild();
    showChoice();
    setProject(Project(), {});
}

TransitionsPanel::~TransitionsPanel() = default;

void TransitionsPanel::setMyTransitions(std::shared_ptr<MyTransitionsStore> mine)
{
    m_mine = std::move(mine);
    // Forces a new filter list even if the new store has the same revision number as the old one.
    m_listRevision = -1;
    rebuild();
}

// Without askName renaming is refused, and without ask deleting is, so no entry goes unconfirmed.
void TransitionsPanel::setAskers(NameAsker askName, Asker ask)
{
    m_askName = std::move(askName);
    m_ask = std::move(ask);
}

// Guards renaming and deleting, by key or by menu: an id that is not in the store, such as a
// catalogue one, gives false.
bool TransitionsPanel::isMine(const QString &id) const
{
    if (!mine() || id.isEmpty())
        return false;
    const QList<TransitionEntry> entries = mine()->entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&id](const TransitionEntry &e) { return e.id == id; });
}

bool TransitionsPanel::renameMine(const QString &id)
{
    if (!isMine(id) || !m_askName)
        return false;
    const auto entry = Transitions::find(id, mine());
    bool ok = false;
    const QString name =
        m_askName(tr("Rename transition"), tr("Name"), entry ? Transitions::shownName(*entry) : QString(), &ok)
            .trimmed();
    if (!ok || name.isEmpty())
        return false;
    QString why;
    if (!mine()->rename(id, name, &why)) {
        if (m_ask && !why.isEmpty())
            m_ask(tr("Rename transition"), why, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    rebuild();
    return true;
}

bool TransitionsPanel::removeMine(const QString &id)
{
    if (!isMine(id) || !m_ask)
        return false;
    const auto entry = Transitions::find(id, mine());
    const QString name = entry ? Transitions::shownName(*entry) : id;
    if (m_ask(tr("Delete transition"), tr("Delete \"%1\" from My transitions?").arg(name),
              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    QString why;
    if (!mine()->remove(id, &why)) {
        m_ask(tr("Delete transition"), why, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // If the deleted tile was the current one, rebuild() does not find its id again and takes the
    // first tile.
    rebuild();
    return true;
}

// Sees the keys before the list does. Those used on one's own tiles are swallowed; on other tiles
// they go on to the list.
bool TransitionsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tiles && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString id = currentId();
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && isMine(id)) {
            removeMine(id);
            return true;
        }
        if (key->key() == Qt::Key_F2 && isMine(id)) {
            renameMine(id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TransitionsPanel::tileMenu(const QPoint &at)
{
    const QListWidgetItem *item = m_tiles->itemAt(at);
    const QString id = item ? item->data(Qt::UserRole).toString() : QString();
    if (!isMine(id))
        return;
    QMenu menu(this);
    // The id is captured by value, since a successful rename or delete ends in rebuild(), which
    // destroys the item under the menu.
    menu.addAction(tr("Rename..."), this, [this, id] { renameMine(id); });
    menu.addAction(tr("Delete"), this, [this, id] { removeMine(id); });
    menu.exec(m_tiles->viewport()->mapToGlobal(at));
}

qint64 TransitionsPanel::frames() const
{
    // 1.5 s at 25 fps is 37.5 and becomes 38. The inner max covers a project without a frame rate,
    // the outer one a length that rounds to 0.
    return std::max<qint64>(1, std::llround(m_length->value() * std::max(1, m_project.fps)));
}

QString TransitionsPanel::currentId() const
{
    const QListWidgetItem *item = m_tiles->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QStringList TransitionsPanel::tileIds() const
{
    QStringList ids;
    for (int i = 0; i < m_tiles->count(); ++i)
        ids.append(m_tiles->item(i)->data(Qt::UserRole).toString());
    return ids;
}

QString TransitionsPanel::choiceText() const
{
    return m_choice->text();
}

QImage TransitionsPanel::stillOf(const QString &id, double progress) const
{
    const auto entry = Transitions::find(id, mine());
    return entry ? tilePicture(entry->transition, m_a, m_b, progress) : QImage();
}

void TransitionsPanel::rebuildFilters()
{
    const QString remembered = m_filter->currentData().toString();
    m_listRevision = mine() ? mine()->revision() : 0;
    m_filter->clear();
    m_filter->addItem(tr("All of JORV's transitions"), kAll);
    const QList<TransitionEntry> &all = Transitions::catalogue();
    // The empty name comes first, so transitions of no pack head the list, without a separator or
    // an entry for the whole pack.
    QStringList packs{QString()};
    for (const TransitionEntry &e : all) {
        if (!e.pack.isEmpty() && !packs.contains(e.pack))
            packs.append(e.pack);
    }
    for (const QString &pack : std::as_const(packs)) {
        QString shownPack;
        QStringList groups;
        for (const TransitionEntry &e : all) {
            if (e.pack == pack && !groups.contains(e.group)) {
                groups.append(e.group);
                shownPack = Transitions::shownPack(e);
            }
        }
        if (!pack.isEmpty()) {
            m_filter->insertSeparator(m_filter->count());
            m_filter->addItem(tr("%1 pack: all").arg(shownPack), QString(kPackPrefix + pack));
        }
        for (const QString &g : std::as_const(groups)) {
            QString label = g;
            for (const TransitionEntry &e : all) {
                if (e.group == g) {
                    label = Transitions::shownGroup(e);
                    break;
                }
            }
            m_filter->addItem(pack.isEmpty() ? label : shownPack + QStringLiteral(" \u00B7 ") + label, g);
        }
    }
    m_filter->insertSeparator(m_filter->count());
    m_filter->addItem(tr("My transitions"), kMine);
    // A filter that is gone falls back to the first. Setting the index sends no activated, so
    // rebuild() is not entered again from here.
    m_filter->setCurrentIndex(std::max(0, m_filter->findData(remembered)));
}

void TransitionsPanel::rebuild()
{
    // The box is made again only when the store has changed or it is still empty; a change of the
    // search words alone leaves it as it is.
    if ((mine() ? mine()->revision() : 0) != m_listRevision || m_filter->count() == 0)
        rebuildFilters();
    const QString filter = m_filter->currentData().toString();
    const QString words = m_search->text().trimmed();
    const QString current = currentId();

    // m_hovered and m_pending hold bare item pointers, so they must be let go before clear()
    // deletes the items.
    m_hovered = nullptr;
    m_hoverTimer->stop();
    m_pending.clear();
    m_tileTimer->stop();
    // Otherwise clear() and setCurrentItem() would run showChoice() on a half-built list; it is
    // called once at the end.
    const QSignalBlocker block(m_tiles);
    m_tiles->clear();

    QList<TransitionEntry> entries;
    if (filter != kMine) {
        for (const TransitionEntry &e : Transitions::catalogue()) {
            // Without search words this filter leaves pack transitions out; with words it looks
            // through the packs as well.
            const bool all = filter == kAll && (e.pack.isEmpty() || !words.isEmpty());
            const bool pack = filter.startsWith(kPackPrefix) && filter.mid(kPackPrefix.size()) == e.pack;
            if (all || filter == e.group || pack)
                entries.append(e);
        }
    }
    if (filter == kAll || filter == kMine)
        entries += mineOf(mine());
    for (const TransitionEntry &e : std::as_const(entries)) {
        const QString name = Transitions::shownName(e);
        const QString group = Transitions::shownGroup(e);
        if (!words.isEmpty() && !name.contains(words, Qt::CaseInsensitive)
            && !group.contains(words, Qt::CaseInsensitive))
            continue;
        auto *item = new QListWidgetItem(name, m_tiles);
        item->setData(Qt::UserRole, e.id);
        // Transitions of a pack or a team member carry names of their own.
        item->setToolTip(outsideToolTip(group + QStringLiteral(" \u203A ") + name));
        m_pending.append(item);
        if (e.id == current)
            m_tiles->setCurrentItem(item);
    }
    // When the former tile is filtered out or gone, the first takes its place, so a list with
    // tiles has a current one.
    if (!m_tiles->currentItem() && m_tiles->count() > 0)
        m_tiles->setCurrentRow(0);
    drawSomeTiles();
    showChoice();
}

void TransitionsPanel::drawSomeTiles()
{
    // Tiles in view first, then the rest in list order.
    const QRect view = m_tiles->viewport()->rect();
    int drawn = 0;
    // The loop head has no step because removeAt() moves the next item to i. While the list is
    // hidden, its view does not count and items are taken in order.
    for (qsizetype i = 0; i < m_pending.size() && drawn < kTilesPerTurn;) {
        QListWidgetItem *item = m_pending.at(i);
        if (m_tiles->isVisible() && !m_tiles->visualItemRect(item).intersects(view)) {
            ++i;
            continue;
        }
        item->setIcon(QIcon(QPixmap::fromImage(stillOf(item->data(Qt::UserRole).toString(), kStill))));
        m_pending.removeAt(i);
        ++drawn;
    }
    // Both loops share the limit: with 30 waiting and 9 in view, this turn draws those 9 and 3
    // more, then 12 and 6 follow on the timer.
    while (drawn < kTilesPerTurn && !m_pending.isEmpty()) {
        QListWidgetItem *item = m_pending.takeFirst();
        item->setIcon(QIcon(QPixmap::fromImage(stillOf(item->data(Qt::UserRole).toString(), kStill))));
        ++drawn;
    }
    if (m_pending.isEmpty())
        m_tileTimer->stop();
    else if (!m_tileTimer->isActive())
        m_tileTimer->start();
}

void TransitionsPanel::drawAllTiles()
{
    // This ends because each call takes at least one item while the queue is not empty.
    while (!m_pending.isEmpty())
        drawSomeTiles();
}

void TransitionsPanel::redrawTiles()
{
    m_pending.clear();
    for (int i = 0; i < m_tiles->count(); ++i) {
        // The hovered tile gets the new pictures at the next hoverTick(); a still would interrupt
        // its motion.
        if (m_tiles->item(i) != m_hovered)
            m_pending.append(m_tiles->item(i));
    }
    drawSomeTiles();
}

void TransitionsPanel::hover(QListWidgetItem *item)
{
    if (item == m_hovered)
        return;
    if (m_hovered) {
        // The tile being left gets its resting still back, unless its transition is gone by now.
        const QString id = m_hovered->data(Qt::UserRole).toString();
        if (Transitions::find(id, mine()))
            m_hovered->setIcon(QIcon(QPixmap::fromImage(stillOf(id, kStill))));
    }
    m_hovered = item;
    m_hoverTick = 0;
    if (item)
        m_hoverTimer->start();
    else
        m_hoverTimer->stop();
}

void TransitionsPanel::hoverTick()
{
    if (!m_hovered)
        return;
    const QString id = m_hovered->data(Qt::UserRole).toString();
    if (!Transitions::find(id, mine()))
        return;
    m_hoverTick = (m_hoverTick + 1) % kHoverLoop;
    // Ticks 0 to 8 give 0, tick 22 gives 14 / 28 = 0.5, and 36 to 45 hold 1 before the wrap.
    const double progress = std::clamp((m_hoverTick - kHoverLead) / kHoverSpan, 0.0, 1.0);
    m_hovered->setIcon(QIcon(QPixmap::fromImage(stillOf(id, progress))));
}

void TransitionsPanel::showChoice()
{
    const QString id = currentId();
    const auto entry = id.isEmpty() ? std::nullopt : Transitions::find(id, mine());
    if (entry) {
        const QString name = Transitions::shownName(*entry);
        setOutsideText(m_choice, name);
        m_choice->setToolTip(outsideToolTip(name));
        m_apply->setEnabled(m_selectedClip != 0);
    } else {
        m_choice->setText(tr("Choose a transition"));
        m_choice->setToolTip(QString());
        m_apply->setEnabled(false);
    }
}

void TransitionsPanel::apply()
{
    const QString id = currentId();
    // The cap keeps the 64-bit frame count within the int that the signal is given.
    if (!id.isEmpty())
        emit applyRequested(id, int(std::min<qint64>(frames(), INT32_MAX)));
}

// Makes the tile with this id the current one. A pack's transition may be hidden under the present
// filter, so its pack is chosen first; an id of no pack leaves the filter as it is.
void TransitionsPanel::filter(const QString &id)
{
    const auto entry = Transitions::find(id, mine());
    if (entry && !entry->pack.isEmpty()) {
        const int at = m_filter->findData(QString(kPackPrefix + entry->pack));
        if (at >= 0 && at != m_filter->currentIndex()) {
            m_filter->setCurrentIndex(at);
            rebuild();
        }
    }
    for (int i = 0; i < m_tiles->count(); ++i) {
        if (m_tiles->item(i)->data(Qt::UserRole).toString() == id)
            m_tiles->setCurrentRow(i);
    }
}

void TransitionsPanel::setProject(const Project &project, const QSet<int32_t> &selection)
{
    m_project = project;
    const Clip *selected = nullptr;
    // Of several selected clips the one that starts first counts, and only clips on a track of
    // kind 0 are looked at.
    for (int32_t id : selection) {
        const Clip *c = m_project.clip(id);
        const Track *t = c ? m_project.track(c->track) : nullptr;
        if (t && t->kind == 0 && (!selected || c->start < selected->start))
            selected = c;
    }
    const Clip *before = nullptr;
    if (selected) {
        // Looks for the clip on the same track that ends last, at or before the selected start.
        // With the selection at 100, clips at 0-40 and 50-90 give the second; a gap between them
        // is allowed.
        for (const Clip &c : std::as_const(m_project.clips)) {
            if (c.id == selected->id || c.track != selected->track || c.start + c.length > selected->start)
                continue;
            if (!before || c.start + c.length > before->start + before->length)
                before = &c;
        }
    }
    const int32_t selectedId = selected ? selected->id : 0;
    const int32_t beforeId = before ? before->id : 0;
    // Only a change of this pair asks for new pictures. While the panel is hidden the flag stays
    // up, and showEvent() does the work later.
    if (selectedId != m_selectedClip || beforeId != m_clipBefore)
        m_picturesDirty = true;
    m_selectedClip = selectedId;
    m_clipBefore = beforeId;

    QString tip;
    if (selected) {
        tip = before ? tr("Plays here on the selected clip and the one before it. Apply puts it at the start of the "
                          "selected clip.")
                     : tr("The selected clip has nothing before it on its track: it will come in from black.");
        if (selected->transition.isSet())
            tip += QLatin1Char(' ') + tr("It replaces %1.").arg(Transitions::displayName(selected->transition));
    } else {
        tip = tr("Shown on a sample. Select a clip on the timeline to see it on your own pictures.");
    }
    m_apply->setToolTip(tip);
    m_apply->setEnabled(selected && !currentId().isEmpty());
    if (isVisible())
        makePictures();
}

void TransitionsPanel::makePictures()
{
    if (!m_picturesDirty)
        return;
    m_picturesDirty = false;
    // Each run takes a new number, the sample case too, so a slower job for an earlier selection
    // finds itself outdated and is dropped.
    const quint64 generation = ++m_pictureGeneration;
    const Clip *selected = m_project.clip(m_selectedClip);
    if (!selected || !m_frameFunction) {
        m_a = tileSized(samplePicture());
        m_b = tileSized(sampleTransitionPicture());
        redrawTiles();
        return;
    }
    Project copy = m_project;
    // B has to be the clip by itself; its present transition is taken off in the copy so that it
    // does not show in the frame.
    copy.clip(m_selectedClip)->transition = Transition();
    QSize size = copy.size.scaled(kRenderBox, Qt::KeepAspectRatio);
    // Even sides of at least 2: 1080 x 1920 fits the box as 91 x 162 and becomes 90 x 162.
    size = QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
    // The clip's fifth frame, or its last if it is shorter: a start of 100 gives 104, or 102 with
    // 3 frames.
    std::function<QImage()> jobB =
        m_frameFunction(copy, selected->start + std::min<int64_t>(5, selected->length) - 1, size);
    // The frame just before the selected clip starts. With no clip before it there is no job, and
    // black takes its place below.
    std::function<QImage()> jobA = m_clipBefore ? m_frameFunction(copy, selected->start - 1, size) : nullptr;
    QPointer<TransitionsPanel> self(this);
    // The two jobs were made on the calling thread from the copy; only running them is left to the
    // pool.
    QThreadPool::globalInstance()->start([self, generation, jobA = std::move(jobA), jobB = std::move(jobB)] {
        const QImage b = jobB ? jobB() : QImage();
        const QImage a = jobA ? jobA() : QImage();
        // Goes back to the GUI thread, where pixmaps may be made and self can be tested. The
        // application receives the call because the panel may be destroyed by then.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, a, b] {
            if (!self || generation != self->m_pictureGeneration)
                return;
            QImage outgoing = a;
            if (outgoing.isNull()) {
                outgoing = QImage(b.isNull() ? kTileSize : b.size(), QImage::Format_ARGB32_Premultiplied);
                outgoing.fill(Qt::black);
            }
            self->m_a = tileSized(outgoing);
            self->m_b = tileSized(b.isNull() ? sampleTransitionPicture() : b);
            self->redrawTiles();
        });
    });
}

void TransitionsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The store may have changed while the panel was hidden. The tiles come first, since new
    // pictures are drawn onto the tiles that exist then.
    if ((mine() ? mine()->revision() : 0) != m_listRevision)
        rebuild();
    makePictures();
}

} // namespace editor
