/*
 * Connects the effect code to an editor context by building the effect list and the tool bodies
 * once and registering callbacks that use them. The callbacks share ownership of the list and hold
 * copies of the bodies, so both outlive this function.
 */
#include "editor/app/effectengine.h"

#include "editor/effects/gradeinstall.h"
#include "editor/effects/particles/particles.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/simulation.h"
#include "editor/effects/vfx/vfxtools.h"
#include "editor/effects/videoeffectlist.h"
#include "editor/model/animationeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"
#include "editor/render/maskpath.h"
#include "editor/render/scripttools.h"

#include <memory>

namespace editor {

void installEffectEngine(EditorContext &context)
{
    // The list lives in the context's stages, so its pointer back to the context never dangles.
    const std::shared_ptr<const VideoEffects> effects = makeVideoEffects(context);
    setVideoEffectCatalogue(effects->catalogue());

    // The grading tools are asked first, then the VFX tools, then the simulations.
    afx::ToolBodies bodies;
    // All three bodies must be set before the lambdas below are made: they capture by value, so a
    // body assigned later would not reach them.
    bodies.grade = installGrading(context);
    bodies.vfx = [](afx::Ctx &ctx) { return afx::runVfxTool(ctx, bezierPath); };
    bodies.simulation = afx::runSimulation;
    context.registerTools([bodies](const ToolsPass &pass) {
        afx::applyTools(pass.picture, pass.fx, pass.stage, pass.seconds, pass.scale, pass.clipId, pass.t,
                        pass.pictureScale, bodies);
    });
    context.registerVideoEffects([effects](const EffectsPass &pass) {
        // A named object, so it lives until applyVideoEffects has returned; an unnamed temporary
        // would be gone before the call.
        const EffectClipSeconds length(pass.clipSeconds);
        // The stage number becomes a yes or no: every stage other than 1 is passed as false.
        effects->applyVideoEffects(pass.picture, pass.fx, pass.stage == 1, pass.t, pass.seconds, pass.pictureScale,
                                   pass.clipId);
    });
    context.registerScriptEffectRunner(
        [effects](QImage &picture, const FxEffect &fx, double frame, double t, double scale, int seed) {
            effects->runForScript(picture, fx, frame, t, scale, seed);
        });

    context.registerGenerator(
        canvasGenerator(QStringLiteral("particles"), QT_TRANSLATE_NOOP("Media", "Particles"), drawParticles));
    context.registerAdvancedToolLookup([](const QString &id) { return afx::toolIndex(id); });
    ToolSheetSource sheets;
    sheets.toolsInGroup = [](int group, int *first) { return afx::toolsInGroup(group, first); };
    sheets.toolTitle = [](int index) { return afx::toolTitle(index); };
    // Samples are drawn with the same bodies as the tools stage, so the sheets show what a render
    // would use.
    sheets.toolSample = [bodies](int index, QSize size, double seconds, QImage *before) {
        return toolSample(index, size, seconds, before, bodies);
    };
    context.registerToolSheetSource(sheets);
}

} // namespace editor
