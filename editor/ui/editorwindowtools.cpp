// The timeline commands by id, the montage edits, the tools of the catalogue
// and the clip tools, and the timecode dialogs.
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
    const Clip *clip = nullptr;
    for (int32_t id : selection) {
        const Clip *c = project.clip(id);
        const Track *track = c ? project.track(c->track) : nullptr;
        if (track && track->kind == 0 && (!clip || c->start < clip->start))
            clip = c;
    }
    return clip;
}

} // namespace

EditSpot EditorWindow::editSpot() const
{
    EditSpot spot;
    spot.selection = m_timeline->selection();
    spot.playhead = m_timeline->playhead();
    spot.targetTrack = m_timeline->targetVideoTrack();
    return spot;
}

void EditorWindow::runMontageEdit(const QString &id)
{
    const MontageEdit *edit = montageEdit(id);
    if (!edit)
        return;
    Project next = project();
    const EditOutcome outcome = edit->apply(next, editSpot());
    if (next == project())
        return; // nothing to do: no undo step
    const QString what = QCoreApplication::translate("editor::MontageEdits", edit->undoText);
    if (outcome.mergeKey.isEmpty())
        m_undo->commit(next, what);
    else
        m_undo->commitMerged(next, what, outcome.mergeKey);
    if (outcome.select) {
        QSet<int32_t> kept;
        for (int32_t clipId : *outcome.select) {
            if (project().clip(clipId))
                kept.insert(clipId);
        }
        m_timeline->setSelection(kept);
    }
}

void EditorWindow::showDockNamed(const QString &name)
{
    if (QDockWidget *d = m_layouts->dock(name)) {
        d->show();
        m_layouts->showPanel(d);
        d->raise();
    }
}

QString EditorWindow::askText(const QString &title, const QString &label, const QString &text, bool *ok)
{
    if (m_context->textAsker())
        return m_context->textAsker()(this, title, label, text, ok);
    return QInputDialog::getText(this, title, label, QLineEdit::Normal, text, ok);
}

