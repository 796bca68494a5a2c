/*
 * Controls a web page held by the capture hub through short text commands, from its own buttons or
 * from callers. A command is cut into a verb and its rest, and then becomes input events for the
 * page's widget, a navigation or a file with a picture or report. The page is looked up in the hub
 * for each use and not stored, so a command on a page that is gone fails with a message. After a
 * command the address and status lines are read anew.
 */
#include "studio/sources/browsercontrolwindow.h"

#include "studio/sources/capturehub.h"
#include "studio/sources/webpageinput.h"

#include <QApplication>
#include <QBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QWebEngineView>
#include <QWheelEvent>

namespace {

// Returns false so that a failing command can store its message and leave in one statement;
// callers that want no message pass null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A report or picture goes only to an absolute path of a file, never a folder.
bool usablePath(const QString &path)
{
    // A relative path would depend on the working folder, and an empty one is refused as well
    // because it is not absolute.
    return QDir::isAbsolutePath(path) && !QFileInfo(path).isDir();
}

} // namespace

BrowserControlWindow::BrowserControlWindow(CaptureHub *hub, QWidget *parent)
    : QDialog(parent)
    , m_hub(hub)
{
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *back = new QPushButton(tr("Back"), this);
    auto *reload = new QPushButton(tr("Reload"), this);
    m_address = new QLineEdit(this);
    row->addWidget(back);
    row->addWidget(reload);
    row->addWidget(m_address, 1);
    layout->addLayout(row);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    connect(back, &QPushButton::clicked, this, [this] { runPageCommand(QStringLiteral("back")); });
    connect(reload, &QPushButton::clicked, this, [this] {
        if (WebPageInput *p = page())
            p->reload();
    });
    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        // Goes straight to the hub without asking for an open page, so an address can be entered
        // while the status line says that none is open.
        if (m_hub && !m_sourceId.isEmpty())
            m_hub->pageCommand(m_sourceId, m_address->text().trimmed());
    });
    refresh();
}

WebPageInput *BrowserControlWindow::page() const
{
    // Null without a hub, without an input for this source, or when that input is not a web page.
    auto *p = m_hub ? qobject_cast<WebPageInput *>(m_hub->browserInput(m_sourceId)) : nullptr;
    return p && p->view() ? p : nullptr; // a page whose engine has not started is not open
}

void BrowserControlWindow::openFor(const QString &captureId, const QString &name)
{
    // Only switches the source and the title; showing the window is left to the caller.
    m_sourceId = captureId;
    setWindowTitle(tr("Control page: %1").arg(name));
    refresh();
}

void BrowserControlWindow::refresh()
{
    const WebPageInput *p = page();
    // Replaces whatever has been typed into the address line, also after each page command.
    m_address->setText(p ? p->address() : QString());
    m_status->setText(p ? QString() : tr("The page is not open."));
}

bool BrowserControlWindow::runPageCommand(const QString &command, QString *error)
{
    WebPageInput *p = page();
    if (!p)
        return fail(error, tr("The page is not open."));
    const bool ok = runOn(p, p->view(), command.trimmed(), error);
    // Runs after failed commands too, so the lines show the page as it is now.
    refresh();
    return ok;
}

