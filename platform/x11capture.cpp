/*
 * Lists the X display's client windows and copies pixels of the screen or of one window into
 * images over xcb. The constructor opens the connection and picks the root window; the public
 * methods check both through isConnected before handing them to the helpers, so without a display
 * they return empty results or 0. The helpers wait for each reply at once and free it themselves.
 * x11Windows makes a grabber for a single call and so opens a new connection each time.
 */
#include "platform/x11capture.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 is only_if_exists: a name the server does not know yet is created, so NONE means the
    // request itself failed.
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    if (!r)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = r->atom;
    free(r);
    return a;
}

QString windowTitle(xcb_connection_t *c, xcb_window_t w, xcb_atom_t netName, xcb_atom_t utf8)
{
    // UTF-8 name first, then the older WM_NAME as Latin-1. An empty title falls through, down to
    // the id in hex: 4194307 gives "Window 0x400003".
    for (int pass = 0; pass < 2; ++pass) {
        const xcb_atom_t prop = pass == 0 ? netName : xcb_atom_t(XCB_ATOM_WM_NAME);
        const xcb_atom_t type = pass == 0 ? utf8 : xcb_atom_t(XCB_ATOM_STRING);
        if (prop == XCB_ATOM_NONE)
            continue;
        // The length counts 32-bit units, so at most 4096 bytes of title are read.
        xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
        if (!r)
            continue;
        const int len = xcb_get_property_value_length(r);
        QString title;
        if (len > 0) {
            const char *data = static_cast<const char *>(xcb_get_property_value(r));
            title = pass == 0 ? QString::fromUtf8(data, len) : QString::fromLatin1(data, len);
        }
        free(r);
        if (!title.isEmpty())
            return title;
    }
    return QStringLiteral("Window 0x%1").arg(w, 0, 16);
}

QList<X11Window> listWindows(xcb_connection_t *c, xcb_window_t root)
{
    QList<X11Window> out;
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (list == XCB_ATOM_NONE)
        return out;
    xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!r)
        return out;
    const int n = xcb_get_property_value_length(r) / int(sizeof(xcb_window_t));
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
    for (int i = 0; i < n; ++i)
        out.append({ids[i], windowTitle(c, ids[i], netName, utf8)});
    free(r);
    return out;
}

QImage grab(xcb_connection_t *c, xcb_drawable_t d, int x, int y, int w, int h)
{
    // Stopped before the casts to uint16_t, where -1 would turn into 65535.
    if (w <= 0 || h <= 0)
        return {};
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u), nullptr);
    if (!r)
        return {};
    QImage out;
    const int len = xcb_get_image_data_length(r);
    // 24- and 32-bit visuals hand out BGRX words, Qt's RGB32 on little-endian machines.
    if ((r->depth == 24 || r->depth == 32) && len >= w * h * 4) {
        const uint8_t *data = xcb_get_image_data(r);
        out = QImage(w, h, QImage::Format_RGB32);
        // Taken from the reply, not from the width: 30720 bytes for 4 rows give 7680 a row.
        const int stride = len / h;
        for (int row = 0; row < h; ++row)
            memcpy(out.scanLine(row), data + size_t(row) * stride, size_t(w) * 4);
    }
    free(r);
    return out;
}

} // namespace

struct X11Grabber::Private
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
};

QList<X11Window> x11Windows()
{
    X11Grabber g;
    return g.windows();
}

X11Grabber::X11Grabber()
    : d(new Private)
{
    if (!getenv("DISPLAY"))
        return;
    int screen = 0;
    d->c = xcb_connect(nullptr, &screen);
    // xcb_connect returns an object even on failure, and that object still has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(d->c)) {
        xcb_disconnect(d->c);
        d->c = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    d->root = it.data ? it.data->root : 0;
}

X11Grabber::~X11Grabber()
{
    if (d->c)
        xcb_disconnect(d->c);
}

bool X11Grabber::isConnected() const
{
    return d->c && d->root;
}

QImage X11Grabber::grabArea(const QRect &area)
{
    if (!isConnected())
        return {};
    return grab(d->c, d->root, area.x(), area.y(), area.width(), area.height());
}

QImage X11Grabber::grabWindow(quint32 window)
{
    if (!isConnected() || !window)
        return {};
    // Asked anew on each grab, so a resized window is fetched at its current size.
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(d->c, xcb_get_geometry(d->c, window), nullptr);
    if (!g)
        return {};
    const int w = g->width, h = g->height;
    free(g);
    return grab(d->c, window, 0, 0, w, h);
}

QList<X11Window> X11Grabber::windows()
{
    return isConnected() ? listWindows(d->c, d->root) : QList<X11Window>();
}

quint32 X11Grabber::findWindow(const QString &title)
{
    if (!isConnected())
        return 0;
    const QList<X11Window> windows = listWindows(d->c, d->root);
    // Only the listed title is trimmed, so an argument with outer spaces never matches.
    for (const X11Window &w : windows)
        if (w.title.trimmed() == title)
            return w.id;
    return 0;
}

} // namespace platform
