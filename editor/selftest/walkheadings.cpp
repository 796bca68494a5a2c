// The headings of Effect controls fold their groups away and the fold is
// remembered; a variant used from the embedded library goes onto the clip
// with its own setting and brings the clip's controls up at it.
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/editorwindow.h"
#include "editor/ui/effectcontrols.h"

#include <QDir>
#include <QFile>

namespace editor {

void walkEffectHeadings(WalkRun &run, EffectControls *controls)
{
    const int c = run.secondPictureId;
    if (const Clip *clip = run.project().clip(c))
        run.window->revealClip(c, clip->start + 1);
    pumpEventsThrice();
    controls->showLibrary(false);
    const QString opacity = EffectControls::tr("Opacity");
    const QString open = QStringLiteral("\u25BE");
    const QString folded = QStringLiteral("\u25B8");
    const bool a = !controls->isGroupFolded(opacity) && controls->laneHasRow(6) &&
                   controls->groupHeadingText(opacity).startsWith(open);
    controls->toggleGroup(opacity);
    const bool b = controls->isGroupFolded(opacity) && !controls->laneHasRow(6) &&
                   controls->groupHeadingText(opacity).startsWith(folded);
    const QString effects = run.context->myEffects() ? run.context->myEffects()->folder() : QString();
    QFile groups(QDir(effects).filePath(QStringLiteral("../effect-controls-groups.json")));
    const bool c3 = !effects.isEmpty() && groups.open(QIODevice::ReadOnly) && groups.readAll().contains(opacity.toUtf8());
    controls->toggleGroup(opacity);
    run.check(a && b && c3 && controls->laneHasRow(6) && !controls->isGroupFolded(opacity),
              QStringLiteral("a heading in Effect controls folds its group away (rows and keyframe lanes) and opens it "
                             "again; it is remembered"));

    const QString videoEffects = EffectControls::tr("Video effects");
    controls->toggleGroup(videoEffects);
    controls->showLibrary(true);
    controls->activateLibraryItem(QStringLiteral("effect:radialBlur@1=0"));
    pumpEventsThrice();
    const Clip *clip = run.project().clip(c);
    run.check(clip && clip->fx.effects.size() == 1 && clip->fx.effects.first().id == QLatin1String("radialBlur") &&
                  clip->fx.effects.first().params.size() > 1 && clip->fx.effects.first().params.at(1).value == 0,
              QStringLiteral("a variant goes onto the clip with its own setting"));
    const bool controlsShown = !controls->showsLibrary();
    const bool inView = controls->isRowInView(QStringLiteral("videoEffect0"));
    const bool stillFolded = controls->isGroupFolded(videoEffects);
    run.check(controlsShown && inView && !stillFolded,
              QStringLiteral("used from the library, the clip's controls come up at the effect, its settings open "
                             "(%1%2%3)")
                  .arg(controlsShown ? 1 : 0)
                  .arg(inView ? 1 : 0)
                  .arg(stillFolded ? 1 : 0));
    run.window->runCommand(QStringLiteral("undo"));
    pumpEventsThrice();
}

} // namespace editor
