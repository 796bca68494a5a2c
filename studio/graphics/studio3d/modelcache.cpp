/*
 * Keeps one process-wide map from path to the last read result, guarded by a mutex. A lookup whose
 * stored time matches the file's is served from the map; otherwise the file is read and its entry
 * replaced.
 */
#include "studio/graphics/studio3d/modelcache.h"

#include "studio/graphics/studio3d/gltfreader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <limits>

namespace Studio3D {

namespace {

struct Cache
{
    QMutex mutex;
    QHash<QString, CachedModel> entries;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

qint64 modifiedTime(const QString &path)
{
    const QDateTime time = QFileInfo(path).lastModified();
    // One fixed value for a missing file, so its failed read still matches on the next call.
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

std::shared_ptr<const Model> loadModel(const QString &path, QString *why)
{
    // Taken before the read, so a file changed meanwhile shows a newer time next call.
    const qint64 modified = modifiedTime(path);
    Cache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.entries.constFind(path);
        if (it != c.entries.constEnd() && it->modified == modified)
            return it->model;
    }
    // Read without the lock so a slow file does not hold up other callers.
    std::shared_ptr<const Model> model = read(path, why);
    QMutexLocker lock(&c.mutex);
    c.entries.insert(path, CachedModel{modified, model});
    return model;
}

void forgetModel(const QString &path)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.entries.remove(path);
}

} // namespace Studio3D
