// The statistics window: its tiles, running figures, off-air display and the
// CSV of its history.
#include "studio/diagnostics/stattile.h"
#include "studio/diagnostics/statswindow.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Being a qint64, it makes 500 * kGiB a 64-bit product: 536,870,912,000 would not fit an int.
constexpr qint64 kGiB = 1073741824;

VolumeInfo volumeWith(double freeGb)
{
    // Rounded up because 99.95 GB is 107,320,495,308.8 bytes. Cutting off the fraction would leave
    // the volume a little under 99.95, and the row that expects "100.0 GB" could then read 99.9.
    return {true, QStringLiteral("/rec"), qint64(std::ceil(freeGb * double(kGiB))), 500 * kGiB};
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data gives rows. Each test builds its own window or tile, so no history, peak or take count
// passes from one to the next. Data comes in two ways: pushed through the update methods, or
// pulled from the hooks at a tick, which also adds the row to the history.
class TestStatsWindow : public QObject
{
    Q_OBJECT
private slots:
    void framesPerSecond_data();
    void framesPerSecond();
    void recordingDisk_data();
    void recordingDisk();
    void soundPeak_data();
    void soundPeak();
    void broadcastHealth_data();
    void broadcastHealth();
    void offAirAfterABroadcast();
    void takesAndRunning();
    void sparkline();
    void tileTextsApart_data();
    void tileTextsApart();
    void historyIsBounded();
    void csv();
};

void TestStatsWindow::framesPerSecond_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("warning");
    // The three rows fix both ends of the warning range: 19 is the last rate below the limit, 20
    // is already fine, and 0 stays quiet although it is below 20.
    QTest::newRow("19 warns") << 19 << true;
    QTest::newRow("20 does not") << 20 << false;
    QTest::newRow("0 does not") << 0 << false;
}

void TestStatsWindow::framesPerSecond()
{
    QFETCH(int, fps);
    QFETCH(bool, warning);
    StatsWindow w;
    // The bitrate equals its target and nothing is dropped, so the frame rate is the one figure
    // that can cause a warning here. The tile is read without a tick: the update alone must set
    // it.
    w.updateBroadcast(true, fps, 6000, 6000, 0, 100, 1000, QStringLiteral("x264"));
    QCOMPARE(w.tile(StatsWindow::Fps)->value(), QString::number(fps));
    QCOMPARE(w.tile(StatsWindow::Fps)->warning(), warning);
}

void TestStatsWindow::recordingDisk_data()
{
    QTest::addColumn<double>("freeGb");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("warning");
    // The number of decimals follows the unrounded figure. 99.95 is still below 100, so it keeps
    // one decimal and reads "100.0 GB", while 150 has none.
    QTest::newRow("99.95 GB reads 100.0") << 99.95 << "100.0 GB" << false;
    QTest::newRow("150 GB") << 150.0 << "150 GB" << false;
    QTest::newRow("9.9 GB warns") << 9.9 << "9.9 GB" << true;
}

void TestStatsWindow::recordingDisk()
{
    QFETCH(double, freeGb);
    QFETCH(QString, value);
    QFETCH(bool, warning);
    StatsWindow w;
    w.setVolumeLookup([freeGb](const QString &) { return volumeWith(freeGb); });
    // The folder lies below the root of the volume. The detail must name the root that the lookup
    // returned, "/rec", and not this folder.
    w.recordingFolder = [] { return QStringLiteral("/rec/show"); };
    w.tick();
    StatTile *t = w.tile(StatsWindow::RecordingDisk);
    QCOMPARE(t->value(), value);
    QCOMPARE(t->detail(), QStringLiteral("free of 500 GB · /rec"));
    QCOMPARE(t->warning(), warning);
    // The sample is the free share of the volume, not gigabytes: 9.9 of 500 gives 0.0198. The
    // tolerance takes up the rounding to whole bytes.
    QVERIFY(std::abs(t->history().last() - freeGb / 500.0) < 1e-9);
}

void TestStatsWindow::soundPeak_data()
{
    QTest::addColumn<float>("peak");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<double>("sample");
    // 0.00001 is -100 dB, which counts as silence and is drawn at 0. The samples of the other rows
    // are the level plus 60, so 0 dB gives 60 and -20 dB gives 40.
    QTest::newRow("0.00001 is silence") << 0.00001F << "silence" << false << 0.0;
    QTest::newRow("full scale warns") << 1.0F << "0.0 dB" << true << 60.0;
    QTest::newRow("-20 dB") << 0.1F << "-20.0 dB" << false << 40.0;
}

