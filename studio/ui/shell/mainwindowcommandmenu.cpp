// The on-air command menu of the Program monitor wired to the areas it asks.
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/automation/automationarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QMenu>

// Gives the command menu its windows, states and actions as callbacks, so that the menu itself
// holds no pointers to the areas behind them. Each callback looks up its area when called, which
// lets the areas be made in any order before the menu is used; the settings area is the exception,
// being passed straight to the constructor.
CommandMenuArea *MainWindow::makeCommandMenuArea()
{
    CommandMenuArea::Host host;
    host.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    // Reads the flag from the overlays at each call, so the answer follows the ticker's present
    // state.
    host.tickerOnAir = [this] { return m_overlays->ticker().visible; };
    host.titlesWindow = [this] { return m_graphics->titlesWindow(); };
    host.gfxWindow = [this] { return m_graphics->gfxWindow(); };
    // Fetched by type and key from the tool windows' area, the same way as the master control and
    // captions windows.
    host.replayWindow = [this] { return m_toolWindows->made<ReplayWindow>(QStringLiteral("replay")); };
    host.playlistWindow = [this] { return m_automation->playlistWindow(); };
    host.donationsWindow = [this] { return m_donations; };
    host.overlaysDialog = [this] { return m_overlays->dialog(); };
    host.programScene = [this] { return m_sceneState->programScene(); };
    host.fillIntroSubmenu = [this](QMenu *menu) { m_intros->fillIntroSubmenu(menu); };
    host.runCommand = [this](const QString &id) { m_shortcuts->runCommand(id); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.clockChanged = [this] {
        // The overlay is rebuilt before the Live window is refreshed, so that the refresh runs
        // with the clock change already in the overlay.
        m_overlays->rebuildOverlay();
        m_onAir->refreshLiveWindow();
    };
    return new CommandMenuArea({this, m_settingsArea}, std::move(host), this);
}