void EditorWindow::registerTimelineCommands()
{
    TimelineCommandTable &t = m_timelineCommands;
    const auto dockCommand = [this](const char *name) { return [this, name] { showDockNamed(QLatin1String(name)); }; };
    const auto later = [this](const char *what) {
        return [this, what] { notBuiltYet(QCoreApplication::translate("editor::EditorWindow", what)); };
    };

    for (const MontageEdit &edit : montageEdits())
        t.add(edit.id, [this, id = edit.id] { runMontageEdit(id); });

    t.add(QStringLiteral("magnetic"), [this] {
        m_undo->setMagnetic(!m_undo->isMagnetic());
        m_settings.setValue(QStringLiteral("timeline/magnetic"), m_undo->isMagnetic());
        if (m_undo->isMagnetic()) {
            Project closed = project();
            if (closed.closeGaps() > 0)
                m_undo->commit(closed, tr("Close all gaps"));
        }
        showStatus(m_undo->isMagnetic() ? tr("Magnetic timeline: after every edit the clips close up, no gap is left")
                                        : tr("Magnetic timeline off: gaps stay where they are made"));
    });
    t.add(QStringLiteral("lockTimeline"), [this] {
        m_undo->setTimelineLocked(!m_undo->isTimelineLocked());
        showStatus(m_undo->isTimelineLocked()
                       ? tr("The timeline is locked: the cut cannot change; effects, colour and sound still can")
                       : tr("The timeline is unlocked"));
    });
    t.add(QStringLiteral("videoTrack"), [this] { addTrackCommand(0); });
    t.add(QStringLiteral("audioTrack"), [this] { addTrackCommand(1); });
    t.add(QStringLiteral("shuttleBack"), [this] {
        const int rate = m_monitors->shuttleRate();
        m_monitors->shuttle(rate < 0 ? std::max(rate * 2, -MonitorsArea::kShuttleMaxRate) : -1);
    });
    t.add(QStringLiteral("shuttleForward"), [this] {
        const int rate = m_monitors->shuttleRate();
        m_monitors->shuttle(rate > 0 ? std::min(rate * 2, MonitorsArea::kShuttleMaxRate) : 1);
    });
    t.add(QStringLiteral("shuttleStop"), [this] { m_monitors->shuttle(0); });
    t.add(QStringLiteral("breakApart"), [this] { m_clipEdits->breakApartSelected(); });
    t.add(QStringLiteral("autoWhiteBalance"), [this] { m_clipEdits->autoWhiteBalance(); });
    t.add(QStringLiteral("falseColour"), [this] { m_clipEdits->setFalseColour(!m_colorPanel->isFalseColourChecked()); });
    t.add(QStringLiteral("compound"), [this] { m_sequences->makeCompoundClip(); });
    t.add(QStringLiteral("nest"), [this] { m_sequences->nestIntoNewSequence(); });
    t.add(QStringLiteral("newSequence"), [this] { m_sequences->newSequence(); });
    t.add(QStringLiteral("renameSequence"), [this] { m_sequences->renameSequence(); });
    t.add(QStringLiteral("deleteSequence"), [this] { m_sequences->deleteSequence(); });
    t.add(QStringLiteral("multicam"), [this] { m_clipEdits->makeMulticamClip(0); });
    t.add(QStringLiteral("multicamSound"), [this] { m_clipEdits->makeMulticamClip(1); });
    t.add(QStringLiteral("multicamTimecode"), [this] { m_clipEdits->makeMulticamClip(2); });
    t.add(QStringLiteral("match"), [this] { matchFrame(); });
    t.add(QStringLiteral("speed"), [this] { changeSpeed(); });
    t.add(QStringLiteral("freeze"), [this] { freezeFrame(); });
    t.add(QStringLiteral("replaceEdit"), [this] { replaceFromSource(); });
    t.add(QStringLiteral("illegalLevels"), [this] { showMonitorTool(QStringLiteral("illegal")); });
    t.add(QStringLiteral("safeAreas"), [this] {
        // The safe-area guide of both monitors, switched together.
        constexpr int kSafeAreaGuide = 1;
        const bool on = !(m_programMonitor->guides() & kSafeAreaGuide);
        for (MonitorPanel *monitor : {m_programMonitor, m_sourceMonitor})
            monitor->setGuides(on ? monitor->guides() | kSafeAreaGuide : monitor->guides() & ~kSafeAreaGuide);
    });
    t.add(QStringLiteral("holdReference"), [this] {
        holdReference();
        showDockNamed(QStringLiteral("reference"));
    });
    t.add(QStringLiteral("motionPath"),
          [this] { setShowMotionPath(!m_settings.value(QStringLiteral("monitor/motionPath"), false).toBool()); });
    t.add(QStringLiteral("goToTimecode"), [this] { goToTimecode(); });
    t.add(QStringLiteral("fullScreen"), [this] { showOutput(false); });
    t.add(QStringLiteral("externalOutput"), [this] { showOutput(true); });
    t.add(QStringLiteral("transcribe"), [this] { transcribe(); });
    t.add(QStringLiteral("programmeTemplate"), [this] { newProgrammeFromTemplate(-1); });
    t.add(QStringLiteral("moveToTimecode"), [this] { moveToTimecode(); });
    for (const char *tool : {"trimEditor", "speedRamp", "opticalFlow", "nodeGrade"})
        t.add(QLatin1String(tool), [this, tool] {
            if (const int clipId = toolTargetClip(0))
                openClipTool(QLatin1String(tool), clipId);
            else
                showStatus(tr("Select a clip first"));
        });
    t.add(QStringLiteral("mixer"), dockCommand("mixer"));
    t.add(QStringLiteral("mixerPage"), [this] { m_pages->showMixerPage(-1, 0); });
    t.add(QStringLiteral("multicamPanel"), dockCommand("multicam"));
    t.add(QStringLiteral("reviewPanel"), dockCommand("review"));
    t.add(QStringLiteral("comment"), dockCommand("review"));
    t.add(QStringLiteral("transitionsPanel"), dockCommand("transitions"));
    t.add(QStringLiteral("rundownPanel"), dockCommand("rundown"));
    t.add(QStringLiteral("segmentsPanel"), dockCommand("rundown"));
    t.add(QStringLiteral("graphEditor"), dockCommand("graph"));
    t.add(QStringLiteral("scopesPanel"), dockCommand("scopes"));
    t.add(QStringLiteral("referencePanel"), dockCommand("reference"));
    t.add(QStringLiteral("qualityPanel"), dockCommand("quality"));
    t.add(QStringLiteral("subtitlesPanel"), dockCommand("subtitles"));
    t.add(QStringLiteral("addSubtitle"), [this] {
        showDockNamed(QStringLiteral("subtitles"));
        m_subtitles->addCue();
    });
    t.add(QStringLiteral("qualityRun"), [this] { m_quality->run(); });
    const auto cameraStep = [this](int step) {
        return [this, step] {
            const Clip *c = project().clipAt(m_timeline->targetVideoTrack(), m_timeline->playhead());
            switchCamera(c ? c->angle + step : 0);
        };
    };
    t.add(QStringLiteral("cameraNext"), cameraStep(1));
    t.add(QStringLiteral("cameraPrevious"), cameraStep(-1));
    t.add(QStringLiteral("performance"), [this] { savePerformanceSettings(); });
    t.add(QStringLiteral("proxyToggle"),
          [this] { setUseProxies(!m_settings.value(QStringLiteral("proxies/use"), false).toBool(), true); });
    t.add(QStringLiteral("proxyAll"), [this] {
        QList<int> ids;
        for (const Media &m : std::as_const(project().media))
            ids.append(m.id);
        m_media->makeProxies(ids);
    });
    // The transition editor: a window of its own on the selected clip's transition.
    t.add(QStringLiteral("transitionEditor"), [this] {
        const Clip *clip = firstSelectedVideoClip(project(), m_timeline->selection());
        if (!clip) {
            showStatus(tr("Select a clip on the timeline first"));
            return;
        }
        auto *dialog = new TransitionDialog(transitionToEdit(*clip, project().fps), project().fps, this,
                                            m_context->myTransitions());
        dialog->setObjectName(QStringLiteral("transitionEditor"));
        dialog->setWindowFlag(Qt::Window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const int32_t clipId = clip->id;
        connect(dialog, &QDialog::accepted, this, [this, dialog, clipId] {
            Project next = project();
            Clip *c = next.clip(clipId);
            if (!c)
                return;
            c->transition = transitionForClip(dialog->result(), *c);
            m_undo->commit(next, tr("Transition"));
        });
        dialog->show();
        dialog->raise();
    });
    // The selected clip's transition in the timeline's own dialog, committed as one step.
    t.add(QStringLiteral("editTransition"), [this] {
        const Clip *clip = firstSelectedVideoClip(project(), m_timeline->selection());
        if (!clip) {
            showStatus(tr("Select a clip on the timeline first"));
            return;
        }
        m_timeline->editTransition(clip->id);
    });
    t.add(QStringLiteral("broadcastSafe"), [this] {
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
    for (const auto &[id, what] : placeholders)
        t.add(QLatin1String(id), later(what));
}

void EditorWindow::timelineCommand(const QString &id)
{
    m_timelineCommands.run(id);
}

void EditorWindow::runTool(const QString &key)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? key : key.left(colon);
    const QString argument = colon < 0 ? QString() : key.mid(colon + 1);
    if (kind.isEmpty())
        return;
    if (kind == QLatin1String("cmd")) {
        runCommand(argument);
        return;
    }
    if (kind == QLatin1String("open")) {
        QDockWidget *d = m_layouts->dock(argument);
        if (!d)
            return;
        m_layouts->openDock(d);
        if (d->widget())
            d->widget()->setFocus();
        return;
    }
    if (kind == QLatin1String("presets")) {
        m_layouts->showLibraryPage(true, 0);
        m_library->setPage(0);
        m_library->showFolder(argument);
        return;
    }
    if (kind == QLatin1String("lib")) {
        m_effectsDock->show();
        m_effectsDock->raise();
        m_effectControls->searchLibrary(argument);
        return;
    }
    if (kind == QLatin1String("trans")) {
        const QString resolved = resolveToolKey(*m_context, key);
        if (!resolved.isEmpty())
            m_clipEdits->putTransitionOnClip(resolved.mid(11));
        return;
    }
    const bool sound = kind == QLatin1String("fx")
        && (argument == QLatin1String("Sound") || argument == QLatin1String("Audio effects"));
    const int clipId = toolTargetClip(sound ? 1 : 0);
    if (clipId == 0) {
        showStatus(sound ? tr("Put a sound clip on the timeline and select it (or move the playhead onto it), then "
                              "choose the tool")
                         : tr("Put a clip on the timeline and select it (or move the playhead onto it), then choose "
                              "the tool"));
        return;
    }
    m_timeline->setSelection({clipId});
    m_effectControls->setProject(project(), m_timeline->selection());
    m_effectsDock->show();
    m_effectsDock->raise();
    const bool tool = kind == QLatin1String("tool");
    if (tool)
        m_effectControls->activateLibraryItem(resolveToolKey(*m_context, key));
    // The panel rebuilds its groups on the next turn; the group opens after that.
    const QString group = tool ? QStringLiteral("Advanced colour and VFX") : argument;
    QTimer::singleShot(0, m_effectControls, [controls = m_effectControls, group] { controls->openGroup(group); });
}

void EditorWindow::openClipTool(const QString &tool, int clipId)
{
    const Clip *clip = project().clip(clipId);
    if (!clip)
        return;
    for (QDialog *open : findChildren<QDialog *>(tool))
        open->close();
    if (tool == QLatin1String("speedRamp") || tool == QLatin1String("opticalFlow")) {
        const Media *m = project().mediaById(clip->media);
        if (!m || m->still || !m->generator.isEmpty()) {
            showStatus(tr("A still picture or a generated layer has no speed to change"));
            return;
        }
    }
    if (tool == QLatin1String("nodeGrade")) {
        m_timeline->setSelection({clipId});
        m_colourNodes->openEditorWindow(clipId, this);
        return;
    }
    QDialog *dialog = nullptr;
    if (tool == QLatin1String("speedRamp") || tool == QLatin1String("opticalFlow")) {
        auto *ramp =
            new SpeedRampDialog(currentProjectCallback(), mergedEditCallback(QStringLiteral("tool:")), clipId, this);
        if (tool == QLatin1String("opticalFlow"))
            ramp->setFrameInterpolation(2);
        dialog = ramp;
    } else if (tool == QLatin1String("trimEditor")) {
        // The cut nearer the playhead: the clip's end from its second half on.
        const qint64 playhead = m_timeline->playhead();
        const bool atEnd = 2 * (playhead - clip->start) >= clip->length;
        const qint64 cut = atEnd ? clip->start + clip->length : clip->start;
        int outgoing = atEnd ? clip->id : 0, incoming = atEnd ? 0 : clip->id;
        for (const Clip *other : project().clipsOnTrack(clip->track)) {
            if (atEnd && other->start == cut && other->id != clip->id)
                incoming = other->id;
            if (!atEnd && other->start + other->length == cut && other->id != clip->id)
                outgoing = other->id;
        }
        dialog = new TrimEditor(currentProjectCallback(), mergedEditCallback(QStringLiteral("tool:")), outgoing,
                                incoming, this, m_context, m_files->projectFolder());
    }
    if (!dialog) {
        // The other tool windows come with their own subsystems; until then a notice.
        notBuiltYet(tool);
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void EditorWindow::goToTimecode()
{
    bool ok = false;
    const qint64 at = m_timeline->playhead();
    const QString text = askText(tr("Go to timecode"), tr("Timecode, frames (f) or seconds (s); + or - from here"),
                                 formatTimecode(at, project().fps), &ok);
    if (!ok)
        return;
    const qint64 frame = parseTimecode(text, project().fps, at);
    if (frame < 0) {
        showStatus(tr("That is not a timecode"));
        return;
    }
    m_monitors->setSourceActive(false);
    m_programMonitor->player()->seek(frame);
    m_timeline->setPlayhead(frame, true);
}

void EditorWindow::moveToTimecode()
{
    const QList<int32_t> ids = ascendingIds(m_timeline->selection());
    if (ids.isEmpty()) {
        showStatus(tr("Select the clips to move"));
        return;
    }
    qint64 first = UnboundedFrames;
    for (int32_t id : ids) {
        if (const Clip *c = project().clip(id))
            first = std::min<qint64>(first, c->start);
    }
    bool ok = false;
    const QString text = askText(tr("Move to timecode"), tr("Where the first selected clip starts"),
                                 formatTimecode(first, project().fps), &ok);
    if (!ok)
        return;
    const qint64 frame = parseTimecode(text, project().fps, first);
    if (frame < 0) {
        showStatus(tr("That is not a timecode"));
        return;
    }
    Project next = project();
    next.moveClips(project().withLinked(m_timeline->selection()), frame - first, ids.constFirst(), 0);
    if (next != project())
        m_undo->commit(next, tr("Move"));
}

void EditorWindow::changeSpeed()
{
    constexpr double kMinPercent = 1;
    constexpr double kMaxPercent = 10000;
    const QList<int32_t> ids = selectedOrUnderPlayhead(project(), editSpot());
    if (ids.isEmpty()) {
        showStatus(tr("Select a clip first"));
        return;
    }
    const Clip *first = project().clip(ids.constFirst());
    bool ok = false;
    const QString text = askText(tr("Speed / duration"), tr("Speed in percent (100 is normal speed)"),
                                 QString::number(first->speed * 100, 'g', 6), &ok);
    if (!ok)
        return;
    bool number = false;
    const double percent = QLocale::c().toDouble(text.trimmed().remove(QLatin1Char('%')), &number);
    if (!number || !(percent >= kMinPercent && percent <= kMaxPercent)) {
        showStatus(tr("The speed is a percentage from 1 to 10000"));
        return;
    }
    Project next = project();
    // The cut after the clips moves with them when the magnet keeps the timeline closed.
    next.setClipSpeed(QSet<int32_t>(ids.cbegin(), ids.cend()), percent / 100.0, first->reverse, m_undo->isMagnetic());
    if (next != project())
        m_undo->commit(next, tr("Speed"));
}

void EditorWindow::freezeFrame()
{
    constexpr int kFreezeSeconds = 2;
    const qint64 at = m_timeline->playhead();
    const int clipId = toolTargetClip(0);
    if (clipId == 0) {
        showStatus(tr("Select a clip first"));
        return;
    }
    // The picture as the program shows it, kept beside the project.
    const QString folder =
        (m_files->filePath().isEmpty() ? m_dataFolder : QFileInfo(m_files->filePath()).absolutePath())
        + QStringLiteral("/Freeze frames");
    const QString path = folder + QStringLiteral("/freeze-%1-%2.png").arg(clipId).arg(at);
    const QImage picture = renderFrame(m_context, project(), at, project().size);
    if (picture.isNull() || !QDir().mkpath(folder) || !picture.save(path)) {
        showStatus(tr("The freeze frame could not be kept in %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    Project next = project();
    Media still;
    still.path = path;
    still.hasVideo = true;
    still.still = true;
    still.size = picture.size();
    const int32_t media = next.addMedia(still);
    const QList<int32_t> made = next.insertFreezeFrame(clipId, at, media, qint64(kFreezeSeconds) * next.fps);
    if (made.isEmpty()) {
        showStatus(tr("Move the playhead into the clip to freeze its frame"));
        return;
    }
    m_undo->commit(next, tr("Freeze frame"));
    m_timeline->setSelection({made.constFirst()});
}

void EditorWindow::replaceFromSource()
{
    if (m_sourceMonitor->isEmpty() || !project().mediaById(m_sourceMonitor->mediaId())) {
        showStatus(tr("Open a file in the source monitor first"));
        return;
    }
    const int clipId = toolTargetClip(0) ? toolTargetClip(0) : toolTargetClip(1);
    if (clipId == 0) {
        showStatus(tr("Select a clip first"));
        return;
    }
    Project next = project();
    if (!next.replaceEdit(clipId, m_sourceMonitor->mediaId(), m_sourceMonitor->markInOrStart())) {
        showStatus(tr("The source cannot take the clip's place"));
        return;
    }
    m_undo->commit(next, tr("Replace edit"));
}

void EditorWindow::matchFrame()
{
    const int clipId = toolTargetClip(0);
    const Clip *c = project().clip(clipId);
    if (!c) {
        showStatus(tr("Select a clip first"));
        return;
    }
    const double source = c->sourceFrameAt(double(m_timeline->playhead()));
    openMediaInSource(c->media, qint64(std::max(0.0, std::floor(source + 0.000001))));
}

} // namespace editor
