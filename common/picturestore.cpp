/*
 * Serves decoded pictures from memory while two pool threads check and decode the files. picture()
 * enters an unknown path as loading, queues load() and returns a null image; load() does its file
 * work without the mutex, then takes it to store the result and evict. The mutex guards the
 * entries and the use counter, while the limits and the clock are set before a load can start and
 * only read afterwards.
 */
#include "common/picturestore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QThreadPool>

#include <sys/stat.h>

#include <mutex>

struct PictureStore::Private
{
    struct Entry
    {
        QImage image;
        // -1 stands for no file that may be read; load() computes the same value for one.
        qint64 mtime = -1;
        // True while a load is queued or running, which holds back a second one and keeps evict()
        // off the entry.
        bool loading = false;
        qint64 checkedAt = 0;
        quint64 used = 0;
    };

    Limits limits;
    mutable std::mutex mutex;
    QHash<QString, Entry> entries;
    quint64 useCounter = 0;
    QElapsedTimer clock;
    QThreadPool pool;

    // Needs the mutex held. Loading entries are passed over, so the count can stay above
    // maxEntries until load() finishes and calls this again.
    void evict()
    {
        qint64 pixels = 0;
        for (const Entry &e : std::as_const(entries))
            pixels += qint64(e.image.width()) * e.image.height();
        while (entries.size() > limits.maxEntries || pixels > limits.maxPixels) {
            auto oldest = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (!it->loading && (oldest == entries.end() || it->used < oldest->used))
                    oldest = it;
            if (oldest == entries.end())
                return;
            pixels -= qint64(oldest->image.width()) * oldest->image.height();
            entries.erase(oldest);
        }
    }

    void queue(const QString &path, qint64 knownMtime)
    {
        pool.start([this, path, knownMtime] { load(path, knownMtime); });
    }

    QImage read(const QString &path) const
    {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(limits.allocationLimitMb);
        const int side = limits.maxSide;
        const QSize size = reader.size();
        // Decoding at the wanted size saves the memory of a large original.
        if (side > 0 && size.isValid() && (size.width() > side || size.height() > side))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull())
            return image;
        if (side > 0 && (image.width() > side || image.height() > side))
            image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    void load(const QString &path, qint64 knownMtime)
    {
        struct stat st
        {};
        const QByteArray local = path.toLocal8Bit();
        const bool regular =
            ::stat(local.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limits.maxFileBytes;
        const qint64 mtime = regular ? qint64(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec : -1;
        QImage image;
        // A file that vanished gives -1 against its known time, so a null image replaces its
        // picture; an equal time keeps the picture without decoding.
        const bool changed = mtime != knownMtime;
        if (regular && changed)
            image = read(path);
        std::lock_guard lock(mutex);
        auto it = entries.find(path);
        if (it == entries.end())
            return;
        it->loading = false;
        it->checkedAt = clock.elapsed();
        if (changed) {
            it->image = image;
            it->mtime = mtime;
        }
        evict();
    }
};

PictureStore::PictureStore(const Limits &limits)
    : d(std::make_unique<Private>())
{
    d->limits = limits;
    d->clock.start();
    d->pool.setMaxThreadCount(2);
    d->pool.setExpiryTimeout(-1);
}

PictureStore::~PictureStore()
{
    // Queued loads are dropped and running ones waited for, since they still use Private through a
    // raw pointer.
    d->pool.clear();
    d->pool.waitForDone();
}

QImage PictureStore::picture(const QString &path)
{
    if (path.isEmpty())
        return {};
    std::lock_guard lock(d->mutex);
    auto it = d->entries.find(path);
    if (it == d->entries.end()) {
        Private::Entry e;
        e.loading = true;
        e.used = ++d->useCounter;
        d->entries.insert(path, e);
        d->evict();
        d->queue(path, -1);
        return {};
    }
    it->used = ++d->useCounter;
    // The old picture is still returned during the recheck. With recheckMs at 1000, one checked at
    // 5000 is queued again from 6000 on.
    if (!it->loading && d->clock.elapsed() - it->checkedAt >= d->limits.recheckMs) {
        it->loading = true;
        d->queue(path, it->mtime);
    }
    return it->image;
}

bool PictureStore::waitForIdle(int ms)
{
    return d->pool.waitForDone(ms);
}

void PictureStore::clear()
{
    // Waits before locking: a running load needs the mutex to finish, so waiting with it held
    // would deadlock.
    d->pool.waitForDone();
    std::lock_guard lock(d->mutex);
    d->entries.clear();
}

int PictureStore::count() const
{
    std::lock_guard lock(d->mutex);
    return int(d->entries.size());
}

const PictureStore::Limits &PictureStore::limits() const
{
    return d->limits;
}
