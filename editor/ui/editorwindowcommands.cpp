// The command table: registration, key lookup and binding, running by id,
// the two adders for menus and bars, the montage menu and the key self-test.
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

namespace {

QString settingsKey(const QString &id)
{
    return QStringLiteral("keyboard/") + id;
}

} // namespace

void EditorWindow::addCommand(const QString &id, const QString &text, const QString &group,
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

const EditorCommand *EditorWindow::command(const QString &id) const
{
    for (const EditorCommand &c : m_commands) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

QList<QKeySequence> EditorWindow::keysFor(const QString &id) const
{
    const QString key = settingsKey(id);
    if (m_settings.contains(key))
        return parseKeys(m_settings.value(key).toString());
    if (const EditorCommand *c = command(id))
        return c->defaultKeys;
    return {};
}

void EditorWindow::applyShortcuts()
{
    for (EditorCommand &c : m_commands) {
        qDeleteAll(c.shortcuts);
        c.shortcuts.clear();
        const QList<QKeySequence> keys = keysFor(c.id);
        if (c.menuAction) {
            c.menuAction->setShortcuts(keys);
            continue;
        }
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [action = c.action] {
                if (action)
                    action();
            });
            c.shortcuts.append(shortcut);
        }
    }
    updateToolKeys();
}

bool EditorWindow::commandHasKey(const QString &id, const QKeySequence &key) const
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

void EditorWindow::runCommand(const QString &id)
{
    if (const EditorCommand *c = command(id)) {
        if (c->action) {
            // A copy: the action may rebuild the table's shortcuts.
            const std::function<void()> action = c->action;
            action();
            return;
        }
        if (c->menuAction) {
            c->menuAction->activate(QAction::Trigger);
            return;
        }
    }
    timelineCommand(id);
}

bool EditorWindow::hasCommand(const QString &id) const
{
    return id == QLatin1String("videoTrack") || id == QLatin1String("audioTrack") || command(id);
}

void EditorWindow::updateToolKeys()
{
    // Rail order, which is the tool mode.
    static const char *const kRailIds[] = {"toolSelect", "toolBlade", "toolRoll",    "toolSlip",
                                           "toolRipple", "toolSlide", "toolStretch", "toolTrackSelect"};
    const auto shortText = [this](const QString &id) {
        const QList<QKeySequence> keys = keysFor(id);
        const QString text = keys.isEmpty() ? QString() : keys.constFirst().toString(QKeySequence::NativeText);
        return text.size() <= 3 ? text : QString();
    };
    for (int i = 0; i < m_railKeys.size() && i < 8; ++i) {
        m_railKeys.at(i)->keyText = shortText(QLatin1String(kRailIds[i]));
        m_railKeys.at(i)->update();
    }
    if (m_magnetKey) {
        m_magnetKey->keyText = shortText(QStringLiteral("snap"));
        m_magnetKey->update();
    }
}

void EditorWindow::storeKeyboardShortcuts(const QHash<QString, QList<QKeySequence>> &keys)
{
    for (const EditorCommand &c : std::as_const(m_commands)) {
        const QList<QKeySequence> chosen = keys.value(c.id);
        if (chosen == c.defaultKeys)
            m_settings.remove(settingsKey(c.id));
        else
            m_settings.setValue(settingsKey(c.id), keysText(chosen));
    }
    applyShortcuts();
    showStatus(tr("Keyboard shortcuts saved"));
}

void EditorWindow::saveKeyboardShortcuts()
{
    QList<KeyboardCommand> list;
    CommandKeys current;
    for (const EditorCommand &c : std::as_const(m_commands)) {
        list.append({c.id, c.text, c.group, c.defaultKeys});
        current.insert(c.id, keysFor(c.id));
    }
    KeyboardDialog dialog(list, current, this);
    if (dialog.exec() == QDialog::Accepted)
        storeKeyboardShortcuts(dialog.keys());
}

