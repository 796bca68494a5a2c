#include "platform/processsound.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourcesound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Plays two seconds of a 1 kHz tone through the default output of this process.
class Tone
{
public:
    Tone()
    {
        QAudioFormat f;
        f.setSampleRate(48000);
        f.setChannelCount(2);
        f.setSampleFormat(QAudioFormat::Float);
        QByteArray data(48000 * 2 * 2 * int(sizeof(float)), Qt::Uninitialized);
        auto *s = reinterpret_cast<float *>(data.data());
        for (int i = 0; i < 96000; ++i)
            s[2 * i] = s[2 * i + 1] = 0.5f * float(std::sin(2 * M_PI * 1000 * i / 48000.0));
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), f);
        m_sink->start(&m_buffer);
    }
    ~Tone() { m_sink->stop(); }

private:
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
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
        Tone tone;
        QTRY_VERIFY_WITH_TIMEOUT(capture.recordedStreams() >= 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(heard.peakNow() > 0.3, 5000);
        capture.stop();
        stopped = true;
        QTest::qWait(200);
        QCOMPARE(late.load(), 0);
        QVERIFY(!capture.isRunning());
    }

    void hubFeedsPageSound()
    {
        PageSoundSink sink;
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sink);
        QSignalSpy notices(&hub, &CaptureHub::inputNotice);
        hub.setPageSoundSources({QStringLiteral("browser:https://a.example/"), QStringLiteral("camera:x")});
        QCOMPARE(notices.count(), 0);
        Tone tone;
        QTRY_VERIFY_WITH_TIMEOUT(sink.heard.peakNow() > 0.3, 5000);
        hub.setPageSoundSources({QStringLiteral("camera:x")}); // no page among them any more
        QVERIFY(sink.removed.contains(QStringLiteral("pagesound")));
    }
};

QTEST_GUILESS_MAIN(TestPageSound)
#include "tst_pagesound.moc"
