/*
 * Listens to the application's focus changes and scrolls when the newly focused widget lies inside
 * the content but wholly outside the view. A widget that shows even partly causes no scrolling.
 */
#include "editor/ui/widgets/panelscroll.h"

#include <QApplication>
#include <QScrollBar>

namespace editor {

PanelScroll::PanelScroll(QWidget *parent)
    : QScrollArea(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { bringIn(now); });
}

bool PanelScroll::inSight(const QWidget *w)
{
    if (!w || !w->isVisible())
        return false;
    if (!w->visibleRegion().isEmpty())
        return true;
    // Only the nearest PanelScroll above the widget decides.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<const PanelScroll *>(p))
            return !scroll->visibleRegion().isEmpty();
    return false;
}

bool PanelScroll::focusNextPrevChild(bool next)
{
    // Skips QScrollArea's version, which would scroll after moving the focus.
    return QWidget::focusNextPrevChild(next);
}

void PanelScroll::bringIn(QWidget *focused)
{
    QWidget *content = widget();
    if (!focused || !content || !content->isAncestorOf(focused))
        return;
    const QRect at(focused->mapTo(content, QPoint()), focused->size());
    const QRect shown(-content->pos(), viewport()->size());
    if (shown.intersects(at))
        return;
    // Its near edge to the view's near edge, or its far one to the far.
    if (at.bottom() > shown.bottom())
        verticalScrollBar()->setValue(std::min(at.top(), at.bottom() - shown.height() + 1));
    else if (at.top() < shown.top())
        verticalScrollBar()->setValue(at.top());
    // The same rule sideways: a view 300 wide at 0 and a child over 400 to 419 give min(400, 120),
    // so it scrolls to 120. A child wider than the view shows its left edge.
    if (at.right() > shown.right())
        horizontalScrollBar()->setValue(std::min(at.left(), at.right() - shown.width() + 1));
    else if (at.left() < shown.left())
        horizontalScrollBar()->setValue(at.left());
}

} // namespace editor
