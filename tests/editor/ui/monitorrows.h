#pragma once

// A monitor's time as a user reads it: the current time and, beside it on
// the same line, the total (or the marked length), each whole and inside
// the monitor.
#include "editor/ui/monitors/monitorpanel.h"
#include "tests/support/shownwidgets.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>

// What keeps the monitor's time from reading whole on one line; empty when it does.
inline QStringList timeRowFaults(editor::MonitorPanel *monitor, const QString &name)
{
    QStringList faults;
    QLabel *const time = monitor->timecodeLabel();
    QLabel *const total = monitor->statusLabel();
    const auto place = [monitor](const QLabel *l) { return QRect(l->mapTo(monitor, QPoint(0, 0)), l->size()); };
    for (QLabel *l : {time, total}) {
        if (!l->isVisible() || l->text().isEmpty()) {
            faults << QStringLiteral("%1: %2 not shown").arg(name, l == time ? QStringLiteral("time") : l->text());
            continue;
        }
        if (!monitor->rect().contains(place(l)))
            faults << QStringLiteral("%1: %2 at %3,%4 %5 px wide, outside the %6 px monitor")
                          .arg(name, l->text())
                          .arg(place(l).x())
                          .arg(place(l).y())
                          .arg(l->width())
                          .arg(monitor->width());
        for (const testsupport::CutText &t : testsupport::cutTexts(l))
            faults << QStringLiteral("%1: %2 cut (%3 > %4)").arg(name, t.text).arg(t.need).arg(t.room);
    }
    if (!faults.isEmpty())
        return faults;
    // One line: the total after the time, side by side over at least half the lower one's height.
    const QRect a = place(time);
    const QRect b = place(total);
    const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    if (shared < std::min(a.height(), b.height()) / 2 || b.left() < a.right())
        faults << QStringLiteral("%1: %2 at %3,%4 and %5 at %6,%7, not on one line (monitor %8 px wide)")
                      .arg(name, time->text())
                      .arg(a.x())
                      .arg(a.y())
                      .arg(total->text())
                      .arg(b.x())
                      .arg(b.y())
                      .arg(monitor->width());
    return faults;
}
