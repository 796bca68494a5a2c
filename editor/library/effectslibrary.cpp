/*
 * Shows a tree of folders beside a list of cards and turns a chosen card into a signal. Text keys
 * tie the parts together: a tree row holds a folder key, cardsOf turns that into cards with keys
 * of their own, showFolder fills the list with them, and activateItem matches a card's key against
 * kKeyKinds to pick the signal. buildTree and showFolder call each other: a new tree opens its
 * starting folder, and a folder of the other page first switches the page, which builds a new
 * tree. The stores of the user's effects and transitions are shared and may be null. Card pictures
 * are drawn on demand and kept by key and size.
 */
#include "editor/library/effectslibrary.h"
#include "common/look.h"
#include "editor/audio/soundpresets.h"
#include "editor/audio/soundpreview.h"
#include "editor/effects/particles/particles.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/overlays/overlays.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/library/effectpack.h"
#include "editor/library/libraryroles.h"
#include "editor/library/myeffects.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/project.h"
#include "editor/presets/preset.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace editor {

namespace {

// One kind of library key: its prefix (or the whole key) and what using it
// emits with the rest after the first ":".
struct KeyKind
{
    const char *prefix;
    // True when the key must equal the prefix, false when it need only begin with it.
    bool whole;
    // Gets the full key as well as the rest, because "vtool:" passes its key on whole. The lambdas
    // capture nothing, which lets them convert to this plain function pointer.
    void (*emitFor)(EffectsLibrary *library, const QString &key, const QString &rest);
};

// Reads the number at the end of a key. Text that is no number cannot be told from a real 0, so it
// picks the first kind.
int number(const QString &rest)
{
    return rest.toInt(); // 0 when it does not parse
}

// Tested in this order.
const KeyKind kKeyKinds[] = {
    {"preset:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->presetChosen(r); }},
    {"title:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->titleStyleChosen(number(r)); }},
    {"particles:", false,
     [](EffectsLibrary *l, const QString &, const QString &r) { emit l->particlesChosen(number(r)); }},
    {"camera", true, [](EffectsLibrary *l, const QString &, const QString &) { emit l->cameraChosen(); }},
    {"transition:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->transitionChosen(r); }},
    {"overlay:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->overlayChosen(number(r)); }},
    {"broadcast:", false,
     [](EffectsLibrary *l, const QString &, const QString &r) { emit l->broadcastChosen(number(r)); }},
    {"mg:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->motionChosen(number(r)); }},
    {"tool:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->toolChosen(number(r)); }},
    {"effect:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->videoEffectChosen(r); }},
    {"vtool:", false, [](EffectsLibrary *l, const QString &k, const QString &) { emit l->videoEffectChosen(k); }},
    {"threed:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->threeDChosen(r); }},
    {"track:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->trackChosen(r); }},
    {"pack:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->packChosen(r); }},
    {"design:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->designChosen(r); }},
    {"jvcode:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->designCodeChosen(r); }},
    {"jvscene:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->sceneChosen(r); }},
};

} // namespace

namespace {

constexpr int kKeyRole = libraryroles::kKey;
// Marks tree rows that folderKeys leaves out of its list although they have a key.
constexpr int kEntryRole = libraryroles::kEntry;
// A 16:9 card; fitTree also reserves its width for the cards' column.
const QSize kCardSize(160, 90);
// The mode with the target row, the picture cards and the effect folders. Other modes show a plain
// list of names and send itemChosen and backRequested on use.
constexpr int kEmbedded = 0;
// With no clip there are no controls to go back to.
const char kNoClipTarget[] =
    QT_TRANSLATE_NOOP("editor::EffectControls",
                      "No clip selected: titles, particles and the camera are added at the playhead");

// The editor's own tool packs, one folder per kind.
struct ToolFolder
{
    // Must equal EffectPack::kind: the folder key is "jorv:" plus this, and cardsOf compares the
    // part after the colon with each pack's kind.
    const char *kind;
    const char *title;
};
// The tree lists the folders in this order, and the embedded library opens on the first row.
const ToolFolder kToolFolders[] = {
    {"particles", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Particles")},
    {"overlay", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Overlays")},
    {"vfx", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Visual effects")},
    {"camera", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Cameras")},
};

// Cards list their items in the order of this list's keys.
class CardList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // Puts the first item's key, as UTF-8, under the library's own type; a drag therefore carries
    // one card. Null for no items means no drag starts. The caller takes over the returned object.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        if (items.isEmpty())
            return nullptr;
        auto *data = new QMimeData;
        data->setData(QLatin1String(EffectsLibrary::kMimeType), items.first()->data(kKeyRole).toString().toUtf8());
        return data;
    }
};

} // namespace

// Builds the widgets from top to bottom: target row, create box, tree and cards, status line.
// m_target and m_back are made in the embedded mode alone, which is why the methods using them
// test them first. The widgets that buildTree and showFolder touch must exist before the buildTree
// call at the end.
EffectsLibrary::EffectsLibrary(QWidget *parent, int mode)
    : QWidget(parent),
      m_mode(mode)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(2);
    if (m_mode == kEmbedded) {
        auto *targetRow = new QHBoxLayout;
        targetRow->setSpacing(4);
        m_target = new QLabel;
        m_target->setObjectName(QStringLiteral("libraryTarget"));
        m_target->setWordWrap(true);
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("backToControls"));
        m_back->setText(tr("Back to the controls"));
        m_back->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_back->setFocusPolicy(Qt::TabFocus);
        // Stays hidden until setTargetText gets a text that gives the button somewhere to go back
        // to.
        m_back->hide();
        connect(m_back, &QToolButton::clicked, this, &EffectsLibrary::backRequested);
        targetRow->addWidget(m_target, 1);
        targetRow->addWidget(m_back);
        page->addLayout(targetRow);
    }
    m_createBox = new QWidget;
    m_createBox->setObjectName(QStringLiteral("createBox"));
    auto *create = new QVBoxLayout(m_createBox);
    create->setContentsMargins(0, 0, 0, 0);
    auto *createRow = new QHBoxLayout;
    m_createWords = new QLineEdit;
    m_createWords->setObjectName(QStringLiteral("createWords"));
    auto *createButton = new QPushButton(tr("Create"));
    createButton->setObjectName(QStringLiteral("createButton"));
    auto *likeButton = new QPushButton(tr("More like this"));
    likeButton->setObjectName(QStringLiteral("moreLikeThis"));
    createRow->addWidget(m_createWords, 1);
    createRow->addWidget(createButton);
    createRow->addWidget(likeButton);
    m_createLabel = new QLabel;
    m_createLabel->setObjectName(QStringLiteral("createLabel"));
    m_createLabel->setWordWrap(true);
    create->addLayout(createRow);
    create->addWidget(m_createLabel);
    // showFolder shows this box for the "create" folder and hides it for the others.
    m_createBox->hide();
    page->addWidget(m_createBox);
    connect(createButton, &QPushButton::clicked, this, [this] { createFromWords(m_createWords->text()); });
    connect(m_createWords, &QLineEdit::returnPressed, this, [this] { createFromWords(m_createWords->text()); });
    connect(likeButton, &QPushButton::clicked, this, [this] { moreLikeThis(currentRow()); });
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setContentsMargins(0, 0, 0, 0);
    page->addLayout(row, 1);
    m_treeAndCards = row;
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("libraryFolders"));
    m_tree->setHeaderHidden(true);
    // A CardList rather than a plain QListWidget, so that a drag carries the library key.
    m_list = new CardList;
    m_list->setObjectName(QStringLiteral("libraryCards"));
    // The Presets page lists names by group; the embedded library shows cards.
    if (m_mode == kEmbedded) {
        m_list->setViewMode(QListView::IconMode);
        m_list->setIconSize(kCardSize);
        m_list->setResizeMode(QListView::Adjust);
    } else {
        m_list->setViewMode(QListView::ListMode);
    }
    m_list->setDragEnabled(true);
    // Cards can be dragged out, but nothing can be dropped here or moved within the list.
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    row->addWidget(m_tree, 1);
    row->addWidget(m_list, 3);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("libraryStatus"));
    m_status->setWordWrap(true);
    m_status->hide();
    page->addWidget(m_status);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { onTreeClick(item); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { activateRow(m_list->row(item)); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QListWidgetItem *item = m_list->itemAt(at);
        // cardMenu gives null for cards without a menu, and an empty spot has no item. exec
        // returns when the menu closes, so it can be deleted right after.
        if (QMenu *menu = item ? cardMenu(m_list->row(item), this) : nullptr) {
            menu->exec(m_list->viewport()->mapToGlobal(at));
            delete menu;
        }
    });
    // The widget context limits the key to when the list itself has the focus; Delete typed in the
    // words field still edits the text.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { deleteMyTransition(currentRow()); });
    // Last, because it fills the tree and opens a folder in the list made above.
    buildTree();
}

namespace {

// The card prefix "transition:" followed by "custom:", with which the ids of the user's own
// transitions begin.
const QLatin1String kMyTransitionKey("transition:custom:");

} // namespace

// Returns a new menu for a card of the user's own transitions, else null; the caller deletes it.
// The action remembers the row by number, so the menu holds good only until the list is refilled.
// A row outside the list has an empty key and so gets no menu.
QMenu *EffectsLibrary::cardMenu(int row, QWidget *parent)
{
    if (!dragKey(row).startsWith(kMyTransitionKey) || !m_myTransitions)
        return nullptr;
    auto *menu = new QMenu(parent);
    QAction *remove = menu->addAction(tr("Delete from My transitions"));
    remove->setShortcut(QKeySequence::Delete);
    connect(remove, &QAction::triggered, this, [this, row] { deleteMyTransition(row); });
    return menu;
}

// Deletes the transition from the store and builds the tree again. False with no message when the
// card is not one of the user's, false with the reason in the status line when the store refuses.
// The test of cardMenu is repeated because the Delete key comes here directly.
bool EffectsLibrary::deleteMyTransition(int row)
{
    const QString key = dragKey(row);
    if (!key.startsWith(kMyTransitionKey) || !m_myTransitions)
        return false;
    // Read now: the rebuild below clears the list, and the message still needs the name.
    const QString name = row >= 0 && row < m_list->count() ? m_list->item(row)->text() : QString();
    QString why;
    // Takes off the card prefix but not the id's own: "transition:custom:abc" asks the store to
    // remove "custom:abc".
    if (!m_myTransitions->remove(key.mid(int(qstrlen("transition:"))), &why)) {
        showStatus(tr("%1 could not be deleted: %2").arg(name, why));
        return false;
    }
    // A copy, because buildTree opens a starting folder and so overwrites m_folder. The copy
    // brings the user back to the folder the card was in.
    const QString folder = m_folder;
    buildTree();
    showFolder(folder);
    showStatus(tr("%1 deleted from My transitions").arg(name));
    return true;
}

// Page 1 holds the transitions, page 0 everything else. The early return and setting m_page before
// buildTree end the round of calls: buildTree calls showFolder, which then finds the right page
// and does not switch again. The signal goes out when the new tree is already in place.
void EffectsLibrary::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    buildTree();
    emit pageChanged(page == 1);
}

// Throws away the tree's rows and makes those of the current page, so row pointers kept from
// before are dead afterwards. It ends by opening a starting folder; a caller that wants to stay in
// another folder must reopen it, as deleteMyTransition does.
void EffectsLibrary::buildTree()
{
    m_tree->clear();
    // Adds a row that opens a folder; a null parent puts it at the top level.
    auto keyed = [this](QTreeWidgetItem *parent, const QString &key, const QString &title) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, title);
        item->setData(0, kKeyRole, key);
        return item;
    };
    // The transitions page builds its own rows and opens its own first folder, so nothing below
    // may run for it.
    if (m_page == 1) {
        buildTransitionsTree();
        return;
    }
    if (m_mode == kEmbedded)
        buildEffectFolders();
    else
        keyed(nullptr, QStringLiteral("designs"), tr("Text"));
    keyed(nullptr, QStringLiteral("create"), tr("Create design"));
    for (const ToolFolder &f : kToolFolders)
        keyed(nullptr, QStringLiteral("jorv:") + QLatin1String(f.kind), tr(f.title));
    keyed(nullptr, QStringLiteral("overlays"), tr("Animated overlays"));
    keyed(nullptr, QStringLiteral("shapes"), tr("Shape animation"));
    keyed(nullptr, QStringLiteral("broadcast"), tr("Broadcast graphics"));
    keyed(nullptr, QStringLiteral("scenes:title"), tr("3D title scenes"));
    keyed(nullptr, QStringLiteral("scenes:kinetic"), tr("Kinetic 3D words"));
    // A heading gets no key. headings() finds it by that, and folderKeys() passes over it.
    auto *presetsHeading = new QTreeWidgetItem(m_tree);
    presetsHeading->setText(0, tr("Presets"));
    // Asks cardsOf about each category, 0 to 9, so one without presets gets no row that would open
    // on nothing.
    for (int category = 0; category < 10; ++category) {
        if (!cardsOf(QStringLiteral("group:%1").arg(category)).isEmpty())
            keyed(presetsHeading, QStringLiteral("group:%1").arg(category), presetCategoryName(category));
    }
    keyed(nullptr, QStringLiteral("mypacks"), tr("My effects"));
    showFolder(m_mode != kEmbedded ? QStringLiteral("designs")
                                   : QStringLiteral("jorv:") + QLatin1String(kToolFolders[0].kind));
    // After the last row is added, since the width depends on the longest name.
    fitTree();
}

// The catalogue's entries followed by the user's own, or the catalogue alone without a store. The
// order matters to buildTransitionsTree, where a style's first entry decides its place. The loop
// copies each entry because it may fill in the group.
QList<TransitionEntry> EffectsLibrary::transitionEntries() const
{
    QList<TransitionEntry> entries = Transitions::catalogue();
    if (!m_myTransitions)
        return entries;
    // One just saved may not carry its style yet; the user's own have one of their own.
    for (TransitionEntry e : m_myTransitions->entries()) {
        // The group stays in its untranslated form because it also serves as a key, in "tgroup:"
        // folder keys and in cardsOf's comparison.
        if (e.group.isEmpty())
            e.group = QStringLiteral(QT_TRANSLATE_NOOP("editor::Transitions", "My transitions"));
        entries.append(e);
    }
    return entries;
}

// Works in two passes: the first sorts the styles into loose ones and packs, the second makes the
// rows, so loose styles stand on top even when a pack's entry came earlier. Groups and packs are
// tracked by their untranslated names, with the shown names kept in separate tables.
void EffectsLibrary::buildTransitionsTree()
{
    // A style takes its place from its first entry: loose styles at the top,
    // those of a pack under the pack's heading, so no entry is listed twice.
    QStringList looseStyles;
    QStringList packs;
    QHash<QString, QStringList> packStyles;
    QHash<QString, QString> shownStyle;
    QHash<QString, QString> shownPack;
    // Groups already given a place. A later entry of the same group is passed over, even if it
    // names another pack.
    QSet<QString> placed;
    for (const TransitionEntry &e : transitionEntries()) {
        if (placed.contains(e.group))
            continue;
        placed.insert(e.group);
        shownStyle.insert(e.group, Transitions::shownGroup(e));
        if (e.pack.isEmpty()) {
            looseStyles.append(e.group);
            continue;
        }
        if (!packs.contains(e.pack)) {
            packs.append(e.pack);
            shownPack.insert(e.pack, Transitions::shownPack(e));
        }
        packStyles[e.pack].append(e.group);
    }
    // Remembered for showEvent, which rebuilds the page when the store has moved on; -1 stands for
    // no store.
    m_transitionsRevision = m_myTransitions ? m_myTransitions->revision() : -1;
    auto style = [this, &shownStyle](QTreeWidgetItem *parent, const QString &group) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, shownStyle.value(group));
        // Carries the group's untranslated name, which cardsOf compares with the entries' group.
        item->setData(0, kKeyRole, QString(QStringLiteral("tgroup:") + group));
    };
    for (const QString &group : std::as_const(looseStyles))
        style(nullptr, group);
    for (const QString &pack : std::as_const(packs)) {
        auto *heading = new QTreeWidgetItem(m_tree);
        heading->setText(0, tr("%1 pack").arg(shownPack.value(pack)));
        heading->setExpanded(true);
        for (const QString &group : packStyles.value(pack))
            style(heading, group);
    }
    // Opens the first loose style, or the full list when every style belongs to a pack.
    showFolder(looseStyles.isEmpty() ? QStringLiteral("transitions") : QStringLiteral("tgroup:") + looseStyles.first());
    fitTree();
}

// Sets the tree's size from its longest name and decides whether it stands beside the cards or
// above them. Stacking happens in the embedded library when both columns do not fit: with edges of
// 18 and a longest name of 150, the cards need 160 + 24 + 18 = 202, so a page narrower than 150 +
// 18 + 202 = 370 puts the tree on top.
void EffectsLibrary::fitTree()
{
    QStyleOptionViewItem option;
    option.initFrom(m_tree);
    option.widget = m_tree;
    // Each name's width where the tree draws it: after the branches of its depth.
    QList<QPair<QTreeWidgetItem *, int>> needs;
    int need = 0;
    // Visits rows inside closed folders too, so opening one does not call for a new width.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // A tree that decorates its top rows indents them by one step already; each parent adds
        // another.
        int depth = m_tree->rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        const int itemNeed = depth * m_tree->indentation()
            + m_tree->itemDelegate()->sizeHint(option, m_tree->indexFromItem(*it)).width();
        needs.append({*it, itemNeed});
        need = std::max(need, itemNeed);
    }
    // The frame, and the bar of a list longer than the page is high.
    const int edges =
        2 * m_tree->frameWidth() + m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
    // The cards' column: a card, its spacing and the list's bar.
    const int cardsNeed = kCardSize.width() + 24 + edges;
    const bool above = m_mode == kEmbedded && need + edges + cardsNeed > width();
    m_treeAndCards->setDirection(above ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Item 1 of the layout is the card list: equal shares when stacked, three to the tree's one
    // when side by side.
    m_treeAndCards->setStretch(1, above ? 1 : 3);
    int shown = width();
    if (above) {
        // Undoes the fixed width left by an earlier side-by-side layout, which had set both the
        // minimum and the maximum.
        m_tree->setMinimumWidth(0);
        m_tree->setMaximumWidth(QWIDGETSIZE_MAX);
        // At most half the page's height, so the cards keep their share, but on a low page still
        // four lines of text.
        m_tree->setMaximumHeight(std::max(height() / 2, 4 * m_tree->fontMetrics().height()));
    } else {
        // Beside the cards, the names whole where the cards keep their column.
        shown = std::min(need + edges, std::max({width() / 2, width() - cardsNeed, edges}));
        // On a page 500 wide with edges of 18 and cards needing 202, the tree may take up to
        // max(250, 298) = 298, so a need of 168 is met in full. On a page 220 wide outside the
        // embedded mode the limit is 110, and longer names are cut.
        m_tree->setFixedWidth(shown);
        // Lifts the height limit that a stacked layout may have set.
        m_tree->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // A name still too long for it shows whole in its tip.
    for (const auto &[item, itemNeed] : std::as_const(needs))
        item->setToolTip(0, itemNeed + edges > shown ? item->text(0) : QString());
}

// The layout choice and the limits in fitTree depend on the page's size, so they are worked out
// again after each change.
void EffectsLibrary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTree();
}

// A new font or style changes the width of the names, the indentation and the scroll bar, all of
// which fitTree measures.
void EffectsLibrary::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitTree();
}

// Takes a new store, or null, and refreshes what depends on it. m_mine must be replaced first,
// since the steps after it read from the new store.
void EffectsLibrary::setMyEffects(std::shared_ptr<MyEffects> mine)
{
    m_mine = std::move(mine);
    // The stars and the video tools live beside My effects.
    m_favourites.clear();
    m_favouritesRead = false;
    loadFavourites();
    // The folder need not be in the current tree, hence the test.
    if (QTreeWidgetItem *item = folderItem(QStringLiteral("favourites")))
        item->setText(0, favouritesTitle());
    refillFolder(QStringLiteral("favourites"));
    refillFolder(QStringLiteral("vtools"));
    reloadPacks();
}

// Compares revisions instead of always rebuilding, because a rebuild goes back to the first style
// and would lose the open folder each time the page is shown.
void EffectsLibrary::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A transition saved meanwhile gets its place when the page shows again.
    if (m_page == 1 && m_myTransitions && m_myTransitions->revision() != m_transitionsRevision)
        buildTree();
}

// Page 0 needs no new tree here; page 1 reads the store when setPage builds it.
void EffectsLibrary::setMyTransitions(std::shared_ptr<MyTransitionsStore> mine)
{
    m_myTransitions = std::move(mine);
    if (m_page == 1)
        buildTree();
}

// Gives the cards of a folder from its key alone; the tree is not consulted, so buildTree can ask
// before a row exists. The effect folders are tried first, and a non-empty answer from them wins.
// A key that fits no branch gives an empty list.
QList<EffectsLibrary::Card> EffectsLibrary::cardsOf(const QString &folderKey) const
{
    QList<Card> cards = effectCardsOf(folderKey);
    if (!cards.isEmpty()) {
        return cards;
    } else if (folderKey.startsWith(QLatin1String("group:"))) {
        // "group:3" leaves "3", category 3.
        const int category = folderKey.mid(6).toInt();
        for (const Preset &p : presets()) {
            if (p.category == category)
                cards.append({QStringLiteral("preset:") + p.id, p.name});
        }
    } else if (folderKey.startsWith(QLatin1String("jorv:"))) {
        const QString kind = folderKey.mid(5);
        for (const EffectPack &p : EffectPack::listBuiltIn()) {
            if (p.kind == kind)
                cards.append({QStringLiteral("pack:") + p.id, p.name});
        }
    } else if (folderKey == QLatin1String("overlays") || folderKey == QLatin1String("shapes")) {
        // Overlays and shapes share one numbering, split at firstShape: the overlays lie below it
        // and the shapes run from it to the end. Both therefore use the "overlay:" card key.
        const bool shapes = folderKey == QLatin1String("shapes");
        const int from = shapes ? Overlays::firstShape() : 0;
        const int to = shapes ? Overlays::count() : Overlays::firstShape();
        for (int kind = from; kind < to; ++kind)
            cards.append({QStringLiteral("overlay:%1").arg(kind), Overlays::name(kind)});
    } else if (folderKey == QLatin1String("broadcast")) {
        for (int kind = 0; kind < broadcastKindCount(); ++kind)
            cards.append({QStringLiteral("broadcast:%1").arg(kind), broadcastKindName(kind)});
    } else if (folderKey == QLatin1String("scenes:title") || folderKey == QLatin1String("scenes:kinetic")) {
        const bool kinetic = folderKey.endsWith(QLatin1String("kinetic"));
        // The ready-made scenes, then those opened or made since the start.
        for (const QList<SceneDesign> &scenes : {SceneDesign::presets(), SceneDesign::all()}) {
            for (const SceneDesign &scene : scenes) {
                if (scene.isKinetic() == kinetic)
                    cards.append({QStringLiteral("jvscene:") + scene.id, scene.name});
            }
        }
    } else if (folderKey == QLatin1String("designs")) {
        // One card for text; the designs themselves are chosen on the title.
        cards.append({QStringLiteral("design:") + TextDesign::defaultId(), tr("Text")});
    } else if (folderKey.startsWith(QLatin1String("tgroup:")) || folderKey == QLatin1String("transition")
               || folderKey == QLatin1String("transitions") || folderKey == QLatin1String("mytransitions")) {
        // A "tgroup:" key filters by its group, "mytransitions" takes the user's own, and the
        // other two keys list everything.
        const bool style = folderKey.startsWith(QLatin1String("tgroup:"));
        const QString group = style ? folderKey.mid(7) : QString();
        const bool mineOnly = folderKey == QLatin1String("mytransitions");
        const QList<TransitionEntry> entries =
            mineOnly ? (m_myTransitions ? m_myTransitions->entries() : QList<TransitionEntry>()) : transitionEntries();
        for (const TransitionEntry &e : entries) {
            if (!style || e.group == group)
                cards.append({QStringLiteral("transition:") + e.id, Transitions::shownName(e)});
        }
    } else if (folderKey == QLatin1String("create")) {
        // The cards of the last creation, kept so that leaving the folder and returning shows the
        // same designs.
        cards = m_createCards;
    } else if (folderKey == QLatin1String("mypacks")) {
        for (const EffectPack &p : m_mine ? m_mine->installed() : QList<EffectPack>())
            cards.append({QStringLiteral("pack:") + p.id, p.name});
    }
    return cards;
}

// The folder keys of the current page, parents before their children. Headings, the favourites and
// rows marked as entries are left out, but their children are still visited.
QStringList EffectsLibrary::folderKeys() const
{
    QStringList keys;
    // A std::function because the lambda has to call itself by name.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        const QString key = item->data(0, kKeyRole).toString();
        if (!key.isEmpty() && key != QLatin1String("favourites") && !item->data(0, kEntryRole).toBool())
            keys.append(key);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i));
    return keys;
}

// Top-level rows without a key, which are the headings that open nothing.
QStringList EffectsLibrary::headings() const
{
    QStringList out;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->data(0, kKeyRole).toString().isEmpty())
            out.append(m_tree->topLevelItem(i)->text(0));
    }
    return out;
}

