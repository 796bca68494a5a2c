#pragma once

#include <QString>

#include <functional>
#include <memory>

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
    // The current timecode text for a frame rate, written into recordings.
    std::function<QString(int fps)> timecodeProvider;

    // -- live engine --

    // -- audio --
};