void TestStatsWindow::soundPeak()
{
    QFETCH(float, peak);
    QFETCH(QString, value);
    QFETCH(bool, warning);
    QFETCH(double, sample);
    StatsWindow w;
    // Two peaks arrive before one tick, and the larger must win: with 0.05 and 0.1 the tile reads
    // -20.0 dB, not the -26.0 dB of the first.
    w.addSoundPeak(peak / 2);
    w.addSoundPeak(peak);
    w.tick();
    StatTile *t = w.tile(StatsWindow::Sound);
    QCOMPARE(t->value(), value);
    QCOMPARE(t->warning(), warning);
    QVERIFY(std::abs(t->history().last() - sample) < 1e-4);
    w.tick(); // the peak was taken
    QCOMPARE(t->value(), QStringLiteral("silence"));
}

void TestStatsWindow::broadcastHealth_data()
{
    QTest::addColumn<qint64>("kbps");
    QTest::addColumn<qint64>("dropped");
    QTest::addColumn<qint64>("encoded");
    QTest::addColumn<QString>("health");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("color");
    // With nothing encoded or dropped the share would be 0 / 0. It has to read 0.00 % and count as
    // good.
    QTest::newRow("nothing sent yet") << qint64(5000) << qint64(0) << qint64(0) << "Good" << "0.00 %" << "#14c85a";
    // 80 % of the 5000 target is 4000, so 3999 is just under it. The word changes to "Unsteady"
    // while the colour stays that of a stream without drops, so the two have to be checked apart.
    QTest::newRow("no drops, bitrate below 80 %") << qint64(3999) << qint64(0) << qint64(100) << "Unsteady"
                                                  << "0.00 %" << "#14c85a";
    // The share is taken of dropped and encoded frames together: 2 / (2 + 98) is 2.00 %. Divided
    // by the encoded frames alone it would read 2.04 %.
    QTest::newRow("2 % dropped") << qint64(5000) << qint64(2) << qint64(98) << "Unsteady" << "2.00 %" << "#f5a623";
    QTest::newRow("10 % dropped") << qint64(5000) << qint64(10) << qint64(90) << "Poor" << "10.00 %" << "#e8202e";
}

void TestStatsWindow::broadcastHealth()
{
    QFETCH(qint64, kbps);
    QFETCH(qint64, dropped);
    QFETCH(qint64, encoded);
    QFETCH(QString, health);
    QFETCH(QString, share);
    QFETCH(QString, color);
    StatsWindow w;
    // 3 * kGiB / 2 multiplies first, so the integer division loses nothing: 1,610,612,736 bytes,
    // shown as "1.50 GB".
    w.updateBroadcast(true, 30, kbps, 5000, dropped, encoded, 3 * kGiB / 2, QStringLiteral("nvenc"));
    QCOMPARE(w.figure(StatsWindow::Health)->text(), health);
    QVERIFY(w.figure(StatsWindow::Health)->styleSheet().contains(color));
    QCOMPARE(w.tile(StatsWindow::Dropped)->detail(), share);
    QCOMPARE(w.figure(StatsWindow::SentInAll)->text(), QStringLiteral("1.50 GB"));
    QCOMPARE(w.figure(StatsWindow::Encoder)->text(), QStringLiteral("nvenc"));
    QCOMPARE(w.tile(StatsWindow::Bitrate)->detail(), QStringLiteral("kbps · target 5000"));
}

// The live status only reports on air: the stopped on-air clock ends the broadcast here.
void TestStatsWindow::offAirAfterABroadcast()
{
    StatsWindow w;
    QString clock = QStringLiteral("00:00:05");
    // The clock is captured by reference, so clearing the string below changes what the window
    // reads at its next tick.
    w.onAirFor = [&clock] { return clock; };
    w.updateBroadcast(true, 30, 5000, 5000, 4, 200, 1 << 20, QStringLiteral("x264"));
    w.tick();
    QCOMPARE(w.tile(StatsWindow::Dropped)->value(), QStringLiteral("4"));
    QCOMPARE(w.figure(StatsWindow::OnAirFor)->text(), clock);
    QCOMPARE(w.history().last().bitrateKbps, 5000.0);

    // An empty clock text stands for being off air. No further updateBroadcast call is made, so
    // the tick has to notice the end by itself.
    clock.clear();
    w.tick();
    QCOMPARE(w.figure(StatsWindow::OnAirFor)->text(), QStringLiteral("off air"));
    QCOMPARE(w.tile(StatsWindow::Dropped)->detail(), QStringLiteral("last broadcast"));
    // The tile keeps the total of the finished broadcast for reading, while the new history row
    // gets -1, the mark for no measurement. Otherwise the history would go on showing 4 drops for
    // a time without a broadcast.
    QCOMPARE(w.tile(StatsWindow::Dropped)->value(), QStringLiteral("4"));
    QCOMPARE(w.tile(StatsWindow::Bitrate)->detail(), QStringLiteral("off air"));
    QCOMPARE(w.history().last().bitrateKbps, -1.0);
    QCOMPARE(w.history().last().droppedFrames, -1.0);
}

