// The first stretch: the clip of the walk-through is chosen and edited on
// the timeline with the mouse alone; nothing is undone.
#include "editor/app/batchmodes.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/timeline/timelinewidget.h"

namespace editor {

int firstFilePicture(const Project &p)
{
    for (const Clip &c : p.clips) {
        const Media *m = p.mediaById(c.media);
        const Track *t = p.track(c.track);
        if (m && m->generator.isEmpty() && m->hasVideo && t && t->kind == 0)
            return c.id;
    }
    return 0;
}

bool chooseWalkClip(WalkRun &run)
{
    const Project &p = run.project();
    const Clip *chosen = nullptr;
    for (const Clip &c : p.clips) {
        const Track *track = p.track(c.track);
        if (track && track->kind == 0 && (!chosen || c.start > chosen->start))
            chosen = &c;
    }
    run.check(chosen != nullptr, QStringLiteral("a video clip"));
    if (!chosen)
        return false;
    run.clipId = chosen->id;
    run.clipStart = chosen->start;
    run.clipLength = chosen->length;
    return true;
}

namespace {

void drag(WalkRun &run, QPoint from, QPoint by)
{
    dragInEightSteps(run.timeline, from, from + by);
}

qint64 endOf(const Clip *c)
{
    return c ? c->start + c->length : -1;
}

const WalkStep kSteps[] = {
    {"the clip moved right",
     [](WalkRun &run) {
         const QPoint p = run.timeline->clipPoint(run.clipId, run.clipStart + run.clipLength / 2);
         printLine(QStringLiteral("clip %1 at %2 (%3 frames), point %4,%5")
                       .arg(run.clipId)
                       .arg(run.clipStart)
                       .arg(run.clipLength)
                       .arg(p.x())
                       .arg(p.y()));
         drag(run, p, {120, 0});
         const Clip *c = run.clip();
         const qint64 now = c ? c->start : -1;
         run.check(c && now > run.clipStart,
                   QStringLiteral("the clip moved right: %1 -> %2").arg(run.clipStart).arg(now));
     }},
    {"the clip's end trimmed",
     [](WalkRun &run) {
         const qint64 end = endOf(run.clip());
         if (end < 0) {
             run.check(false, QStringLiteral("the clip's end trimmed: -1 -> -1"));
             return;
         }
         drag(run, run.timeline->clipPoint(run.clipId, end) - QPoint(2, 0), {-60, 0});
         const qint64 now = endOf(run.clip());
         run.check(now >= 0 && now < end, QStringLiteral("the clip's end trimmed: %1 -> %2").arg(end).arg(now));
     }},
    {"the transition got longer",
     [](WalkRun &run) {
         const Clip *c = run.clip();
         const bool has = c && c->transition.isSet();
         run.check(has, QStringLiteral("the clip has a transition"));
         if (!has)
             return;
         const qint64 before = c->transition.length;
         drag(run, run.timeline->clipPoint(run.clipId, c->start + before), {40, 0});
         c = run.clip();
         const qint64 now = c ? c->transition.length : -1;
         run.check(now > before, QStringLiteral("the transition got longer: %1 -> %2").arg(before).arg(now));
     }},
    {"the track got taller",
     [](WalkRun &run) {
         const Clip *c = run.clip();
         if (!c) {
             run.check(false, QStringLiteral("the track got taller: line 0 -> 0, height 0"));
             return;
         }
         const int track = c->track;
         const int before = run.timeline->rowBottom(track);
         const QPoint h(run.timeline->clipPoint(run.clipId, c->start).x() - 30, before);
         drag(run, h, {0, 30});
         const int now = run.timeline->rowBottom(track);
         const Track *t = run.project().track(track);
         const int height = t ? t->height : 0;
         run.check(height > 0 && now > before + 20,
                   QStringLiteral("the track got taller: line %1 -> %2, height %3").arg(before).arg(now).arg(height));
     }},
};

} // namespace

void walkTimelineEdits(WalkRun &run)
{
    runSteps(run, kSteps);
}

} // namespace editor
