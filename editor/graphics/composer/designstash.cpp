/*
 * Keeps design codes in one process-wide, mutex-guarded table, so that a caller can pass a design
 * around as a short string id and get a copy back.
 */
#include "editor/graphics/composer/designbrain.h"

#include <QHash>
#include <QMutex>

namespace editor {

namespace {

constexpr int kMaxStashed = 500;

struct Stash
{
    QMutex mutex;
    QHash<QString, DesignCode> table;
    int counter = 0;
};

Stash &stashStore()
{
    static Stash s;
    return s;
}

} // namespace

QString DesignBrain::stash(const DesignCode &code)
{
    Stash &s = stashStore();
    QMutexLocker lock(&s.mutex);
    // Emptied whole once 501 are held; the counter runs on, so old ids miss instead of finding
    // another design.
    if (s.table.size() > kMaxStashed)
        s.table.clear();
    const QString id = QString::number(++s.counter);
    s.table.insert(id, code);
    return id;
}

std::optional<DesignCode> DesignBrain::stashed(const QString &id)
{
    Stash &s = stashStore();
    QMutexLocker lock(&s.mutex);
    const auto it = s.table.constFind(id);
    if (it == s.table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace editor