void TestStatsWindow::takesAndRunning()
{
    StatsWindow w;
    // Ticks over this list give 0 to 5 (no take), 5 to 5 (no change), 5 to 7 (first take), 7 to 0
    // (second take) and 0 to 3 (no take). Leaving a scene counts, coming from none does not.
    QList<qint64> scenes{0, 5, 5, 7, 0, 3};
    int at = 0;
    w.programSceneId = [&] { return scenes[at]; };
    w.reconnections = [] { return 2; };
    for (at = 0; at < scenes.size(); ++at)
        w.tick();
    QCOMPARE(w.takes(), 2); // 5 and 3 after 0 are none; 7 and 0 are
    QCOMPARE(w.figure(StatsWindow::Takes)->text(), QStringLiteral("2"));
    QCOMPARE(w.figure(StatsWindow::Reconnections)->text(), QStringLiteral("2"));
    QCOMPARE(w.figure(StatsWindow::Recording)->text(), QStringLiteral("no"));
    w.setRunningMsForTest(100LL * 3600 * 1000);
    w.tick();
    // The hours grow to three digits instead of starting again after a day or at 99.
    QCOMPARE(w.figure(StatsWindow::Running)->text(), QStringLiteral("100:00:00"));
    // 3,723,000 ms are 3723 s, that is 3600 + 2 * 60 + 3.
    QCOMPARE(statsDurationText(3723000), QStringLiteral("01:02:03"));
    QCOMPARE(statsPercentText(-1), QStringLiteral("—"));
    // A half goes up: 42.5 reads 43, where rounding to the nearest even number would give 42.
    QCOMPARE(statsPercentText(42.5), QStringLiteral("43 %"));
}

void TestStatsWindow::tileTextsApart_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("detail");
    // The Monitoring tab's smallest tiles, and the statistics window's.
    const QSize smallest(200, 130);
    QTest::newRow("upload") << smallest << "NETWORK UPLOAD"
                            << "10.7 MB/s"
                            << "No network connected";
    QTest::newRow("disk") << smallest << "DISK WRITING"
                          << "125 MB/s"
                          << "70 GB free";
    QTest::newRow("temperature") << smallest << "GRAPHICS CARD TEMPERATURE"
                                 << "—"
                                 << "not reported by this computer";
    // The Cyrillic and Armenian rows check that the layout measures the text it is given: their
    // widths differ from those of the English words.
    QTest::newRow("Russian") << smallest << "ТЕМПЕРАТУРА ВИДЕОКАРТЫ"
                             << "10.7 МБ/с"
                             << "этот компьютер не сообщает";
    QTest::newRow("Armenian") << smallest << "ՑԱՆՑԻ ՎԵՐԲԵՌՆՈՒՄ"
                              << "10.7 ՄԲ/վ"
                              << "այս համակարգիչը չի հաղորդում";
    QTest::newRow("statistics") << QSize(240, 150) << "FRAMES PER SECOND"
                                << "29.97"
                                << "of 30";
}

