// The system sample over folders laid out as /proc and /sys, and over the
// machine's own while a file is written to its disk.
#include "studio/diagnostics/systemsampler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Makes the folders first: section() drops the part after the last slash, so ".../eth0/type" gives
// ".../eth0". Opening with WriteOnly empties an existing file, so laying the same tree again
// replaces the old counters.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// One network adapter as the kernel would list it. The byte counts are running totals, not rates.
// `device` decides whether the adapter gets a device folder, the mark of real hardware, and an
// empty alias leaves the sampler to use the name.
struct Adapter
{
    const char *name;
    quint64 received;
    quint64 sent;
    const char *state;
    bool device;
    int speed;
    const char *alias = "";
};

// A /proc/net/dev and its /sys/class/net entries.
void layNetwork(const QString &root, const QList<Adapter> &adapters)
{
    // The two heading lines stand before the adapters as in the real file, so the sampler has to
    // pass over them.
    QByteArray dev = "Inter-|   Receive                            |  Transmit\n"
                     " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets\n";
    for (const Adapter &a : adapters) {
        // Received bytes are the first number after the colon and sent bytes the ninth, hence the
        // seven fillers between them.
        dev += QByteArray("  ") + a.name + ": " + QByteArray::number(a.received) + " 1 0 0 0 0 0 0 "
            + QByteArray::number(a.sent) + " 1 0 0 0 0 0 0\n";
        const QString dir = root + QStringLiteral("/sys/class/net/") + QLatin1String(a.name);
        write(dir + QStringLiteral("/operstate"), QByteArray(a.state) + '\n');
        // Each adapter gets the Ethernet type, even "lo", so in these tests the state and the
        // device folder are what tell them apart.
        write(dir + QStringLiteral("/type"), QByteArrayLiteral("1\n"));
        write(dir + QStringLiteral("/speed"), QByteArray::number(a.speed) + '\n');
        write(dir + QStringLiteral("/ifalias"), QByteArray(a.alias) + '\n');
        if (a.device)
            QDir().mkpath(dir + QStringLiteral("/device"));
    }
    write(root + QStringLiteral("/proc/net/dev"), dev);
}

// /proc/diskstats with a whole disk, its partition and a loop device.
void layDisks(const QString &root, quint64 sectors, quint64 ioTicks)
{
    // The whole disk has a device folder and the loop device has none. The partition gets no entry
    // of its own directly under /sys/block, as on a real system.
    QDir().mkpath(root + QStringLiteral("/sys/block/vda/device"));
    QDir().mkpath(root + QStringLiteral("/sys/block/loop0"));
    // Counted from the device numbers, the sectors written are the tenth field and the
    // milliseconds spent busy the thirteenth. The other figures are fillers.
    const QByteArray line = " 253 0 vda 10 0 80 5 20 0 " + QByteArray::number(sectors) + " 9 0 "
        + QByteArray::number(ioTicks) + " 14 0 0 0 0\n";
    write(root + QStringLiteral("/proc/diskstats"),
          line + " 253 1 vda1 10 0 80 5 20 0 99999 9 0 99999 14 0 0 0 0\n"
                 " 7 0 loop0 10 0 80 5 20 0 88888 9 0 88888 14 0 0 0 0\n");
}

// Points the sampler at the temporary tree instead of the machine's own /proc and /sys, so the
// results depend on the laid files alone.
platform::SystemRoots rootsOf(const QString &root)
{
    return {root + QStringLiteral("/proc"), root + QStringLiteral("/sys")};
}

// Written bytes of the machine's whole disks, as the test reads them itself.
quint64 writtenBytesNow()
{
    QFile f(QStringLiteral("/proc/diskstats"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Linux counts these sectors as 512 bytes whatever the disk's own sector size is, so 2048 of
    // them make 1 MiB. The sum stays 0 when no disk matches, which the rate test takes as a reason
    // to skip.
    quint64 bytes = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // simplified() turns runs of blanks into one, so the fields keep fixed places: the name at
        // 2, the sectors written at 9.
        const QList<QByteArray> w = line.simplified().split(' ');
        // The size check drops the empty piece after the last newline. The device folder keeps
        // partitions out, whose writes are already counted in their disk.
        if (w.size() > 9 && QFile::exists(QStringLiteral("/sys/block/%1/device").arg(QString::fromLatin1(w[2]))))
            bytes += w[9].toULongLong() * 512;
    }
    return bytes;
}

} // namespace

// Lets a QList<Adapter> travel through a test data column. It stands outside the unnamed namespace
// because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Adapter)

class TestSystemSampler : public QObject
{
    Q_OBJECT
private slots:
    void network_data();
    void network();
    void totalsThatFellGiveNoRate();
    void disks_data();
    void disks();
    void thermalZones_data();
    void thermalZones();
    void machineDiskRate();
};

