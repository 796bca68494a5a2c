#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QRect>
#include <QTest>
#include <QWidget>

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

// A window once it and every widget shown in it stand still.
inline void settledWindow(QWidget &w)
{
    settled([&w] {
        QList<QRect> places{QRect(w.pos(), w.size())};
        for (const QWidget *c : w.findChildren<QWidget *>())
            if (c->isVisible())
                places << QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
        return places;
    });
}

} // namespace testsupport
