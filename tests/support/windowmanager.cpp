/*
 * Runs openbox as a child process on an X display and speaks to that display over short-lived xcb
 * connections, as a separate desktop tool would. The queries read the properties the manager
 * publishes on the root window and on its clients; the requests are events sent to the root or to
 * a window. Each public query or request opens its own Connection and gives an empty, zero or
 * false result when that fails. A request that returns true has reached the X server, but the
 * manager or the program may act on it later, so a caller has to wait for the effect.
 */
#include "windowmanager.h"

#include "tests/support/childdies.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {

// xcb hands replies over as malloc'd memory that the caller has to free().
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// One connection and the screen its display name selects. c is null when connecting failed; the
// methods and screen may be used only after c was checked.
struct Connection
{
    explicit Connection(const QByteArray &display)
    {
        int screenNo = 0;
        c = xcb_connect(display.constData(), &screenNo);
        // xcb_connect() returns an object even on failure, and that object too has to be released
        // with xcb_disconnect().
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // xcb gives the screen as a number, but the setup data has to be walked to reach it:
        // ":5.1" gives screenNo 1 and one step.
        for (int i = 0; i < screenNo && it.rem; ++i)
            xcb_screen_next(&it);
        screen = it.data;
    }
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
    // A copy would disconnect the same connection twice.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    xcb_atom_t atom(const char *name) const
    {
        // The 0 makes the server create a name it does not know yet, so XCB_ATOM_NONE comes back
        // only when the reply fails. Each call waits for the server, so look an atom up once
        // before a loop.
        Reply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : XCB_ATOM_NONE;
    }
    // The property's 32-bit values (empty when it is not set).
    QList<quint32> cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const
    {
        QList<quint32> out;
        // The limit of 4096 counts 32-bit units, so at most 4096 values are read. A window that
        // has gone gives a null reply and so an empty list.
        Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
        if (p && p->format == 32) {
            const auto *v = static_cast<const quint32 *>(xcb_get_property_value(p.get()));
            // The length is in bytes: 12 bytes are 3 values.
            for (int i = 0; i < xcb_get_property_value_length(p.get()) / 4; ++i)
                out.append(v[i]);
        }
        return out;
    }
    QString text(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const
    {
        Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
        if (!p || p->format != 8)
            return {};
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(p.get())),
                                 xcb_get_property_value_length(p.get()));
    }

    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
};

// True once the server has taken in every request sent so far: a connection
// that closes at once may leave the last of them unread.
bool settled(const Connection &x)
{
    // The server handles one connection's requests in order, so the answer to this one shows that
    // the earlier ones were processed. The focus itself does not matter; waiting for the reply
    // also flushes xcb's queue.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return sync != nullptr;
}

bool managerRuns(const Connection &x)
{
    // A manager that follows the EWMH convention puts the id of a window of its own in this root
    // property.
    const QList<quint32> check =
        x.cardinals(x.screen->root, x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    return !check.isEmpty() && check.first() != 0;
}

// A request about `window` to the manager, sent as the root window's client message.
void askManager(const Connection &x, quint32 window, const char *type, quint32 first, quint32 second)
{
    // Zeroed first, so the data words after the second go out as 0. The event is only queued here:
    // the caller must end with settled() before its connection closes.
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = x.atom(type);
    ev.data.data32[0] = first;
    ev.data.data32[1] = second;
    // A window manager listens on the root with these substructure masks, which is how the event
    // reaches it.
    xcb_send_event(x.c, 0, x.screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&ev));
}

} // namespace

WindowManager::~WindowManager()
{
    // The process ends while m_home still exists, so its home folder is not removed under it.
    stop();
}

bool WindowManager::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

bool WindowManager::start(const QByteArray &display, QString *why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        if (why)
            *why = QStringLiteral("openbox is not installed");
        return false;
    }
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // A home of its own keeps a user's openbox settings out of the test.
    e.insert(QStringLiteral("HOME"), m_home.path());
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    m_process.setProcessEnvironment(e);
    // Its words would go to CTest's own output, which stays open while it runs.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    endWithTheTest(m_process);
    m_process.start(program, {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(5000)) {
        if (why)
            *why = m_process.errorString();
        return false;
    }
    // A started process does not yet manage the screen, so each pass looks for the manager's root
    // property over a fresh connection. waitForFinished(100) is both the pause between passes and
    // the check that openbox is still alive.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        {
            Connection x(display);
            if (x.c && managerRuns(x))
                return true;
        }
        if (m_process.waitForFinished(100)) {
            if (why)
                *why = QStringLiteral("openbox ended at once (exit code %1)").arg(m_process.exitCode());
            return false;
        }
    }
    if (why)
        *why = QStringLiteral("openbox did not take the screen within 15 s");
    stop();
    return false;
}

