// The timeline commands by id, the tools of the catalogue and the clip tools.
#include "editor/ui/editorwindow.h"
#include "editor/ui/subtitlepanel.h"
#include "editor/ui/qualitypanel.h"

#include "editor/catalog/toolcatalogue.h"
#include "editor/effects/mytransitions.h"
#include "editor/library/effectslibrary.h"
#include "editor/render/player.h"
#include "editor/ui/commands/montageedits.h"
#include "editor/ui/commands/parsetimecode.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/colournodespanel.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/speedramp.h"
#include "editor/ui/timecode.h"
#include "editor/ui/timelinewidget.h"
#include "editor/ui/transitiondialog.h"
#include "editor/ui/trimeditor.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// The earliest selected clip on a video track, or null.
const Clip *firstSelectedVideoClip(const Project &project, const QSet<int32_t> &selection)
{
    // A selection is an unordered set, so the clips are compared by start instead of taking the
    // first one met. With video clips at 120 and 40 and a sound clip at 10, the one at 40 is
    // returned. The pointer leads into the given project and is good only as long as that project
    // is unchanged.
    const Clip *clip = nullptr;
    for (int32_t id : selection) {
        const Clip *c = project.clip(id);
        // An id whose clip or track is not in the project leaves this null and is passed over.
        // Kind 0 is a video track.
        const Track *track = c ? project.track(c->track) : nullptr;
        if (track && track->kind == 0 && (!clip || c->start < clip->start))
            clip = c;
    }
    return clip;
}

} // namespace

// Reads selection, playhead and target track together, so an edit works from one moment's state
// even if it changes the timeline afterwards.
EditSpot EditorWindow::editSpot() const
{
    EditSpot spot;
    spot.selection = m_panels->timeline()->selection();
    spot.playhead = m_panels->timeline()->playhead();
    spot.targetTrack = m_panels->timeline()->targetVideoTrack();
    return spot;
}

void EditorWindow::showDockNamed(const QString &name)
{
    // A name without a dock is ignored without a message. For a known one, raise() comes last to
    // bring it in front of docks that share its tab area.
    if (QDockWidget *d = m_layouts->dock(name)) {
        d->show();
        m_layouts->showPanel(d);
        d->raise();
    }
}

QString EditorWindow::askText(const QString &title, const QString &label, const QString &text, bool *ok)
{
    // An asker set in the context takes the place of the dialog and gets the same arguments. It
    // must fill ok as QInputDialog does, since that is how a caller tells a cancelled question
    // from an empty answer.
    if (m_context->textAsker())
        return m_context->textAsker()(this, title, label, text, ok);
    return QInputDialog::getText(this, title, label, QLineEdit::Normal, text, ok);
}

