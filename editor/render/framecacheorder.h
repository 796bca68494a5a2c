#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace editor {

// Memory frame cache entry as eviction sees it: last-use stamp and key.
using EvictionEntry = QPair<qint64, QByteArray>;

// The fields of a clip that decide where it enters the frame signature.
struct ClipSignatureRecord
{
    int clipId = 0;
    int track = 0;
    qint64 start = 0;
    QByteArray signature;
};

// Least recently used first; equal stamps by key bytes.
void sortForEviction(QList<EvictionEntry> &entries);
// By track, then start frame, then clip identifier.
void sortClipRecords(QList<ClipSignatureRecord> &records);
// Oldest modification first.
void sortForTrim(QList<QFileInfo> &files);

} // namespace editor
