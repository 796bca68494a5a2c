// The programme overlay's area wired to the shell.
#include "studio/ui/content/contentarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/graphicsarea.h"

#include <QListWidget>
#include <QPushButton>

// Makes the overlays area and hands it the window's services as lambdas. They capture only the
// window and look up its members at each call, so an area set after this runs is still found, but
// it must be there by the time the overlays area calls for it. The filled host is moved into the
// new area.
OverlaysArea *MainWindow::makeOverlaysArea()
{
    OverlaysArea::Host host;
    host.addGraphics = [this](OverlayInputs *in) {
        m_graphics->fillOverlayInputs(*in);
    };
    // Null while there is no titles window, so whoever calls this has to check.
    host.subtitlesPanel = [this] { return m_graphics->titlesWindow() ? m_graphics->titlesWindow()->subtitlesPanel() : nullptr; };
    host.playoutWindow = [this] { return m_playoutWindow; };
    host.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    // Found by object name at each call; null if no such key is in the window.
    host.tickerKey = [this] { return findChild<QPushButton *>(QStringLiteral("tickerKey")); };
    host.publishTables = [this] { m_sceneState->publishCompositorTables(); };
    host.refreshMonitorItems = [this] { m_sceneEdits->refreshMonitorItems(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.openFile = [this](const QString &title, const QString &filter) { return m_content->askOpenFile(title, filter); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    // Both flags go into the record before the one save that stores them.
    host.storeClockFlags = [this](bool onAir, bool date) {
        m_settingsArea->record().clockOnAir = onAir;
        m_settingsArea->record().clockDate = date;
        m_settingsArea->saveSettings();
    };
    host.showSettings = [this] {
        m_onAir->refreshLiveWindow();
    };
    return new OverlaysArea({this, m_context.get(), m_database, m_engine}, std::move(host), this);
}
