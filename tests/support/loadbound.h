#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <thread>

#include <stdlib.h>

namespace testsupport {

// A bound for a wait on a condition, stretched by how loaded the machine is
// (the last minute's run queue per core, up to eight times): a machine busy
// with other jobs meets the same condition later, not never.
inline int boundUnderLoad(int ms)
{
    double load[1] = {0};
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    const double per = getloadavg(load, 1) == 1 ? load[0] / cores : 0;
    return int(std::min<qint64>(qint64(ms * std::clamp(per, 1.0, 8.0)), std::numeric_limits<int>::max()));
}

} // namespace testsupport
