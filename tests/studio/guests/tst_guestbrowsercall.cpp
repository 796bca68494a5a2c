#include "studio/audio/audiocapture.h"
#include "studio/guests/pelmoserver.h"
#include "tests/studio/guests/guestbrowser.h"
#include "tests/studio/guests/guestdevices.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/silentholders.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace guestpeers;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Strength of a frequency in the left channel of interleaved stereo.
double toneLevel(const std::vector<float> &stereo, double hz)
{
    const size_t n = stereo.size() / 2;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double phase = kTwoPi * hz * double(i) / 48000.0;
        re += stereo[2 * i] * std::cos(phase);
        im += stereo[2 * i] * std::sin(phase);
    }
    return n ? 2.0 * std::sqrt(re * re + im * im) / double(n) : 0.0;
}

} // namespace

// Headless Chromium joins slot 1 through the real guest page: its camera
// becomes the slot's pictures, its voice reaches the audio engine, and it
// sees the programme at 960x540 and hears the programme's tone but not its own voice.
class TestGuestBrowserCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void browserJoins();
    void browserJoinsBesideHolders();

private:
    // With the camera and the voice as its devices.
    bool startBrowser(Browser &browser, const QString &camera, const QString &voice)
    {
        return browser.start(m_chromium, QStringLiteral("en"),
                             {QStringLiteral("--allow-loopback-in-peer-connection"),
                              QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                              QStringLiteral("--use-file-for-fake-video-capture=") + camera,
                              QStringLiteral("--use-file-for-fake-audio-capture=") + voice});
    }

    testsupport::TempDataDir m_data;
    quint16 m_port = 0;
    QString m_chromium;
    AudioCapture m_audio;
    std::mutex m_lock;
    QImage m_picture;
    int m_pictures = 0;
    qint64 m_soundFrames = 0;
    QList<bool> m_connections;
    int64_t m_toneAt = 0;
    int m_programmeKey = -1;
    std::vector<float> m_programme;
};

void TestGuestBrowserCall::initTestCase()
{
    m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (m_chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
        QSKIP("chromium and chromedriver are not installed");
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const QString folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(folder);
    m_port = freePort();
    writeLinks(folder, QJsonObject{{QStringLiteral("port"), int(m_port)}});
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));

    // The programme is mixed as the call reads it, so its tone, fed by the
    // same reader, is whole however late a busy machine runs that reader.
    m_audio.setFreeRunning(false);
    m_audio.setGain(QStringLiteral("master"), 0, false);
    m_audio.setGain(QStringLiteral("video:tone"), 0, false);
    m_audio.setGain(QStringLiteral("network:guest:1"), 0, false);
    // The programme's own reader starts with the guest's, so both read the same span.
    Pelmo::setHandlers(
        [this](const QString &name) {
            std::lock_guard g(m_lock);
            if (m_programmeKey < 0)
                m_programmeKey = m_audio.openMix();
            return m_audio.openNamedMix(name);
        },
        [this](int key, float *out, int frames) {
            std::lock_guard g(m_lock);
            std::vector<float> tone(size_t(frames) * 2);
            for (int i = 0; i < frames; ++i)
                tone[2 * i] = tone[2 * i + 1] = float(0.4 * std::sin(kTwoPi * 440.0 * double(m_toneAt + i) / 48000.0));
            m_toneAt += frames;
            m_audio.feedSource(QStringLiteral("video:tone"), tone.data(), frames, 2, AudioCapture::kRate);
            m_audio.readMix(key, out, frames);
            std::vector<float> programme(size_t(frames) * 2);
            m_audio.readMix(m_programmeKey, programme.data(), frames);
            m_programme.insert(m_programme.end(), programme.begin(), programme.end());
        },
        [this](int key) { m_audio.closeMix(key); });
}

void TestGuestBrowserCall::cleanupTestCase()
{
    Pelmo::stop();
    Pelmo::setHandlers({}, {}, {});
}

