#pragma once

// Source frames counted as the renderer counts them: whole frames at the
// sequence's integer rate. The exporter's pass-through picks the same frames.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace editor {

// Source-frame time in microseconds at an integer frame rate; saturates
// instead of overflowing for frames no file reaches.
inline int64_t frameToUs(int64_t frame, int fps)
{
    const int rate = std::max(fps, 1);
    const int64_t whole = frame / rate;
    constexpr int64_t wholeLimit = std::numeric_limits<int64_t>::max() / 1000000 - 1;
    if (whole > wholeLimit)
        return std::numeric_limits<int64_t>::max();
    if (whole < -wholeLimit)
        return std::numeric_limits<int64_t>::min();
    return whole * 1000000 + (frame % rate) * 1000000 / rate;
}

// The start of frame i of a film at fps frames a second, or at 1000/1001 of
// it (29.97 for 30), in microseconds.
inline int64_t outputFrameUs(int64_t frame, int fps, bool slowed)
{
    const int64_t rate = std::max(fps, 1);
    const int64_t perSecond = slowed ? 1001000 : 1000000;
    return frame / rate * perSecond + (frame % rate) * perSecond / rate;
}

// Last whole frame of a duration, at least 0.
inline int64_t lastFrameOf(int64_t durationUs, int fps)
{
    const int64_t whole = durationUs / 1000000;
    const int64_t frames = whole * fps + (durationUs % 1000000) * fps / 1000000;
    return std::max<int64_t>(frames - 1, 0);
}

} // namespace editor
