// A browser guest in the real studio program: headless Chromium joins
// slot 1's link while Tremola runs offscreen with the guest on its only
// scene; the guest's camera shows on Program and Program comes back to the page,
// and a guest long in the call is heard on Program at the level they joined with.
#include "studio/app/database.h"
#include "tests/studio/guests/guestbrowser.h"
#include "tests/studio/guests/guestdevices.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using namespace guestpeers;

namespace {

// Strengths of frequencies in the file's sound from fromS seconds on (for
// lengthS seconds, or to the end), as the mean amplitude over 100 ms windows
// (every tone here fills whole cycles of one, so a strong tone does not leak
// into another's figure).
QList<double> toneLevels(const QString &file, double fromS, const QList<double> &hz, double lengthS = -1)
{
    QStringList args{QStringLiteral("-nostdin"),
                     QStringLiteral("-v"),
                     QStringLiteral("error"),
                     QStringLiteral("-ss"),
                     QString::number(fromS),
                     QStringLiteral("-i"),
                     file};
    if (lengthS > 0)
        args << QStringLiteral("-t") << QString::number(lengthS);
    args << QStringLiteral("-vn") << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-ar")
         << QStringLiteral("48000") << QStringLiteral("-f") << QStringLiteral("f32le") << QStringLiteral("-");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    QList<double> levels(hz.size(), 0.0);
    if (!ffmpeg.waitForFinished(60000))
        return levels;
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const auto *samples = reinterpret_cast<const float *>(raw.constData());
    const qsizetype count = raw.size() / qsizetype(sizeof(float));
    constexpr qsizetype kWindow = 4800;
    int windows = 0;
    for (qsizetype at = 0; at + kWindow <= count; at += kWindow, ++windows) {
        for (int k = 0; k < hz.size(); ++k) {
            double re = 0, im = 0;
            for (qsizetype i = 0; i < kWindow; ++i) {
                const double phase = 6.283185307179586 * hz[k] * double(i) / 48000.0;
                re += samples[at + i] * std::cos(phase);
                im += samples[at + i] * std::sin(phase);
            }
            levels[k] += 2.0 * std::sqrt(re * re + im * im) / double(kWindow);
        }
    }
    for (double &l : levels)
        l = windows ? l / windows : 0.0;
    return levels;
}

// A studio whose one scene is slot 1's guest beside the programme's own
// 440 Hz tone, recording Program for `seconds`, and a headless Chromium guest
// with the fake camera and the voice asked for, in the call from as soon as it can
// join until the studio quits. `inCall` runs once the page has Program back.
struct GuestShow
{
    bool listening = false;
    testsupport::ProgramRun run;
    QString folder;
};

GuestShow runGuestShow(testsupport::TempDataDir &home, const QString &chromium, int seconds, Voice voiceKind,
                       const std::function<void(Browser &)> &inCall)
{
    GuestShow show;
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const QString camera = home.filePath(QStringLiteral("camera.y4m"));
    const QString voice = home.filePath(QStringLiteral("voice.wav"));
    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    if (!writeCamera(camera) || !writeVoice(voice, voiceKind) || !testsupport::makeToneWav(tone, 440, 4.0, 0.3))
        return show;
    {
        Database db;
        if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
            return show;
        Source s;
        s.kind = int(SourceKind::Network);
        s.name = QStringLiteral("Guest 1");
        s.path = QStringLiteral("guest:1");
        const qint64 scene = db.addScene(QStringLiteral("Interview"));
        db.addSource(scene, s);
        // The programme's own tone beside the guest's 1 kHz voice (the file loops).
        db.addSource(scene, testsupport::namedLayer(SourceKind::SoundFile, QStringLiteral("Tone"), tone));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    const quint16 port = freePort();
    const QString token = QStringLiteral("abcdefgh23"); // a token written in clear is read as it is
    writeLinks(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("pelmo")),
               QJsonObject{{QStringLiteral("port"), int(port)}, {QStringLiteral("1"), token}});

    show.folder = home.subdir(QStringLiteral("rec"));
    std::thread studio([&] {
        show.run =
            testsupport::runProgram(QStringLiteral("Tremola"),
                                    {QStringLiteral("--test-record"), QStringLiteral("program"),
                                     QStringLiteral("--record-dir"), show.folder, QStringLiteral("--record-after"),
                                     QStringLiteral("0"), QStringLiteral("--quit-after"), QString::number(seconds)},
                                    home, seconds * 1000 + 90000);
    });
    // The guest source opening starts the server.
    show.listening = QTest::qWaitFor(
        [port] {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), port);
            return s.waitForConnected(200);
        },
        30000);
    if (show.listening) {
        Browser browser;
        if (browser.start(chromium, QStringLiteral("en"),
                          {QStringLiteral("--allow-loopback-in-peer-connection"),
                           QStringLiteral("--use-file-for-fake-video-capture=") + camera,
                           QStringLiteral("--use-file-for-fake-audio-capture=") + voice})) {
            browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(port).arg(token));
            inCall(browser);
            // The guest stays in the call until the studio quits, so the
            // recording's end carries its voice.
            studio.join();
        }
    }
    if (studio.joinable())
        studio.join();
    return show;
}