// The keys of a folder's cards, with its row opened in the tree. The folder must be one that
// folderKeys lists, so a folder of the other page gives an empty list until that page is shown.
QStringList EffectsLibrary::folderItems(const QString &folderKey)
{
    if (!folderKeys().contains(folderKey))
        return {};
    if (QTreeWidgetItem *item = folderItem(folderKey))
        item->setExpanded(true);
    QStringList keys;
    for (const Card &c : cardsOf(folderKey))
        keys.append(c.key);
    return keys;
}

// Opens a folder in the list, switching to its page first when needed.
void EffectsLibrary::showFolder(const QString &folderKey)
{
    const bool transitions = folderKey == QLatin1String("transition") || folderKey == QLatin1String("transitions")
                             || folderKey == QLatin1String("mytransitions")
                             || folderKey.startsWith(QLatin1String("tgroup:"));
    // The switch builds a tree and opens that page's starting folder through a nested call.
    // m_folder is set only afterwards, so the folder asked for replaces the starting one.
    if (transitions != (m_page == 1))
        setPage(transitions ? 1 : 0);
    m_folder = folderKey;
    m_variantsOf.clear();
    const bool creating = folderKey == QLatin1String("create");
    m_createBox->setVisible(creating);
    // The page opens with designs of every kind and style before anything is typed.
    if (creating && m_createCards.isEmpty()) {
        // createFromWords comes back to this method once it has made the cards, so this call has
        // nothing more to do.
        createFromWords(QString());
        return;
    }
    m_list->clear();
    for (const Card &c : cardsOf(folderKey)) {
        auto *item = new QListWidgetItem(c.title, m_list);
        item->setData(kKeyRole, c.key);
        // Drawing a card can be costly, so the plain list of names skips it.
        if (showsCards())
            item->setIcon(QIcon(QPixmap::fromImage(drawCard(c.key, c.title, kCardSize))));
    }
}

