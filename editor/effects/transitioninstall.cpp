/*
 * Wires the effects code into an EditorContext: transition, flex and blend stages, the drawing
 * generator, and the list of transitions. The stages only forward a pass to the drawing functions;
 * the one object made here is the My transitions store, shared by the context, the catalogue
 * lookups and the list callback.
 */
#include "editor/effects/transitioninstall.h"

#include "editor/effects/drawingreplay.h"
#include "editor/effects/flexwarp.h"
#include "editor/effects/frameblend.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/model/editorcontext.h"
#include "editor/model/generators.h"

namespace editor {

void installTransitions(EditorContext &context, const QString &myFile)
{
    context.registerTransition([](const TransitionPass &pass) {
        // When transitionOver reports success the result is already on the canvas, and the null
        // image says so; otherwise the picture is rendered and returned.
        if (pass.canvas
            && transitionOver(*pass.canvas, pass.transition, pass.outgoing, pass.incoming, pass.progress,
                              uint32_t(pass.seed), pass.portal))
            return QImage();
        return transitionRenderer(pass.transition, pass.outgoing, pass.incoming, pass.progress, uint32_t(pass.seed),
                                  pass.portal);
    });
    context.registerFlex([](const FlexPass &pass) { applyFlex(pass.picture, pass.flex, pass.t, pass.pictureScale); });
    context.registerFrameBlend([](const FrameBlend &blend) {
        return blendFrames(blend.first, blend.second, blend.fraction, blend.opticalFlow);
    });
    context.registerGenerator(
        canvasGenerator(QStringLiteral("drawing"), QT_TRANSLATE_NOOP("Media", "Drawing"), drawing::paint));
    auto store = std::make_shared<MyTransitionsStore>();
    if (!myFile.isEmpty())
        store->setFile(myFile);
    context.setMyTransitions(store);
    // Held weakly there; the callback below captures a strong reference.
    Transitions::useMyTransitions(store);
    // Builds the list anew at each call, so changes to the store show up.
    context.registerTransitionCatalogue([store] {
        QList<TransitionRef> out;
        auto add = [&out](const TransitionEntry &e) { out.append({e.id, e.transition.kind, e.transition.color}); };
        for (const TransitionEntry &e : Transitions::catalogue())
            add(e);
        for (const TransitionEntry &e : store->entries())
            add(e);
        return out;
    });
    if (!myFile.isEmpty()) {
        // The file alone: the data folder's settings and autosaves change no picture.
        context.addFrameDependencyFolder(myFile);
    }
}

} // namespace editor
