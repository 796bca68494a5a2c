#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/audience/audiencewindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// Live data, comments, polls and widgets over the hubs the studio keeps,
// opened from its own key.
ToolWindowInfo audienceToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("audience");
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Audience"),
             "audienceKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "Live data for the graphics (news feeds, weather, sports, newsroom, "
                               "any JSON or table), viewers' comments, live polls, QR codes and HTML "
                               "widgets"),
             11,
             1,
             1};
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        auto *window =
            new AudienceWindow(area.host().dataHub(), area.host().audienceHub(), area.services().windowParent);
        window->addToScene = area.host().addWidgetToScene;
        return window;
    };
    // A source's name or address is stored when its field is left.
    w.saveAtStop = [](QWidget *window) { static_cast<AudienceWindow *>(window)->saveSourceForm(); };
    return w;
}
