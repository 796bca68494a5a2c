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
    window->show();
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : window;
    fitWindowToScreens(window, owner->frameGeometry());
    window->raise();
    window->activateWindow();
}