// Fills the table that timelineCommand() runs from, with ids matching those in kMontage and some
// that have no montage row, such as "newSequence". Except for the montageEdits() list, the lambdas
// read project, selection and settings only when run, so nothing here depends on what is open at
// registration.
void EditorWindow::registerTimelineCommands()
{
    TimelineCommandTable &t = m_timelineCommands;
    // Keeps the bare pointer, not a copy of the name, so it may be given only string literals or
    // other text that outlives the window.
    const auto dockCommand = [this](const char *name) { return [this, name] { showDockNamed(QLatin1String(name)); }; };
    // Holds a pointer under the same rule as dockCommand, and translates when run, so the message
    // is in the language in use then.
    const auto later = [this](const char *what) {
        return [this, what] { notBuiltYet(QCoreApplication::translate("editor::EditorWindow", what)); };
    };

    // The id is copied into each lambda, because the loop variable is gone by the time the command
    // runs.
    for (const MontageEdit &edit : montageEdits())
        t.add(edit.id, [this, id = edit.id] { m_clipEdits->runMontageEdit(id); });

    t.add(QStringLiteral("magnetic"), [this] {
        // The mode is flipped first; the setting, the closing of gaps and the message below all
        // read the new state back from m_undo.
        m_undo->setMagnetic(!m_undo->isMagnetic());
        m_settings.setValue(QStringLiteral("timeline/magnetic"), m_undo->isMagnetic());
        if (m_undo->isMagnetic()) {
            Project closed = project();
            // Gaps are closed on a copy, which is committed only if something moved. Turning the
            // mode on in a sequence without gaps therefore leaves no undo step.
            if (closed.closeGaps() > 0)
                m_undo->commit(closed, tr("Close all gaps"));
        }
        showStatus(m_undo->isMagnetic() ? tr("Magnetic timeline: after every edit the clips close up, no gap is left")
                                        : tr("Magnetic timeline off: gaps stay where they are made"));
    });
    // The lock lives in m_undo, and unlike the magnetic mode it is not written to the settings
    // here.
    t.add(QStringLiteral("lockTimeline"), [this] {
        m_undo->setTimelineLocked(!m_undo->isTimelineLocked());
        showStatus(m_undo->isTimelineLocked()
                       ? tr("The timeline is locked: the cut cannot change; effects, colour and sound still can")
                       : tr("The timeline is unlocked"));
    });
    t.add(QStringLiteral("videoTrack"), [this] { m_clipEdits->addTrackCommand(0); });
    t.add(QStringLiteral("audioTrack"), [this] { m_clipEdits->addTrackCommand(1); });
    t.add(QStringLiteral("shuttleBack"), [this] {
        const int rate = m_monitors->shuttleRate();
        // Each press doubles the speed backwards up to the limit: from a standstill -1, then -2,
        // then -4. While playing forwards at 4 a press does not slow down but turns straight to
        // -1.
        m_monitors->shuttle(rate < 0 ? std::max(rate * 2, -MonitorsArea::kShuttleMaxRate) : -1);
    });
    t.add(QStringLiteral("shuttleForward"), [this] {
        const int rate = m_monitors->shuttleRate();
        // The mirror image: 1, 2, 4 up to the limit, and 1 at once when playing backwards.
        m_monitors->shuttle(rate > 0 ? std::min(rate * 2, MonitorsArea::kShuttleMaxRate) : 1);
    });
    t.add(QStringLiteral("shuttleStop"), [this] { m_monitors->shuttle(0); });
    t.add(QStringLiteral("breakApart"), [this] { m_clipEdits->breakApartSelected(); });
    t.add(QStringLiteral("autoWhiteBalance"), [this] { m_clipEdits->autoWhiteBalance(); });
    // The colour panel's check box is the state that is flipped, so the command and the panel
    // cannot disagree about the starting point.
    t.add(QStringLiteral("falseColour"),
          [this] { m_clipEdits->setFalseColour(!m_panels->colorPanel()->isFalseColourChecked()); });
    t.add(QStringLiteral("compound"), [this] { m_sequences->makeCompoundClip(); });
    t.add(QStringLiteral("nest"), [this] { m_sequences->nestIntoNewSequence(); });
    t.add(QStringLiteral("newSequence"), [this] { m_sequences->newSequence(); });
    t.add(QStringLiteral("renameSequence"), [this] { m_sequences->renameSequence(); });
    t.add(QStringLiteral("deleteSequence"), [this] { m_sequences->deleteSequence(); });
    // The number picks how the cameras are lined up: 0 as placed, 1 by sound, 2 by timecode.
    t.add(QStringLiteral("multicam"), [this] { m_clipEdits->makeMulticamClip(0); });
    t.add(QStringLiteral("multicamSound"), [this] { m_clipEdits->makeMulticamClip(1); });
    t.add(QStringLiteral("multicamTimecode"), [this] { m_clipEdits->makeMulticamClip(2); });
    t.add(QStringLiteral("match"), [this] { m_clipEdits->matchFrame(); });
    t.add(QStringLiteral("speed"), [this] { m_clipEdits->changeSpeed(); });
    t.add(QStringLiteral("freeze"), [this] { m_clipEdits->freezeFrame(); });
    t.add(QStringLiteral("replaceEdit"), [this] { m_clipEdits->replaceFromSource(); });
    t.add(QStringLiteral("illegalLevels"), [this] { showMonitorTool(QStringLiteral("illegal")); });
    t.add(QStringLiteral("safeAreas"), [this] {
        // The safe-area guide of both monitors, switched together.
        constexpr int kSafeAreaGuide = 1;
        // The program monitor alone decides, and the source monitor follows, so both end up alike
        // even if they differed before. Only this one bit changes: guides of 5 become 4 when it
        // goes off, and 4 becomes 5 when it comes on.
        const bool on = !(m_panels->programMonitor()->guides() & kSafeAreaGuide);
        for (MonitorPanel *monitor : {m_panels->programMonitor(), m_panels->sourceMonitor()})
            monitor->setGuides(on ? monitor->guides() | kSafeAreaGuide : monitor->guides() & ~kSafeAreaGuide);
    });
    // The frame is taken before its dock is brought up.
    t.add(QStringLiteral("holdReference"), [this] {
        holdReference();
        showDockNamed(QStringLiteral("reference"));
    });
    // The saved setting is the state that is flipped; with none saved it counts as off, so the
    // first use turns the path on.
    t.add(QStringLiteral("motionPath"),
          [this] { setShowMotionPath(!m_settings.value(QStringLiteral("monitor/motionPath"), false).toBool()); });
    t.add(QStringLiteral("goToTimecode"), [this] { m_clipEdits->goToTimecode(); });
    t.add(QStringLiteral("fullScreen"), [this] { m_monitors->showOutput(false); });
    t.add(QStringLiteral("externalOutput"), [this] { m_monitors->showOutput(true); });
    t.add(QStringLiteral("transcribe"), [this] { transcribe(); });
    t.add(QStringLiteral("programmeTemplate"), [this] { newProgrammeFromTemplate(-1); });
    t.add(QStringLiteral("moveToTimecode"), [this] { m_clipEdits->moveToTimecode(); });
    // The id is also the name openClipTool() expects. Capturing the pointer is enough, since it
    // leads to a literal and not into the temporary list.
    for (const char *tool : {"trimEditor", "speedRamp", "opticalFlow", "nodeGrade"})
        t.add(QLatin1String(tool), [this, tool] {
            // Clip id 0 means there is no clip to work on, so the message is shown instead.
            if (const int clipId = toolTargetClip(0))
                m_tools->openClipTool(QLatin1String(tool), clipId);
            else
                showStatus(tr("Select a clip first"));
        });
    t.add(QStringLiteral("mixer"), dockCommand("mixer"));
    t.add(QStringLiteral("mixerPage"), [this] { m_pages->showMixerPage(-1, 0); });
    t.add(QStringLiteral("multicamPanel"), dockCommand("multicam"));
    t.add(QStringLiteral("reviewPanel"), dockCommand("review"));
    t.add(QStringLiteral("comment"), dockCommand("review"));
    t.add(QStringLiteral("transitionsPanel"), dockCommand("transitions"));
    // Several ids may open one dock: the rundown holds the segments too, just as "comment" and
    // "reviewPanel" share the review dock.
    t.add(QStringLiteral("rundownPanel"), dockCommand("rundown"));
    t.add(QStringLiteral("segmentsPanel"), dockCommand("rundown"));
    t.add(QStringLiteral("graphEditor"), dockCommand("graph"));
    t.add(QStringLiteral("scopesPanel"), dockCommand("scopes"));
    t.add(QStringLiteral("referencePanel"), dockCommand("reference"));
    t.add(QStringLiteral("qualityPanel"), dockCommand("quality"));
    t.add(QStringLiteral("subtitlesPanel"), dockCommand("subtitles"));
    // Shows the dock first, so the new cue appears in a panel the user can already see.
    t.add(QStringLiteral("addSubtitle"), [this] {
        showDockNamed(QStringLiteral("subtitles"));
        m_panels->subtitles()->addCue();
    });
    t.add(QStringLiteral("qualityRun"), [this] { m_panels->quality()->run(); });
    // Steps from the angle of the clip under the playhead on the target video track. Angles count
    // from 0, so "next" on angle 2 asks for 3, the same camera as key 4. With no clip there,
    // camera 0 is asked for.
    const auto cameraStep = [this](int step) {
        return [this, step] {
            const Clip *c =
                project().clipAt(m_panels->timeline()->targetVideoTrack(), m_panels->timeline()->playhead());
            m_clipEdits->switchCamera(c ? c->angle + step : 0);
        };
    };
    t.add(QStringLiteral("cameraNext"), cameraStep(1));
    t.add(QStringLiteral("cameraPrevious"), cameraStep(-1));
    t.add(QStringLiteral("performance"), [this] { savePerformanceSettings(); });
    t.add(QStringLiteral("proxyToggle"),
          [this] { setUseProxies(!m_settings.value(QStringLiteral("proxies/use"), false).toBool(), true); });
    t.add(QStringLiteral("proxyAll"), [this] {
        QList<int> ids;
        // Collects the ids of all the media first, so that makeProxies() gets them as one request.
        for (const Media &m : std::as_const(project().media))
            ids.append(m.id);
        m_media->makeProxies(ids);
    });
    // The transition editor: a window of its own on the selected clip's transition.
    t.add(QStringLiteral("transitionEditor"), [this] {
        const Clip *clip = firstSelectedVideoClip(project(), m_panels->timeline()->selection());
        if (!clip) {
            showStatus(tr("Select a clip on the timeline first"));
            return;
        }
        // Starts from the clip's transition as it is now; the dialog edits its own value, and the
        // project changes only on accept.
        auto *dialog = new TransitionDialog(transitionToEdit(*clip, project().fps), project().fps, this,
                                            m_context->myTransitions());
        dialog->setObjectName(QStringLiteral("transitionEditor"));
        dialog->setWindowFlag(Qt::Window);
        // The dialog deletes itself once closed, so nobody has to keep the pointer. Qt defers that
        // deletion, so the accepted handler can still read the result.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Only the id is kept: show() does not block, so the project can change while the dialog
        // is open and the clip pointer could go stale.
        const int32_t clipId = clip->id;
        connect(dialog, &QDialog::accepted, this, [this, dialog, clipId] {
            Project next = project();
            Clip *c = next.clip(clipId);
            // The clip may have been deleted in the meantime; then the result is dropped and no
            // undo step is made.
            if (!c)
                return;
            // Fitted to the clip as it is at accept time, which may have another length than when
            // the dialog opened.
            c->transition = transitionForClip(dialog->result(), *c);
            m_undo->commit(next, tr("Transition"));
        });
        dialog->show();
        dialog->raise();
    });
    // The selected clip's transition in the timeline's own dialog, committed as one step.
    t.add(QStringLiteral("editTransition"), [this] {
        const Clip *clip = firstSelectedVideoClip(project(), m_panels->timeline()->selection());
        if (!clip) {
            showStatus(tr("Select a clip on the timeline first"));
            return;
        }
        // Passes the id rather than the pointer, so the timeline finds the clip itself.
        m_panels->timeline()->editTransition(clip->id);
    });
    t.add(QStringLiteral("broadcastSafe"), [this] {
        // The limiter is part of the project, so switching it is a named step that undo takes
        // back, unlike the magnetic mode and the lock, which are held by m_undo.
        Project next = project();
        next.broadcastSafe = !next.broadcastSafe;
        m_undo->commit(next, tr("Broadcast safe"));
    });
    // The windows of these arrive with their own features.
    const std::pair<const char *, const char *> placeholders[] = {
        {"graphicsDesigner", QT_TRANSLATE_NOOP("editor::EditorWindow", "The graphics template designer")},
        {"detectScenes", QT_TRANSLATE_NOOP("editor::EditorWindow", "Scene detection")},
        {"detectScenesMark", QT_TRANSLATE_NOOP("editor::EditorWindow", "Scene detection")},
        {"voiceOver", QT_TRANSLATE_NOOP("editor::EditorWindow", "Voice-over recording")},
        {"syncSound", QT_TRANSLATE_NOOP("editor::EditorWindow", "Sync by sound")},
        {"isolateDialogue", QT_TRANSLATE_NOOP("editor::EditorWindow", "Isolate dialogue")},
        {"enhanceVoice", QT_TRANSLATE_NOOP("editor::EditorWindow", "Enhance voice")},
        {"broadcastGraphics", QT_TRANSLATE_NOOP("editor::EditorWindow", "Broadcast graphics")},
        {"motionKit", QT_TRANSLATE_NOOP("editor::EditorWindow", "JORV Motion Kit")},
        {"patchVideo", QT_TRANSLATE_NOOP("editor::EditorWindow", "Source patching")},
        {"patchAudio", QT_TRANSLATE_NOOP("editor::EditorWindow", "Source patching")},
    };
    // The array is local and ends with this method, but the lambdas keep only the pointers to its
    // literals, which stay valid.
    for (const auto &[id, what] : placeholders)
        t.add(QLatin1String(id), later(what));
}

// The common way in for keys and menu entries. registerTimelineCommands() has to have run before,
// or the table has nothing to find.
void EditorWindow::timelineCommand(const QString &id)
{
    m_timelineCommands.run(id);
}

} // namespace editor
