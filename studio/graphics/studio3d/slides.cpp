/*
 * Keeps folder listings, decoded pictures and slide positions in one shared State, whose mutex
 * guards all but the two counters. A lookup takes the lock briefly, lets it go while it reads the
 * disk or decodes, then takes it again to store the result. Pictures reach the cache from image on
 * the caller's thread or from prefetch on the pool, and the loading set keeps the two from
 * decoding one path at the same time. Listing and slide times all use now(), which counts from the
 * store's construction.
 */
#include "studio/graphics/studio3d/slides.h"

#include "studio/model/studioclock.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {

struct FolderEntry
{
    QStringList files;
    // When the listing was last read or found unchanged, on the scale of now().
    qint64 lastLook = 0;
    QDateTime modified;
};

const QStringList &pictureNames()
{
    static const QStringList names{QStringLiteral("*.png"),  QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"),
                                   QStringLiteral("*.bmp"),  QStringLiteral("*.webp"), QStringLiteral("*.tif"),
                                   QStringLiteral("*.tiff"), QStringLiteral("*.gif")};
    return names;
}

} // namespace

struct SlideStore::State
{
    mutable QMutex mutex;
    QHash<QString, FolderEntry> folders;
    QHash<QString, QImage> pictures;
    QStringList recent; // oldest first
    // Paths being decoded; each leaves under the same lock that stores its picture, so no caller
    // finds it in neither place.
    QSet<QString> loading;
    QHash<qint64, SlidePlace> places;
    std::atomic<int> folderReads{0};
    std::atomic<int> pictureReads{0};

    // Under the mutex.
    void keep(const QString &path, const QImage &picture)
    {
        pictures.insert(path, picture);
        // A path must stand in recent only once, or evicting its older entry would drop the
        // picture just stored.
        recent.removeAll(path);
        recent.append(path);
        while (recent.size() > kPicturesKept)
            pictures.remove(recent.takeFirst());
    }
};

SlideStore::SlideStore(std::shared_ptr<const StudioClock> clock, QThreadPool *pool)
    : m_state(std::make_shared<State>()),
      m_clock(clock ? std::move(clock) : StudioClock::system()),
      m_pool(pool ? pool : QThreadPool::globalInstance()),
      m_start(m_clock->steadyMillis())
{
}

SlideStore::~SlideStore() = default;

qint64 SlideStore::now() const
{
    return m_clock->steadyMillis() - m_start;
}

QStringList SlideStore::list(const QString &folder)
{
    // Taken before any disk access, so a slow listing counts as old from the moment it began.
    const qint64 at = now();
    {
        QMutexLocker lock(&m_state->mutex);
        const auto it = m_state->folders.constFind(folder);
        // A look at 1000 serves calls up to 3999; from 4000 on, the folder's modification time is
        // checked again.
        if (it != m_state->folders.constEnd() && at - it->lastLook < kListFreshMs)
            return it->files;
    }
    // Read before the names, so a change during the listing leaves the older time stored and a
    // later check lists again.
    const QDateTime modified = QFileInfo(folder).lastModified();
    {
        QMutexLocker lock(&m_state->mutex);
        const auto it = m_state->folders.find(folder);
        if (it != m_state->folders.end() && it->modified == modified) {
            it->lastLook = at;
            return it->files;
        }
    }
    ++m_state->folderReads;
    QStringList files;
    // QDir takes an empty name as the current directory, which must not be listed here.
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        QStringList names = dir.entryList(pictureNames(), QDir::Files, QDir::NoSort);
        // The C locale's collator compares bytes and ignores numeric mode.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator collator(locale);
        // Numeric mode puts "2.png" before "10.png".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(names.begin(), names.end(), collator);
        files.reserve(names.size());
        for (const QString &name : std::as_const(names))
            files.append(dir.filePath(name));
    }
    QMutexLocker lock(&m_state->mutex);
    m_state->folders.insert(folder, FolderEntry{files, at, modified});
    return files;
}

QImage SlideStore::loadPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Usually known from the file's header, so a 4000 x 3000 picture can be decoded straight to
    // 1440 x 1080; when it is unknown, no scaling is set.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kLargestWidth || size.height() > kLargestHeight))
        reader.setScaledSize(size.scaled(kLargestWidth, kLargestHeight, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (!picture.isNull() && picture.format() != QImage::Format_RGB32
        && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
    return picture;
}

QImage SlideStore::image(const QString &path)
{
    {
        QMutexLocker lock(&m_state->mutex);
        const auto it = m_state->pictures.constFind(path);
        if (it != m_state->pictures.constEnd()) {
            m_state->recent.removeAll(path);
            m_state->recent.append(path);
            return *it;
        }
        if (m_state->loading.contains(path))
            return {};
        m_state->loading.insert(path);
    }
    ++m_state->pictureReads;
    const QImage picture = loadPicture(path);
    QMutexLocker lock(&m_state->mutex);
    m_state->loading.remove(path);
    // A failed decode is stored as a null picture too, so the file is not tried again until that
    // entry is evicted.
    m_state->keep(path, picture);
    return picture;
}

void SlideStore::prefetch(const QString &path)
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (path.isEmpty() || m_state->pictures.contains(path) || m_state->loading.contains(path))
            return;
        // Claimed under the lock that made the check, so two callers cannot both start a task for
        // the path.
        m_state->loading.insert(path);
    }
    // The task holds the state, so a store dropped meanwhile stays safe.
    m_pool->start([state = m_state, path] {
        ++state->pictureReads;
        const QImage picture = loadPicture(path);
        QMutexLocker lock(&state->mutex);
        state->loading.remove(path);
        state->keep(path, picture);
    });
}

SlidePlace SlideStore::position(qint64 sourceId) const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->places.value(sourceId);
}

void SlideStore::setPosition(qint64 sourceId, int step, int count)
{
    if (count <= 0)
        return;
    const qint64 at = now();
    QMutexLocker lock(&m_state->mutex);
    SlidePlace &place = m_state->places[sourceId];
    // C++ remainders keep the sign, hence the second turn: from index 0 of 5, step -1 gives -1,
    // then 4. The 64-bit sum cannot overflow.
    const int moved = int((count + (qint64(step) + place.index) % count) % count);
    // A whole turn, such as 5 steps over 5, lands on the same slide and must not restart its time.
    if (moved != place.index) {
        place.previous = place.index;
        place.index = moved;
        place.since = at;
    }
}

int SlideStore::folderReads() const
{
    return m_state->folderReads.load();
}

int SlideStore::pictureReads() const
{
    return m_state->pictureReads.load();
}

SlideStore &Slides::store()
{
    static SlideStore *const shared = new SlideStore;
    return *shared;
}
