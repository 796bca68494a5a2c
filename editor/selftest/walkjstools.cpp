// A JavaScript tool put on the second picture clip from the library: its
// settings in Effect controls, and the picture it moves.
#include "editor/effects/tools.h"
#include "editor/model/editorcontext.h"
#include "editor/model/picturestages.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/editorwindow.h"
#include "editor/ui/effectcontrols.h"

namespace editor {

void walkScriptToolOnClip(WalkRun &run, EffectControls *controls)
{
    const int c = run.secondPictureId;
    controls->activateLibraryItem(QStringLiteral("effect:js:bounce"));
    pumpEventsThrice();
    const Clip *clip = run.project().clip(c);
    const bool a = clip && clip->fx.effects.size() == 1 && clip->fx.effects.first().id == QLatin1String("js:bounce") &&
                   clip->fx.effects.first().params.size() == 2;
    bool b = false;
    if (a && run.context->pictureStages().videoEffects) {
        // The clip's one effect alone, drawn at two moments of a 5-second clip.
        Animation only;
        only.effects.append(clip->fx.effects.first());
        const QImage base = sampleScene(QSize(320, 180), false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage early = base;
        QImage later = base;
        run.context->pictureStages().videoEffects(EffectsPass{early, only, 0, 0, 0, 0.2, 0, 5});
        run.context->pictureStages().videoEffects(EffectsPass{later, only, 0, 0, 0.33, 0.2, 0, 5});
        b = early != later;
    }
    run.check(a && b && controls->isRowInView(QStringLiteral("videoEffect0")),
              QStringLiteral("a JavaScript tool goes onto a clip from the library, its settings in Effect controls, and "
                             "moves the picture (%1%2)")
                  .arg(a ? 1 : 0)
                  .arg(b ? 1 : 0));
    run.window->runCommand(QStringLiteral("undo"));
    pumpEventsThrice();
}

} // namespace editor
