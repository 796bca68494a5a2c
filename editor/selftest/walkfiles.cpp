#include "editor/selftest/walkfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace editor {

WalkFiles::WalkFiles(const QString &folder, const QStringList &names)
    : m_folder(folder)
{
    const QDir dir(folder);
    for (const QString &name : names) {
        // Only plain names: the run never reaches outside the folder through them.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
            || !QFileInfo(dir.filePath(name)).isFile())
            continue;
        if (!m_aside) {
            // Inside the folder itself, so that a move is a rename on the same disk.
            m_aside = std::make_unique<QTemporaryDir>(dir.filePath(QStringLiteral(".walk-aside-XXXXXX")));
            if (!m_aside->isValid()) {
                m_aside.reset();
                return;
            }
        }
        if (QFile::rename(dir.filePath(name), QDir(m_aside->path()).filePath(name)))
            m_kept.append(name);
    }
}

WalkFiles::~WalkFiles()
{
    restore();
}

void WalkFiles::restore()
{
    if (!m_aside)
        return;
    const QDir dir(m_folder);
    QStringList left;
    for (const QString &name : std::as_const(m_kept)) {
        const QString target = dir.filePath(name);
        QFile::remove(target);
        if (!QFile::rename(QDir(m_aside->path()).filePath(name), target))
            left.append(name);
    }
    // A file that could not go back stays in the hidden folder rather than being lost.
    if (!left.isEmpty())
        m_aside->setAutoRemove(false);
    m_aside.reset();
    m_kept = left;
}

} // namespace editor
