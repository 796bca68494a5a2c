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

// The bytes of a regular file (a link taken only when it lands on one) of at
// most maxBytes; false for a device, a FIFO, a folder or a larger file. The
// file is opened without blocking and checked once open, so a FIFO or device
// put in its place after a look is refused too.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes);
// The same for a file a folder scan found: a link is taken only when it lands
// on a regular file inside the folder the path names.
bool readFolderFile(const QString &path, qint64 maxBytes, QByteArray *bytes);
// Whether a folder scan may take the entry: a regular file, or a link to one
// inside the entry's own folder.
bool isFolderFile(const QFileInfo &entry);
// The entries of the folder a scan may take, as QDir::entryInfoList lists files.
QFileInfoList folderFiles(const QString &folder, const QStringList &nameFilters,
                          QDir::SortFlags sort = QDir::Name | QDir::IgnoreCase, QDir::Filters extra = {});
