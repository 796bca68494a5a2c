#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/workspace/toolwindowsarea.h"

// The donation desk under the social chat, beside the chats its donations
// come from; the studio makes it at start, so its key opens the one made.
ToolWindowInfo donationsToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("donations");
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Donations"),
             "donationsKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "Donations from Streamlabs, StreamElements and the chats' paid messages: one queue "
                               "on air through the GFX designs, and the fundraising goal"),
             21,
             0,
             2,
             [](ToolWindowsArea &area) { area.host().openToolWindow(area.madeWindow(QStringLiteral("donations"))); }};
    return w;
}
