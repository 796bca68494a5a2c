// Playback: its resolution, proxies, and drops on the program picture.
#include "editor/ui/shell/editorwindow.h"

#include "editor/library/catalogue.h"

#include "editor/render/backgroundrender.h"
#include "editor/render/placement.h"
#include "editor/render/player.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/inspectorpanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/panelscroll.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QActionGroup>
#include <QMenu>
#include <QMimeData>
#include <QPolygonF>
#include <QTransform>
#include <QUrl>

namespace editor {

void EditorWindow::applyPerformanceSettings()
{
    const int scale = m_context->performance().settings().playbackScale;
    m_panels->programMonitor()->player()->setPlaybackScale(scale);
    m_panels->sourceMonitor()->player()->setPlaybackScale(scale);
    m_panels->backgroundRenderer()->setTarget(m_panels->programMonitor()->player()->pictureSize(), m_bars->proxiesOn());
}

void EditorWindow::fillPreviewMenu(QMenu *menu)
{
    menu->clear();
    qDeleteAll(menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    const int current = m_context->performance().settings().playbackScale;
    const struct
    {
        const char *text;
        int divisor;
    } choices[] = {{QT_TR_NOOP("Full"), 1}, {QT_TR_NOOP("1/2"), 2}, {QT_TR_NOOP("1/4"), 4}};
    // One of the three: the ticked one stays ticked when chosen again.
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const auto &c : choices) {
        QAction *a = menu->addAction(tr(c.text));
        a->setCheckable(true);
        a->setChecked(c.divisor == current);
        group->addAction(a);
        const int divisor = c.divisor;
        connect(a, &QAction::triggered, this, [this, divisor, choices] {
            PerformanceSettings settings = m_context->performance().settings();
            settings.playbackScale = divisor;
            if (m_context->performanceWriter())
                m_context->performanceWriter()(settings);
            applyPerformanceSettings();
            // The picture changes only where there is one: the line tells the resolution the monitors now use.
            const int now = m_context->performance().settings().playbackScale;
            for (const auto &shown : choices)
                if (shown.divisor == now)
                    m_bars->showStatus(tr("Playback resolution: %1").arg(tr(shown.text)));
        });
    }
}

void EditorWindow::setUseProxies(bool on, bool report)
{
    m_panels->programMonitor()->player()->setUseProxies(on);
    m_panels->sourceMonitor()->player()->setUseProxies(on);
    m_panels->multicam()->setUseProxies(on);
    m_settings.setValue(QStringLiteral("proxies/use"), on);
    applyPerformanceSettings();
    if (report)
        m_bars->showStatus(on ? tr("Playing proxies where there are some") : tr("Playing the original files"));
}

namespace {

QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

// Files dropped beside the panels come in as they do on the media list: a
// project or a design opens, media is imported.
void EditorWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void EditorWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    m_media->importFiles(paths);
}

// Tab and Shift+Tab go on past the controls nobody can see, as far as the
// first one shown (round to where they started, at most).
bool EditorWindow::focusNextPrevChild(bool next)
{
    QWidget *start = focusWidget();
    for (QWidget *last = nullptr;;) {
        if (!QMainWindow::focusNextPrevChild(next))
            return false;
        QWidget *now = focusWidget();
        if (!now || now == start || now == last || PanelScroll::inSight(now))
            return true;
        last = now;
        if (!start)
            start = now;
    }
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_panels->programMonitor()->view())
        return QMainWindow::eventFilter(watched, event);
    const auto effectKey = [](const QMimeData *data) {
        // A drop may carry any amount of text; a key is short.
        constexpr qsizetype kKeyBytes = 512;
        return QString::fromUtf8(data->data(QStringLiteral("application/x-jorv-effect")).left(kKeyBytes));
    };
    const auto mediaId = [this](const QMimeData *data) {
        bool ok = false;
        const int id = data->data(QString::fromLatin1(kMediaMimeType)).left(12).toInt(&ok);
        return ok && project().mediaById(id) ? id : 0;
    };
    const auto takes = [&](const QMimeData *data) {
        return isLibraryKey(effectKey(data)) || !localFiles(data).isEmpty() || mediaId(data) != 0;
    };
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (takes(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (event->type() != QEvent::Drop)
        return QMainWindow::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *data = drop->mimeData();
    if (!takes(data)) {
        drop->ignore();
        return true;
    }
    // On the program picture everything lands at the playhead; a library item
    // goes to the clip whose picture is under the pointer.
    const qint64 at = m_panels->timeline()->playhead();
    const int track = m_panels->timeline()->targetVideoTrack();
    if (const QString key = effectKey(data); isLibraryKey(key))
        m_clipEdits->dropLibraryItem(m_panels->pictureClipAt(drop->position()), key, at, track);
    else if (const int id = mediaId(data))
        m_media->placeMedia(id, at, track);
    else
        m_media->placeDroppedFiles(localFiles(data), at, track);
    drop->acceptProposedAction();
    return true;
}

} // namespace editor