// Long enough for a guest to be in the call well past the first minute.
constexpr int kLongShowS = 110;
constexpr double kLevelFallsAtMostDb = 10;

} // namespace

Q_DECLARE_METATYPE(Voice)

class TestGuestProgram : public QObject
{
    Q_OBJECT
private slots:
    void guestOnProgramAndBack();
    void guestVoiceKeepsItsLevel_data();
    void guestVoiceKeepsItsLevel();
};

void TestGuestProgram::guestOnProgramAndBack()
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
        QSKIP("chromium and chromedriver are not installed");
    testsupport::TempDataDir home;
    QString colours;
    QString size;
    const GuestShow show = runGuestShow(home, chromium, 30, Voice::Tone, [&](Browser &browser) {
        // Program is the guest, so the page sees its own camera come back.
        const auto backSize = [&browser] {
            return browser.script(QStringLiteral("const v = document.getElementById('back');"
                                                 "return v.videoWidth + 'x' + v.videoHeight;"));
        };
        (void)QTest::qWaitFor([&] { return backSize() == QLatin1String("960x540"); }, 20000);
        QTest::qWait(2000);
        size = backSize();
        colours = browser.script(
            QStringLiteral("const v = document.getElementById('back');"
                           "const c = document.createElement('canvas'); c.width = 960; c.height = 540;"
                           "const g = c.getContext('2d'); g.drawImage(v, 0, 0, 960, 540);"
                           "const p = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)).join(',');"
                           "return p(240, 270) + ';' + p(720, 270);"));
    });
    const bool listening = show.listening;
    const testsupport::ProgramRun &run = show.run;
    const QString folder = show.folder;
    QVERIFY(listening);
    QVERIFY2(run.code == 0, qPrintable(run.err.right(2000)));
    QCOMPARE(size, QStringLiteral("960x540"));
    const QStringList sides = colours.split(QLatin1Char(';'));
    QCOMPARE(sides.size(), 2);
    const QStringList left = sides[0].split(QLatin1Char(','));
    const QStringList right = sides[1].split(QLatin1Char(','));
    qInfo("return picture in the page: %s", qPrintable(colours));
    QVERIFY2(left.size() == 3
                 && testsupport::colorsNear(QColor(left[0].toInt(), left[1].toInt(), left[2].toInt()),
                                            QColor(255, 0, 255), 60),
             qPrintable(colours));
    QVERIFY2(right.size() == 3
                 && testsupport::colorsNear(QColor(right[0].toInt(), right[1].toInt(), right[2].toInt()),
                                            QColor(0, 255, 0), 60),
             qPrintable(colours));

    // The Program recording carries the guest's picture.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());
    const QList<QColor> l = testsupport::pixelTrack(file, QPoint(160, 180));
    const QList<QColor> r = testsupport::pixelTrack(file, QPoint(480, 180));
    QVERIFY(!l.isEmpty() && !r.isEmpty());
    QVERIFY2(testsupport::colorsNear(l.last(), QColor(255, 0, 255), 60), qPrintable(l.last().name()));
    QVERIFY2(testsupport::colorsNear(r.last(), QColor(0, 255, 0), 60), qPrintable(r.last().name()));

    // ... and both the programme's 440 Hz tone and the guest's 1 kHz voice,
    // each far above a frequency where nothing plays.
    const double duration = testsupport::probe(file)
                                .value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble();
    const double from = duration - 6; // the guest is on air well before the last six seconds
    QVERIFY2(from > 0, qPrintable(QString::number(duration)));
    const QList<double> levels = toneLevels(file, from, {440, 1000, 1310});
    qInfo("recorded from %.0f s: 440 Hz %.5f, 1 kHz %.5f, 1310 Hz %.5f", from, levels[0], levels[1], levels[2]);
    QVERIFY2(levels[0] > 0.05, qPrintable(QString::number(levels[0])));
    QVERIFY2(levels[1] > 0.001 && levels[1] > 5 * levels[2], qPrintable(QString::number(levels[1])));
    QVERIFY2(levels[0] > 50 * levels[2], qPrintable(QString::number(levels[2])));
}

