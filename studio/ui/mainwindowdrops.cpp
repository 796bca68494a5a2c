// Files dropped on the main window, and the pointer input the test switches
// simulate: a file drop, a drag across a monitor and the divider drags.
#include "studio/ui/mainwindow.h"

#include "studio/app/database.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/sourceswindow.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSplitter>
#include <QSplitterHandle>
#include <QUrl>

namespace {

// Several moves make the widget see a drag in progress and not one jump from start to end.
constexpr int kDragSteps = 8;

struct DroppedKind
{
    SourceKind kind;
    std::initializer_list<const char *> suffixes;
    bool imported; // copied into the studio's media folder first
};

// Suffixes are written in lower case without the dot, as droppedKind compares them. Videos and
// sounds are used where they lie, so moving such a file later breaks its source; pictures are
// copied first.
const DroppedKind kDroppedKinds[] = {
    {SourceKind::Image, {"png", "jpg", "jpeg", "bmp"}, true},
    {SourceKind::VideoFile, {"mp4", "mov", "mkv", "avi", "webm", "ts"}, false},
    {SourceKind::SoundFile, {"mp3", "wav", "m4a", "aac", "flac", "ogg", "wma"}, false},
};

const DroppedKind *droppedKind(const QFileInfo &file)
{
    // Folders, missing files and addresses that are not local all fail here.
    if (!file.isFile())
        return nullptr;
    // Only the part after the last dot counts, in any case: clip.final.MP4 gives mp4.
    const QString suffix = file.suffix().toLower();
    for (const DroppedKind &k : kDroppedKinds)
        for (const char *s : k.suffixes)
            if (suffix == QLatin1String(s))
                return &k;
    return nullptr;
}

void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, const QPointF &global, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent e(type, local, local, global, button, buttons, modifiers, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

// Follows the order of a real drag: the enter event comes first, and the drop is sent only if the
// widget accepted it.
void simulateFileDrop(QWidget *widget, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(widget->width() / 2, widget->height() / 2), Qt::CopyAction, &data, Qt::NoButton,
                          Qt::NoModifier);
    // Starts as refused, so only a widget that accepts the drag itself gets the drop.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(QPointF(widget->width() * 0.5, widget->height() * 0.5), Qt::CopyAction, &data, Qt::NoButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

// Both points are fractions of the monitor's picture, not pixels of the widget. With the picture
// starting at 100 and 800 wide, an x of 0.25 lands at 300.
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
    // Counting from 1 to kDragSteps leaves out the start, which the press has covered, and ends
    // exactly on the target. From 100 to 180 the moves go to 110, 120 and on to 180.
    for (int j = 1; j <= kDragSteps; ++j) {
        const QPointF p = start + (end - start) * j / kDragSteps;
        // A move names no button as its cause but reports the left one as held; without that a
        // widget would see plain hovering.
        sendMouse(monitor, QEvent::MouseMove, p, monitor->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, modifiers);
    }
    sendMouse(monitor, QEvent::MouseButtonRelease, end, monitor->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
              modifiers);
}

// Any drag with addresses is let in here; the files are sorted only on the drop, in
// addDroppedFiles.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    addDroppedFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

// Adds each usable file as a source of the selected scene and names the others in one message, so
// a mixed drop still adds what it can.
void MainWindow::addDroppedFiles(const QList<QUrl> &urls)
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene)
        return;
    // The id is kept because the reload below may replace the list that the scene pointer leads
    // into.
    const qint64 sceneId = scene->id;
    QStringList refused;
    int added = 0;
    for (const QUrl &url : urls) {
        const QFileInfo file(url.toLocalFile());
        const DroppedKind *kind = droppedKind(file);
        if (!kind) {
            // An address with no local file has an empty file name, so the whole address is shown
            // instead.
            refused.append(file.fileName().isEmpty() ? url.toString() : file.fileName());
            continue;
        }
        Source s;
        s.kind = int(kind->kind);
        s.name = file.completeBaseName();
        // An imported picture is stored under the path importMedia returns, the others under their
        // own full path.
        s.path = kind->imported ? m_database->importMedia(file.absoluteFilePath()) : file.absoluteFilePath();
        s.rect = QRectF(0, 0, 1, 1);
        s.visible = true;
        m_database->addSource(sceneId, s);
        ++added;
    }
    // Reloaded once after the whole drop, and not at all when every file was refused.
    if (added > 0) {
        m_sceneState->reloadScenes(sceneId);
        refreshScenePanels(-1);
    }
    if (!refused.isEmpty())
        showStatus(tr("Only pictures and videos can be added: %1").arg(refused.join(QStringLiteral(", "))), 10000);
}

// Any name other than program and sources, even a misspelt one, gives the preview monitor.
PreviewWidget *MainWindow::monitorNamed(const QString &name) const
{
    if (name == QLatin1String("program"))
        return m_programMonitor;
    if (name == QLatin1String("sources"))
        return m_sourcesWindow->monitor();
    return m_previewMonitor;
}