// Makes new designs from the words, puts them in the "create" folder and opens it. Empty words are
// allowed; showFolder uses them for the first opening.
void EffectsLibrary::createFromWords(const QString &words)
{
    constexpr int kCreated = 8;
    const DesignRequest request = DesignBrain::understand(words);
    // The counter makes the same words give another seed each time: the first creation adds 0, the
    // third 2 * 7919 = 15838. The sum is unsigned, so it may wrap round without harm.
    const int seed = int(qHash(words) + 7919u * uint(m_creations++));
    m_createCards.clear();
    // The card key holds what stash returns; drawCard and moreLikeThis hand it to stashed to get
    // the design back.
    for (const DesignCode &code : DesignBrain::compose(request, kCreated, seed))
        m_createCards.append({QStringLiteral("jvcode:") + DesignBrain::stash(code), code.name});
    m_createLabel->setText(DesignBrain::describe(request) + QStringLiteral("  ")
                           + tr("(Keywords are understood, not whole sentences.)"));
    showFolder(QStringLiteral("create"));
}

// Replaces the created cards with the chosen one followed by up to seven relatives, eight in all
// as in createFromWords. When the row is not a stashed design, the label asks for a choice and the
// cards stay as they are.
void EffectsLibrary::moreLikeThis(int row)
{
    constexpr int kLike = 7;
    const QString key = dragKey(row);
    const std::optional<DesignCode> design =
        key.startsWith(QLatin1String("jvcode:")) ? DesignBrain::stashed(key.mid(7)) : std::nullopt;
    if (!design) {
        m_createLabel->setText(tr("Choose a card first, then More like this."));
        return;
    }
    const QList<DesignCode> like =
        DesignBrain::composeLike(*design, kLike, int(qHash(key) + 7919u * uint(m_creations++)));
    QList<Card> cards{{key, design->name}};
    for (const DesignCode &code : like)
        cards.append({QStringLiteral("jvcode:") + DesignBrain::stash(code), code.name});
    m_createCards = cards;
    m_createLabel->setText(
        tr("Like %1: the same layout and style, other colours, fonts and motion.").arg(design->name));
    showFolder(QStringLiteral("create"));
}

