// The Motion Kit on the first half of the cut clip: its pages, the movement
// settings, a rise in and out, a pasted and copied curve and the anchor
// moved to the corner. The changes stay and the kit stays open.
#include "editor/graphics/motion/motionkitlayout.h"
#include "editor/model/project.h"
#include "editor/render/placement.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kKitPages = 7;
constexpr double kOutInfluence = 80;
constexpr double kInInfluence = 20;

QString sixDigits(double v)
{
    return QString::number(v, 'g', 6);
}

// The value of a parameter of the clip at the picture it shows half way through.
double middleValue(const Clip &clip, int param)
{
    return clip.fx->param(param).valueAt(clip.sourceFrameAt(double(clip.start + clip.length / 2)));
}

// Every key but the last carries the curve's handles.
bool curveOnKeys(const Param &param, const KitCurve &curve)
{
    for (int i = 0; i + 1 < param.keys.size(); ++i) {
        const Keyframe &k = param.keys.at(i);
        if (k.ease != EaseBezier || std::abs(k.x1 - curve.x1) > 1e-9 || std::abs(k.x2 - curve.x2) > 1e-9)
            return false;
    }
    return true;
}

const Clip *picture(const WalkRun &run)
{
    return run.project().clip(run.pictureId);
}

} // namespace

void walkMotionKit(WalkRun &run)
{
    run.window->tools()->runTool(QStringLiteral("cmd:motionKit"));
    QCoreApplication::processEvents();
    MotionKitWindow *kit = childOf<MotionKitWindow>(run.window, QStringLiteral("motionKit"));
    run.check(kit && kit->isVisible() && kit->pageCount() == kKitPages,
              QStringLiteral("JORV Motion Kit opens with its seven pages"));
    if (!kit)
        return;
    for (int i = 0; i < kit->pageCount(); ++i) {
        kit->setPage(i);
        QCoreApplication::processEvents();
    }
    const Clip *p = picture(run);
    const double y0 = p ? middleValue(*p, PosY) : 0;
    const KitCurve curve = MotionKit::ownCurve(kOutInfluence, kInInfluence);

    const WalkStep steps[] = {
        {"the movement settings",
         [&](WalkRun &r) {
             MoveSettings s;
             s.move = QStringLiteral("rise");
             s.when = 2;
             s.seconds = 0.4;
             s.distance = 1.0;
             s.bounce = true;
             s.blur = false;
             s.fade = true;
             kit->setMoveSettings(s);
             const MoveSettings read = kit->moveSettings();
             r.check(read.when == 2 && read.bounce && std::abs(read.seconds - 0.4) < 1e-9,
                     QStringLiteral("the movement settings are kept as set"));
         }},
        {"a movement in and out",
         [&](WalkRun &r) {
             kit->applyMove(QStringLiteral("rise"));
             const Clip *c = picture(r);
             const Param *y = c ? &c->fx->param(PosY) : nullptr;
             const Param *o = c ? &c->fx->param(Opacity) : nullptr;
             r.check(c && y->keys.size() >= 4 && o->keys.size() >= 4 && y->keys.first().ease == EaseBack,
                     QStringLiteral("a movement goes on in and out at once, with bounce and fade"));
         }},
        {"where it rises from",
         [&](WalkRun &r) {
             const Clip *c = picture(r);
             const double y1 = c ? middleValue(*c, PosY) : 0;
             const QList<Keyframe> y = c ? c->fx->param(PosY).keys : QList<Keyframe>();
             const QList<Keyframe> o = c ? c->fx->param(Opacity).keys : QList<Keyframe>();
             const double first = y.isEmpty() ? 0 : y.first().value;
             r.check(c && !y.isEmpty() && !o.isEmpty() && std::abs(y1 - y0) < 0.5 && first > y0 + 10
                         && o.first().value == 0,
                     QStringLiteral("it rises from below to where the clip was and fades in: %1 -> %2")
                         .arg(sixDigits(first), sixDigits(y1)));
         }},
        {"a curve pasted",
         [&](WalkRun &r) {
             kit->applyCurve(curve);
             const Clip *c = picture(r);
             r.check(c && curveOnKeys(c->fx->param(PosY), curve) && curveOnKeys(c->fx->param(Opacity), curve),
                     QStringLiteral("a curve goes on every keyframe of the clip"));
         }},
        {"the curve copied",
         [&](WalkRun &r) {
             kit->copyCurve();
             r.check(kit->statusText().contains(MotionKitWindow::tr("Curve copied")),
                     QStringLiteral("the curve is copied from the clip"));
         }},
        {"the anchor",
         [&](WalkRun &r) {
             const Clip *c = picture(r);
             if (!c) {
                 r.check(false, QStringLiteral("the anchor goes to the corner and the picture stays: moved 0 px"));
                 return;
             }
             const qint64 frame = std::clamp<qint64>(r.timeline->playhead(), c->start, c->start + c->length - 1);
             const QSizeF size = clipSourceSize(r.project(), *c);
             QTransform t0, t1;
             const bool had = clipTransform(r.project(), *c, double(frame), size, 1, t0);
             kit->setAnchor(0, 0);
             c = picture(r);
             const bool has = c && clipTransform(r.project(), *c, double(frame), size, 1, t1);
             const QPointF middle(size.width() / 2, size.height() / 2);
             const QPointF shift = t1.map(middle) - t0.map(middle);
             const double moved = std::hypot(shift.x(), shift.y());
             r.check(had && has && std::abs(c->fx->param(AnchorX).value + size.width() / 2) < 0.5
                         && std::abs(c->fx->param(AnchorY).value + size.height() / 2) < 0.5 && moved < 1,
                     QStringLiteral("the anchor goes to the corner and the picture stays: moved %1 px")
                         .arg(sixDigits(moved)));
         }},
    };
    runSteps(run, steps);
}

} // namespace editor
