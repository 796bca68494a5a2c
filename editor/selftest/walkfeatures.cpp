// The window of all features: its counts, its search, its picture and its
// way into the guide. The project is not touched.
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/help/featurelist.h"
#include "editor/ui/help/helparea.h"
#include "editor/ui/shell/editorwindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace editor {

namespace {

// Only where the run was asked for pictures.
void saveFeaturesPicture(FeatureList *list)
{
    const QString folder = qEnvironmentVariable("JORV_SHOT_DIR");
    if (folder.isEmpty())
        return;
    list->setSearch(QString());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    list->grab(QRect(QPoint(0, 0), list->size())).save(folder + QStringLiteral("/features.png"), "PNG");
}

} // namespace

void walkFeatureList(WalkRun &run)
{
    run.window->runCommand(QStringLiteral("features"));
    const QPointer<FeatureList> list = run.window->helpArea()->featureList();
    run.check(list && list->isVisible(), QStringLiteral("Shift+F1 opens the window of all features"));
    if (!list)
        return;
    QString section;
    QPushButton *guide = nullptr;

    const WalkStep steps[] = {
        {"the counts",
         [&](WalkRun &r) {
             const int features = list->featureCount();
             const int topics = int(list->topics().size());
             r.check(features >= 140 && topics >= 18,
                     QStringLiteral("it lists every feature: %1 in %2 topics").arg(features).arg(topics));
             r.check(list->shownCount() == features, QStringLiteral("with no search, all of them are shown"));
         }},
        {"a search",
         [&](WalkRun &r) {
             list->setSearch(QStringLiteral("Ctrl+K"));
             const int shown = list->shownCount();
             r.check(shown > 0 && shown < list->featureCount(),
                     QStringLiteral("a search keeps only what matches: %1").arg(shown));
             saveFeaturesPicture(list);
         }},
        {"a search for nothing",
         [&](WalkRun &r) {
             list->setSearch(QStringLiteral("zzqqxx"));
             r.check(list->shownCount() == 0, QStringLiteral("a search with nothing found shows nothing"));
         }},
        {"the guide key",
         [&](WalkRun &r) {
             captureGuideRequest(list, section);
             list->setSearch(QString());
             const QString text = FeatureList::tr("In the guide");
             for (QPushButton *b : childrenOf<QPushButton>(list.data())) {
                 if (b->text() == text && b->isVisible()) {
                     guide = b;
                     break;
                 }
             }
             r.check(guide != nullptr, QStringLiteral("every topic has an \"In the guide\" key"));
         }},
        {"the guide asked for",
         [&](WalkRun &r) {
             // The window itself would open the guide; only the request is looked at.
             QObject::disconnect(list, nullptr, r.window, nullptr);
             QObject::disconnect(list, nullptr, r.window->helpArea(), nullptr);
             if (guide)
                 guide->click();
             r.check(!section.isEmpty(),
                     QStringLiteral("\"In the guide\" asks for that topic of the guide: ") + section);
         }},
    };
    runSteps(run, steps);
    if (list)
        list->close();
}

} // namespace editor
