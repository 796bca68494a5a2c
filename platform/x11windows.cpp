/*
 * Finds other programs' windows on the X display, and reads, maps or reparents a single one by its
 * handle. The calls that take a handle or list windows open a Connection of their own and close it
 * on return, so nothing is kept between calls and a handle may be stale by the next one.
 * candidateWindows takes the ids from topLevels and drops the unfit ones with the property
 * helpers. syncConnection works instead on a connection the caller hands in and leaves it open.
 */
#include "platform/x11windows.h"

#include <QFile>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace platform {

namespace {

// An xcb connection for the length of one call. It is true only with both a connection and a root
// window, so callers test it before they use c or root.
struct Connection
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    Connection()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        int screen = 0;
        c = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            // Cleared so that the destructor does not disconnect a second time.
            c = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        root = it.data ? it.data->root : 0;
    }
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    explicit operator bool() const { return c && root; }
};

// xcb replies come from malloc, so free is the deleter and has to be given to each Reply. A failed
// request gives a null one.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name),
                                                           nullptr),
                                     &free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// length counts 32-bit units, so the default reads at most 4096 bytes. A reply also comes back,
// with an empty value, when the window lacks the property or holds it under another type; callers
// therefore check the length, format or type as well.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                         uint32_t length = 1024)
{
    return {xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, length), nullptr), &free};
}

QString titleOf(xcb_connection_t *c, xcb_window_t w)
{
    // The UTF-8 title wins over WM_NAME, which is read as Latin-1. The reply lives to the end of
    // the if, after the text was copied out of it.
    if (auto r = property(c, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
        r && xcb_get_property_value_length(r.get()) > 0)
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r.get())),
                                 xcb_get_property_value_length(r.get()));
    if (auto r = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING); r && xcb_get_property_value_length(r.get()) > 0)
        return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(r.get())),
                                   xcb_get_property_value_length(r.get()));
    return {};
}

bool hasProperty(xcb_connection_t *c, xcb_window_t w, xcb_atom_t prop)
{
    // One unit is enough to learn whether the property is there: a missing one is answered with
    // type NONE, while an empty one still counts as present.
    auto r = property(c, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 1);
    return r && r->type != XCB_ATOM_NONE;
}

QList<xcb_atom_t> atomsOf(xcb_connection_t *c, xcb_window_t w, xcb_atom_t prop)
{
    QList<xcb_atom_t> out;
    // With format 32 the value is an array of four-byte atoms: 12 bytes give 3 of them.
    if (auto r = property(c, w, prop, XCB_ATOM_ATOM); r && r->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
        for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
            out.append(atoms[i]);
    }
    return out;
}

// The X server's own word on the client's process, for programs that set no _NET_WM_PID.
quint32 serverPidOf(xcb_connection_t *c, xcb_window_t w)
{
    xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> r(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &wanted),
                                                                             nullptr),
                                              &free);
    if (!r)
        return 0;
    // The mask and the length of each value are checked before it is read as a process id; 0 at
    // the end means the server gave none.
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem; xcb_res_client_id_value_next(&it))
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) >= 1)
            return *xcb_res_client_id_value_value(it.data);
    return 0;
}

quint32 pidOf(xcb_connection_t *c, xcb_window_t w)
{
    auto r = property(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
    // An absent property has format 0 and no value, so it ends here and the server is asked
    // instead.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return serverPidOf(c, w);
    return *static_cast<const quint32 *>(xcb_get_property_value(r.get()));
}

bool isViewable(xcb_connection_t *c, xcb_window_t w, bool *overrideRedirect)
{
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w),
                                                                               nullptr),
                                               &free);
    // Leaves overrideRedirect untouched, so the caller has to initialise it.
    if (!a)
        return false;
    *overrideRedirect = a->override_redirect;
    // Viewable means that the ancestors are mapped too, not just the window.
    return a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QList<xcb_window_t> childrenOf(xcb_connection_t *c, xcb_window_t w)
{
    QList<xcb_window_t> out;
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &free);
    if (!r)
        return out;
    // The ids lie inside the reply's memory and are copied out before it is freed.
    const xcb_window_t *kids = xcb_query_tree_children(r.get());
    for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i)
        out.append(kids[i]);
    return out;
}

// The program windows: the window manager's client list, or without one the root's children.
QList<xcb_window_t> topLevels(const Connection &x)
{
    QList<xcb_window_t> out;
    if (auto r = property(x.c, x.root, atom(x.c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096); r && r->format == 32) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
        for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
            out.append(ids[i]);
    }
    // Also reached when the property exists but lists no window.
    if (out.isEmpty())
        out = childrenOf(x.c, x.root);
    return out;
}

} // namespace

