/*
 * Three sort orders, for evicting frames from memory, for feeding clips into a frame signature and
 * for trimming files on disk, each done in place.
 */
#include "editor/render/framecacheorder.h"

#include <QDateTime>

#include <algorithm>
#include <tuple>

namespace editor {

void sortForEviction(QList<EvictionEntry> &entries)
{
    // QByteArray's operator< compares bytes, the shorter first on a prefix.
    std::sort(entries.begin(), entries.end(), [](const EvictionEntry &a, const EvictionEntry &b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
}

void sortClipRecords(QList<ClipSignatureRecord> &records)
{
    std::sort(records.begin(), records.end(), [](const ClipSignatureRecord &a, const ClipSignatureRecord &b) {
        // The clip identifier breaks ties because std::sort is not stable; track 1, start 0, clip
        // 7 comes before track 1, start 50, clip 3.
        return std::tie(a.track, a.start, a.clipId) < std::tie(b.track, b.start, b.clipId);
    });
}

void sortForTrim(QList<QFileInfo> &files)
{
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
}

} // namespace editor
