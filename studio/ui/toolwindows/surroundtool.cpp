/*
 * Describes the surround window, built at start and given no key here, and logs each change of
 * format it announces.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "common/logevent.h"
#include "studio/ui/sound/surroundwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// The surround sound window, made at start for the sound desk, which opens it.
ToolWindowInfo surroundToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("surround");
    w.atStart = true;
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        const ToolWindowsArea::Services &services = area.services();
        auto *surround = new SurroundWindow(services.database, services.audio, services.windowParent);
        // area is the context object, so the connection ends when either it or the window is
        // destroyed.
        QObject::connect(surround, &SurroundWindow::formatChanged, &area, [](int channels) {
            // 8 channels are logged as 7.1 and 6 as 5.1; any other count, 2 or 4 alike, is logged
            // as stereo.
            const QString format = channels == 8 ? QStringLiteral("7.1")
                : channels == 6                  ? QStringLiteral("5.1")
                                                 : QStringLiteral("stereo");
            logEvent(LogLevel::Info, QStringLiteral("audio"), QStringLiteral("Surround format: %1").arg(format));
        });
        return surround;
    };
    return w;
}
