/*
 * Calls the given callback before the filtered widget handles its own resize or show, then lets
 * the event through.
 */
#include "studio/ui/scenes/cornerkeeper.h"

#include <QEvent>

CornerKeeper::CornerKeeper(QObject *parent, std::function<void()> placement)
    : QObject(parent),
      m_placement(std::move(placement))
{
}

bool CornerKeeper::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        m_placement();
    return false;
}
