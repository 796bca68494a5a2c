// Node grading on the first half of the cut clip, drawn and switched with
// the mouse, and the custom transition editor on the second half.
#include "editor/effects/gradenodes.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/colour/nodecanvas.h"
#include "editor/ui/colour/nodegradedialog.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>

namespace editor {

namespace {

QList<ColorNode> chainOf(const WalkRun &run)
{
    const Clip *p = run.project().clip(run.pictureId);
    return p ? readNodeChain(p->fx->nodes) : QList<ColorNode>();
}

} // namespace

void walkNodeGrading(WalkRun &run)
{
    run.window->tools()->runTool(QStringLiteral("cmd:nodeGrade"));
    QCoreApplication::processEvents();
    NodeGradeEditor *grade = childOf<NodeGradeEditor>(run.window, QStringLiteral("nodeGrade"));
    run.check(grade && grade->isVisible(), QStringLiteral("Node colour grading opens on the clip"));
    if (grade) {
        grade->addNode(false);
        grade->setValue(QStringLiteral("saturation"), -100);
        QList<ColorNode> chain = chainOf(run);
        run.check(chain.size() == 1 && chain.at(0).saturation == -100,
                  QStringLiteral("a node with its setting goes onto the clip at once"));
        grade->addNode(true);
        chain = chainOf(run);
        NodeCanvas *canvas = grade->canvas();
        const QRect first = canvas ? canvas->nodeRect(0) : QRect();
        const QRect second = canvas ? canvas->nodeRect(1) : QRect();
        run.check(chain.size() == 2 && chain.at(1).parallel && second.left() == first.left()
                      && first.top() < second.top(),
                  QStringLiteral("a parallel node is drawn beside the first, on the same picture"));
        const QPointF dot(first.right() - 11, first.top() + 11);
        sendMouseEvent(canvas, QEvent::MouseButtonPress, dot, Qt::LeftButton, Qt::LeftButton, {});
        sendMouseEvent(canvas, QEvent::MouseButtonRelease, dot, Qt::LeftButton, Qt::NoButton, {});
        chain = chainOf(run);
        run.check(!chain.isEmpty() && !chain.at(0).on, QStringLiteral("a click on a node's dot turns it off"));
        grade->close();
    }

    run.timeline->setSelection({run.cutId});
    run.window->tools()->runTool(QStringLiteral("cmd:transitionEditor"));
    QCoreApplication::processEvents();
    TransitionDialog *editor = childOf<TransitionDialog>(run.window, QStringLiteral("transitionEditor"));
    run.check(editor && editor->isVisible(), QStringLiteral("Custom transition editor opens on the clip"));
    if (editor) {
        editor->accept();
        QCoreApplication::processEvents();
        const Clip *n = run.project().clip(run.cutId);
        run.check(n && n->transition.isSet(), QStringLiteral("its transition goes onto the clip"));
    }
    run.timeline->setSelection({run.pictureId});
}

} // namespace editor
