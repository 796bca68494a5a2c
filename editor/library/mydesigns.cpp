#include "editor/library/mydesigns.h"

#include "common/effectpackcontainer.h"
#include "editor/library/libraryfiles.h"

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
    return QCoreApplication::translate("editor::TextDesign", text);
}

bool isDesignFile(const QFileInfo &f)
{
    return f.fileName().endsWith(QLatin1String(TextDesign::kFileSuffix), Qt::CaseInsensitive);
}

} // namespace

MyDesigns::MyDesigns(const QString &folder)
    : m_folder(folder.isEmpty() ? QString() : QDir::cleanPath(folder))
{
}

QList<TextDesign> MyDesigns::designs()
{
    refresh();
    QMutexLocker lock(&m_mutex);
    return m_designs;
}

int MyDesigns::revision()
{
    refresh();
    QMutexLocker lock(&m_mutex);
    return m_revision;
}

std::optional<TextDesign> MyDesigns::find(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    if (id.startsWith(QLatin1String(TextDesign::kBuiltInPrefix))) {
        for (const TextDesign &d : TextDesign::builtIns()) {
            if (d.id == id)
                return d;
        }
        return std::nullopt;
    }
    for (const TextDesign &d : designs()) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

bool MyDesigns::importFile(const QString &path, QString *why)
{
    const QFileInfo info(path);
    QFile f(path);
    if (!info.isFile() || info.isSymLink() || info.size() > PackContainer::kMaxPackBytes
        || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("The text design could not be read: %1").arg(info.fileName());
        return false;
    }
    QString base = safeFileName(info.completeBaseName());
    if (base.isEmpty())
        base = QStringLiteral("design");
    return keep(base + QLatin1String(TextDesign::kFileSuffix), f.readAll(), false, why);
}

bool MyDesigns::saveToMyDesigns(const TextDesign &design, const QString &path, QString *why)
{
    TextDesign written = design;
    written.id.clear();
    const QByteArray bytes = TextDesign::toBytes(written);
    if (!saveFileAtomically(path, bytes, why))
        return false;
    QString base = safeFileName(QFileInfo(path).completeBaseName());
    if (base.isEmpty())
        base = QStringLiteral("design");
    const QString name = base + QLatin1String(TextDesign::kFileSuffix);
    // Saving into the folder itself needs no second copy.
    if (!m_folder.isEmpty()
        && QFileInfo(path).absoluteFilePath() == QFileInfo(m_folder + QLatin1Char('/') + name).absoluteFilePath()) {
        QMutexLocker lock(&m_mutex);
        m_stamp.clear();
        return true;
    }
    return keep(name, bytes, true, why);
}

bool MyDesigns::keep(const QString &fileName, const QByteArray &bytes, bool replace, QString *why)
{
    if (m_folder.isEmpty())
        return true;
    if (!QDir().mkpath(m_folder)) {
        if (why)
            *why = tr("My designs could not be made: %1").arg(m_folder);
        return false;
    }
    QString name = fileName;
    const QString stem = name.chopped(int(qstrlen(TextDesign::kFileSuffix)));
    for (int n = 2; !replace; ++n) {
        QFile there(m_folder + QLatin1Char('/') + name);
        if (!there.exists())
            break;
        if (there.open(QIODevice::ReadOnly) && there.readAll() == bytes)
            return true;
        name = stem + QStringLiteral(" %1").arg(n) + QLatin1String(TextDesign::kFileSuffix);
    }
    const QString target = pathInside(m_folder, name);
    if (target.isEmpty() || QFileInfo(target).isSymLink()) {
        if (why)
            *why = tr("The text design could not be kept in My designs.");
        return false;
    }
    if (!saveFileAtomically(target, bytes, why))
        return false;
    QMutexLocker lock(&m_mutex);
    m_stamp.clear();
    return true;
}

void MyDesigns::refresh()
{
    QMutexLocker lock(&m_mutex);
    if (m_folder.isEmpty())
        return;
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QByteArray stamp("");
    for (const QFileInfo &f : files) {
        if (isDesignFile(f))
            stamp += f.fileName().toUtf8() + '\0' + QByteArray::number(f.size()) + '\0'
                     + QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    if (!m_stamp.isNull() && stamp == m_stamp)
        return;
    const bool first = m_stamp.isNull();
    m_stamp = stamp;
    QHash<QString, Entry> cache;
    QList<TextDesign> found;
    for (const QFileInfo &f : files) {
        if (!isDesignFile(f) || f.isSymLink())
            continue;
        const qint64 modified = f.lastModified().toMSecsSinceEpoch();
        Entry e = m_cache.value(f.fileName());
        if (e.size != f.size() || e.modified != modified) {
            e = Entry{f.size(), modified, std::nullopt};
            TextDesign d;
            if (TextDesign::load(f.absoluteFilePath(), &d, nullptr)) {
                d.id = QLatin1String(kIdPrefix) + f.fileName();
                e.design = d;
            }
        }
        cache.insert(f.fileName(), e);
        if (e.design)
            found.append(*e.design);
    }
    m_cache = cache;
    // Only a real change raises the revision, so lists are not rebuilt for nothing.
    if (first || found != m_designs)
        ++m_revision;
    m_designs = found;
}

} // namespace editor
