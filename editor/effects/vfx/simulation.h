#pragma once

// The simulations: state that evolves in fixed steps of 1/30 s of clip time,
// kept per clip, tool position, tool id and values in one cache per kind.

#include "editor/effects/tools.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <cmath>
#include <memory>

namespace editor::afx {

struct Sim
{
    virtual ~Sim() = default;
    // Back to the first state, built from the current settings.
    virtual void reset() = 0;
    // One step of 1/30 s; n, 1-based, already equals frame.
    virtual void step(int n) = 0;

    // Brings the state to the step of the time, from a reset when the time
    // lies before it. The caller holds mutex.
    void advanceTo(double seconds);

    QMutex mutex;
    int frame = -1; // the last step taken; -1 never advanced
};

// A simulation tool's cache key: clip, tool position, id and its six values.
QString simKey(const Ctx &ctx);

// A kind's caches hold at most this many before a new entry empties them.
constexpr int kSimCacheLimit = 48;

// The live simulation of kind K for the context, made when needed.
template <typename K>
std::shared_ptr<K> cachedSim(const Ctx &ctx)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<Sim>> cache;
    const QString key = simKey(ctx);
    const QMutexLocker locker(&lock);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        if (auto same = std::dynamic_pointer_cast<K>(*found))
            return same;
    if (cache.size() > kSimCacheLimit)
        cache.clear();
    auto made = std::make_shared<K>();
    cache.insert(key, made);
    return made;
}

// Runs the tool when its id is a simulation's and returns true, even when it
// drew nothing; false leaves the picture as it was.
bool runSimulation(Ctx &ctx);

} // namespace editor::afx
