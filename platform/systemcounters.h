#pragma once

#include <QList>
#include <QString>

namespace platform {

// The kernel's running totals behind the studio's once-a-second system
// sample: network adapters, physical disks and thermal zones. The roots are
// where /proc and /sys are laid out, so tests read fixture folders.
struct SystemRoots
{
    QString proc = QStringLiteral("/proc");
    QString sys = QStringLiteral("/sys");
};

// One adapter of /proc/net/dev with what /sys/class/net tells of it.
struct NetworkAdapter
{
    QString name;
    QString alias; // "ifalias", else the name
    quint64 receivedBytes = 0;
    quint64 sentBytes = 0;
    qint64 linkMbps = -1; // "speed"; -1 when the driver tells none
    bool up = false;
    bool loopback = false;
    bool hardware = false; // it has a device link: no veth, bridge or tunnel
};
// False when /proc/net/dev cannot be read; the adapters in its order.
bool readNetworkAdapters(const SystemRoots &roots, QList<NetworkAdapter> *adapters);

// Totals over the whole physical disks (the /sys/block entries with a device
// link), as /proc/diskstats counts them.
struct DiskTotals
{
    int disks = 0;
    quint64 writtenBytes = 0; // written sectors x 512
    quint64 busyMs = 0;       // io_ticks summed over the disks
};
bool readDiskTotals(const SystemRoots &roots, DiskTotals *totals);

// The readings of every /sys/class/thermal/thermal_zone*/temp, in millidegrees
// Celsius; empty when there are none.
QList<double> thermalZoneMillidegrees(const SystemRoots &roots);

} // namespace platform
