/*
 * Describes the captions window: its key, how it is built, when its lamp is lit and what is saved
 * at stop. Building makes a hub first and then the window over it, while the lamp reads its state
 * back through the window.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/app/database.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/captionswindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// Captions and languages, and the hub that makes them, opened from its own key.
ToolWindowInfo captionsToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("captions");
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Captions"),
             "captionsKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "Captions and languages: live captions typed or from speech, live "
                               "translation, subtitle files, YouTube closed captions, the transcript "
                               "and audio languages"),
             11,
             0,
             1};
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        const ToolWindowsArea::Services &services = area.services();
        auto *hub = new CaptionHub(services.database, services.audio, services.windowParent);
        return new CaptionsWindow(hub, services.windowParent);
    };
    // Lit while recognition runs or captions are on the picture.
    w.lamp.keyName = "captionsKey";
    // qobject_cast gives null for a null window or one of another type; the hub is then null too
    // and the lamp stays dark.
    w.lamp.onAir = [](const QWidget *window) {
        const auto *captions = qobject_cast<const CaptionsWindow *>(window);
        const CaptionHub *hub = captions ? captions->hub() : nullptr;
        return hub && (hub->isRunning() || hub->overlaySource().visible);
    };
    // static_cast does not check the type, so this must only be given the window that build makes.
    w.saveAtStop = [](QWidget *window) { static_cast<CaptionsWindow *>(window)->saveFields(); };
    return w;
}
