#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QByteArray;
class QWidget;

// Where a window stands on the screens: at its own size when that fits
// the available area of its screen and at the area's size when it does not,
// never below its minimum; a window made smaller, or found off every screen,
// is placed inside the area.
struct WindowPlace
{
    QRect geometry; // the window without its frame, as it stands
    QSize minimum;  // the smallest it may become
    QMargins frame; // title bar and borders around geometry
    // Placed by the program with a frame it guessed: the whole frame comes
    // inside the area, not only enough of it to be reached.
    bool wholeInside = false;
};

// Whether a frame rectangle, less 40 pixels left and right and 20 at the
// top and bottom, meets one of the available areas.
bool onAScreen(const QRect &frame, const QList<QRect> &available);

// The geometry, without its frame, the window gets among the available
// areas; one that lies off all of them is centred on centre first.
QRect placeWindow(const WindowPlace &window, const QList<QRect> &available, const QPoint &centre);

// The available areas of the real screens.
QList<QRect> availableScreenAreas();

// Places a window over the real screens; one off them all comes to the
// middle of anchor (the main window's frame). A window neither shown nor
// placed yet only takes the size it will have there, room kept for its frame.
void fitWindowToScreens(QWidget *window, const QRect &anchor);

// Before a window is shown: one shown before is placed where it stood then
// before it is mapped, and held there while it is fitted after showing,
// whatever place its window manager gives it.
void holdPlaceOnShowing(QWidget *window);

// Restores a saved geometry (QWidget::saveGeometry) only when the place it
// holds is on a screen, and fits the window there; false when the saved
// place was left unused.
bool restoreWindowOnScreens(QWidget *window, const QByteArray &saved, const QRect &anchor);
