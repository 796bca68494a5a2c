/*
 * An application-wide event filter notices focus changes and records the control and the parents
 * between it and the window. Moves, resizes and visibility changes of those widgets lead back to
 * place(), which decides whether the ring shows and where. The ring is an ordinary child widget,
 * masked to a frame and reparented to whichever top-level window holds the control.
 */
#include "editor/ui/widgets/focusring.h"

#include "common/look.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QTimer>

namespace editor {

FocusRing *FocusRing::watch(QWidget *window)
{
    return window ? new FocusRing(window) : nullptr;
}

FocusRing::FocusRing(QWidget *window)
    : QWidget(window),
      m_window(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

QWidget *FocusRing::target() const
{
    return isVisible() ? m_target.data() : nullptr;
}

// Climbs parentWidget() even across window borders, so a floating dock that is a child of the
// window counts as within it.
bool FocusRing::within(const QWidget *w) const
{
    for (; w; w = w->parentWidget())
        if (w == m_window)
            return true;
    return false;
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w == this || !within(w) || w != QApplication::focusWidget())
            break;
        // The ring is for the keyboard's user; a click says where it went by itself.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Other reasons, such as a window being activated, leave m_keyboard as it was.
        if (reason == Qt::MouseFocusReason)
            m_keyboard = false;
        else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            m_keyboard = true;
        follow(w);
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_target && !QApplication::focusWidget())
            hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // The control or one that holds it has moved (a scroll, a dock laid out again).
        if (m_target && watched->isWidgetType() && m_watched.contains(static_cast<QWidget *>(watched)))
            QTimer::singleShot(0, this, [this] { place(); });
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget *target)
{
    m_target = target;
    m_watched.clear();
    for (QWidget *w = target; w && w != m_window; w = w->parentWidget())
        m_watched << w;
    place();
}

void FocusRing::place()
{
    QWidget *target = m_target;
    if (!m_keyboard || !target || !target->isVisible() || target != QApplication::focusWidget()) {
        hide();
        return;
    }
    // Over the part of the control that shows, in the window it shows in.
    QWidget *host = target->window();
    // setParent() hides the widget, so the show() below is needed after a change of host.
    if (parentWidget() != host) {
        setParent(host);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QRect seen = target->visibleRegion().boundingRect();
    if (seen.isEmpty()) {
        hide();
        return;
    }
    // With kWidth 2, a fully visible 100 by 20 control at (10, 10) gets a 102 by 22 ring at (9,
    // 9).
    const QRect ring = QRect(target->mapTo(host, seen.topLeft()), seen.size())
                           .adjusted(-kWidth / 2, -kWidth / 2, kWidth / 2, kWidth / 2)
                           .intersected(host->rect());
    setGeometry(ring);
    const QRect all(QPoint(), ring.size());
    // Cuts out the middle and leaves a frame kWidth thick, which lets paintEvent fill the whole
    // rectangle without covering the control.
    setMask(QRegion(all).subtracted(QRegion(all.adjusted(kWidth, kWidth, -kWidth, -kWidth))));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::brass);
}

} // namespace editor
