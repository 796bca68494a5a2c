#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/app/database.h"
#include "studio/audience/socialchatwindow.h"
#include "studio/ui/toolwindowsarea.h"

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
        // Still live: on air, or recording.
        window->isLive = [&area] {
            const ToolWindowsArea::Host &host = area.host();
            return (host.isLive && host.isLive()) || (host.isRecording && host.isRecording());
        };
        return window;
    };
    return w;
}
