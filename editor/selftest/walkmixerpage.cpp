// The mixer page: settings turned on its card reach the first sound track,
// the master shows its own, and an undo shows on the page too.
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/soundsettingseditor.h"

namespace editor {

namespace {

constexpr int kComp = -18;
constexpr int kBand1k = 5;
constexpr int kSyncDelay = 40;

} // namespace

void walkMixerPage(WalkRun &run)
{
    runTimelineCommand(*run.window, QStringLiteral("mixerPage"));
    pumpEvents();
    MixerPage *page = mixerPage(*run.window);
    run.check(page && page->isVisible(), QStringLiteral("Ctrl+Alt+M opens the mixer page"));
    const QList<int32_t> audio = run.project().trackIds(1);
    if (!page || audio.isEmpty())
        return;
    const int a = audio.first();
    SoundSettingsEditor *card = page->soundEditor();

    const WalkStep steps[] = {
        {"settings reach the track",
         [&](WalkRun &r) {
             page->select(a, 0);
             const bool set = card->setValueByKey(QStringLiteral("comp"), kComp)
                 && card->setValueByKey(QStringLiteral("g1k"), kBand1k)
                 && card->setValueByKey(QStringLiteral("syncDelay"), kSyncDelay);
             pumpEvents();
             const Track *t = r.project().track(a);
             r.check(set && t && t->fx.on && t->fx.comp == kComp && t->fx.g1k == kBand1k
                         && t->fx.syncDelay == kSyncDelay,
                     QStringLiteral("settings turned on the mixer page reach the track"));
         }},
        {"the master",
         [&](WalkRun &r) {
             page->select(0, 0);
             r.check(card->title() != r.project().trackLabel(a),
                     QStringLiteral("choosing the master shows its own effects"));
         }},
        {"undo on the page",
         [&](WalkRun &r) {
             r.window->runCommand(QStringLiteral("undo"));
             pumpEvents();
             page->select(a, 0);
             r.check(card->settings().syncDelay == 0, QStringLiteral("undo is shown on the page too"));
         }},
    };
    runSteps(run, steps);
    page->close();
}

} // namespace editor
