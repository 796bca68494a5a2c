// Every sound a scene or the mixer carries, in the real studio program: a
// tone from each kind of source (a web page's own sound and a guest joining
// from a browser among them) is heard in the programme recording and in the
// stream at its fader's level, measured by ffmpeg's astats and ebur128
// (loudness and true peak); a microphone that cannot open is said in the
// event log with its name.
#include "studio/app/database.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/ui/widgets/tallycolors.h"
#include "tests/studio/guests/guestbrowser.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/freeport.h"
#include "tests/support/loopbacksender.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/oneanswerserver.h"
#include "tests/support/programrun.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wordreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double kFaderDb = -6.0;
constexpr double kToneAmplitude = 0.2;     // -13.98 dBFS
constexpr double kSenderAmplitude = 0.125; // ffmpeg's sine source, which the loopback sender sends
constexpr double kSineRmsDb = -3.01;       // a sine's RMS under its peak
constexpr double kWithin = 1.0;
// A guest is measured over the run's last seconds, once it is surely in the call.
constexpr int kGuestRunS = 45;
constexpr double kGuestWindowS = 4.0;

// A page that plays the tone itself, as a page's game would.
QByteArray tonePage(double amplitude, int hz)
{
    return QStringLiteral("<html><body style='margin:0;background:#4060c0'><script>"
                          "const ctx = new AudioContext();"
                          "const tone = ctx.createOscillator(); tone.frequency.value = %2;"
                          "const level = ctx.createGain(); level.gain.value = %1;"
                          "tone.connect(level).connect(ctx.destination); tone.start();"
                          "</script></body></html>")
        .arg(amplitude)
        .arg(hz)
        .toUtf8();
}

// A page whose player plays a sound file from the address given, as a page's video would.
QByteArray playerPage(const QString &sound)
{
    return QStringLiteral("<html><body style='margin:0;background:#4060c0'>"
                          "<audio src='%1' autoplay></audio></body></html>")
        .arg(sound)
        .toUtf8();
}

// The guest's browser is told to leave its microphone unprocessed: its noise
// suppression takes a steady tone down by tens of dB, at no level a fader
// could be judged by. The page's own call, codec and the studio are as a
// guest meets them.
constexpr const char *kRawMicrophone =
    "const ask = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);"
    "navigator.mediaDevices.getUserMedia = (c) => {"
    "  if (c && c.audio) c.audio = Object.assign(c.audio === true ? {} : c.audio,"
    "    { echoCancellation: false, noiseSuppression: false, autoGainControl: false });"
    "  return ask(c); };";

QString text(const QJsonValue &v)
{
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

double db(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

// The recording's or the stream's sound as a plain WAV from its start.
QString asWav(const QString &file, const QString &wav)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), file,
             QStringLiteral("-vn"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wav});
    return p.waitForFinished(60000) && p.exitCode() == 0 ? wav : QString();
}

Source layer(SourceKind kind, const QString &name, const QString &path)
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    s.rect = QRectF(0, 0, 1, 1);
    s.visible = true;
    return s;
}

} // namespace

class TestStudioSoundKinds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void heardAtItsFader_data();
    void heardAtItsFader();
    void missingMicrophoneIsSaid();
    void savedMicrophoneHasItsStrip_data();
    void savedMicrophoneHasItsStrip();
};

void TestStudioSoundKinds::initTestCase()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed");
    if (!testsupport::testSoundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
}

void TestStudioSoundKinds::heardAtItsFader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sound file") << "soundfile";
    QTest::newRow("video file's sound") << "videofile";
    QTest::newRow("scene's microphone track") << "scenetrack";
    QTest::newRow("scene microphone layer on a mixer input") << "scenelayer";
    QTest::newRow("mixer microphone") << "mixermic";
    QTest::newRow("mixer input") << "mixerinput";
    QTest::newRow("network camera's sound") << "network";
    QTest::newRow("web page's sound") << "webpage";
    QTest::newRow("web page's player") << "webplayer";
    QTest::newRow("guest from a browser") << "guest";
}