QAction *EditorWindow::addMenuCommand(QMenu *menu, const QString &id, const QString &text, const QString &keys,
                                      std::function<void()> slot, const QString &iconName)
{
    QAction *action = iconName.isEmpty() ? menu->addAction(text) : menu->addAction(namedIcon(iconName), text);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    QString plain = text;
    plain.remove(QStringLiteral("..."));
    addCommand(id, plain, tr("File and windows"), parseKeys(keys), {}, action);
    return action;
}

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
    button->setFocusPolicy(Qt::NoFocus);
    if (slot)
        connect(button, &QToolButton::clicked, this, [slot = std::move(slot)] { slot(); });
    layout->addWidget(button);
    buttons->append(button);
    return button;
}

void EditorWindow::refreshActionTexts(QMenu *menu, const EditorWindow *window)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString label = a->property("label").toString();
        const QList<QKeySequence> keys = window->keysFor(a->data().toString());
        a->setText(keys.isEmpty() ? label
                                  : label + QLatin1Char('\t') + keys.constFirst().toString(QKeySequence::NativeText));
    }
}

QStringList EditorWindow::runKeyTest()
{
    QStringList failures;
    if (m_commands.size() < 80)
        failures.append(QStringLiteral("only %1 commands").arg(m_commands.size()));
    QHash<QString, QString> owners;
    for (const EditorCommand &c : std::as_const(m_commands)) {
        if (parseKeys(keysText(c.defaultKeys)) != c.defaultKeys)
            failures.append(QStringLiteral("round trip: ") + c.id);
        for (const QKeySequence &key : c.defaultKeys) {
            const QString text = key.toString(QKeySequence::PortableText);
            const auto it = owners.constFind(text);
            if (it != owners.constEnd())
                failures.append(QStringLiteral("%1 on both %2 and %3").arg(text, it.value(), c.id));
            owners.insert(text, c.id);
        }
    }
    const QString blade = QStringLiteral("toolBlade");
    const QString save = QStringLiteral("save");
    const QString ripple = QStringLiteral("rippleStart");
    const auto has = [this](const QString &id, const char *key) {
        return commandHasKey(id, QKeySequence(QString::fromLatin1(key)));
    };
    const auto defaultsHeld = [&] { return has(blade, "B") && has(save, "Ctrl+S") && has(ripple, "Q"); };
    if (!defaultsHeld())
        failures.append(QStringLiteral("default keys"));

    // The user's own bindings of the three are put back afterwards.
    QHash<QString, QVariant> kept;
    for (const QString &id : {blade, save, ripple}) {
        if (m_settings.contains(settingsKey(id)))
            kept.insert(id, m_settings.value(settingsKey(id)));
    }
    m_settings.setValue(settingsKey(ripple), QString());
    m_settings.setValue(settingsKey(blade), QStringLiteral("Q|Ctrl+B"));
    m_settings.setValue(settingsKey(save), QStringLiteral("F2"));
    applyShortcuts();
    if (!(has(blade, "Q") && has(blade, "Ctrl+B") && !has(blade, "B")))
        failures.append(QStringLiteral("rebound tool keys"));
    if (has(ripple, "Q"))
        failures.append(QStringLiteral("a command without keys still has one"));
    if (!(has(save, "F2") && !has(save, "Ctrl+S")))
        failures.append(QStringLiteral("rebound menu keys"));
    if (const EditorCommand *c = command(blade)) {
        const QList<QShortcut *> shortcuts = c->shortcuts;
        for (QShortcut *s : shortcuts) {
            if (s->key() == QKeySequence(QStringLiteral("Q")))
                emit s->activated();
        }
    }
    if (m_timeline->tool() != 1)
        failures.append(QStringLiteral("the new key does not run the command"));
    if (m_railKeys.size() < 2 || m_railKeys.at(1)->keyText != QLatin1String("Q"))
        failures.append(QStringLiteral("the tool key shows the old letter"));
    for (const QString &id : {ripple, blade, save})
        m_settings.remove(settingsKey(id));
    applyShortcuts();
    if (!defaultsHeld())
        failures.append(QStringLiteral("defaults back"));
    if (!kept.isEmpty()) {
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
            m_settings.setValue(settingsKey(it.key()), it.value());
        applyShortcuts();
    }
    m_settings.sync();
    return failures;
}

} // namespace editor
