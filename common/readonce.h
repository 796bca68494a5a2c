#pragma once

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

// A picture file as drawing threads may read it: a regular file only (a FIFO,
// a device or a slow share must not stall them), of at most maxPixels before
// it is decoded (a huge PNG must not take gigabytes), decoded to fit a square
// of maxSide (0: as large as it is) and upright as its orientation tag says
// (as a phone stores a photo taken turned); null otherwise.
inline QImage readPictureWithin(const QString &path, qint64 maxPixels, int maxSide = 0)
{
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    if (maxSide > 0 && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return reader.read();
}

// Values read from files, by path, for threads that draw side by side (an
// export's workers all start with the same pictures): the first to ask reads
// the file outside the lock, and the others asking meanwhile wait for its
// value instead of reading the file again or drawing their frame without it.
// A failed read is kept too, so a bad path is not tried every frame; past
// maxEntries the kept values all go.
template <typename Value>
class ReadOnce
{
public:
    explicit ReadOnce(int maxEntries) : m_maxEntries(maxEntries) {}

    template <typename Read>
    Value value(const QString &path, Read read)
    {
        {
            QMutexLocker lock(&m_mutex);
            while (m_reading.contains(path))
                m_readDone.wait(&m_mutex);
            const auto it = m_values.constFind(path);
            if (it != m_values.cend())
                return *it;
            m_reading.insert(path);
        }
        // The others waiting hear of the end even when the read throws.
        struct Done
        {
            ReadOnce &cache;
            const QString &path;
            ~Done()
            {
                QMutexLocker lock(&cache.m_mutex);
                cache.m_reading.remove(path);
                cache.m_readDone.wakeAll();
            }
        };
        Value got;
        {
            const Done done{*this, path};
            got = read();
            QMutexLocker lock(&m_mutex);
            if (m_values.size() >= m_maxEntries)
                m_values.clear();
            m_values.insert(path, got);
        }
        return got;
    }

    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_values.size());
    }

private:
    const int m_maxEntries;
    mutable QMutex m_mutex;
    QWaitCondition m_readDone;
    QHash<QString, Value> m_values;
    QSet<QString> m_reading;
};
