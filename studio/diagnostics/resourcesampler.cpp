/*
 * Reads processor, memory and graphics load from the kernel's files under /proc and the GPU
 * sampler. The processor counters only grow, so a rate is the difference between two calls divided
 * by the time or total between them. Those last values live in the sampler, so one object must be
 * kept from call to call.
 */
#include "studio/diagnostics/resourcesampler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace {

// Returns the first line only, split at single spaces after runs of blanks are merged; empty when
// the file cannot be opened.
QList<QByteArray> fieldsOf(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readLine().simplified().split(' ');
}

// Milliseconds since the first call, from one clock shared by all samplers.
double wallMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

ResourceUsage ResourceSampler::sample()
{
    ResourceUsage u;
    const double now = wallMs();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const QList<QByteArray> self = fieldsOf("/proc/self/stat");
    // Indexes 13 and 14 are the user and kernel ticks and 23 the resident pages, hence the size
    // test.
    if (self.size() > 23 && ticksPerSecond > 0) {
        const double ticks = self[13].toDouble() + self[14].toDouble();
        // At 100 ticks per second, 50 ticks within 1000 ms give 50 percent; several busy threads
        // can pass 100.
        if (m_lastProcessTicks >= 0 && now > m_lastWallMs)
            u.processCpu =
                100.0 * (ticks - m_lastProcessTicks) / double(ticksPerSecond) / ((now - m_lastWallMs) / 1000.0);
        m_lastProcessTicks = ticks;
        u.processMemoryMb = self[23].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    const QList<QByteArray> cpu = fieldsOf("/proc/stat");
    if (cpu.size() > 7) {
        double total = 0;
        // Index 0 is the label "cpu", so the sum starts at 1.
        for (int i = 1; i < cpu.size(); ++i)
            total += cpu[i].toDouble();
        // Idle time and time waiting for input or output both count as not busy.
        const double idle = cpu[4].toDouble() + cpu[5].toDouble();
        const double busy = total - idle;
        if (m_lastSystemTotal >= 0 && total > m_lastSystemTotal)
            u.systemCpu = 100.0 * (busy - m_lastSystemBusy) / (total - m_lastSystemTotal);
        m_lastSystemBusy = busy;
        m_lastSystemTotal = total;
    }
    QFile mem(QStringLiteral("/proc/meminfo"));
    if (mem.open(QIODevice::ReadOnly)) {
        double totalKb = -1, availableKb = -1;
        for (const QByteArray &line : mem.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            if (parts[0] == "MemTotal:")
                totalKb = parts[1].toDouble();
            else if (parts[0] == "MemAvailable:")
                availableKb = parts[1].toDouble();
        }
        if (totalKb > 0 && availableKb >= 0)
            u.systemMemoryPct = 100.0 * (totalKb - availableKb) / totalKb;
        if (totalKb > 0)
            u.systemMemoryTotalMb = totalKb / 1024.0;
    }
    // The GPU sampler takes nanoseconds, so the milliseconds are multiplied by a million.
    const GpuSampler::Reading gpu = m_gpu.sample(qint64(now * 1e6));
    u.processGpu = gpu.process;
    u.systemGpu = gpu.system;
    // Stored last, because the process rate above needs the time of the previous sample.
    m_lastWallMs = now;
    return u;
}
