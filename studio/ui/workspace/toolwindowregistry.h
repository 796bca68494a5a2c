#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;
class ToolWindowsArea; // studio/ui/toolwindowsarea.h: the owner of the made windows

// A scripted command a tool window answers, "<prefix><value>". It opens its
// window and names the window to photograph (null: none) once Qt has laid it
// out and painted it.
struct ToolWindowCommand
{
    using Run = std::function<QWidget *(ToolWindowsArea &area, const QString &value)>;

    const char *prefix = "";
    int pictureAfterMs = 0; // 0: the command takes no picture
    Run run;
};

// A studio command (by its id) the window carries out when its key is
// pressed, the remote presses it or a macro does.
struct ToolWindowShortcut
{
    const char *command = "";
    std::function<void(ToolWindowsArea &area)> run;
    // The window's own key the command stands for, asked once the window is
    // made; a command whose key is null is not bound. Empty: no key.
    std::function<QPushButton *(ToolWindowsArea &area)> button = {};
};

// What the web remote reaches of a window: its actions "<prefix>..." and
// its part of the remote's state. Both are asked only of a made window.
struct ToolWindowRemote
{
    const char *actionPrefix = nullptr; // null: no actions
    std::function<QString(QWidget *window, const QString &action, const QJsonObject &request)> run;
    const char *stateKey = nullptr; // null: no part of the state
    std::function<QJsonObject(const QWidget *window)> state;
};

// The remote hook of a window that answers actions and reports its state itself.
template <class Window>
ToolWindowRemote toolWindowRemote(const char *actionPrefix,
                                  QString (Window::*run)(const QString &action, const QJsonObject &request),
                                  const char *stateKey, QJsonObject (Window::*state)() const)
{
    ToolWindowRemote remote;
    remote.actionPrefix = actionPrefix;
    remote.run = [run](QWidget *window, const QString &action, const QJsonObject &request) {
        return (static_cast<Window *>(window)->*run)(action, request);
    };
    remote.stateKey = stateKey;
    remote.state = [state](const QWidget *window) { return (static_cast<const Window *>(window)->*state)(); };
    return remote;
}

// A key of the control panel lit while its window has something on air; the
// windows say nothing when their air changes, so they are looked at often.
// A lamp that is told instead (by a signal) lights the window's own key.
struct ToolWindowLamp
{
    using Light = std::function<void(bool on)>;

    const char *keyName = nullptr; // the key's object name; null: no lamp looked at
    std::function<bool(const QWidget *window)> onAir;
    // Connects what tells the lamp to light, once the keys are placed; empty: not told.
    std::function<void(ToolWindowsArea &area, const Light &light)> follow = {};
    bool running = false; // a told lamp is green while it runs rather than red on air
};

// The control panel's key that opens a window, in its own cell of the
// panel's grid; the window is made with the key, at start, unless the key
// does something of its own.
struct ToolWindowKey
{
    using Press = std::function<void(ToolWindowsArea &area)>;

    const char *text = nullptr; // user text, translated in the context "ToolWindow"; null: no key
    const char *objectName = nullptr;
    const char *tip = ""; // user text, translated like the text
    int row = 0;
    int column = 0;
    int span = 1;
    Press press = {}; // empty: the key opens its window
};

// The description of one tool window: the code of the window fills it, the
// tool windows area makes the window, places its section and answers its
// commands, so a window comes to the studio without an edit of the shell.
struct ToolWindowInfo
{
    using Build = std::function<QWidget *(ToolWindowsArea &area)>;
    using Page = std::function<QWidget *(QWidget *window)>;

    QString name;           // stable id, also the name of its section
    const char *title = ""; // user text of the section, translated in the context "ToolWindow"
    bool section = false;   // placeable as a section of the main window
    Build build;            // empty: the shell makes the window and hands it over
    Page page;              // the widget its section places; empty: the window itself
    QList<ToolWindowCommand> commands;
    QList<ToolWindowShortcut> shortcuts;
    ToolWindowRemote remote;
    ToolWindowLamp lamp;
    ToolWindowKey key;
    // Made at start although its key does something of its own (with the
    // key) or it has no key (after the keys).
    bool atStart = false;
    // The inputs a made window keeps open (the replay's angles), asked each
    // time the studio chooses the inputs it keeps.
    std::function<QSet<QString>(ToolWindowsArea &area, QWidget *window)> inputs;
    // What a made window holds and has not stored yet (a field still being
    // typed in), written at every clean stop of the studio.
    std::function<void(QWidget *window)> saveAtStop;

    QString displayTitle() const;
};

// A user text of a description, translated in the context "ToolWindow".
QString toolWindowText(const char *text);

// The registered tool windows, in the order of registration, which is the
// order of their sections. Used from the GUI thread only.
class ToolWindows
{
public:
    // Registers a window, replacing the description of the same name in its
    // place (a placeholder filled by its module keeps its order).
    static void add(const ToolWindowInfo &info);
    // Registers a window unless its name is registered already.
    static void provide(const ToolWindowInfo &info);

    static const ToolWindowInfo *byName(const QString &name);
    static QList<const ToolWindowInfo *> all();
};
