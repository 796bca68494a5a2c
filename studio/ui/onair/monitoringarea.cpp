/*
 * Connects the studio's areas to the statistics and diagnostics windows. wire() gives the
 * statistics window functions to call when it wants a value, and forwards the areas' signals to
 * both windows, converting the resource samples on the way. It uses every service except the audio
 * capture without a null check, and belongs to one call per pair of windows, since a second would
 * deliver each signal twice.
 */
#include "studio/ui/onair/monitoringarea.h"

#include "studio/diagnostics/audiosignalspage.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/statswindow.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/sound/sounddeskarea.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// Passed to addAlert() as its first argument; a lost destination shares the broadcast's number and
// adds its index as the third.
constexpr int kBroadcastFailure = 3;
constexpr int kRecordingFailure = 4;

} // namespace

MonitoringArea::MonitoringArea(Services services, Host host, QObject *parent)
    : QObject(parent), m_services(services), m_host(std::move(host))
{
}

void MonitoringArea::wire(StatsWindow *stats, DiagnosticsWindow *diagnostics)
{
    OnAirArea *onAir = m_services.onAir;
    diagnostics->soundPage()->setAudioCapture(m_services.audio);
    // These functions read the services at each call and hold bare pointers, so this object and
    // the areas must outlive their use.
    stats->programSceneId = [this] { return m_services.sceneState->programSceneId(); };
    stats->isRecording = [this] { return m_services.recordings->recording(); };
    stats->recordingFolder = m_host.recordingFolder;
    stats->reconnections = [onAir] { return onAir->reconnectCount(); };
    stats->onAirFor = [onAir] { return onAir->airClockRunning() ? onAir->liveTimerText() : QString(); };

    connect(m_services.soundDesk, &SoundDeskArea::channelLevel, stats,
            [stats, diagnostics](const QString &key, float left, float right) {
                // Other channels report through the same signal; only the master counts, by its
                // louder side: 0.2 and 0.7 give 0.7.
                if (key != QLatin1String("master"))
                    return;
                const float peak = std::max(left, right);
                stats->addSoundPeak(peak);
                diagnostics->addSoundLevel(peak);
            });
    connect(m_services.header, &HeaderArea::resourcesSampled, stats, [stats, diagnostics](const ResourceUsage &u) {
        // The sampler counts the studio's share per core; the statistics spread it over all of them.
        const double process = u.processCpu < 0 ? -1 : u.processCpu / std::max(1, QThread::idealThreadCount());
        const qint64 total = u.systemMemoryTotalMb < 0 ? -1 : qint64(std::llround(u.systemMemoryTotalMb));
        // Used memory needs both the share and the total: 40 percent of 16000 MB is 6400, and -1
        // if either is absent.
        const qint64 used = u.systemMemoryPct < 0 || total < 0 ? -1 : qint64(std::llround(u.systemMemoryPct * total / 100.0));
        const qint64 own = u.processMemoryMb < 0 ? -1 : qint64(std::llround(u.processMemoryMb));
        stats->updateResources(process, u.systemCpu, u.processGpu, u.systemGpu, own, used, total);
        diagnostics->setResources(u.systemCpu, u.systemGpu, used, total);
    });
    connect(onAir, &OnAirArea::airFigures, stats,
            [stats, diagnostics](qint64 fps, qint64 kbps, int target, qint64 dropped, qint64 frames, qint64 bytes,
                                 const QString &name) {
                stats->updateBroadcast(true, fps, kbps, target, dropped, frames, bytes, name);
                diagnostics->updateEncoder(true, fps, kbps, target, dropped, frames, name);
            });
    connect(onAir, &OnAirArea::connecting, diagnostics, [diagnostics](bool retry) {
        // A reconnection attempt does not run the checks again.
        if (!retry)
            diagnostics->runChecks(true);
    });
    connect(onAir, &OnAirArea::broadcastFailed, diagnostics, [diagnostics](const QString &detail) {
        diagnostics->addAlert(kBroadcastFailure, DiagnosticsWindow::tr("The broadcast failed: %1").arg(detail), {});
    });
    // The label is looked up when the loss is reported, not when the signal is connected.
    connect(onAir, &OnAirArea::destinationLost, diagnostics, [diagnostics, onAir](int index, const QString &detail) {
        diagnostics->addAlert(kBroadcastFailure,
                              DiagnosticsWindow::tr("Destination %1 was lost: %2").arg(onAir->destinationLabel(index), detail),
                              QString::number(index));
    });
    connect(m_services.recordings, &RecordingsArea::recordingFailed, diagnostics,
            [diagnostics](const QString &text) { diagnostics->addAlert(kRecordingFailure, text, {}); });
}
