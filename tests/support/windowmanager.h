#pragma once
// A real window manager (openbox) on a private X server, and what it shows:
// the managed windows with their frames, and closing one as the user's close
// key does. Windows placed by a manager differ from offscreen ones: the
// manager adds a title bar, may move a window to fit and turns a close key
// into a request the program has to answer.
#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "tests/support/xvfbserver.h"

namespace testsupport {

class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    static bool installed();
    // Starts the manager on `display` and waits until it owns the screen.
    bool start(const QByteArray &display, QString *why = nullptr);
    void stop();

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

// A private screen with the manager on it, as a user's desktop is.
class ManagedScreen
{
public:
    static bool installed() { return XvfbServer::installed() && WindowManager::installed(); }
    explicit ManagedScreen(QSize size) : m_screen(size) {}
    bool start(QString *why = nullptr) { return m_screen.start(why) && m_manager.start(m_screen.display(), why); }
    QByteArray display() const { return m_screen.display(); }

private:
    XvfbServer m_screen;
    WindowManager m_manager; // stopped before its screen
};

struct ManagedWindow
{
    quint32 id = 0;
    QString name;      // the title the manager shows
    qint64 pid = 0;    // 0 when the window does not say
    bool viewable = false;
    bool minimised = false;
    QRect area;        // the window's own area, in screen coordinates
    QMargins frame;    // the manager's frame around it (title bar on top)
    quint32 transientFor = 0; // the window a dialog stands over, 0 for a window of its own
    QRect outer() const { return area.marginsAdded(frame); }
};

// A test program's main under a real window manager: a private screen of
// `size` with openbox on it (where both are installed, else the platform the
// environment gives), then `run`, whose result it returns; 1 when the screen
// or the manager does not start. display: the screen's name, empty without one.
int runUnderManager(QSize size, const std::function<int()> &run, QByteArray *display = nullptr);

// Every window the manager manages, in its stacking order (bottom first).
QList<ManagedWindow> managedWindows(const QByteArray &display);
// The screen's size as X reports it.
QRect screenRect(const QByteArray &display);
// Asks the manager to close `window`, as its close key or Alt+F4 does; without
// a manager the close request goes to the window itself.
bool requestClose(const QByteArray &display, quint32 window);
// Asks the manager to minimise `window`, as its minimise button does.
bool requestMinimise(const QByteArray &display, quint32 window);
// Asks the manager to give `window` the focus, as a click on it does.
bool requestActivate(const QByteArray &display, quint32 window);
// The window that has the focus, 0 when none.
quint32 activeWindow(const QByteArray &display);
// A key pressed and let go in `window`: an X key symbol ('s', 0xffbe for
// F1...) and X modifier masks (1 Shift, 4 Control, 8 Alt).
bool sendKey(const QByteArray &display, quint32 window, quint32 keysym, quint16 modifiers = 0);

} // namespace testsupport
