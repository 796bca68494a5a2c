/*
 * Opens, reads, copies and writes files, and caps network replies, under byte limits, reporting
 * why a file was turned down. File reads pass through resolved, which settles links, and
 * openFolderFile, which checks the opened file; readOpened and copyFolderFile then take bytes from
 * that same open handle. On Unix, replacing and appending go through putInFolder, which holds the
 * folder open while a callback works on names relative to it. Replies take a separate path:
 * capReply connects checks that mark and abort a reply, and replyJson consults that mark before
 * parsing.
 */
#include "common/boundedread.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace {

// Dynamic property that capReply sets on a reply it aborts and replyOverCap reads back, so the
// mark lives exactly as long as the reply.
const char kOverCap[] = "jorvOverCap";
// Room above a reply's cap, so that the check on arrival still sees it go over.
constexpr qint64 kReadSlackBytes = 256 * 1024;

// The added slash ends the match at a folder boundary: with folder /a/b, the path /a/b/c is inside
// and /a/bc is not. This compares text only, so both arguments must already be canonical. An empty
// folder, as from one that could not be resolved, holds nothing.
bool inside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// The path to open, or empty: the entry resolved, and for a folder entry
// held inside the folder it was found in.
QString resolved(const QString &path, bool inFolder, FileRefusal *refusal)
{
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    // The canonical path is empty when the path leads to nothing, so an entry that is still a link
    // at this point dangles and is reported as LinkOut rather than Missing.
    if (target.isEmpty()) {
        *refusal = info.isSymLink() ? FileRefusal::LinkOut : FileRefusal::Missing;
        return {};
    }
    // The folder is made canonical like the target; otherwise a folder that is itself reached
    // through a link would make every link in it look as if it led outside. A target in a
    // subfolder still counts as inside.
    if (inFolder && info.isSymLink() && !inside(target, QFileInfo(info.absolutePath()).canonicalFilePath())) {
        *refusal = FileRefusal::LinkOut;
        return {};
    }
    return target;
}

bool readOpened(const QString &path, bool inFolder, qint64 maxBytes, QByteArray *bytes, FileRefusal *refusal,
                FileStamp *stamp)
{
    // Emptied before the open, so a refused file leaves no bytes of an earlier read with the
    // caller.
    bytes->clear();
    QFile file;
    if (!openFolderFile(&file, path, inFolder, maxBytes, refusal, stamp))
        return false;
    *bytes = file.read(maxBytes + 1);
    // The read asks for one byte beyond the cap because the file may have grown since
    // openFolderFile checked its size. With a cap of 100, getting 101 bytes shows the overrun, and
    // the buffer is emptied rather than handed over cut short.
    if (file.error() != QFileDevice::NoError || bytes->size() > maxBytes) {
        bytes->clear();
        if (refusal)
            *refusal = FileRefusal::TooLarge;
        return false;
    }
    return true;
}

#ifdef Q_OS_UNIX
// Seconds and nanoseconds are joined into one number, so two changes within the same second still
// give different stamps where the file system records them. The link count is carried along but
// takes no part in FileStamp's comparison.
FileStamp stampOf(const struct stat &st)
{
    FileStamp s;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    s.links = qint64(st.st_nlink);
    return s;
}

// The folder of path opened as a folder of its own, never through a link
// (made first when missing), and the file's name in it; -1 with the refusal otherwise.
int openOwnFolder(const QString &path, QByteArray *name, FileRefusal *refusal)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // The result of mkpath is not needed: if the folder still does not exist, the open below fails
    // and gives the refusal.
    if (!QFileInfo(folder).isSymLink())
        QDir().mkpath(folder);
    *name = QFile::encodeName(info.fileName());
    // The descriptor pins this very folder, so later calls relative to it stay there even if the
    // path is renamed or replaced meanwhile. The caller owns it and must close it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    *refusal = fd >= 0                               ? FileRefusal::None
        : errno == ELOOP || errno == ENOTDIR ? FileRefusal::LinkOut
                                             : FileRefusal::Unwritable;
    return fd;
}

// put(folder, name, why) on the folder of path, opened as openOwnFolder opens it.
template <class Put>
bool putInFolder(const QString &path, FileRefusal *refusal, Put put)
{
    FileRefusal unused = FileRefusal::None;
    FileRefusal &why = refusal ? *refusal : unused;
    QByteArray name;
    const int folder = openOwnFolder(path, &name, &why);
    if (folder < 0)
        return false;
    // The callback starts with why at None, as openOwnFolder leaves it on success, and has to set
    // it itself when it fails.
    const bool done = put(folder, name, why);
    ::close(folder);
    return done;
}

