// Files dropped on the main window handed to the content, and the pointer input the test switches
// simulate: a file drop, a drag across a monitor and the divider drags.
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/widgets/previewwidget.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSplitter>
#include <QSplitterHandle>
#include <QUrl>

namespace {

// Passes real drops on to the scene edits and plays synthetic pointer input into widgets through
// Qt's own event delivery. The simulated drop and drag use sendEvent, which returns after the
// widget has handled the event, so each step is finished before the next begins. More steps here
// give a finer drag with more move events.
constexpr int kDragSteps = 8;

// The local point fills both the widget and the scene position of the event, so a handler should
// rely on the local or the global one.
void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, const QPointF &global, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent e(type, local, local, global, button, buttons, modifiers, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

void simulateFileDrop(QWidget *widget, const QString &path)
{
    // The drag events keep a pointer to this data and do not own it, so it has to outlive both of
    // them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(widget->width() / 2, widget->height() / 2), Qt::CopyAction, &data, Qt::NoButton,
                          Qt::NoModifier);
    // Cleared first so that an accepted flag after sending is the receiver's own answer; without
    // acceptance no drop follows, as in a real drag.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(QPointF(widget->width() * 0.5, widget->height() * 0.5), Qt::CopyAction, &data, Qt::NoButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

// Takes both ends as fractions of the picture, not of the widget: with the picture's left at 10
// and a width of 320, x = 0.5 lands at 170.
void simulateMonitorDrag(PreviewWidget *monitor, const QPointF &from, const QPointF &to, bool shift)
{
    const QRectF picture = monitor->pictureRect();
    auto at = [&picture](const QPointF &f) {
        return QPointF(picture.left() + picture.width() * f.x(), picture.top() + picture.height() * f.y());
    };
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    const QPointF start = at(from);
    const QPointF end = at(to);
    sendMouse(monitor, QEvent::MouseButtonPress, start, monitor->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
              modifiers);
    // Starts at 1 because the press already stood at the start, and the last step reaches the end
    // exactly. A drag of 100 pixels moves 12.5 at a time.
    for (int j = 1; j <= kDragSteps; ++j) {
        const QPointF p = start + (end - start) * j / kDragSteps;
        // A move names no changed button but reports the left one as held; the release below is
        // the reverse.
        sendMouse(monitor, QEvent::MouseMove, p, monitor->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, modifiers);
    }
    sendMouse(monitor, QEvent::MouseButtonRelease, end, monitor->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
              modifiers);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    m_sceneEdits->dragEnter(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    m_sceneEdits->drop(event);
}

// Any name other than the two tested gives the Preview monitor, so a misspelt name is not
// reported.
PreviewWidget *MainWindow::monitorNamed(const QString &name) const
{
    if (name == QLatin1String("program"))
        return m_programMonitor;
    if (name == QLatin1String("sources"))
        return m_sourcesWindow->monitor();
    return m_previewMonitor;
}

