#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/onair/isowindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// The ISO recording's window, made with its key and run by the recordings;
// its key offers the items of the moment.
ToolWindowInfo isoToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("iso");
    w.atStart = true; // the recordings show the ISO recording in it, opened or not
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        auto *iso = new IsoWindow(area.services().database, area.services().windowParent);
        area.host().isoWindowMade(iso);
        return iso;
    };
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "JORV ISO"),
             "isoKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "Records the air, every camera clean, the scenes you choose and each sound channel at "
                               "once, all with one timecode, and the list of the cuts, so the whole programme can be "
                               "cut again afterwards"),
             12,
             1,
             1,
             [](ToolWindowsArea &area) {
                 auto *iso = qobject_cast<IsoWindow *>(area.window(QStringLiteral("iso")));
                 iso->setChoices(area.host().isoItems());
                 area.host().openToolWindow(iso);
             }};
    return w;
}
