#include "studio/graphics/cgpicturestore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QThreadPool>

#include <sys/stat.h>

#include <mutex>

struct CgPictureStore::Private
{
    struct Entry
    {
        QImage image;
        qint64 mtime = -1;
        bool loading = false;
        qint64 checkedAt = 0;
        quint64 used = 0;
    };

    mutable std::mutex mutex;
    QHash<QString, Entry> entries;
    quint64 useCounter = 0;
    QElapsedTimer clock;
    QThreadPool pool;

    void evict()
    {
        qint64 pixels = 0;
        for (const Entry &e : std::as_const(entries))
            pixels += qint64(e.image.width()) * e.image.height();
        while (entries.size() > kMaxEntries || pixels > kMaxPixels) {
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

    void load(const QString &path, qint64 knownMtime)
    {
        struct stat st {};
        const QByteArray local = path.toLocal8Bit();
        const bool regular = ::stat(local.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
        const qint64 mtime = regular ? qint64(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec : -1;
        QImage image;
        const bool changed = mtime != knownMtime;
        if (regular && changed) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            image = reader.read();
            if (!image.isNull())
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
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

CgPictureStore &CgPictureStore::instance()
{
    static CgPictureStore store;
    return store;
}

CgPictureStore::CgPictureStore()
    : d(std::make_unique<Private>())
{
    d->clock.start();
    d->pool.setMaxThreadCount(2);
    d->pool.setExpiryTimeout(-1);
}

CgPictureStore::~CgPictureStore()
{
    d->pool.clear();
    d->pool.waitForDone();
}

QImage CgPictureStore::picture(const QString &path)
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
    if (!it->loading && d->clock.elapsed() - it->checkedAt >= kRecheckMs) {
        it->loading = true;
        d->queue(path, it->mtime);
    }
    return it->image;
}

bool CgPictureStore::waitForIdle(int ms) { return d->pool.waitForDone(ms); }

void CgPictureStore::clear()
{
    d->pool.waitForDone();
    std::lock_guard lock(d->mutex);
    d->entries.clear();
}

int CgPictureStore::count() const
{
    std::lock_guard lock(d->mutex);
    return int(d->entries.size());
}
