// The embedded library's effect folders: video effects by kind, favourites,
// variants, trackers, 3D tools and the user's video tools.
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/videoeffects.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/libraryroles.h"
#include "editor/library/myeffects.h"
#include "editor/export/videotools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QTreeWidget>

namespace editor {

namespace {

using libraryroles::kEntry;
using libraryroles::kKey;

// Kinds count from 0, so the folders run from "vfolder:0" to "vfolder:9". A built-in effect whose
// group lies outside that range would appear in none of them.
constexpr int kKinds = 10; // built-in video effect groups
// Only marked for translation here and passed through tr() where used, so the heading's text and
// the comparison in onTreeClick() come from the same string.
const char kVideoEffects[] = QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Video effects");
const char kFavourites[] = QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Favourites");
const char kFavouritesFile[] = "library-favourites.json";

// The one-click analyses of Effect controls, by their action word.
struct Tracker
{
    // Becomes the key after "track:", as in "track:steady"; the title is what gets translated.
    const char *word;
    const char *title;
};
const Tracker kTrackers[] = {
    {"steady", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Steady the shot")},
    {"attach", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Attach above")},
    {"pin", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Pin above")},
    {"planar", QT_TRANSLATE_NOOP("editor::EffectsLibrary", "Planar track")},
};

// The title is translated in the "editor::VideoEffects" context, not this class's own, so tr()
// would not find it.
QString effectTitle(const E &row)
{
    return QCoreApplication::translate("editor::VideoEffects", row.title);
}

// The id must match exactly, without the "effect:" prefix or an "@" suffix. Null when no row has
// it, which callers have to test.
const E *builtInRow(const QString &id)
{
    for (const E &row : builtInEffects())
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

// Empty while no My effects is set; favouritesFile() takes that to mean there is no file to read
// or write.
QString myEffectsFolder(const std::shared_ptr<MyEffects> &mine)
{
    return mine ? mine->folder() : QString();
}

} // namespace

void EffectsLibrary::buildEffectFolders()
{
    // The item's constructor appends it to its parent or to the tree, which then owns it, so the
    // order of calls is the order shown.
    auto add = [this](QTreeWidgetItem *parent, const QString &key, const QString &title, bool entry) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, title);
        item->setData(0, kKey, key);
        item->setData(0, kEntry, entry);
        return item;
    };
    // The folder has to be in the tree before it is filled, because refillFolder() looks it up by
    // its key.
    auto folder = [&](QTreeWidgetItem *parent, const QString &key, const QString &title) {
        add(parent, key, title, false);
        refillFolder(key);
    };
    // Read before the title is made, since the title carries the number of stars.
    loadFavourites();
    add(nullptr, QStringLiteral("favourites"), favouritesTitle(), false);
    // Headings get no key. That is how headingItem() and onTreeClick() tell them from folders.
    auto *effects = new QTreeWidgetItem(m_tree);
    effects->setText(0, tr(kVideoEffects));
    for (int kind = 0; kind < kKinds; ++kind)
        folder(effects, QStringLiteral("vfolder:%1").arg(kind), videoEffectGroupName(kind));
    folder(effects, QStringLiteral("vtools"), tr("My video tools"));
    effects->setExpanded(true);
    auto *tracking = new QTreeWidgetItem(m_tree);
    tracking->setText(0, tr("Tracking"));
    folder(tracking, QStringLiteral("tracking"), tr("Trackers"));
    auto *threeD = new QTreeWidgetItem(m_tree);
    threeD->setText(0, tr("3D"));
    folder(threeD, QStringLiteral("3dtools"), tr("3D tools"));
}

// Works out a folder's cards from its key alone; an unknown key gives an empty list. The order
// matters: refillFolder() makes the tree's children in this order, and a click on a child selects
// the card by its position.
QList<EffectsLibrary::Card> EffectsLibrary::effectCardsOf(const QString &folderKey) const
{
    QList<Card> cards;
    if (folderKey.startsWith(QLatin1String("vfolder:"))) {
        bool ok = false;
        // "vfolder:" is 8 characters long, so "vfolder:3" gives kind 3. Text that is no number
        // leaves ok false and the folder empty.
        const int kind = folderKey.mid(8).toInt(&ok);
        for (const E &row : builtInEffects())
            if (ok && row.group == kind)
                cards.append({QStringLiteral("effect:") + QLatin1String(row.id), effectTitle(row)});
    } else if (folderKey == QLatin1String("favourites")) {
        for (const QString &key : m_favourites) {
            // A starred variant such as "effect:x@1=2" is cut to "x" to find its row, so it shows
            // the plain effect's title while its key keeps the variant. A key without a row shows
            // what follows its first colon.
            const E *row =
                key.startsWith(QLatin1String("effect:")) ? builtInRow(key.mid(7).section('@', 0, 0)) : nullptr;
            cards.append({key, row ? effectTitle(*row) : key.section(':', 1)});
        }
    } else if (folderKey == QLatin1String("tracking")) {
        for (const Tracker &t : kTrackers)
            cards.append({QStringLiteral("track:") + QLatin1String(t.word), tr(t.title)});
        // The advanced tools that follow the picture rather than change it.
        for (int tool = 0; tool < afx::toolCount(); ++tool)
            if (afx::toolStage(tool) == 2)
                cards.append({QStringLiteral("tool:%1").arg(tool), afx::toolTitle(tool)});
    } else if (folderKey == QLatin1String("3dtools")) {
        cards.append({QStringLiteral("threed:layer"), tr("3D layer")});
        cards.append({QStringLiteral("threed:vcam"), tr("Virtual camera")});
    } else if (folderKey == QLatin1String("vtools")) {
        for (const QString &name : VideoTools(myEffectsFolder(m_mine)).list())
            cards.append({QStringLiteral("vtool:") + name, VideoTools::displayName(name)});
    }
    return cards;
}

// Replaces only the children; the folder's own item stays, and so does its place in the tree. Does
// nothing on a tree without that folder.
void EffectsLibrary::refillFolder(const QString &folderKey)
{
    QTreeWidgetItem *folder = folderItem(folderKey);
    if (!folder)
        return;
    // takeChildren() hands over ownership, so the items must be deleted here. Pointers to the old
    // children are invalid afterwards.
    qDeleteAll(folder->takeChildren());
    for (const Card &c : effectCardsOf(folderKey)) {
        auto *item = new QTreeWidgetItem(folder);
        item->setText(0, c.title);
        item->setData(0, kKey, c.key);
        item->setData(0, kEntry, true);
    }
}

// Searches depth first at every level, as folders sit under headings. Entries are passed over even
// if their key matches, so the result is a folder or null.
QTreeWidgetItem *EffectsLibrary::folderItem(const QString &folderKey) const
{
    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) -> QTreeWidgetItem * {
        if (!item->data(0, kEntry).toBool() && item->data(0, kKey).toString() == folderKey)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = find(item->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = find(m_tree->topLevelItem(i)))
            return found;
    return nullptr;
}

// Looks at top-level items only and compares the text as shown, so the heading must be given in
// its translated form.
QTreeWidgetItem *EffectsLibrary::headingItem(const QString &heading) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        if (item->data(0, kKey).toString().isEmpty() && item->text(0) == heading)
            return item;
    }
    return nullptr;
}

// Three cases: an item without a key is a heading and opens or shuts, an entry selects its card in
// the parent's folder, and anything else is shown as a folder.
void EffectsLibrary::onTreeClick(QTreeWidgetItem *item)
{
    const QString key = item->data(0, kKey).toString();
    if (key.isEmpty()) {
        // Toggled first, so the test below sees the new state and a heading being shut leaves the
        // shown cards alone.
        item->setExpanded(!item->isExpanded());
        // The video effects open at their first kind.
        if (item->isExpanded() && item->text(0) == tr(kVideoEffects) && item->childCount() > 0) {
            m_tree->setCurrentItem(item->child(0));
            showFolder(item->child(0)->data(0, kKey).toString());
        }
        return;
    }
    if (item->data(0, kEntry).toBool() && item->parent()) {
        const QString folder = item->parent()->data(0, kKey).toString();
        // The folder must be listed before the row is selected; one already shown is not listed
        // again.
        if (folder != m_folder)
            showFolder(folder);
        // Child number and card row are the same, as both follow the folder's card order.
        selectRow(item->parent()->indexOfChild(item));
        return;
    }
    showFolder(key);
}

bool EffectsLibrary::isHeadingOpen(const QString &heading) const
{
    const QTreeWidgetItem *item = headingItem(heading);
    return item && item->isExpanded();
}

void EffectsLibrary::clickHeading(const QString &heading)
{
    // Goes through the tree's own signal, so the call takes the same path as a real click.
    if (QTreeWidgetItem *item = headingItem(heading))
        emit m_tree->itemClicked(item, 0);
}

void EffectsLibrary::clickFolderChild(const QString &folderKey, int child)
{
    QTreeWidgetItem *folder = folderItem(folderKey);
    if (!folder)
        return;
    folder->setExpanded(true);
    // An index out of range still leaves the folder open, but selects nothing.
    if (child < 0 || child >= folder->childCount())
        return;
    m_tree->setCurrentItem(folder->child(child));
    emit m_tree->itemClicked(folder->child(child), 0);
}

// If an effect's parameter 0 has no choices and parameter 1 has "a|b|c", the keys end in "@1=0",
// "@1=1" and "@1=2". Both numbers are positions, so keys do not depend on the language, but
// reordering parameters or words changes what a stored key means.
QList<QPair<QString, QString>> EffectsLibrary::variantsOf(const QString &key) const
{
    const auto cached = m_variants.constFind(key);
    if (cached != m_variants.constEnd())
        return *cached;
    QList<QPair<QString, QString>> out;
    // The whole rest of the key is looked up, so a key that already names a variant finds no row
    // and has no variants.
    const E *row = key.startsWith(QLatin1String("effect:")) ? builtInRow(key.mid(7)) : nullptr;
    for (int p = 0; row && p < row->params.size(); ++p) {
        const char *choices = row->params.at(p).choices;
        const QStringList words = choices ? QString::fromUtf8(choices).split(QLatin1Char('|')) : QStringList();
        if (words.size() < 2)
            continue;
        for (int w = 0; w < words.size(); ++w)
            out.append({effectTitle(*row) + QStringLiteral(" · ")
                            + QCoreApplication::translate("editor::VideoEffects", words.at(w).toUtf8().constData()),
                        key + QStringLiteral("@%1=%2").arg(p).arg(w)});
        // Stops at the first parameter with two or more words; later ones are not combined with
        // it.
        break;
    }
    // Empty results are kept too, so a key without variants is looked up only once.
    m_variants.insert(key, out);
    return out;
}

// Replaces the cards but not m_folder, so currentFolder() still names the folder the variants were
// opened from.
void EffectsLibrary::showVariants(const QString &key)
{
    const QList<QPair<QString, QString>> variants = variantsOf(key);
    if (variants.isEmpty())
        return;
    m_variantsOf = key;
    m_list->clear();
    for (const auto &[title, variantKey] : variants) {
        auto *item = new QListWidgetItem(title, m_list);
        item->setData(kKey, variantKey);
        item->setIcon(QIcon(QPixmap::fromImage(drawCard(variantKey, title, m_list->iconSize()))));
    }
}

// The file lies beside the effects folder, not in it: for "/a/effects" it is
// "/a/library-favourites.json".
QString EffectsLibrary::favouritesFile() const
{
    const QString effects = myEffectsFolder(m_mine);
    return effects.isEmpty() ? QString() : QFileInfo(effects).absoluteDir().filePath(QLatin1String(kFavouritesFile));
}

void EffectsLibrary::loadFavourites()
{
    if (m_favouritesRead)
        return;
    // Set before the file is opened, so a missing or unreadable file is not tried again on later
    // calls.
    m_favouritesRead = true;
    QFile file(favouritesFile());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Text that is not a JSON array yields no stars. Empty strings, other types and repeats are
    // dropped, and the order is kept.
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).array())
        if (v.isString() && !v.toString().isEmpty() && !m_favourites.contains(v.toString()))
            m_favourites.append(v.toString());
}