void TestSystemSampler::network_data()
{
    QTest::addColumn<QList<Adapter>>("adapters");
    QTest::addColumn<int>("counted");
    QTest::addColumn<qint64>("link");
    QTest::addColumn<QString>("name");
    // Each adapter fails on one point at least: the first three have no device folder, and eth1
    // has one but is down. With nothing counted, the link is -1 and the name empty.
    QTest::newRow("only loopback, virtual and down adapters")
        << QList<Adapter>{{"lo", 900, 900, "unknown", false, -1},
                          {"veth1", 100, 100, "up", false, 10000},
                          {"br0", 100, 100, "up", false, 1000},
                          {"eth1", 100, 100, "down", true, 1000}}
        << 0 << qint64(-1) << QString();
    // The link is the speed of the fastest adapter and not a sum: two of 1000 read 1000, not 2000.
    // On a tie the first one listed gives the name.
    QTest::newRow("two 1000 Mbit/s links name the first")
        << QList<Adapter>{{"eth0", 1000, 500, "up", true, 1000, "Studio LAN"},
                          {"eth1", 1000, 500, "up", true, 1000, "Spare"}}
        << 2 << qint64(1000) << QStringLiteral("Studio LAN");
    QTest::newRow("the faster link names it; no alias reads the name")
        << QList<Adapter>{{"eth0", 1, 1, "up", true, 100}, {"enp3s0", 1, 1, "up", true, 2500}}
        << 2 << qint64(2500) << QStringLiteral("enp3s0");
}

void TestSystemSampler::network()
{
    QFETCH(QList<Adapter>, adapters);
    QFETCH(int, counted);
    QFETCH(qint64, link);
    QFETCH(QString, name);
    QTemporaryDir dir;
    layNetwork(dir.path(), adapters);
    SystemSampler sampler(rootsOf(dir.path()), false);
    // The time is passed in by the test, in milliseconds, so an interval of exactly one second
    // needs no waiting.
    const SystemSample first = sampler.sample(1000);
    QCOMPARE(first.adapters, counted);
    QCOMPARE(first.linkMbps, link);
    QCOMPARE(first.adapterName, name);
    QCOMPARE(first.uploadMbps, -1.0); // the first sample has no rates
    QCOMPARE(first.downloadMbps, -1.0);
    QCOMPARE(first.diskWriteMBps, -1.0);
    QCOMPARE(first.diskBusyPercent, -1.0);

    // One second later every counted adapter sent 125,000 bytes more: 1 Mbit/s each.
    for (Adapter &a : adapters) {
        a.sent += 125000;
        // Twice the sent bytes, so a mix-up of the two directions would show: 250,000 bytes in a
        // second are 2 Mbit/s.
        a.received += 250000;
    }
    layNetwork(dir.path(), adapters);
    const SystemSample second = sampler.sample(2000);
    // Without a counted adapter the rate stays at -1 even on the second sample. A 0 would claim an
    // idle link where there is none.
    if (counted == 0) {
        QCOMPARE(second.uploadMbps, -1.0);
    } else {
        // The rates are added up over the counted adapters: two of them give 2 Mbit/s up and 4
        // Mbit/s down.
        QCOMPARE(second.uploadMbps, 1.0 * counted);
        QCOMPARE(second.downloadMbps, 2.0 * counted);
    }
}

void TestSystemSampler::totalsThatFellGiveNoRate()
{
    QTemporaryDir dir;
    layNetwork(dir.path(), {{"eth0", 5000000, 5000000, "up", true, 1000}});
    SystemSampler sampler(rootsOf(dir.path()), false);
    sampler.sample(1000);
    // Going from 5,000,000 down to 100 would wrap to a huge number in unsigned arithmetic. The
    // sample has to report -1 instead.
    layNetwork(dir.path(), {{"eth0", 100, 100, "up", true, 1000}}); // the counters were reset
    QCOMPARE(sampler.sample(2000).uploadMbps, -1.0);
    // 125,100 less the 100 of the previous sample is 125,000 bytes in a second, or 1 Mbit/s.
    // Measured against the old 5,000,000 it would count as another fall and give no rate.
    layNetwork(dir.path(), {{"eth0", 125100, 100, "up", true, 1000}});
    QCOMPARE(sampler.sample(3000).downloadMbps, 1.0); // the fallen totals are the new base
}

void TestSystemSampler::disks_data()
{
    QTest::addColumn<quint64>("sectors");
    QTest::addColumn<quint64>("ticks");
    QTest::addColumn<double>("mbps");
    QTest::addColumn<double>("busy");
    // 4096 sectors of 512 bytes are 2,097,152 bytes, exactly 2 MiB. 625 busy milliseconds out of
    // 1000 are 62.5 %.
    QTest::newRow("2 MiB in a second, busy 625 ms") << quint64(4096) << quint64(625) << 2.0 << 62.5;
    // 1010 ms in a 1000 ms interval would be 101 %. An idle disk reads 0.0, which is a
    // measurement, unlike the -1 of the first sample.
    QTest::newRow("busy past the second is clamped") << quint64(0) << quint64(1010) << 0.0 << 100.0;
}

