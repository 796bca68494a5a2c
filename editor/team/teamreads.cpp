/*
 * Decides which files of the team folder are accepted and reports a refusal once per path and
 * reason. look() judges a file by its stamp and charges it to the listing, while read() fetches
 * one outside a listing. Both end refusals in tell(), whose m_told map silences repeats.
 */
#include "editor/team/teamreads.h"

namespace editor {

bool TeamFolderReads::look(const QString &path, qint64 maxBytes, Listing &listing, FileStamp *stamp)
{
    FileRefusal why = FileRefusal::None;
    const FileStamp found = folderFileStamp(path, maxBytes, &why);
    if (!found.isValid()) {
        tell(path, why);
        return false;
    }
    // Device and inode identify the file itself, whatever path leads to it.
    const QPair<quint64, quint64> file(found.device, found.inode);
    if (listing.files.contains(file)) {
        tell(path, FileRefusal::SecondName);
        return false;
    }
    if (listing.taken + found.size > listing.total) {
        tell(path, FileRefusal::OverTotal);
        return false;
    }
    listing.files.insert(file);
    listing.taken += found.size;
    m_told.remove(path);
    *stamp = found;
    return true;
}

bool TeamFolderReads::read(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    FileRefusal why = FileRefusal::None;
    if (readFolderFile(path, maxBytes, bytes, &why)) {
        m_told.remove(path);
        return true;
    }
    tell(path, why);
    return false;
}

void TeamFolderReads::tell(const QString &path, FileRefusal why)
{
    // A missing file is forgotten, so a later refusal is told afresh.
    if (why == FileRefusal::None || why == FileRefusal::Missing) {
        m_told.remove(path);
        return;
    }
    const auto it = m_told.constFind(path);
    if (it != m_told.cend() && *it == why)
        return;
    m_told.insert(path, why);
    if (m_refused)
        m_refused(path, why);
}

} // namespace editor
