/*
 * Keeps a list of clip folders, finds the video files in them and measures each file's length and
 * still picture in the background. rescan() fills the file list and asks for a probe of each file;
 * a pool thread does the measuring and posts the result back to takeResult(). The workers do not
 * touch the shared records or the pending count themselves, so neither needs a lock. Folders and
 * measurements are kept in the settings, the pictures as files in a folder. When the last pending
 * result arrives, the measurements are saved and probesDone is emitted.
 */
#include "studio/playout/cliplibrary.h"

#include "common/boundedread.h"

#include "studio/model/settingsstore.h"
#include "studio/model/studiocontext.h"
#include "studio/playout/mediafilecheck.h"
#include "studio/playout/rundown.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>

// Stands in the picture field while a probe is queued or running. It is not a path, so code that
// loads pictures has to check for it.
const QString MediaInfo::kUnderWay = QStringLiteral("…");
const QString ClipLibrary::kFoldersKey = QStringLiteral("playout/folders");
const QString ClipLibrary::kMediaKey = QStringLiteral("playout/media");
// Shown through the playout window's translation.
const char *const ClipLibrary::kEmptyHint = QT_TRANSLATE_NOOP(
    "PlayoutWindow",
    "Add a folder of clips to fill the library.\nFiles can also be dragged here from the file manager, "
    "onto the rundown.");

namespace {

// Without the separator, "/clips" would also claim "/clips2/a.mp4".
QString withSeparator(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // The root folder already ends in a slash after cleaning and must not get a second one.
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

// Lengths are written as text, but plain numbers are accepted too. Anything else gives -1, which
// makes readMediaJson() drop the entry.
qint64 readLength(const QJsonValue &v)
{
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? n : -1;
    }
    return v.isDouble() ? qint64(v.toDouble()) : -1;
}

} // namespace

const QStringList &videoPatterns()
{
    static const QStringList patterns = MediaFiles::patterns(MediaFileKind::Video).split(QLatin1Char(' '));
    return patterns;
}

bool isVideoFile(const QString &path)
{
    return MediaFiles::kindOfEnding(path) == MediaFileKind::Video;
}

QStringList videoPathsFromMime(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && isVideoFile(url.toLocalFile()))
            paths << url.toLocalFile();
    }
    return paths;
}

ClipLibrary::ClipLibrary(const StudioContext &context, SettingsStore &settings, QObject *parent)
    : QObject(parent),
      m_settings(settings)
{
    m_limits.clock = context.sharedClock();
    // Without a data folder the pictures go to a temporary one, which is removed together with the
    // library.
    if (context.dataFolder().isEmpty()) {
        m_scratchPictures = std::make_unique<QTemporaryDir>();
        m_picturesFolder = m_scratchPictures->path();
    } else {
        m_picturesFolder = QDir(context.dataFolder()).filePath(QStringLiteral("playout-pictures"));
    }
    QDir().mkpath(m_picturesFolder);
    m_folders = m_settings.setting(kFoldersKey).toStringList();
    readMediaJson(m_settings.setting(kMediaKey).toByteArray());
    // Measuring is background work: it must not take cores from the live engine.
    // LowestPriority changes nothing in Linux's normal scheduling class;
    // IdlePriority runs the threads as SCHED_IDLE, only when a core is free.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 4, 1, 2));
    m_pool.setThreadPriority(QThread::IdlePriority);
}

ClipLibrary::~ClipLibrary()
{
    // Drops probes not yet started, then waits for the running ones, which still use this object.
    // Results posted but not yet delivered are lost, and those files are measured again another
    // time.
    m_pool.clear();
    m_pool.waitForDone();
    flush();
}

QString ClipLibrary::pictureFileFor(const QString &path) const
{
    // The name is derived from the path alone, so measuring a file again overwrites its old
    // picture, and clips of the same name in different folders do not collide.
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(m_picturesFolder).filePath(QString::fromLatin1(digest.left(20)) + QStringLiteral(".jpg"));
}

bool ClipLibrary::addFolder(const QString &folder)
{
    // Compared in the form with a separator, so "/clips" and "/clips/" count as the same folder.
    // The file list does not change until rescan() is called.
    const QString key = withSeparator(folder);
    if (folder.isEmpty()
        || std::any_of(m_folders.begin(), m_folders.end(), [&](const QString &f) { return withSeparator(f) == key; }))
        return false;
    m_folders << QDir::cleanPath(folder);
    m_settings.setSetting(kFoldersKey, m_folders);
    return true;
}

bool ClipLibrary::removeFolder(int index)
{
    if (index < 0 || index >= m_folders.size())
        return false;
    m_folders.removeAt(index);
    m_settings.setSetting(kFoldersKey, m_folders);
    return true;
}

void ClipLibrary::rescan()
{
    m_files.clear();
    QSet<QString> seen; // a folder inside another listed folder yields its files once
    for (const QString &folder : std::as_const(m_folders)) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // The limit holds across all folders together. It is tested before hasNext(), so a full
        // list ends the walk through the folder tree at once.
        while (m_files.size() < kMaxFiles && it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            if (isVideoFile(path) && !seen.contains(path) && isFolderFile(it.fileInfo())) {
                seen.insert(path);
                m_files << path;
            }
        }
        if (m_files.size() >= kMaxFiles)
            break;
    }
    // Sorts by file name without regard to case or folder; the stable sort leaves equal names in
    // the order they were found.
    std::stable_sort(m_files.begin(), m_files.end(), [](const QString &a, const QString &b) {
        return QStringView(a)
                   .mid(a.lastIndexOf(QLatin1Char('/')) + 1)
                   .compare(QStringView(b).mid(b.lastIndexOf(QLatin1Char('/')) + 1), Qt::CaseInsensitive)
            < 0;
    });
    for (const QString &path : std::as_const(m_files))
        requestProbe(path);
}

