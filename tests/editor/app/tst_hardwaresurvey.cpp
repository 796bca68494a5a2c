/*
 * Checks what the program finds out about the machine it runs on: graphics adapters, memory,
 * hardware codecs and the decoder counts it keeps. The parsers are fed an invented device folder
 * and invented memory texts, so their results are exact on any computer. The calls that ask the
 * real machine are held only to bounds and to the candidate lists, because their answers differ
 * from one computer to the next. The codec probes also touch FFmpeg's process-wide log level, so
 * that test sets it before each probe.
 */
#include "editor/app/hardwaresurvey.h"
#include "editor/app/performancesettings.h"
#include "tests/support/tempdatadir.h"

#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Creates the parent folders first, so a test can write a nested device file in one call. A failed
// QVERIFY here leaves only this helper; the failure is recorded, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TstHardwareSurvey : public QObject
{
    Q_OBJECT
private slots:
    void vendorNames_data();
    void vendorNames();
    void adaptersFromDrmFolder();
    void noDrmFolderGivesNoAdapters();
    void memoryFromProc();
    void memoryOfThisMachine();
    void probesLeaveLogLevelAtErrors();
    void statisticsCount();
};

void TstHardwareSurvey::vendorNames_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("nvidia") << 0x10DEu << "NVIDIA";
    QTest::newRow("amd") << 0x1002u << "AMD";
    QTest::newRow("intel") << 0x8086u << "Intel";
    QTest::newRow("microsoft") << 0x1414u << "Microsoft";
    QTest::newRow("apple") << 0x106Bu << "Apple";
    // Unknown ids are shown in lower-case hex, padded to four digits; the next row shows that a
    // longer id is not cut.
    QTest::newRow("unknown") << 0xABCu << "0x0abc";
    QTest::newRow("five digits") << 0x1ABCDu << "0x1abcd";
}

void TstHardwareSurvey::vendorNames()
{
    QFETCH(uint, id);
    QFETCH(QString, name);
    QCOMPARE(editor::vendorName(id), name);
}

// Four cards are written out of order beside two entries that are not cards. The result must be
// sorted by number, 0, 2, 3, 10, where sorting by name would put card10 before card2.
void TstHardwareSurvey::adaptersFromDrmFolder()
{
    testsupport::TempDataDir dir;
    const QString drm = dir.subdir(QStringLiteral("drm"));
    writeFile(drm + QStringLiteral("/card0/device/vendor"), "0x8086\n");
    writeFile(drm + QStringLiteral("/card0/device/device"), "0x9a49\n");
    writeFile(drm + QStringLiteral("/card0/device/uevent"), "DRIVER=i915\nPCI_ID=8086:9A49\n");
    writeFile(drm + QStringLiteral("/card10/device/vendor"), "0x1002\n");
    writeFile(drm + QStringLiteral("/card10/device/uevent"), "DRIVER=amdgpu\n");
    writeFile(drm + QStringLiteral("/card10/device/mem_info_vram_total"), "8589934592\n");
    writeFile(drm + QStringLiteral("/card10/device/mem_info_gtt_total"), "4294967296\n");
    writeFile(drm + QStringLiteral("/card2/device/vendor"), "0x1234\n");
    // This driver name is what marks the adapter as software; its vendor id is unknown and stays
    // as hex.
    writeFile(drm + QStringLiteral("/card2/device/uevent"), "DRIVER=simpledrm\n");
    writeFile(drm + QStringLiteral("/card3/device/vendor"), "0x10de\n");
    writeFile(drm + QStringLiteral("/card3/device/device"), "0x2204\n");
    // The place markers must come through unchanged, which fails if the label is put into a text
    // whose markers are filled in afterwards.
    writeFile(drm + QStringLiteral("/card3/device/label"), "Slot %2 of %1\n");
    // A connector and a render node, neither of which may be counted as an adapter.
    writeFile(drm + QStringLiteral("/card0-HDMI-A-1/status"), "connected\n");
    writeFile(drm + QStringLiteral("/renderD128/dev"), "226:128\n");

    const QList<editor::GraphicsAdapter> a = editor::graphicsAdaptersIn(drm);
    QCOMPARE(a.size(), 4);
    QCOMPARE(a.at(0).index, 0);
    QCOMPARE(a.at(0).vendor, QStringLiteral("Intel"));
    QCOMPARE(a.at(0).name, QStringLiteral("Intel i915 (device 0x9a49)"));
    QVERIFY(!a.at(0).software);
    // The index is the position in the list, not the card's number: card2 gets 1.
    QCOMPARE(a.at(1).index, 1);
    QCOMPARE(a.at(1).vendor, QStringLiteral("0x1234"));
    QVERIFY(a.at(1).software);
    QCOMPARE(a.at(2).name, QStringLiteral("Slot %2 of %1 (device 0x2204)"));
    QCOMPARE(a.at(2).vendor, QStringLiteral("NVIDIA"));
    QCOMPARE(a.at(3).vendor, QStringLiteral("AMD"));
    // The files hold bytes: 8589934592 / 1048576 is 8192 MB.
    QCOMPARE(a.at(3).videoMemoryMb, qint64(8192));
    QCOMPARE(a.at(3).sharedMemoryMb, qint64(4096));
}

