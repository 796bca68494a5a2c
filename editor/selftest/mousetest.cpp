#include "editor/selftest/mousetest.h"

#include "editor/app/batchmodes.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/library/effectslibrary.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/selftest/walkfiles.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include <memory>

namespace editor {

void WalkRun::check(bool passed, const QString &text)
{
    checkLine(failures, passed, text);
}

const Project &WalkRun::project() const
{
    return windowProject(*window);
}

const Clip *WalkRun::clip() const
{
    return project().clip(clipId);
}

void runSteps(WalkRun &run, const WalkStep *steps, int count)
{
    for (int i = 0; i < count; ++i)
        steps[i].run(run);
}

namespace {

// No one answers a question of a scripted run: it takes the choice that
// changes nothing, so nothing is ever saved over the project.
int answerNothing(QWidget *, const QString &, const QString &, int buttons, int defaultButton)
{
    for (const QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (buttons & b)
            return b;
    }
    return defaultButton;
}

} // namespace

int mouseTest(const QString &dataFolder, std::shared_ptr<EditorContext> context, const QString &projectPath)
{
    context->registerQuestionAsker(answerNothing);
    // Declared before the window, so that the user's files come back after it is gone.
    WalkFiles keptAside(dataFolder,
                        {QStringLiteral("test pack.jvpxf"), QStringLiteral("title tool.jvpxf"),
                         QStringLiteral("my design.jvbps"), QStringLiteral("my design.jvcode"),
                         QStringLiteral("test.gif"), QStringLiteral("sequence.gif")});
    WalkRun run;
    run.context = context;
    run.dataFolder = dataFolder;
    run.packsBefore = noteMyEffects(run);
    auto window = std::make_unique<EditorWindow>(dataFolder, context);
    run.window = window.get();
    if (!window->filesArea()->openProject(projectPath)) {
        printLine(QStringLiteral("FAIL open ") + projectPath);
        return 1;
    }
    window->resize(1600, 900);
    window->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    run.timeline = childOf<TimelineWidget>(window.get());
    run.check(run.timeline && run.timeline->isVisible(), QStringLiteral("the timeline is shown"));
    if (!run.timeline)
        return 1;
    printLine(QStringLiteral("timeline %1x%2").arg(run.timeline->width()).arg(run.timeline->height()));
    if (!chooseWalkClip(run))
        return 1;

    walkTimelineEdits(run);
    walkTrackMenu(run);
    walkFeatureList(run);
    walkSettings(run);
    walkToolCatalogue(run);
    walkEngineMeasures(run);
    run.beforeCut = std::make_shared<const Project>(run.project());
    walkTrimEditor(run);
    if (run.pictureFound) {
        walkSpeedRamp(run);
        walkNodeGrading(run);
        walkMotionKit(run);
    }
    walkKitLayers(run);
    walkLayouts(run);
    walkDrops(run);
    walkDrawing(run);
    walkHandles(run);
    walkMasks(run);
    walkFlexWarp(run);
    if (walkMaskTools(run))
        walkFilmStrip(run);
    run.timeline->setSelection({});
    run.savedAnimation = {};
    walkMotionEffects(run);
    walkExportShapes(run);
    walkPanelsAndModes(run);
    walkKeyframeLanes(run);
    walkMixerPage(run);
    if (walkEffectPacks(run)) {
        walkTextDesigns(run);
        walkTransitionFrames(run);
        walkPresetsPage(run);
        walkTopBarLayouts(run);
        const qint64 peakBefore = peakMemoryKib();
        QElapsedTimer later;
        later.start();
        walkDesignFiles(run, walkDesignWords(run));
        walkCreateDesign(run);
        walkMotionLooks(run);
        walkAdvancedTools(run);
        walkPathPull(run);
        walkFlexLattice(run);
        walkVideoEffects(run);
        if (EffectsLibrary *library = childOf<EffectsLibrary>(effectControls(*run.window))) {
            walkEffectHeadings(run, effectControls(*run.window));
            walkScriptToolOnClip(run, effectControls(*run.window));
            walkVideoTools(run, library);
            walkThreeD(run, library);
        }
        walkGifExport(run);
        walkClipTools(run);
        walkMarketplace(run);
        walkCollections(run);
        printLine(laterFigures(later.elapsed(), peakBefore));
    }

    printLine(run.failures > 0 ? QStringLiteral("%1 failed").arg(run.failures) : QStringLiteral("all passed"));
    return run.failures > 0 ? 1 : 0;
}

} // namespace editor
