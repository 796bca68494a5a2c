// The unattended run's audience switch: "audience-test", timed steps of the
// audience hub ("connect@0;poll=Who?|A|B@500;air=poll@800").
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/unattendedrun.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/audiencescript.h"
#include "studio/audience/datahub.h"
#include "studio/audience/donationswindow.h"
#include "studio/audience/socialchatwindow.h"
#include "studio/ui/automation/unattendedswitches.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QTimer>

namespace {

// Returns false only when the script does not parse; without a main window or audience hub there
// is nothing to play, and the run goes on.
bool startAudienceSteps(UnattendedRun &run, QString *why)
{
    QList<AudienceStep> steps;
    if (!AudienceStep::parseScript(run.value(QStringLiteral("audience-test")), &steps, why))
        return false;
    auto *w = qobject_cast<MainWindow *>(run.window());
    if (!w || !w->audienceHub())
        return true;
    // Times count from this call, not from the step before: with poll at 500 and air at 800, air
    // fires 300 ms after poll. The window is the timer's context, so steps still pending when it
    // is destroyed are dropped. Each step is copied because the list ends with this function.
    for (const AudienceStep &step : std::as_const(steps))
        QTimer::singleShot(step.atMs, w, [w, step] {
            // Hooks are built when the step fires, so windows made since the script was parsed are
            // found; a hook whose target is absent stays empty.
            AudienceStepHooks hooks;
            hooks.connectAll = [w] {
                if (auto *chat = w->toolWindows()->made<SocialChatWindow>(QStringLiteral("socialChat")))
                    chat->connectAll();
            };
            if (DataHub *data = w->workspace() ? w->workspace()->dataHub() : nullptr)
                hooks.refreshSource = [data](int index) {
                    if (index < data->sources().size())
                        data->refresh(index);
                };
            DonationsWindow *donations = w->findChild<DonationsWindow *>(QString(), Qt::FindDirectChildrenOnly);
            if (donations) {
                hooks.addDonationLink = [donations](const QString &entry) { donations->addLink(entry); };
                hooks.testDonation = [donations] { donations->addTestDonation(); };
            }
            step.run(*w->audienceHub(), hooks);
        });
    return true;
}

} // namespace

void addAudienceCommands(UnattendedCommands &commands)
{
    commands.add({.option = QStringLiteral("audience-test"), .act = startAudienceSteps});
}
