// The tool rail's key letters, the two adders for menus and bars, the menus'
// key texts and the key self-test.
#include "editor/ui/editorwindow.h"

#include "editor/app/keyboardshortcuts.h"
#include "editor/catalog/namedicons.h"
#include "editor/ui/keyboarddialog.h"
#include "editor/ui/panelbar.h"
#include "editor/ui/timelinewidget.h"

#include <QAction>
#include <QBoxLayout>
#include <QHash>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

namespace editor {

// Copies the bindings now in force onto the rail buttons, so it has to run again after they
// change. The self-test below checks the blade's letter directly after applyShortcuts().
void EditorWindow::updateToolKeys()
{
    // Rail order, which is the tool mode.
    static const char *const kRailIds[] = {"toolSelect", "toolBlade", "toolRoll",    "toolSlip",
                                           "toolRipple", "toolSlide", "toolStretch", "toolTrackSelect"};
    // Only a command's first key is considered, and only up to three characters: "F2" is shown,
    // "Ctrl+B" leaves the button without a letter.
    const auto shortText = [this](const QString &id) {
        const QList<QKeySequence> keys = m_commandsArea->keysFor(id);
        const QString text = keys.isEmpty() ? QString() : keys.constFirst().toString(QKeySequence::NativeText);
        return text.size() <= 3 ? text : QString();
    };
    // Stops at the shorter of the two lists, so a rail with fewer buttons is fine; the 8 must
    // match the length of kRailIds.
    for (int i = 0; i < m_railKeys.size() && i < 8; ++i) {
        m_railKeys.at(i)->keyText = shortText(QLatin1String(kRailIds[i]));
        m_railKeys.at(i)->update();
    }
    if (m_magnetKey) {
        m_magnetKey->keyText = shortText(QStringLiteral("snap"));
        m_magnetKey->update();
    }
}

// The default keys are not set on the action here; they go to the command area together with the
// action, which keeps user bindings and defaults in one place.
QAction *EditorWindow::addMenuCommand(QMenu *menu, const QString &id, const QString &text, const QString &keys,
                                      std::function<void()> slot, const QString &iconName)
{
    QAction *action = iconName.isEmpty() ? menu->addAction(text) : menu->addAction(namedIcon(iconName), text);
    action->setShortcutContext(Qt::WindowShortcut);
    // Belonging to the window as well as the menu lets the action's shortcut work while the menu
    // is closed.
    addAction(action);
    // Drops the checked flag that triggered() sends. The slot is called without a test, so it must
    // not be empty.
    connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    // The command's name loses the dots of the menu text: "Open..." is listed as "Open".
    QString plain = text;
    plain.remove(QStringLiteral("..."));
    m_commandsArea->addCommand(id, plain, tr("File and windows"), parseKeys(keys), {}, action);
    return action;
}

// The button starts without a parent; the widget that carries the layout takes ownership, and the
// list only keeps a pointer to it.
QToolButton *EditorWindow::addBarButton(QBoxLayout *layout, QList<QToolButton *> *buttons, const QString &iconName,
                                        const QString &text, const QString &toolTip, std::function<void()> slot)
{
    auto *button = new QToolButton;
    button->setIcon(namedIcon(iconName));
    button->setIconSize(QSize(18, 18));
    button->setText(text);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setProperty("compact", text.isEmpty());
    button->setToolTip(toolTip);
    button->setMinimumSize(30, 28);
    // A click leaves the keyboard focus where it was, so keys go on reaching the widget in use.
    button->setFocusPolicy(Qt::NoFocus);
    // Unlike addMenuCommand(), an empty slot is allowed and leaves the button unconnected.
    if (slot)
        connect(button, &QToolButton::clicked, this, [slot = std::move(slot)] { slot(); });
    layout->addWidget(button);
    buttons->append(button);
    return button;
}

// Expects each action to carry its command id in data() and its bare text in the "label" property.
// Building from the label every time keeps key texts from piling up; the tab puts the key in the
// menu's shortcut column.
void EditorWindow::refreshActionTexts(QMenu *menu, const EditorWindow *window)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString label = a->property("label").toString();
        const QList<QKeySequence> keys = window->commandsArea()->keysFor(a->data().toString());
        a->setText(keys.isEmpty() ? label
                                  : label + QLatin1Char('\t') + keys.constFirst().toString(QKeySequence::NativeText));
    }
}

