#pragma once

#include <QString>

#include <atomic>
#include <memory>

struct EngineHooks;

// The services the studio's libraries need from their owner: folders,
// providers and published tables. The program makes one at start-up and hands
// it to each engine it builds; tests make their own. Members are set before
// the engines that read them start; a table that changes while they run is
// published as a whole new snapshot, never edited in place.
class StudioContext
{
public:
    StudioContext();
    ~StudioContext();

    StudioContext(const StudioContext &) = delete;
    StudioContext &operator=(const StudioContext &) = delete;

    // -- application shell: folders --

    // -- sources --

    // -- compositor --

    // -- encoders and destinations --

    // -- live engine --

    // The services of later studio modules that the live engine calls. A
    // module that starts publishes a whole new set; while empty the engine
    // does without them.
    std::atomic<std::shared_ptr<const EngineHooks>> engineHooks;

    // -- audio --
};
