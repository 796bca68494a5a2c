/*
 * Sends wheel turns over unengaged value controls to the scroll area around them, through one
 * event filter on the application. Dynamic properties mark the guarded areas and the extra
 * controls. Show events adjust the focus policy, presses record which control was used last, and a
 * wheel event is then either let through or replaced by a copy sent to the area's viewport.
 */
#include "common/wheelscrolling.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const char kGuarded[] = "wheelScrollsFirst";
const char kTakesWheel[] = "takesWheel";

// Becomes null when the application deletes the filter, so a later guard call can make another.
QPointer<WheelScrolling> g_filter;

bool isValueControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w))
        return true;
    // A scroll bar is a slider by class, but turning the wheel over it already scrolls.
    if (qobject_cast<const QAbstractSlider *>(w))
        return !qobject_cast<const QScrollBar *>(w);
    return w->property(kTakesWheel).toBool();
}

// The value control the widget belongs to (itself, or the spin box around its
// line edit), not looking past a scroll area or a window.
QWidget *valueControl(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (isValueControl(w))
            return w;
        if (w->isWindow() || qobject_cast<QAbstractScrollArea *>(w))
            break;
    }
    return nullptr;
}

QAbstractScrollArea *guardedAreaOf(QWidget *control)
{
    // The nearest area alone decides: a control in an unguarded area nested in a guarded one is
    // not redirected.
    for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area->property(kGuarded).toBool() ? area : nullptr;
    }
    return nullptr;
}

} // namespace

WheelScrolling::WheelScrolling(QObject *parent)
    : QObject(parent)
{
}

void WheelScrolling::guard(QAbstractScrollArea *area)
{
    area->setProperty(kGuarded, true);
    if (!g_filter && QCoreApplication::instance()) {
        g_filter = new WheelScrolling(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
}

void WheelScrolling::takesWheel(QWidget *control)
{
    control->setProperty(kTakesWheel, true);
}

bool WheelScrolling::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::Show)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // StrongFocus still allows focus by Tab and click, so hasFocus below stays a sign of real use.
    if (type == QEvent::Show) {
        // The application focuses a wheel-focus control under the wheel before
        // any filter sees the event, which would count as engaging it.
        if (widget->focusPolicy() == Qt::WheelFocus && isValueControl(widget) && guardedAreaOf(widget))
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    QWidget *control = valueControl(widget);
    // A press outside every value control stores null, which ends the engagement of a control that
    // takes no click focus.
    if (type != QEvent::Wheel) {
        // A choice list's open popup is part of using it.
        if (widget->window()->windowType() != Qt::Popup)
            m_pressed = control;
        return false;
    }
    if (!control)
        return false;
    const bool engaged = (control->focusPolicy() & Qt::ClickFocus) ? control->hasFocus() : control == m_pressed;
    QAbstractScrollArea *area = engaged ? nullptr : guardedAreaOf(control);
    if (!area)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *viewport = area->viewport();
    // The position is mapped anew because the original one is relative to the widget that was
    // under the wheel.
    QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                       wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                       wheel->source(), wheel->pointingDevice());
    // The copy passes through this filter too. With viewport and area unmarked, valueControl stops
    // at the area and returns null, so the copy is not redirected again.
    QCoreApplication::sendEvent(viewport, &scroll);
    return true;
}