// One scene on Program carries the tone; its channel is at -6 dB, the master
// at 0 dB with its processing off.
void TestStudioSoundKinds::heardAtItsFader()
{
    QFETCH(QString, kind);
    testsupport::TempDataDir home;
    const QString device = QStringLiteral("tone_in_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<testsupport::ToneInput> input;
    std::unique_ptr<QProcess> sender;
    const bool fromDevice = kind.startsWith(QLatin1String("scene")) || kind.startsWith(QLatin1String("mixer"));
    if (fromDevice) {
        input = std::make_unique<testsupport::ToneInput>(device, kToneAmplitude, 997);
        QVERIFY2(input->running(), "the test sound server did not play the tone");
    }
    double amplitude = kToneAmplitude;
    QString channel;
    const bool guest = kind == QLatin1String("guest");
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (guest && (chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty()))
        QSKIP("chromium and chromedriver are not installed");
    std::unique_ptr<testsupport::OneAnswerServer> pageServer, soundServer;
    const QString voice = home.filePath(QStringLiteral("voice.wav"));
    const quint16 guestPort = guest ? guestpeers::freePort() : 0;
    const QString token = QStringLiteral("abcdefgh23");
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Sound"));
        const QJsonArray oneInput{QJsonObject{{QStringLiteral("id"), 1},
                                              {QStringLiteral("device"), device},
                                              {QStringLiteral("split"), false}}};
        if (kind == QLatin1String("soundfile") || kind == QLatin1String("videofile")) {
            const QString file = home.filePath(kind == QLatin1String("soundfile") ? QStringLiteral("tone.wav")
                                                                                  : QStringLiteral("tone.mp4"));
            testsupport::VideoSpec spec;
            spec.width = 160;
            spec.height = 90;
            spec.frames = 25 * 20;
            spec.withTone = true;
            spec.toneHz = 997;
            spec.toneAmplitude = kToneAmplitude;
            QString error;
            if (kind == QLatin1String("soundfile")) {
                QProcess p;
                p.start(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("aevalsrc=%1*sin(2*PI*997*t)|%1*sin(2*PI*997*t):s=48000:d=20")
                             .arg(kToneAmplitude),
                         QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), file});
                QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
                db.addSource(scene, layer(SourceKind::SoundFile, QStringLiteral("Tone"), file));
                channel = QStringLiteral("video:") + file;
            } else {
                QVERIFY2(testsupport::makeVideo(file, spec, &error), qPrintable(error));
                db.addSource(scene, layer(SourceKind::VideoFile, QStringLiteral("Tone"), file));
                channel = file;
            }
        } else if (kind == QLatin1String("scenetrack")) {
            // What the scene's Audio tab stores for a sound server input it lists.
            db.addSource(scene, layer(SourceKind::SceneMicrophone, QStringLiteral("Desk mic"), device));
            channel = QStringLiteral("mic:") + device;
        } else if (kind == QLatin1String("scenelayer")) {
            db.setSetting(QStringLiteral("control/audioInputs"), text(oneInput));
            db.addSource(scene,
                         layer(SourceKind::SceneMicrophone, QStringLiteral("Guest mic"), QStringLiteral("input:1")));
            channel = QStringLiteral("input:1");
        } else if (kind == QLatin1String("mixerinput")) {
            db.setSetting(QStringLiteral("control/audioInputs"), text(oneInput));
            channel = QStringLiteral("input:1");
        } else if (kind == QLatin1String("mixermic")) {
            db.setSetting(QStringLiteral("output/mic"), true);
            db.setSetting(QStringLiteral("output/micDevice"), device);
            channel = QStringLiteral("microphone");
        } else if (kind == QLatin1String("network")) {
            const QString address = QStringLiteral("udp://127.0.0.1:%1").arg(testsupport::freeUdpPort());
            sender =
                testsupport::startLoopbackSender(address, QStringLiteral("testsrc2=size=320x180:rate=25"), true, true);
            db.addSource(scene, layer(SourceKind::Network, QStringLiteral("Camera"), address));
            channel = QStringLiteral("network:") + address;
            amplitude = kSenderAmplitude;
        } else if (kind.startsWith(QLatin1String("web"))) {
            QByteArray page = tonePage(kToneAmplitude, 997);
            if (kind == QLatin1String("webplayer")) {
                const QString file = home.filePath(QStringLiteral("tone.wav"));
                QString error;
                QVERIFY2(testsupport::makeToneWav(file, 997, 20.0, kToneAmplitude, 48000, 2, &error),
                         qPrintable(error));
                QFile wav(file);
                QVERIFY(wav.open(QIODevice::ReadOnly));
                soundServer =
                    std::make_unique<testsupport::OneAnswerServer>(QByteArrayLiteral("audio/wav"), wav.readAll());
                QVERIFY(soundServer->isListening());
                page = playerPage(QStringLiteral("http://127.0.0.1:%1/tone.wav").arg(soundServer->serverPort()));
            }
            pageServer = std::make_unique<testsupport::OneAnswerServer>(QByteArrayLiteral("text/html"), page);
            QVERIFY(pageServer->isListening());
            db.addSource(scene,
                         layer(SourceKind::WebPage, QStringLiteral("Page"),
                               QStringLiteral("http://127.0.0.1:%1/tone.html").arg(pageServer->serverPort())));
            channel = QStringLiteral("pagesound");
        } else if (guest) {
            // A whole number of cycles: the browser loops its microphone file without a click.
            QString error;
            QVERIFY2(testsupport::makeToneWav(voice, 997, 2.0, kToneAmplitude, 48000, 2, &error), qPrintable(error));
            db.addSource(scene, layer(SourceKind::Network, QStringLiteral("Guest 1"), QStringLiteral("guest:1")));
            guestpeers::writeLinks(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("pelmo")),
                                   QJsonObject{{QStringLiteral("port"), int(guestPort)}, {QStringLiteral("1"), token}});
            channel = QStringLiteral("network:guest:1");
        }
        if (kind.startsWith(QLatin1String("mixer"))) {
            Source colour = layer(SourceKind::SolidColor, QStringLiteral("Blue"), QString());
            colour.color = Qt::blue;
            db.addSource(scene, colour);
        }
        db.setSetting(QStringLiteral("output/height"), 240);
        const QJsonObject fader{{QStringLiteral("gain"), kFaderDb}, {QStringLiteral("muted"), false}};
        const QJsonObject unity{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), false}};
        // The mixer's microphone hears the shared null sink, where other tests play.
        const QJsonObject mutedMic{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), true}};
        QJsonObject channels{{QStringLiteral("master"), unity}, {QStringLiteral("microphone"), mutedMic}};
        channels.insert(channel, fader);
        db.setSetting(QStringLiteral("audio/channels"), text(channels));
        AudioFxSettings flat;
        flat.on = false;
        const QJsonObject fx{{QStringLiteral("master"), audioFxToJson(flat)}, {channel, audioFxToJson(flat)}};
        db.setSetting(QStringLiteral("audio/fx"), text(fx));
    }

    const int port = testsupport::freeUdpPort();
    const QString received = home.filePath(QStringLiteral("received.ts"));
    // A page plays once the engine has started and the page has loaded, seconds later on a busy
    // machine: the stream and the measured parts begin later for it, past the tone's abrupt start.
    const bool page = kind.startsWith(QLatin1String("web"));
    const int runS = guest ? kGuestRunS : page ? 13 : 9;
    const int liveAfterS = page ? 4 : 1;
    const double recordFromS = page ? 6.0 : 3.0;
    const double streamFromS = page ? 2.0 : 1.0;
    const int streamS = guest ? kGuestRunS - 10 : page ? 5 : 4; // what is kept of the stream, which starts late
    QProcess listener;
    listener.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                    QStringLiteral("udp://127.0.0.1:%1").arg(port), QStringLiteral("-t"), QString::number(streamS),
                    QStringLiteral("-c"), QStringLiteral("copy"), received});
    QVERIFY(listener.waitForStarted());
    // The studio runs beside this thread, which serves the page and drives the guest's browser.
    testsupport::ProgramRun run;
    std::atomic<bool> ended{false};
    QElapsedTimer since;
    since.start();
    std::thread studio([&] {
        run =
            testsupport::runProgram(QStringLiteral("Tremola"),
                                    {QStringLiteral("--test-record"), QStringLiteral("program"),
                                     QStringLiteral("--record-dir"), home.subdir(QStringLiteral("rec")),
                                     QStringLiteral("--record-after"), QStringLiteral("0"),
                                     QStringLiteral("--test-stream"), QStringLiteral("udp://127.0.0.1:%1").arg(port),
                                     QStringLiteral("--height"), QStringLiteral("240"), QStringLiteral("--live-after"),
                                     QString::number(liveAfterS), QStringLiteral("--quit-after"), QString::number(runS)},
                                    home, 120000);
        ended = true;
    });
    qint64 joinedMs = -1;
    guestpeers::Browser browser; // in the call until the studio quits
    if (guest) {
        // The guest source opening starts the guest server.
        const bool listening = QTest::qWaitFor(
            [guestPort, &ended] {
                QTcpSocket s;
                s.connectToHost(QStringLiteral("127.0.0.1"), guestPort);
                return ended || s.waitForConnected(200);
            },
            30000);
        if (listening && !ended
            && browser.start(chromium, QStringLiteral("en"),
                             {QStringLiteral("--allow-loopback-in-peer-connection"),
                              QStringLiteral("--use-file-for-fake-audio-capture=") + voice})) {
            browser.call("POST", QStringLiteral("/session/%1/goog/cdp/execute").arg(browser.session),
                         {{"cmd", "Page.addScriptToEvaluateOnNewDocument"},
                          {"params", QJsonObject{{"source", QString::fromLatin1(kRawMicrophone)}}}});
            browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(guestPort).arg(token));
            if (QTest::qWaitFor(
                    [&] {
                        return ended
                            || browser.script(QStringLiteral("return call ? call.connectionState : '';"))
                            == QLatin1String("connected");
                    },
                    40000)
                && !ended)
                joinedMs = since.elapsed();
        }
    }
    const bool done = QTest::qWaitFor([&ended] { return ended.load(); }, 150000);
    studio.join();
    QVERIFY(done);
    testsupport::stopSender(sender);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("exit code %1\n").arg(run.code) + run.err.right(3000)));
    // This thread ran its events meanwhile, so the listener may have ended already.
    QVERIFY(listener.state() == QProcess::NotRunning || listener.waitForFinished(20000));
    if (guest) {
        qInfo("the guest was in the call %.1f s after the start", joinedMs / 1000.0);
        QVERIFY2(joinedMs >= 0, "the guest's browser did not join");
        QVERIFY2(joinedMs / 1000.0 < streamS - kGuestWindowS - 6, qPrintable(QString::number(joinedMs)));
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);

    const double peak = db(amplitude) + kFaderDb;
    struct Heard
    {
        const char *what;
        QString wav;
        double from, to;
    } heard[] = {
        {"recording", asWav(QDir(folder).filePath(files.first()), home.filePath(QStringLiteral("rec.wav"))), recordFromS,
         recordFromS + 3.0},
        {"stream", asWav(received, home.filePath(QStringLiteral("stream.wav"))), streamFromS, streamFromS + 2.0},
    };
    for (Heard &h : heard) {
        QVERIFY2(!h.wav.isEmpty(), h.what);
        if (guest) { // the last seconds but one
            const double length = testsupport::probe(h.wav)
                                      .value(QStringLiteral("format"))
                                      .toObject()
                                      .value(QStringLiteral("duration"))
                                      .toString()
                                      .toDouble();
            h.to = length - 1.0;
            h.from = h.to - kGuestWindowS;
            QVERIFY2(h.from > 1.0, qPrintable(QString::number(length)));
        }
        const testsupport::SoundLevels l = testsupport::measureSound(h.wav, h.from, h.to);
        qInfo("%s: peak %.2f dBFS, true peak %.2f dBTP, RMS %.2f dBFS, %.2f LUFS (wanted peak %.2f)", h.what, l.peak,
              l.truePeak, l.rms, l.loudness, peak);
        QVERIFY2(std::abs(l.peak - peak) <= kWithin, qPrintable(QStringLiteral("%1 %2").arg(h.what).arg(l.peak)));
        QVERIFY2(std::abs(l.truePeak - peak) <= kWithin,
                 qPrintable(QStringLiteral("%1 %2").arg(h.what).arg(l.truePeak)));
        QVERIFY2(std::abs(l.rms - (peak + kSineRmsDb)) <= kWithin,
                 qPrintable(QStringLiteral("%1 %2").arg(h.what).arg(l.rms)));
        // Both channels carry the tone: near 1 kHz the loudness reads as the peak.
        QVERIFY2(std::abs(l.loudness - peak) <= kWithin + 0.5,
                 qPrintable(QStringLiteral("%1 %2").arg(h.what).arg(l.loudness)));
    }
}

