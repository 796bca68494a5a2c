#include "common/toolwindow.h"

#include "common/windowplacement.h"

#include <QWidget>

void makeOwnWindow(QWidget *window)
{
    // Only before it is shown: a new type re-creates a shown window hidden.
    if (window && !window->isVisible() && window->windowType() == Qt::Dialog && !window->isModal()
        && window->parentWidget())
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}

void showToolWindow(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    makeOwnWindow(window);
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : window;
    // Sized to the screen before it is shown: the window manager frames and
    // places a window at the size it is mapped at, and a fit sent after that
    // may come late on a busy machine, the foot of the window below the screen.
    if (!window->isVisible())
        fitWindowToScreens(window, owner->frameGeometry());
    window->show();
    fitWindowToScreens(window, owner->frameGeometry());
    window->raise();
    window->activateWindow();
}