void TestStatsWindow::tileTextsApart()
{
    QFETCH(QSize, size);
    QFETCH(QString, title);
    QFETCH(QString, value);
    QFETCH(QString, detail);
    StatTile t(title, Qt::green, 10);
    t.resize(size);
    t.setValue(value, detail, 1, false);
    const StatTile::TextPlaces places = t.textPlaces();
    // The tile less one pixel on each side. A tile 200 wide leaves 198, so the width check below
    // lets the value take up to 170.
    const QRectF inside = QRectF(t.rect()).adjusted(1, 1, -1, -1);
    const QList<QRectF> drawn{places.title, places.value, places.detail};
    for (int i = 0; i < drawn.size(); ++i) {
        // This comes before the overlap check because an empty rectangle intersects nothing and
        // would pass that check unnoticed.
        QVERIFY2(!drawn[i].isEmpty(), qPrintable(QString::number(i)));
        QVERIFY2(inside.contains(drawn[i]), qPrintable(QString::number(i)));
        // Starting at i + 1 compares each pair once: 0 with 1, 0 with 2, 1 with 2. Rectangles that
        // merely touch do not count as intersecting.
        for (int j = i + 1; j < drawn.size(); ++j)
            QVERIFY2(!drawn[i].intersects(drawn[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    // The figure itself is never cut: the whole value in its line.
    QVERIFY(places.value.width() <= inside.width() - 28);
    // A long value may be set smaller to fit the width, but its line must keep at least 12 pixels
    // of height.
    QVERIFY(places.value.height() >= 12);
}

void TestStatsWindow::sparkline()
{
    // The 10 is the value at the top of the graph to begin with. The first sample, 5, lies below
    // it and the second, 40, goes past it.
    StatTile t(QStringLiteral("T"), Qt::green, 10);
    t.resize(300, 200);
    t.setValue(QStringLiteral("1"), {}, 5, false);
    QVERIFY(t.sparkline().isEmpty()); // one sample draws none
    t.setValue(QStringLiteral("2"), {}, 40, false);
    const QList<QPointF> points = t.sparkline();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.last().x(), 299.0 - 12); // the newest at the right edge
    // y grows downwards, so the larger sample has the smaller y.
    QVERIFY(points.last().y() < points.first().y());
    // The graph starts below 52 % of the inner height, here at 0.52 * 198 + 1 = 103.96. Had the
    // top stayed at 10, the sample of 40 would be drawn far above that, across the texts.
    QVERIFY(points.last().y() >= 0.52 * 198 + 1 - 1e-9); // the top rose to the largest value

    StatTile unmeasured(QStringLiteral("U"), Qt::green, 10);
    unmeasured.resize(300, 200);
    // Three samples would be enough for a line, but -1 means not measured, so there is nothing to
    // join.
    for (int i = 0; i < 3; ++i)
        unmeasured.setValue(QStringLiteral("—"), {}, -1, false);
    QVERIFY(unmeasured.sparkline().isEmpty());
    // This adds 0 to kHistory + 4 after the three unmeasured samples. The oldest go first: the
    // three -1 and then 0 to 4, which leaves 5 at the front.
    for (int i = 0; i < StatTile::kHistory + 5; ++i)
        unmeasured.setValue({}, {}, i, false);
    QCOMPARE(unmeasured.history().size(), StatTile::kHistory);
    QCOMPARE(unmeasured.history().first(), 5.0);
}

void TestStatsWindow::historyIsBounded()
{
    StatsWindow w;
    w.updateResources(1, 2, 3, 4, 5, 6, 7);
    // One tick more than the limit, so the oldest row has to go. The single updateResources call
    // before it shows that rows come from ticks and not from updates.
    for (int i = 0; i < StatsWindow::kMaxRows + 1; ++i)
        w.tick();
    QCOMPARE(w.history().size(), StatsWindow::kMaxRows);
}

void TestStatsWindow::csv()
{
    StatsWindow w;
    // The third value is -1 and becomes the empty "Graphics %" cell. 12.34 is cut to one decimal
    // in the file, and the peak of 0.5 below is -6.02 dB, written as -6.0.
    w.updateResources(12.34, 80, -1, 90, 2048, 8000, 16000);
    w.addSoundPeak(0.5F);
    w.tick();
    w.updateResources(-1, -1, -1, -1, -1, -1, -1);
    w.tick();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Statistics.csv"));
    QVERIFY(w.writeCsv(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the UTF-8 mark are skipped, or they would stick to the word "Time" in the
    // first header cell.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    QCOMPARE(lines[0], QByteArray("Time;Processor %;Graphics %;Memory MB;Bitrate kbps;Frames per second;Dropped;"
                                  "Sound peak dB"));
    // The first 19 characters are the time of the row, which differs on each run, so the
    // comparison starts at the separator after it. No broadcast ran, which leaves its three
    // columns empty.
    QCOMPARE(lines[1].mid(19), QByteArray(";12.3;;2048.0;;;;-6.0"));
    // Seven separators keep the eight columns in place even with no values. The sound cell is
    // empty too, because the first tick took the peak.
    QCOMPARE(lines[2].mid(19), QByteArray(";;;;;;;"));
    QCOMPARE(lines.size(), 4); // and the last line ends
    // A missing folder is not created: the write reports failure through its result.
    QVERIFY(!w.writeCsv(dir.filePath(QStringLiteral("no/such/folder/x.csv"))));
    QCOMPARE(w.tile(StatsWindow::Memory)->value(), QStringLiteral("—"));
}

// Makes a QApplication before the tests run, which the window and tiles need as widgets.
QTEST_MAIN(TestStatsWindow)
#include "tst_statswindow.moc"
