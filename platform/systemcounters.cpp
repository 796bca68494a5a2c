/*
 * Reads kernel counters from procfs and sysfs under the given roots. Network and disk figures
 * start from one procfs table, with sysfs entries adding details or picking the physical disks;
 * temperatures come from sysfs alone. Nothing is kept between calls and the counters are running
 * totals, so a rate needs the difference of two readings.
 */
#include "platform/systemcounters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace platform {

namespace {

// A missing file reads as empty, so callers treat an absent attribute like a blank one.
QByteArray readSmall(const QString &path, qint64 most = 4096)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(most) : QByteArray();
}

bool readAll(const QString &path, QByteArray *text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = f.readAll(); // procfs files report no size
    return true;
}

constexpr int kArphrdLoopback = 772;
constexpr quint64 kSectorBytes = 512;

} // namespace

bool readNetworkAdapters(const SystemRoots &roots, QList<NetworkAdapter> *adapters)
{
    adapters->clear();
    QByteArray text;
    if (!readAll(roots.proc + QStringLiteral("/net/dev"), &text))
        return false;
    const QString net = roots.sys + QStringLiteral("/class/net/");
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        // The table's heading lines hold no colon and drop out here.
        if (colon < 0)
            continue;
        // In "eth0: 100 2 0 0 0 0 0 0 300 4", field 0 is the 100 bytes received and field 8 the
        // 300 bytes sent, after eight receive columns.
        const QList<QByteArray> f = line.mid(colon + 1).simplified().split(' ');
        if (f.size() < 9)
            continue;
        NetworkAdapter a;
        a.name = QString::fromLatin1(line.left(colon).trimmed());
        a.receivedBytes = f[0].toULongLong();
        a.sentBytes = f[8].toULongLong();
        const QString dir = net + a.name;
        const QByteArray state = readSmall(dir + QStringLiteral("/operstate")).trimmed();
        a.up = state == "up";
        a.loopback = readSmall(dir + QStringLiteral("/type")).trimmed().toInt() == kArphrdLoopback || a.name == QLatin1String("lo");
        a.hardware = QFileInfo::exists(dir + QStringLiteral("/device"));
        bool ok = false;
        const qint64 speed = readSmall(dir + QStringLiteral("/speed")).trimmed().toLongLong(&ok);
        // An unreadable, zero or negative speed becomes -1, meaning unknown.
        a.linkMbps = ok && speed > 0 ? speed : -1;
        a.alias = QString::fromUtf8(readSmall(dir + QStringLiteral("/ifalias")).trimmed());
        if (a.alias.isEmpty())
            a.alias = a.name;
        adapters->append(a);
    }
    return true;
}

bool readDiskTotals(const SystemRoots &roots, DiskTotals *totals)
{
    *totals = {};
    QByteArray text;
    if (!readAll(roots.proc + QStringLiteral("/diskstats"), &text))
        return false;
    const QString block = roots.sys + QStringLiteral("/block/");
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Fields count from 0: 2 is the name, 9 the sectors written, 12 the busy milliseconds.
        // Shorter lines, such as the empty last one, are skipped.
        if (f.size() < 13)
            continue;
        const QString name = QString::fromLatin1(f[2]);
        // Partitions are not in /sys/block; loop, zram and device-mapper have no device link.
        if (!QFileInfo::exists(block + name + QStringLiteral("/device")))
            continue;
        ++totals->disks;
        // 8 sectors count as 4096 bytes, whatever the disk's own block size.
        totals->writtenBytes += f[9].toULongLong() * kSectorBytes;
        // Added over the disks, so two busy disks can gain 2000 ms in one second.
        totals->busyMs += f[12].toULongLong();
    }
    return true;
}

QList<double> thermalZoneMillidegrees(const SystemRoots &roots)
{
    QList<double> values;
    const QDir dir(roots.sys + QStringLiteral("/class/thermal"));
    for (const QString &zone : dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const double v = readSmall(dir.filePath(zone + QStringLiteral("/temp"))).trimmed().toDouble(&ok);
        // Zones without a readable number are left out, so a position in the list is not a zone
        // number.
        if (ok)
            values.append(v);
    }
    return values;
}

} // namespace platform