// The search text is matched against the file name alone, while the folder also takes in its
// subfolders. Empty arguments do not filter.
QStringList ClipLibrary::filtered(const QString &search, const QString &folder) const
{
    const QString text = search.trimmed();
    const QString prefix = folder.isEmpty() ? QString() : withSeparator(folder);
    QStringList out;
    for (const QString &path : m_files) {
        if (!text.isEmpty() && !QFileInfo(path).fileName().contains(text, Qt::CaseInsensitive))
            continue;
        if (!prefix.isEmpty() && !path.startsWith(prefix))
            continue;
        out << path;
    }
    return out;
}

QString ClipLibrary::itemText(const QString &path) const
{
    const QFileInfo file(path);
    const qint64 ms = info(path).ms;
    // By its whole name: films of one name in several forms stand apart.
    return QStringLiteral("%1\n%2  ·  %3")
        .arg(file.fileName(), ms >= 0 ? Rundown::formatLength(ms) : QStringLiteral("reading..."),
             file.dir().dirName());
}

QImage ClipLibrary::thumbnail(const QString &path) const
{
    const QString pic = info(path).pic;
    QImage image;
    // A picture file that has since been deleted fails to load and falls through to the grey
    // placeholder, as does a clip without one.
    if (!pic.isEmpty() && pic != MediaInfo::kUnderWay && image.load(pic))
        return image;
    image = QImage(96, 54, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 34));
    return image;
}

// Gives 0 for unknown clips and for those still being measured, so callers cannot tell these from
// an empty clip.
qint64 ClipLibrary::lengthOf(const QString &path) const
{
    const auto it = m_media.constFind(path);
    return it != m_media.cend() && it->ms > 0 ? it->ms : 0;
}

void ClipLibrary::requestProbe(const QString &path)
{
    if (path.isEmpty())
        return;
    const auto it = m_media.constFind(path);
    // A clip already measured or under way is left alone. One whose probe came back with a
    // negative length has neither mark and is tried again.
    if (it != m_media.cend() && (it->ms >= 0 || it->pic == MediaInfo::kUnderWay))
        return;
    // Marked before the work is queued, so that a second request for the same path does not start
    // a second probe.
    m_media.insert(path, MediaInfo{-1, MediaInfo::kUnderWay});
    const QString pictureFile = pictureFileFor(path);
    // The worker gets its own copy of the limits instead of reading the member from another
    // thread.
    const ProbeLimits limits = m_limits;
    ++m_pending;
    m_pool.start([this, path, pictureFile, limits] {
        const VideoProbe probe = probeVideo(path, limits);
        // Saved before the result is posted, so the file is already written when listeners hear of
        // the change and load it.
        if (!probe.picture.isNull())
            probe.picture.save(pictureFile, "JPG", kPictureQuality);
        // Queued to this object: dropped if the library is gone before it runs.
        QMetaObject::invokeMethod(
            this, [this, path, pictureFile, probe] { takeResult(path, pictureFile, probe); }, Qt::QueuedConnection);
    });
}

void ClipLibrary::takeResult(const QString &path, const QString &pictureFile, const VideoProbe &probe)
{
    m_media.insert(path, MediaInfo{probe.ms, probe.picture.isNull() ? QString() : pictureFile});
    m_dirty = true;
    // Lowered before the signal and tested after it: if a listener requests another probe in its
    // slot, the count is above zero again and the batch goes on.
    --m_pending;
    emit mediaChanged(path);
    if (m_pending == 0) {
        flush();
        emit probesDone();
    }
}

void ClipLibrary::flush()
{
    if (!m_dirty)
        return;
    m_settings.setSetting(kMediaKey, mediaJson());
    m_dirty = false;
}

// Results arrive as posted events, so waiting for the pool alone would not bring the count down;
// they are delivered here by hand. Call it on the library's own thread. It returns false if probes
// are still pending at the deadline.
bool ClipLibrary::waitForProbes(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_pending > 0 && !deadline.hasExpired()) {
        m_pool.waitForDone(10);
        QCoreApplication::sendPostedEvents(this);
    }
    return m_pending == 0;
}

QByteArray ClipLibrary::mediaJson() const
{
    QJsonObject all;
    for (auto it = m_media.cbegin(); it != m_media.cend(); ++it) {
        if (it->ms < 0)
            continue; // under way: measured again after the next start
        QJsonObject o;
        // Written as text because JSON numbers are read as doubles, which cannot hold every 64-bit
        // value exactly.
        o.insert(QStringLiteral("ms"), QString::number(it->ms));
        o.insert(QStringLiteral("pic"), it->pic);
        all.insert(it.key(), o);
    }
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

void ClipLibrary::readMediaJson(const QByteArray &json)
{
    // Unreadable or empty JSON yields an empty object, so the library simply starts without
    // measurements and probes its files afresh.
    const QJsonObject all = QJsonDocument::fromJson(json).object();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const qint64 ms = readLength(o.value(QStringLiteral("ms")));
        if (ms >= 0)
            m_media.insert(it.key(), MediaInfo{ms, o.value(QStringLiteral("pic")).toString()});
    }
}
