#pragma once

namespace editor {

struct Ctx;

// Which of n words shows at the context's time: each holds for 1 - x of its
// step and eases into the next over the last x; the last one stays.
struct RollerStep
{
    int index = 0;
    double fraction = 0;
    double position = 0;
};
RollerStep rollerSchedule(const Ctx &c, int n, double x);

} // namespace editor
