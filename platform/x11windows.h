#pragma once
// Other programs' top-level windows on the X display: which may be shown in a
// panel, and handing one back to the desktop. Everything is empty or false
// without an X display.
#include <QList>
#include <QRect>
#include <QString>

namespace platform {

struct CandidateWindow
{
    quint32 handle = 0;
    QString title;
    // The program file of the owning process; empty when it cannot be read.
    QString programPath;
};

// Viewable top-level windows of other processes with a title, neither
// transient nor of the desktop, dock or tool types, in stacking order.
QList<CandidateWindow> candidateWindows();
bool windowExists(quint32 handle);
// Empty when the window has none (or is gone).
QString windowTitleOf(quint32 handle);
// A minimised (iconic) window is mapped again.
void restoreWindow(quint32 handle);
// Makes the window a top-level window of the root at that place and size, mapped and raised.
bool handBackWindow(quint32 handle, const QRect &place);
// The parent the X server reports; 0 when the window is gone.
quint32 windowParent(quint32 handle);
quint32 rootWindow();

} // namespace platform

namespace platform {

// Waits until the X server has done everything sent on that connection (the
// program's own xcb connection), so requests on another connection come after.
void syncConnection(void *xcbConnection);

} // namespace platform
