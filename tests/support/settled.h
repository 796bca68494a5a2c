#pragma once

#include <QElapsedTimer>
#include <QTest>

namespace testsupport {

// What look() gives once it has stood still for quietMs (at most boundMs):
// layouts settle over a few passes, later on a loaded machine.
template <typename Look>
auto settled(Look look, int quietMs = 200, int boundMs = 10000)
{
    QElapsedTimer waiting;
    waiting.start();
    auto before = look();
    while (!waiting.hasExpired(boundMs)) {
        QTest::qWait(quietMs);
        auto now = look();
        if (now == before)
            break;
        before = std::move(now);
    }
    return before;
}

} // namespace testsupport
