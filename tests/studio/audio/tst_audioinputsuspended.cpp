#include "tests/support/loadbound.h"
#include "tests/support/soundcheck.h"
#include "studio/audio/audiocapture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// A silent input of its own, suspended for the life of the test.
struct SuspendedSource : testsupport::NullSource
{
    explicit SuspendedSource(const QString &name)
        : NullSource(name)
    {
        asleep = loaded() && suspend(true);
    }
    bool asleep = false;
};

} // namespace

// An input whose device never finishes opening: the caller gets its answer
// in bounded time, the caller's thread keeps serving events and the engine
// keeps mixing.
class TestAudioInputSuspended : public QObject
{
    Q_OBJECT

    // While the open is pending, fed every 50 ms: this thread's 50 ms timer
    // goes on firing (ten times) and the engine goes on mixing (half a
    // second), however slowly a loaded machine gets there.
    static void keepsServingAndMixing(AudioCapture &a, int mix, const int &ticks)
    {
        const qint64 before = a.mixPosition();
        std::vector<float> tone(960 * 2, 0.25f);
        const int startTicks = ticks;
        QElapsedTimer clock;
        clock.start();
        const int bound = testsupport::boundUnderLoad(10000);
        while ((ticks - startTicks < 10 || a.mixPosition() - before < 48000 / 2) && !clock.hasExpired(bound)) {
            a.feedSource("video:tone", tone.data(), 960, 2, 48000);
            QTest::qWait(50);
        }
        QVERIFY2(ticks - startTicks >= 10, qPrintable(QString::number(ticks - startTicks)));
        QVERIFY(a.mixPosition() - before >= 48000 / 2);
        std::vector<float> out(960 * 2);
        a.readMix(mix, out.data(), 960);
    }

private slots:
    void init()
    {
        if (!testsupport::testSoundServer())
            QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    }

    void suspendedInputDoesNotFreeze()
    {
        SuspendedSource source(QStringLiteral("jorv_sleepy"));
        QVERIFY(source.asleep);
        AudioCapture a;
        a.setGain("video:tone", 0, false);
        const int mix = a.openMix();

        int ticks = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();

        // As the window's reconnect check does: try, then try again while the
        // first open may still be pending.
        QString error;
        QElapsedTimer took;
        took.start();
        const auto first = a.startInput(4, "jorv_sleepy", false, &error);
        const qint64 firstMs = took.elapsed();
        QVERIFY(first.isEmpty());
        QCOMPARE(error, QString("The audio input could not be opened."));
        QVERIFY(a.inputFailed(4));
        QVERIFY2(firstMs < testsupport::boundUnderLoad(4000), qPrintable(QString::number(firstMs)));

        keepsServingAndMixing(a, mix, ticks);
        if (QTest::currentTestFailed())
            return;

        took.restart();
        error.clear();
        // The first open is still pending: answered at once, no second open.
        const auto second = a.startInput(4, "jorv_sleepy", false, &error);
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(500), qPrintable(QString::number(took.elapsed())));
        QVERIFY(second.isEmpty());
        QCOMPARE(error, QString("The audio input could not be opened."));
        QVERIFY(a.inputFailed(4));

        a.stopInput(4);
        a.closeMix(mix);
        // A working input still opens after a stuck one.
        error.clear();
        const auto other = a.startInput(5, "silence", false, &error);
        QVERIFY2(!other.isEmpty(), qPrintable(error));
        a.stopInput(5);
    }

    // The same for a suspended source chosen as the microphone.
    void suspendedMicrophoneDoesNotFreeze()
    {
        SuspendedSource source(QStringLiteral("jorv_sleepy_mic"));
        QVERIFY(source.asleep);
        AudioCapture a;
        a.setGain("video:tone", 0, false);
        const int mix = a.openMix();

        int ticks = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();

        QString error;
        QElapsedTimer took;
        took.start();
        QVERIFY(!a.startMicrophone("jorv_sleepy_mic", &error));
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(4000), qPrintable(QString::number(took.elapsed())));
        QCOMPARE(error, QString("The microphone could not be opened."));
        QVERIFY(!a.microphoneRunning.load());
        QVERIFY(!a.channelIds().contains("microphone"));

        keepsServingAndMixing(a, mix, ticks);
        if (QTest::currentTestFailed())
            return;

        // Still pending: answered at once, no second open.
        took.restart();
        error.clear();
        QVERIFY(!a.startMicrophone("jorv_sleepy_mic", &error));
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(500), qPrintable(QString::number(took.elapsed())));
        QCOMPARE(error, QString("The microphone could not be opened."));

        // Stopping gives the pending open up; a working microphone then opens
        // and its sound reaches the mix under its own channel.
        took.restart();
        a.stopMicrophone();
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(500), qPrintable(QString::number(took.elapsed())));
        a.closeMix(mix);
        error.clear();
        QVERIFY2(a.startMicrophone("silence", &error), qPrintable(error));
        QVERIFY(a.microphoneRunning.load());
        QTRY_VERIFY_WITH_TIMEOUT(a.channelIds().contains("microphone"), testsupport::boundUnderLoad(10000));
        a.stopMicrophone();
        QVERIFY(!a.microphoneRunning.load());
        QVERIFY(!a.channelIds().contains("microphone"));
    }

    // An open input that stops delivering sound counts as failed once the
    // clock has run more than 2500 ms past its last sound, and works again
    // when sound comes back; only the studio clock decides.
    void silenceOverTheLimitFails()
    {
        const QString name = QStringLiteral("jorv_nodding");
        const testsupport::NullSource source(name);
        QVERIFY(source.loaded());
        auto clock = std::make_shared<ManualClock>(1000000);
        AudioCapture a;
        a.setClock(clock);
        QString error;
        QVERIFY2(!a.startInput(3, name, false, &error).isEmpty(), qPrintable(error));
        // Sound arriving keeps it alive however far the clock runs.
        clock->advance(60000);
        QTRY_VERIFY_WITH_TIMEOUT(!a.inputFailed(3), testsupport::boundUnderLoad(10000));

        QVERIFY(source.suspend(true));
        QTest::qWait(500); // what was on its way has arrived
        QVERIFY(!a.inputFailed(3));
        QTest::qWait(2600); // real time alone does not count
        QVERIFY(!a.inputFailed(3));
        clock->advance(2500);
        QVERIFY(!a.inputFailed(3));
        clock->advance(1);
        QVERIFY(a.inputFailed(3));

        QVERIFY(source.suspend(false));
        QTRY_VERIFY_WITH_TIMEOUT(!a.inputFailed(3), testsupport::boundUnderLoad(10000));
        a.stopInput(3);
        QVERIFY(a.inputFailed(3));
    }
};

QTEST_GUILESS_MAIN(TestAudioInputSuspended)
#include "tst_audioinputsuspended.moc"