void WindowManager::stop()
{
    // Does nothing when no process runs, so it may be called repeatedly or before start(). A
    // process that ignores terminate() for 5 s is killed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QList<ManagedWindow> managedWindows(const QByteArray &display)
{
    QList<ManagedWindow> out;
    Connection x(display);
    if (!x.c)
        return out;
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    const xcb_atom_t netName = x.atom("_NET_WM_NAME");
    const xcb_atom_t netPid = x.atom("_NET_WM_PID");
    const xcb_atom_t extents = x.atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t state = x.atom("_NET_WM_STATE");
    const xcb_atom_t hidden = x.atom("_NET_WM_STATE_HIDDEN");
    // A window can vanish while the list is walked. Its replies are then null, and the fields they
    // would have filled keep their defaults.
    for (quint32 id : x.cardinals(x.screen->root, x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW)) {
        ManagedWindow w;
        w.id = id;
        w.name = x.text(id, netName, utf8);
        // Older programs set only WM_NAME, whose type varies, so any type is accepted; the bytes
        // are read as UTF-8 all the same.
        if (w.name.isEmpty())
            w.name = x.text(id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        const QList<quint32> pid = x.cardinals(id, netPid, XCB_ATOM_CARDINAL);
        w.pid = pid.isEmpty() ? 0 : pid.first();
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, id), nullptr));
        w.viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        w.minimised = x.cardinals(id, state, XCB_ATOM_ATOM).contains(hidden);
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, id), nullptr));
        // The geometry's own x and y are relative to the parent, which is the manager's frame once
        // the window is in one. Translating the window's corner (0, 0) to the root gives the place
        // on the screen.
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            x.c, xcb_translate_coordinates(x.c, id, x.screen->root, 0, 0), nullptr));
        if (g && t)
            w.area = QRect(t->dst_x, t->dst_y, g->width, g->height);
        const QList<quint32> f = x.cardinals(id, extents, XCB_ATOM_CARDINAL);
        // The property lists left, right, top, bottom, but QMargins takes left, top, right,
        // bottom: {1, 2, 20, 5} becomes QMargins(1, 20, 2, 5).
        if (f.size() == 4)
            w.frame = QMargins(int(f[0]), int(f[2]), int(f[1]), int(f[3]));
        const QList<quint32> over = x.cardinals(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        w.transientFor = over.isEmpty() ? 0 : over.first();
        out.append(w);
    }
    return out;
}

QRect screenRect(const QByteArray &display)
{
    Connection x(display);
    return x.c ? QRect(0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels) : QRect();
}

bool requestClose(const QByteArray &display, quint32 window)
{
    Connection x(display);
    if (!x.c)
        return false;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    if (managerRuns(x)) {
        // What a close key or a task bar sends: the manager then asks the window.
        // 2: from a pager or a user's tool, not the program itself.
        askManager(x, window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, 2);
    } else {
        // The ICCCM close request, which leaves it to the program whether to close. With an empty
        // event mask the X server delivers the event to the client that created the window.
        ev.window = window;
        ev.type = x.atom("WM_PROTOCOLS");
        ev.data.data32[0] = x.atom("WM_DELETE_WINDOW");
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x.c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    }
    return settled(x);
}

bool requestMinimise(const QByteArray &display, quint32 window)
{
    Connection x(display);
    if (!x.c)
        return false;
    constexpr quint32 kIconicState = 3;
    askManager(x, window, "WM_CHANGE_STATE", kIconicState, 0);
    return settled(x);
}

bool requestActivate(const QByteArray &display, quint32 window)
{
    Connection x(display);
    if (!x.c)
        return false;
    // 2: asked for by a pager or a user's tool, which the manager obeys.
    askManager(x, window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
    return settled(x);
}

quint32 activeWindow(const QByteArray &display)
{
    Connection x(display);
    if (!x.c)
        return 0;
    const QList<quint32> active = x.cardinals(x.screen->root, x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.isEmpty() ? 0 : active.first();
}

// The event goes straight to the window, whichever one has the focus. Returns false when no key of
// the current layout has the symbol in its first column.
bool sendKey(const QByteArray &display, quint32 window, quint32 keysym, quint16 modifiers)
{
    Connection x(display);
    if (!x.c)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(x.c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        x.c, xcb_get_keyboard_mapping(x.c, setup->min_keycode, uint8_t(count)), nullptr));
    if (!map)
        return false;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    xcb_keycode_t code = 0;
    // The table has `per` symbols for each keycode, the plain one first. With min_keycode 8 and
    // per 7, i = 31 looks at syms[217] and stands for keycode 39. Shifted symbols are not
    // searched: for a capital, pass the plain letter and the Shift mask.
    for (int i = 0; i < count && code == 0; ++i)
        if (syms[i * per] == keysym)
            code = xcb_keycode_t(setup->min_keycode + i);
    if (code == 0)
        return false;
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        // Press and release share one layout in xcb, so this struct serves both, told apart by
        // response_type.
        xcb_key_press_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = type;
        ev.detail = code;
        ev.time = XCB_CURRENT_TIME;
        ev.root = x.screen->root;
        ev.event = window;
        ev.state = modifiers;
        ev.same_screen = 1;
        xcb_send_event(x.c, 0, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&ev));
    }
    return settled(x);
}

int runUnderManager(QSize size, const std::function<int()> &run, QByteArray *display)
{
    // Declared before the manager and so destroyed after it: openbox is stopped while its X server
    // still runs.
    XvfbServer screen(size);
    WindowManager manager;
    if (XvfbServer::installed() && WindowManager::installed()) {
        QString why;
        // The manager needs the display name that the started screen provides, so the order
        // matters, and a failed screen skips the manager.
        if (!screen.start(&why) || !manager.start(screen.display(), &why)) {
            std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(why));
            return 1;
        }
        if (display)
            *display = screen.display();
        // Qt reads both variables when the application object is created, so `run` has to create
        // it itself. They stay set for the whole process afterwards.
        qputenv("DISPLAY", screen.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    return run();
}

} // namespace testsupport