// One write may take only part of the bytes: if 4 of 10 go through, the next round starts at
// offset 4 with 6 left. A call interrupted by a signal is repeated. After a false return some
// bytes may already be in the file.
bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
#endif

} // namespace

void capReply(QNetworkReply *reply, qint64 maxBytes)
{
    // The network thread stops taking more than this in: without it, what it
    // has taken waits in the queue to the reply's thread, unchecked, while
    // that thread is busy.
    reply->setReadBufferSize(maxBytes + kReadSlackBytes);
    const QPointer<QNetworkReply> guarded(reply);
    // An announced length of -1 means unknown and passes the length test, leaving only the unread
    // bytes to decide. The property test makes later signals of an aborted reply do nothing.
    auto check = [guarded, maxBytes](qint64 announced) {
        QNetworkReply *r = guarded.data();
        if (!r || r->property(kOverCap).toBool() || (r->bytesAvailable() <= maxBytes && announced <= maxBytes))
            return;
        // Marked before the abort, because abort can run the handlers of finished at once and
        // those must already see replyOverCap return true.
        r->setProperty(kOverCap, true);
        r->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [check] { check(-1); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [check](qint64, qint64 total) { check(total); });
    // Looks at the announced length as soon as the headers are in, so an oversized body can be
    // refused before it arrives. A missing or unreadable length becomes -1.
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

// The manager's get, post and similar calls all create their replies through this virtual, so
// capping here covers them without any work by the caller.
QNetworkReply *BoundedNetworkAccess::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    capReply(reply, m_maxBytes);
    return reply;
}

bool readWithin(QIODevice *device, QByteArray *into, qint64 maxBytes)
{
    // One byte more than the cap is let in to tell full from over: with a cap of 10 and 8 bytes
    // held, up to 3 are read, and 11 gives false. Further calls then have no room and read
    // nothing.
    const qint64 room = maxBytes + 1 - into->size();
    if (room > 0)
        into->append(device->read(room));
    return into->size() <= maxBytes;
}

void readTail(QIODevice *device, QByteArray *tail, qint64 maxBytes)
{
    // At least 1, so that a cap of 0 still drains the device, dropping what it reads.
    const qint64 piece = std::max<qint64>(maxBytes, 1);
    for (;;) {
        const QByteArray got = device->read(piece);
        if (got.isEmpty())
            break;
        tail->append(got);
        // Cuts from the front: with a cap of 4, "abcd" followed by "ef" becomes "cdef".
        if (tail->size() > maxBytes)
            tail->remove(0, tail->size() - maxBytes);
    }
}

bool openFolderFile(QFile *file, const QString &path, bool inFolder, qint64 maxBytes, FileRefusal *refusal,
                    FileStamp *stamp)
{
    FileRefusal unused = FileRefusal::None;
    FileRefusal &why = refusal ? *refusal : unused;
    why = FileRefusal::None;
    const QString target = resolved(path, inFolder, &why);
    if (target.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOFOLLOW catches a link
    // put at the resolved name since it was looked up. The checks below ask the descriptor, not
    // the path, so they describe the file that will be read.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? FileRefusal::Missing : errno == ELOOP ? FileRefusal::LinkOut : FileRefusal::NotPlain;
        return false;
    }
    // Zeroed so that a failed fstat leaves a mode that is not a regular file, and the refusal
    // becomes NotPlain.
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        why = S_ISREG(st.st_mode) ? FileRefusal::TooLarge : FileRefusal::NotPlain;
        ::close(fd);
        return false;
    }
    if (stamp)
        *stamp = stampOf(st);
    // From here the QFile owns the descriptor and closes it; only when this open fails must it be
    // closed by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = FileRefusal::NotPlain;
        return false;
    }
#else
    const QFileInfo info(target);
    if (!info.isFile() || info.size() > maxBytes) {
        why = info.isFile() ? FileRefusal::TooLarge : FileRefusal::NotPlain;
        return false;
    }
    file->setFileName(target);
    if (!file->open(QIODevice::ReadOnly) || file->isSequential()) {
        why = FileRefusal::NotPlain;
        return false;
    }
    if (stamp) {
        stamp->size = info.size();
        stamp->modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
    }
#endif
    return true;
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    return readOpened(path, false, maxBytes, bytes, nullptr, nullptr);
}

bool readFolderFile(const QString &path, qint64 maxBytes, QByteArray *bytes, FileRefusal *refusal, FileStamp *stamp)
{
    return readOpened(path, true, maxBytes, bytes, refusal, stamp);
}

