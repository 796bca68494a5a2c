// Advanced tools put on the second picture clip from Effect controls: in
// order with their defaults, a setting of each changed, saved, drawn into
// the program picture and undone step by step.
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"

namespace editor {

// Each stage builds on the one before: two tools are applied, one value of each is edited, the
// result is saved and drawn, and undo takes it all back.
void walkClipTools(WalkRun &run)
{
    const int c = run.secondPictureId;
    // Looks the clip up afresh at each call and returns a list of its own, so no pointer into the
    // project is kept across edits. A missing clip gives an empty list.
    const auto tools = [&]() -> QList<FxTool> {
        const Clip *clip = run.project().clip(c);
        return clip ? clip->fx->tools : QList<FxTool>();
    };
    if (const Clip *clip = run.project().clip(c))
        run.window->panels()->revealClip(c, clip->start + 1);
    // Lets the window handle the change of selection before the controls are asked to work on the
    // selected clip.
    pumpEventsThrice();
    EffectControls *controls = effectControls(*run.window);
    const int teal = afx::toolIndex(QStringLiteral("tealOrange"));
    const int smoke = afx::toolIndex(QStringLiteral("smokeSim"));
    if (controls) {
        controls->applyTool(teal);
        controls->applyTool(smoke);
    }
    pumpEventsThrice();
    QList<FxTool> on = tools();
    run.check(run.project().clip(c) && on.size() == 2 && on.at(0).id == QLatin1String("tealOrange") &&
                  on.at(1).id == QLatin1String("smokeSim") && teal >= 0 &&
                  toolValuesEqual(on.at(0).v, afx::defaultTool(teal).v),
              QStringLiteral("tools from the library go onto the selected clip, one after another, with their "
                             "default settings"));

    if (controls) {
        // Position of the tool in the clip's list, index of the value, new value.
        controls->editToolValue(0, 0, 77);
        controls->editToolValue(1, 0, 3);
    }
    pumpEventsThrice();
    on = tools();
    run.check(run.project().clip(c) && on.size() == 2 && on.at(0).v[0] == 77 && on.at(1).v[0] == 3,
              QStringLiteral("a tool's settings are changed from its rows"));

    if (const Clip *clip = run.project().clip(c)) {
        const Animation read = readAnimation(writeAnimation(clip->fx));
        run.check(toolListsEqual(read.tools, clip->fx->tools),
                  QStringLiteral("the tools and their settings are saved with the project"));
        const qint64 frame = clip->start + 10;
        // A copy of the project that differs in this clip's tools alone, so a difference between
        // the two frames must come from them.
        Project bare = run.project();
        bare.clip(c)->fx->tools.clear();
        Renderer with(QSize(320, 180), run.context);
        with.setProject(run.project());
        Renderer without(QSize(320, 180), run.context);
        without.setProject(bare);
        run.check(with.renderFrame(frame) != without.renderFrame(frame),
                  QStringLiteral("the program picture shows the clip's tools"));
    }

    // Two tools put on and two values edited make four steps, provided each is a single undo
    // entry. Another edit above needs another undo here.
    for (int i = 0; i < 4; ++i)
        run.window->runCommand(QStringLiteral("undo"));
    pumpEvents();
    run.check(tools().isEmpty(), QStringLiteral("putting tools on is undone step by step"));
}

} // namespace editor