void TestGuestBrowserCall::browserJoins()
{
    const QString camera = m_data.filePath(QStringLiteral("camera.y4m"));
    const QString voice = m_data.filePath(QStringLiteral("voice.wav"));
    QVERIFY(writeCamera(camera));
    QVERIFY(writeVoice(voice));

    NetworkInput::Handlers h;
    h.onPicture = [this](const QImage &p) {
        std::lock_guard g(m_lock);
        m_picture = p;
        ++m_pictures;
    };
    h.onSound = [this](const float *s, int frames, const float *) {
        m_audio.feedSource(QStringLiteral("network:guest:1"), s, frames, 2, AudioCapture::kRate);
        std::lock_guard g(m_lock);
        m_soundFrames += frames;
    };
    h.onConnection = [this](bool c) {
        std::lock_guard g(m_lock);
        m_connections.append(c);
    };
    const std::shared_ptr<Pelmo::Ticket> ticket = Pelmo::attach(1, std::move(h));

    // The programme: blue on the left, yellow on the right, thirty a second.
    QImage programme(1920, 1080, QImage::Format_RGB32);
    programme.fill(Qt::yellow);
    for (int y = 0; y < 1080; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(programme.scanLine(y)), 960, qRgb(0, 0, 255));
    QTimer live;
    connect(&live, &QTimer::timeout, this, [&programme] { Pelmo::sendReturnPicture(programme); });
    live.start(33);

    Browser browser;
    QVERIFY2(startBrowser(browser, camera, voice), "the browser did not start");
    const QString token = pelmo::server().guest(1).token;
    browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(m_port).arg(token));

    QTRY_VERIFY_WITH_TIMEOUT(Pelmo::isConnected(1), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser.script(QStringLiteral("return call ? call.connectionState : '';")),
                              QStringLiteral("connected"), 10000);
    {
        std::lock_guard g(m_lock);
        QCOMPARE(m_connections, QList<bool>{true});
    }
    // Within 10 s its camera fills the slot's pictures.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            std::lock_guard g(m_lock);
            return m_pictures > 10;
        }(),
        10000);
    {
        std::lock_guard g(m_lock);
        QCOMPARE(m_picture.size(), QSize(kCameraWidth, kCameraHeight));
        const QColor left = m_picture.pixelColor(kCameraWidth / 4, kCameraHeight / 2);
        const QColor right = m_picture.pixelColor(3 * kCameraWidth / 4, kCameraHeight / 2);
        QVERIFY2(left.red() > 200 && left.green() < 70 && left.blue() > 200, qPrintable(left.name()));
        QVERIFY2(right.red() < 70 && right.green() > 200 && right.blue() < 70, qPrintable(right.name()));
    }

    // The return video is 960x540 and shows the programme.
    QTRY_COMPARE_WITH_TIMEOUT(browser.script(QStringLiteral("const v = document.getElementById('back');"
                                                            "return v.videoWidth + 'x' + v.videoHeight;")),
                              QStringLiteral("960x540"), 15000);
    const QString colours = browser.script(
        QStringLiteral("const v = document.getElementById('back');"
                       "const c = document.createElement('canvas'); c.width = 960; c.height = 540;"
                       "const g = c.getContext('2d'); g.drawImage(v, 0, 0, 960, 540);"
                       "const p = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)).join(',');"
                       "return p(240, 270) + ';' + p(720, 270);"));
    const QStringList sides = colours.split(QLatin1Char(';'));
    QCOMPARE(sides.size(), 2);
    const QStringList blue = sides[0].split(QLatin1Char(','));
    const QStringList yellow = sides[1].split(QLatin1Char(','));
    QVERIFY2(blue.size() == 3 && blue[0].toInt() < 60 && blue[1].toInt() < 60 && blue[2].toInt() > 200,
             qPrintable(colours));
    QVERIFY2(yellow.size() == 3 && yellow[0].toInt() > 200 && yellow[1].toInt() > 200 && yellow[2].toInt() < 60,
             qPrintable(colours));

    // It hears the programme's 440 Hz tone but not its own 1 kHz voice.
    browser.script(QStringLiteral("const ctx = new AudioContext();"
                                  "const track = document.getElementById('back').srcObject.getAudioTracks()[0];"
                                  "const src = ctx.createMediaStreamSource(new MediaStream([track]));"
                                  "const an = ctx.createAnalyser(); an.fftSize = 8192; an.smoothingTimeConstant = 0;"
                                  "src.connect(an); window.hearing = { ctx, an }; ctx.resume(); return 'ok';"));
    // Read until the sound has come through the page's jitter buffer: on a
    // busy machine it starts later, never quieter.
    QString heard;
    double tone = -200;
    double own = 0;
    const auto hears = [&] {
        heard = browser.script(
            QStringLiteral("const { ctx, an } = window.hearing; const d = new Float32Array(an.frequencyBinCount);"
                           "an.getFloatFrequencyData(d);"
                           "const bin = (hz) => { const i = Math.round(hz * an.fftSize / ctx.sampleRate);"
                           "  return Math.max(d[i - 1], d[i], d[i + 1]); };"
                           "return bin(440).toFixed(1) + ';' + bin(1000).toFixed(1);"));
        const QStringList levels = heard.split(QLatin1Char(';'));
        if (levels.size() != 2)
            return false;
        tone = levels[0].toDouble();
        own = levels[1].toDouble();
        return tone > -30 && own < tone - 30;
    };
    QTest::qWait(1500);
    QTRY_VERIFY2_WITH_TIMEOUT(hears(), qPrintable(heard), 10000);
    qInfo("return sound in the page: 440 Hz %.1f dB, 1 kHz %.1f dB; return picture %s", tone, own, qPrintable(colours));

    // The programme carries both once the guest's voice has come through the
    // call, later on a busy machine; the browser's noise suppression takes a
    // steady tone down a long way, but not out. The mix's last half second:
    double programmeTone = 0;
    double programmeVoice = 0;
    const auto carries = [&] {
        std::lock_guard g(m_lock);
        if (m_soundFrames <= 48000)
            return false;
        const std::vector<float> tail(m_programme.end() - std::min<ptrdiff_t>(48000, m_programme.size()),
                                      m_programme.end());
        programmeTone = toneLevel(tail, 440);
        programmeVoice = toneLevel(tail, 1000);
        return programmeTone > 0.1 && programmeVoice > 0.003;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        carries(), qPrintable(QStringLiteral("440 Hz %1, 1 kHz %2").arg(programmeTone).arg(programmeVoice)), 10000);
    qInfo("the programme: 440 Hz %.4f, the guest's 1 kHz %.4f", programmeTone, programmeVoice);

    // A new link ends the call; the receiver hears of it once.
    Pelmo::renewLink(1);
    QVERIFY(!Pelmo::isConnected(1));
    {
        std::lock_guard g(m_lock);
        QCOMPARE(m_connections, (QList<bool>{true, false}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(browser.script(QStringLiteral("return call ? call.connectionState : 'none';"))
                                 != QStringLiteral("connected"),
                             20000);
    // The old link now gets the expired page, the new one the guest page.
    const QString renewed = pelmo::server().guest(1).token;
    QVERIFY(renewed != token);
    browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2").arg(m_port).arg(token));
    QTRY_VERIFY_WITH_TIMEOUT(browser.script(QStringLiteral("return document.body ? document.body.innerText : '';"))
                                 .contains(QStringLiteral("This link no longer works. Ask the studio for a new one.")),
                             10000);
    const TlsExchange old = tlsExchange(m_port, "GET /g/" + token.toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n", {});
    QCOMPARE(statusOf(old.reply), 404);
    const TlsExchange fresh = tlsExchange(m_port, "GET /g/" + renewed.toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n", {});
    QCOMPARE(statusOf(fresh.reply), 200);
    QVERIFY(!bodyOf(fresh.reply).contains("This link no longer works."));
}

// Silent connections from four addresses hold every place of the guest
// server and reconnect at once whenever one is given up; the guest's
// browser still loads its page, makes its call and sends its camera.
void TestGuestBrowserCall::browserJoinsBesideHolders()
{
    QTRY_COMPARE_WITH_TIMEOUT(pelmo::server().activeConnections.load(), 0, 10000);
    const QString camera = m_data.filePath(QStringLiteral("camera.y4m"));
    QVERIFY(QFile::exists(camera) || writeCamera(camera));
    const QString voice = m_data.filePath(QStringLiteral("voice.wav"));
    QVERIFY(QFile::exists(voice) || writeVoice(voice));
    std::atomic<int> pictures{0};
    NetworkInput::Handlers h;
    h.onPicture = [&pictures](const QImage &) { ++pictures; };
    const std::shared_ptr<Pelmo::Ticket> ticket = Pelmo::attach(2, std::move(h));
    QElapsedTimer since;
    since.start();
    testsupport::SilentHolders holders(m_port, 30, 4, 16, true);
    QTRY_VERIFY_WITH_TIMEOUT(holders.connections() >= 16, 5000);
    QCOMPARE(pelmo::server().places.held(), 0); // the silent hold no place
    Browser browser;
    QVERIFY2(startBrowser(browser, camera, voice), "the browser did not start");
    browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(m_port).arg(pelmo::server().guest(2).token));
    QTRY_VERIFY_WITH_TIMEOUT(Pelmo::isConnected(2), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(pictures.load() > 10, 10000);
    // Closed at their deadline, they connect again.
    QTest::qWait(int(std::max<qint64>(0, pelmo::kConnectionDeadlineMs + 1500 - since.elapsed())));
    QVERIFY(holders.connections() > 16);
    QVERIFY(holders.open() > 0);
    qInfo() << "joined beside" << holders.connections() << "holder connections";
}

QTEST_GUILESS_MAIN(TestGuestBrowserCall)
#include "tst_guestbrowsercall.moc"
