// Library items dragged onto the timeline and the program monitor: where
// they are taken and where refused. Only the transition on the cut stays.
#include "editor/effects/transitioncatalogue.h"
#include "editor/library/effectslibrary.h"
#include "editor/model/animation.h"
#include "editor/model/project.h"
#include "editor/presets/preset.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/transitionsbrowser.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QJsonObject>
#include <QMimeData>

#include <algorithm>

namespace editor {

namespace {

// The earliest clip on a picture track; 0 for none.
int firstPictureClip(const Project &p)
{
    const Clip *found = nullptr;
    for (const Clip &c : p.clips) {
        const Track *t = p.track(c.track);
        if (t && t->kind == 0 && (!found || c.start < found->start))
            found = &c;
    }
    return found ? found->id : 0;
}

const Clip *firstSoundClip(const Project &p)
{
    for (const Clip &c : p.clips) {
        const Track *t = p.track(c.track);
        if (t && t->kind == 1)
            return &c;
    }
    return nullptr;
}

QPoint middleOf(const TimelineWidget *timeline, const Clip &c)
{
    return timeline->clipPoint(c.id, c.start + c.length / 2);
}

bool dragMoveTaken(QWidget *target, const QMimeData &data, QPoint at, bool enter)
{
    if (enter) {
        QDragEnterEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    return move.isAccepted();
}

void dropAt(QWidget *target, const QMimeData &data, QPointF at)
{
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    pumpEvents();
}

QJsonObject animationOf(const Project &p, int id)
{
    return writeAnimation(clipAnimation(p, id));
}

bool threeDOnClip(const Project &p, int id)
{
    return p.clip(id) && animationOf(p, id).value(QStringLiteral("3d")).toBool();
}

QString threeDAnimationPreset()
{
    for (const Preset &preset : presets())
        if (preset.category == 2 && !preset.forSound)
            return preset.id;
    return {};
}

void dropTransition(WalkRun &run, int clipId)
{
    const Clip *clip = run.project().clip(clipId);
    const QString had = clip->transition.kind;
    QString id;
    for (const TransitionEntry &entry : Transitions::catalogue()) {
        if (entry.transition.kind != had) {
            id = entry.id;
            break;
        }
    }
    QMimeData data;
    data.setData(QLatin1String(kTransitionMimeType), (id + QStringLiteral("\n12")).toUtf8());
    const QPoint at = run.timeline->clipPoint(clipId, clip->start + clip->length / 4);
    const bool taken = dragMoveTaken(run.timeline, data, at, true);
    run.check(taken && run.timeline->transitionTargetAt(at) == clipId,
              QStringLiteral("a dragged transition is taken over a picture clip"));
    dropAt(run.timeline, data, at);
    clip = run.project().clip(clipId);
    const std::optional<TransitionEntry> entry = Transitions::find(id);
    const Transition t = clip ? clip->transition : Transition();
    run.check(t.isSet() && t.length == 12 && entry && t.kind == entry->transition.kind,
              QStringLiteral("the transition is dropped onto the cut: %1, %2 frames").arg(t.kind).arg(t.length));
    if (const Clip *sound = firstSoundClip(run.project()))
        run.check(!dragMoveTaken(run.timeline, data, middleOf(run.timeline, *sound), false),
                  QStringLiteral("a transition is not taken over sound"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(run.timeline, &leave);
}

} // namespace

void walkDrops(WalkRun &run)
{
    int clipId = firstPictureClip(run.project());
    if (!clipId) {
        run.check(false, QStringLiteral("a dragged transition is taken over a picture clip"));
        return;
    }
    dropTransition(run, clipId);

    clipId = firstPictureClip(run.project());
    const Clip *clip = run.project().clip(clipId);
    if (!clip)
        return;
    const QJsonObject before = animationOf(run.project(), clipId);
    const QString key = QStringLiteral("preset:") + threeDAnimationPreset();
    run.timeline->setSelection({});
    const bool dropped = dropLibraryItem(run.timeline, key, middleOf(run.timeline, *clip));
    run.check(dropped && threeDOnClip(run.project(), clipId) && animationOf(run.project(), clipId) != before
                  && run.timeline->selection() == QSet<int32_t>{clipId},
              QStringLiteral("a 3D animation dragged onto a clip goes on it, with nothing chosen before"));
    if (const Clip *sound = firstSoundClip(run.project()))
        run.check(!dropLibraryItem(run.timeline, key, middleOf(run.timeline, *sound)),
                  QStringLiteral("an animation is not taken over sound"));

    clip = run.project().clip(clipId);
    if (!clip)
        return;
    const int track = clip->track;
    int64_t last = 0;
    for (const Clip &c : run.project().clips)
        if (c.track == track)
            last = std::max(last, c.start + c.length);
    const qint64 empty = last + 30;
    const QPoint emptyPoint = run.timeline->clipPoint(clipId, empty);
    run.check(!dropLibraryItem(run.timeline, key, emptyPoint),
              QStringLiteral("an animation is not taken over an empty place"));
    const int titles = int(textClipIds(run.project()).size());
    const bool titled = dropLibraryItem(run.timeline, QStringLiteral("title:7"), emptyPoint);
    run.check(titled, QStringLiteral("a 3D title is taken over an empty place"));
    const QList<int> textIds = textClipIds(run.project());
    const Clip *title = textIds.isEmpty() ? nullptr : run.project().clip(textIds.constLast());
    const qint64 titleStart = title ? title->start : -1;
    const int style = title ? animationOf(run.project(), title->id)
                                  .value(QStringLiteral("text"))
                                  .toObject()
                                  .value(QStringLiteral("style"))
                                  .toInt(-1)
                            : -1;
    run.check(textIds.size() == titles + 1 && style == 7 && std::abs(titleStart - empty) <= 2,
              QStringLiteral("the dropped 3D title is added where it was dropped (at %1, dropped at %2)")
                  .arg(titleStart)
                  .arg(empty));

    // The title and the animation go again; a drop that was refused left no step to take back.
    for (int i = int(titled) + int(dropped); i > 0; --i)
        run.window->runCommand(QStringLiteral("undo"));
    clip = run.project().clip(clipId);
    if (!clip)
        return;
    const qint64 middle = clip->start + clip->length / 2;
    run.timeline->setPlayhead(middle, false);
    int target = 0;
    const Project &p = run.project();
    for (const int trackId : p.trackIds(0)) {
        const Clip *c = p.clipAt(trackId, middle);
        const Media *media = c ? p.mediaById(c->media) : nullptr;
        if (media && media->generator != QLatin1String("camera"))
            target = c->id;
    }
    const QJsonObject seen = animationOf(run.project(), target);
    run.timeline->setSelection({});
    VideoView *view = run.window->panels()->programMonitor() ? run.window->panels()->programMonitor()->view() : nullptr;
    bool taken = false;
    if (view && target) {
        QMimeData data;
        data.setData(QLatin1String(EffectsLibrary::kMimeType), key.toUtf8());
        const QPointF centre = view->pictureRect().center();
        taken = dragMoveTaken(view, data, centre.toPoint(), true);
        dropAt(view, data, centre);
    }
    const bool changed = target && run.project().clip(target) && animationOf(run.project(), target) != seen;
    run.check(view && taken && changed && threeDOnClip(run.project(), target),
              QStringLiteral("a 3D animation dropped on the program monitor goes on the clip seen there"));
    // Only a drop that changed something is taken back, never the transition before it.
    if (changed)
        run.window->runCommand(QStringLiteral("undo"));
}

} // namespace editor
