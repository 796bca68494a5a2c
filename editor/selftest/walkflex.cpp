// The flex warp worked through the window: on from its panel, its lattice
// dragged on the program monitor alone and with a soft radius, a box of
// points, a point put back, cage mode, and every change undone.
#include "editor/model/project.h"
#include "editor/render/player.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/flexeditor.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace editor {

namespace {

// qFuzzyCompare measures relative difference, which is useless against zero. Adding 1 to both
// sides lets 0 and 1e-14 count as equal.
bool samePoint(QPointF a, QPointF b)
{
    return qFuzzyCompare(a.x() + 1, b.x() + 1) && qFuzzyCompare(a.y() + 1, b.y() + 1);
}

} // namespace

// Ends without a check if the monitor's view, the controls, a picture clip or the flex editor is
// missing. The steps build on each other: the double-click puts back the point moved by the first
// drag, and the undo loop at the end unwinds them together.
void walkFlexWarp(WalkRun &run)
{
    MonitorPanel *program = run.window->panels()->programMonitor();
    VideoView *view = program ? program->view() : nullptr;
    EffectControls *controls = effectControls(*run.window);
    const int clipId = firstFilePicture(run.project());
    const Clip *clip = run.project().clip(clipId);
    FlexEditor *flex = program ? program->flexEditor() : nullptr;
    if (!view || !controls || !clip || !flex)
        return;
    const qint64 middle = clip->start + clip->length / 2;
    // The lattice is looked up by the clip's source frame, not by the timeline position, and
    // rounding gives a whole frame.
    const double source = std::round(clip->sourceFrameAt(double(middle)));
    run.timeline->setSelection({clipId});
    if (program->player())
        program->player()->seek(middle);
    QCoreApplication::processEvents();
    // This is a copy to compare with at the end. The lambdas below read the project afresh on each
    // call, so a check made after a drag sees the new state.
    const FlexWarp before = clipAnimation(run.project(), clipId).flex;
    const auto warp = [&] { return clipAnimation(run.project(), clipId).flex; };
    const auto points = [&] { return warp().pointsAt(source); };
    // Drags are given as shares of the picture's width, so they scale with the monitor: 0.05 is 40
    // pixels on a view 800 wide.
    const double w = view->pictureRect().width();
    const auto at = [&](int i) { return flexPointOnView(program, i); };

    // A click toggles the box, so the check that follows holds only if the warp was off
    // beforehand.
    QCheckBox *on = childOf<QCheckBox>(run.window, QStringLiteral("flexOn"));
    if (on)
        on->click();
    QCoreApplication::processEvents();
    run.check(on && warp().on && !warp().box.isEmpty() && flex->isActive() && flex->isEditing(),
              QStringLiteral("flex warp turns on from its panel, lays its lattice on the clip and shows it to edit"));

    if (QPushButton *open = childOf<QPushButton>(controls, QStringLiteral("flexOpen")))
        open->click();
    QCoreApplication::processEvents();
    const QLabel *state = childOf<QLabel>(controls, QStringLiteral("flexState"));
    const QDockWidget *dock = childOf<QDockWidget>(run.window, QStringLiteral("flex"));
    run.check(dock && dock->isVisible() && on && dock->isAncestorOf(on) && state && !state->text().isEmpty(),
              QStringLiteral("Flex warp has its own panel, opened from its row in the Effect controls"));

    // Read after the warp is on, since turning it on is what gives the lattice its box.
    const QPolygonF rest = warp().restPoints();
    dragMouse(view, at(6), at(6) + QPointF(0.05 * w, 0));
    QPolygonF p = points();
    // The 20 points run row by row, five across and four down, so the index is row * 5 + column.
    // Point 6 is row 1, column 1; 7 is its neighbour to the right and 1 the one above. The sizes
    // are tested first because at() needs a valid index.
    run.check(p.size() == 20 && rest.size() == 20 && p.at(6).x() > rest.at(6).x() + 10 && samePoint(p.at(7), rest.at(7))
                  && samePoint(p.at(1), rest.at(1)),
              QStringLiteral("a dragged lattice point moves alone while the soft radius is off"));

    if (QSpinBox *soft = childOf<QSpinBox>(run.window, QStringLiteral("flexSoft")))
        soft->setValue(700);
    QCoreApplication::processEvents();
    dragMouse(view, at(12), at(12) + QPointF(0, 0.04 * w));
    p = points();
    // A lattice of the wrong size gives 0, which fails the check below instead of reading past the
    // end.
    const auto down = [&](int i) { return p.size() == 20 && rest.size() == 20 ? p.at(i).y() - rest.at(i).y() : 0.0; };
    // Point 12 is dragged down, so 13 beside it must follow by at least 1 less, while corner 0 is
    // expected to lie beyond the radius of 700 and stay put.
    run.check(warp().soft == 700 && down(12) > 10 && down(13) > 1 && down(13) < down(12) - 1
                  && std::abs(down(0)) < 1e-6,
              QStringLiteral("within the soft radius the neighbours follow, less the further they are"));

    // Both ends lie between points, so the press starts a box and does not take hold of a point.
    // It runs from half a cell inside corner 0 to between 8 and 14, which takes in 6 and 7 and
    // leaves out 0 and 18.
    dragMouse(view, (at(0) + at(6)) / 2, (at(14) + at(8)) / 2);
    const QList<int> chosen = flex->selectedPoints();
    run.check(chosen.contains(6) && chosen.contains(7) && !chosen.contains(0) && !chosen.contains(18),
              QStringLiteral("a box drawn on the monitor takes the lattice points inside it"));

    sendMouseEvent(view, QEvent::MouseButtonDblClick, at(6), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::processEvents();
    p = points();
    run.check(p.size() == 20 && rest.size() == 20 && samePoint(p.at(6), rest.at(6)),
              QStringLiteral("a double-click puts a lattice point back"));

    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    if (QComboBox *mode = childOf<QComboBox>(run.window, QStringLiteral("flexMode"))) {
        mode->setCurrentIndex(1);
        emit mode->activated(1);
    }
    QCoreApplication::processEvents();
    // Point 6 is an inside point, so the drag on it must leave the whole lattice equal to this
    // copy.
    const QPolygonF caged = points();
    dragMouse(view, at(6), at(6) + QPointF(0.05 * w, 0.05 * w));
    run.check(warp().cage && points() == caged, QStringLiteral("in cage mode the inside points cannot be taken"));
    // Point 2 is the middle of the top border. Moving up means a smaller y.
    dragMouse(view, at(2), at(2) - QPointF(0, 0.04 * w));
    p = points();
    run.check(p.size() == 20 && rest.size() == 20 && p.at(2).y() < rest.at(2).y() - 10,
              QStringLiteral("in cage mode the border's points move"));

    // Stops as soon as the warp equals the copy from the start, so steps older than this walk stay
    // in the history.
    for (int i = 0; i < 20 && !flexWarpsEqual(warp(), before); ++i) {
        run.window->runCommand(QStringLiteral("undo"));
        QCoreApplication::processEvents();
    }
    run.check(flexWarpsEqual(warp(), before) && !flex->isActive(),
              QStringLiteral("every flex warp change is one step back with Ctrl+Z"));
    // Editing is a state of the monitor and is ended separately from the undone changes.
    if (flex->isEditing())
        flex->setEditing(false);
}

} // namespace editor