// Asks whether the box itself was hidden, so the answer is right even while the whole library is
// off screen.
bool EffectsLibrary::isCreateBoxShown() const
{
    return m_createBox && !m_createBox->isHidden();
}

QString EffectsLibrary::createLabelText() const
{
    return m_createLabel->text();
}

// Refills the pack folders in the tree, and fills the list again only when one of them is open,
// since that clears the selection.
void EffectsLibrary::reloadPacks()
{
    // The stars and the video tools hold pack cards too.
    refillFolder(QStringLiteral("vtools"));
    refillFolder(QStringLiteral("favourites"));
    if (m_folder == QLatin1String("vtools") || m_folder == QLatin1String("mypacks")
        || m_folder == QLatin1String("favourites"))
        showFolder(m_folder);
}

int EffectsLibrary::rowCount() const
{
    return m_list->count();
}

// Brings the row into range before selecting it: with five cards, 9 becomes 4 and -3 becomes 0.
// The empty list must leave first, because std::clamp needs its upper bound not to be below the
// lower one.
void EffectsLibrary::selectRow(int row)
{
    if (m_list->count() == 0)
        return;
    row = std::clamp(row, 0, m_list->count() - 1);
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
}

int EffectsLibrary::currentRow() const
{
    return m_list->currentRow();
}

