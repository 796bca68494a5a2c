/*
 * Fills a table of timeline commands, each a text key tied to a function that runs only when the
 * command is called, and carries out the longer ones itself: shuttle checks, sync by sound, shot
 * detection and voice-over recording. Most entries just pass the call to another area, panel or
 * the host. Those that change the film here share one path: copy the current project, change the
 * copy, and commit it to the undo area with a step name. When a command cannot go ahead, it
 * usually says why in the status line and leaves the project as it was.
 */
#include "editor/ui/timeline/timelinecommandsarea.h"

#include "editor/render/soundanalysis/syncbysound.h"
#include "editor/quality/shotdetect.h"
#include "editor/render/mediareader.h"
#include "editor/render/player.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/commands/montageedits.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/qualitypanel.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/progresscallbacks.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/sound/voiceoverdialog.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/sequencesarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace editor {

namespace {

// The earliest selected clip on a video track, or null.
const Clip *firstSelectedVideoClip(const Project &project, const QSet<int32_t> &selection)
{
    // The selection is a set with no fixed order, so the whole of it is searched. Of clips
    // starting at 300, 120 and 200 the one at 120 wins; when two start on the same frame, the one
    // met first is kept, and which that is can vary.
    const Clip *clip = nullptr;
    for (int32_t id : selection) {
        // Selected ids whose clip or track no longer exists are passed over.
        const Clip *c = project.clip(id);
        const Track *track = c ? project.track(c->track) : nullptr;
        if (track && track->kind == 0 && (!clip || c->start < clip->start))
            clip = c;
    }
    return clip;
}

} // namespace

TimelineCommandsArea::TimelineCommandsArea(Services services, Host host)
    : m_services(std::move(services)),
      m_host(std::move(host))
{
    // Has to come after the members are set: registration already copies the window pointer out of
    // m_services for one entry. The entries also capture this, so the object must outlive the
    // table's use and stay at its address.
    registerCommands();
}

const Project &TimelineCommandsArea::project() const
{
    // The undo area owns the project and this is only a reference to it. Code that changes
    // something takes a copy first, and code that waits for the user keeps a clip's id instead of
    // a pointer into it.
    return m_services.undo->project();
}