void TestGuestProgram::guestVoiceKeepsItsLevel_data()
{
    QTest::addColumn<Voice>("voice");
    QTest::newRow("speech of changing pitch") << Voice::Speech;
    QTest::newRow("one steady tone") << Voice::Tone;
}

// A guest long in the call is heard on Program at the level they joined with,
// read by the voice's own pitches over the whole call.
void TestGuestProgram::guestVoiceKeepsItsLevel()
{
    QFETCH(Voice, voice);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
        QSKIP("chromium and chromedriver are not installed");
    testsupport::TempDataDir home;
    const GuestShow show = runGuestShow(home, chromium, kLongShowS, voice, [](Browser &) {});
    QVERIFY(show.listening);
    QVERIFY2(show.run.code == 0, qPrintable(show.run.err.right(2000)));
    const QStringList files = QDir(show.folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(show.folder).filePath(files.first());
    // From the guest's first picture on Program, ten seconds at a time.
    const QList<QColor> track = testsupport::pixelTrack(file, QPoint(160, 180));
    qsizetype first = 0;
    while (first < track.size() && !testsupport::colorsNear(track[first], QColor(255, 0, 255), 60))
        ++first;
    QVERIFY(first < track.size());
    const double joined = double(first) / 30.0;
    const double duration = double(track.size()) / 30.0;
    QVERIFY2(duration - joined > 80, qPrintable(QStringLiteral("%1 of %2 s").arg(joined).arg(duration)));
    const QList<double> pitches = voicePitches(voice);
    QList<double> db;
    QString figures;
    for (double at = joined + 2; at + 10 <= duration - 1; at += 10) {
        double level = 0;
        for (const double l : toneLevels(file, at, pitches, 10))
            level += l;
        db.append(20 * std::log10(std::max(level, 1e-9)));
        figures += QStringLiteral(" %1").arg(db.last(), 0, 'f', 1);
    }
    qInfo("the guest's voice, dB in 10 s steps from %.0f s after the start:%s", joined + 2, qPrintable(figures));
    // The browser's noise suppression, which the page asks for, settles on a
    // tonal voice by a few dB over the first minute; a voice lost on the way
    // falls by tens.
    QVERIFY(db.size() >= 8);
    const double loudest = *std::max_element(db.cbegin(), db.cend());
    QVERIFY2(loudest > -40, qPrintable(figures));
    for (const double d : std::as_const(db))
        QVERIFY2(d > loudest - kLevelFallsAtMostDb, qPrintable(figures));
}

QTEST_GUILESS_MAIN(TestGuestProgram)
#include "tst_guestprogram.moc"
