// Editing a clip's transition from the timeline: the transition dialog on the
// clip, its result sent as one edit like every other timeline change.
#include "editor/ui/timeline/timelinewidget.h"

#include "editor/model/editsupport.h"
#include "editor/ui/effects/transitiondialog.h"

namespace editor {

using namespace timeline;

namespace {

// A clip on an unlocked video track can carry a transition.
bool carriesTransition(const Project &project, const Clip &clip)
{
    const Track *track = project.track(clip.track);
    return track && track->kind == 0 && !edit::lockedTrack(project, clip.track);
}

} // namespace

int TimelineWidget::transitionAt(const QPoint &point) const
{
    const Project &project = *m_project;
    const Hit hit = hitTest(project, m_view, point);
    if (hit.clip == 0
        || (hit.kind != HitKind::ClipBody && hit.kind != HitKind::ClipStart && hit.kind != HitKind::TransitionEdge))
        return 0;
    const Clip *clip = project.clip(hit.clip);
    if (!clip || !clip->transition.isSet() || !carriesTransition(project, *clip))
        return 0;
    // The edge itself is a few pixels wide and counts as part of the shade.
    const bool inShade =
        hit.kind == HitKind::TransitionEdge || hit.frame < edit::addFrames(clip->start, clip->transition.length);
    return inShade ? clip->id : 0;
}

bool TimelineWidget::editTransition(int clipId)
{
    const Clip *clip = m_project->clip(clipId);
    if (!clip || !carriesTransition(*m_project, *clip))
        return false;
    TransitionDialog dialog(transitionToEdit(*clip, m_project->fps), m_project->fps, this, m_myTransitions);
    dialog.setObjectName(QStringLiteral("timelineTransition"));
    const bool accepted = m_transitionRunner ? m_transitionRunner(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    // The project may have moved on while the dialog was open.
    Project copy = *m_project;
    Clip *target = copy.clip(clipId);
    if (!target || !carriesTransition(copy, *target))
        return false;
    const Transition made = transitionForClip(dialog.result(), *target);
    if (made == target->transition)
        return false;
    target->transition = made;
    emit edited(copy, tr("Transition"));
    return true;
}

} // namespace editor
