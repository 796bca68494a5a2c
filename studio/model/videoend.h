#pragma once

#include <QtGlobal>

// How a video file that plays once came to the end of what it gives. Whatever
// waits for a clip's end (the playout, the scene playlist) goes on from any of
// these, so none leaves Program on a picture that no longer moves.
enum class VideoEnd {
    None,    // still playing, or paused
    Whole,   // played to its end
    Cut,     // its decoder ran out before the file's known length: the file is cut short
    Failed,  // it could not be opened or read
    Stalled, // playing, but no new picture or sound came for kVideoDeadAirMs
};

// Dead air on a file: this long without a new picture or sound while it plays.
constexpr qint64 kVideoDeadAirMs = 3000;
// An end this far before the file's known length is a cut, not the end.
constexpr qint64 kVideoCutMarginMs = 250;
