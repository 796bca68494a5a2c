// One rule for the keys of every panel, instead of one per panel.
#include "common/panelkeys.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>

bool isItemKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // With Ctrl too: a word or the current item moves, in fields and lists alike.
        return mods == Qt::NoModifier || mods == Qt::ControlModifier;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F2:
        return mods == Qt::NoModifier;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        return mods == Qt::ControlModifier;
    default:
        return false;
    }
}

namespace {

// A widget that keeps its own items: lists, tables, trees, fields, boxes and sliders.
bool holdsItems(const QWidget *widget)
{
    return qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget);
}

// The main window owns the window: its dialogs and tool windows.
bool ownedBy(const QWidget *top, const QWidget *window)
{
    for (const QWidget *owner = top->parentWidget(); owner; owner = owner->parentWidget())
        if (owner == window)
            return true;
    return false;
}

// A shortcut the widget or one around it in its window keeps for that key:
// the panel's own command, which the key still reaches.
bool ownShortcut(const QWidget *widget, const QKeySequence &key)
{
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        for (const QShortcut *s : w->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly))
            if (s->isEnabled() && s->keys().contains(key) && s->context() != Qt::WindowShortcut
                && s->context() != Qt::ApplicationShortcut)
                return true;
        for (const QAction *a : w->actions())
            if (a->isEnabled() && a->shortcuts().contains(key) && a->shortcutContext() != Qt::WindowShortcut
                && a->shortcutContext() != Qt::ApplicationShortcut)
                return true;
    }
    return false;
}

// Where the keys of the window, its docks and its own other windows go.
class KeyRoutes : public QObject
{
public:
    KeyRoutes(QMainWindow *window, const QStringList &windowKeyDocks)
        : QObject(window),
          m_window(window),
          m_windowKeyDocks(windowKeyDocks)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) || !watched->isWidgetType()
            || !m_window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::KeyPress)
            return forwarded(widget, *key);
        if (isItemKey(*key) && takesItemKeys(widget) && !ownShortcut(widget, QKeySequence(key->keyCombination()))) {
            // Accepted here, the key comes to the widget as a key press and
            // no window command takes it.
            key->accept();
        }
        return false;
    }

private:
    bool takesItemKeys(QWidget *widget) const
    {
        // The window's own dialogs and tool windows, not another main window.
        if (QWidget *top = widget->window(); top != m_window)
            return ownedBy(top, m_window);
        for (QWidget *w = widget; w && w != m_window; w = w->parentWidget()) {
            if (auto *dock = qobject_cast<QDockWidget *>(w))
                return !m_windowKeyDocks.contains(dock->objectName());
        }
        return holdsItems(widget);
    }

    // A key that came up to one of the window's own windows unhandled by its widgets.
    bool forwarded(QWidget *top, const QKeyEvent &key) const
    {
        if (!top->isWindow() || top == m_window || !ownedBy(top, m_window))
            return false;
        if (isItemKey(key) || key.key() == Qt::Key_Escape || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab
            || key.isAutoRepeat())
            return false;
        return run(QKeySequence(key.keyCombination()), top->isModal());
    }

    static bool windowWide(Qt::ShortcutContext context)
    {
        return context == Qt::WindowShortcut || context == Qt::ApplicationShortcut;
    }

    bool run(const QKeySequence &key, bool modal) const
    {
        const auto allowed = [modal](const QObject *o) { return !modal || o->property(kKeyOverDialogs).toBool(); };
        for (QShortcut *s : m_window->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (s->isEnabled() && windowWide(s->context()) && s->keys().contains(key) && allowed(s)) {
                emit s->activated();
                return true;
            }
        }
        for (QAction *a : m_window->findChildren<QAction *>()) {
            if (a->isEnabled() && windowWide(a->shortcutContext()) && a->shortcuts().contains(key) && allowed(a)) {
                a->trigger();
                return true;
            }
        }
        return false;
    }

    QPointer<QMainWindow> m_window;
    QStringList m_windowKeyDocks;
};

} // namespace

void routeKeysByFocus(QMainWindow *window, const QStringList &windowKeyDocks)
{
    new KeyRoutes(window, windowKeyDocks);
}
