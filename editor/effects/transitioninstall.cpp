#include "editor/effects/transitioninstall.h"

#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/model/editorcontext.h"

namespace editor {

void installTransitions(EditorContext &context, const QString &myFile)
{
    context.registerTransition([](const TransitionPass &pass) {
        return transitionRenderer(pass.transition, pass.outgoing, pass.incoming, pass.progress, uint32_t(pass.seed),
                                  pass.portal);
    });
    context.registerTransitionCatalogue([] {
        QList<TransitionRef> out;
        auto add = [&out](const TransitionEntry &e) { out.append({e.id, e.transition.kind, e.transition.color}); };
        for (const TransitionEntry &e : Transitions::catalogue())
            add(e);
        for (const TransitionEntry &e : Transitions::myTransitions())
            add(e);
        return out;
    });
    if (!myFile.isEmpty()) {
        MyTransitionsStore::shared().setFile(myFile);
        // The file alone: the data folder's settings and autosaves change no picture.
        context.addFrameDependencyFolder(myFile);
    }
}

} // namespace editor
