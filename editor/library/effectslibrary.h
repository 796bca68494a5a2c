#pragma once

#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

#include <memory>

namespace editor {

class MyEffects;
class MyTransitionsStore;
struct TransitionEntry;

// The effects library: presets, designs, packs and transitions. The window
// builds it with mode 1 as the Presets page; effect controls embed one with
// mode 0.
class EffectsLibrary : public QWidget
{
    Q_OBJECT
public:
    explicit EffectsLibrary(QWidget *parent = nullptr, int mode = 0);

    int mode() const { return m_mode; }
    // 0 effects, 1 transitions.
    void setPage(int page);
    int page() const { return m_page; }
    void showTransitions(bool transitions) { setPage(transitions ? 1 : 0); }
    bool showsTransitions() const { return m_page == 1; }

    // The folder tree: keyed folders and headings without a key. The
    // Presets page holds "designs" (the one text), "create", the editor's own
    // tool packs by kind ("jorv:particles" ...), the preset groups
    // ("group:0" ...) under their heading, and "mypacks" (My effects) last;
    // the embedded library has no text. The Transitions page holds one
    // folder per style ("tgroup:" and the style's group label), the styles
    // of a pack under a heading of their own ("%1 pack").
    QStringList folderKeys() const;
    QStringList headings() const;
    QStringList folderItems(const QString &folderKey);
    // Shows the cards of a folder; an unknown key shows none.
    void showFolder(const QString &folderKey);
    QString currentFolder() const { return m_folder; }
    // Reads My effects again and refreshes a list that shows it.
    void reloadPacks();
    // Where "mypacks" lists from; unset, it lists nothing.
    void setMyEffects(std::shared_ptr<MyEffects> mine);
    // The user's saved transitions, listed under their own style.
    void setMyTransitions(std::shared_ptr<MyTransitionsStore> mine);

    // The cards of the shown folder.
    int rowCount() const;
    void selectRow(int row);
    int currentRow() const;
    QString dragKey(int row) const;
    bool showsCards() const;
    QSize cardSize() const;
    // Uses the row's item: activateItem, then used() and, unless embedded,
    // backRequested(). Nothing for a row without an item. Unless embedded,
    // itemChosen with the whole key follows activateItem's signal.
    void activateRow(int row);
    // A card's picture, drawn once per key and size.
    QImage cardPicture(const QModelIndex &index, const QSize &size, double scale);
    QImage itemPicture(int row);

    // MIME type of a dragged library item; the data is its key as UTF-8.
    static constexpr const char kMimeType[] = "application/x-jorv-effect";

    // Emits the signal of the key's kind (the prefix before the first ":",
    // compared exactly); a key of no kind emits nothing. Returns whether a
    // signal was emitted.
    bool activateItem(const QString &key);

    // Embedded only: what an item would apply to, above the cards. The way
    // back to the controls shows unless there is no clip to go back to.
    void setTargetText(const QString &text);
    QString targetText() const;
    bool showsBackButton() const;

    // The Create design folder: eight designs composed from the words, or
    // seven more like the card of the row after it; the label says what was understood.
    void createFromWords(const QString &words);
    void moreLikeThis(int row);
    bool isCreateBoxShown() const;
    QString createLabelText() const;
    QString understoodText() const { return createLabelText(); }

