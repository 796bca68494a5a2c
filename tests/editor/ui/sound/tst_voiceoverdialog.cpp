/*
 * Takes the voice-over dialog through its countdown, real recordings and the ways a take can end,
 * counting its signals with QSignalSpy. toggleRecording both starts and stops, and a saved take
 * arrives through recorded with its path as the first argument. The countdown is moved on by
 * calling tick directly, so those tests need no waiting. The recording tests run in real time on a
 * tone sent by paplay and are skipped without the test sound server. Tests that open the dialog
 * give it a folder inside a temporary directory of their own.
 */
#include "editor/ui/sound/voiceoverdialog.h"
#include "editor/ui/widgets/timecode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/soundcheck.h"

#include <QAudioDevice>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace editor;

namespace {

QLabel *timeLabel(QDialog &d)
{
    return d.findChild<QLabel *>(QStringLiteral("voiceOverTime"));
}

QLabel *statusLabel(QDialog &d)
{
    return d.findChild<QLabel *>(QStringLiteral("status"));
}

QPushButton *recordButton(QDialog &d)
{
    return d.findChild<QPushButton *>(QStringLiteral("primary"));
}

QCheckBox *countdownBox(QDialog &d)
{
    for (QCheckBox *box : d.findChildren<QCheckBox *>())
        if (box->text() == QLatin1String("Count down 3 seconds first"))
            return box;
    return nullptr;
}

// The sound server takes a moment to deliver the first samples of a new
// stream: waits until the level bar shows sound.
bool hearsSound(QDialog &d)
{
    QProgressBar *level = d.findChild<QProgressBar *>();
    // Waiting this way keeps the event loop running, so the dialog can go on updating its level
    // bar. After 5 seconds without sound the result is false.
    return QTest::qWaitFor([level] { return level->value() > 0; }, 5000);
}

bool hasMicrophone()
{
    // An input device alone is not enough: the tests need the test sound server, because they
    // check for a tone they play themselves.
    return testsupport::testSoundServer() && !QMediaDevices::audioInputs().isEmpty();
}

// The largest absolute 16-bit sample of a WAV file's middle part.
double middlePeak(const QByteArray &file)
{
    // Skips the 44 bytes of a plain PCM WAV header; recordsTone checks the data size against the
    // same 44. A file with nothing after the header gives no samples and a peak of 0.
    const QByteArray data = file.mid(44);
    const auto *s = reinterpret_cast<const int16_t *>(data.constData());
    const qsizetype n = data.size() / 2;
    int peak = 0;
    // Only the middle third counts, which leaves out the ends of the take, where the tone may be
    // starting or cut off. Both channels are read as one run of samples.
    for (qsizetype i = n / 3; i < 2 * n / 3; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    // A sample of -32768 gives exactly 1.0, and 16384 gives 0.5.
    return peak / 32768.0;
}

} // namespace

class TstVoiceOverDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        QTemporaryDir dir;
        VoiceOverDialog d(dir.filePath("Voice-overs"), 0, nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Record a voice-over"));
        QCOMPARE(timeLabel(d)->text(), QStringLiteral("00:00:00:00"));
        QCOMPARE(recordButton(d)->text(), QStringLiteral("Record"));
        QVERIFY(countdownBox(d)->isChecked());
        // Which state is right depends on the machine running the test, so each run checks one of
        // the two branches.
        if (QMediaDevices::audioInputs().isEmpty()) {
            QVERIFY(!recordButton(d)->isEnabled());
            QCOMPARE(statusLabel(d)->text(),
                     QStringLiteral("No microphone was found. Connect one and open this window again."));
        } else {
            QCOMPARE(statusLabel(d)->text(),
                     QStringLiteral("The recording starts at the playhead and goes on a free audio track."));
        }
    }

    void stopTakeEndsTheCountdown()
    {
        QTemporaryDir dir;
        VoiceOverDialog d(dir.filePath("Voice-overs"), 25, nullptr);
        QSignalSpy started(&d, &VoiceOverDialog::recordingStarted);
        d.stopTake(); // nothing runs: nothing happens
        QCOMPARE(recordButton(d)->text(), QStringLiteral("Record"));
        // The countdown box is ticked from the start, so this begins a countdown and not a
        // capture. The button already reads "Stop" at this point.
        d.toggleRecording();
        QCOMPARE(recordButton(d)->text(), QStringLiteral("Stop"));
        d.stopTake();
        QCOMPARE(recordButton(d)->text(), QStringLiteral("Record"));
        QCOMPARE(timeLabel(d)->text(), QStringLiteral("00:00:00:00"));
        for (int tick = 0; tick < 40; ++tick)
            d.tick();
        QCOMPARE(started.count(), 0);
    }

