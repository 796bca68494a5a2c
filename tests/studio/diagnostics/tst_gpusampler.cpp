// The graphics card's load from the kernel's files, on folders laid out as
// sysfs and /proc/self/fdinfo lay them out.
#include "studio/diagnostics/gpusampler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kSecondNs = 1000000000;

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray client(int id, qint64 gfxNs, qint64 decNs)
{
    return QStringLiteral("pos:\t0\nflags:\t02100002\nmnt_id:\t24\ndrm-driver:\tamdgpu\ndrm-pdev:\t0000:03:00.0\n"
                          "drm-client-id:\t%1\ndrm-engine-gfx:\t%2 ns\ndrm-engine-dec:\t%3 ns\n"
                          "drm-engine-capacity-dec:\t2\ndrm-memory-vram:\t1024 KiB\n")
        .arg(id)
        .arg(gfxNs)
        .arg(decNs)
        .toLatin1();
}

} // namespace

class TestGpuSampler : public QObject
{
    Q_OBJECT
private slots:
    void nothingReported();
    void busiestCard();
    void studioShareByEngine();
};

void TestGpuSampler::nothingReported()
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("fd/3")), "pos:\t0\nflags:\t02\nmnt_id:\t24\nino:\t77\n");
    write(dir.filePath(QStringLiteral("drm/card0/device/vendor")), "0x8086\n"); // a card without the counter
    GpuSampler sampler(dir.filePath(QStringLiteral("drm")), dir.filePath(QStringLiteral("fd")));
    for (qint64 t : {kSecondNs, 2 * kSecondNs}) {
        const GpuSampler::Reading r = sampler.sample(t);
        QCOMPARE(r.process, -1.0);
        QCOMPARE(r.system, -1.0);
    }
}

void TestGpuSampler::busiestCard()
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("drm/card0/device/gpu_busy_percent")), "37\n");
    write(dir.filePath(QStringLiteral("drm/card1/device/gpu_busy_percent")), "12\n");
    write(dir.filePath(QStringLiteral("drm/card0-HDMI-A-1/device/gpu_busy_percent")), "99\n"); // a connector
    write(dir.filePath(QStringLiteral("drm/renderD128/device/gpu_busy_percent")), "98\n");
    GpuSampler sampler(dir.filePath(QStringLiteral("drm")), dir.filePath(QStringLiteral("fd")));
    QCOMPARE(sampler.sample(kSecondNs).system, 37.0);
}

void TestGpuSampler::studioShareByEngine()
{
    QTemporaryDir dir;
    const QString fd = dir.filePath(QStringLiteral("fd"));
    write(fd + QStringLiteral("/3"), "pos:\t0\nflags:\t02\nmnt_id:\t24\nino:\t77\n");
    write(fd + QStringLiteral("/7"), client(7, kSecondNs, 0));
    write(fd + QStringLiteral("/8"), client(7, kSecondNs, 0)); // the same client through a second file
    write(fd + QStringLiteral("/9"), client(9, kSecondNs / 2, 0));
    GpuSampler sampler(dir.filePath(QStringLiteral("drm")), fd);
    QCOMPARE(sampler.sample(10 * kSecondNs).process, -1.0); // one sample gives no rate

    // A second later: gfx 250 + 250 ms of 1000 ms; dec 900 ms on an engine of two.
    write(fd + QStringLiteral("/7"), client(7, kSecondNs + 250000000, 0));
    write(fd + QStringLiteral("/8"), client(7, kSecondNs + 250000000, 0));
    write(fd + QStringLiteral("/9"), client(9, kSecondNs / 2 + 250000000, 900000000));
    write(fd + QStringLiteral("/11"), client(11, 50 * kSecondNs, 0)); // new: its past is not this second's
    QCOMPARE(sampler.sample(11 * kSecondNs).process, 50.0);

    // Idle clients give 0, not unknown; a closed client's counter going away is no negative time.
    QFile::remove(fd + QStringLiteral("/9"));
    QCOMPARE(sampler.sample(12 * kSecondNs).process, 0.0);
    // The files gone: unknown again.
    for (const QString &name : {QStringLiteral("/7"), QStringLiteral("/8"), QStringLiteral("/11")})
        QFile::remove(fd + name);
    QCOMPARE(sampler.sample(13 * kSecondNs).process, -1.0);
}

QTEST_GUILESS_MAIN(TestGpuSampler)
#include "tst_gpusampler.moc"
