// The sound signal page: its input frames and channel order, its stored
// choices, the faults table, the report, the judgement of a measurement and
// its off-target alert.
#include "studio/audio/audiocapture.h"
#include "studio/diagnostics/audiosignalspage.h"
#include "studio/diagnostics/loudnesstarget.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

std::vector<float> tone(int channels, double seconds, double amplitude)
{
    std::vector<float> out(size_t(seconds * 48000) * size_t(channels));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 997.0 * double(i / size_t(channels)) / 48000.0));
    return out;
}

void writeSettings(const QString &folder, const QByteArray &json)
{
    QFile f(folder + QStringLiteral("/signal-monitor.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
}

} // namespace

class TestAudioSignalsPage : public QObject
{
    Q_OBJECT
private slots:
    void sixteenBitHalfScale();
    void splitFramesKeepTheirChannels();
    void channelOrder_data();
    void channelOrder();
    void storedChoices_data();
    void storedChoices();
    void faultsNewestFirst();
    void pauseHoldsTheMeasurement();
    void reportAfterAReset();
    void verdicts_data();
    void verdicts();
    void offTargetAlertOnceAMinute_data();
    void offTargetAlertOnceAMinute();
    void lateTickKeepsTheMixOnTheClock();
    void realSoundInput();
};

void TestAudioSignalsPage::sixteenBitHalfScale()
{
    QByteArray bytes;
    const qint16 samples[] = {16384, -32768, 0, 16384};
    bytes.append(reinterpret_cast<const char *>(samples), sizeof samples);
    std::vector<float> out;
    QCOMPARE(decodeInputFrames(&bytes, false, 2, &out), 2);
    QCOMPARE(out, (std::vector<float>{0.5F, -1.0F, 0.0F, 0.5F}));
    QVERIFY(bytes.isEmpty());
}

// A read that ends inside a frame carries the rest over: no channel shifts.
void TestAudioSignalsPage::splitFramesKeepTheirChannels()
{
    std::vector<float> frames;
    for (int i = 0; i < 100; ++i) {
        frames.push_back(0.25F); // left
        frames.push_back(-0.75F); // right
    }
    const QByteArray all(reinterpret_cast<const char *>(frames.data()), qsizetype(frames.size() * sizeof(float)));
    QByteArray pending;
    std::vector<float> out, got;
    for (qsizetype at = 0; at < all.size(); at += 13) { // 13 bytes: never whole frames
        pending += all.mid(at, 13);
        decodeInputFrames(&pending, true, 2, &out);
        got.insert(got.end(), out.begin(), out.end());
    }
    QCOMPARE(got, frames);
}

void TestAudioSignalsPage::channelOrder_data()
{
    QTest::addColumn<std::vector<int>>("order");
    QTest::addColumn<std::vector<float>>("speakers");
    QTest::newRow("empty: speaker j reads channel j") << std::vector<int>{} << std::vector<float>{1, 2, 0, 0, 0, 0};
    QTest::newRow("swapped") << std::vector<int>{1, 0} << std::vector<float>{2, 1, 0, 0, 0, 0};
    QTest::newRow("beyond the input reads silence") << std::vector<int>{0, 5, 1} << std::vector<float>{1, 0, 2, 0, 0, 0};
    QTest::newRow("negative reads silence") << std::vector<int>{-1, -7} << std::vector<float>{0, 0, 0, 0, 0, 0};
}

void TestAudioSignalsPage::channelOrder()
{
    QFETCH(std::vector<int>, order);
    QFETCH(std::vector<float>, speakers);
    const float in[] = {1, 2}; // one frame of a two-channel input
    std::vector<float> out;
    mapInputChannels(in, 1, 2, order, 6, &out); // measured as 5.1
    QCOMPARE(out, speakers);
}

void TestAudioSignalsPage::storedChoices_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("standard");
    QTest::addColumn<std::vector<int>>("order");
    QTest::newRow("clamped") << QByteArray(R"({"layout": 9, "standard": -2, "order": [1, "x", 0]})") << 3 << 0
                             << std::vector<int>{1, 0, 0};
    QTest::newRow("not JSON") << QByteArray("nonsense") << 0 << 0 << std::vector<int>{};
    QTest::newRow("a device that is gone") << QByteArray(R"({"source": "no-such-device", "standard": 3})") << 0 << 3
                                           << std::vector<int>{};
}

