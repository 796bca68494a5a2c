#include "platform/processsound.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourcesound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray toneData(float amplitude)
{
    QByteArray data(48000 * 2 * 2 * int(sizeof(float)), Qt::Uninitialized);
    auto *s = reinterpret_cast<float *>(data.data());
    for (int i = 0; i < 96000; ++i)
        s[2 * i] = s[2 * i + 1] = amplitude * float(std::sin(2 * M_PI * 1000 * i / 48000.0));
    return data;
}

// Two seconds of a 1 kHz tone played through Qt Multimedia in this process,
// as the studio's own bus and headphone outputs play.
class StudioOutputTone
{
public:
    explicit StudioOutputTone(float amplitude)
    {
        QAudioFormat f;
        f.setSampleRate(48000);
        f.setChannelCount(2);
        f.setSampleFormat(QAudioFormat::Float);
        m_buffer.setData(toneData(amplitude));
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), f);
        m_sink->start(&m_buffer);
    }
    ~StudioOutputTone() { m_sink->stop(); }

private:
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};

// The same tone played by a helper process of this one, as a web page's
// sound is.
class PageTone
{
public:
    explicit PageTone(float amplitude)
    {
        m_player.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
                                                 QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                                                 QStringLiteral("--channels=2")});
        if (m_player.waitForStarted(5000)) {
            m_player.write(toneData(amplitude));
            m_player.closeWriteChannel();
        }
    }
    ~PageTone()
    {
        m_player.kill();
        m_player.waitForFinished(5000);
    }
    bool started() const { return m_player.state() != QProcess::NotRunning; }
    bool finished() const { return m_player.state() == QProcess::NotRunning; }

private:
    QProcess m_player;
};

struct Heard
{
    QMutex lock;
    qint64 frames = 0;
    double peak = 0;
    void add(const float *s, int n)
    {
        QMutexLocker g(&lock);
        frames += n;
        for (int i = 0; i < n * 2; ++i)
            peak = qMax(peak, double(std::fabs(s[i])));
    }
    double peakNow()
    {
        QMutexLocker g(&lock);
        return peak;
    }
};

class PageSoundSink : public SourceSound
{
public:
    void feed(const QString &id, const float *s, int frames) override
    {
        if (id == QLatin1String("pagesound"))
            heard.add(s, frames);
    }
    void remove(const QString &id) override
    {
        QMutexLocker g(&heard.lock);
        removed.append(id);
    }
    Heard heard;
    QStringList removed;
};

} // namespace

// The sound this process plays, recorded as web pages' sound is.
class TestPageSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("JORV_TEST_PULSE"))
            QSKIP("JORV_TEST_PULSE is not set: no sound server (run through scripts/test)");
        if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty())
            QSKIP("pacat is not installed: no helper process can play a page's sound");
    }

    void recordsOwnPlayback()
    {
        Heard heard;
        std::atomic<bool> stopped {false};
        std::atomic<int> late {0};
        platform::ProcessSoundCapture capture([&](const float *s, int n) {
            if (stopped)
                ++late;
            heard.add(s, n);
        });
        QString error;
        QVERIFY2(capture.start(&error), qPrintable(error));
        QVERIFY(capture.isRunning());
        PageTone tone(0.5f);
        QVERIFY(tone.started());
        QTRY_VERIFY_WITH_TIMEOUT(capture.recordedStreams() >= 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(heard.peakNow() > 0.3, 5000);
        capture.stop();
        stopped = true;
        QTest::qWait(200);
        QCOMPARE(late.load(), 0);
        QVERIFY(!capture.isRunning());
    }

    // The studio's own outputs play from this process too, but hearing them
    // as page sound would loop the programme back into itself.
    void leavesStudioOutputsOut()
    {
        Heard heard;
        platform::ProcessSoundCapture capture([&](const float *s, int n) { heard.add(s, n); });
        QString error;
        QVERIFY2(capture.start(&error), qPrintable(error));
        StudioOutputTone studio(0.8f);
        PageTone page(0.2f);
        QVERIFY(page.started());
        QTRY_VERIFY_WITH_TIMEOUT(heard.peakNow() > 0.15, 5000);
        QTest::qWait(500);
        QCOMPARE(capture.recordedStreams(), 1);
        QVERIFY2(heard.peakNow() < 0.3, qPrintable(QString::number(heard.peakNow())));
    }

    // Two pages heard at once are mixed into one stream at the pace of real
    // time, not handed out one after the other.
    void mixesStreamsPlayingTogether()
    {
        Heard heard;
        platform::ProcessSoundCapture capture([&](const float *s, int n) { heard.add(s, n); });
        QString error;
        QVERIFY2(capture.start(&error), qPrintable(error));
        {
            PageTone first(0.2f), second(0.2f);
            QVERIFY(first.started() && second.started());
            QTRY_COMPARE_WITH_TIMEOUT(capture.recordedStreams(), 2, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(first.finished() && second.finished(), 10000);
        }
        QTest::qWait(300);
        QMutexLocker g(&heard.lock);
        // Each tone is two seconds long: 96000 frames, plus the start of one
        // player after the other.
        QVERIFY2(heard.frames > 96000 / 2 && heard.frames < 96000 * 5 / 4, qPrintable(QString::number(heard.frames)));
    }

    void hubFeedsPageSound()
    {
        PageSoundSink sink;
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sink);
        QSignalSpy notices(&hub, &CaptureHub::inputNotice);
        hub.setPageSoundSources({QStringLiteral("browser:https://a.example/"), QStringLiteral("camera:x")});
        QCOMPARE(notices.count(), 0);
        PageTone tone(0.5f);
        QVERIFY(tone.started());
        QTRY_VERIFY_WITH_TIMEOUT(sink.heard.peakNow() > 0.3, 5000);
        hub.setPageSoundSources({QStringLiteral("camera:x")}); // no page among them any more
        QVERIFY(sink.removed.contains(QStringLiteral("pagesound")));
    }
};

// Qt Multimedia 6.4's sound-server engine can abort in its own exit-time
// teardown (a released operation taken again) after the last test has run;
// the verdict is in by then, so the process ends without exit handlers.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestPageSound test;
    const int result = QTest::qExec(&test, argc, argv);
    std::fflush(nullptr);
    std::_Exit(result);
}
#include "tst_pagesound.moc"
