#include "common/boundedread.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace {

const char kOverCap[] = "jorvOverCap";
// Room above a reply's cap, so that the check on arrival still sees it go over.
constexpr qint64 kReadSlackBytes = 256 * 1024;

bool inside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// The path to open, or empty: the entry resolved, and for a folder entry
// held inside the folder it was found in.
QString resolved(const QString &path, bool inFolder)
{
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        return {};
    if (inFolder && info.isSymLink() && !inside(target, QFileInfo(info.absolutePath()).canonicalFilePath()))
        return {};
    return target;
}

bool readResolved(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    bytes->clear();
    if (path.isEmpty())
        return false;
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
#else
    if (!QFileInfo(path).isFile())
        return false;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
#endif
    *bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes->size() > maxBytes) {
        bytes->clear();
        return false;
    }
    return true;
}

} // namespace

void capReply(QNetworkReply *reply, qint64 maxBytes)
{
    // The network thread stops taking more than this in: without it, what it
    // has taken waits in the queue to the reply's thread, unchecked, while
    // that thread is busy.
    reply->setReadBufferSize(maxBytes + kReadSlackBytes);
    const QPointer<QNetworkReply> guarded(reply);
    auto check = [guarded, maxBytes](qint64 announced) {
        QNetworkReply *r = guarded.data();
        if (!r || r->property(kOverCap).toBool() || (r->bytesAvailable() <= maxBytes && announced <= maxBytes))
            return;
        r->setProperty(kOverCap, true);
        r->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [check] { check(-1); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [check](qint64, qint64 total) { check(total); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guarded, check] {
        if (guarded) {
            bool ok = false;
            const qint64 length = guarded->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            check(ok ? length : -1);
        }
    });
}

bool replyOverCap(const QNetworkReply *reply)
{
    return reply && reply->property(kOverCap).toBool();
}

BoundedNetworkAccess::BoundedNetworkAccess(QObject *parent, qint64 maxBytes)
    : QNetworkAccessManager(parent),
      m_maxBytes(maxBytes)
{
}

QNetworkReply *BoundedNetworkAccess::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    capReply(reply, m_maxBytes);
    return reply;
}

bool readWithin(QIODevice *device, QByteArray *into, qint64 maxBytes)
{
    const qint64 room = maxBytes + 1 - into->size();
    if (room > 0)
        into->append(device->read(room));
    return into->size() <= maxBytes;
}

void readTail(QIODevice *device, QByteArray *tail, qint64 maxBytes)
{
    const qint64 piece = std::max<qint64>(maxBytes, 1);
    for (;;) {
        const QByteArray got = device->read(piece);
        if (got.isEmpty())
            break;
        tail->append(got);
        if (tail->size() > maxBytes)
            tail->remove(0, tail->size() - maxBytes);
    }
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    return readResolved(resolved(path, false), maxBytes, bytes);
}

bool readFolderFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    return readResolved(resolved(path, true), maxBytes, bytes);
}

bool isFolderFile(const QFileInfo &entry)
{
    const QString target = resolved(entry.absoluteFilePath(), true);
    return !target.isEmpty() && QFileInfo(target).isFile();
}

QFileInfoList folderFiles(const QString &folder, const QStringList &nameFilters, QDir::SortFlags sort,
                          QDir::Filters extra)
{
    QFileInfoList files = QDir(folder).entryInfoList(nameFilters, QDir::Files | extra, sort);
    files.erase(std::remove_if(files.begin(), files.end(), [](const QFileInfo &f) { return !isFolderFile(f); }),
                files.end());
    return files;
}

QJsonDocument replyJson(QNetworkReply *reply, qint64 maxBytes)
{
    if (!reply || replyOverCap(reply) || reply->bytesAvailable() > maxBytes)
        return {};
    return QJsonDocument::fromJson(reply->read(maxBytes));
}
