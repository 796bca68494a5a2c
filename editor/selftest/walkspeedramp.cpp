// The speed-ramp dialog on the half after the cut: a ready ramp, a point of
// its curve dragged down, optical flow set and a frame of it rendered.
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/speedramp.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>

namespace editor {

namespace {

// Runs one command of the tools area and gives the event loop a single round, so that what the
// command posts has been handled before the caller looks for a dialog or a changed clip.
void runToolOnce(WalkRun &run, const char *key)
{
    run.window->tools()->runTool(QLatin1String(key));
    QCoreApplication::processEvents();
}

} // namespace

// Needs run.cutId to name the half after the cut. The clip is looked up again after each edit, and
// a missing clip reads as length 0 and fails its check.
void walkSpeedRamp(WalkRun &run)
{
    const Clip *n = run.project().clip(run.cutId);
    const qint64 length0 = n ? n->length : 0;
    const qint64 source0 = n ? n->sourceLength() : 0;
    run.timeline->setSelection({run.cutId});
    runToolOnce(run, "cmd:speedRamp");
    SpeedRampDialog *dialog = childOf<SpeedRampDialog>(run.window, QStringLiteral("speedRamp"));
    run.check(dialog && dialog->isVisible(), QStringLiteral("Speed ramp opens on the clip"));
    if (dialog) {
        dialog->applyReadyRamp(QStringLiteral("hero"));
        n = run.project().clip(run.cutId);
        // Slowing the middle makes the clip longer on the timeline while it still uses the same
        // stretch of its file. With 100 file frames before, 98 to 102 pass, which leaves room for
        // rounding.
        run.check(n && n->ramp.size() == 6 && n->length > length0 && std::abs(n->sourceLength() - source0) <= 2,
                  QStringLiteral("slow in the middle: length %1 to %2, file frames %3 to %4")
                      .arg(length0)
                      .arg(n ? n->length : 0)
                      .arg(source0)
                      .arg(n ? n->sourceLength() : 0));
        // Straight to the curve with nothing processed between: the clip follows the mouse itself.
        QWidget *graph = dialog->graph();
        // Index 2 is the third of the six ramp points. Widget y grows downwards, so 30 pixels more
        // pulls the speed down.
        const QPoint from = dialog->graph() ? dialog->graph()->pointPosition(2) : QPoint();
        const QPoint to = from + QPoint(0, 30);
        sendMouseEvent(graph, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, {});
        sendMouseEvent(graph, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, {});
        sendMouseEvent(graph, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, {});
        n = run.project().clip(run.cutId);
        // Six points again shows that the press took hold of a point and did not add or remove
        // one.
        run.check(n && n->ramp.size() == 6 && n->ramp.at(2).y() < 0.25,
                  QStringLiteral("dragging a point down slows the clip there, at once"));
        dialog->close();
    }

    runToolOnce(run, "cmd:opticalFlow");
    n = run.project().clip(run.cutId);
    run.check(n && n->interp == 2, QStringLiteral("Optical flow is set on the slowed clip"));
    Renderer renderer(QSize(320, 180), run.context);
    renderer.setProject(run.project());
    // The frame in the middle of the clip: start 100 and length 60 give frame 130.
    const QImage frame = renderer.renderFrame(n ? n->start + n->length / 2 : 0);
    run.check(!frame.isNull(), QStringLiteral("a slowed clip with optical flow renders"));
    if (SpeedRampDialog *left = childOf<SpeedRampDialog>(run.window, QStringLiteral("speedRamp")))
        left->close();
    // Leaves the picture clip selected in place of the half after the cut.
    run.timeline->setSelection({run.pictureId});
}

} // namespace editor
