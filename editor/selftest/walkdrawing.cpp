// Drawing over the program monitor: a stroke makes a drawing clip, the next
// goes into it, the eraser and undo work stroke by stroke, Esc ends the
// tool and undo takes the drawing away. Leaves the project as it was.
#include "editor/effects/drawingreplay.h"
#include "editor/model/project.h"
#include "editor/render/player.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/monitors/drawingtool.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace editor {

namespace {

const QColor kPen(255, 196, 40);

struct DrawingWalk
{
    VideoView *view = nullptr;
    DrawingEditor *tool = nullptr;
    int before = 0;
    int clipId = 0;
    qint64 playhead = 0;
};

QList<DrawStroke> strokesOf(const WalkRun &run, int id)
{
    const Clip *c = run.project().clip(id);
    return c ? c->fx->drawing.strokes : QList<DrawStroke>();
}

drawing::Tool toolOf(const DrawStroke &s)
{
    return drawing::strokeOf(s).tool;
}

} // namespace

void walkDrawing(WalkRun &run)
{
    DrawingWalk w;
    MonitorPanel *program = run.window->panels()->programMonitor();
    w.view = program ? program->view() : nullptr;
    w.tool = childOf<DrawingEditor>(w.view);
    w.before = int(drawingClips(run.project()).size());
    w.playhead = qint64(2 * run.project().fps);
    run.timeline->setSelection({});
    run.timeline->setPlayhead(w.playhead, false);
    if (program && program->player())
        program->player()->seek(w.playhead);
    QCoreApplication::processEvents();

    if (w.tool) {
        w.tool->setActive(true);
        w.tool->setTool(0);
        w.tool->setColour(kPen);
        drawStroke(w.view, {{0.3, 0.3}, {0.35, 0.33}, {0.4, 0.36}, {0.45, 0.4}, {0.5, 0.42}});
    }
    const QList<Clip> drawings = drawingClips(run.project());
    if (w.tool && drawings.size() == w.before + 1)
        w.clipId = drawings.constLast().id;
    const QList<DrawStroke> first = strokesOf(run, w.clipId);
    const drawing::Stroke pen = first.size() == 1 ? drawing::strokeOf(first.at(0)) : drawing::Stroke();
    run.check(w.clipId && first.size() == 1 && pen.points.size() >= 4 && pen.colour == kPen
                  && run.project().clip(w.clipId)->start == w.playhead,
              QStringLiteral("a stroke on the program monitor makes a drawing clip at the playhead with it"));
    if (!w.clipId)
        return;

    const WalkStep steps[] = {
        {"the next stroke",
         [&](WalkRun &r) {
             w.tool->setTool(5);
             drawStroke(w.view, {{0.2, 0.7}, {0.4, 0.7}, {0.6, 0.7}});
             const QList<DrawStroke> s = strokesOf(r, w.clipId);
             r.check(drawingClips(r.project()).size() == w.before + 1 && s.size() == 2
                         && toolOf(s.at(1)) == drawing::Tool::Arrow,
                     QStringLiteral("the next stroke goes into the same drawing"));
         }},
        {"the project file",
         [&](WalkRun &r) {
             const Animation a = clipAnimation(r.project(), w.clipId);
             r.check(readAnimation(writeAnimation(a)).drawing == a.drawing,
                     QStringLiteral("a drawing is kept in the project file as it was"));
         }},
        {"painted",
         [&](WalkRun &r) {
             QImage sample(384, 216, QImage::Format_ARGB32_Premultiplied);
             sample.fill(Qt::transparent);
             const Clip *c = r.project().clip(w.clipId);
             if (c)
                 drawing::paint(sample, *c, double(c->start + r.project().fps), int(r.project().fps), 0.2);
             r.check(c && alphaAt(sample, 153, 151) > 100, QStringLiteral("the drawing is drawn on the picture"));
         }},
        {"the eraser",
         [&](WalkRun &r) {
             w.tool->setTool(DrawingEditor::kEraser);
             drawStroke(w.view, {{0.4, 0.7}});
             const QList<DrawStroke> s = strokesOf(r, w.clipId);
             r.check(r.project().clip(w.clipId) && s.size() == 1 && toolOf(s.at(0)) == drawing::Tool::Pen,
                     QStringLiteral("the eraser takes the arrow away"));
         }},
        {"undo",
         [&](WalkRun &r) {
             r.window->runCommand(QStringLiteral("undo"));
             r.check(r.project().clip(w.clipId) && strokesOf(r, w.clipId).size() == 2,
                     QStringLiteral("undo brings the erased arrow back"));
         }},
        {"Esc",
         [&](WalkRun &r) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(w.view, &esc);
             r.check(!w.tool->isActive(), QStringLiteral("Esc ends drawing"));
         }},
        {"the drawing undone",
         [&](WalkRun &r) {
             r.window->runCommand(QStringLiteral("undo"));
             r.window->runCommand(QStringLiteral("undo"));
             r.check(drawingClips(r.project()).size() == w.before, QStringLiteral("undo takes the drawing away"));
         }},
    };
    runSteps(run, steps);
}

} // namespace editor