QString EffectsLibrary::favouritesTitle() const
{
    return QStringLiteral("%1  (%2)").arg(tr(kFavourites)).arg(m_favourites.size());
}

bool EffectsLibrary::isFavourite(const QString &key) const
{
    return m_favourites.contains(key);
}

void EffectsLibrary::toggleFavourite(const QString &key)
{
    if (key.isEmpty())
        return;
    // The stored stars must be in memory first, since the whole list is written back below.
    loadFavourites();
    // removeOne() returns false when the key was not starred, and then it is added at the end.
    if (!m_favourites.removeOne(key))
        m_favourites.append(key);
    // No stars leave no file behind.
    const QString path = favouritesFile();
    if (!path.isEmpty() && m_favourites.isEmpty()) {
        QFile::remove(path);
    } else if (!path.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes to a temporary file and replaces the old one on commit(), so an
        // interrupted write keeps the previous list.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(QJsonArray::fromStringList(m_favourites)).toJson());
            file.commit();
        }
    }
    // The count in the title, the children and, if shown, the cards all come from m_favourites and
    // are renewed together.
    if (QTreeWidgetItem *item = folderItem(QStringLiteral("favourites")))
        item->setText(0, favouritesTitle());
    refillFolder(QStringLiteral("favourites"));
    if (m_folder == QLatin1String("favourites"))
        showFolder(m_folder);
}

void EffectsLibrary::showStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

QString EffectsLibrary::statusText() const
{
    return m_status->text();
}

// Files are taken one by one, and a failure does not stop the rest. Returns the names of the tools
// made, empty for a null library.
QStringList importVideoTools(EffectsLibrary *library, const QStringList &files)
{
    if (!library)
        return {};
    const VideoTools tools(myEffectsFolder(library->m_mine));
    QStringList made;
    QStringList errors;
    for (const QString &file : files) {
        QString why;
        const QString name = tools.add(file, &why);
        if (name.isEmpty())
            errors.append(why);
        else
            made.append(name);
    }
    // With nothing made, the shown folder stays as it is and only the status line changes.
    if (!made.isEmpty()) {
        library->refillFolder(QStringLiteral("vtools"));
        library->showFolder(QStringLiteral("vtools"));
    }
    // Errors take precedence: with two tools made and one file refused, the line gives only the
    // reason for the refusal, while the returned list holds both names.
    library->showStatus(
        !errors.isEmpty()
            ? errors.join(QLatin1Char('\n'))
            : QCoreApplication::translate("editor::EffectsLibrary",
                                          "New video tools under My video tools: %1. Drag one onto a clip.")
                  .arg(made.size()));
    return made;
}

} // namespace editor
