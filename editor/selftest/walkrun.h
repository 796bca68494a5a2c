#pragma once

// What the stretches of the window walk-through share: the window, its
// timeline, the failure count and the clip most stretches work on.

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace editor {

struct Clip;
class DesignCode;
class EditorContext;
class EditorWindow;
class EffectControls;
class EffectsLibrary;
class MarketplaceWindow;
class Project;
class TimelineWidget;

struct WalkRun
{
    std::shared_ptr<const EditorContext> context;
    EditorWindow *window = nullptr;
    TimelineWidget *timeline = nullptr;
    int failures = 0;
    // The chosen clip as it was when chosen; every step looks it up again by id.
    int clipId = 0;
    qint64 clipStart = 0;
    qint64 clipLength = 0;
    // The picture clip of a file that is cut in two, and the half after the cut.
    bool pictureFound = false;
    int pictureId = 0;
    int cutId = 0;
    // The clip the monitor tools work on, and its animation before them.
    int monitorClipId = 0;
    QJsonObject savedAnimation;
    std::shared_ptr<const Project> beforeCut; // the project as it was before the picture clip was cut
    // The user's data folder the run was given.
    QString dataFolder;
    // The second picture clip of the packs and designs (0 when the project lacks two).
    int secondPictureId = 0;
    // The ids My effects listed before the run first saved a pack there.
    QStringList packsBefore;
    // The design scenario: its undoable steps so far, and the titles at its start.
    int designSteps = 0;
    QList<int> designTitles;

    void check(bool passed, const QString &text);
    const Project &project() const;
    // The chosen clip now, null once it is gone.
    const Clip *clip() const;
};

// One row of a stretch: what it checks, and the action that decides it.
struct WalkStep
{
    const char *name;
    std::function<void(WalkRun &)> run;
};
void runSteps(WalkRun &run, const WalkStep *steps, int count);
template <int N>
void runSteps(WalkRun &run, const WalkStep (&steps)[N])
{
    runSteps(run, steps, N);
}

// Picks the clip of the walk-through; false (after its failed check) when there is none.
bool chooseWalkClip(WalkRun &run);
// The first clip on a picture track that shows a file with pictures; 0 when there is none.
int firstFilePicture(const Project &p);

// The stretches, in the order they run.
void walkTimelineEdits(WalkRun &run);
void walkTrackMenu(WalkRun &run);
void walkFeatureList(WalkRun &run);
void walkSettings(WalkRun &run);
void walkToolCatalogue(WalkRun &run);
void walkEngineMeasures(WalkRun &run);
void walkTrimEditor(WalkRun &run);
void walkSpeedRamp(WalkRun &run);
void walkNodeGrading(WalkRun &run);
void walkMotionKit(WalkRun &run);
void walkKitLayers(WalkRun &run);
void walkLayouts(WalkRun &run);
void walkDrops(WalkRun &run);
void walkDrawing(WalkRun &run);
void walkHandles(WalkRun &run);
void walkMasks(WalkRun &run);
void walkFlexWarp(WalkRun &run);
// False (after its failed check) when the monitor, its masks or the clip are missing.
bool walkMaskTools(WalkRun &run);
void walkFilmStrip(WalkRun &run);
void walkMotionEffects(WalkRun &run);
void walkExportShapes(WalkRun &run);
void walkPanelsAndModes(WalkRun &run);
void walkKeyframeLanes(WalkRun &run);
void walkMixerPage(WalkRun &run);
// False (after its failed check) when the project lacks two picture clips: the run then ends.
bool walkEffectPacks(WalkRun &run);
void walkTextDesigns(WalkRun &run);
void walkTransitionFrames(WalkRun &run);
void walkPresetsPage(WalkRun &run);
void walkTopBarLayouts(WalkRun &run);
// Gives back the first design it composed, for the file steps.
DesignCode walkDesignWords(WalkRun &run);
void walkDesignFiles(WalkRun &run, const DesignCode &first);
void walkCreateDesign(WalkRun &run);
void walkMotionLooks(WalkRun &run);
void walkAdvancedTools(WalkRun &run);
void walkPathPull(WalkRun &run);
void walkFlexLattice(WalkRun &run);
void walkVideoEffects(WalkRun &run);
// These work through the library that Effect controls embeds.
void walkEffectHeadings(WalkRun &run, EffectControls *controls);
void walkScriptToolOnClip(WalkRun &run, EffectControls *controls);
void walkVideoTools(WalkRun &run, EffectsLibrary *library);
void walkThreeD(WalkRun &run, EffectsLibrary *library);
void walkGifExport(WalkRun &run);
void walkClipTools(WalkRun &run);
void walkMarketplace(WalkRun &run);
void walkCollections(WalkRun &run);
// The largest resident size of the process so far, -1 when unknown; the
// wall time given and the peak memory before and now as a plain line of figures.
qint64 peakMemoryKib();
QString laterFigures(qint64 elapsedMs, qint64 peakBeforeKib);

// A transparent picture of that size with the design painted at that time over its own length.
QImage designPicture(const DesignCode &code, double seconds, const QSize &size);
// The sorted pack ids of My effects.
QStringList noteMyEffects(const WalkRun &run);
// True when the data folder's marketplace would read a catalogue address.
bool catalogueAddressSet(const WalkRun &run);
// Opens the marketplace window inside this process; null when none opened.
MarketplaceWindow *openMarketplaceHere(EditorWindow &window);


} // namespace editor
