// A bus's meter on the console against what the bus's sound card plays: a
// -20 dBFS 997 Hz tone routed to Bus A lights round(c * 0.667) of c segments,
// while ffmpeg's astats and ebur128 read -20 dB on the sink's monitor in the
// same run.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/audio/meterballistics.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/consolemeter.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 480;
constexpr double kAmplitude = 0.1; // -20 dBFS

// Keeps the channel fed with the tone, a little ahead of real time.
class ToneFeed
{
public:
    ToneFeed(AudioCapture *audio, const QString &id)
        : m_audio(audio),
          m_id(id),
          m_block(size_t(kBlock) * 2)
    {
        m_clock.start();
    }
    void keepUp()
    {
        const qint64 due = m_clock.elapsed() * kRate / 1000 + kRate / 10;
        while (m_frames < due) {
            for (int i = 0; i < kBlock; ++i) {
                const float v =
                    float(kAmplitude * std::sin(2 * std::numbers::pi * 997.0 * double(m_frames + i) / kRate));
                m_block[size_t(i) * 2] = m_block[size_t(i) * 2 + 1] = v;
            }
            m_audio->feedSource(m_id, m_block.data(), kBlock, 2, kRate);
            m_frames += kBlock;
        }
    }

private:
    AudioCapture *m_audio;
    QString m_id;
    std::vector<float> m_block;
    QElapsedTimer m_clock;
    qint64 m_frames = 0;
};

} // namespace

class TestMainWindowBusMeter : public QObject
{
    Q_OBJECT
private slots:
    void toneLightsTwoThirds();
};

void TestMainWindowBusMeter::toneLightsTwoThirds()
{
    if (!testsupport::testSoundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    const testsupport::NullSink sink(QStringLiteral("meter_bus_a"), 2);
    QVERIFY2(sink.loaded(), "pactl could not load a null sink");
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    const QString id = QStringLiteral("input:7");
    w.soundDesk()->setChannelGain(id, 0, false);
    w.soundDesk()->setChannelGain(busId(0), 0, false);
    w.audio()->setRoute(id, 2); // Bus A alone
    w.soundDesk()->setBusDevice(0, sink.name());
    QTRY_VERIFY(w.audio()->busPlaying(0));
    AudioConsole *console = w.soundDesk()->console();
    console->resize(1200, 700);
    console->show();
    const LevelMeter *meter = console->strip(busId(0))->meter;
    QVERIFY(meter);

    ToneFeed feed(w.audio(), id);
    const QString heard = dir.filePath(QStringLiteral("bus.wav"));
    QProcess record;
    const auto waitFeeding = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            feed.keepUp();
            QTest::qWait(10);
        }
    };
    waitFeeding(500);
    record.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("pulse"), QStringLiteral("-sample_rate"), QStringLiteral("48000"),
                  QStringLiteral("-channels"), QStringLiteral("2"), QStringLiteral("-i"),
                  sink.name() + QStringLiteral(".monitor"), QStringLiteral("-t"), QStringLiteral("2.5"), heard});
    QVERIFY(record.waitForStarted());
    waitFeeding(2000);
    // The window's own meter ticks have run meanwhile.
    const int segments = meterSegmentCount(meter->height());
    const int lit = meter->litSegments(0);
    waitFeeding(1200);
    // On a fast machine the 2.5 s recording may have ended during the feeding.
    QVERIFY(record.state() == QProcess::NotRunning || record.waitForFinished(20000));
    QCOMPARE(record.exitCode(), 0);

    const testsupport::SoundLevels l = testsupport::measureSound(heard, 0.5, 2.0);
    qInfo("Bus A: %d of %d segments lit; monitor peak %.2f dBFS, RMS %.2f dBFS, %.2f LUFS", lit, segments, l.peak,
          l.rms, l.loudness);
    QVERIFY(segments >= 20);
    QCOMPARE(lit, int(std::lround(segments * 0.667)));
    QCOMPARE(meter->litSegments(1), lit);
    QVERIFY2(std::abs(l.peak + 20.0) <= 0.5, qPrintable(QString::number(l.peak)));
    QVERIFY2(std::abs(l.rms + 23.01) <= 0.5, qPrintable(QString::number(l.rms)));
    QVERIFY2(std::abs(l.loudness + 20.0) <= 0.5, qPrintable(QString::number(l.loudness)));
}

QTEST_MAIN(TestMainWindowBusMeter)
#include "tst_mainwindowbusmeter.moc"
