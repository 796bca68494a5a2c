/*
 * Keeps summaries of the packs in one folder in memory and reads a file again only when its size
 * or time differs. Each listing goes through refresh(), which compares a stamp of the folder with
 * the last one and rebuilds the list on a difference. find() returns to the file for the whole
 * pack, while keep() and remove() change the folder and then clear the stamp. One mutex guards the
 * list, the cache and the revision.
 */
#include "editor/library/myeffects.h"
#include "editor/library/libraryfiles.h"

#include "common/effectpackcontainer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectPack", text);
}

// The pack in a file of My effects, its file noted.
bool readPackFile(const QString &path, EffectPack *pack)
{
    QFile file(path);
    if (file.size() > PackContainer::kMaxPackBytes || !file.open(QIODevice::ReadOnly)
        || !EffectPack::fromBytes(file.readAll(), pack))
        return false;
    pack->file = QFileInfo(path).absoluteFilePath();
    return true;
}

} // namespace

std::shared_ptr<MyEffects> MyEffects::at(const QString &folder)
{
    // Readers stay for the life of the process: a program uses one or two.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<MyEffects>> readers;
    // Cleaning the path lets "/data/fx/" and "/data/fx" share one reader; otherwise a pack kept
    // through one would not show at once in the other.
    const QString key = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    QMutexLocker lock(&mutex);
    std::shared_ptr<MyEffects> &reader = readers[key];
    if (!reader)
        reader = std::make_shared<MyEffects>(key);
    return reader;
}

MyEffects::MyEffects(const QString &folder)
    : m_folder(folder)
{
}

QString MyEffects::folder() const
{
    return m_folder;
}

int MyEffects::revision()
{
    // refresh() locks the same non-recursive mutex, so it must return before the lock below is
    // taken.
    refresh();
    QMutexLocker lock(&m_mutex);
    return m_revision;
}

QList<EffectPack> MyEffects::installed()
{
    refresh();
    QMutexLocker lock(&m_mutex);
    return m_packs;
}

void MyEffects::forget()
{
    QMutexLocker lock(&m_mutex);
    // A null stamp tells refresh() to look again. The cached entries stay, so unchanged files are
    // not parsed a second time.
    m_stamp.clear();
}

void MyEffects::remove(const QString &id)
{
    if (id.isEmpty() || m_folder.isEmpty() || id.startsWith(QLatin1String("jorv:")))
        return;
    // The loop walks a copy, with no lock held, and does not stop at the first match: every listed
    // file with this id is deleted.
    for (const EffectPack &p : installed()) {
        if (p.id != id)
            continue;
        const QString path = pathInside(m_folder, QFileInfo(p.file).fileName());
        if (!path.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(p.file).absoluteFilePath())
            QFile::remove(path);
    }
    forget();
}

std::optional<EffectPack> MyEffects::find(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    for (const EffectPack &p : EffectPack::listBuiltIn()) {
        if (p.id == id)
            return p;
    }
    // The list holds summaries only, so the file is read again; if that fails, the next pack with
    // the same id is tried.
    for (const EffectPack &p : installed()) {
        if (p.id != id)
            continue;
        EffectPack whole;
        if (readPackFile(p.file, &whole))
            return whole;
    }
    return std::nullopt;
}

bool MyEffects::keep(const QString &id, const QString &path, const QByteArray &bytes, QString *why)
{
    if (m_folder.isEmpty())
        return true;
    if (!QDir().mkpath(m_folder)) {
        if (why)
            *why = tr("My effects could not be made: %1").arg(m_folder);
        return false;
    }
    const QString kept = pathInside(m_folder, EffectPack::fileNameFor(id, m_folder));
    if (kept.isEmpty()) {
        if (why)
            *why = tr("The effect pack could not be kept in My effects.");
        return false;
    }
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(kept).canonicalFilePath())
        return true;
    if (!saveFileAtomically(kept, bytes, why))
        return false;
    forget();
    return true;
}

void MyEffects::refresh()
{
    QMutexLocker lock(&m_mutex);
    if (m_folder.isEmpty()) {
        m_packs.clear();
        return;
    }
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QByteArray stamp;
    for (const QFileInfo &f : files) {
        if (!f.fileName().endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive))
            continue;
        stamp += f.fileName().toUtf8() + '\0' + QByteArray::number(f.size()) + '\0'
                 + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    if (!m_stamp.isNull() && stamp == m_stamp)
        return;
    // Null is kept for "not read yet", so a folder without packs must store a non-null stamp, or
    // each look would raise the revision.
    m_stamp = stamp.isNull() ? QByteArray("") : stamp;
    ++m_revision;
    QHash<QString, Entry> cache;
    m_packs.clear();
    for (const QFileInfo &f : files) {
        if (!f.fileName().endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive) || f.isSymLink())
            continue;
        const qint64 modified = f.lastModified().toMSecsSinceEpoch();
        Entry e = m_cache.value(f.fileName());
        // The default size of -1 matches no file, so a new one is read. An unreadable file is
        // remembered without a pack and not retried until its size or time changes.
        if (e.size != f.size() || e.modified != modified) {
            e = Entry{f.size(), modified, std::nullopt};
            EffectPack pack;
            if (readPackFile(f.absoluteFilePath(), &pack))
                e.pack = pack.summary();
        }
        cache.insert(f.fileName(), e);
        if (e.pack)
            m_packs.append(*e.pack);
    }
    m_cache = cache;
}

} // namespace editor
