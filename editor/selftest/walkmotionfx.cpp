// The one-click motion effects: every one of the catalogue on a copy of a
// clip, then the inspector's list and rows on the clip itself, all of it
// undone again.
#include "editor/graphics/motion/motionfx.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>

namespace editor {

namespace {

constexpr int kCatalogueSize = 60;
constexpr int kUndos = 4;

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Every effect moves something on a copy of the clip and comes off without a trace.
void walkCatalogue(WalkRun &run, int clipId)
{
    const Clip *clip = run.project().clip(clipId);
    if (!clip) {
        run.check(false,
                  QStringLiteral("60 motion effects, each moves something and comes off cleanly (0 move, "
                                 "0 clean)"));
        return;
    }
    int moves = 0;
    int clean = 0;
    const QList<MotionFx::Entry> &list = MotionFx::list();
    for (const MotionFx::Entry &entry : list) {
        Clip copy = *clip;
        const QJsonObject before = writeAnimation(copy.fx);
        MotionFxUse use;
        use.id = QString::fromLatin1(entry.id);
        use.seconds = 0;
        use.strength = 100;
        use.ease = -1;
        MotionFx::apply(copy, run.project(), use);
        if (copy.fx->motionFx.size() == 1 && !copy.fx->motionFx.first().props.isEmpty())
            ++moves;
        MotionFx::remove(copy, run.project(), use.id);
        if (writeAnimation(copy.fx) == before)
            ++clean;
    }
    run.check(list.size() == kCatalogueSize && moves == kCatalogueSize && clean == kCatalogueSize,
              QStringLiteral("60 motion effects, each moves something and comes off cleanly (%1 move, %2 clean)")
                  .arg(moves)
                  .arg(clean));
}

} // namespace

void walkMotionEffects(WalkRun &run)
{
    const int clipId = firstFilePicture(run.project());
    walkCatalogue(run, clipId);

    run.timeline->setSelection({clipId});
    QCoreApplication::processEvents();
    EffectControls *controls = effectControls(*run.window);
    QComboBox *box = childOf<QComboBox>(controls, QStringLiteral("motionFxAdd"));
    const Clip *clip = run.project().clip(clipId);
    const qint64 in = clip ? clip->in : 0;
    const Animation saved = clip ? *clip->fx : Animation();
    const auto now = [&] { return clipAnimation(run.project(), clipId); };
    const auto scaleNow = [&] { return now().param(Scale).valueAt(double(in)); };
    const auto row = [&] { return childOf<QWidget>(controls, QStringLiteral("motionFx:zoomIn")); };
    double s1 = 0;

    const WalkStep steps[] = {
        {"a motion effect put on",
         [&](WalkRun &r) {
             chooseComboData(box, QStringLiteral("zoomIn"));
             const Animation a = now();
             s1 = a.param(Scale).valueAt(double(in));
             r.check(box && a.motionFx.size() == 1 && !a.param(Scale).keys.isEmpty()
                         && saved.param(Scale).valueAt(double(in)) > s1,
                     QStringLiteral("a motion effect is put on from the inspector in one click (scale at the start %1)")
                         .arg(shortest(s1)));
         }},
        {"its strength",
         [&](WalkRun &r) {
             QSpinBox *strength = childOf<QSpinBox>(row(), QStringLiteral("strength"));
             if (strength)
                 strength->setValue(50);
             QCoreApplication::processEvents();
             const Animation a = now();
             r.check(strength && a.motionFx.size() == 1 && a.motionFx.first().strength == 50 && scaleNow() > s1,
                     QStringLiteral("its strength is changed in place"));
         }},
        {"a second one",
         [&](WalkRun &r) {
             chooseComboData(box, QStringLiteral("fadeOut"));
             const Animation a = now();
             r.check(a.motionFx.size() == 2 && !a.param(Opacity).keys.isEmpty(),
                     QStringLiteral("a second one goes on beside it"));
         }},
        {"one taken off",
         [&](WalkRun &r) {
             QToolButton *off = childOf<QToolButton>(row());
             if (off)
                 off->click();
             QCoreApplication::processEvents();
             const Animation a = now();
             r.check(off && a.motionFx.size() == 1 && a.motionFx.first().id == QLatin1String("fadeOut")
                         && a.param(Scale) == saved.param(Scale) && !a.param(Opacity).keys.isEmpty(),
                     QStringLiteral("taking one off puts its settings back and leaves the other"));
         }},
        {"undone",
         [&](WalkRun &r) {
             for (int i = 0; i < kUndos; ++i)
                 r.window->runCommand(QStringLiteral("undo"));
             r.check(writeAnimation(now()) == writeAnimation(saved),
                     QStringLiteral("undo takes the motion effects away"));
         }},
    };
    runSteps(run, steps);
    run.timeline->setSelection({});
}

} // namespace editor
