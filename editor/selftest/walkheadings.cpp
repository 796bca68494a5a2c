// The headings of Effect controls fold their groups away and the fold is
// remembered; a variant used from the embedded library goes onto the clip
// with its own setting and brings the clip's controls up at it.
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"

#include <QDir>
#include <QFile>

namespace editor {

namespace {

// The library's kinds open and shut, a starred effect is in Favourites and an
// effect with kinds of its own offers them as variants.
void walkLibraryFolders(WalkRun &run, EffectsLibrary *library)
{
    // Headings are looked up by their shown text, so the name goes through the library's own
    // translation.
    const QString videoEffects = EffectsLibrary::tr("Video effects");
    const bool listed = library->headings().contains(videoEffects);
    const bool openAtFirst = library->isHeadingOpen(videoEffects);
    // The first click must shut the heading and the second open it again, which also makes its
    // folder the current one. The 8 cards are a fixed count and have to follow when that kind
    // gains or loses an effect.
    library->clickHeading(videoEffects);
    const bool shut = !library->isHeadingOpen(videoEffects);
    library->clickHeading(videoEffects);
    const bool reopened =
        library->isHeadingOpen(videoEffects) && library->currentFolder() == QLatin1String("vfolder:0");
    const int rows = library->rowCount();
    run.check(listed && openAtFirst && shut && reopened && library->showsCards() && rows == 8,
              QStringLiteral("the effects are folders that open and shut; opened, the first kind shows its cards in a "
                             "grid (%1)")
                  .arg(rows));

    const QString radial = QStringLiteral("effect:radialBlur");
    const QList<QPair<QString, QString>> variants = library->variantsOf(radial);
    // The effect must not be a favourite yet, because the call below toggles the star.
    const bool starredBefore = library->isFavourite(radial);
    library->toggleFavourite(radial);
    library->showFolder(QStringLiteral("favourites"));
    pumpEventsThrice();
    bool carried = false;
    for (int row = 0; row < library->rowCount(); ++row)
        carried = carried || library->dragKey(row) == radial;
    // A variant's key is the effect followed by a setting's index and value: @1=1 sets parameter 1
    // to 1. The size is tested before the second variant is read.
    run.check(!starredBefore && library->isFavourite(radial) && carried && variants.size() == 2
                  && variants.at(1).second == QLatin1String("effect:radialBlur@1=1"),
              QStringLiteral("a starred effect is in Favourites; Radial blur has its two kinds as variants"));

    // The second toggle takes the star off again, so Favourites ends as it was found.
    library->toggleFavourite(radial);
    library->showVariants(QStringLiteral("effect:waveWarp"));
    const int shown = library->rowCount();
    library->showFolder(QStringLiteral("vfolder:1"));
    run.check(shown == 4 && !library->isFavourite(radial) && library->rowCount() == 10,
              QStringLiteral("See them all shows the variants as cards (%1)").arg(shown));
}

} // namespace

// Tests the library first, then turns to the second picture clip for the folding, and last uses an
// effect from the library on it. That clip must have no video effects at the start, since the
// check expects exactly one afterwards.
void walkEffectHeadings(WalkRun &run, EffectControls *controls)
{
    if (auto *library = childOf<EffectsLibrary>(controls))
        walkLibraryFolders(run, library);
    const int c = run.secondPictureId;
    // Goes one frame into the clip, so that the playhead is inside it.
    if (const Clip *clip = run.project().clip(c))
        run.window->panels()->revealClip(c, clip->start + 1);
    pumpEventsThrice();
    // The headings belong to the clip's controls, so the library has to make way for them.
    controls->showLibrary(false);
    const QString opacity = EffectControls::tr("Opacity");
    const QString open = QStringLiteral("\u25BE");
    const QString folded = QStringLiteral("\u25B8");
    // Three things must agree on the fold: the group's state, lane row 6, which comes and goes
    // with Opacity, and the triangle in the heading, pointing down when open and right when
    // folded.
    const bool a = !controls->isGroupFolded(opacity) && controls->laneHasRow(6) &&
                   controls->groupHeadingText(opacity).startsWith(open);
    controls->toggleGroup(opacity);
    const bool b = controls->isGroupFolded(opacity) && !controls->laneHasRow(6) &&
                   controls->groupHeadingText(opacity).startsWith(folded);
    const QString effects = run.context->myEffects() ? run.context->myEffects()->folder() : QString();
    // The remembered folds are in a file one level above the effects folder. It is read now,
    // between the two toggles, because the group's name is looked for while the group is folded.
    QFile groups(QDir(effects).filePath(QStringLiteral("../effect-controls-groups.json")));
    // Without an effects folder the file is not opened at all, and the check fails.
    const bool c3 = !effects.isEmpty() && groups.open(QIODevice::ReadOnly) && groups.readAll().contains(opacity.toUtf8());
    controls->toggleGroup(opacity);
    run.check(a && b && c3 && controls->laneHasRow(6) && !controls->isGroupFolded(opacity),
              QStringLiteral("a heading in Effect controls folds its group away (rows and keyframe lanes) and opens it "
                             "again; it is remembered"));

    const QString videoEffects = EffectControls::tr("Video effects");
    // Folded on purpose: the check further down can then show that using an effect opens the group
    // again.
    controls->toggleGroup(videoEffects);
    controls->showLibrary(true);
    controls->activateLibraryItem(QStringLiteral("effect:radialBlur@1=0"));
    pumpEventsThrice();
    // The clip is looked up again, since the project has been changed since the last time.
    const Clip *clip = run.project().clip(c);
    // The counts are tested before first() and at(1) are used. The value 0 comes from the @1=0 in
    // the key.
    run.check(clip && clip->fx->effects.size() == 1 && clip->fx->effects.first().id == QLatin1String("radialBlur")
                  && clip->fx->effects.first().params.size() > 1 && clip->fx->effects.first().params.at(1).value == 0,
              QStringLiteral("a variant goes onto the clip with its own setting"));
    // The three answers are kept so that the message can show them as digits; 110 is the passing
    // result.
    const bool controlsShown = !controls->showsLibrary();
    const bool inView = controls->isRowInView(QStringLiteral("videoEffect0"));
    const bool stillFolded = controls->isGroupFolded(videoEffects);
    run.check(controlsShown && inView && !stillFolded,
              QStringLiteral("used from the library, the clip's controls come up at the effect, its settings open "
                             "(%1%2%3)")
                  .arg(controlsShown ? 1 : 0)
                  .arg(inView ? 1 : 0)
                  .arg(stillFolded ? 1 : 0));
    // One undo must take the effect off, and the clip is left without it for walks that expect to
    // add the first one.
    run.window->runCommand(QStringLiteral("undo"));
    pumpEventsThrice();
}

} // namespace editor