    // The embedded library's effect folders: "favourites", the video effects
    // by kind ("vfolder:0" ...) under the heading "Video effects", "vtools"
    // (My video tools), "tracking" under "Tracking" and "3dtools" under "3D".
    bool isHeadingOpen(const QString &heading) const;
    // As a click on the top-level heading: shuts an open one, opens a shut
    // one; the video effects open at their first kind.
    void clickHeading(const QString &heading);
    // As a click on a folder's child: the folder opens and shows its items,
    // the child's row current.
    void clickFolderChild(const QString &folderKey, int child);
    // (title, key) per word of the effect's first parameter with several
    // variant words; the key ends in "@parameter=word".
    QList<QPair<QString, QString>> variantsOf(const QString &key) const;
    // "See them all": the variants as cards; nothing for a key without any.
    void showVariants(const QString &key);
    bool isFavourite(const QString &key) const;
    // Stars or unstars the key and keeps the stars beside My effects.
    void toggleFavourite(const QString &key);
    // The card's menu: "Delete from My transitions" on one of the user's own
    // transitions; null for a card with nothing to offer. The caller owns it.
    QMenu *cardMenu(int row, QWidget *parent);
    // Deletes the row's transition from My transitions and lists the rest;
    // false for a card that is not one of them or a file that cannot be written.
    bool deleteMyTransition(int row);
    // A line under the cards, empty hides it.
    void showStatus(const QString &text);
    QString statusText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    void presetChosen(const QString &id);
    void titleStyleChosen(int style);
    void particlesChosen(int style);
    void cameraChosen();
    void overlayChosen(int kind);
    void broadcastChosen(int kind);
    void motionChosen(int kind);
    void toolChosen(int tool);
    void videoEffectChosen(const QString &id);
    void threeDChosen(const QString &word);
    void trackChosen(const QString &id);
    void designChosen(const QString &id);
    void packChosen(const QString &id);
    void transitionChosen(const QString &id);
    void itemChosen(const QString &key);
    void used();
    void backRequested();
    void sceneChosen(const QString &id);
    void designCodeChosen(const QString &id);
    void pageChanged(bool transitions);

private:
    struct Card
    {
        QString key;
        QString title;
    };
    void buildTree();
    // The folder tree as wide as its longest name, within half the page; where
    // names and a column of cards do not fit side by side, the tree goes above.
    void fitTree();
    void buildEffectFolders();
    // Lists a folder's items again as its children in the tree.
    void refillFolder(const QString &folderKey);
    friend QStringList importVideoTools(EffectsLibrary *library, const QStringList &files);
    void onTreeClick(QTreeWidgetItem *item);
    QTreeWidgetItem *folderItem(const QString &folderKey) const;
    QTreeWidgetItem *headingItem(const QString &heading) const;
    QList<Card> effectCardsOf(const QString &folderKey) const;
    QString favouritesFile() const;
    void loadFavourites();
    QString favouritesTitle() const;
    QList<Card> cardsOf(const QString &folderKey) const;
    QList<TransitionEntry> transitionEntries() const;
    void buildTransitionsTree();
    QImage drawCard(const QString &key, const QString &title, const QSize &size) const;

    int m_mode;
    int m_page = 0;
    QLabel *m_target = nullptr;
    QToolButton *m_back = nullptr;
    QBoxLayout *m_treeAndCards = nullptr;
    QTreeWidget *m_tree = nullptr;
    QListWidget *m_list = nullptr;
    QString m_folder;
    std::shared_ptr<MyEffects> m_mine;
    std::shared_ptr<MyTransitionsStore> m_myTransitions;
    // The My transitions revision the transitions page was built from.
    qint64 m_transitionsRevision = -1;
    mutable QHash<QString, QImage> m_pictures;
    QWidget *m_createBox = nullptr;
    QLineEdit *m_createWords = nullptr;
    QLabel *m_createLabel = nullptr;
    QList<Card> m_createCards;
    int m_creations = 0;
    QStringList m_favourites;
    bool m_favouritesRead = false;
    QString m_variantsOf;
    QLabel *m_status = nullptr;
    mutable QHash<QString, QList<QPair<QString, QString>>> m_variants;
};

class DesignCode;
// A design drawn close up at a card's size: what it draws fills the card.
QImage designCloseUp(const DesignCode &design, const QSize &size, double seconds);

// Makes video tools of the files under My video tools; the library then
// shows that folder and says what came of it. The names of the new tools.
QStringList importVideoTools(EffectsLibrary *library, const QStringList &files);

} // namespace editor
