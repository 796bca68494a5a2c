// A clip animated in the keyframe lanes under its track, without the
// inspector: playhead, diamond, value drags, key drags, a 3D key, the back
// arrow and Delete. Nothing is undone.
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>

namespace editor {

namespace {

// Works the lanes with mouse and key events sent to points the timeline itself gives, and reads
// the keyframes back from the project after the edits. The steps build on each other: the Position
// X keys made at the clip's quarter and middle are the ones later dragged, stepped to and counted,
// so a step can't be moved or dropped alone. The lanes are opened first and closed last.
constexpr int kPosX = 0;
constexpr int kRotY = 38;
// The timeline numbers a picture track's lanes in its own order: Position X,
// Position Y, Scale, Rotation, 3D Y rotation, Opacity.
int laneOf(int param)
{
    // Any parameter other than the 3D Y rotation lands in lane 0, so a further one needs its own
    // case here.
    return param == kRotY ? 4 : 0;
}

// Passed to lanePoint as plain numbers, so the values must stay the ones it understands.
enum LanePart { Place = 0, Back = 1, Diamond = 2, Value = 4 };

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

void walkKeyframeLanes(WalkRun &run)
{
    const Clip *clip = run.clip();
    if (!clip)
        return;
    TimelineWidget *t = run.timeline;
    const int track = clip->track;
    // Reads the project anew on each call; a list fetched earlier does not follow later edits,
    // which is why k is fetched again after each drag.
    const auto keys = [&](int param) { return clipKeys(run.project(), run.clipId, param); };
    const auto lane = [&](int param, qint64 frame, int part) {
        return t->lanePoint(track, laneOf(param), frame, part);
    };

    clickPoint(t, t->keysButtonPoint(track));
    run.check(t->lanesOpen(track), QStringLiteral("the Keys button opens the track's keyframe lanes"));
    // Looked up again so that q and m are not worked out through a pointer held across the click.
    clip = run.clip();
    if (!clip)
        return;
    // Whole-frame division: a clip from 100 with 90 frames gives q = 122 and m = 145.
    const qint64 q = clip->start + clip->length / 4;
    const qint64 m = clip->start + clip->length / 2;

    clickPoint(t, lane(kPosX, q, Place));
    run.check(t->playhead() == q,
              QStringLiteral("a click in a lane moves the playhead there (%1, %2)").arg(t->playhead()).arg(q));
    clickPoint(t, lane(kPosX, 0, Diamond));
    run.check(keys(kPosX).size() == 1, QStringLiteral("the lane's diamond adds a Position X keyframe at the playhead"));

    // The playhead leaves q first, so the value drag adds a second key and does not change the one
    // already there.
    clickPoint(t, lane(kPosX, m, Place));
    const QPoint value = lane(kPosX, 0, Value);
    dragInEightSteps(t, value, value + QPoint(60, 0));
    QList<Keyframe> k = keys(kPosX);
    run.check(k.size() == 2 && k.at(1).value > k.at(0).value + 30,
              QStringLiteral("dragging the lane's value keys a new position at the playhead (%1 keys)").arg(k.size()));

    // With no keys both reads give -1, and -1 is not -1 + 6, so the check below fails as it
    // should.
    const qint64 k0 = k.isEmpty() ? -1 : k.at(0).frame;
    dragInEightSteps(t, lane(kPosX, q, Place), lane(kPosX, q + 6, Place));
    k = keys(kPosX);
    const qint64 k1 = k.isEmpty() ? -1 : k.at(0).frame;
    run.check(k1 == k0 + 6, QStringLiteral("a keyframe is dragged along its lane: %1 -> %2").arg(k0).arg(k1));

    const double u0 = k.isEmpty() ? 0 : k.at(0).value;
    // Starts where the key now is, six frames on. Up is a smaller y, so 15 pixels up must raise
    // the value while the frame stays.
    const QPoint at = lane(kPosX, q + 6, Place);
    dragInEightSteps(t, at, at - QPoint(0, 15), Qt::ShiftModifier);
    k = keys(kPosX);
    const double u1 = k.isEmpty() ? 0 : k.at(0).value;
    run.check(!k.isEmpty() && k.at(0).frame == k1 && u1 > u0,
              QStringLiteral("Shift+drag changes its value: %1 -> %2").arg(shortest(u0), shortest(u1)));

    const QPoint y = lane(kRotY, m, Place);
    // The order Qt delivers for a real double-click: press, release, double-click, release.
    sendMouseEventAt(t, QEvent::MouseButtonPress, y, Qt::LeftButton, Qt::LeftButton);
    sendMouseEventAt(t, QEvent::MouseButtonRelease, y, Qt::LeftButton, Qt::NoButton);
    sendMouseEventAt(t, QEvent::MouseButtonDblClick, y, Qt::LeftButton, Qt::LeftButton);
    sendMouseEventAt(t, QEvent::MouseButtonRelease, y, Qt::LeftButton, Qt::NoButton);
    run.check(keys(kRotY).size() == 1 && clipAnimation(run.project(), run.clipId).is3d,
              QStringLiteral("a double-click in the 3D Y lane keys it and makes a 3D layer"));

    // Mirrors q about m to get past the second key: with 122 and 145 that is 168, and from there
    // the key before is 145, not the one at 128.
    clickPoint(t, lane(kPosX, 2 * m - q, Place));
    clickPoint(t, lane(kPosX, 0, Back));
    run.check(t->playhead() == m, QStringLiteral("the back arrow goes to the keyframe before (%1)").arg(t->playhead()));

    // Chooses the key Delete is to act on; both Position X keys must survive it.
    clickPoint(t, lane(kRotY, m, Place));
    run.check(t->hasChosenKey(), QStringLiteral("a click chooses a keyframe"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(t, &del);
    pumpEvents();
    run.check(keys(kRotY).isEmpty() && keys(kPosX).size() == 2,
              QStringLiteral("Delete removes the chosen keyframe only"));

    clickPoint(t, t->keysButtonPoint(track));
    run.check(!t->lanesOpen(track), QStringLiteral("the Keys button closes the lanes"));
}

} // namespace editor
