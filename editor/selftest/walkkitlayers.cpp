// The Motion Kit's labels, gradient and null layers, staggering and frame
// shapes on the first half of the cut clip; then the kit is closed, the
// project goes back to how it was before the cut and the menu bar is read.
#include "editor/graphics/motion/motionkitlayout.h"
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/panels/toolspage.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace editor {

namespace {

// Plays the Motion Kit through a list of steps that share the picture clip's id and one record of
// new layers, and reads the results back mostly from the project itself. The order matters: the
// label set first is saved and selected later, and the gradient and null made midway are drawn,
// hung on and staggered by the steps after them. Once the kit is closed, the earlier project is
// committed again when there is one, and the menu bar is counted last in either case.
constexpr int kLabel = 3;
constexpr int kGradientLayer = 25;
constexpr int kNullLayer = 26;
constexpr int kStaggerStep = 10;
// This and the command count below are lower limits: more groups or commands still pass, fewer
// fail.
constexpr int kMenuGroups = 10;
constexpr int kMenuCommands = 90;
const QSize kRenderSize(160, 90);

// A missing clip gives -1, which can't be mistaken for kLabel.
int labelOf(const WalkRun &run, int id)
{
    const Clip *c = run.project().clip(id);
    return c ? c->label : -1;
}

// The -1 for a missing clip has to differ from 0, which stands for "no parent": a clip that had
// vanished would otherwise pass as let go.
int parentOf(const WalkRun &run, int id)
{
    const Clip *c = run.project().clip(id);
    return c ? c->parent : -1;
}

// What the kit steps find and hand on: the new layers.
struct Layers
{
    int gradient = 0;
    int null = 0;
};

// The steps hold references to the locals here, so they must run before this function returns and
// must not be kept.
void walkKit(WalkRun &run, MotionKitWindow *kit)
{
    Layers layers;
    const int p = run.pictureId;
    const WalkStep steps[] = {
        {"a colour label",
         [&](WalkRun &r) {
             kit->setLabel(kLabel);
             r.check(labelOf(r, p) == kLabel, QStringLiteral("a colour label goes on the clip"));
         }},
        {"the label saved",
         [&](WalkRun &r) {
             // Reads into a fresh Project, so the open one stays as it is. A failed read leaves c
             // null and fails the check instead of looking for a clip in a half-read project.
             Project back;
             QString why;
             const bool read = readProjectDocument(r.project().writeDocument(), back, why);
             const Clip *c = read ? back.clip(p) : nullptr;
             r.check(c && c->label == kLabel, QStringLiteral("the label is saved with the project"));
         }},
        {"the clips of a label",
         [&](WalkRun &r) {
             // Emptied first, so that what is selected afterwards comes from selectLabel. The set
             // must be exactly the picture clip: a second clip with the same label would fail it.
             r.timeline->setSelection({});
             kit->selectLabel(kLabel);
             r.check(r.timeline->selection() == QSet<int32_t>{p},
                     QStringLiteral("the clips of a label are selected in one click"));
             r.timeline->setSelection({});
         }},
        {"a gradient layer",
         [&](WalkRun &r) {
             // The colours are chosen before the layer is added, because the check expects the new
             // layer to carry them from the start.
             kit->applyColour(QColor(255, 0, 0), QColor(0, 0, 255));
             layers.gradient = kit->addLayer(kGradientLayer);
             const Clip *g = r.project().clip(layers.gradient);
             r.check(g && g->fx->overlay == kGradientLayer && g->fx->overlayColor == QColor(255, 0, 0)
                         && g->fx->overlayColor2 == QColor(0, 0, 255),
                     QStringLiteral("a gradient layer comes in the colours chosen"));
         }},
        {"the gradient drawn",
         [&](WalkRun &r) {
             // Without a layer there is nothing to draw, and the step before has already reported
             // it.
             const Clip *g = r.project().clip(layers.gradient);
             if (!g)
                 return;
             Renderer renderer(kRenderSize, r.context);
             renderer.setProject(r.project());
             const QImage frame = renderer.renderFrame(g->start).convertToFormat(QImage::Format_RGB32);
             // Both samples lie just inside opposite corners of the 160x90 frame: 2,2 and 157,87.
             // The first must be clearly red and the second clearly blue, by more than 80: red 250
             // with blue 5 passes, an even 128 and 128 does not.
             const QColor a = frame.isNull() ? QColor() : frame.pixelColor(2, 2);
             const QColor b = frame.isNull() ? QColor() : frame.pixelColor(157, 87);
             r.check(!frame.isNull() && a.blue() + 80 < a.red() && b.red() + 80 < b.blue(),
                     QStringLiteral("the gradient layer runs from one colour to the other: %1, %2")
                         .arg(a.name(), b.name()));
         }},
        {"hung on a null",
         [&](WalkRun &r) {
             layers.null = kit->addLayer(kNullLayer);
             r.timeline->setSelection({layers.null, p});
             kit->hangOnNull();
             // The test against 0 is needed: if no null were made, an unparented clip would match
             // it as 0 == 0.
             r.check(layers.null != 0 && parentOf(r, p) == layers.null, QStringLiteral("the clip hangs on the null"));
         }},
        {"let go",
         [&](WalkRun &r) {
             // Nothing is selected here, so this step relies on the state the hanging step left
             // behind.
             kit->letGo();
             r.check(parentOf(r, p) == 0, QStringLiteral("and is let go again"));
         }},
        {"one after another",
         [&](WalkRun &r) {
             // Staggers a copy, so the new starts are not committed to the project. The distance
             // is taken without its sign, so either layer may come first: 100 and 110 pass, and so
             // do 110 and 100.
             Project copy = r.project();
             MotionKit::staggerClips(copy, {layers.gradient, layers.null}, kStaggerStep);
             const Clip *g = copy.clip(layers.gradient);
             const Clip *u = copy.clip(layers.null);
             r.check(g && u && std::abs(g->start - u->start) == kStaggerStep,
                     QStringLiteral("clips laid out one after another, ten frames apart"));
         }},
        {"a vertical frame",
         [&](WalkRun &r) {
             // Taken before the change, since the new width is judged against the old short side:
             // 1920x1080 has to become 1080 wide and taller than that.
             const QSize s0 = r.project().size;
             kit->setFrameShape(9, 16);
             const QSize now = r.project().size;
             r.check(now.width() == std::min(s0.width(), s0.height()) && now.width() < now.height(),
                     QStringLiteral("the frame turns vertical: %1x%2").arg(now.width()).arg(now.height()));
         }},
        {"the short side kept",
         [](WalkRun &r) {
             // Plain arithmetic without the project: 1080 stays the short side, so 4:5 gives 1080
             // * 5 / 4 = 1350 in height.
             const QSize hd(1920, 1080);
             r.check(MotionKit::frameShapeSize(hd, 4, 5) == QSize(1080, 1350)
                         && MotionKit::frameShapeSize(hd, 1, 1) == QSize(1080, 1080),
                     QStringLiteral("frame shapes keep the short side"));
         }},
    };
    runSteps(run, steps);
}

void checkMenuBar(WalkRun &run)
{
    // The bar sits in the window's header; QMainWindow::menuBar would put an empty one in its place.
    const QMenuBar *bar = childOf<QMenuBar>(run.window, QStringLiteral("mainMenu"));
    QStringList groups;
    int commands = 0;
    // Without a bar the list is empty, so both checks fail and nothing is dereferenced.
    for (QAction *action : bar ? bar->actions() : QList<QAction *>()) {
        groups.append(action->text());
        if (QMenu *menu = action->menu()) {
            // A menu filled on demand fills itself first.
            emit menu->aboutToShow();
            // Counts the entries directly in the menu: a submenu adds one, whatever it holds, and
            // separators are actions too. It has to come after aboutToShow, or a menu filled on
            // demand would count as empty.
            commands += int(menu->actions().size());
        }
    }
    run.check(bar && bar->isVisible() && groups.size() >= kMenuGroups,
              QStringLiteral("the menu at the top has its groups: ") + groups.join(QStringLiteral(" | ")));
    run.check(commands >= kMenuCommands, QStringLiteral("every group holds its commands: %1").arg(commands));
}

} // namespace

void walkKitLayers(WalkRun &run)
{
    if (run.pictureFound) {
        if (MotionKitWindow *kit = childOf<MotionKitWindow>(run.window, QStringLiteral("motionKit"))) {
            walkKit(run, kit);
            kit->close();
            QCoreApplication::processEvents();
        }
        // Lives only to the end of this block, so the page is gone before the project is put back.
        ToolsPage page(run.context, run.window);
        run.check(page.availableToolCount() == page.toolCount(),
                  QStringLiteral("every tool in the Tools is in the program: %1 of %2")
                      .arg(page.availableToolCount())
                      .arg(page.toolCount()));
    }
    // Stands outside the picture test, so the project goes back even when the kit steps were
    // skipped.
    if (run.beforeCut)
        commitProject(*run.window, *run.beforeCut, QStringLiteral("Back"));
    QCoreApplication::processEvents();
    checkMenuBar(run);
}

} // namespace editor
