#pragma once

#include "studio/engine/livedestination.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QAbstractButton;
class QShortcut;
class QWidget;

// The studio's commands as window-wide shortcuts: each command of the table
// owns one shortcut with the user's key or the table's, and every other part
// of the studio (the remote, the macros, the key panels, the menus) runs a
// command by firing it. A command with a key on screen clicks it; the scene
// keys 1-9 and Ctrl+1-9 come with them.
class ShortcutsArea : public QObject
{
    Q_OBJECT
public:
    // The window the shortcuts answer in.
    struct Services
    {
        QWidget *window = nullptr;
    };
    // What it needs of the studio: the user's keys, the rundown and its Preview
    // row, the two ways a row goes on, and the montage recording's key.
    struct Host
    {
        std::function<const BroadcastSettings &()> settings;
        std::function<int()> sceneCount;
        std::function<int()> rundownCount;
        std::function<int()> previewRow; // the rundown's current row
        std::function<void(int row)> selectRow;
        std::function<void(int row)> cutToRow;
        std::function<void()> editorRecording;
    };

    ShortcutsArea(Services services, Host host, QObject *parent = nullptr);

    // One shortcut per command of the table, the command keys on screen
    // (a missing key is left out), the scene keys 1-9 and Ctrl+1-9, and the keys.
    void build(const QList<std::pair<const char *, QAbstractButton *>> &buttons);
    // A key on screen for a command: its shortcut clicks it while it is enabled.
    void addCommandButton(const QString &id, QAbstractButton *button);
    // A key on screen for a command whose own binding presses it: listed, not connected.
    void listCommandButton(const QString &id, QAbstractButton *button) { m_commandButtons.insert(id, button); }
    // Every command's shortcut takes the user's key, or the table's default.
    void applyShortcuts();
    // A command id, "preview:<row>", "air:<row>" or "editorRec"; false when nothing has that name.
    bool runCommand(const QString &id);
    QShortcut *commandShortcut(const QString &id) const { return m_commandShortcuts.value(id); }
    const QHash<QString, QShortcut *> &commandShortcuts() const { return m_commandShortcuts; }
    const QHash<QString, QAbstractButton *> &commandButtons() const { return m_commandButtons; }
    // The rundown row that becomes Preview when stepping by step from the Preview scene.
    int steppedPreviewRow(int step) const;

    // A key press on an enabled button clicks it (a checkable one toggles); a disabled one ignores it.
    static void clickIfEnabled(QAbstractButton *button);

private:
    Services m_services;
    Host m_host;
    QHash<QString, QShortcut *> m_commandShortcuts;
    QHash<QString, QAbstractButton *> m_commandButtons;
};