// The card's library key, or an empty text for a row outside the list, including the -1 that
// currentRow gives when nothing is selected. Callers rely on this instead of checking the row.
QString EffectsLibrary::dragKey(int row) const
{
    const QListWidgetItem *item = m_list->item(row);
    return item ? item->data(kKeyRole).toString() : QString();
}

bool EffectsLibrary::showsCards() const
{
    return m_list->viewMode() == QListView::IconMode;
}

// An empty size when the list shows names without pictures.
QSize EffectsLibrary::cardSize() const
{
    return showsCards() ? m_list->iconSize() : QSize();
}

// Uses a card as a double click or Enter does. The key is copied out first, so it stays valid if a
// slot refills the list. The card's own signal goes out before used(), and outside the embedded
// mode itemChosen comes between them and backRequested at the end.
void EffectsLibrary::activateRow(int row)
{
    const QString key = dragKey(row);
    if (key.isEmpty())
        return;
    m_list->setCurrentRow(row);
    activateItem(key);
    if (m_mode != kEmbedded)
        emit itemChosen(key);
    emit used();
    if (m_mode != 0)
        emit backRequested();
}

// Draws the card at the given size times the scale: 160x90 at 2.0 gives 320x180. The scale is held
// at 0.1 or more so that a zero does not shrink the picture to nothing. An index without a card
// gives a null image.
QImage EffectsLibrary::cardPicture(const QModelIndex &index, const QSize &size, double scale)
{
    const QListWidgetItem *item = index.isValid() ? m_list->item(index.row()) : nullptr;
    if (!item)
        return QImage();
    return drawCard(item->data(kKeyRole).toString(), item->text(), (QSizeF(size) * std::max(scale, 0.1)).toSize());
}

