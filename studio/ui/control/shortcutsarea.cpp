// The studio's commands as window-wide shortcuts: each command owns one
// shortcut, and every other part of the studio runs a command by firing it.
#include "studio/ui/control/shortcutsarea.h"

#include "studio/model/studiocommands.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

ShortcutsArea::ShortcutsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// A null button is accepted too, so callers need not check first.
void ShortcutsArea::clickIfEnabled(QAbstractButton *button)
{
    if (button && button->isEnabled())
        button->click();
}

int ShortcutsArea::steppedPreviewRow(int step) const
{
    // The count is read from the host at each call, so the result follows scenes added or removed
    // since the last step.
    const int count = m_host.sceneCount();
    // Without scenes there is no row to step to, and the modulo below would divide by zero.
    if (count == 0)
        return -1;
    const int preview = std::max(m_host.previewRow(), 0);
    // C++ keeps the sign in %, so count is added before the second modulo: with 5 scenes, row 0
    // and step -1 give (-1 + 5) % 5 = 4. A Preview row of -1 counts as row 0.
    return ((preview + step) % count + count) % count;
}

void ShortcutsArea::build(const QList<std::pair<const char *, QAbstractButton *>> &buttons)
{
    // The shortcuts must exist before the buttons are attached, as addCommandButton looks each one
    // up by id. They get their keys at the end, in applyShortcuts.
    for (const StudioCommand &c : studioCommands()) {
        auto *shortcut = new QShortcut(m_services.window);
        shortcut->setContext(Qt::WindowShortcut);
        m_commandShortcuts.insert(QLatin1String(c.id), shortcut);
    }
    for (const auto &[id, button] : buttons)
        if (button)
            addCommandButton(QLatin1String(id), button);

    // The scene keys: 1-9 into Preview, Ctrl+1-9 on air at once.
    for (int n = 1; n <= 9; ++n) {
        // The scene keys stay out of m_commandShortcuts, so applyShortcuts never changes them and
        // runCommand cannot fire them by id.
        auto *preview = new QShortcut(QKeySequence(QString::number(n), QKeySequence::NativeText), m_services.window);
        connect(preview, &QShortcut::activated, this, [this, n] {
            if (m_host.rundownCount() >= n)
                m_host.selectRow(n - 1);
        });
        auto *air =
            new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(n), QKeySequence::NativeText), m_services.window);
        connect(air, &QShortcut::activated, this, [this, n] { m_host.cutToRow(n - 1); });
    }
    applyShortcuts();
}

void ShortcutsArea::addCommandButton(const QString &id, QAbstractButton *button)
{
    m_commandButtons.insert(id, button);
    // The button is the connection's context, so the connection ends when the button is destroyed.
    // An id outside the command table has no shortcut and is only listed.
    if (QShortcut *shortcut = m_commandShortcuts.value(id))
        connect(shortcut, &QShortcut::activated, button, [button] { clickIfEnabled(button); });
}

void ShortcutsArea::applyShortcuts()
{
    // Can run again whenever the user's keys change, but only after build, which gives every
    // command of the table its shortcut.
    const QMap<QString, QString> &shortcuts = m_host.settings().shortcuts;
    for (const StudioCommand &c : studioCommands()) {
        const QString id = QLatin1String(c.id);
        const auto user = shortcuts.constFind(id);
        // A stored empty key means the user took the key away.
        const QString key = user != shortcuts.constEnd() ? *user : QString::fromLatin1(c.defaultKey);
        m_commandShortcuts.value(id)->setKey(QKeySequence(key, QKeySequence::NativeText));
    }
}

bool ShortcutsArea::runCommand(const QString &id)
{
    // For a row id the result tells whether the number could be read, not whether the row exists:
    // with 5 scenes "preview:9" returns true and selects nothing, while "preview:x" returns false.
    bool isRow = false;
    if (id.startsWith(QLatin1String("preview:"))) {
        const int row = id.mid(8).toInt(&isRow);
        if (isRow && row >= 0 && row < m_host.sceneCount())
            m_host.selectRow(row);
        return isRow;
    }
    if (id.startsWith(QLatin1String("air:"))) {
        const int row = id.mid(4).toInt(&isRow);
        if (isRow && row >= 0 && row < m_host.sceneCount())
            m_host.cutToRow(row);
        return isRow;
    }
    if (id == QLatin1String("editorRec")) {
        m_host.editorRecording();
        return true;
    }
    QShortcut *shortcut = m_commandShortcuts.value(id);
    if (!shortcut)
        return false;
    // Emitting the signal runs whatever is connected to the shortcut, so a command works even when
    // the user has taken its key away.
    emit shortcut->activated();
    return true;
}
