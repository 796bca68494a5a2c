#include "editor/app/effectengine.h"

#include "editor/effects/gradeinstall.h"
#include "editor/effects/particles/particles.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/simulation.h"
#include "editor/effects/vfx/vfxtools.h"
#include "editor/effects/videoeffects.h"
#include "editor/model/animationeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"
#include "editor/render/maskpath.h"
#include "editor/render/scripttools.h"

#include <memory>

namespace editor {

namespace {

QList<ScriptEffectSource> scriptEffectSources(const EditorContext &context)
{
    const ScriptTools &tools = scriptTools(context);
    QList<ScriptEffectSource> sources;
    sources.reserve(tools.tools.size());
    for (const ScriptTool &tool : tools.tools) {
        ScriptEffectSource s;
        s.id = tool.id;
        s.folder = int(tools.folders.indexOf(tool.folder));
        s.name = tool.name;
        s.about = tool.about;
        s.afterMasks = tool.afterMasks;
        for (const ScriptParam &p : tool.params) {
            ScriptEffectSource::Param q;
            q.name = p.name;
            q.min = p.min;
            q.max = p.max;
            q.def = p.value;
            q.decimals = p.decimals;
            q.unit = p.suffix;
            q.choices = p.choices;
            q.isText = p.isText;
            q.text = p.text;
            s.params.append(q);
        }
        sources.append(s);
    }
    return sources;
}

} // namespace

void installEffectEngine(EditorContext &context)
{
    // The list lives in the context's stages, so its pointer back to the context never dangles.
    const EditorContext *owner = &context;
    ScriptToolRunner scriptRunner = [owner](int tool, QImage &picture, const double *values, int count, double seconds,
                                            double length, double scale, int seed, const QStringList *texts) {
        return runScriptTool(*owner, tool, picture, values, count, seconds, length, scale, seed, texts);
    };
    const auto effects = std::make_shared<const VideoEffects>(scriptEffectSources(context), std::move(scriptRunner));
    setVideoEffectCatalogue(effects->catalogue());

    // The grading tools are asked first, then the VFX tools, then the simulations.
    afx::ToolBodies bodies;
    bodies.grade = installGrading(context);
    bodies.vfx = [](afx::Ctx &ctx) { return afx::runVfxTool(ctx, bezierPath); };
    bodies.simulation = afx::runSimulation;
    context.registerTools([bodies](const ToolsPass &pass) {
        afx::applyTools(pass.picture, pass.fx, pass.stage, pass.seconds, pass.scale, pass.clipId, pass.t,
                        pass.pictureScale, bodies);
    });
    context.registerVideoEffects([effects](const EffectsPass &pass) {
        const EffectClipSeconds length(pass.clipSeconds);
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
    sheets.toolSample = [bodies](int index, QSize size, double seconds, QImage *before) {
        return toolSample(index, size, seconds, before, bodies);
    };
    context.registerToolSheetSource(sheets);
}

} // namespace editor