// A row outside the list makes an invalid index, for which cardPicture returns a null image.
QImage EffectsLibrary::itemPicture(int row)
{
    return cardPicture(m_list->model()->index(row, 0), kCardSize, 1.0);
}

namespace {

// The part of the frame a design draws on, found over black.
QRect drawnArea(const QImage &overBlack)
{
    // Starts inside out, so the first pixel that counts sets all four edges; right is still -1 if
    // none did.
    int left = overBlack.width(), top = overBlack.height(), right = -1, bottom = -1;
    for (int y = 0; y < overBlack.height(); ++y) {
        // Reads pixels as 32-bit values, so the image must be in such a format; designCloseUp
        // converts it before the call.
        const auto *line = reinterpret_cast<const QRgb *>(overBlack.constScanLine(y));
        for (int x = 0; x < overBlack.width(); ++x) {
            // The three channels must add up to more than 72. A near-black such as (20, 20, 20)
            // gives 60 and counts as ground.
            if (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]) > 72) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// A card shows a design filling it: a lower third sits small in its corner of
// the frame, so the card zooms in on what the design draws, in the card's shape.
QImage designCloseUp(const DesignCode &design, const QSize &size, double seconds)
{
    constexpr int kWork = 4; // drawn at four times the card, then cut and scaled down
    const QSize big = size * kWork;
    QImage black(big, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    // Drawn over black only to find where the design has content; the picture that is cut comes
    // from the second drawing, made without a ground.
    const QRect drawn = drawnArea(
        DesignCode::preview(design, big, seconds, black).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const QImage whole = DesignCode::preview(design, big, seconds, QImage());
    // Nothing bright enough was found, so the whole frame is shown.
    if (drawn.isEmpty())
        return whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A quarter of the design's height as room around it, and at least 4 pixels, which is one
    // pixel on the finished card.
    const int margin = std::max(4, drawn.height() / 4);
    QRectF box = QRectF(drawn.adjusted(-margin, -margin, margin, margin));
    const double aspect = double(size.width()) / size.height();
    // Grows the short side to reach the card's shape, so nothing drawn is cut off. For a 160x90
    // card a box of 300x90 is too wide and becomes 300x168.75.
    if (box.width() / box.height() < aspect)
        box.setWidth(box.height() * aspect);
    else
        box.setHeight(box.width() / aspect);
    // Changing the width or height moves the right or bottom edge alone, so the box has to be
    // centred on the design again.
    box.moveCenter(QRectF(drawn).center());
    // Kept inside the frame by moving it rather than cutting it.
    box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, whole.width() - box.width())));
    // The inner maximum keeps the upper bound at 0 or above when the box is taller than the frame,
    // as std::clamp requires.
    box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, whole.height() - box.height())));
    // Still needed for a box larger than the frame, which moving cannot bring inside.
    box = box.intersected(QRectF(whole.rect()));
    return whole.copy(box.toAlignedRect()).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Draws a card by the prefix of its key and stores the result, for instance under
