// The frame of handles the program monitor draws round the selected clip:
// move, scale, turn and crop, each one undo step; all undone at the end.
#include "editor/model/project.h"
#include "editor/render/player.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/transformhandles.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPolygonF>

#include <cmath>

namespace editor {

namespace {

// The shortest form that reads back exactly.
QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Each drag is followed by one undo, so the next gesture starts from the clip as it was, and a
// gesture that took two steps would show in the last check. Values are read at the source frame
// under the playhead.
void walkHandles(WalkRun &run)
{
    MonitorPanel *program = run.window->panels()->programMonitor();
    VideoView *view = program ? program->view() : nullptr;
    TransformHandles *handles = childOf<TransformHandles>(run.window);
    if (!handles && program)
        handles = program->transformHandles();
    const int clipId = firstFilePicture(run.project());
    const Clip *clip = run.project().clip(clipId);
    const qint64 middle = clip ? clip->start + clip->length / 2 : 0;
    const double source = clip ? clip->sourceFrameAt(double(middle)) : 0;
    // Selection and playhead are set before the corners are asked for, since the frame belongs to
    // the chosen clip at the shown time.
    run.timeline->setSelection({clipId});
    if (program && program->player())
        program->player()->seek(middle);
    QCoreApplication::processEvents();
    const QRectF picture = view ? view->pictureRect() : QRectF();
    QPolygonF corners = handles ? handles->corners(picture) : QPolygonF();
    run.check(view && handles && clipId && handles->isActive() && corners.size() == 4,
              QStringLiteral("the chosen clip has a frame of handles on the program monitor"));
    // The gestures below index four corners and divide by the picture's width. The check above has
    // already recorded the failure.
    if (!view || !handles || corners.size() != 4)
        return;

    // A copy of the animation, so old() keeps giving the first values while value() follows the
    // project.
    const Animation before = clipAnimation(run.project(), clipId);
    const auto value = [&](int id) { return clipParam(run.project(), clipId, id).valueAt(source); };
    // Turns view pixels into sequence pixels: a 1920 wide sequence drawn 960 wide gives 2, so a
    // drag of 40 must move the clip by 80.
    const double ratio = run.project().size.width() / picture.width();
    const auto drag = [view](QPointF from, QPointF to) { dragInFourSteps(view, from, to); };
    const auto undo = [&run] { run.window->runCommand(QStringLiteral("undo")); };
    const auto old = [&](int id) { return before.param(id).valueAt(source); };
    const double was = old(PosX);

    // Starts halfway between two opposite corners, the middle of the frame, away from corners and
    // sides that would start another gesture.
    drag((corners.at(0) + corners.at(2)) / 2, (corners.at(0) + corners.at(2)) / 2 + QPointF(40, 0));
    run.check(std::abs(value(PosX) - (was + 40 * ratio)) < 3,
              QStringLiteral("a drag inside moves it (%1 -> %2)").arg(number(was), number(value(PosX))));
    undo();
    run.check(std::abs(value(PosX) - was) < 0.01, QStringLiteral("undo puts it back"));

    // Read again now that the undo has put the frame back; the earlier gesture had moved it.
    corners = handles->corners(picture);
    const QPointF centre = (corners.at(0) + corners.at(1) + corners.at(2) + corners.at(3)) / 4;
    // The corner goes out along its line from the centre to 1.5 times the distance, so a scale of
    // 80 must become 120, give or take 4.
    drag(corners.at(2), centre + (corners.at(2) - centre) * 1.5);
    run.check(std::abs(value(Scale) - 1.5 * old(Scale)) < 4,
              QStringLiteral("a corner scales it (%1 -> %2)").arg(number(old(Scale)), number(value(Scale))));
    undo();

    const QPointF knob = handles->turnHandle(picture);
    const QPointF offset = knob - centre;
    // Swaps the offset's parts and negates one, a quarter turn clockwise on a screen whose y runs
    // down: (0, -100) above the centre becomes (100, 0) to its right.
    drag(knob, centre + QPointF(-offset.y(), offset.x()));
    run.check(std::abs(value(Rotation) - (old(Rotation) + 90)) < 3,
              QStringLiteral("the knob turns it (%1 -> %2)").arg(number(old(Rotation)), number(value(Rotation))));
    undo();

    corners = handles->corners(picture);
    // Corners 0 and 3 bound the left side. Moving its middle a fifth of the way along the edge
    // from 0 to 1 must crop 20 percent, if the clip had no left crop before.
    const QPointF side = (corners.at(0) + corners.at(3)) / 2;
    drag(side, side + 0.2 * (corners.at(1) - corners.at(0)));
    run.check(std::abs(value(CropLeft) - 20) < 2,
              QStringLiteral("the middle of a side crops it (%1%)").arg(number(value(CropLeft))));
    undo();
    // Compares the whole written animation, so a change left in a value not read above is found as
    // well.
    run.check(writeAnimation(clipAnimation(run.project(), clipId)) == writeAnimation(before),
              QStringLiteral("after the undos it is as it was"));
}

} // namespace editor
