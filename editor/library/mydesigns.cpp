/*
 * Keeps imported text designs as files in one folder and serves them as a sorted list, read once
 * and cached in m_kept. A change made through importFile or remove drops the cache and raises the
 * revision, by which callers can tell that their list is out of date. The static TextDesign
 * functions at the end pass their calls to one store for the whole process, which setDataFolder
 * replaces.
 */
#include "editor/library/mydesigns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

namespace editor {

namespace {

constexpr int kMaxStemLength = 60;

QString tr(const char *text)
{
    // Stands in for a class's tr, so the texts are looked up in the TextDesign context.
    return QCoreApplication::translate("editor::TextDesign", text);
}

QString cannotKeep()
{
    return tr("My designs could not be kept: the data folder cannot be written.");
}

QString stemFor(const QString &name)
{
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    QString out = name;
    for (QChar &ch : out) {
        // "A/B: x" becomes "A_B_ x"; control characters are replaced as well.
        if (kRefused.contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    }
    out = out.trimmed().left(kMaxStemLength);
    return out.isEmpty() ? QStringLiteral("design") : out;
}

} // namespace

MyDesigns::MyDesigns(const QString &folder)
    : m_folder(folder)
{
}

QStringList MyDesigns::designFiles() const
{
    // QDir takes an empty path as the current directory, whose files must not be listed.
    if (m_folder.isEmpty())
        return {};
    QStringList out;
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files) {
        if (f.fileName().endsWith(QLatin1String(TextDesign::kFileSuffix), Qt::CaseInsensitive) && !f.isSymLink())
            out.append(f.absoluteFilePath());
    }
    return out;
}

QList<TextDesign> MyDesigns::designs()
{
    // An empty list counts as cached too. Files changed by other means do not show until the cache
    // is dropped.
    if (m_kept)
        return *m_kept;
    QList<TextDesign> list;
    for (const QString &path : designFiles()) {
        TextDesign d;
        if (!TextDesign::load(path, &d, nullptr))
            continue;
        // The id is taken from the file name, not from the contents, because remove builds the
        // path back from it.
        d.id = QFileInfo(path).completeBaseName();
        list.append(d);
    }
    std::stable_sort(list.begin(), list.end(), [](const TextDesign &a, const TextDesign &b) {
        // Folded first, so "apple" comes before "Banana" under the C locale too.
        const int folded = QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded());
        // "Apple" and "apple" are equal when folded, so the plain names decide. Designs with the
        // same name keep the file name order.
        return folded != 0 ? folded < 0 : QString::localeAwareCompare(a.name, b.name) < 0;
    });
    m_kept = list;
    return list;
}

std::optional<TextDesign> MyDesigns::find(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    // The prefix picks the pool, so looking up a built-in design does not read the folder.
    const QList<TextDesign> pool =
        id.startsWith(QLatin1String(TextDesign::kBuiltInPrefix)) ? TextDesign::builtIns() : designs();
    for (const TextDesign &d : pool) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

bool MyDesigns::importFile(const QString &path, QString *id, QString *name, QString *why)
{
    QFile source(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || source.size() > TextDesign::kMaxFileBytes
        || !source.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    // At most the largest design is read, whatever the file grew to meanwhile.
    const QByteArray bytes = source.read(TextDesign::kMaxFileBytes + 1);
    // One byte more than allowed was asked for, so a file that is too long shows here instead of
    // being cut unnoticed.
    if (bytes.size() > TextDesign::kMaxFileBytes) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    TextDesign d;
    if (!TextDesign::open(bytes, &d, why))
        return false;
    // Set before anything is kept, so the caller has the name even if storing fails.
    if (name)
        *name = d.name;
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        if (why)
            *why = cannotKeep();
        return false;
    }
    for (const QString &there : designFiles()) {
        QFile f(there);
        // The same bytes are not stored twice: the id of the existing file is returned and the
        // revision stays, as nothing changed. Comparing sizes first avoids reading files that
        // cannot match.
        if (f.size() == bytes.size() && f.open(QIODevice::ReadOnly) && f.readAll() == bytes) {
            if (id)
                *id = QFileInfo(there).completeBaseName();
            return true;
        }
    }
    // The random part keeps different designs of the same name apart. A stem has at most 60 + 1 +
    // 8 = 69 characters.
    const QString stem = stemFor(d.name) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QSaveFile target(m_folder + QLatin1Char('/') + stem + QLatin1String(TextDesign::kFileSuffix));
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        if (why)
            *why = cannotKeep();
        return false;
    }
    if (id)
        *id = stem;
    // Done after the commit, so the next designs() call reads the new file as well.
    m_kept.reset();
    ++m_revision;
    return true;
}

bool MyDesigns::saveToMyDesigns(const TextDesign &design, const QString &path, QString *why)
{
    // The design is written to the given path first and imported from there. If the import fails,
    // that file remains.
    return TextDesign::write(design, path, why) && importFile(path, nullptr, nullptr, why);
}

void MyDesigns::remove(const QString &id)
{
    // Built-in designs have no file here, and an id with a separator could name a file outside the
    // folder.
    if (id.isEmpty() || id.startsWith(QLatin1String(TextDesign::kBuiltInPrefix)) || id.contains(QLatin1Char('/'))
        || id.contains(QLatin1Char('\\')) || m_folder.isEmpty())
        return;
    QFile::remove(m_folder + QLatin1Char('/') + id + QLatin1String(TextDesign::kFileSuffix));
    m_kept.reset();
    ++m_revision;
}

namespace {

// The store of this run and the revision its earlier stores reached, each
// change of the folder counting one more: the revision only ever grows.
struct MyDesignsState
{
    // Until setDataFolder is called the store has no folder: it lists nothing and keeps no
    // imports.
    std::shared_ptr<MyDesigns> store = std::make_shared<MyDesigns>(QString());
    int before = 0;
};

MyDesignsState &state()
{
    static MyDesignsState s;
    return s;
}

} // namespace

void TextDesign::setDataFolder(const QString &folder)
{
    // Must run before the store is replaced, whose count would be lost. With before at 0 and a
    // store at 3, before becomes 4 and the new store starts at 0, so the total goes from 3 to 4.
    state().before += state().store->revision() + 1;
    state().store = std::make_shared<MyDesigns>(folder);
}

QString TextDesign::myDesignsFolder()
{
    return state().store->folder();
}

std::shared_ptr<MyDesigns> TextDesign::myDesignsStore()
{
    // A caller holding this pointer keeps the old store alive after setDataFolder, but no longer
    // sees the current one.
    return state().store;
}

QList<TextDesign> TextDesign::myDesigns()
{
    return state().store->designs();
}

int TextDesign::myDesignsRevision()
{
    return state().before + state().store->revision();
}

bool TextDesign::importFile(const QString &path, QString *id, QString *name, QString *why)
{
    return state().store->importFile(path, id, name, why);
}

bool TextDesign::saveToMyDesigns(const TextDesign &design, const QString &path, QString *why)
{
    return state().store->saveToMyDesigns(design, path, why);
}

void TextDesign::remove(const QString &id)
{
    state().store->remove(id);
}

std::optional<TextDesign> TextDesign::find(const QString &id)
{
    return state().store->find(id);
}

} // namespace editor
