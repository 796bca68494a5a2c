#pragma once

// Reads of what comes from outside, each with an end: a peer that never stops
// sending, a process that never stops writing or a folder entry that is a link
// to /dev/zero or a FIFO must not grow the program without bound or block it.
// The limit is checked while the bytes arrive, not once they all came.
#include <QByteArray>
#include <QDir>
#include <QFileInfoList>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

class QFile;
class QIODevice;
class QNetworkReply;

// Aborts the reply once more than maxBytes wait unread in it or it announces
// a longer body, checked on each readyRead and downloadProgress. A reply read
// as it arrives (a stream) is held to what waits unread, so it may run long.
void capReply(QNetworkReply *reply, qint64 maxBytes);
// Whether capReply aborted the reply.
bool replyOverCap(const QNetworkReply *reply);

// A network access whose every reply is capped as capReply does.
class BoundedNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxReplyBytes = 32LL * 1024 * 1024;

    explicit BoundedNetworkAccess(QObject *parent = nullptr, qint64 maxBytes = kMaxReplyBytes);
    qint64 maxBytes() const { return m_maxBytes; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    const qint64 m_maxBytes;
};

// The JSON body of a finished reply, read only when it holds at most maxBytes
// (and was not cut off by capReply); an empty document otherwise.
QJsonDocument replyJson(QNetworkReply *reply, qint64 maxBytes = BoundedNetworkAccess::kMaxReplyBytes);

// Appends what the device has now to *into; false once more than maxBytes
// came in all (then at most maxBytes + 1 are kept and the rest is left unread).
bool readWithin(QIODevice *device, QByteArray *into, qint64 maxBytes);
// Appends what the device has now to *tail and keeps only its last maxBytes,
// reading in pieces, so an endless output holds no more than that at once.
void readTail(QIODevice *device, QByteArray *tail, qint64 maxBytes);

// Why a file of a folder others write into was not taken.
enum class FileRefusal {
    None,
    Missing,
    LinkOut,    // a link that leaves its folder, or a folder that is a link
    NotPlain,   // a FIFO, a device, a socket or a folder
    TooLarge,
    SecondName, // a hard link: the file has another name as well
    OverTotal,  // the files read with it already came to their total
    Unwritable,
};

// What tells one file from another and a changed file from the same one: a
// file whose stamp is what it was need not be read again, and two names with
// one device and inode are one file.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    qint64 links = 0;
    bool isValid() const { return size >= 0; }
    bool sameFile(const FileStamp &o) const { return device == o.device && inode == o.inode; }
    bool operator==(const FileStamp &o) const
    {
        return sameFile(o) && size == o.size && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};

// The bytes of a regular file (a link taken only when it lands on one) of at
// most maxBytes; false for a device, a FIFO, a folder or a larger file. The
// file is opened without blocking and checked once open, so a FIFO or device
// put in its place after a look is refused too.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes);
// The same for a file a folder scan found: a link is taken only when it lands
// on a regular file inside the folder the path names.
bool readFolderFile(const QString &path, qint64 maxBytes, QByteArray *bytes, FileRefusal *refusal = nullptr,
                    FileStamp *stamp = nullptr);
// The stamp of the file readFolderFile would read, looked at without reading
// it; invalid, with the refusal, for one it would refuse.
FileStamp folderFileStamp(const QString &path, qint64 maxBytes, FileRefusal *refusal = nullptr);
// Opens for reading what readFolderFile (inFolder) or readRegularFile would
// read, without reading it.
bool openFolderFile(QFile *file, const QString &path, bool inFolder, qint64 maxBytes, FileRefusal *refusal = nullptr,
                    FileStamp *stamp = nullptr);
// Puts bytes at path in a folder others write into: into a new file beside it
// that is then renamed over the name, so a link there is replaced itself and
// its target stays as it was. The folder is made when missing; one that is a
// link is refused.
bool replaceFolderFile(const QString &path, const QByteArray &bytes, FileRefusal *refusal = nullptr);
// Adds bytes to the end of a plain file of such a folder in one write, made
// when missing; a link, a FIFO, a device or a file with a second name is refused.
bool appendFolderFile(const QString &path, const QByteArray &bytes, FileRefusal *refusal = nullptr);
// Copies a file readFolderFile (inFolder) or readRegularFile would read to a
// new file at target, which is never replaced; at most maxBytes, and no more
// than the source held when opened.
bool copyFolderFile(const QString &source, const QString &target, bool inFolder, qint64 maxBytes,
                    FileRefusal *refusal = nullptr);
// Whether a folder scan may take the entry: a regular file, or a link to one
// inside the entry's own folder.
bool isFolderFile(const QFileInfo &entry);
// The entries of the folder a scan may take, as QDir::entryInfoList lists files.
QFileInfoList folderFiles(const QString &folder, const QStringList &nameFilters,
                          QDir::SortFlags sort = QDir::Name | QDir::IgnoreCase, QDir::Filters extra = {});
