// Timeline operations the window's commands and bars run: walking the cuts,
// switching cameras, removing, joining and cutting the selection, marks.
#include "editor/ui/editorwindow.h"

#include "editor/library/marketplacewindow.h"

#include "editor/render/player.h"
#include "editor/ui/commands/cutpoints.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/multicampanel.h"
#include "editor/ui/timelinewidget.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

// The target is worked out from the timeline's playhead, not from the player. The player is
// stopped before it seeks, so playback does not run on from the cut, and the timeline then gets
// the same frame.
void EditorWindow::jumpToCut(bool forward)
{
    m_monitors->setSourceActive(false);
    const qint64 target = cutFrom(project(), m_timeline->playhead(), forward);
    Player *player = m_programMonitor->player();
    player->stop();
    player->seek(target);
    m_timeline->setPlayhead(target, false);
}

namespace {

// The multi-camera clip under the frame, on the first video track that has one.
const Clip *multicamClipAt(const Project &project, qint64 at)
{
    for (int32_t track : project.trackIds(0)) {
        const Clip *c = project.clipAt(track, at);
        // A clip whose media has no angles is passed over, so an ordinary clip on an earlier track
        // does not hide a multi-camera clip on a later one.
        if (c && project.angleCount(c->media) >= 1)
            return c;
    }
    return nullptr;
}

} // namespace

void EditorWindow::updateMulticam(bool force)
{
    const qint64 at = m_timeline->playhead();
    const Clip *c = multicamClipAt(project(), at);
    qint64 inner = 0;
    if (c) {
        // At normal speed the source frame is a plain offset: with the playhead at 130, a clip
        // starting at 100 and an in point of 40, it is 70. Changed speed, reverse or a ramp needs
        // sourceFrameAt, whose fractional result is floored.
        const bool plain = c->speed == 1.0 && !c->reverse && c->ramp.isEmpty();
        // A source frame worked out as a hair under a whole number still counts as that frame.
        inner = plain ? at + c->in - c->start : qint64(std::floor(c->sourceFrameAt(double(at)) + 0.000001));
    }
    // Clip id 0 stands for no multi-camera clip under the playhead; the inner frame is then 0 too.
    m_multicam->setClip(project(), c ? c->id : 0, inner, force);
}

void EditorWindow::switchCamera(int angle)
{
    const qint64 at = m_timeline->playhead();
    const Clip *found = multicamClipAt(project(), at);
    if (!found) {
        showStatus(tr("There is no multi-camera clip under the playhead"));
        return;
    }
    Project next = project();
    // The angle counts from 0 while the messages count from 1, so angle 2 is shown as camera 3.
    // The range is tested first, and switchAngle changes only the copy, so a refusal leaves the
    // project as it was.
    if (angle < 0 || angle >= project().angleCount(found->media) || !next.switchAngle(found->id, at, angle)) {
        showStatus(tr("There is no camera %1").arg(angle + 1));
        return;
    }
    m_undo->commit(next, tr("Camera %1").arg(angle + 1));
}

void EditorWindow::joinSelected()
{
    Project next = project();
    // Clips are tried in ascending id order and the first join that succeeds ends the command, so
    // one call makes at most one join and one undo step.
    for (int32_t id : ascendingIds(m_timeline->selection())) {
        if (next.joinClips(id)) {
            m_undo->commit(next, tr("Join"));
            return;
        }
    }
    // Nothing joined: no undo step without a change.
}

void EditorWindow::removeSelected(bool ripple)
{
    const QSet<int32_t> selection = m_timeline->selection();
    if (selection.isEmpty())
        return;
    Project next = project();
    next.removeClips(selection, ripple);
    // The comparison keeps a removal that changed nothing out of the undo history.
    if (next != project())
        m_undo->commit(next, ripple ? tr("Ripple delete") : tr("Delete"));
}

void EditorWindow::cutAllAtPlayhead()
{
    Project next = project();
    // The count returned by cutAll decides here, so no comparison of whole projects is needed.
    if (next.cutAll(m_timeline->playhead()) > 0)
        m_undo->commit(next, tr("Cut"));
}

void EditorWindow::addTrackCommand(int kind)
{
    Project next = project();
    next.addTrack(kind);
    m_undo->commit(next, tr("Add track"));
}

void EditorWindow::selectAllClips()
{
    QSet<int32_t> all;
    for (const Clip &c : std::as_const(project().clips))
        all.insert(c.id);
    m_timeline->setSelection(all);
}

void EditorWindow::deselect()
{
    // In presets mode the call only leaves that mode and keeps the selection; a further call then
    // clears it.
    if (m_layouts->isPresetsMode()) {
        m_layouts->leavePresetsMode();
        return;
    }
    m_timeline->setSelection({});
}

void EditorWindow::markCommand(bool in)
{
    // With the source monitor active the mark goes to that monitor and the project is not touched,
    // so there is no undo step.
    if (m_monitors->activeMonitor() == m_sourceMonitor) {
        if (in)
            m_sourceMonitor->markIn();
        else
            m_sourceMonitor->markOut();
        return;
    }
    Project next = project();
    (in ? next.markIn : next.markOut) = m_timeline->playhead();
    if (next != project())
        m_undo->commitMerged(next, in ? tr("Mark In") : tr("Mark Out"), QStringLiteral("marks"));
}

void EditorWindow::newProject()
{
    // A false answer ends the command before anything is stopped or replaced.
    if (!m_files->askSave())
        return;
    m_programMonitor->player()->stop();
    m_files->replaceProject(Project(), QString());
    m_sourceMonitor->showMedia(nullptr, project(), 0);
    m_programMonitor->player()->seek(0);
}

void EditorWindow::startMarketplace()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/JorvMarketplace");
    const QStringList arguments{QStringLiteral("--data-dir"), m_dataFolder, QStringLiteral("--for"),
                                QStringLiteral("editing"), QStringLiteral("--language"),
                                qApp->property("uiLanguage").toString()};
    // The tests run left to right: a non-empty environment variable skips the separate program,
    // then the file must be executable, and only a successful start returns. Any failure falls
    // through to the window below.
    if (qEnvironmentVariableIsEmpty("JORV_MARKETPLACE_INPROCESS") && QFileInfo(program).isExecutable()
        && QProcess::startDetached(program, arguments))
        return;
    // The marketplace inside the editor when its program is missing or does not start.
    MarketplaceWindow *window = findChild<MarketplaceWindow *>(QStringLiteral("marketplace"));
    if (!window) {
        window = new MarketplaceWindow(m_dataFolder, this);
        // The window has a parent, so without this flag Qt would draw it inside the editor instead
        // of as a top-level window.
        window->setWindowFlag(Qt::Window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void EditorWindow::notBuiltYet(const QString &what)
{
    showStatus(tr("%1 is not in this build of the editor yet").arg(what));
}

} // namespace editor