// "overlay:3@160x90". Each branch returns only if it finds its design, scene or sound; otherwise
// the key falls through to the coloured card at the end, so a key always gets a picture.
QImage EffectsLibrary::drawCard(const QString &key, const QString &title, const QSize &size) const
{
    const QString cacheKey = key + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                             + QString::number(size.height());
    QHash<QString, QImage> &pictures = m_pictures;
    const auto found = pictures.constFind(cacheKey);
    if (found != pictures.constEnd())
        return *found;
    // A generated design shows itself, a moment into its entrance, close up.
    if (key.startsWith(QLatin1String("jvcode:"))) {
        if (const std::optional<DesignCode> design = DesignBrain::stashed(key.mid(7))) {
            const QImage picture = designCloseUp(*design, size.expandedTo(QSize(1, 1)), 1.2);
            pictures.insert(cacheKey, picture);
            return picture;
        }
    }
    // The text card shows the default design drawn on the card's ground,
    // so a see-through design never leaves it black.
    if (key.startsWith(QLatin1String("design:"))) {
        if (const std::optional<TextDesign> design = TextDesign::find(key.mid(7))) {
            // The "ground:" prefix fits none of the branches, so the nested call ends at the
            // coloured card. It passes no title, because the title is written below, on top of the
            // design's words.
            QImage picture = drawCard(QStringLiteral("ground:") + key, QString(), size);
            const QImage words = TextDesign::preview(*design, picture.size(), TextDesign::defaultText(), 1.0);
            QPainter p(&picture);
            p.drawImage(0, 0, words);
            p.setPen(Qt::white);
            p.drawText(picture.rect().adjusted(6, 4, -6, -4), Qt::AlignBottom | Qt::AlignLeft, title);
            // Ended before the insert, so the cache and the caller share the finished image.
            p.end();
            pictures.insert(cacheKey, picture);
            return picture;
        }
    }
    // A scene shows itself past the middle, its title built.
    if (key.startsWith(QLatin1String("jvscene:"))) {
        if (const std::optional<SceneDesign> scene = SceneDesign::find(key.mid(8))) {
            // A scene of 4 seconds is shown at 2.2; the minimum keeps a length of zero out of the
            // preview.
            const double length = std::max(scene->length, 0.1);
            const QImage picture = SceneDesign::preview(*scene, size.expandedTo(QSize(1, 1)), 0.55 * length, length);
            pictures.insert(cacheKey, picture);
            return picture;
        }
    }
    // A ready-made sound shows what it does to a voice, as its settings card does.
    if (key.startsWith(QLatin1String("preset:"))) {
        // Presets that are not sounds are not found here and get the coloured card.
        if (const SoundPreset *sound = findSoundPreset(key.mid(7))) {
            QImage picture = soundPreviewPicture(sound->fx, size.expandedTo(QSize(1, 1)));
            QPainter p(&picture);
            p.setPen(LookColors::text);
            p.drawText(picture.rect().adjusted(6, 4, -6, -4), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, title);
            p.end();
            pictures.insert(cacheKey, picture);
            return picture;
        }
    }
    // An overlay or a particle kind draws itself over a neutral ground, a
    // moment after it starts, on a clip of its own.
    constexpr int kPreviewFps = 25;
    // Paints on a clear layer, lays that over the grey ground and writes the title on top. The
    // scale is relative to a frame 1920 wide, so a 160-pixel card draws at one twelfth.
    const auto paintedCard = [&](const std::function<void(QImage &, double scale)> &paint) {
        QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(70, 78, 90));
        QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        paint(layer, layer.width() / 1920.0);
        QPainter p(&picture);
        p.drawImage(0, 0, layer);
        p.setPen(Qt::white);
        p.drawText(picture.rect().adjusted(6, 4, -6, -4), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, title);
        p.end();
        pictures.insert(cacheKey, picture);
        return picture;
    };
    if (key.startsWith(QLatin1String("overlay:"))) {
        return paintedCard([&](QImage &layer, double scale) {
            Clip clip;
            // Long enough that the moment shown is far from the clip's end.
            clip.length = 100000;
            // A number past the last kind draws the last one instead of reaching outside the
            // table.
            clip.fx->overlay = std::clamp(number(key.mid(8)), 0, Overlays::count() - 1);
            // One and a half seconds in: 1.5 * 25 = frame 37.5.
            Overlays::paint(layer, clip, 1.5 * kPreviewFps, kPreviewFps, scale);
        });
    }
    // -1 means the card is not about particles; a pack changes it only when its effective kind is
    // "particles".
    int particleKind = -1;
    if (key.startsWith(QLatin1String("particles:")))
        particleKind = number(key.mid(10));
    else if (key.startsWith(QLatin1String("pack:"))) {
        // Without a store of its own the library asks the one for an empty path. The temporary
        // shared pointer lives to the end of this statement, long enough for find, and the pack is
        // held by value.
        const std::optional<EffectPack> pack = (m_mine ? m_mine.get() : MyEffects::at(QString()).get())->find(key.mid(5));
        if (pack && pack->effectiveKind() == QLatin1String("particles"))
            particleKind = pack->anim.particles;
    }
    if (particleKind >= 0) {
        return paintedCard([&](QImage &layer, double scale) {
            Clip clip;
            clip.length = 100000;
            Particles::applyPreset(*clip.fx, particleKind);
            drawParticles(layer, clip, particlePreviewFrame(particleKind, kPreviewFps), kPreviewFps, scale);
        });
    }
    // A colour of its own per key, so cards tell apart at a glance.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    // Spreads one byte of the hash over the hue circle: 128 gives 180, and 255 gives 358, so the
    // hue stays below 360.
    const QColor a = QColor::fromHsv(uchar(hash[0]) * 360 / 256, 140, 150);
    // The second colour lies 40 degrees further on; the remainder brings a hue of 340 round to 20.
    const QColor b = QColor::fromHsv((uchar(hash[0]) * 360 / 256 + 40) % 360, 160, 70);
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient g(0, 0, picture.width(), picture.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(picture.rect(), g);
    p.setPen(Qt::white);
    p.drawText(picture.rect().adjusted(6, 4, -6, -4), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, title);
    p.end();
    pictures.insert(cacheKey, picture);
    return picture;
}