void TstHardwareSurvey::noDrmFolderGivesNoAdapters()
{
    testsupport::TempDataDir dir;
    QVERIFY(editor::graphicsAdaptersIn(dir.filePath(QStringLiteral("none"))).isEmpty());
}

void TstHardwareSurvey::memoryFromProc()
{
    const QByteArray meminfo = "MemTotal:       16303428 kB\nMemFree:  100 kB\nMemAvailable:    9000000 kB\n";
    const QByteArray status = "Name:\tx\nRssAnon:\t  204800 kB\nVmSwap:\t0 kB\n";
    editor::MemoryStatus m = editor::memoryStatusFrom(meminfo, status);
    // The texts count in kB and the division drops the remainder, so 16303428 kB becomes 15921 MB.
    QCOMPARE(m.totalMb, qint64(16303428 / 1024));
    QCOMPARE(m.availableMb, qint64(9000000 / 1024));
    QCOMPARE(m.processMb, qint64(200));

    // With nothing to read, the total falls back to 8192 MB while the other two stay 0.
    m = editor::memoryStatusFrom(QByteArray(), QByteArray());
    QCOMPARE(m.totalMb, qint64(8192));
    QCOMPARE(m.availableMb, qint64(0));
    QCOMPARE(m.processMb, qint64(0));
}

void TstHardwareSurvey::memoryOfThisMachine()
{
    const editor::MemoryStatus m = editor::memoryStatus();
    QVERIFY(m.totalMb > 0);
    QVERIFY(m.availableMb <= m.totalMb);
}

void TstHardwareSurvey::probesLeaveLogLevelAtErrors()
{
    // Set to another level first, so that finding it at errors afterwards proves the encoder probe
    // put it there.
    av_log_set_level(AV_LOG_INFO);
    const QStringList encoders = editor::hardwareEncoders();
    QCOMPARE(av_log_get_level(), AV_LOG_ERROR);
    for (const QString &e : encoders)
        QVERIFY(editor::hardwareEncoderCandidates().contains(e));
    // The decoder probe must leave the level as it found it; warnings differ from what the encoder
    // probe left behind.
    av_log_set_level(AV_LOG_WARNING);
    const QStringList decoders = editor::hardwareDecoderType();
    QCOMPARE(av_log_get_level(), AV_LOG_WARNING);
    av_log_set_level(AV_LOG_ERROR);
    // The list may be empty on a machine without such hardware, and the loop then checks nothing.
    for (const QString &d : decoders)
        QVERIFY(editor::hardwareDecoderCandidates().contains(d));
    qInfo("decoders: %s; encoders: %s", qPrintable(decoders.join(QLatin1Char(','))),
          qPrintable(encoders.join(QLatin1Char(','))));
}

void TstHardwareSurvey::statisticsCount()
{
    editor::PerformanceStore store;
    store.noteDecoderUse(true, QStringLiteral("vaapi"));
    store.noteDecoderUse(false, QStringLiteral("cpu"));
    store.noteDecoderUse(true, QStringLiteral("vaapi"));
    // A fallback has its own count and adds to neither file count: the calls around it give three
    // hardware and two processor files.
    store.noteHardwareFallback(QStringLiteral("The graphics card could not decode a file; the processor took over."));
    store.noteDecoderUse(false, QStringLiteral("cpu"));
    store.noteDecoderUse(true, QStringLiteral("cuda"));
    const editor::DecoderStatistics s = store.decoderStatistics();
    QCOMPARE(s.hardwareFiles, 3);
    QCOMPARE(s.processorFiles, 2);
    QCOMPARE(s.fallbacks, 1);
    QCOMPARE(s.lastDecoder, QStringLiteral("cuda"));
    QVERIFY(s.lastFallback.startsWith(QStringLiteral("The graphics card")));
}

QTEST_GUILESS_MAIN(TstHardwareSurvey)
#include "tst_hardwaresurvey.moc"
