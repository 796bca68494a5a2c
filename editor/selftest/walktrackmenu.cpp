// The track menu of the chosen clip's track, opened on its name and on an
// empty place; the track removed from the menu and with its cross, and
// brought back with undo each time. Leaves the project as it found it.
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <algorithm>

namespace editor {

namespace {

// Measured once, after the extra track is in and before the first step, and then only read. The
// steps compare the project with these figures.
struct TrackWalk
{
    int track = 0;
    int tracks = 0;
    int clips = 0;
    // Height of the row's lower edge in the timeline, from which the click points are worked out.
    int bottom = 0;
};

int clipsOn(const Project &p, int track)
{
    return int(std::count_if(p.clips.cbegin(), p.clips.cend(), [track](const Clip &c) { return c.track == track; }));
}

bool hasTrack(const Project &p, int track)
{
    return p.track(track) != nullptr;
}

// Wants this very track gone and the count down by exactly one, so taking another track, or two at
// once, fails. With 3 tracks measured, 2 must remain.
bool removed(const WalkRun &run, const TrackWalk &w)
{
    const Project &p = run.project();
    return !hasTrack(p, w.track) && int(p.tracks.size()) == w.tracks - 1;
}

// Translated in the timeline's own context, so the comparison with the menu's entries holds in any
// language.
QString menuText(const char *text)
{
    return TimelineWidget::tr(text);
}

} // namespace

// Adds a track of the same kind first, so that the chosen one is not the last of its kind when it
// is removed. Does nothing without a chosen clip.
void walkTrackMenu(WalkRun &run)
{
    const Clip *clip = run.clip();
    if (!clip)
        return;
    TrackWalk w;
    w.track = clip->track;
    const Track *track = run.project().track(w.track);
    // The change is made on a copy and sent out as an edit, which makes it a step that undo can
    // take back at the end.
    Project added = run.project();
    added.addTrack(track ? track->kind : 0);
    emit run.timeline->edited(added, QStringLiteral("Add track"));
    // Measured after the added track, as it changes the count and may shift the rows.
    w.tracks = int(run.project().tracks.size());
    w.clips = clipsOn(run.project(), w.track);
    w.bottom = run.timeline->rowBottom(w.track);
    // A point near the left edge and 12 above the row's lower edge: with the bottom at 100 it is
    // (20, 88).
    const QPoint name(20, w.bottom - 12);

    // A local array, because the steps capture the measurements by reference. Their order matters:
    // each removal is followed by the undo that the next step builds on.
    const WalkStep steps[] = {
        {"the menu on a track's name",
         [&](WalkRun &r) {
             // With false the menu is only looked at; the removal step passes true to have the
             // track taken away.
             const TrackMenuLook look = openContextMenuAt(r.timeline, name, false);
             const bool passed = look.entries.contains(menuText("Add video track"))
                 && look.entries.contains(menuText("Add audio track")) && look.removeEnabled;
             r.check(passed,
                     QStringLiteral("a right-click on a track's name opens the track menu: ")
                         + look.entries.mid(0, 3).join(QStringLiteral(" | ")));
         }},
        {"the menu on an empty place",
         [&](WalkRun &r) {
             int64_t last = 0;
             // Finds where the track's last clip ends, so that the click lands 30 beyond it.
             for (const Clip &c : r.project().clips)
                 if (c.track == w.track)
                     last = std::max(last, c.start + c.length);
             // Held 40 pixels inside the right edge for long projects: in a timeline 800 wide, a
             // point at 900 becomes 760.
             const int x = std::min(r.timeline->clipPoint(r.clipId, last + 30).x(), r.timeline->width() - 40);
             const TrackMenuLook look = openContextMenuAt(r.timeline, QPoint(x, w.bottom - 12), false);
             r.check(look.entries.contains(menuText("Add video track")),
                     QStringLiteral("a right-click on an empty place of a track opens the track menu too"));
         }},
        {"removed from the menu",
         [&](WalkRun &r) {
             openContextMenuAt(r.timeline, name, true);
             // Clips are counted by track id, so any left behind without their track would show
             // here.
             r.check(removed(r, w) && clipsOn(r.project(), w.track) == 0,
                     QStringLiteral("the track and its %1 clips are removed").arg(w.clips));
         }},
        {"undo brings it back with its clips",
         [&](WalkRun &r) {
             r.window->runCommand(QStringLiteral("undo"));
             r.check(hasTrack(r.project(), w.track) && clipsOn(r.project(), w.track) == w.clips,
                     QStringLiteral("Ctrl+Z brings the track and its clips back"));
         }},
        {"removed with the cross",
         [&](WalkRun &r) {
             const QPoint cross = r.timeline->trackCrossPoint(w.track);
             // A click is a press and a release. The release carries no held buttons, as Qt
             // reports the state after the button has gone up.
             sendMouseEventAt(r.timeline, QEvent::MouseButtonPress, cross, Qt::LeftButton, Qt::LeftButton);
             sendMouseEventAt(r.timeline, QEvent::MouseButtonRelease, cross, Qt::LeftButton, Qt::NoButton);
             // A null point fails the check even if a track was removed.
             r.check(!cross.isNull() && removed(r, w), QStringLiteral("one click on the track's cross removes it"));
         }},
        {"undo brings it back",
         [&](WalkRun &r) {
             r.window->runCommand(QStringLiteral("undo"));
             r.check(hasTrack(r.project(), w.track), QStringLiteral("Ctrl+Z brings it back"));
             // Takes back the track added above.
             r.window->runCommand(QStringLiteral("undo"));
         }},
    };
    runSteps(run, steps);
}

} // namespace editor
