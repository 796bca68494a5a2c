#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

namespace platform {

struct X11Window
{
    quint32 id = 0;
    QString title;
};

// The top-level windows the window manager lists (_NET_CLIENT_LIST), in its
// order; empty without an X display.
QList<X11Window> x11Windows();

// Grabs pictures from the X display through xcb; one object per grabbing thread.
class X11Grabber
{
public:
    X11Grabber();
    ~X11Grabber();
    X11Grabber(const X11Grabber &) = delete;
    X11Grabber &operator=(const X11Grabber &) = delete;

    bool isConnected() const;
    // The root window's area (screen coordinates), as 32-bit RGB.
    QImage grabArea(const QRect &area);
    QImage grabWindow(quint32 window);
    // The id of the first listed window with this exact (trimmed) title, 0 when none.
    quint32 findWindow(const QString &title);
    QList<X11Window> windows();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