void TestSystemSampler::disks()
{
    QFETCH(quint64, sectors);
    QFETCH(quint64, ticks);
    QFETCH(double, mbps);
    QFETCH(double, busy);
    QTemporaryDir dir;
    layNetwork(dir.path(), {});
    // The counters start above zero, so a sampler that used the totals instead of the difference
    // between two samples would give wrong rates.
    layDisks(dir.path(), 1000, 500);
    SystemSampler sampler(rootsOf(dir.path()), false);
    QCOMPARE(sampler.sample(1000).diskWriteMBps, -1.0);
    layDisks(dir.path(), 1000 + sectors, 500 + ticks); // partitions and loop devices do not count
    const SystemSample s = sampler.sample(2000);
    QCOMPARE(s.diskWriteMBps, mbps);
    QCOMPARE(s.diskBusyPercent, busy);
}

void TestSystemSampler::thermalZones_data()
{
    QTest::addColumn<QList<QByteArray>>("zones");
    QTest::addColumn<double>("celsius");
    // The files hold thousandths of a degree, and the hottest zone is reported. The zone at 0 does
    // no harm.
    QTest::newRow("50000 reads 50.0") << QList<QByteArray>{"50000", "0", "41000"} << 50.0;
    // The hottest zone alone is judged: 131 degrees is out of range, and the result is -1 rather
    // than the plausible 40 of the next zone.
    QTest::newRow("a 131 degree zone gives none") << QList<QByteArray>{"131000", "40000"} << -1.0;
    QTest::newRow("5 degrees or less gives none") << QList<QByteArray>{"5000"} << -1.0;
    QTest::newRow("no zones") << QList<QByteArray>{} << -1.0;
}

void TestSystemSampler::thermalZones()
{
    QFETCH(QList<QByteArray>, zones);
    QFETCH(double, celsius);
    QTemporaryDir dir;
    layNetwork(dir.path(), {});
    for (int i = 0; i < zones.size(); ++i)
        write(dir.filePath(QStringLiteral("sys/class/thermal/thermal_zone%1/temp").arg(i)), zones[i] + '\n');
    SystemSampler sampler(rootsOf(dir.path()), false);
    QCOMPARE(sampler.sample(1000).computerCelsius, celsius); // from the first sample on
    // The arguments are the raw readings, a scale and an offset. Tenths of a kelvin work the same
    // way: 3231.5 * 0.1 - 273.15 is about 50 °C.
    QCOMPARE(hottestThermalZone({3231.5}, 0.1, -273.15), 3231.5 * 0.1 - 273.15);
    QCOMPARE(hottestThermalZone({0, -4}, 1, 0), -1.0);
}

// The sampler reads the machine's own counters as the test does, while dd writes 50 MB.
void TestSystemSampler::machineDiskRate()
{
    if (writtenBytesNow() == 0)
        QSKIP("this machine has no whole disk in /sys/block");
    // Placed in the home folder because the system's temporary folder can be held in memory, where
    // the writes would never reach a disk counter.
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/.jorv-dd-XXXXXX"));
    QVERIFY(dir.isValid());
    SystemSampler sampler;
    QProcess dd;
    // conv=fsync makes dd flush its data to the disk before it ends. Without it the 50 MB could
    // sit in the page cache and not show in the counters in time.
    dd.start(QStringLiteral("dd"), {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + dir.filePath("fill"),
                                    QStringLiteral("bs=1M"), QStringLiteral("count=50"), QStringLiteral("conv=fsync"),
                                    QStringLiteral("status=none")});
    QVERIFY(dd.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // The sampler reads first and the test directly after it, here and again after the pause. The
    // same order both times keeps the two intervals nearly equal in length and position.
    sampler.sample(clock.elapsed());
    const quint64 before = writtenBytesNow();
    const qint64 startMs = clock.elapsed();
    QThread::msleep(1000);
    const SystemSample s = sampler.sample(clock.elapsed());
    const quint64 after = writtenBytesNow();
    const double ownMBps = double(after - before) / 1048576.0 / (double(clock.elapsed() - startMs) / 1000.0);
    // dd is waited for before the results are checked: a failed check returns from the test at
    // once, and the folder would then be removed while dd was still writing to it.
    QVERIFY(dd.waitForFinished(60000));
    QVERIFY(s.diskWriteMBps >= 0);
    QVERIFY(s.diskBusyPercent >= 0 && s.diskBusyPercent <= 100);
    // The two readings are a few microseconds apart; other writers on the machine count in both.
    const double gap = std::abs(s.diskWriteMBps - ownMBps);
    // A tenth of the test's own rate is allowed, but never less than 0.5 MB/s: 20 at 200 MB/s, 0.5
    // at 2 MB/s. On a nearly idle disk a tenth alone would be too tight.
    QVERIFY2(gap <= std::max(0.1 * ownMBps, 0.5),
             qPrintable(QStringLiteral("sampler %1 MB/s, own reading %2 MB/s").arg(s.diskWriteMBps).arg(ownMBps)));
}

QTEST_GUILESS_MAIN(TestSystemSampler)
#include "tst_systemsampler.moc"