QList<CandidateWindow> candidateWindows()
{
    QList<CandidateWindow> out;
    Connection x;
    if (!x)
        return out;
    const xcb_atom_t type = atom(x.c, "_NET_WM_WINDOW_TYPE");
    // A window can carry several types, and one of these among them is enough to drop it; a window
    // without a type passes.
    const QList<xcb_atom_t> refused = {atom(x.c, "_NET_WM_WINDOW_TYPE_DESKTOP"), atom(x.c, "_NET_WM_WINDOW_TYPE_DOCK"),
                                       atom(x.c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                       atom(x.c, "_NET_WM_WINDOW_TYPE_UTILITY")};
    const quint32 own = quint32(getpid());
    for (xcb_window_t w : topLevels(x)) {
        bool overrideRedirect = false;
        // Override-redirect windows, such as menus and tooltips, bypass the window manager.
        if (!isViewable(x.c, w, &overrideRedirect) || overrideRedirect)
            continue;
        if (hasProperty(x.c, w, XCB_ATOM_WM_TRANSIENT_FOR))
            continue;
        bool tool = false;
        for (xcb_atom_t a : atomsOf(x.c, w, type))
            tool = tool || refused.contains(a);
        if (tool)
            continue;
        const quint32 pid = pidOf(x.c, w);
        // An unknown process has pid 0, which never equals own, so its window stays in the list
        // with an empty path.
        if (pid == own)
            continue;
        const QString title = titleOf(x.c, w);
        if (title.isEmpty())
            continue;
        // The link names the program file, e.g. /proc/4242/exe for pid 4242; the result is empty
        // when the link cannot be read.
        const QString path = pid ? QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) : QString();
        out.append({w, title, path});
    }
    return out;
}

bool windowExists(quint32 handle)
{
    Connection x;
    if (!x || !handle)
        return false;
    // For a window that is gone the server answers with an error, which arrives here as a null
    // reply.
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(x.c,
                                                                               xcb_get_window_attributes(x.c, handle),
                                                                               nullptr),
                                               &free);
    return bool(a);
}

QString windowTitleOf(quint32 handle)
{
    Connection x;
    return x && handle ? titleOf(x.c, handle) : QString();
}

void restoreWindow(quint32 handle)
{
    Connection x;
    if (!x || !handle)
        return;
    const xcb_atom_t wmState = atom(x.c, "WM_STATE");
    constexpr uint32_t kIconicState = 3;
    // WM_STATE is both the name and the type of the property, and its first word is the state. A
    // window without it, or in another state, is left alone.
    if (auto r = property(x.c, handle, wmState, wmState, 2); r && r->format == 32
        && xcb_get_property_value_length(r.get()) >= 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(r.get())) == kIconicState) {
        xcb_map_window(x.c, handle);
        // xcb buffers requests and nothing here waits for a reply, so the request is pushed out
        // before x disconnects.
        xcb_flush(x.c);
    }
}

bool handBackWindow(quint32 handle, const QRect &place)
{
    Connection x;
    if (!x || !handle)
        return false;
    // The checked form makes xcb_request_check wait for the server's verdict; on a refusal nothing
    // further is sent.
    xcb_void_cookie_t cookie = xcb_reparent_window_checked(x.c, handle, x.root, int16_t(place.x()), int16_t(place.y()));
    if (Reply<xcb_generic_error_t> error(xcb_request_check(x.c, cookie), &free); error)
        return false;
    // The values have to follow the bit order of the mask: x, y, width, height, stack mode. A
    // negative place passes as two's complement, -10 as 4294967286.
    const uint32_t values[] = {uint32_t(place.x()), uint32_t(place.y()), uint32_t(place.width()),
                               uint32_t(place.height()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(x.c, handle,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
                             | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_map_window(x.c, handle);
    xcb_flush(x.c);
    // A round trip: the reply comes after the server has worked through the requests above, so
    // they are done before x closes. The answer itself is not used.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr), &free);
    return true;
}

quint32 windowParent(quint32 handle)
{
    Connection x;
    if (!x || !handle)
        return 0;
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(x.c, xcb_query_tree(x.c, handle), nullptr), &free);
    // The root window has parent 0 too, the same result as for a window that is gone.
    return r ? r->parent : 0;
}

quint32 rootWindow()
{
    Connection x;
    return x ? x.root : 0;
}

} // namespace platform

namespace platform {

void syncConnection(void *xcbConnection)
{
    auto *c = static_cast<xcb_connection_t *>(xcbConnection);
    if (!c || xcb_connection_has_error(c))
        return;
    // The reply is only waited for, since the server answers in order; free accepts the null of a
    // connection that broke meanwhile.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace platform