    void countdown()
    {
        QTemporaryDir dir;
        VoiceOverDialog d(dir.filePath("Voice-overs"), 25, nullptr);
        QSignalSpy started(&d, &VoiceOverDialog::recordingStarted);
        QSignalSpy stopped(&d, &VoiceOverDialog::recordingStopped);
        d.toggleRecording();
        QCOMPARE(recordButton(d)->text(), QStringLiteral("Stop"));
        QCOMPARE(timeLabel(d)->text(), QStringLiteral("3"));
        QStringList shown;
        // Each number lasts ten ticks: "3" up to tick 9, "2" from tick 10 and "1" from tick 20.
        // The loop ends one tick short of the thirtieth, and the event loop does not run in
        // between, so no timer event can add a tick.
        for (int tick = 1; tick <= 29; ++tick) {
            d.tick();
            // Keeps only changes of the label, so 29 ticks shrink to three entries and a number
            // out of order would show. The empty test must come first, because last needs an
            // entry.
            if (shown.isEmpty() || shown.last() != timeLabel(d)->text())
                shown << timeLabel(d)->text();
            if (tick == 9)
                QCOMPARE(timeLabel(d)->text(), QStringLiteral("3"));
            if (tick == 10)
                QCOMPARE(timeLabel(d)->text(), QStringLiteral("2"));
            if (tick == 20)
                QCOMPARE(timeLabel(d)->text(), QStringLiteral("1"));
        }
        QCOMPARE(shown, QStringList({"3", "2", "1"}));
        QCOMPARE(started.count(), 0);
        d.tick(); // the thirtieth: "0" and capture starts
        // The microphone is opened only when the countdown ends, so a failure shows up here and
        // not at the first click. The label then stays at "0" while the button goes back to
        // "Record".
        if (hasMicrophone()) {
            QCOMPARE(started.count(), 1);
            d.toggleRecording();
            QCOMPARE(stopped.count(), 1);
        } else {
            QCOMPARE(started.count(), 0);
            QCOMPARE(timeLabel(d)->text(), QStringLiteral("0"));
            QCOMPARE(statusLabel(d)->text(), QStringLiteral("The microphone could not be opened."));
            QCOMPARE(recordButton(d)->text(), QStringLiteral("Record"));
        }
    }

    void stopDuringCountdown()
    {
        QTemporaryDir dir;
        VoiceOverDialog d(dir.filePath("Voice-overs"), 25, nullptr);
        QSignalSpy started(&d, &VoiceOverDialog::recordingStarted);
        QSignalSpy stopped(&d, &VoiceOverDialog::recordingStopped);
        d.toggleRecording();
        // Twelve ticks bring the countdown to "2", well before capture would start.
        for (int i = 0; i < 12; ++i)
            d.tick();
        d.toggleRecording();
        QCOMPARE(timeLabel(d)->text(), QStringLiteral("00:00:00:00"));
        QCOMPARE(recordButton(d)->text(), QStringLiteral("Record"));
        // More ticks than a whole countdown takes, so one that was still running would reach its
        // end here.
        for (int i = 0; i < 40; ++i)
            d.tick();
        QCOMPARE(started.count(), 0);
        QCOMPARE(stopped.count(), 0);
        // A cancelled countdown must not leave even an empty folder behind.
        QVERIFY(!QDir(dir.filePath("Voice-overs")).exists());
    }