void TestAudioSignalsPage::storedChoices()
{
    QFETCH(QByteArray, json);
    QFETCH(int, layout);
    QFETCH(int, standard);
    QFETCH(std::vector<int>, order);
    QTemporaryDir dir;
    writeSettings(dir.path(), json);
    AudioSignalsPage page(dir.path());
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("speakerLayout"))->currentIndex(), layout);
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("loudnessStandard"))->currentIndex(), standard);
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("soundSource"))->currentIndex(), 0); // the broadcast mix
    QCOMPARE(page.channelOrder(), order);
    QCOMPARE(page.meter().layout().name, QStringLiteral("Stereo")); // the mix is measured as stereo
    const QJsonObject saved = SignalMonitor::loadSettings(dir.path());
    QCOMPARE(saved.value(QStringLiteral("source")).toString(), QString());
    QCOMPARE(saved.value(QStringLiteral("layout")).toInt(), layout);
    QCOMPARE(saved.value(QStringLiteral("standard")).toInt(), standard);
}

void TestAudioSignalsPage::faultsNewestFirst()
{
    QCOMPARE(soundFaultTime(3723004), QStringLiteral("01:02:03"));
    QCOMPARE(soundFaultTime(360000000), QStringLiteral("100:00:00"));
    AudioSignalsPage page({});
    std::vector<float> loud(2 * 24000, 0.0F);
    for (int i = 0; i < 310; ++i) { // a clipped stretch every 600 ms
        for (int s = 0; s < 6; ++s)
            loud[size_t(s)] = 1.0F;
        page.feed(loud.data(), 24000);
        page.feed(tone(2, 0.1, 0.1).data(), 4800);
    }
    page.tick();
    auto *table = page.findChild<QTableWidget *>(QStringLiteral("soundFaults"));
    QCOMPARE(table->rowCount(), AudioSignalsPage::kMaxFaultRows);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("● Clipping"));
    QVERIFY(table->item(0, 0)->text() > table->item(1, 0)->text());
    const QStringList report = page.writeSoundReport().split(QLatin1Char('\n'));
    const int faults = int(report.indexOf(QStringLiteral("Faults:")));
    QCOMPARE(report.size() - faults - 2, AudioSignalsPage::kMaxFaultRows); // and a last line feed
    QCOMPARE(report[faults + 1], table->item(table->rowCount() - 1, 0)->text() + QStringLiteral("  ● Clipping  L"));
}

void TestAudioSignalsPage::pauseHoldsTheMeasurement()
{
    AudioSignalsPage page({});
    const std::vector<float> t = tone(2, 1.0, 0.1);
    page.feed(t.data(), 48000);
    page.setMeasuring(false);
    QVERIFY(!page.measuring());
    page.tick();
    QCOMPARE(page.meter().samples(), qint64(48000));
    page.setMeasuring(true);
    page.startAgain();
    QCOMPARE(page.meter().samples(), qint64(0));
}

void TestAudioSignalsPage::reportAfterAReset()
{
    AudioSignalsPage page({});
    const std::vector<float> t = tone(2, 2.0, 0.5);
    page.feed(t.data(), 96000);
    page.startAgain();
    const QStringList lines = page.writeSoundReport().split(QLatin1Char('\n'));
    QCOMPARE(lines[0], QStringLiteral("JORV Tremola - Sound report"));
    QCOMPARE(lines[2], QStringLiteral("Source: On air (the broadcast mix) (Stereo)"));
    QCOMPARE(lines[3], QStringLiteral("Standard: EBU R128 (−23 LUFS)"));
    QCOMPARE(lines[4], QStringLiteral("Measured: 0 s"));
    QCOMPARE(lines[6], QStringLiteral("Integrated, LUFS: —"));
    QCOMPARE(lines[7], QStringLiteral("Loudness range, LU: 0.0"));
    QCOMPARE(lines[10], QStringLiteral("True peak max, dBTP: —"));
    QCOMPARE(lines[12], QStringLiteral("Lowest phase correlation: 1.00"));
    QCOMPARE(lines[13], QStringLiteral("DC offset: -140 dBFS"));
    QCOMPARE(lines[15], QStringLiteral("● Sound quality: good"));
    QVERIFY(lines[16].startsWith(QStringLiteral("● Loudness: measuring (0 s so far)")));
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("Faults:"));
}

