// The column of folded panels, then the locked and the magnetic timeline on
// the clip of the walk-through; the moves and closed gaps stay.
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDockWidget>

namespace editor {

namespace {

// A missing dock counts as not folded, and so does one without the property, since an unset
// property reads as false. That is why the checks below test the pointer next to !folded().
bool folded(const QDockWidget *dock)
{
    return dock && dock->property("folded").toBool();
}

QDockWidget *dock(const WalkRun &run, const char *name)
{
    return childOf<QDockWidget>(run.window, QLatin1String(name));
}

// Gives -1 when the clip is gone, so a start read earlier no longer matches.
qint64 startOf(const WalkRun &run)
{
    const Clip *c = run.clip();
    return c ? c->start : -1;
}

// The point belongs to the clip's present place in the widget; after a move it has to be asked for
// again.
QPoint middleOf(const WalkRun &run)
{
    const Clip *c = run.clip();
    return c ? run.timeline->clipPoint(c->id, c->start + c->length / 2) : QPoint();
}

} // namespace

void walkPanelsAndModes(WalkRun &run)
{
    QDockWidget *subtitles = dock(run, "subtitles");
    QWidget *bar = subtitles ? subtitles->titleBarWidget() : nullptr;
    if (bar) {
        // Press and release fall on the same point, so the bar sees a click and not a drag.
        const QPointF middle(bar->width() / 2.0, bar->height() / 2.0);
        sendMouseEvent(bar, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton, {});
        sendMouseEvent(bar, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton, {});
        pumpEvents();
    }
    const QDockWidget *inspector = dock(run, "inspector");
    run.check(bar && !folded(subtitles) && inspector && folded(inspector),
              QStringLiteral("a click on the Subtitles bar opens it and folds the inspector"));

    run.window->panels()->showReview(0);
    QCoreApplication::processEvents();
    const QDockWidget *review = dock(run, "review");
    // Builds on the step before: the Subtitles dock opened there has to fold again when the review
    // opens.
    run.check(review && !folded(review) && subtitles && folded(subtitles),
              QStringLiteral("bringing up the review opens it in the column"));

    // The same command locks and later unlocks. Start and middle are read once, under the lock:
    // the refused drag leaves the clip in place, so the second drag can press on the same point p.
    runTimelineCommand(*run.window, QStringLiteral("lockTimeline"));
    const qint64 s0 = startOf(run);
    const QPoint p = middleOf(run);
    dragInEightSteps(run.timeline, p, p + QPoint(80, 0));
    run.check(startOf(run) == s0, QStringLiteral("a locked timeline does not move"));
    runTimelineCommand(*run.window, QStringLiteral("lockTimeline"));
    dragInEightSteps(run.timeline, p, p + QPoint(80, 0));
    run.check(startOf(run) != s0, QStringLiteral("unlocked, it moves again"));
    // Makes the next step mean something: without a gap here, finding none after switching to
    // magnetic would prove nothing.
    run.check(gapCount(run.project()) > 0, QStringLiteral("a gap was left by the moves"));

    runTimelineCommand(*run.window, QStringLiteral("magnetic"));
    run.check(gapCount(run.project()) == 0, QStringLiteral("magnetic: the gap is closed"));
    // The clip has moved since p was read, so its middle is taken anew; a press on the old point
    // could miss it.
    const QPoint now = middleOf(run);
    dragInEightSteps(run.timeline, now, now + QPoint(100, 0));
    run.check(gapCount(run.project()) == 0, QStringLiteral("magnetic: a move leaves no gap"));
    runTimelineCommand(*run.window, QStringLiteral("magnetic"));
}

} // namespace editor
