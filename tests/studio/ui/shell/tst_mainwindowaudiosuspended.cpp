// The main window with sound devices whose source is suspended on the test
// sound server: opening an input or the microphone, and the reconnect check
// that retries them, keep the window answering and the sound engine mixing.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "tests/support/loadbound.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaDevices>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The test's own null source, once Qt lists it as an input.
struct NullSource : testsupport::NullSource
{
    using testsupport::NullSource::NullSource;
    bool listed() const
    {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        return std::any_of(inputs.cbegin(), inputs.cend(),
                           [this](const QAudioDevice &d) { return QString::fromUtf8(d.id()) == name(); });
    }
};

// This thread's 50 ms timer, to see that the window's thread keeps serving events.
struct Ticks
{
    int count = 0;
    QTimer timer;
    Ticks()
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start();
    }
};

} // namespace

class TestMainWindowAudioSuspended : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (!testsupport::testSoundServer())
            QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    }

    void reconnectCheckKeepsTheWindowAnswering()
    {
        const QString device = QStringLiteral("jorv_dozing");
        NullSource source(device);
        QVERIFY(source.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(source.listed(), testsupport::boundUnderLoad(20000));
        QVERIFY(source.suspend(true));

        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        MainWindow w(&db);
        Ticks ticks;

        QElapsedTimer took;
        took.start();
        w.audioInputs()->applyAudioInputs({QJsonObject{{"id", 6}, {"device", device}, {"split", false}}});
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(4000), qPrintable(QString::number(took.elapsed())));
        QVERIFY(!w.audioInputs()->openAudioInputs().contains(6));
        QVERIFY2(w.statusBar()->currentMessage().endsWith(QStringLiteral("The audio input could not be opened.")),
                 qPrintable(w.statusBar()->currentMessage()));

        // Two rounds of the reconnect check while the open is still pending;
        // the failure is not reported again.
        w.statusBar()->clearMessage();
        const qint64 mixed = w.audio()->mixPosition();
        const int before = ticks.count;
        QTest::qWait(AudioInputsArea::kInputCheckMs * 2 + 500);
        took.restart();
        w.audioInputs()->checkAudioInputs();
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(500), qPrintable(QString::number(took.elapsed())));
        const qint64 waited = AudioInputsArea::kInputCheckMs * 2 + 500;
        QVERIFY2(ticks.count - before >= waited / 50 / 2, qPrintable(QString::number(ticks.count - before)));
        QVERIFY(w.audio()->mixPosition() - mixed >= waited * AudioCapture::kRate / 1000 / 2);
        QVERIFY(!w.audioInputs()->openAudioInputs().contains(6));
        QVERIFY2(!w.statusBar()->currentMessage().contains(QStringLiteral("could not be opened")),
                 qPrintable(w.statusBar()->currentMessage()));
    }

    // An open input that goes quiet: over 2500 ms of the studio clock without
    // sound it is closed and retried within the open limit, and it comes
    // back with its "connected again" line once its source wakes.
    void quietInputIsRetriedOnTheStudioClock()
    {
        const QString device = QStringLiteral("jorv_hushed");
        NullSource source(device);
        QVERIFY(source.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(source.listed(), testsupport::boundUnderLoad(20000));

        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        auto clock = std::make_shared<ManualClock>(500000);
        StudioContext context;
        context.setClock(clock);
        MainWindow w(&db, &context);
        w.audioInputs()->applyAudioInputs({QJsonObject{{"id", 2}, {"device", device}, {"split", false}}});
        QVERIFY(w.audioInputs()->openAudioInputs().contains(2));
        clock->advance(10000);
        QTest::qWait(200);
        w.audioInputs()->checkAudioInputs(); // sound arrives: kept
        QVERIFY(w.audioInputs()->openAudioInputs().contains(2));

        QVERIFY(source.suspend(true));
        QTest::qWait(500);
        clock->advance(2500);
        w.audioInputs()->checkAudioInputs(); // not over the limit yet
        QVERIFY(w.audioInputs()->openAudioInputs().contains(2));
        clock->advance(1);
        QElapsedTimer took;
        took.start();
        w.audioInputs()->checkAudioInputs();
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(4000), qPrintable(QString::number(took.elapsed())));
        QVERIFY(!w.audioInputs()->openAudioInputs().contains(2));
        took.restart();
        w.audioInputs()->checkAudioInputs(); // the retry is still pending: answered at once
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(500), qPrintable(QString::number(took.elapsed())));

        QVERIFY(source.suspend(false));
        QTRY_VERIFY_WITH_TIMEOUT((w.audioInputs()->checkAudioInputs(), w.audioInputs()->openAudioInputs().contains(2)),
                                 10000);
        QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("Audio input connected again: ")),
                 qPrintable(w.statusBar()->currentMessage()));
    }

    // The microphone set to a suspended source, from the settings and again
    // from the mixer: bounded answers, the reason shown, nothing on the mixer.
    void suspendedMicrophoneKeepsTheWindowAnswering()
    {
        const QString device = QStringLiteral("jorv_drowsy_mic");
        NullSource source(device);
        QVERIFY(source.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(source.listed(), testsupport::boundUnderLoad(20000));
        QVERIFY(source.suspend(true));

        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        MainWindow w(&db);
        QTest::qWait(100); // the start-up's device step has run
        Ticks ticks;
        const qint64 mixed = w.audio()->mixPosition();
        BroadcastSettings settings = w.settingsArea()->settings();
        settings.micOn = true;
        settings.micDevice = device;
        QElapsedTimer took;
        took.start();
        w.restartArea()->applySettings(settings);
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(4000), qPrintable(QString::number(took.elapsed())));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Microphone: The microphone could not be opened."));

        took.restart();
        w.audioInputs()->applyMicrophone(); // still pending
        QVERIFY2(took.elapsed() < testsupport::boundUnderLoad(500), qPrintable(QString::number(took.elapsed())));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Microphone: The microphone could not be opened."));
        QVERIFY(!w.audioInputs()->microphoneOnMixer());
        const QList<SoundDeskArea::MixerChannel> mixer = w.soundDesk()->mixerChannels();
        QVERIFY(std::none_of(mixer.begin(), mixer.end(), [](const SoundDeskArea::MixerChannel &c) {
            return c.key == QLatin1String("microphone");
        }));
        // The window goes on serving its timers and the engine mixing, however
        // slowly a loaded machine gets there.
        const int before = ticks.count;
        QTRY_VERIFY2_WITH_TIMEOUT(ticks.count - before >= 10, qPrintable(QString::number(ticks.count - before)),
                                  testsupport::boundUnderLoad(10000));
        QTRY_VERIFY_WITH_TIMEOUT(w.audio()->mixPosition() - mixed >= AudioCapture::kRate,
                                 testsupport::boundUnderLoad(10000));
    }
};

QTEST_MAIN(TestMainWindowAudioSuspended)
#include "tst_mainwindowaudiosuspended.moc"
