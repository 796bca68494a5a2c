/*
 * Switches the main window into and out of the 3D workspace, opens the mixer window, and connects
 * mixers to undo, playback and loudness measurement. The 3D switch saves the dock layout on the
 * way in and restores it on the way out, with m_threeDMode telling which of the two is due. Each
 * mixer passed to connectMixer is remembered, so one measurement reaches them all. Project changes
 * go through the undo area as complete new projects, not as edits in place.
 */
#include "editor/ui/panels/pagesarea.h"

#include "common/toolwindow.h"
#include "editor/render/soundanalysis/measureloudness.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/progresscallbacks.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/mixerpanel.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace editor {

// The host's selection, playhead and showStatus are called without a check, so the caller has to
// supply them.
PagesArea::PagesArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// The key's signals are not blocked here, unlike in showThreeDPage, so listeners to its toggled
// signal hear of the change.
void PagesArea::leaveThreeDSwitch()
{
    if (m_services.threeDKey)
        m_services.threeDKey->setChecked(false);
    m_headerToggleMode = false;
}

// Does nothing until the mixer page has been built; showMixerPage hands it the current project
// whenever it is opened.
void PagesArea::showProject()
{
    if (m_mixerPage)
        m_mixerPage->setProject(m_services.undo->project());
}

// Turns the workspace on or off. Asking for it while it is on only brings its dock to the front:
// saving the state again would overwrite the layout to go back to with the 3D layout itself.
void PagesArea::showThreeDPage(bool on)
{
    if (on && m_threeDMode) {
        m_services.threeDDock->show();
        m_services.threeDDock->raise();
        return;
    }
    if (on == m_threeDMode)
        return;
    if (on) {
        // Presets mode is left first, so the state saved next is the layout without it.
        if (m_services.layouts->isPresetsMode())
            m_services.layouts->leavePresetsMode();
        // Has to be taken before any dock is hidden or moved. restoreState accepts it only with
        // the same version number.
        m_threeDState = m_services.window->saveState(LayoutsArea::kStateVersion);
        m_threeDMode = true;
        m_services.layouts->setMixerConsoleLook(false);
        for (QDockWidget *d : std::as_const(m_services.layouts->dockList())) {
            if (d != m_services.threeDDock && d != m_services.programDock && d != m_services.effectsDock
                && d != m_services.timelineDock)
                d->hide();
        }
        m_services.window->addDockWidget(Qt::LeftDockWidgetArea, m_services.threeDDock);
        for (QDockWidget *d :
             {m_services.threeDDock, m_services.programDock, m_services.effectsDock, m_services.timelineDock}) {
            // A floating dock would stay outside the window's layout, so each is docked before it
            // is shown.
            d->setFloating(false);
            d->show();
        }
        m_services.threeD->setState(m_services.undo->project(), m_host.selection(), m_host.playhead());
        m_host.showStatus(
            tr("3D: steer the virtual camera on the left and press REC to record it; 3D again goes back"));
    } else {
        m_threeDMode = false;
        m_services.window->restoreState(m_threeDState, LayoutsArea::kStateVersion);
        // Comes after restoreState, which would show the 3D dock again if it was open when the
        // layout was saved.
        m_services.threeDDock->hide();
    }
    // The key is set to match the page, which may have been switched from elsewhere. With its
    // signals blocked, this does not come back as another request to switch.
    const QSignalBlocker block(m_services.threeDKey);
    m_services.threeDKey->setChecked(on);
    m_headerToggleMode = on;
}

bool PagesArea::threeDDocksShown() const
{
    // isVisibleTo asks whether a dock would show if the window did, so the answer also holds while
    // the window itself is hidden.
    return m_services.threeDDock && m_services.threeDDock->isVisibleTo(m_services.window)
        && m_services.programDock->isVisibleTo(m_services.window)
        && m_services.effectsDock->isVisibleTo(m_services.window);
}