FileStamp folderFileStamp(const QString &path, qint64 maxBytes, FileRefusal *refusal)
{
    QFile file;
    FileStamp stamp;
    // Nothing is read, and the local QFile closes the file on return. A refused file gives a
    // default stamp, whose size of -1 makes it invalid.
    return openFolderFile(&file, path, true, maxBytes, refusal, &stamp) ? stamp : FileStamp();
}

bool replaceFolderFile(const QString &path, const QByteArray &bytes, FileRefusal *refusal)
{
#ifdef Q_OS_UNIX
    return putInFolder(path, refusal, [&bytes](int folder, const QByteArray &name, FileRefusal &why) {
        // The temporary file lies in the same folder, so the rename stays within one file system.
        // With O_EXCL, a name already taken makes the open fail instead of writing into that file.
        const QByteArray temp =
            '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".new";
        const int fd = ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Synced before the rename, so the final name is not switched to contents that have yet to
        // reach the disk.
        bool done = fd >= 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
        // close stands first in the expression so that the descriptor is closed even after a
        // failed write, and an error from close itself also stops the rename.
        if (fd >= 0)
            done = ::close(fd) == 0 && done;
        // The rename replaces the name itself: a link there goes, its target stays.
        done = done && ::renameat(folder, temp.constData(), folder, name.constData()) == 0;
        if (!done) {
            ::unlinkat(folder, temp.constData(), 0);
            why = FileRefusal::Unwritable;
        }
        return done;
    });
#else
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // commit is reached only once the whole buffer was accepted; before that the file at path is
    // untouched.
    const bool done = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (refusal)
        *refusal = done ? FileRefusal::None : FileRefusal::Unwritable;
    return done;
#endif
}

bool appendFolderFile(const QString &path, const QByteArray &bytes, FileRefusal *refusal)
{
#ifdef Q_OS_UNIX
    return putInFolder(path, refusal, [&bytes](int folder, const QByteArray &name, FileRefusal &why) {
        // O_APPEND puts each write at the current end even when another process appends too.
        // O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of waiting; one with a
        // reader opens and is refused by the fstat check.
        const int fd = ::openat(folder, name.constData(),
                                O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            why = errno == ELOOP ? FileRefusal::LinkOut : errno == ENXIO ? FileRefusal::NotPlain : FileRefusal::Unwritable;
            return false;
        }
        struct stat st = {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            why = FileRefusal::NotPlain;
        else if (st.st_nlink > 1)
            why = FileRefusal::SecondName;
        else if (!writeAll(fd, bytes))
            why = FileRefusal::Unwritable;
        ::close(fd);
        // Each failing branch sets why, so None here means that the bytes were written.
        return why == FileRefusal::None;
    });
#else
    QFile file(path);
    const bool done = (QFileInfo(path).isFile() || !QFileInfo::exists(path))
        && file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
        && file.write(bytes) == bytes.size();
    if (refusal)
        *refusal = done ? FileRefusal::None : FileRefusal::Unwritable;
    return done;
#endif
}

bool copyFolderFile(const QString &source, const QString &target, bool inFolder, qint64 maxBytes,
                    FileRefusal *refusal)
{
    FileRefusal unused = FileRefusal::None;
    FileRefusal &why = refusal ? *refusal : unused;
    QFile from;
    if (!openFolderFile(&from, source, inFolder, maxBytes, &why))
        return false;
    QFile to(target);
    // A file already there, or a link put there, stays as it is.
    if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        why = FileRefusal::Unwritable;
        return false;
    }
    constexpr qint64 kPiece = 1 << 20;
    // Fixed when the source is opened, so bytes added to it later are not copied. If it shrinks
    // instead, a read comes back empty before left reaches 0 and the partial target is removed.
    qint64 left = from.size();
    while (left > 0) {
        const QByteArray piece = from.read(std::min(kPiece, left));
        if (piece.isEmpty() || to.write(piece) != piece.size()) {
            to.remove();
            why = FileRefusal::Unwritable;
            return false;
        }
        left -= piece.size();
    }
    return true;
}

bool isFolderFile(const QFileInfo &entry)
{
    FileRefusal unused = FileRefusal::None;
    // The absolute path keeps the entry's own name, which lets resolved see that it is a link. The
    // answer holds only for this moment; a later read goes through openFolderFile and is checked
    // again.
    const QString target = resolved(entry.absoluteFilePath(), true, &unused);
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
    // A body that is no valid JSON also gives an empty document, so callers cannot tell it from a
    // missing or oversized reply by the result.
    if (!reply || replyOverCap(reply) || reply->bytesAvailable() > maxBytes)
        return {};
    return QJsonDocument::fromJson(reply->read(maxBytes));
}
