// The broadcast's statistics, gathered once a second while live.
#include "studio/ui/mainwindow.h"
#include "studio/ui/clocktext.h"

#include "studio/engine/ui/livewindow.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// Free functions have no class tr(), so their texts are looked up in the "MainWindow" context, the
// same one the window's own methods use.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

QString broadcastStatisticsText(const BroadcastStatistics &stats)
{
    QStringList encoders;
    for (const QString &name : stats.encoders)
        if (!name.isEmpty() && !encoders.contains(name))
            encoders << name;
    const qint64 shown = stats.dropped + stats.frames;
    // Dropped frames as a percentage of dropped plus sent: 30 dropped and 2970 sent give 1.0,
    // which is no longer below 1 and so counts as Unsteady. With no frames yet the share is 0,
    // which avoids a division by zero.
    const double share = shown < 1 ? 0 : double(stats.dropped) * 100 / double(shown);
    QString health = tr("Poor");
    // A lowered bitrate alone rules out Good, even with nothing dropped; from 5 percent the word
    // stays Poor.
    if (share < 1 && stats.currentKbps >= stats.startKbps)
        health = tr("Good");
    else if (share < 5)
        health = tr("Unsteady");
    QStringList destinations;
    for (const BroadcastStatistics::Destination &d : stats.destinations) {
        QString word = tr("waiting");
        if (d.state == StreamEncoder::Live)
            word = tr("on air");
        else if (d.state == StreamEncoder::Connecting)
            word = tr("connecting");
        else if (d.state == StreamEncoder::Failed)
            word = tr("lost");
        destinations << QStringLiteral("%1 %2%3").arg(d.index + 1).arg(word, d.backup ? tr(" (backup)") : QString());
    }
    // Each arg() call fills the lowest numbered markers left, so the calls must follow the
    // numbers, while a translation may move the markers about.
    return tr("Health: %1    On air: %2    Encoder: %3\nSent: %4 kbps (target %5)    %6 fps    Dropped: %7 (%8%)    "
              "Total: %9 MB    Reconnected: %10\nDestinations: %11")
        .arg(health, elapsedClockText(stats.onAirMs), encoders.join(QStringLiteral(", ")))
        .arg(stats.sentKbps)
        .arg(stats.currentKbps)
        .arg(stats.fps)
        .arg(stats.dropped)
        .arg(share, 0, 'f', 1)
        .arg(stats.bytes / 1048576)
        .arg(stats.reconnects)
        .arg(destinations.join(QStringLiteral("   ")));
}

void MainWindow::refreshAirStatistics()
{
    if (m_airState != StreamEncoder::Live)
        return;
    const StreamEncoder::Stats main = m_mainEncoder->stats();
    // Frames are the main encoder's alone; dropped frames and bytes also add up the extra
    // encoders.
    AirCounters now{main.frames, main.dropped, main.bytes};
    for (const StreamEncoder *e : std::as_const(m_extraEncoders)) {
        const StreamEncoder::Stats extra = e->stats();
        now.dropped += extra.dropped;
        now.bytes += extra.bytes;
    }
    // The differences are per-second rates only because calls come about a second apart: 500000
    // more bytes give 500000 * 8 / 1000 = 4000 kbps.
    m_sentKbps = (now.bytes - m_previousStats.bytes) * 8 / 1000;
    m_sentFps = now.frames - m_previousStats.frames;
    m_droppedFrames = now.dropped;
    m_previousStats = now;
    m_currentKbps = main.kbps;

    m_lowestKbps = m_lowestKbps > 0 ? std::min(m_lowestKbps, m_currentKbps) : m_currentKbps;
    const bool lowered = m_currentKbps < m_startKbps;
    // Shown once per drop; the flag clears when the bitrate is back at its starting value, so a
    // later drop is told again.
    if (lowered && !m_slowNoticeShown) {
        showStatus(tr("The connection is slow: the bitrate was lowered to %1 kbps to stay on air.").arg(m_currentKbps),
                   10000);
        m_slowNoticeShown = true;
    } else if (!lowered) {
        m_slowNoticeShown = false;
    }
    m_header.statusDetail->setText(airStatisticsLine());
    if (m_liveWindow)
        m_liveWindow->refreshStatus(broadcastStatisticsText());
}

QString MainWindow::airStatisticsLine() const
{
    QString line = tr("%1 fps | %2 kbps | dropped: %3").arg(m_sentFps).arg(m_sentKbps).arg(m_droppedFrames);
    if (m_currentKbps < m_startKbps)
        line += tr(" | auto %1").arg(m_currentKbps);
    return line;
}

QString MainWindow::broadcastStatisticsText() const
{
    BroadcastStatistics stats;
    stats.encoders << m_mainEncoder->encoderName();
    for (const StreamEncoder *e : std::as_const(m_extraEncoders))
        stats.encoders << e->encoderName();
    stats.frames = m_previousStats.frames;
    stats.dropped = m_droppedFrames;
    stats.bytes = m_previousStats.bytes;
    stats.currentKbps = m_currentKbps;
    stats.startKbps = m_startKbps;
    stats.sentKbps = m_sentKbps;
    stats.fps = m_sentFps;
    stats.onAirMs = m_airClockRunning ? m_airClock.elapsed() : m_airClockStoppedMs;
    stats.reconnects = m_reconnectCount;
    const BroadcastSettings &settings = activeSettings();
    // Only enabled destinations are listed, but each keeps its own index, so with the first one
    // off the list starts at 2.
    for (int i = 0; i < BroadcastSettings::kDestinations; ++i)
        if (settings.destinations[size_t(i)].enabled)
            stats.destinations.append({i, m_destinationStates.value(i), m_onBackupServer[size_t(i)]});
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no arguments.
    return ::broadcastStatisticsText(stats);
}
