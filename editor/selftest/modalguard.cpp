/*
 * Looks at each Show event of the application through an event filter and starts a timer for every
 * modal window that appears; a window still open when its timer fires is closed and noted. The
 * filter returns false throughout, so the events go on to their receivers.
 */
#include "editor/selftest/modalguard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace editor {

ModalGuard::ModalGuard(int timeoutMs, QObject *parent)
    : QObject(parent),
      m_timeoutMs(timeoutMs)
{
    qApp->installEventFilter(this);
}

ModalGuard::~ModalGuard()
{
    qApp->removeEventFilter(this);
}

bool ModalGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || !window->isModal())
        return false;
    // The window may be deleted before the timer fires; the QPointer is then null and nothing
    // happens. The guard is the timer's context, so destroying it cancels the call.
    QPointer<QWidget> shown(window);
    QTimer::singleShot(m_timeoutMs, this, [this, shown] {
        if (!shown || !shown->isVisible() || !shown->isModal())
            return;
        const QString title = shown->windowTitle();
        m_closed.append(title);
        const QString line = QStringLiteral("JorvEditor: the window \"%1\" was still open after %2 s and was closed\n")
                                 .arg(title)
                                 .arg(m_timeoutMs / 1000.0);
        std::fputs(line.toUtf8().constData(), stderr);
        std::fflush(stderr);
        if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
            dialog->reject();
        else
            shown->close();
        emit windowClosed(title);
    });
    return false;
}

} // namespace editor
