/*
 * Runs AudioCapture against live devices: a tone fed to the monitor must come back through the
 * microphone, a bus must move frames on a sink, and a numbered input must appear as a channel and
 * leave again. Every test builds its own AudioCapture, so streams and gains do not carry over. A
 * failed start shows in the return value and in the error text, which the last test compares word
 * for word.
 */
#include "studio/audio/audiocapture.h"

#include <QTest>

#include <cmath>
#include <vector>

// Against the real sound server the test command starts: a null sink "v", an
// input "mic" that hears v's monitor and a silent input "silence".
class TestAudioDevices : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (qgetenv("JORV_TEST_PULSE") != "1")
            QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    }

    void monitorPlaysAndMicrophoneHears()
    {
        AudioCapture a;
        QString error;
        QVERIFY2(a.startMonitor("v", &error), qPrintable(error));
        QVERIFY(a.monitorRunning.load());
        QVERIFY2(a.startMicrophone("mic", &error), qPrintable(error));
        QVERIFY(a.microphoneRunning.load());
        a.setGain("video:tone", 0, false);
        a.setGain("microphone", -100, false); // no feedback loop through the monitor
        std::vector<float> tone(960 * 2);
        double phase = 0;
        bool heard = false;
        // The tone has to travel out through v and back in by mic, so up to 300 rounds of at least
        // 20 ms are allowed, about 6 seconds.
        for (int round = 0; round < 300 && !heard; ++round) {
            // A block of 960 frames is 20 ms at 48 kHz, or 20 cycles of 1 kHz; phase runs on
            // across rounds so the blocks join smoothly.
            for (int i = 0; i < 960; ++i, phase += 2 * M_PI * 1000 / 48000)
                tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = float(0.5 * std::sin(phase));
            a.feedSource("video:tone", tone.data(), 960, 2, 48000);
            QTest::qWait(20);
            if (a.takeChannelMeter("microphone").first > 0.05f)
                heard = true;
        }
        QVERIFY(a.monitorPlayed.load() > 0);
        QVERIFY2(heard, "the microphone did not hear the monitor");
        a.stopMicrophone();
        a.stopMonitor();
        QVERIFY(!a.monitorRunning.load());
        QVERIFY(!a.channelIds().contains("microphone"));
    }

    void busPlaysOnTheSink()
    {
        AudioCapture a;
        QString error;
        QVERIFY2(a.startBus(1, "v", &error), qPrintable(error));
        QVERIFY(a.busPlaying(1));
        QTRY_VERIFY_WITH_TIMEOUT(a.busFrames(1) > 4800, 5000);
        a.stopBus(1);
        QVERIFY(!a.busPlaying(1));
    }

    void inputs()
    {
        AudioCapture a;
        QString error;
        const auto channels = a.startInput(2, "silence", false, &error);
        QCOMPARE(channels.size(), 1);
        QCOMPARE(channels.first().first, QString("input:2"));
        QCOMPARE(channels.first().second, 0);
        QTRY_VERIFY_WITH_TIMEOUT(a.channelIds().contains("input:2"), 5000);
        QVERIFY(!a.inputFailed(2));
        // Input 7 was never started and counts as failed, the same answer a stopped input gives
        // below.
        QVERIFY(a.inputFailed(7));
        a.stopInput(2);
        QVERIFY(a.inputFailed(2));
        QVERIFY(!a.channelIds().contains("input:2"));
        a.stopInput(99);
    }

    void missingDevicesGiveTheirMessages()
    {
        AudioCapture a;
        QString error;
        QVERIFY(a.startInput(1, "no-such-input", false, &error).isEmpty());
        QCOMPARE(error, QString("The audio input is not connected."));
        QVERIFY(!a.startSurroundMonitor("v", &error));
        QCOMPARE(error, QString("Choose 5.1 or 7.1 first."));
        // The sink v was named above, yet the missing layout was reported; with six channels
        // chosen the device name decides.
        a.setSurroundLayout(6);
        QVERIFY(!a.startSurroundMonitor("no-such-card", &error));
        QCOMPARE(error, QString("The sound card is not connected."));
    }
};

QTEST_GUILESS_MAIN(TestAudioDevices)
#include "tst_audiodevices.moc"
