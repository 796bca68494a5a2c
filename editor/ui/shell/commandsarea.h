#pragma once

#include "editor/ui/shell/editorcommand.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QSettings;
class QWidget;

namespace editor {

// The command table: every command by id, in registration order, with its
// default keys, the user's keys ("keyboard/<id>") and the shortcuts that bind
// them on the window. Panels and menus register their commands here.
class CommandsArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::CommandsArea)
public:
    // Not owned: the window the shortcuts and the keyboard dialog belong to,
    // and its settings.
    struct Services
    {
        QWidget *window = nullptr;
        QSettings *settings = nullptr;
    };
    // What it needs of the shell: the timeline commands for ids not in the
    // table, the tool rail's key letters once keys change, and the notice.
    struct Host
    {
        std::function<void(const QString &)> timelineCommand;
        std::function<void()> keysChanged;
        std::function<void(const QString &)> showStatus;
    };

    CommandsArea(Services services, Host host);

    // Appends a command; a second registration of an id is dropped.
    void addCommand(const QString &id, const QString &text, const QString &group, const QList<QKeySequence> &keys,
                    std::function<void()> action, QAction *menuAction);
    void applyShortcuts();
    // The user's keys ("keyboard/<id>") when stored, else the defaults.
    QList<QKeySequence> keysFor(const QString &id) const;
    // Runs the command of that id, else the timeline command of that id.
    void run(const QString &id);
    bool hasCommand(const QString &id) const;
    const QList<EditorCommand> &commands() const { return m_commands; }
    const EditorCommand *command(const QString &id) const;
    // True when the command is bound to that sequence now.
    bool commandHasKey(const QString &id, const QKeySequence &key) const;
    // The keyboard dialog, modal; OK stores its keys.
    void saveKeyboardShortcuts();
    // What the keyboard dialog's OK does with its keys: defaults remove the
    // setting, anything else is stored (an empty text for none).
    void storeKeyboardShortcuts(const QHash<QString, QList<QKeySequence>> &keys);
    // The setting that holds a command's keys.
    static QString settingsKey(const QString &id);

private:
    Services m_services;
    Host m_host;
    // In registration order.
    QList<EditorCommand> m_commands;
};

} // namespace editor
