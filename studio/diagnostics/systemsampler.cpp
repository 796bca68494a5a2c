/*
 * Turns running system totals into rates by comparing each reading with the one before. A sample
 * reads the network adapters, the disks, the thermal zones and, if asked for, the graphics card,
 * and leaves at -1 the rates and temperatures it cannot tell. Network and disks each keep their
 * own baseline and time, replaced only after a successful read, so after a failed one the next
 * rate spans the longer interval.
 */
#include "studio/diagnostics/systemsampler.h"

#include <algorithm>

namespace {
constexpr double kThermalLow = 5;
constexpr double kThermalHigh = 130;
constexpr double kMillidegrees = 0.001;
constexpr double kMiB = 1048576.0;
} // namespace

double hottestThermalZone(const QList<double> &readings, double scale, double offset)
{
    double best = -1;
    for (double v : readings)
        if (v > 0)
            best = std::max(best, v * scale + offset);
    // The limits are tested on the best alone, in converted degrees: 47000 and 52000 at a scale of
    // 0.001 give 52.
    return best > kThermalLow && best < kThermalHigh ? best : -1;
}

SystemSampler::SystemSampler(platform::SystemRoots roots, bool graphicsCard)
    : m_roots(std::move(roots))
{
    if (graphicsCard)
        m_nvml = std::make_unique<platform::Nvml>();
    m_clock.start();
}

SystemSample SystemSampler::sample()
{
    return sample(m_clock.elapsed());
}

SystemSample SystemSampler::sample(qint64 nowMs)
{
    SystemSample s;
    QList<platform::NetworkAdapter> adapters;
    if (platform::readNetworkAdapters(m_roots, &adapters)) {
        quint64 received = 0, sent = 0;
        for (const platform::NetworkAdapter &a : std::as_const(adapters)) {
            // Only hardware adapters count: a virtual one, such as a tunnel, sends its bytes
            // through a hardware one and they would count twice.
            if (a.loopback || !a.up || !a.hardware)
                continue;
            ++s.adapters;
            received += a.receivedBytes;
            sent += a.sentBytes;
            if (a.linkMbps > s.linkMbps) { // an equal link keeps the first adapter's name
                s.linkMbps = a.linkMbps;
                s.adapterName = a.alias;
            }
        }
        if (s.adapters > 0 && s.adapterName.isEmpty()) {
            for (const platform::NetworkAdapter &a : std::as_const(adapters))
                if (!a.loopback && a.up && a.hardware) {
                    s.adapterName = a.alias; // no link speed told: the first names it
                    break;
                }
        }
        if (m_lastNetworkMs >= 0) {
            const qint64 ms = nowMs - m_lastNetworkMs;
            // Falling totals, as when an adapter disappears, give no rate; the unsigned
            // subtraction would wrap to a huge number.
            if (ms > 0 && m_lastReceived != 0 && received >= m_lastReceived && sent >= m_lastSent) {
                // Bytes to megabits per second: 1250000 bytes in 1000 ms give 10.
                s.downloadMbps = double(received - m_lastReceived) * 8.0 / 1000.0 / double(ms);
                s.uploadMbps = double(sent - m_lastSent) * 8.0 / 1000.0 / double(ms);
            }
        }
        m_lastNetworkMs = nowMs;
        m_lastReceived = received;
        m_lastSent = sent;
    }

    platform::DiskTotals disks;
    if (platform::readDiskTotals(m_roots, &disks) && disks.disks > 0) {
        // A changed number of disks makes the totals incomparable, so such a sample only sets a
        // new baseline.
        if (m_lastDiskMs >= 0 && nowMs > m_lastDiskMs && disks.disks == m_lastDisks.disks
            && disks.writtenBytes >= m_lastDisks.writtenBytes && disks.busyMs >= m_lastDisks.busyMs) {
            const double seconds = double(nowMs - m_lastDiskMs) / 1000.0;
            s.diskWriteMBps = double(disks.writtenBytes - m_lastDisks.writtenBytes) / kMiB / seconds;
            // Averaged over the disks, as the total of all disks' busy share is.
            const double busy = 100.0 * double(disks.busyMs - m_lastDisks.busyMs) / double(nowMs - m_lastDiskMs)
                / double(disks.disks);
            // Two disks busy for 1500 ms together within 1000 ms give 75.
            s.diskBusyPercent = std::clamp(busy, 0.0, 100.0);
        }
        m_lastDisks = disks;
        m_lastDiskMs = nowMs;
    }

    s.computerCelsius = hottestThermalZone(platform::thermalZoneMillidegrees(m_roots), kMillidegrees, 0);
    if (m_nvml)
        s.graphicsCelsius = m_nvml->hottestCelsius();
    return s;
}

std::unique_ptr<SystemSampler> openSystemCounters()
{
    return std::make_unique<SystemSampler>();
}