// Call this once per panel: a second call would double the connections, and each edit would be
// committed twice.
void PagesArea::connectMixer(MixerPanel *panel)
{
    connect(panel, &MixerPanel::changed, this, [this](const Project &next, const QString &what, const QString &key) {
        m_services.undo->commitMerged(next, what, key);
    });
    connect(panel, &MixerPanel::measureRequested, this, &PagesArea::measureLoudness);
    connect(m_services.program->player(), &Player::loudness, panel, &MixerPanel::showLoudness);
    // Held as a QPointer, which turns null when the panel is destroyed; measureLoudness skips
    // those entries.
    m_mixers.append(panel);
    panel->extraFolders = m_host.vst3Folders;
    panel->addFolder = m_host.addVst3Folder;
}

void PagesArea::measureLoudness(bool normalise, double targetLufs)
{
    if (m_services.undo->project().clips.isEmpty()) {
        m_host.showStatus(tr("The timeline is empty"));
        return;
    }
    // Playback stops before the measurement starts on the same project.
    m_services.program->player()->stop();
    QProgressDialog dialog(tr("Measuring the loudness of the film..."), tr("Cancel"), 0, 1000, m_services.window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(300);
    // The editor:: prefix is needed, as the member function of the same name hides the free one.
    const LoudnessReport report =
        editor::measureLoudness(m_services.undo->project(), fractionProgress(&dialog), m_services.context);
    // A cancelled run leaves the mixers' figures and the project as they were.
    if (dialog.wasCanceled())
        return;
    dialog.reset();
    for (const QPointer<MixerPanel> &panel : std::as_const(m_mixers))
        if (panel)
            panel->showFilmLoudness(report.integratedLufs, report.truePeakDbtp);
    if (!normalise)
        return;
    if (!report.measured) {
        m_host.showStatus(tr("The film is silent; there is nothing to normalise"));
        return;
    }
    const double gain = report.normaliseGain(targetLufs, kDeliveryCeilingDbtp);
    Project next = m_services.undo->project();
    // The gain is added to the present master level, in dB, and held between -60 and 12: a master
    // at -3 with a gain of 5 goes to 2, one at 10 stops at 12.
    next.master.volume = std::clamp(next.master.volume + gain, -60.0, 12.0);
    m_services.undo->commit(next, tr("Normalise loudness"));
    // Only the plus sign is added by hand, since number() writes the minus itself. A film at -26.2
    // LUFS with a gain of 3.2 is reported as "+3.2" and "-23.0".
    m_host.showStatus(tr("Master level %1 dB: about %2 LUFS")
                          .arg((gain >= 0 ? QStringLiteral("+") : QString()) + QString::number(gain, 'f', 1),
                               QString::number(report.integratedLufs + gain, 'f', 1)));
}

QWidget *PagesArea::mixerPage() const
{
    return m_mixerPage;
}

// The page is built on the first call and reused, so its connections and shortcuts are made once.
// A negative track opens it without changing what is selected.
void PagesArea::showMixerPage(int track, int bus)
{
    if (!m_mixerPage) {
        m_mixerPage = new MixerPage(m_services.window);
        connectMixer(m_mixerPage->panel());
        // The page keeps the transport keys of the main window.
        for (const char *id : {"playPause", "undo", "redo", "stepBack", "stepForward", "goStart", "goEnd",
                               "shuttleBack", "shuttleStop", "shuttleForward", "mixerPage"}) {
            // A QString of its own for the lambda to copy, as the shortcut fires long after this
            // loop has ended. The keys are read here, when the page is built.
            const QString command = QLatin1String(id);
            for (const QKeySequence &key : m_services.commands->keysFor(command)) {
                auto *shortcut = new QShortcut(key, m_mixerPage);
                connect(shortcut, &QShortcut::activated, this, [this, command] { m_services.commands->run(command); });
            }
        }
    }
    // The project goes in before the selection, so that select works on the current tracks.
    m_mixerPage->setProject(m_services.undo->project());
    if (track >= 0)
        m_mixerPage->select(track, bus);
    showToolWindow(m_mixerPage);
}

} // namespace editor
