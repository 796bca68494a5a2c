#pragma once

#include "platform/nvml.h"
#include "platform/systemcounters.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

// One measurement of what a broadcast depends on beyond processor and
// memory; a negative figure is "not measured".
struct SystemSample
{
    double uploadMbps = -1;
    double downloadMbps = -1;
    qint64 linkMbps = -1;
    QString adapterName;
    int adapters = 0;
    double diskWriteMBps = -1;
    double diskBusyPercent = -1;
    double computerCelsius = -1;
    double graphicsCelsius = -1;
};
Q_DECLARE_METATYPE(SystemSample)

// The hottest of the zone readings (value x scale + offset), or -1 when the
// best is not within 5 to 130 degrees; readings of 0 or less are ignored.
double hottestThermalZone(const QList<double> &readings, double scale, double offset);

// Takes one SystemSample at a time, comparing the kernel's totals with the
// previous sample's: the first gives no rates. Used by one thread at a time.
class SystemSampler
{
public:
    explicit SystemSampler(platform::SystemRoots roots = {}, bool graphicsCard = true);

    SystemSample sample();
    // nowMs: a monotonic time of the sample.
    SystemSample sample(qint64 nowMs);

private:
    platform::SystemRoots m_roots;
    std::unique_ptr<platform::Nvml> m_nvml;
    quint64 m_lastReceived = 0;
    quint64 m_lastSent = 0;
    qint64 m_lastNetworkMs = -1;
    platform::DiskTotals m_lastDisks;
    qint64 m_lastDiskMs = -1;
    QElapsedTimer m_clock;
};

// The diagnostics window's sampler, with the NVIDIA library when there is one.
std::unique_ptr<SystemSampler> openSystemCounters();