void TimelineCommandsArea::registerCommands()
{
    TimelineCommandTable &t = m_table;
    // Builds a handler that brings one dock forward. Only the pointer to the name is captured, so
    // pass string literals, which last as long as the program.
    const auto dockCommand = [this](const char *name) {
        return [this, name] { m_services.panels->bringForward(QLatin1String(name)); };
    };

    // The id is copied into each handler, which therefore does not depend on the loop's variable
    // later on.
    for (const MontageEdit &edit : montageEdits())
        t.add(edit.id, [this, id = edit.id] { m_services.clipEdits->runMontageEdit(id); });

    // The mode itself is switched without an undo step and is remembered in the settings. Only the
    // closing of gaps that follows switching it on is a change to the project.
    t.add(QStringLiteral("magnetic"), [this] {
        m_services.undo->setMagnetic(!m_services.undo->isMagnetic());
        m_services.settings->setValue(QStringLiteral("timeline/magnetic"), m_services.undo->isMagnetic());
        if (m_services.undo->isMagnetic()) {
            Project closed = project();
            // closeGaps works on the copy and its result decides the commit, so a timeline with no
            // gaps gets no empty undo step.
            if (closed.closeGaps() > 0)
                m_services.undo->commit(closed, tr("Close all gaps"));
        }
        m_host.showStatus(m_services.undo->isMagnetic()
                              ? tr("Magnetic timeline: after every edit the clips close up, no gap is left")
                              : tr("Magnetic timeline off: gaps stay where they are made"));
    });
    // Unlike the magnetic mode, the lock is not written to the settings here.
    t.add(QStringLiteral("lockTimeline"), [this] {
        m_services.undo->setTimelineLocked(!m_services.undo->isTimelineLocked());
        m_host.showStatus(m_services.undo->isTimelineLocked()
                              ? tr("The timeline is locked: the cut cannot change; effects, colour and sound still can")
                              : tr("The timeline is unlocked"));
    });
    t.add(QStringLiteral("videoTrack"), [this] { m_services.clipEdits->addTrackCommand(0); });
    t.add(QStringLiteral("audioTrack"), [this] { m_services.clipEdits->addTrackCommand(1); });
    t.add(QStringLiteral("shuttleBack"), [this] {
        if (!canShuttle(-1))
            return;
        const int rate = m_services.monitors->shuttleRate();
        // Each press doubles the backward speed down to the limit: -1, -2, -4 and so on. From a
        // standstill or any forward speed it starts at -1, so pressing back at 4 turns straight
        // round without slowing down through 2 and 1.
        m_services.monitors->shuttle(rate < 0 ? std::max(rate * 2, -MonitorsArea::kShuttleMaxRate) : -1);
    });
    t.add(QStringLiteral("shuttleForward"), [this] {
        if (!canShuttle(1))
            return;
        const int rate = m_services.monitors->shuttleRate();
        // The mirror of shuttleBack: 1, 2, 4 up to the limit, and 1 again from a standstill or
        // from any backward speed.
        m_services.monitors->shuttle(rate > 0 ? std::min(rate * 2, MonitorsArea::kShuttleMaxRate) : 1);
    });
    t.add(QStringLiteral("shuttleStop"), [this] {
        // Ordinary playback counts as well as shuttling, so the message comes only when both are
        // idle. The stop below is sent in either case.
        if (!m_services.monitors->isShuttling() && !m_services.monitors->activeMonitor()->player()->isPlaying())
            m_host.showStatus(tr("Nothing is playing"));
        m_services.monitors->shuttle(0);
    });
    t.add(QStringLiteral("breakApart"), [this] { m_services.clipEdits->breakApartSelected(); });
    t.add(QStringLiteral("autoWhiteBalance"), [this] { m_services.clipEdits->autoWhiteBalance(); });
    t.add(QStringLiteral("isolateDialogue"),
          [this] { m_services.clipEdits->applySoundPreset(QStringLiteral("snd.master.1")); });
    t.add(QStringLiteral("enhanceVoice"),
          [this] { m_services.clipEdits->applySoundPreset(QStringLiteral("snd.master.2")); });
    t.add(QStringLiteral("falseColour"),
          [this] { m_services.clipEdits->setFalseColour(!m_services.panels->colorPanel()->isFalseColourChecked()); });
    t.add(QStringLiteral("compound"), [this] { m_services.sequences->makeCompoundClip(); });
    t.add(QStringLiteral("nest"), [this] { m_services.sequences->nestIntoNewSequence(); });
    t.add(QStringLiteral("newSequence"), [this] { m_services.sequences->newSequence(); });
    t.add(QStringLiteral("renameSequence"), [this] { m_services.sequences->renameSequence(); });
    t.add(QStringLiteral("deleteSequence"), [this] { m_services.sequences->deleteSequence(); });
    t.add(QStringLiteral("multicam"), [this] { m_services.clipEdits->makeMulticamClip(0); });
    t.add(QStringLiteral("multicamSound"), [this] { m_services.clipEdits->makeMulticamClip(1); });
    t.add(QStringLiteral("multicamTimecode"), [this] { m_services.clipEdits->makeMulticamClip(2); });
    t.add(QStringLiteral("match"), [this] { m_services.clipEdits->matchFrame(); });
    t.add(QStringLiteral("speed"), [this] { m_services.clipEdits->changeSpeed(); });
    t.add(QStringLiteral("freeze"), [this] { m_services.clipEdits->freezeFrame(); });
    t.add(QStringLiteral("replaceEdit"), [this] { m_services.clipEdits->replaceFromSource(); });
    t.add(QStringLiteral("illegalLevels"), [this] { m_host.showMonitorTool(QStringLiteral("illegal")); });
    t.add(QStringLiteral("safeAreas"), [this] {
        // The safe-area guide of both monitors, switched together.
        constexpr int kSafeAreaGuide = 1;
        // The program monitor alone decides the new state, so two monitors that differ end up
        // alike: with the guide off there and on in the source monitor, both come on. Only this
        // bit changes; a program monitor with guides 5 goes to 4 and a source monitor with 2 stays
        // at 2.
        const bool on = !(m_services.panels->programMonitor()->guides() & kSafeAreaGuide);
        for (MonitorPanel *monitor : {m_services.panels->programMonitor(), m_services.panels->sourceMonitor()})
            monitor->setGuides(on ? monitor->guides() | kSafeAreaGuide : monitor->guides() & ~kSafeAreaGuide);
    });
    t.add(QStringLiteral("holdReference"), [this] {
        m_host.holdReference();
        m_host.showDockNamed(QStringLiteral("reference"));
    });
    t.add(QStringLiteral("motionPath"), [this] {
        // Shown unless switched off, as the monitor starts.
        const bool on = !m_services.settings->value(QStringLiteral("monitor/motionPath"), true).toBool();
        // The new state is the opposite of the stored setting, which is not written here; the next
        // press turns it back only if this call stores it.
        m_services.monitors->setShowMotionPath(on);
        m_host.showStatus(on ? tr("The program monitor shows the selected clip's motion path")
                             : tr("The program monitor hides motion paths"));
    });
    t.add(QStringLiteral("goToTimecode"), [this] { m_services.clipEdits->goToTimecode(); });
    t.add(QStringLiteral("fullScreen"), [this] { m_services.monitors->showOutput(false); });
    t.add(QStringLiteral("externalOutput"), [this] { m_services.monitors->showOutput(true); });
    t.add(QStringLiteral("transcribe"), [this] { m_host.transcribe(); });
    t.add(QStringLiteral("programmeTemplate"), [this] { m_host.newProgrammeFromTemplate(); });
    t.add(QStringLiteral("moveToTimecode"), [this] { m_services.clipEdits->moveToTimecode(); });
    // These four tools share one handler and differ only by name. The captured pointer refers to a
    // literal, so it stays valid after the loop.
    for (const char *tool : {"trimEditor", "speedRamp", "opticalFlow", "nodeGrade"})
        t.add(QLatin1String(tool), [this, tool] {
            // A target of 0 means there is no clip to work on, so 0 cannot be used as a clip's id.
            if (const int clipId = m_host.toolTargetClip(0))
                m_services.tools->openClipTool(QLatin1String(tool), clipId);
            else
                m_host.showStatus(tr("Select a clip first"));
        });
    t.add(QStringLiteral("mixer"), dockCommand("mixer"));
    t.add(QStringLiteral("mixerPage"), [this] { m_services.pages->showMixerPage(-1, 0); });
    t.add(QStringLiteral("multicamPanel"), dockCommand("multicam"));
    t.add(QStringLiteral("reviewPanel"), dockCommand("review"));
    t.add(QStringLiteral("comment"), [this] {
        m_host.showDockNamed(QStringLiteral("review"));
        m_services.panels->review()->focusComment();
    });
    t.add(QStringLiteral("transitionsPanel"), dockCommand("transitions"));
    t.add(QStringLiteral("rundownPanel"), [this] {
        m_host.showDockNamed(QStringLiteral("rundown"));
        m_services.panels->rundown()->showTab(0);
    });
    t.add(QStringLiteral("segmentsPanel"), [this] {
        m_host.showDockNamed(QStringLiteral("rundown"));
        m_services.panels->rundown()->showTab(1);
    });
    t.add(QStringLiteral("graphEditor"), dockCommand("graph"));
    t.add(QStringLiteral("scopesPanel"), dockCommand("scopes"));
    t.add(QStringLiteral("referencePanel"), dockCommand("reference"));
    t.add(QStringLiteral("qualityPanel"), dockCommand("quality"));
    t.add(QStringLiteral("subtitlesPanel"), dockCommand("subtitles"));
    t.add(QStringLiteral("addSubtitle"), [this] {
        m_host.showDockNamed(QStringLiteral("subtitles"));
        m_services.panels->subtitles()->addCue();
    });
    t.add(QStringLiteral("qualityRun"), [this] { m_services.panels->quality()->run(); });
    t.add(QStringLiteral("detectScenes"), [this] { detectScenes(false); });
    t.add(QStringLiteral("detectScenesMark"), [this] { detectScenes(true); });
    const auto cameraStep = [this](int step) {
        return [this, step] {
            // The clip is looked up when the command runs, under the playhead on the target video
            // track. With no clip there, 0 is passed. The sum is not limited here: previous from
            // angle 0 passes -1.
            const Clip *c = project().clipAt(m_services.panels->timeline()->targetVideoTrack(),
                                             m_services.panels->timeline()->playhead());
            m_services.clipEdits->switchCamera(c ? c->angle + step : 0);
        };
    };
    t.add(QStringLiteral("cameraNext"), cameraStep(1));
    t.add(QStringLiteral("cameraPrevious"), cameraStep(-1));
    t.add(QStringLiteral("performance"), [this] { m_host.savePerformanceSettings(); });
    t.add(QStringLiteral("proxyToggle"), [this] {
        m_host.setUseProxies(!m_services.settings->value(QStringLiteral("proxies/use"), false).toBool(), true);
    });
    t.add(QStringLiteral("proxyAll"), [this] {
        QList<int> ids;
        // Every media entry goes in, sound and stills included; nothing is filtered out at this
        // point.
        for (const Media &m : std::as_const(project().media))
            ids.append(m.id);
        m_services.media->makeProxies(ids);
    });
    // The transition editor: a window of its own on the selected clip's transition.
    t.add(QStringLiteral("transitionEditor"), [this] {
        const Clip *clip = firstSelectedVideoClip(project(), m_services.panels->timeline()->selection());
        if (!clip) {
            m_host.showStatus(tr("Select a clip on the timeline first"));
            return;
        }
        // The dialog is created on the heap because show() returns at once and the window outlives
        // this handler; WA_DeleteOnClose frees it.
        auto *dialog = new TransitionDialog(transitionToEdit(*clip, project().fps), project().fps, m_services.window,
                                            m_services.context->myTransitions());
        dialog->setObjectName(QStringLiteral("transitionEditor"));
        dialog->setWindowFlag(Qt::Window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The id is kept because the project can change while the window is open, which could
        // leave the clip pointer dangling.
        const int32_t clipId = clip->id;
        QObject::connect(dialog, &QDialog::accepted, m_services.window, [this, dialog, clipId] {
            // Copied when the dialog is accepted, not when it opened, so edits made in between are
            // kept.
            Project next = project();
            Clip *c = next.clip(clipId);
            // The clip may have been deleted in the meantime; then nothing is committed.
            if (!c)
                return;
            // The result is fitted to the clip as it is now, which may have been trimmed since the
            // dialog opened.
            c->transition = transitionForClip(dialog->result(), *c);
            m_services.undo->commit(next, tr("Transition"));
        });
        dialog->show();
        dialog->raise();
    });
    // The selected clip's transition in the timeline's own dialog, committed as one step.
    t.add(QStringLiteral("editTransition"), [this] {
        const Clip *clip = firstSelectedVideoClip(project(), m_services.panels->timeline()->selection());
        if (!clip) {
            m_host.showStatus(tr("Select a clip on the timeline first"));
            return;
        }
        m_services.panels->timeline()->editTransition(clip->id);
    });
    t.add(QStringLiteral("broadcastSafe"), [this] {
        Project next = project();
        // The switch is part of the project, not of the settings, so it is undone like any other
        // edit.
        next.broadcastSafe = !next.broadcastSafe;
        m_services.undo->commit(next, tr("Broadcast safe"));
    });
    t.add(QStringLiteral("patchVideo"), [this] { m_services.clipEdits->toggleSourcePatch(0); });
    t.add(QStringLiteral("patchAudio"), [this] { m_services.clipEdits->toggleSourcePatch(1); });
    t.add(QStringLiteral("syncSound"), [this] { syncBySound(); });
    t.add(QStringLiteral("voiceOver"), [this] { recordVoiceOver(); });
    // The designer on its own, no template chosen beforehand.
    t.add(QStringLiteral("graphicsDesigner"), [w = m_services.window] {
        // With a window that is not an EditorWindow the cast gives null and the command does
        // nothing.
        if (auto *e = qobject_cast<EditorWindow *>(w))
            e->addBroadcastGraphic(-1, 0);
    });
    // The graphics' own library folder, with the designer over it for a
    // template of one's own.
    t.add(QStringLiteral("broadcastGraphics"), [this] {
        m_services.tools->runTool(QStringLiteral("presets:broadcast"));
        if (auto *e = qobject_cast<EditorWindow *>(m_services.window))
            QTimer::singleShot(0, e, [e] { e->addBroadcastGraphic(-1, 0); });
    });
    t.add(QStringLiteral("motionKit"), [this] { m_services.tools->openMotionKit(); });
}

// False, with why in the status line, when the active monitor has nothing to
// play that way: no file or sequence, or the playhead at that end already.
bool TimelineCommandsArea::canShuttle(int direction) const
{
    // An empty reason means yes, so a new condition only has to set a text. The status line is
    // written here, which is why the shuttle commands return without a message of their own.
    MonitorPanel *monitor = m_services.monitors->activeMonitor();
    const Player *player = monitor->player();
    QString why;
    // Tested before the positions, so an empty monitor gets the message about having nothing open
    // and not one about its playhead.
    if (monitor->isEmpty())
        why = m_services.monitors->isSourceActive() ? tr("Open a file in the source monitor first")
                                                    : tr("The timeline is empty");
    else if (direction < 0 && player->position() <= 0 && !player->isPlaying())
        why = tr("The playhead is at the start");
    else if (direction > 0 && player->position() >= player->length() - 1 && !player->isPlaying())
        why = tr("The playhead is at the end");
    if (!why.isEmpty())
        m_host.showStatus(why);
    return why.isEmpty();
}

// Every selected clip but the first (by id) moved onto it by matching their
// sound, searched ±10 s around where each sits; linked clips move with it.
void TimelineCommandsArea::syncBySound()
{
    QList<int32_t> ids = m_services.panels->timeline()->selection().values();
    // The set has no order of its own; sorting makes the lowest id the reference every time,
    // whatever order the clips were selected in.
    std::sort(ids.begin(), ids.end());
    if (ids.size() < 2) {
        m_host.showStatus(tr("Select the clip to sync to and the clips to move"));
        return;
    }
    constexpr double kSearchSeconds = 10.0;
    const Project &current = project();
    const Clip *reference = current.clip(ids.first());
    if (!reference)
        return;
    // Sound is compared in current and moves are made in next, so each offset is measured from the
    // original positions and no earlier move affects a later match.
    Project next = current;
    int synced = 0;
    // Clips already shifted, on their own or along with a linked one. If 7 and 8 are linked and
    // both selected, matching 7 by 12 frames moves both; 8 is then skipped and not moved a second
    // time.
    QSet<int32_t> moved;
    // The clips left where they were, named with why, and left selected.
    QStringList unmatched;
    QSet<int32_t> unmatchedIds;
    // Override cursors stack, so this needs exactly one restore. The loop leaves only by continue;
    // a return added inside it would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (qsizetype i = 1; i < ids.size(); ++i) {
        const Clip *clip = current.clip(ids.at(i));
        if (!clip || moved.contains(clip->id))
            continue;
        // Checked before the search, so no time is spent matching a clip that may not move.
        if (const Track *t = current.track(clip->track); t && t->locked) {
            const Media *m = current.mediaById(clip->media);
            unmatched.append(
                QStringLiteral("%1 (%2)").arg(m ? QFileInfo(m->path).fileName() : QString::number(clip->id),
                                              tr("its track %1 is locked").arg(current.trackLabel(t->id))));
            unmatchedIds.insert(clip->id);
            continue;
        }
        // The qualifier is needed: inside this method the plain name finds the member function,
        // which hides the free function that compares the sound.
        const SyncResult r = editor::syncBySound(current, *reference, *clip, kSearchSeconds);
        if (!r.found) {
            const Media *m = current.mediaById(clip->media);
            unmatched.append(QStringLiteral("%1 (%2)").arg(m ? QFileInfo(m->path).fileName() : QString::number(clip->id),
                                                          syncMissText(r.miss)));
            unmatchedIds.insert(clip->id);
            continue;
        }
        ++synced;
        // Already in place: it counts as synced but is not entered in moved, so if nothing else
        // shifts there is no undo step.
        if (r.offset == 0)
            continue;
        for (int32_t id : current.withLinked({clip->id})) {
            // The reference must stay put even when it is linked to the clip being moved, or the
            // offset just found would no longer hold.
            if (id == reference->id || moved.contains(id))
                continue;
            if (Clip *c = next.clip(id)) {
                c->start += r.offset;
                moved.insert(id);
            }
        }
    }
    QApplication::restoreOverrideCursor();
    // Once committed, current may no longer show the state the offsets came from; the lines below
    // use only the collected lists.
    if (!moved.isEmpty())
        m_services.undo->commit(next, tr("Sync by sound"));
    if (!unmatched.isEmpty())
        m_services.panels->timeline()->setSelection(unmatchedIds);
    // The count is of matches, not of clips moved: a linked clip that was carried along is not
    // counted, while one matched at offset 0 is.
    m_host.showStatus(!unmatched.isEmpty()
                          ? tr("%1: not matched, left where they were and selected; %2 synced")
                                .arg(unmatched.join(QStringLiteral(", ")))
                                .arg(synced)
                          : tr("%n clip(s) synced by sound", nullptr, synced));
}