void TestAudioSignalsPage::verdicts_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("standard");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("worst");
    // 997 Hz at 0.1 in stereo is -20 LUFS; at 0.0708 -23 LUFS.
    QTest::newRow("nine seconds in") << 0.0708 << 9.0 << 0 << "Loudness: measuring (9 s so far)" << 0;
    QTest::newRow("on target") << 0.0708 << 12.0 << 0 << "Loudness -23.0 LUFS, +0.0 LU from the target -23" << 0;
    QTest::newRow("two above is a check") << 0.09 << 12.0 << 0 << "Loudness -20.9 LUFS, +2.1 LU from the target -23"
                                          << 1;
    QTest::newRow("far below is a fault") << 0.03 << 12.0 << 0 << "Loudness -30.5 LUFS, -7.5 LU from the target -23"
                                          << 2;
    QTest::newRow("streaming") << 0.1 << 12.0 << 3 << "Loudness -20.0 LUFS, -6.0 LU from the target -14" << 2;
}

void TestAudioSignalsPage::verdicts()
{
    QFETCH(double, amplitude);
    QFETCH(double, seconds);
    QFETCH(int, standard);
    QFETCH(QString, first);
    QFETCH(int, worst);
    SoundSignalMeter m;
    m.setLayout(speakerLayoutChannels()[0]);
    const std::vector<float> t = tone(2, seconds, amplitude);
    m.feed(t.data(), int(t.size() / 2));
    const SoundStatus s = judgeSound(m, loudnessTargetAt(standard));
    QVERIFY2(s.lines[0].endsWith(QLatin1Char(' ') + first), qPrintable(s.lines[0]));
    QCOMPARE(s.worst, worst);
    QCOMPARE(s.lines.size(), 9);
    QVERIFY(s.lines[2].endsWith(QStringLiteral("No clipping")));
    QCOMPARE(loudnessTargetAt(7).name, QString());
    QCOMPARE(levelText(-98, 1), QStringLiteral("—"));
    QCOMPARE(shortNumber(-23), QStringLiteral("-23"));
}

void TestAudioSignalsPage::offTargetAlertOnceAMinute_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<int>("refresh"); // 0: the judgement alone, 1: the refresh hidden, 2: shown
    QTest::addColumn<QList<qint64>>("alertsAt");
    QTest::newRow("the broadcast mix") << true << 0 << QList<qint64>{61000, 122000};
    QTest::newRow("the refresh of the shown page") << true << 2 << QList<qint64>{61000, 122000};
    QTest::newRow("the refresh of the hidden page") << true << 1 << QList<qint64>{};
    QTest::newRow("no engine, no broadcast mix") << false << 0 << QList<qint64>{};
}

// A broadcast at -30 LUFS against EBU R128's -23: the alert waits for more
// than a minute of measurement, then comes at most once a minute.
void TestAudioSignalsPage::offTargetAlertOnceAMinute()
{
    QFETCH(bool, engine);
    QFETCH(int, refresh);
    QFETCH(QList<qint64>, alertsAt);
    AudioCapture audio;
    QTemporaryDir dir;
    AudioSignalsPage page(dir.path());
    QList<qint64> raised;
    QStringList texts;
    page.alertHook = [&](int code, const QString &text) {
        if (code == 0) {
            raised << page.meter().samples() * 1000 / SoundSignalMeter::kRate;
            texts << text;
        }
    };
    if (engine)
        page.setAudioCapture(&audio); // the mix is chosen: the page holds a reader of the engine's mix
    if (refresh == 2)
        page.show();
    // The engine's outputs are idle, so the mix it reads is dropped and only these seconds count.
    const std::vector<float> second = tone(2, 1.0, 0.1 * std::pow(10.0, -0.5));
    for (int s = 0; s < 130; ++s) {
        page.feed(second.data(), 48000);
        if (refresh == 0)
            page.updateLoudness();
        else
            page.tick();
    }
    QCOMPARE(raised, alertsAt);
    for (const QString &text : texts)
        QCOMPARE(text, QStringLiteral("The broadcast is at -30.0 LUFS; the target is -23."));
    // Starting again starts the minute again.
    if (!alertsAt.isEmpty()) {
        page.startAgain();
        raised.clear();
        for (int s = 0; s < 61; ++s) {
            page.feed(second.data(), 48000);
            page.updateLoudness();
        }
        QCOMPARE(raised, QList<qint64>{61000});
    }
}

