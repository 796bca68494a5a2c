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
    // One of no place of its own is sized to the screen before it is shown:
    // the window manager frames and places a window at the size it is mapped
    // at, and a fit sent after may come late on a busy machine, the window's
    // foot below the screen. One given a place (restored, or moved there) is
    // fitted where it stands once shown, with its frame.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved))
        fitWindowToScreens(window, owner->frameGeometry());
    // Opened again, it opens where it was.
    holdPlaceOnShowing(window);
    window->show();
    fitWindowToScreens(window, owner->frameGeometry());
    window->raise();
    window->activateWindow();
}