bool BrowserControlWindow::runOn(WebPageInput *p, QWebEngineView *view, const QString &command, QString *error)
{
    // The verb may be in any case, while the rest keeps its own for texts, paths and addresses.
    // "wheel 10 20 -120" gives the verb "wheel" and three arguments.
    const QString verb = command.section(QLatin1Char(' '), 0, 0).toLower();
    const QString rest = command.section(QLatin1Char(' '), 1).trimmed();
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The web view passes its input to an inner widget, its focus proxy; events sent to the view
    // itself would not reach the page.
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    // An argument that is missing or no number counts as 0, so the verbs check the number of
    // arguments themselves.
    const auto point = [&](int at) { return QPointF(args.value(at).toDouble(), args.value(at + 1).toDouble()); };

    if (verb == QLatin1String("click") || verb == QLatin1String("rclick")) {
        if (args.size() < 2)
            return fail(error, tr("The command needs a position."));
        const Qt::MouseButton b = verb == QLatin1String("click") ? Qt::LeftButton : Qt::RightButton;
        QMouseEvent press(QEvent::MouseButtonPress, point(0), target->mapToGlobal(point(0)), b, b, Qt::NoModifier);
        // The pressed buttons are those after the event: the press holds the button, the release
        // holds none.
        QMouseEvent release(QEvent::MouseButtonRelease, point(0), target->mapToGlobal(point(0)), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    } else if (verb == QLatin1String("move")) {
        if (args.size() < 2)
            return fail(error, tr("The command needs a position."));
        QMouseEvent move(QEvent::MouseMove, point(0), target->mapToGlobal(point(0)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    } else if (verb == QLatin1String("wheel")) {
        if (args.size() < 3)
            return fail(error, tr("The command needs a position and a distance."));
        // The distance is a vertical angle in eighths of a degree, where 120 is one notch of a
        // common wheel; a negative value scrolls down.
        QWheelEvent wheel(point(0), target->mapToGlobal(point(0)), QPoint(), QPoint(0, args[2].toInt()), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    } else if (verb == QLatin1String("key")) {
        const QKeySequence seq(rest);
        if (seq.isEmpty())
            return fail(error, tr("The key %1 is not known.").arg(rest));
        // Only the first combination counts, so "Ctrl+K, Ctrl+C" sends Ctrl+K. The events carry no
        // text; writing is done with "type".
        const QKeyCombination k = seq[0];
        QKeyEvent press(QEvent::KeyPress, k.key(), k.keyboardModifiers());
        QKeyEvent release(QEvent::KeyRelease, k.key(), k.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    } else if (verb == QLatin1String("type")) {
        // Each character goes as a press and release with text but no key code. Spaces inside the
        // text are kept, those at its ends have been trimmed.
        for (const QChar c : rest) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    } else if (verb == QLatin1String("popup")) {
        const QList<QWebEngineView *> popups = p->popups();
        if (popups.isEmpty())
            return fail(error, tr("The page has opened no window."));
        // Runs the rest as a command of its own on the last window in the list, so "popup click 5
        // 8" clicks there. Every verb that uses the view then works on that window.
        return runOn(p, popups.last(), rest, error);
    } else if (verb == QLatin1String("back")) {
        view->back();
    } else if (verb == QLatin1String("open")) {
        m_hub->pageCommand(m_sourceId, rest);
    } else if (verb == QLatin1String("picture") || verb == QLatin1String("state") || verb == QLatin1String("windows")) {
        if (!usablePath(rest))
            return fail(error, tr("The path %1 cannot be written.").arg(rest));
        // The data goes to a temporary file that replaces the target only on commit, so a failure
        // before that leaves an existing file unchanged.
        QSaveFile f(rest);
        if (!f.open(QIODevice::WriteOnly))
            return fail(error, tr("The path %1 cannot be written.").arg(rest));
        if (verb == QLatin1String("picture")) {
            // The page has its own way to give its picture, while a window it opened is grabbed as
            // a widget.
            const QImage shot = view == p->view() ? p->grabPicture() : view->grab().toImage();
            if (!shot.save(&f, "PNG"))
                return fail(error, tr("The path %1 cannot be written.").arg(rest));
        } else if (verb == QLatin1String("windows")) {
            // One line a window: its number (0 the page itself), title and address.
            QList<QWebEngineView *> all = p->popups();
            all.prepend(p->view());
            for (int i = 0; i < all.size(); ++i)
                f.write(QStringLiteral("%1\t%2\t%3\n").arg(i).arg(all[i]->title(), all[i]->url().toString()).toUtf8());
        } else {
            QJsonObject state;
            state.insert(QStringLiteral("id"), m_sourceId);
            state.insert(QStringLiteral("address"), view->url().toString());
            state.insert(QStringLiteral("title"), view->title());
            state.insert(QStringLiteral("width"), view->width());
            state.insert(QStringLiteral("height"), view->height());
            // Counts the windows the page has opened, without the page itself.
            state.insert(QStringLiteral("windows"), int(p->popups().size()));
            f.write(QJsonDocument(state).toJson());
        }
        if (!f.commit())
            return fail(error, tr("The path %1 cannot be written.").arg(rest));
    } else if (verb == QLatin1String("close")) {
        // For the page itself this closes the control window and not the page.
        if (view == p->view())
            close();
        else
            view->deleteLater(); // a window the page opened
    } else {
        return fail(error, tr("The page command %1 is not known.").arg(verb));
    }
    return true;
}