// Shot changes of each selected picture clip, found in its media file from
// its in-point: the clip is cut at each, or marked "Shot %1", as one step.
void TimelineCommandsArea::detectScenes(bool markOnly)
{
    const Project &current = project();
    // Shot changes by clip id, collected for all clips before the project is copied, so cancelling
    // part way leaves nothing half done.
    QList<QPair<int32_t, QList<int64_t>>> found;
    // The selected clips that show a filmed picture: shots change only in those.
    const auto filmed = [&current](int32_t id) {
        // A missing clip, track or media gives false. Stills, generated media and clips on tracks
        // that are not video are left out too.
        const Clip *c = current.clip(id);
        const Track *t = c ? current.track(c->track) : nullptr;
        const Media *m = c ? current.mediaById(c->media) : nullptr;
        return t && t->kind == 0 && m && m->hasVideo && !m->still && m->generator.isEmpty();
    };
    const QSet<int32_t> selection = m_services.panels->timeline()->selection();
    // none_of is true for an empty set, so having nothing selected ends here as well.
    if (std::none_of(selection.cbegin(), selection.cend(), filmed)) {
        m_host.showStatus(current.clips.isEmpty() ? tr("The timeline is empty") : tr("Select a clip first"));
        return;
    }
    QProgressDialog progress(tr("Scene detection"), tr("Cancel"), 0, 1000, m_services.window);
    progress.setWindowModality(Qt::WindowModal);
    // The window appears only when the work is expected to take longer than half a second, so
    // short clips do not make it flash.
    progress.setMinimumDuration(500);
    for (const int32_t id : selection) {
        if (!filmed(id))
            continue;
        const Clip *c = current.clip(id);
        const Media *m = current.mediaById(c->media);
        const QList<int64_t> changes =
            detectShotChanges(m->path, c->in, c->length, current.fps, fractionProgress(&progress), 0.5);
        // Cancelling also drops the changes already found in earlier clips.
        if (progress.wasCanceled())
            return;
        if (!changes.isEmpty())
            found.append({id, changes});
    }
    progress.reset();
    if (found.isEmpty()) {
        m_host.showStatus(tr("No shot change found in the selected clips"));
        return;
    }
    Project next = current;
    for (const auto &[id, changes] : found) {
        if (markOnly) {
            // Offsets count from the clip's start while markers take timeline positions: a clip
            // starting at 100 with a change at 40 gets its marker at 140. The id is sure to exist,
            // as next is a copy of the project it was found in.
            const int64_t start = next.clip(id)->start;
            // Numbering starts again for each clip, and Shot 1 names the first change, not the
            // clip's opening.
            int n = 0;
            for (const int64_t offset : changes)
                next.addClipMarker(id, start + offset, tr("Shot %1").arg(++n));
        } else {
            // Cuts take the offsets as they are, without the clip's start added, and all those of
            // one clip go in a single call.
            next.splitClipAt(id, changes);
        }
    }
    m_services.undo->commit(next, markOnly ? tr("Scene markers") : tr("Scene detection"));
}

} // namespace editor

