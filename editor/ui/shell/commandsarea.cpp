// The command table: registration, key lookup and binding, and running by id.
#include "editor/ui/shell/commandsarea.h"

#include "editor/app/keyboardshortcuts.h"
#include "editor/ui/help/keyboarddialog.h"

#include "common/windowplacement.h"

#include <QAction>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

namespace editor {

// Holds the commands in a list and turns each one's keys into live bindings, either on its menu
// action or as shortcuts on the window. Callers register commands first and then call
// applyShortcuts, which is also what makes a later change in the settings take effect. Ids that
// the table doesn't know are passed to the host when run.
CommandsArea::CommandsArea(Services services, Host host)
    : m_services(services),
      m_host(std::move(host))
{
}

// Shared by reading, saving and the self-test: "toolBlade" gives "keyboard/toolBlade".
QString CommandsArea::settingsKey(const QString &id)
{
    return QStringLiteral("keyboard/") + id;
}

void CommandsArea::addCommand(const QString &id, const QString &text, const QString &group,
                              const QList<QKeySequence> &keys, std::function<void()> action, QAction *menuAction)
{
    if (command(id))
        return;
    EditorCommand c;
    c.id = id;
    c.text = text;
    c.group = group;
    c.defaultKeys = keys;
    c.action = std::move(action);
    c.menuAction = menuAction;
    m_commands.append(std::move(c));
}

// A linear search. The pointer leads into m_commands, so don't keep it across addCommand, which
// may move the entries.
const EditorCommand *CommandsArea::command(const QString &id) const
{
    for (const EditorCommand &c : m_commands) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

QList<QKeySequence> CommandsArea::keysFor(const QString &id) const
{
    const QString key = settingsKey(id);
    // Presence decides, not content: a stored empty text means no keys and must not bring back the
    // defaults.
    if (m_services.settings->contains(key))
        return parseKeys(m_services.settings->value(key).toString());
    if (const EditorCommand *c = command(id))
        return c->defaultKeys;
    return {};
}

void CommandsArea::applyShortcuts()
{
    for (EditorCommand &c : m_commands) {
        // The old shortcuts go first; otherwise a second call would bind the same keys twice, and
        // Qt treats such a key as ambiguous.
        qDeleteAll(c.shortcuts);
        c.shortcuts.clear();
        const QList<QKeySequence> keys = keysFor(c.id);
        if (c.menuAction) {
            // Replaces the action's whole key list, so an empty list clears it.
            c.menuAction->setShortcuts(keys);
            continue;
        }
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, m_services.window);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, m_services.window, [action = c.action] {
                if (action)
                    action();
            });
            c.shortcuts.append(shortcut);
        }
    }
    // Called after the whole table is bound, so the host sees the final keys.
    m_host.keysChanged();
}

bool CommandsArea::commandHasKey(const QString &id, const QKeySequence &key) const
{
    const EditorCommand *c = command(id);
    if (!c)
        return false;
    if (c->menuAction)
        return c->menuAction->shortcuts().contains(key);
    for (const QShortcut *s : c->shortcuts) {
        if (s->key() == key)
            return true;
    }
    return false;
}

void CommandsArea::run(const QString &id)
{
    if (const EditorCommand *c = command(id)) {
        if (c->action) {
            // A copy: the action may rebuild the table's shortcuts.
            const std::function<void()> action = c->action;
            action();
            return;
        }
        // Reached when the command has no action of its own; triggering the menu entry does its
        // work.
        if (c->menuAction) {
            c->menuAction->activate(QAction::Trigger);
            return;
        }
    }
    m_host.timelineCommand(id);
}

bool CommandsArea::hasCommand(const QString &id) const
{
    // The two track ids aren't looked up in the table; run() hands them to the host if no entry
    // has them.
    return id == QLatin1String("videoTrack") || id == QLatin1String("audioTrack") || command(id);
}

void CommandsArea::storeKeyboardShortcuts(const QHash<QString, QList<QKeySequence>> &keys)
{
    for (const EditorCommand &c : std::as_const(m_commands)) {
        // An id missing from the hash yields an empty list and is stored as having no keys, so
        // pass the keys of all commands, not just the changed ones.
        const QList<QKeySequence> chosen = keys.value(c.id);
        if (chosen == c.defaultKeys)
            m_services.settings->remove(settingsKey(c.id));
        else
            m_services.settings->setValue(settingsKey(c.id), keysText(chosen));
    }
    applyShortcuts();
    m_host.showStatus(tr("Keyboard shortcuts saved"));
}

void CommandsArea::saveKeyboardShortcuts()
{
    QList<KeyboardCommand> list;
    CommandKeys current;
    // The dialog gets copies of the defaults and the current keys, so cancelling it leaves
    // settings and bindings as they were.
    for (const EditorCommand &c : std::as_const(m_commands)) {
        list.append({c.id, c.text, c.group, c.defaultKeys});
        current.insert(c.id, keysFor(c.id));
    }
    KeyboardDialog dialog(list, current, m_services.window);
    fitWindowToScreens(&dialog, m_services.window->frameGeometry());
    if (dialog.exec() == QDialog::Accepted)
        storeKeyboardShortcuts(dialog.keys());
}

} // namespace editor
