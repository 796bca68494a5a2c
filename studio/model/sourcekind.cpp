/*
 * Keeps the register of source kinds as an immutable table behind an atomic pointer. A
 * registration builds a new table from the current one under a mutex, merges its description in
 * and publishes the result with a release store; a lookup loads the pointer once with acquire and
 * reads without locking. A published table is not changed again, so all that one lookup reads
 * belongs to the same state. Before the first registration the pointer is null, and lookups give
 * null or an empty list.
 */
#include "studio/model/sourcekind.h"

#include <QCoreApplication>
#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct KindTable
{
    std::vector<const SourceKindInfo *> byStored; // indexed by the stored number
    QHash<QString, const SourceKindInfo *> byId;
    QList<const SourceKindInfo *> ordered;
};

std::mutex g_addMutex;
std::atomic<const KindTable *> g_table{nullptr};

// Descriptions and tables are never freed: a reader may hold a pointer from any
// earlier table, and there are a few dozen registrations in a run.
std::vector<std::unique_ptr<const SourceKindInfo>> &keptInfos()
{
    static auto *infos = new std::vector<std::unique_ptr<const SourceKindInfo>>;
    return *infos;
}

std::vector<std::unique_ptr<const KindTable>> &keptTables()
{
    static auto *tables = new std::vector<std::unique_ptr<const KindTable>>;
    return *tables;
}

void publish(const SourceKindInfo &info, bool replace)
{
    // Held from reading the old table to storing the new one; otherwise two registrations at once
    // could build on the same table and one would be lost.
    std::lock_guard<std::mutex> lock(g_addMutex);
    const KindTable *old = g_table.load(std::memory_order_acquire);
    if (!replace && old && old->byId.contains(info.id))
        return;
    keptInfos().push_back(std::make_unique<const SourceKindInfo>(info));
    const SourceKindInfo *added = keptInfos().back().get();

    auto next = std::make_unique<KindTable>();
    if (old) {
        // Drops whatever shares the id or the number, so one registration can displace two kinds:
        // with a (3) and b (5) present, adding a with 5 removes both. A negative number clashes
        // with none.
        for (const SourceKindInfo *k : old->ordered)
            if (k->id != info.id && (info.stored < 0 || k->stored != info.stored))
                next->ordered.append(k);
    }
    next->ordered.append(added);
    for (const SourceKindInfo *k : std::as_const(next->ordered)) {
        next->byId.insert(k->id, k);
        if (k->stored >= 0) {
            // Numbers without a kind keep a null slot: with only 0 and 5 registered there are six
            // slots, and byStored(3) gives null.
            if (size_t(k->stored) >= next->byStored.size())
                next->byStored.resize(size_t(k->stored) + 1, nullptr);
            next->byStored[size_t(k->stored)] = k;
        }
    }
    g_table.store(next.get(), std::memory_order_release);
    keptTables().push_back(std::move(next));
}

} // namespace

QString SourceKindInfo::displayName() const
{
    return QCoreApplication::translate("SourceKind", name);
}

void SourceKinds::add(const SourceKindInfo &info)
{
    publish(info, true);
}

void SourceKinds::provide(const SourceKindInfo &info)
{
    publish(info, false);
}

const SourceKindInfo *SourceKinds::byStored(int stored)
{
    const KindTable *t = g_table.load(std::memory_order_acquire);
    if (!t || stored < 0 || size_t(stored) >= t->byStored.size())
        return nullptr;
    return t->byStored[size_t(stored)];
}

const SourceKindInfo *SourceKinds::byId(const QString &id)
{
    const KindTable *t = g_table.load(std::memory_order_acquire);
    return t ? t->byId.value(id, nullptr) : nullptr;
}

const SourceKindInfo *SourceKinds::byCaptureId(const QString &captureId, QString *rest, bool *clear)
{
    const KindTable *t = g_table.load(std::memory_order_acquire);
    if (!t)
        return nullptr;
    const SourceKindInfo *found = nullptr;
    qsizetype length = 0;
    bool foundClear = false;
    for (const SourceKindInfo *k : t->ordered) {
        for (const bool c : {false, true}) {
            const QString &prefix = c ? k->clearCapturePrefix : k->capturePrefix;
            // Only a strictly longer prefix wins, so a tie stays with the earlier kind, and with
            // its plain prefix before its clear one. With "a:" and "a:b:", the id "a:b:c" takes
            // the second and leaves "c".
            if (!prefix.isEmpty() && prefix.size() > length && captureId.startsWith(prefix)) {
                found = k;
                length = prefix.size();
                foundClear = c;
            }
        }
    }
    if (found && rest)
        *rest = captureId.mid(length);
    if (clear)
        *clear = foundClear;
    return found;
}

QList<const SourceKindInfo *> SourceKinds::all()
{
    const KindTable *t = g_table.load(std::memory_order_acquire);
    return t ? t->ordered : QList<const SourceKindInfo *>();
}
