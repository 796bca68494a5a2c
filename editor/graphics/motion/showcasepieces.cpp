/*
 * Turns a context's time into a word index and an eased roll position, keeping no state.
 */
#include "editor/graphics/motion/showcasepieces.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motionroutines.h"

#include <algorithm>

namespace editor {

namespace {

// No word holds for less than this, however short the clip.
constexpr double kShortestStep = 0.6;
constexpr double kTail = 0.3;

} // namespace

RollerStep rollerSchedule(const Ctx &c, int n, double x)
{
    const int count = std::max(1, n);
    const double step = count >= 2 ? (c.length - kTail) / count : c.length - kTail;
    // Short clips can end before the last word: length 1.5 and n = 4 give step 0.3, held at 0.6,
    // so t = 1.5 reaches index 2.
    const double d = c.t / std::max(step, kShortestStep);
    RollerStep r;
    r.index = d > 0 ? int(std::min(d, double(count - 1))) : 0;
    r.fraction = clamp01(d - r.index);
    r.position = r.index < count - 1 && x > 0 ? r.index + easeInOutCubic((r.fraction - (1 - x)) / x) : r.index;
    return r;
}

} // namespace editor