    void recordsTone()
    {
        // A tone played into the private sink is heard on "mic" and saved.
        if (!hasMicrophone())
            QSKIP("the test command's sound server is not running");
        QTemporaryDir dir;
        const QString tone = dir.filePath("tone.wav");
        // The 4 second tone has to cover both the wait for the first sound and the 2 second take.
        QVERIFY(testsupport::makeToneWav(tone, 1000, 4.0, 0.5));
        QProcess play;
        play.start(QStringLiteral("paplay"), {QStringLiteral("--device=v"), tone});
        QVERIFY(play.waitForStarted());
        VoiceOverDialog d(dir.filePath("Voice-overs"), 25, nullptr);
        // Without the countdown, the toggle below starts capturing at once.
        countdownBox(d)->setChecked(false);
        QSignalSpy recorded(&d, &VoiceOverDialog::recorded);
        d.toggleRecording();
        QVERIFY(hearsSound(d));
        QTest::qWait(2000);
        d.toggleRecording();
        play.waitForFinished(10000);
        QCOMPARE(recorded.count(), 1);
        const QString path = recorded.at(0).at(0).toString();
        QCOMPARE(QFileInfo(path).absolutePath(), dir.filePath("Voice-overs"));
        QVERIFY(path.endsWith(".wav"));
        // No file under the ".part" name may remain beside the finished take.
        QVERIFY(!QFile::exists(path + ".part"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const auto *h = reinterpret_cast<const uchar *>(all.constData());
        // WAV header fields: channels at byte 22, sample rate at 24, bits per sample at 34 and the
        // size of the data at 40.
        QCOMPARE(qFromLittleEndian<uint16_t>(h + 22), uint16_t(2));
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 24), 48000u);
        QCOMPARE(qFromLittleEndian<uint16_t>(h + 34), uint16_t(16));
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 40), uint32_t(all.size() - 44));
        // 48000 samples a second, 2 channels and 2 bytes a sample make 192000 bytes a second.
        const double seconds = (all.size() - 44) / 192000.0;
        // The take began before the first sound was heard, so it runs somewhat longer than the 2
        // second wait.
        QVERIFY2(seconds > 1.9 && seconds < 2.5, qPrintable(QString::number(seconds)));
        // Level in decibels relative to 0.5, the amplitude the tone was made with. Within 1 dB
        // means a peak between about 0.45 and 0.56; a silent take gives minus infinity and fails.
        const double level = 20 * std::log10(middlePeak(all) / 0.5);
        QVERIFY2(std::fabs(level) < 1.0, qPrintable(QString::number(level)));
    }

    void twoTakesNeverOverwrite()
    {
        if (!hasMicrophone())
            QSKIP("the test command's sound server is not running");
        QTemporaryDir dir;
        VoiceOverDialog d(dir.filePath("Voice-overs"), 25, nullptr);
        countdownBox(d)->setChecked(false);
        QSignalSpy recorded(&d, &VoiceOverDialog::recorded);
        QProcess play;
        QTemporaryDir sounds;
        QVERIFY(testsupport::makeToneWav(sounds.filePath("tone.wav"), 500, 10.0, 0.3));
        play.start(QStringLiteral("paplay"), {QStringLiteral("--device=v"), sounds.filePath("tone.wav")});
        // Both takes come from one dialog and follow closely, so a name that told only the second
        // could repeat.
        for (int take = 0; take < 2; ++take) {
            d.toggleRecording();
            QVERIFY(hearsSound(d));
            d.toggleRecording();
        }
        // The tone lasts longer than the test needs. The process is ended and waited for, because
        // QProcess complains when it is destroyed while still running.
        play.kill();
        play.waitForFinished();
        QCOMPARE(recorded.count(), 2);
        QVERIFY(recorded.at(0).at(0).toString() != recorded.at(1).at(0).toString());
        QCOMPARE(QDir(dir.filePath("Voice-overs")).entryList({"*.wav"}).size(), 2);
    }

    void closeKeepsTheTake()
    {
        // Closing while recording saves as Stop would, and says it stopped.
        if (!hasMicrophone())
            QSKIP("the test command's sound server is not running");
        QTemporaryDir dir;
        VoiceOverDialog d(dir.filePath("Voice-overs"), 25, nullptr);
        countdownBox(d)->setChecked(false);
        QSignalSpy stopped(&d, &VoiceOverDialog::recordingStopped);
        QSignalSpy recorded(&d, &VoiceOverDialog::recorded);
        QProcess play;
        QTemporaryDir sounds;
        QVERIFY(testsupport::makeToneWav(sounds.filePath("tone.wav"), 500, 10.0, 0.3));
        play.start(QStringLiteral("paplay"), {QStringLiteral("--device=v"), sounds.filePath("tone.wav")});
        d.toggleRecording();
        QVERIFY(hearsSound(d));
        // QDialog takes this path for Escape and for closing the window, so one call covers both.
        d.reject();
        play.kill();
        play.waitForFinished();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(recorded.count(), 1);
    }

    void elapsedTime()
    {
        // What the time label shows 61.3 s into a take at 25 fps.
        const qint64 frames = qint64(61300) * 25 / 1000;
        // The product is taken before the division, and the half frame is dropped: 1532500 / 1000
        // gives 1532. That is 61 * 25 + 7, so 1 minute, 1 second and 7 frames.
        QCOMPARE(frames, 1532);
        QCOMPARE(formatTimecode(frames, 25), QStringLiteral("00:01:01:07"));
    }
};

QTEST_MAIN(TstVoiceOverDialog)
#include "tst_voiceoverdialog.moc"