// Returns one line per failure, and an empty list means success. It works on the real settings and
// leaves the blade tool chosen, so nothing may return between the first setValue() and the
// restoring at the end.
QStringList EditorWindow::runKeyTest()
{
    QStringList failures;
    if (m_commandsArea->commands().size() < 80)
        failures.append(QStringLiteral("only %1 commands").arg(m_commandsArea->commands().size()));
    QHash<QString, QString> owners;
    for (const EditorCommand &c : std::as_const(m_commandsArea->commands())) {
        // Default keys must survive being written as text and read back, since bindings are stored
        // as text.
        if (parseKeys(keysText(c.defaultKeys)) != c.defaultKeys)
            failures.append(QStringLiteral("round trip: ") + c.id);
        for (const QKeySequence &key : c.defaultKeys) {
            const QString text = key.toString(QKeySequence::PortableText);
            const auto it = owners.constFind(text);
            if (it != owners.constEnd())
                failures.append(QStringLiteral("%1 on both %2 and %3").arg(text, it.value(), c.id));
            // The latest owner replaces the one before, so a third command on the same key is
            // reported against the second.
            owners.insert(text, c.id);
        }
    }
    const QString blade = QStringLiteral("toolBlade");
    const QString save = QStringLiteral("save");
    const QString ripple = QStringLiteral("rippleStart");
    const auto has = [this](const QString &id, const char *key) {
        return m_commandsArea->commandHasKey(id, QKeySequence(QString::fromLatin1(key)));
    };
    const auto defaultsHeld = [&] { return has(blade, "B") && has(save, "Ctrl+S") && has(ripple, "Q"); };
    if (!defaultsHeld())
        failures.append(QStringLiteral("default keys"));

    // The user's own bindings of the three are put back afterwards.
    QHash<QString, QVariant> kept;
    for (const QString &id : {blade, save, ripple}) {
        // Only bindings that exist are kept; a command without one must end with no entry, not
        // with a stored copy of its default.
        if (m_settings.contains(CommandsArea::settingsKey(id)))
            kept.insert(id, m_settings.value(CommandsArea::settingsKey(id)));
    }
    // Q is taken from the ripple command first, so that the blade can have it without a clash. The
    // bar in the blade's value separates two keys.
    m_settings.setValue(CommandsArea::settingsKey(ripple), QString());
    m_settings.setValue(CommandsArea::settingsKey(blade), QStringLiteral("Q|Ctrl+B"));
    m_settings.setValue(CommandsArea::settingsKey(save), QStringLiteral("F2"));
    m_commandsArea->applyShortcuts();
    if (!(has(blade, "Q") && has(blade, "Ctrl+B") && !has(blade, "B")))
        failures.append(QStringLiteral("rebound tool keys"));
    if (has(ripple, "Q"))
        failures.append(QStringLiteral("a command without keys still has one"));
    if (!(has(save, "F2") && !has(save, "Ctrl+S")))
        failures.append(QStringLiteral("rebound menu keys"));
    // Emits the shortcut's signal directly, which tests the connection without needing a key event
    // or focus. The loop walks a copy of the list.
    if (const EditorCommand *c = m_commandsArea->command(blade)) {
        const QList<QShortcut *> shortcuts = c->shortcuts;
        for (QShortcut *s : shortcuts) {
            if (s->key() == QKeySequence(QStringLiteral("Q")))
                emit s->activated();
        }
    }
    // 1 is the blade's place in kRailIds, and the rail button checked next has the same index.
    if (m_panels->timeline()->tool() != 1)
        failures.append(QStringLiteral("the new key does not run the command"));
    if (m_railKeys.size() < 2 || m_railKeys.at(1)->keyText != QLatin1String("Q"))
        failures.append(QStringLiteral("the tool key shows the old letter"));
    // All three entries are removed before the user's own return, because only then can the
    // defaults be checked.
    for (const QString &id : {ripple, blade, save})
        m_settings.remove(CommandsArea::settingsKey(id));
    m_commandsArea->applyShortcuts();
    if (!defaultsHeld())
        failures.append(QStringLiteral("defaults back"));
    // A second pass is needed only if the user had bindings of their own; otherwise the defaults
    // just applied are already right.
    if (!kept.isEmpty()) {
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
            m_settings.setValue(CommandsArea::settingsKey(it.key()), it.value());
        m_commandsArea->applyShortcuts();
    }
    m_settings.sync();
    return failures;
}

} // namespace editor
