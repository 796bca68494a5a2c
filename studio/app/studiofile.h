#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

// The container of a studio file: a plain ZIP archive with stored (not
// compressed) entries, which any archive tool can open. Only what a studio
// file needs: no compression, no ZIP64, entries below 4 GiB.
class StudioFile
{
public:
    struct Item
    {
        QString name;
        qint64 dataOffset = 0;
        qint64 size = 0;
        quint32 crc = 0;
    };

    static constexpr qint64 kMaxEntrySize = 0xFFFFFFFELL;
    static constexpr int kMaxEntries = 20000;

    // Writes the archive at path through a save file; entries are
    // (name in the archive, file to read).
    static bool write(const QString &path, const QList<QPair<QString, QString>> &entries, QString *error);

    // Reads the directory; false when the device does not hold a well-formed
    // archive of stored entries.
    static bool list(QIODevice *device, QList<Item> *items);

    // Copies one entry to a new file, checking its size and checksum.
    static bool extract(QIODevice *device, const Item &item, const QString &target);

    static quint32 crc32(quint32 crc, const char *data, qint64 size);
};
