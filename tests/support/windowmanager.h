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

struct ManagedWindow
{
    quint32 id = 0;
    QString name;      // the title the manager shows
    qint64 pid = 0;    // 0 when the window does not say
    bool viewable = false;
    bool minimised = false;
    QRect area;        // the window's own area, in screen coordinates
    QMargins frame;    // the manager's frame around it (title bar on top)
    QRect outer() const { return area.marginsAdded(frame); }
};

// Every window the manager manages, in its stacking order (bottom first).
QList<ManagedWindow> managedWindows(const QByteArray &display);
// The screen's size as X reports it.
QRect screenRect(const QByteArray &display);
// Asks the manager to close `window`, as its close key or Alt+F4 does; without
// a manager the close request goes to the window itself.
bool requestClose(const QByteArray &display, quint32 window);
// Asks the manager to minimise `window`, as its minimise button does.
bool requestMinimise(const QByteArray &display, quint32 window);

} // namespace testsupport
