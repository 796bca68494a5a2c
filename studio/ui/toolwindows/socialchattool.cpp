/*
 * Describes the window for viewers' comments and builds it over the host's audience hub. A request
 * for a chat column goes from this window through the audience window, which holds the way into
 * the scene, with the address taken from the hub.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/audiencewindow.h"
#include "studio/audience/socialchatwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QCoreApplication>

// The comments of every platform in one list, opened from its own key.
ToolWindowInfo socialChatToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("socialChat");
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Social Chat"),
             "socialChatKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "JORV Social Chat: YouTube, Twitch, Kick and audience page comments in "
                               "one list, on the video with one key"),
             20,
             0,
             2};
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        const ToolWindowsArea::Services &services = area.services();
        auto *window = new SocialChatWindow(area.host().audienceHub(), services.database, services.windowParent);
        window->isLive = area.host().studioLive;
        // The comments widget through the audience window's own way into the scene.
        window->addChatColumn = [&area] {
            // Looked up at each request and not once at build, so an audience window made later is
            // still found.
            auto *audience = area.made<AudienceWindow>(QStringLiteral("audience"));
            AudienceHub *hub = area.host().audienceHub();
            // Checked before the page is started, so a request that cannot reach the scene leaves
            // the page as it was.
            if (!audience || !audience->addToScene || !hub)
                return;
            // A page that already runs is not started again.
            if (!hub->isPageRunning())
                hub->startAudiencePage();
            audience->addToScene(QCoreApplication::translate("ToolWindow", "Chat column"),
                                 hub->widgetUrl(QStringLiteral("comments")));
        };
        return window;
    };
    return w;
}
