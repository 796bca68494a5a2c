#pragma once

#include "common/colorwheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace testsupport {

inline QScrollArea *scrollAreaOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

// Scrolls the area around the control so that the control stands whole at the
// viewport's edge the notch scrolls away from: the top for a notch up (+1),
// the bottom for a notch down (-1). False when the area cannot then scroll that way.
inline bool standForNotch(QWidget *control, int notch)
{
    QScrollArea *area = scrollAreaOf(control);
    if (!area || !area->widget())
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    const int top = control->mapTo(area->widget(), QPoint(0, 0)).y();
    bar->setValue(notch > 0 ? top - 8 : top + control->height() + 8 - area->viewport()->height());
    QApplication::processEvents();
    const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
    return area->viewport()->rect().contains(shown) && (notch > 0 ? bar->value() > 0 : bar->value() < bar->maximum());
}

// One notch of the mouse wheel (+1 up, -1 down) over the control's middle, as
// the window system hands it over: to the widget under the pointer (a spin
// box's line edit), spontaneous, so that the application gives wheel focus and
// passes the event on to parents as it does for a user.
inline void turnWheel(QWidget *control, int notch)
{
    const QPoint at(control->width() / 2, control->height() / 2);
    QWidget *target = control->childAt(at) ? control->childAt(at) : control;
    QWheelEvent e(QPointF(target->mapFrom(control, at)), QPointF(control->mapToGlobal(at)), QPoint(),
                  QPoint(0, 120 * notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e); // sendEvent would clear it
    qApp->notify(target, &e);
}

// What a value control shows; a colour wheel's level bar shows the wheel's level.
inline QString shownValue(QWidget *w)
{
    if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
        return box->text();
    if (auto *slider = qobject_cast<QAbstractSlider *>(w))
        return QString::number(slider->value());
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText();
    auto *wheel = qobject_cast<ColorWheel *>(w->parentWidget());
    return wheel ? QString::number(ColorWheel::levelOf(wheel->value)) : QString();
}

// A colour wheel's level bar, found by its tooltip.
inline QWidget *levelBarOf(ColorWheel *wheel)
{
    const QString tip = QStringLiteral("Overall level. Double-click: back to the middle.");
    for (QWidget *w : wheel ? wheel->findChildren<QWidget *>() : QList<QWidget *>())
        if (w->toolTip() == tip)
            return w;
    return nullptr;
}

} // namespace testsupport