// Shows what the library's choices will act on. The back button appears for a text other than the
// empty one and the no-clip message. That message is recognised by its translated wording, so the
// context and text must match those of the caller.
void EffectsLibrary::setTargetText(const QString &text)
{
    if (!m_target)
        return;
    m_target->setText(text);
    const QString noClip = QCoreApplication::translate("editor::EffectControls", kNoClipTarget);
    m_back->setVisible(!text.isEmpty() && text != noClip);
}

QString EffectsLibrary::targetText() const
{
    return m_target ? m_target->text() : QString();
}

// Like isCreateBoxShown, this reports the button's own state, even when the library is not on
// screen.
bool EffectsLibrary::showsBackButton() const
{
    return m_back && !m_back->isHidden();
}

// Emits the signal that belongs to the key and says whether there was one. The first matching row
// wins, so a new prefix that begins like an older one must stand before it in kKeyKinds.
bool EffectsLibrary::activateItem(const QString &key)
{
    for (const KeyKind &kind : kKeyKinds) {
        const QLatin1String prefix(kind.prefix);
        if (kind.whole ? key == prefix : key.startsWith(prefix)) {
            // The rest is all that follows the first colon, later colons included:
            // "transition:custom:abc" passes on "custom:abc", and "camera" passes an empty text.
            kind.emitFor(this, key, key.section(QLatin1Char(':'), 1));
            return true;
        }
    }
    return false;
}

} // namespace editor