// The page held up longer than the engine keeps (a busy machine, a modal
// dialog) reads on from where the engine's clock has come to, not from its own
// reckoning: it never draws the programme ahead of the clock, where sources
// have handed nothing over yet.
void TestAudioSignalsPage::lateTickKeepsTheMixOnTheClock()
{
    QElapsedTimer elapsed;
    elapsed.start(); // before the engine's clock, so never behind it
    AudioCapture audio;
    QTemporaryDir dir;
    AudioSignalsPage page(dir.path());
    page.setAudioCapture(&audio);
    page.tick();
    QTest::qSleep(AudioCapture::kHistoryFrames * 1000 / AudioCapture::kRate + 300);
    for (int i = 0; i < 4; ++i) {
        page.tick();
        const qint64 mixed = audio.mixPosition();
        const qint64 clock = elapsed.nsecsElapsed() * AudioCapture::kRate / 1000000000LL;
        QVERIFY2(mixed <= clock, qPrintable(QStringLiteral("tick %1: mixed to %2, the clock at %3 at most")
                                                .arg(i)
                                                .arg(mixed)
                                                .arg(clock)));
    }
}

// The test command's sound server: a tone played into a null sink of our own
// (other tests play into the shared one) comes back through the input that
// hears it, at 48 kHz.
void TestAudioSignalsPage::realSoundInput()
{
    const QString pactl = testsupport::findProgram(QStringLiteral("pactl"));
    if (!qEnvironmentVariableIsSet("JORV_TEST_PULSE") || pactl.isEmpty()
        || testsupport::findProgram(QStringLiteral("pacat")).isEmpty())
        QSKIP("needs the test command's sound server");
    const QString sink = QStringLiteral("meter%1").arg(QCoreApplication::applicationPid());
    const QString input = sink + QStringLiteral("in");
    const auto load = [&pactl](const QStringList &args) {
        QProcess p;
        p.start(pactl, QStringList{QStringLiteral("load-module")} + args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString sinkModule = load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sink});
    const QString sourceModule = load({QStringLiteral("module-remap-source"), QStringLiteral("master=") + sink
                                       + QStringLiteral(".monitor"), QStringLiteral("source_name=") + input});
    const auto unload = qScopeGuard([&] {
        for (const QString &m : {sourceModule, sinkModule})
            QProcess::execute(pactl, {QStringLiteral("unload-module"), m});
    });
    const auto listed = [&input] {
        for (const QAudioDevice &d : QMediaDevices::audioInputs())
            if (QString::fromUtf8(d.id()) == input)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listed(), testsupport::boundUnderLoad(20000));

    QTemporaryDir dir;
    AudioSignalsPage page(dir.path());
    auto *source = page.findChild<QComboBox *>(QStringLiteral("soundSource"));
    const int index = source->findData(input);
    QVERIFY(index > 0);
    source->setCurrentIndex(index);
    QVERIFY(page.findChild<QComboBox *>(QStringLiteral("speakerLayout"))->isEnabled());
    QCOMPARE(SignalMonitor::loadSettings(dir.path()).value(QStringLiteral("source")).toString(), input);

    const std::vector<float> t = tone(2, 6.0, 0.1);
    const QString raw = dir.filePath(QStringLiteral("tone.f32"));
    QFile f(raw);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(t.data()), qint64(t.size() * sizeof(float)));
    f.close();
    QProcess play;
    play.start(testsupport::findProgram(QStringLiteral("pacat")),
               {QStringLiteral("--playback"), QStringLiteral("--device=") + sink, QStringLiteral("--format=float32le"),
                QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"), QStringLiteral("--raw"), raw});
    QVERIFY(play.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(page.meter().samples() > 4 * 48000, 20000);
    play.waitForFinished(15000);
    // The tone reads -20 LUFS once it fills the 3 s window.
    QVERIFY2(std::abs(page.meter().momentaryMax() + 20.0) < 0.5,
             qPrintable(QStringLiteral("momentary max %1").arg(page.meter().momentaryMax())));
}

QTEST_MAIN(TestAudioSignalsPage)
#include "tst_audiosignalspage.moc"
