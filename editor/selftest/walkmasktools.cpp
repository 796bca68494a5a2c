// Masks drawn on the program monitor with each mask tool of the inspector,
// and the inspector's mask rows; the masks stay for the film strip stretch.
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/maskeditor.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace editor {

// Draws masks on the program monitor by picking a tool in the inspector and sending mouse events
// to the view, then reads the newest mask back from the project after each action. It stops with
// false before changing anything when the monitor, the inspector or a clip from a file is absent.
// The clip's id and its animation as it was are put in the run before the first mask. The order
// matters: counts build on earlier masks, and the inspector steps act on the mask the colour
// picker left.
bool walkMaskTools(WalkRun &run)
{
    MonitorPanel *program = run.window->panels()->programMonitor();
    VideoView *view = program ? program->view() : nullptr;
    MaskEditor *masks = program ? program->maskEditor() : nullptr;
    EffectControls *inspector = effectControls(*run.window);
    const int clipId = firstFilePicture(run.project());
    if (!view || !masks || !inspector || !clipId) {
        run.check(false, QStringLiteral("the program monitor, its masks and a clip from a file are there"));
        return false;
    }
    run.monitorClipId = clipId;
    run.savedAnimation = writeAnimation(clipAnimation(run.project(), clipId));
    const int masksBefore = int(clipAnimation(run.project(), clipId).masks.size());
    const Clip *clip = run.project().clip(clipId);
    // Worked out before the first edit; the clip pointer is not used after this line.
    const double source = clip->sourceFrameAt(double(clip->start + clip->length / 2));
    const QRectF picture = view->pictureRect();
    const double w = picture.width();
    // Both axes are measured in picture widths, so shapes keep their proportions: at a width of
    // 800, 0.15, -0.06 is 120 pixels right of the centre and 48 above it.
    const auto pt = [&](double x, double y) { return picture.center() + QPointF(x * w, y * w); };
    // Like count and tool below, asks afresh on every call, so a check sees the state after the
    // latest action.
    const auto last = [&] { return lastMask(run.project(), clipId); };
    const auto count = [&] { return int(clipAnimation(run.project(), clipId).masks.size()); };
    const auto tool = [&] { return int(masks->tool()); };
    const QPointF p1 = pt(-0.15, -0.06), p2 = pt(0.15, -0.06), p3 = pt(0, 0.12);
    const QPointF r1 = pt(-0.2, -0.1), r2 = pt(0.2, 0.1);

    clickMaskTool(inspector, QStringLiteral("pen"));
    clickAt(view, p1);
    dragMouse(view, p2, p2 + QPointF(0.05 * w, 0));
    clickAt(view, p3);
    // Back on the first point, which closes the outline: three points are expected, not four, and
    // the tool returns to 0.
    clickAt(view, p1);
    QList<QPointF> handles = last().handlesAt(source);
    run.check(count() == masksBefore + 1 && last().pointsAt(0).size() == 3 && handles.size() == 3
                  && handles.at(1) != QPointF(0, 0) && handles.at(0) == QPointF(0, 0) && tool() == 0,
              QStringLiteral("the pen sets points with a click and pulls a curve with a drag"));

    clickAt(view, p1, Qt::AltModifier);
    handles = last().handlesAt(0);
    // A NaN handle is how a sharp point is stored; a handle of 0, 0 is merely one that was not
    // pulled.
    run.check(!handles.isEmpty() && std::isnan(handles.at(0).x()), QStringLiteral("Alt-click makes a point sharp"));

    clickMaskTool(inspector, QStringLiteral("rect"));
    dragMouse(view, r1, r2);
    run.check(last().pointsAt(0).size() == 4 && !last().smooth,
              QStringLiteral("a rectangle mask is drawn with a drag"));

    // Halfway between the two corners at the height of the first, so the click lands on the top
    // side and not on a point.
    sendMouseEvent(view, QEvent::MouseButtonDblClick, QPointF((r1.x() + r2.x()) / 2, r1.y()), Qt::LeftButton,
                   Qt::LeftButton, {});
    QCoreApplication::processEvents();
    const int points = int(last().pointsAt(0).size());
    run.check(points == 5, QStringLiteral("a double-click on its side adds a point (%1)").arg(points));

    // Takes away the corner where the drag began, so the five points are four again.
    clickAt(view, r1, Qt::ControlModifier);
    run.check(last().pointsAt(0).size() == 4, QStringLiteral("Ctrl-click on a point takes it away"));
    // Counted after the pen and the rectangle; the two brush checks build on it.
    const int n = count();

    clickMaskTool(inspector, QStringLiteral("maskBrush"));
    dragMouse(view, pt(-0.1, 0), pt(0.1, 0));
    // A second stroke with the brush still in hand. It must join the same mask, so the count rises
    // by one for two drags and a NaN point parts the strokes.
    dragMouse(view, pt(-0.1, 0.05), pt(0.1, 0.05));
    bool gap = false;
    for (const QPointF &p : last().pointsAt(0))
        gap = gap || std::isnan(p.x());
    run.check(count() == n + 1 && last().kind == 1 && gap && tool() == 5,
              QStringLiteral("the brush paints strokes onto one mask and stays in hand"));

    // Taking away is a mask of its own, with mode 1, hence n + 2.
    dragMouse(view, pt(0, -0.05), pt(0, 0.05), Qt::AltModifier);
    run.check(count() == n + 2 && last().kind == 1 && last().mode == 1,
              QStringLiteral("with Alt the brush takes away"));

    clickMaskTool(inspector, QStringLiteral("fadeLinear"));
    dragMouse(view, pt(0, -0.1), pt(0, 0.1));
    run.check(last().kind == 2 && last().pointsAt(0).size() == 2,
              QStringLiteral("a straight fade is drawn with a drag"));

    clickMaskTool(inspector, QStringLiteral("fadeRadial"));
    dragMouse(view, pt(0, 0), pt(0.15, 0));
    run.check(last().kind == 3 && last().pointsAt(0).size() == 3, QStringLiteral("a round fade is drawn with a drag"));

    const QMenu *shapes = childOf<QMenu>(childOf<QToolButton>(inspector, QStringLiteral("maskTool:shapes")));
    // The star is the third entry, so a shorter list is left alone. Five tips and five inner
    // corners make its ten points.
    if (shapes && shapes->actions().size() >= 3)
        shapes->actions().at(2)->trigger();
    QCoreApplication::processEvents();
    dragMouse(view, pt(-0.1, -0.1), pt(0.1, 0.1));
    run.check(shapes && last().kind == 0 && last().pointsAt(0).size() == 10,
              QStringLiteral("a ready star is picked from the list and drawn with a drag"));

    clickMaskTool(inspector, QStringLiteral("picker"));
    clickAt(view, pt(0, 0));
    run.check(last().kind == 4 && last().color.isValid(),
              QStringLiteral("the colour picker takes the colour under the mouse (%1)").arg(last().color.name()));

    QComboBox *use = childOf<QComboBox>(inspector, QStringLiteral("maskUse"));
    if (use)
        emit use->activated(1);
    QCoreApplication::processEvents();
    run.check(use && last().use == 1, QStringLiteral("the inspector turns a mask into blur inside it"));

    QSpinBox *softOut = childOf<QSpinBox>(inspector, QStringLiteral("maskSoftOut"));
    // Kept for the undo check, which must come back to this value.
    const double s0 = last().softOut;
    if (softOut) {
        // Two changes in a row, which have to count as one undo step: going back must give the old
        // value, not 6.
        softOut->setValue(6);
        softOut->setValue(12);
    }
    QCoreApplication::processEvents();
    run.check(softOut && last().softOut == 12, QStringLiteral("the soft edge outwards is set in the inspector"));

    run.window->runCommand(QStringLiteral("undo"));
    // The use must still be 1, which shows that the undo did not reach into the change made before
    // it.
    run.check(last().softOut == s0 && last().use == 1,
              QStringLiteral("one undo takes the whole soft-edge change back (%1, use %2)")
                  .arg(QString::number(last().softOut, 'g', QLocale::FloatingPointShortest))
                  .arg(last().use));
    // Puts the soft edge of 12 back, so the masks are left as the steps above made them.
    run.window->runCommand(QStringLiteral("redo"));
    return true;
}

} // namespace editor
