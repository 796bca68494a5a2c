// The on-air command menu of the Program monitor wired to the areas it asks,
// and the AI Director switch.
#include "studio/ui/mainwindow.h"
#include "studio/ui/commandmenuarea.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/overlaysarea.h"

#include "studio/engine/ui/livewindow.h"
#include "studio/ui/directorwindow.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/introsarea.h"
#include "studio/ui/replaywindow.h"
#include "studio/ui/scenestatearea.h"
#include "studio/ui/toolwindowsarea.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Tells the director's suggesting mode apart from its on-air mode on the same button.
const QColor kDirectorPreview(0xf5, 0xa6, 0x23);
const QColor kDirectorOnAir(0xe8, 0x20, 0x2e);

} // namespace

// The menu area gets functions instead of pointers to the other areas. Each one looks its target
// up when called, so a window made or replaced later is still found.
CommandMenuArea *MainWindow::makeCommandMenuArea()
{
    CommandMenuArea::Host host;
    host.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    host.tickerOnAir = [this] { return m_overlays->ticker().visible; };
    host.titlesWindow = [this] { return m_graphics->titlesWindow(); };
    host.gfxWindow = [this] { return m_graphics->gfxWindow(); };
    host.replayWindow = [this] { return m_toolWindows->made<ReplayWindow>(QStringLiteral("replay")); };
    host.playlistWindow = [this] { return m_playlist; };
    host.donationsWindow = [this] { return m_donations; };
    host.overlaysDialog = [this] { return m_overlays->dialog(); };
    host.programScene = [this] { return m_sceneState->programScene(); };
    host.fillIntroSubmenu = [this](QMenu *menu) { m_intros->fillIntroSubmenu(menu); };
    host.runCommand = [this](const QString &id) { m_shortcuts->runCommand(id); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    // A changed clock has to reach both the programme overlay and the live window, which may not
    // exist yet.
    host.clockChanged = [this] {
        m_overlays->rebuildOverlay();
        if (m_liveWindow)
            m_liveWindow->setSettings(m_settingsArea->settings());
    };
    // The host is moved into the area and must not be used here afterwards. The last argument
    // makes this window the area's parent.
    return new CommandMenuArea({this, m_settingsArea}, std::move(host), this);
}

void MainWindow::showDirectorMode(int mode)
{
    auto *onOff = findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    // The button is found by its object name; while no such button exists, the mode is simply not
    // shown.
    if (!onOff)
        return;
    // Setting the check mark would otherwise emit toggled, and a listener would take this update
    // for the user's own click.
    const QSignalBlocker block(onOff);
    onOff->setChecked(mode != DirectorWindow::Off);
    // Any mode other than Off and Suggest is shown as on air, in the text here and in the colour
    // below.
    onOff->setText(mode == DirectorWindow::Off           ? tr("AI Director: off")
                       : mode == DirectorWindow::Suggest ? tr("AI Director: Preview")
                                                         : tr("AI Director: on air"));
    // name() gives the colour in the form a style sheet takes, so the Preview colour becomes
    // #f5a623. Off clears the style and the button looks plain again.
    onOff->setStyleSheet(mode == DirectorWindow::Off
                             ? QString()
                             : QStringLiteral("QPushButton { background: %1; color: black; font-weight: 600; }")
                                   .arg((mode == DirectorWindow::Suggest ? kDirectorPreview : kDirectorOnAir).name()));
}
