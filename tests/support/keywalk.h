#pragma once

// Presses every key and menu entry a user can reach in a window, on each of
// its pages, and tells which of them changed nothing the user can see: no
// window or menu opened or closed, no text, tick, choice, value or greying
// changed, no status message and no line in the event log. Dialogs a press
// opens are closed again at once (counted as its effect), as are the windows
// it opens, so that the walk goes on from the same place.
#include "common/logevent.h"
#include "tests/support/loadbound.h"
#include "tests/support/shownwidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace testsupport {

// The push button under root that reads text, or null.
inline QPushButton *pushButtonReading(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

class KeyWalk : public LogSink
{
public:
    // `skipped` says of a key or entry (its path and text) that the walk must
    // not press it: one that ends the program, say.
    explicit KeyWalk(std::function<bool(const QString &where, const QString &text)> skipped = {})
        : m_skipped(std::move(skipped))
    {
        installLogSink(this);
        m_closer.setInterval(30);
        QObject::connect(&m_closer, &QTimer::timeout, [this] { closeWhatOpened(); });
        m_closer.start();
        // What a key puts on the clipboard is its effect, though nothing on screen shows it.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &m_closer,
                         [this] { ++m_closedDuringPress; });
    }
    ~KeyWalk() override { installLogSink(nullptr); }
    KeyWalk(const KeyWalk &) = delete;
    KeyWalk &operator=(const KeyWalk &) = delete;

    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker lock(&m_mutex);
        ++m_logged;
        m_lastLine = area + QStringLiteral(": ") + text;
    }

    // Shows the window, walks its pages and presses what each shows.
    void walk(QWidget *window)
    {
        window->show();
        QCoreApplication::processEvents();
        m_home = QPointer<QWidget>(window);
        forEachPage(window, [this](QWidget *part) { pressAll(part); });
        if (auto *main = qobject_cast<QMainWindow *>(window); main && main->menuWidget())
            if (auto *bar = qobject_cast<QMenuBar *>(main->menuWidget()))
                for (QAction *a : bar->actions())
                    triggerMenu(a->menu(),
                                windowName(window) + QStringLiteral(" menu bar > ") + drawnText(a->text(), false), 0);
    }

    // The windows and the dialogs that do not block a press stay open as the
    // presses leave them, to see the program end with all of them open.
    void setLeaveOpen(bool on) { m_leaveOpen = on; }

    // A label a window shows its notices in, besides its status bar: it is
    // cleared before each press too, so that a key that says again what the
    // key before it said is heard.
    void addMessageLabel(QLabel *label) { m_messageLabels << label; }

    // A view whose content is painted, not told by widgets (a monitor's
    // picture and guides, a timeline's clips and marks): its pixels before
    // and after each press are compared too.
    void addDrawnView(QWidget *view) { m_drawnViews << view; }

    // What the user sees change in time once a press starts it (a transport
    // running, its picture moving on), told as text: the walk does not wait
    // to watch it move.
    void addStateReader(std::function<QString()> read) { m_readers << std::move(read); }

    // Runs after each press is judged: ends what the press started that goes
    // on changing by itself (a player playing, its clock running), so that
    // the next key is judged by its own effect, not by the clock.
    void setAfterEachPress(std::function<void()> settle) { m_settle = std::move(settle); }

    // "where | key" of every key and entry that changed nothing.
    QStringList silent() const { return m_silent; }
    // The same keys as "window | key", to compare with a list.
    QStringList silentKeys() const { return m_silentKeys; }
    int pressed() const { return m_pressed; }
    // What the press opened outside the program (a web page, a file window),
    // told by whoever stands in for the desktop: it is the key's effect.
    void noteOpenedOutside(const QString &what)
    {
        ++m_closedDuringPress;
        m_opened << what;
    }
    // The titles of the dialogs and windows the presses opened.
    QStringList opened() const { return m_opened; }

private:
    struct Seen
    {
        QString state;
        QSet<QWidget *> windows;
        int logged = 0;
    };

public:
    // A window by its object name, else its class: its title may carry a version or a file name.
    static QString windowName(const QWidget *w)
    {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    }

