#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/graphics/tickerwindow.h"

// The ticker; the control panel makes it at start. Its section is its page,
// which can stand on Screen 3 without the window.
ToolWindowInfo tickerToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("ticker", QT_TRANSLATE_NOOP("ToolWindow", "Ticker"));
    w.page = [](QWidget *window) -> QWidget * {
        auto *ticker = qobject_cast<TickerWindow *>(window);
        return ticker ? ticker->panel() : nullptr;
    };
    return w;
}