// A scene's microphone whose input is gone is said by its name, and no file
// of that name is looked for.
void TestStudioSoundKinds::missingMicrophoneIsSaid()
{
    testsupport::TempDataDir home;
    const QString device = QStringLiteral("gone_mic_%1").arg(QCoreApplication::applicationPid());
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Sound")),
                     layer(SourceKind::SceneMicrophone, QStringLiteral("Desk mic"), device));
        db.setSetting(QStringLiteral("output/height"), 240);
    }
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"),
                                             {QStringLiteral("--quit-after"), QStringLiteral("4")}, home, 60000);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString log = testsupport::studioEventLog(home);
    QVERIFY2(log.contains(QStringLiteral("The audio input %1 is not connected.").arg(device)), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("cannot be played")), qPrintable(log));
}

void TestStudioSoundKinds::savedMicrophoneHasItsStrip_data()
{
    QTest::addColumn<bool>("muted");
    QTest::newRow("heard") << false;
    QTest::newRow("muted") << true;
}

// "Use a microphone" saved in the settings while the studio runs: the mixer
// shows the Microphone strip at once and the tone is on Program at its fader
// (or silent, muted); saved off, the strip goes and so does the sound.
void TestStudioSoundKinds::savedMicrophoneHasItsStrip()
{
    QFETCH(bool, muted);
    testsupport::TempDataDir home;
    const QString device = QStringLiteral("tone_in_%1").arg(QCoreApplication::applicationPid());
    testsupport::ToneInput input(device, kToneAmplitude, 997);
    QVERIFY2(input.running(), "the test sound server did not play the tone");
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Sound"));
        Source colour = layer(SourceKind::SolidColor, QStringLiteral("Blue"), QString());
        colour.color = Qt::blue;
        db.addSource(scene, colour);
        db.setSetting(QStringLiteral("output/mic"), false);
        db.setSetting(QStringLiteral("output/micDevice"), device);
        db.setSetting(QStringLiteral("output/height"), 240);
        const QJsonObject unity{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), false}};
        const QJsonObject microphone{{QStringLiteral("gain"), kFaderDb}, {QStringLiteral("muted"), muted}};
        db.setSetting(QStringLiteral("audio/channels"),
                      text(QJsonObject{{QStringLiteral("master"), unity}, {QStringLiteral("microphone"), microphone}}));
        AudioFxSettings flat;
        flat.on = false;
        db.setSetting(QStringLiteral("audio/fx"), text(QJsonObject{{QStringLiteral("master"), audioFxToJson(flat)},
                                                                   {QStringLiteral("microphone"), audioFxToJson(flat)}}));
    }
    // The timers run in their order however late: each picture follows the save before it.
    const QString before = home.filePath(QStringLiteral("before.png"));
    const QString on = home.filePath(QStringLiteral("on.png"));
    const QString off = home.filePath(QStringLiteral("off.png"));
    const QString commands = QStringLiteral("mixer=%1@1000;micsave=1@1500;mixer=%2@5000;micsave=0@8000;mixer=%3@9000")
                                 .arg(before, on, off);
    const auto run = testsupport::runProgram(
        QStringLiteral("Tremola"),
        {QStringLiteral("--test-record"), QStringLiteral("program"), QStringLiteral("--record-dir"),
         home.subdir(QStringLiteral("rec")), QStringLiteral("--record-after"), QStringLiteral("0"),
         QStringLiteral("--height"), QStringLiteral("240"), QStringLiteral("--ui-test"), commands,
         QStringLiteral("--quit-after"), QStringLiteral("13")},
        home, 120000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("exit code %1\n").arg(run.code) + run.err.right(3000)));

    // A strip on Program is named in the tally red; nothing else of this mixer is red at rest.
    for (const auto &[file, shown] : {std::pair{before, false}, std::pair{on, true}, std::pair{off, false}}) {
        const QImage picture(file);
        QVERIFY2(!picture.isNull(), qPrintable(file));
        const QString read = testsupport::readInk(picture, picture.rect(), tally::kRed, QStringLiteral("eng"));
        QVERIFY2(testsupport::readsAs(read, QStringLiteral("Microphone")) == shown,
                 qPrintable(QStringLiteral("%1: %2").arg(file, read)));
    }

    const QString folder = home.subdir(QStringLiteral("rec"));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString wav = asWav(QDir(folder).filePath(files.first()), home.filePath(QStringLiteral("rec.wav")));
    QVERIFY(!wav.isEmpty());
    const double length =
        testsupport::probe(wav).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(length > 8.0, qPrintable(QString::number(length)));
    // While on, somewhere in the middle; the last seconds come after the second save.
    const testsupport::SoundLevels whileOn = testsupport::measureSound(wav, 0.0, length - 4.5);
    const testsupport::SoundLevels after = testsupport::measureSound(wav, length - 3.0, length - 0.5);
    const double peak = db(kToneAmplitude) + kFaderDb;
    qInfo("while on: peak %.2f dBFS; after: peak %.2f dBFS (wanted %.2f, then silence)", whileOn.peak, after.peak,
          muted ? -INFINITY : peak);
    if (muted)
        QVERIFY2(whileOn.peak < -80.0, qPrintable(QString::number(whileOn.peak)));
    else
        QVERIFY2(std::abs(whileOn.peak - peak) <= kWithin, qPrintable(QString::number(whileOn.peak)));
    QVERIFY2(after.peak < -80.0, qPrintable(QString::number(after.peak)));
}

QTEST_GUILESS_MAIN(TestStudioSoundKinds)
#include "tst_studiosoundkinds.moc"
