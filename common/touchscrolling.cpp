/*
 * Watches the objects it is installed on and grabs the scroll gesture once for each marked scroll
 * area, when it is shown or a property changes.
 */
#include "common/touchscrolling.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScroller>

TouchScrolling::TouchScrolling(QObject *parent)
    : QObject(parent)
{
}

bool TouchScrolling::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::DynamicPropertyChange) {
        auto *area = qobject_cast<QAbstractScrollArea *>(watched);
        if (area && area->property("touchScroll").toBool() && !area->property("touchScrollOn").toBool()) {
            // This sends another property change through the filter, which finds the mark already
            // set.
            area->setProperty("touchScrollOn", true);
            QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
        }
    }
    return QObject::eventFilter(watched, event);
}
