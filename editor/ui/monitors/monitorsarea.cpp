/*
 * Sends transport, shuttle and output commands to the source or program monitor and keeps their
 * view options in the settings. connectMonitors wires the panels' signals, and activeMonitor then
 * follows the monitor last activated. A shuttle is a repeating timer: shuttle sets a signed rate
 * and starts it, and shuttleTick steps the chosen monitor until normal playback starts or an end
 * is reached. The output window is created by the first showOutput and follows the program
 * player's signals while it is visible.
 */
#include "editor/ui/monitors/monitorsarea.h"

#include "editor/render/player.h"
#include "editor/ui/monitors/maskeditor.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/programoutputwindow.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/widgets/timecode.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace editor {

MonitorsArea::MonitorsArea(Services services, QObject *parent)
    : QObject(parent),
      m_services(services)
{
    m_shuttleTimer = new QTimer(this);
    m_shuttleTimer->setInterval(kShuttleMs);
    connect(m_shuttleTimer, &QTimer::timeout, this, &MonitorsArea::shuttleTick);
}

void MonitorsArea::connectMonitors()
{
    MonitorPanel *source = m_services.source;
    MonitorPanel *program = m_services.program;
    QSettings *settings = m_services.settings;
    for (MonitorPanel *monitor : {source, program}) {
        connect(monitor, &MonitorPanel::guidesChanged, this, [program, settings, monitor](int guides) {
            settings->setValue(monitor == program ? QStringLiteral("monitor/programGuides")
                                                  : QStringLiteral("monitor/sourceGuides"),
                               guides);
        });
    }
    connect(program, &MonitorPanel::framesToggled, this,
            [settings](bool on) { settings->setValue(QStringLiteral("monitor/frameStrip"), on); });
    // With nothing stored yet, both monitors start without guides, the frame strip is off and the
    // motion path is on.
    program->setGuides(settings->value(QStringLiteral("monitor/programGuides"), 0).toInt());
    source->setGuides(settings->value(QStringLiteral("monitor/sourceGuides"), 0).toInt());
    program->setFramesChecked(settings->value(QStringLiteral("monitor/frameStrip"), false).toBool());
    program->maskEditor()->setShowMotionPath(settings->value(QStringLiteral("monitor/motionPath"), true).toBool());

    connect(source, &MonitorPanel::activated, this, [this] { m_sourceActive = true; });
    connect(program, &MonitorPanel::activated, this, [this] { m_sourceActive = false; });
}

MonitorPanel *MonitorsArea::activeMonitor() const
{
    // An empty source monitor never takes commands, even when it was activated last. The flag
    // stays set, so the source becomes the target again as soon as it has something to show.
    return m_sourceActive && !m_services.source->isEmpty() ? m_services.source : m_services.program;
}

// The rate is in frames per tick and its sign is the direction. At 40 ms a tick there are 25 ticks
// a second, so 2 asks for 50 frames a second forwards and -1 for 25 backwards. The rate is used as
// given; kShuttleMaxRate is not applied here.
void MonitorsArea::shuttle(int rate)
{
    if (rate == 0) {
        m_shuttleTimer->stop();
        m_shuttleRate = 0;
        activeMonitor()->player()->stop();
        return;
    }
    // Remembered for the whole run, so activating the other monitor does not move a running
    // shuttle over to it.
    m_shuttleMonitor = activeMonitor();
    // The player has to be stopped before the timer runs, because shuttleTick takes a playing
    // player as the signal to give up.
    m_shuttleMonitor->player()->stop();
    m_shuttleRate = rate;
    m_shuttleTimer->start();
}

bool MonitorsArea::isShuttling() const
{
    return m_shuttleTimer && m_shuttleTimer->isActive();
}

void MonitorsArea::shuttleTick()
{
    MonitorPanel *monitor = m_shuttleMonitor ? m_shuttleMonitor : m_services.program;
    Player *player = monitor->player();
    const auto halt = [this] {
        m_shuttleTimer->stop();
        m_shuttleRate = 0;
    };
    // Playback started by other means wins over the shuttle.
    if (player->isPlaying()) {
        halt();
        return;
    }
    const qint64 at = player->position();
    // With a length of 100 the last frame is 99, so a forward shuttle halts at 99 and a backward
    // one at 0. A length of 0 halts a forward shuttle on its first tick.
    if ((m_shuttleRate < 0 && at <= 0) || (m_shuttleRate > 0 && at >= player->length() - 1)) {
        halt();
        return;
    }
    monitor->step(m_shuttleRate);
}

void MonitorsArea::setFrameStripChecked(bool on)
{
    m_services.program->setFramesChecked(on);
    m_services.settings->setValue(QStringLiteral("monitor/frameStrip"), on);
}

void MonitorsArea::setShowMotionPath(bool on)
{
    if (MaskEditor *editor = m_services.program->maskEditor())
        editor->setShowMotionPath(on);
    m_services.settings->setValue(QStringLiteral("monitor/motionPath"), on);
}

void MonitorsArea::showOutput(bool otherScreen)
{
    Player *player = m_services.program->player();
    if (!m_output) {
        m_output = new OutputWindow(m_services.window);
        m_output->setOnPlay([player] {
            if (player->isPlaying())
                player->stop();
            else
                player->play();
        });
        m_output->setOnStep([this](int frames) { m_services.program->step(frames); });
        // Both connections use the output window as context, so they end with it. The visibility
        // checks spare a hidden window the work, which is why the current state is pushed again
        // below on each call.
        connect(player, &Player::frameShown, m_output, [this](qint64, const QImage &image) {
            if (m_output->isVisible())
                m_output->setPicture(image);
        });
        connect(player, &Player::positionChanged, m_output, [this](qint64 frame) {
            if (m_output->isVisible())
                m_output->setTimecode(formatTimecode(frame, m_services.undo->project().fps));
        });
    }
    QScreen *screen = m_services.window->screen();
    // Takes the first screen that is not the editor's; with a single screen the output stays on
    // that one.
    if (otherScreen)
        for (QScreen *s : QGuiApplication::screens())
            if (s != m_services.window->screen()) {
                screen = s;
                break;
            }
    // Keeps bit 0 and bits 8 to 11 and drops the monitor's other guide bits: 0x303 becomes 0x301.
    m_output->setGuides(m_services.program->guides() & (1 | (15 << 8)));
    m_output->setPicture(m_services.program->view()->picture());
    m_output->setTimecode(formatTimecode(player->position(), m_services.undo->project().fps));
    m_output->showOn(screen);
}

} // namespace editor
