#pragma once

#include <QHash>
#include <QString>

// The graphics card's load as the Linux kernel reports it, in percent; -1
// where the driver tells nothing. The computer's figure is the busiest
// card's device/gpu_busy_percent; the studio's is the busiest engine of its
// own DRM clients (the drm-engine-<name> nanoseconds in the fdinfo of its
// open card files), which needs two samples.
class GpuSampler
{
public:
    explicit GpuSampler(QString drmFolder = QStringLiteral("/sys/class/drm"),
                        QString fdinfoFolder = QStringLiteral("/proc/self/fdinfo"));

    struct Reading
    {
        double process = -1;
        double system = -1;
    };
    // nowNs: a monotonic time of the sample.
    Reading sample(qint64 nowNs);

private:
    double systemBusy() const;

    QString m_drmFolder;
    QString m_fdinfoFolder;
    // Busy nanoseconds by "client id/engine" at the last sample.
    QHash<QString, qint64> m_lastBusyNs;
    qint64 m_lastNs = -1;
};