namespace editor {

// Records from the playhead; the take goes on an audio track free for its
// length (a new one when none is) as one step.
void TimelineCommandsArea::recordVoiceOver()
{
    const QString folder = QDir(m_host.voiceOverBase()).filePath(tr("Voice-overs"));
    // The dialog lives on the stack and the handlers below capture locals by reference. That holds
    // because exec() does not return until it closes, and each connection has the dialog as its
    // context, so even the player's ends with it.
    VoiceOverDialog dialog(folder, project().fps, m_services.window);
    TimelineWidget *timeline = m_services.panels->timeline();
    Player *player = m_services.panels->programMonitor()->player();
    qint64 startFrame = 0;
    bool filmPlays = false;
    QObject::connect(&dialog, &VoiceOverDialog::recordingStarted, &dialog, [&](bool playFilm) {
        // Remembered now because the playhead may move on while the film plays; the finished take
        // has to go where recording began.
        startFrame = timeline->playhead();
        filmPlays = playFilm;
        if (playFilm)
            player->play();
    });
    // A take over the film ends with it: the player stops at the film's end.
    QObject::connect(player, &Player::playingChanged, &dialog, [&](bool playing) {
        // filmPlays is true only while a take runs over the film, so other stops of the player are
        // ignored. It is cleared before stopTake, whose signal stops the player again and would
        // otherwise lead back here.
        if (!playing && filmPlays) {
            filmPlays = false;
            dialog.stopTake();
        }
    });
    QObject::connect(&dialog, &VoiceOverDialog::recordingStopped, &dialog, [player, &filmPlays] {
        // Cleared before the player is stopped, so that the stop is not taken for the film's end
        // and does not call stopTake again.
        filmPlays = false;
        player->stop();
    });
    QObject::connect(&dialog, &VoiceOverDialog::recorded, &dialog, [&](const QString &path) {
        const MediaInfo info = openMediaFile(path);
        // An unreadable recording adds nothing to the project; the reader's own error text is
        // shown.
        if (!info.ok) {
            m_host.showStatus(info.error);
            return;
        }
        Project next = project();
        Media media = mediaFromInfo(path, info);
        // At least one frame, so that a very short take still gives a clip with a length.
        const int64_t length = std::max<int64_t>(1, next.mediaFrames(media));
        Clip clip;
        clip.media = next.addMedia(media);
        // The track has to be free for the whole take: from frame 250 with 100 frames, the range
        // passed is 250 to 350. A result of 0 means none is, and a new audio track is added.
        clip.track = next.freeTrack(1, startFrame, startFrame + length);
        if (clip.track == 0)
            clip.track = next.addTrack(1);
        clip.id = next.takeId();
        clip.start = startFrame;
        clip.length = length;
        next.clips.append(clip);
        // The clip was appended at the end of the list, so the order has to be restored before the
        // commit.
        next.sortClips();
        m_services.undo->commit(next, tr("Voice-over"));
        // Selected only after the commit, since until then the new clip exists just in the copy.
        timeline->setSelection({clip.id});
        // The timeline and the Program monitor back at the take's start together.
        timeline->setPlayhead(startFrame, true);
        player->seek(startFrame);
    });
    // Blocks until the dialog closes. Each take recorded meanwhile is committed as it arrives, so
    // several takes give several undo steps.
    dialog.exec();
}

} // namespace editor