private:
    static bool isOwnWindow(const QWidget *w)
    {
        return w->isWindow() && w->isVisible() && !qobject_cast<const QMenu *>(w)
            && !w->inherits("QComboBoxPrivateContainer") && !w->inherits("QTipLabel");
    }

    static void describe(const QWidget *w, QString &out)
    {
        out += widgetPath(w);
        out += w->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off");
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            out +=
                QStringLiteral(" [%1|%2|%3|%4]").arg(b->text()).arg(b->isChecked()).arg(b->toolTip(), b->styleSheet());
        else if (auto *l = qobject_cast<const QLabel *>(w))
            out += QStringLiteral(" [%1]").arg(l->pixmap().isNull() ? l->text() : QStringLiteral("picture"));
        else if (auto *e = qobject_cast<const QLineEdit *>(w))
            out += QStringLiteral(" [%1]").arg(e->text());
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            out += QStringLiteral(" [%1/%2]").arg(c->currentIndex()).arg(c->count());
        else if (auto *s = qobject_cast<const QAbstractSlider *>(w))
            out += QStringLiteral(" [%1]").arg(s->value());
        else if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
            out += QStringLiteral(" [%1]").arg(s->text());
        else if (auto *t = qobject_cast<const QTabBar *>(w))
            out += QStringLiteral(" [%1/%2]").arg(t->currentIndex()).arg(t->count());
        else if (auto *s = qobject_cast<const QStackedWidget *>(w))
            out += QStringLiteral(" [%1]").arg(s->currentIndex());
        else if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && v->model()) {
            const QAbstractItemModel *m = v->model();
            out += QStringLiteral(" [%1x%2 %3:%4]")
                       .arg(m->rowCount())
                       .arg(m->columnCount())
                       .arg(v->currentIndex().row())
                       .arg(v->currentIndex().column());
            for (int r = 0; r < std::min(m->rowCount(), 50); ++r)
                out += QLatin1Char(' ') + m->index(r, 0).data().toString() + QLatin1Char('/')
                    + m->index(r, 0).data(Qt::CheckStateRole).toString();
        } else if (auto *bar = qobject_cast<const QStatusBar *>(w))
            out += QStringLiteral(" [%1]").arg(bar->currentMessage());
        out += QLatin1Char('\n');
    }

    // A message shown again by the next key is its message too: each press starts from none.
    void clearMessages()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (QStatusBar *bar : top->findChildren<QStatusBar *>())
                    bar->clearMessage();
        for (const QPointer<QLabel> &label : std::as_const(m_messageLabels))
            if (label)
                label->clear();
    }

    Seen seen()
    {
        Seen s;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!isOwnWindow(top))
                continue;
            s.windows.insert(top);
            s.state += QStringLiteral("window %1 %2\n")
                           .arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle());
            for (const QWidget *w : top->findChildren<QWidget *>())
                if (w->window() == top && w->isVisible())
                    describe(w, s.state);
        }
        for (const QPointer<QWidget> &view : std::as_const(m_drawnViews))
            if (view && view->isVisible()) {
                const QImage picture = view->grab().toImage();
                s.state += QStringLiteral("drawn %1 %2\n")
                               .arg(widgetPath(view))
                               .arg(qHash(QByteArrayView(picture.constBits(), picture.sizeInBytes())));
            }
        for (const std::function<QString()> &read : std::as_const(m_readers))
            s.state += read() + QLatin1Char('\n');
        QMutexLocker lock(&m_mutex);
        s.logged = m_logged;
        return s;
    }

    // Dialogs and menus a press opened stand over it; each is closed, and counts.
    void closeWhatOpened()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++m_closedDuringPress;
            popup->close();
        }
        QWidget *modal = QApplication::activeModalWidget();
        // Left open, a dialog that does not hold the walk up stays: only one
        // that runs its own event loop (the walk is in none of its own) is closed.
        if (modal && m_leaveOpen && QThread::currentThread()->loopLevel() == 0)
            modal = nullptr;
        if (modal) {
            ++m_closedDuringPress;
            m_opened << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    // Hides what the press left open beside the window walked, and shows it again when the press closed it.
    void tidy(const Seen &before)
    {
        closeWhatOpened();
        if (m_settle)
            m_settle();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (isOwnWindow(top) && !before.windows.contains(top)) {
                m_opened << top->windowTitle();
                // A panel taken out of its window goes back in, so that its keys stay to be pressed.
                if (auto *dock = qobject_cast<QDockWidget *>(top))
                    dock->setFloating(false);
                else if (!m_leaveOpen)
                    top->close();
            }
        if (m_home && !m_home->isVisible())
            m_home->show();
        // A panel the press closed opens again, its keys to be pressed too.
        for (const QPointer<QDockWidget> &dock : std::as_const(m_docksShown))
            if (dock && !dock->isVisible())
                dock->show();
        QCoreApplication::processEvents();
    }

    void judge(const Seen &before, const QString &where, const QString &text, const QString &window)
    {
        ++m_pressed;
        if (qEnvironmentVariableIsSet("JORV_KEYWALK_TRACE"))
            qInfo().noquote() << "pressed" << window << "|" << text << "at" << where;
        // Let queued work and zero timers run: their effect is the key's too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        Seen after;
        bool menuChanged = false;
        const auto changedSince = [&](bool drawn) {
            // A menu or dialog the press opened counts, whether or not the closer's timer came round meanwhile.
            closeWhatOpened();
            after = seen();
            menuChanged = m_menu && describeMenu(m_menu, m_menuWhere, 0, m_menuPressed) != m_menuShown;
            return m_closedDuringPress > 0 || after.windows != before.windows || (drawn && after.state != before.state)
                || after.logged != before.logged || menuChanged;
        };
        // A press may set going on a short timer what it says or opens (a
        // panel that rises, and logs so, once the window has its sizes): one
        // that shows nothing at once is heard a moment longer. What the
        // windows show meanwhile is left out, as clocks run in them.
        const bool atOnce = changedSince(true);
        const bool changed =
            atOnce || QTest::qWaitFor([&] { return changedSince(false); }, testsupport::boundUnderLoad(kLateEffectMs));
        if (changed && qEnvironmentVariableIsSet("JORV_KEYWALK_TRACE")) {
            QMutexLocker lock(&m_mutex);
            qInfo().noquote() << (atOnce ? "  changed:" : "  changed a moment later:")
                              << firstChange(before.state, after.state) << "| closed" << m_closedDuringPress
                              << "windows" << (after.windows != before.windows) << "logged"
                              << (after.logged - before.logged) << m_lastLine << "menu" << menuChanged;
        }
        if (!changed) {
            m_silent << where + QStringLiteral(" | ") + text;
            m_silentKeys << window + QStringLiteral(" | ") + text;
        }
        tidy(before);
    }

    // The first line of what the user sees that a press changed, for the trace.
    static QString firstChange(const QString &before, const QString &after)
    {
        const QStringList a = before.split(u'\n');
        const QStringList b = after.split(u'\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a.at(i) != b.at(i))
                return a.at(i) + QStringLiteral(" -> ") + b.at(i);
        return a.size() == b.size() ? QString() : QStringLiteral("(lines %1 -> %2)").arg(a.size()).arg(b.size());
    }

    // A choice already chosen: pressing it again rightly changes nothing.
    static bool chosen(const QAbstractButton *key)
    {
        return key->isCheckable() && key->isChecked() && (key->autoExclusive() || key->group());
    }

    // False for a key pressed already or left alone; else what the user sees before the press.
    bool begin(const QString &where, const QString &text, Seen *before)
    {
        const QString id = where + QLatin1Char('\n') + text;
        if (m_done.contains(id) || (m_skipped && m_skipped(where, text)))
            return false;
        m_done.insert(id);
        clearMessages();
        *before = seen();
        m_closedDuringPress = 0;
        m_docksShown.clear();
        if (m_home)
            for (QDockWidget *dock : m_home->findChildren<QDockWidget *>())
                if (dock->isVisible())
                    m_docksShown << dock;
        return true;
    }

    void press(QAbstractButton *key)
    {
        if (chosen(key))
            return;
        const QString where = windowName(key->window()) + QStringLiteral(" ") + widgetPath(key);
        QString text = drawnText(key->text(), false);
        if (text.isEmpty())
            text = key->toolTip().section(u'\n', 0, 0);
        if (text.isEmpty())
            text = key->objectName().isEmpty() ? key->accessibleName() : key->objectName();
        Seen before;
        // Keys without a name of their own are told apart by themselves.
        if (!begin(where + QString::number(quintptr(key), 16), text, &before))
            return;
        QPointer<QAbstractButton> guard(key);
        QMenu *menu = nullptr;
        if (auto *p = qobject_cast<QPushButton *>(key))
            menu = p->menu();
        if (auto *t = qobject_cast<QToolButton *>(key))
            menu = t->menu();
        const QString window = windowName(key->window());
        key->click();
        judge(before, where, text, window);
        if (guard && menu)
            triggerMenu(menu, where, 0);
    }

    bool doneOrSkipped(const QString &where, const QString &text) const
    {
        return m_done.contains(where + QLatin1Char('\n') + text) || (m_skipped && m_skipped(where, text));
    }

    static bool usable(const QAction *a)
    {
        return a && !a->isSeparator() && a->isVisible() && a->isEnabled()
            // chosen already
            && !(a->isChecked() && a->actionGroup() && a->actionGroup()->isExclusive());
    }

    // The first entry not pressed yet, the menu and its submenus filled as they are about to show.
    QAction *nextEntry(QMenu *menu, const QString &where, int depth, QString *entryWhere, QString *entryText)
    {
        if (!menu || depth > 3)
            return nullptr;
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (!usable(a))
                continue;
            const QString text = drawnText(a->text(), false);
            if (a->menu()) {
                if (QAction *found =
                        nextEntry(a->menu(), where + QStringLiteral(" > ") + text, depth + 1, entryWhere, entryText))
                    return found;
                continue;
            }
            if (doneOrSkipped(where + QStringLiteral(" menu"), text))
                continue;
            *entryWhere = where + QStringLiteral(" menu");
            *entryText = text;
            return a;
        }
        return nullptr;
    }

    // What the menu shows when opened again: each entry's text, tick and greying,
    // less the tick of the entry pressed, which Qt moves by itself.
    static QString describeMenu(QMenu *menu, const QString &where, int depth, const QString &pressed)
    {
        QString out;
        if (!menu || depth > 3)
            return out;
        emit menu->aboutToShow();
        for (const QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString text = drawnText(a->text(), false);
            out += where + QStringLiteral(" | ") + text + (a->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            if (where + QStringLiteral(" menu\n") + text != pressed)
                out += a->isChecked() ? QStringLiteral(" ticked") : QString();
            out += QLatin1Char('\n');
            if (a->menu())
                out += describeMenu(a->menu(), where + QStringLiteral(" > ") + text, depth + 1, pressed);
        }
        return out;
    }

    // Each entry is chosen from the menu opened afresh, as a user opens it
    // again for each: filled from what the entries before it left.
    void triggerMenu(QMenu *menu, const QString &where, int)
    {
        if (!menu)
            return;
        for (int presses = 0; presses < kMostMenuPresses; ++presses) {
            const QString shown = describeMenu(menu, where, 0, QString());
            QString entryWhere;
            QString text;
            QPointer<QAction> a = nextEntry(menu, where, 0, &entryWhere, &text);
            Seen before;
            if (!a || !begin(entryWhere, text, &before))
                return;
            m_menu = menu;
            m_menuWhere = where;
            m_menuPressed = entryWhere + QLatin1Char('\n') + text;
            m_menuShown = describeMenuAgain(shown, m_menuPressed);
            a->trigger();
            judge(before, entryWhere, text, where.section(u' ', 0, 0));
            m_menu = nullptr;
        }
    }

    // The description taken before the press, less the pressed entry's tick, as the one after.
    static QString describeMenuAgain(const QString &shown, const QString &pressed)
    {
        const QString where = pressed.section(u'\n', 0, 0).chopped(int(qstrlen(" menu")));
        const QString line = where + QStringLiteral(" | ") + pressed.section(u'\n', 1);
        QStringList lines = shown.split(u'\n');
        for (QString &l : lines)
            if (l.startsWith(line + QLatin1Char(' ')) && l.endsWith(QLatin1String(" ticked")))
                l.chop(int(qstrlen(" ticked")));
        return lines.join(u'\n');
    }

    void pressAll(QWidget *part)
    {
        QList<QPointer<QAbstractButton>> keys;
        for (QWidget *w : partWidgets(part))
            if (auto *b = qobject_cast<QAbstractButton *>(w);
                b && b->window() == part->window() && b->isVisible() && b->isEnabled())
                keys << b;
        for (const QPointer<QAbstractButton> &key : keys)
            if (key && key->isVisible() && key->isEnabled())
                press(key);
    }

    std::function<bool(const QString &, const QString &)> m_skipped;
    std::function<void()> m_settle;
    QList<std::function<QString()>> m_readers;
    QTimer m_closer;
    QPointer<QWidget> m_home;
    QList<QPointer<QDockWidget>> m_docksShown;
    QList<QPointer<QLabel>> m_messageLabels;
    QList<QPointer<QWidget>> m_drawnViews;
    QSet<QString> m_done;
    QStringList m_silent;
    QStringList m_silentKeys;
    QStringList m_opened;
    int m_pressed = 0;
    int m_closedDuringPress = 0;
    // The menu an entry is pressed in, and what it showed before: shown otherwise when opened again, it changed.
    QPointer<QMenu> m_menu;
    QString m_menuWhere;
    QString m_menuPressed;
    QString m_menuShown;
    static constexpr int kMostMenuPresses = 2000;
    // How long a press that shows nothing at once is heard for an effect on a
    // timer. Only a press that stays silent pays all of it; a layout's chain of
    // short timers took longer than 500 ms on a loaded machine.
    static constexpr int kLateEffectMs = 2000;
    bool m_leaveOpen = false;
    QMutex m_mutex;
    int m_logged = 0;
    QString m_lastLine;
};

} // namespace testsupport
