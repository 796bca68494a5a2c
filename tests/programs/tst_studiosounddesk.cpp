// The studio program's sound desk, run unattended: a -20 dBFS 997 Hz tone
// routed to Bus A is heard on the bus's sound card at its own level, a cued
// channel on the headphones' card, the desk switches change only what their
// control changes, and the programme recording takes the surround layout.
#include "studio/app/database.h"
#include "studio/audio/audiofxsettings.h"
#include "tests/support/childdies.h"
#include "tests/support/freeport.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

constexpr double kToneDb = -20.0;
constexpr double kSineRmsDb = -23.01; // a sine's RMS is 3.01 dB under its peak
constexpr double kWithin = 0.5;

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject stored(Database &db, const QString &key)
{
    return QJsonDocument::fromJson(db.setting(key).toString().toUtf8()).object();
}

// A file's tone in each channel, in the file's channel order (a 5.1 file's
// surrounds are its back pair): the pitch of each, and the speaker of the
// layout (6 or 8) it plays on where the surround window leaves it in front.
struct FileTone
{
    double hz;
    int speaker51, speaker71;
};
const QList<FileTone> &fileTones(int channels)
{
    static const QList<FileTone> stereo{{400, 0, 0}, {500, 1, 1}};
    static const QList<FileTone> five{{400, 0, 0}, {500, 1, 1}, {630, 2, 2}, {80, 3, 3}, {1250, 4, 6}, {1600, 5, 7}};
    static const QList<FileTone> seven{{400, 0, 0},  {500, 1, 1},  {630, 2, 2},   {80, 3, 3},
                                       {800, 4, 4}, {1000, 5, 5}, {1250, 4, 6}, {1600, 5, 7}};
    return channels == 8 ? seven : channels == 6 ? five : stereo;
}

// The lavfi source of a tone of 0.1 (-20 dBFS) in each channel: 997 Hz in
// both of a stereo sound, or with `tones` (2, 6 or 8 channels) the pitches of
// fileTones.
QString toneSource(int tones)
{
    QStringList waves;
    for (const FileTone &t : fileTones(tones))
        waves << QStringLiteral("0.1*sin(2*PI*%1*t)").arg(tones ? t.hz : 997.0);
    const QString layout = tones == 8 ? QStringLiteral("7.1") : tones == 6 ? QStringLiteral("5.1") : QStringLiteral("stereo");
    return QStringLiteral("aevalsrc=%1:c=%2:s=48000").arg(waves.join(QLatin1Char('|')), layout);
}

// A camera on the network: a small picture and the tones of toneSource in
// AAC, sent in MPEG-TS from a TCP listener at the port until it is killed
// (a stream that loses nothing on a busy machine, as SRT drops late packets).
std::unique_ptr<QProcess> startToneCamera(quint16 port, int tones)
{
    auto p = std::make_unique<QProcess>();
    // It fails writing once the studio quits.
    p->setStandardErrorFile(QProcess::nullDevice());
    testsupport::endWithTheTest(*p);
    p->start(testsupport::findProgram(QStringLiteral("ffmpeg")),
             {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
              QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc2=size=320x180:rate=25"), QStringLiteral("-re"), QStringLiteral("-f"),
              QStringLiteral("lavfi"), QStringLiteral("-i"), toneSource(tones), QStringLiteral("-t"),
              QStringLiteral("120"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
              QStringLiteral("ultrafast"), QStringLiteral("-tune"), QStringLiteral("zerolatency"),
              QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
              QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("512k"),
              QStringLiteral("-f"), QStringLiteral("mpegts"),
              QStringLiteral("tcp://127.0.0.1:%1?listen=1").arg(port)});
    p->waitForStarted();
    return p;
}

// A data folder whose one scene plays the tones of toneSource for 20 s from a
// sound file, or with `camera` from the network camera at that address; the
// tone's channel, the master and Bus A at 0 dB, the master's processing off
// (its automatic level would lift a quiet programme). `more` adds settings.
// Returns the tone's channel key, empty on failure.
QString makeStudio(const testsupport::TempDataDir &home, const std::function<void(Database &, const QString &)> &more,
                   int tones = 0, const QString &camera = {})
{
    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    if (camera.isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), toneSource(tones) + QStringLiteral(":d=20"),
                 QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), tone});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
    }
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return {};
    Source sound;
    sound.kind = int(camera.isEmpty() ? SourceKind::SoundFile : SourceKind::Network);
    sound.name = QStringLiteral("Tone");
    sound.path = camera.isEmpty() ? tone : camera;
    sound.rect = QRectF(0, 0, 1, 1);
    sound.visible = true;
    db.addSource(db.addScene(QStringLiteral("Tone")), sound);
    db.setSetting(QStringLiteral("output/height"), 240);
    // A sound file plays on the video players' channel.
    const QString key = camera.isEmpty() ? QStringLiteral("video:") + tone : QStringLiteral("network:") + camera;
    const QJsonObject unity{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), false}};
    // The microphone is muted: on the test sound server it hears the shared null sink,
    // where other tests may play while this one measures.
    const QJsonObject mutedMic{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), true}};
    db.setSetting(QStringLiteral("audio/channels"), text({{key, unity},
                                                          {QStringLiteral("master"), unity},
                                                          {busId(0), unity},
                                                          {QStringLiteral("microphone"), mutedMic}}));
    AudioFxSettings flat;
    flat.on = false;
    db.setSetting(QStringLiteral("audio/fx"), text({{QStringLiteral("master"), audioFxToJson(flat)}}));
    if (more)
        more(db, key);
    return key;
}

QString readAll(QProcess &p)
{
    return QString::fromUtf8(p.readAllStandardError());
}

} // namespace

class TestStudioSoundDesk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void toneOnBusMonitor();
    void cueOnHeadphones_data();
    void cueOnHeadphones();
    void deskSwitches_data();
    void deskSwitches();
    void surroundRecording_data();
    void surroundRecording();
    void surroundFromACamera_data();
    void surroundFromACamera();

private:
    static void surroundColumns();
};

void TestStudioSoundDesk::initTestCase()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed");
}

void TestStudioSoundDesk::toneOnBusMonitor()
{
    if (!testsupport::testSoundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    const testsupport::NullSink bus(QStringLiteral("studio_bus_a"), 2, false);
    QVERIFY2(bus.loaded(), "pactl could not load a null sink");
    testsupport::TempDataDir home;
    const QString key = makeStudio(home, [&](Database &db, const QString &channel) {
        // The programme and Bus A (route bits 1 | 2), Bus A on the null sink.
        db.setSetting(QStringLiteral("audio/routes"), text({{channel, 3}}));
        db.setSetting(QStringLiteral("audio/busA"), bus.name());
    });
    QVERIFY(!key.isEmpty());

    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--quit-after"),
                  QStringLiteral("12")});
    QVERIFY(studio.waitForStarted());
    const bool playing = bus.waitForPlayer(8000);
    // The tone reaches the bus once the scene's sound file plays.
    QTest::qWait(1500);
    const QString heard = home.filePath(QStringLiteral("busa.wav"));
    const bool recorded = playing && bus.recordMonitor(heard, 3.0, 2);
    QVERIFY(studio.waitForFinished(40000));
    const QString said = readAll(studio);
    QVERIFY2(playing, qPrintable(said));
    QVERIFY(recorded);
    // An abort as it quits is no clean end, whatever code it leaves.
    QVERIFY2(studio.exitStatus() == QProcess::NormalExit && studio.exitCode() == 0, qPrintable(said.right(3000)));

    const testsupport::SoundLevels l = testsupport::measureSound(heard, 0.5, 2.5);
    qInfo("Bus A monitor: peak %.2f dBFS, RMS %.2f dBFS, %.2f LUFS", l.peak, l.rms, l.loudness);
    // Both channels carry the tone, so at 997 Hz the loudness reads as the peak.
    QVERIFY2(std::abs(l.peak - kToneDb) <= kWithin, qPrintable(QString::number(l.peak)));
    QVERIFY2(std::abs(l.rms - kSineRmsDb) <= kWithin, qPrintable(QString::number(l.rms)));
    QVERIFY2(std::abs(l.loudness - kToneDb) <= kWithin, qPrintable(QString::number(l.loudness)));
}

void TestStudioSoundDesk::cueOnHeadphones_data()
{
    QTest::addColumn<bool>("cued");
    QTest::addColumn<double>("peak");
    QTest::newRow("cued") << true << kToneDb;
    QTest::newRow("not cued") << false << -qInf();
}

void TestStudioSoundDesk::cueOnHeadphones()
{
    QFETCH(bool, cued);
    QFETCH(double, peak);
    if (!testsupport::testSoundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    const testsupport::NullSink phones(QStringLiteral("studio_phones"), 2, false);
    QVERIFY2(phones.loaded(), "pactl could not load a null sink");
    testsupport::TempDataDir home;
    // On Bus A alone: the programme the headphones hear uncued is silent.
    const QString key = makeStudio(home, [&](Database &db, const QString &channel) {
        db.setSetting(QStringLiteral("audio/routes"), text({{channel, 2}}));
    });
    QVERIFY(!key.isEmpty());
    QStringList args{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--quit-after"),
                     QStringLiteral("12"),         QStringLiteral("--test-headphones"), phones.name()};
    if (cued)
        args << QStringLiteral("--mixer-cue") << key;
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"), args);
    QVERIFY(studio.waitForStarted());
    const bool playing = phones.waitForPlayer(8000);
    QTest::qWait(1500);
    const QString heard = home.filePath(QStringLiteral("phones.wav"));
    const bool recorded = playing && phones.recordMonitor(heard, 3.0, 2);
    QVERIFY(studio.waitForFinished(40000));
    const QString said = readAll(studio);
    QVERIFY2(playing, qPrintable(said));
    QVERIFY(recorded);
    // An abort as it quits is no clean end, whatever code it leaves.
    QVERIFY2(studio.exitStatus() == QProcess::NormalExit && studio.exitCode() == 0, qPrintable(said.right(3000)));
    const double heardPeak = testsupport::measureSound(heard, 0.5, 2.5).peak;
    qInfo("headphones peak %.2f dBFS", heardPeak);
    if (std::isinf(peak))
        QVERIFY2(heardPeak < -60.0, qPrintable(QString::number(heardPeak)));
    else
        QVERIFY2(std::abs(heardPeak - peak) <= kWithin, qPrintable(QString::number(heardPeak)));
}

void TestStudioSoundDesk::deskSwitches_data()
{
    // %1 is the tone's channel key. The stored processing before the run has
    // trim 4, noise reduction 30 and de-ess 20 with processing off; `field`
    // and `value` name the one change expected, `on` the processing switch.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value2");
    QTest::addColumn<bool>("on");
    QTest::addColumn<double>("gain");
    QTest::newRow("GATE switches processing on") << "console-knob"
                                                 << "%1|gate|-50"
                                                 << "gate" << -50 << true << 0.0;
    QTest::newRow("TRIM leaves it off") << "console-knob"
                                        << "%1|trim|6"
                                        << "trim" << 6 << false << 0.0;
    QTest::newRow("a knob the strip lacks") << "console-knob"
                                            << "%1|nosuch|6"
                                            << "" << 0 << false << 0.0;
    QTest::newRow("an unknown channel") << "console-knob"
                                        << "nosuch|gate|-50"
                                        << "" << 0 << false << 0.0;
    QTest::newRow("equaliser band 2") << "equalizer"
                                      << "%1|2|6"
                                      << "g125" << 6 << true << 0.0;
    QTest::newRow("equaliser band 10") << "equalizer"
                                       << "%1|10|6"
                                       << "" << 0 << false << 0.0;
    QTest::newRow("fader") << "mixer-fader"
                           << "%1=-12"
                           << "" << 0 << false << -12.0;
    QTest::newRow("voice preset") << "audio-fx"
                                  << "%1=" + voicePresets().at(1).name << "preset" << 1 << false << 0.0;
}

void TestStudioSoundDesk::deskSwitches()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(int, value2);
    QFETCH(bool, on);
    QFETCH(double, gain);
    AudioFxSettings before;
    before.trim = 4;
    before.denoise = 30;
    before.deEss = 20;
    testsupport::TempDataDir home;
    const QString key = makeStudio(home, [&](Database &db, const QString &channel) {
        QJsonObject fx = stored(db, QStringLiteral("audio/fx"));
        fx.insert(channel, audioFxToJson(before));
        db.setSetting(QStringLiteral("audio/fx"), text(fx));
    });
    QVERIFY(!key.isEmpty());
    const auto run =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--") + option, QString(value).replace(QStringLiteral("%1"), key),
                                 QStringLiteral("--quit-after"), QStringLiteral("3")},
                                home, 60000);
    QVERIFY2(run.code == 0, qPrintable(run.err));

    AudioFxSettings expected = before;
    static const QHash<QString, std::function<void(AudioFxSettings &, int)>> change{
        {QStringLiteral("gate"), [](AudioFxSettings &f, int v) { f.gate = v; }},
        {QStringLiteral("trim"), [](AudioFxSettings &f, int v) { f.trim = v; }},
        {QStringLiteral("g125"), [](AudioFxSettings &f, int v) { f.g125 = v; }},
        {QStringLiteral("preset"), [](AudioFxSettings &f, int v) { f = voicePresets().at(v).settings; }},
    };
    if (!field.isEmpty())
        change.value(field)(expected, value2);
    if (field != QLatin1String("preset"))
        expected.on = on;
    Database db;
    QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
    const QJsonObject fx = stored(db, QStringLiteral("audio/fx"));
    QCOMPARE(text(fx.value(key).toObject()), text(audioFxToJson(expected)));
    QVERIFY(!fx.contains(QStringLiteral("nosuch")));
    const QJsonObject channel = stored(db, QStringLiteral("audio/channels")).value(key).toObject();
    QCOMPARE(channel.value(QStringLiteral("gain")).toDouble(), gain);
    QCOMPARE(channel.value(QStringLiteral("muted")).toBool(), false);
}

void TestStudioSoundDesk::surroundColumns()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("fx");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("layout");
}

void TestStudioSoundDesk::surroundRecording_data()
{
    // file: the sound file's channels; fx: the master's processing as a new
    // studio has it (its automatic level lifts the programme), else off.
    // camera: the same sound comes from a network camera the studio calls
    // (AAC in MPEG-TS over TCP).
    surroundColumns();
    QTest::newRow("stereo file, 5.1 recorded") << 2 << false << false << 6 << true << 6 << "5.1";
    QTest::newRow("stereo file, 7.1 recorded") << 2 << false << false << 8 << true << 8 << "7.1";
    QTest::newRow("stereo file, 5.1 not recorded") << 2 << false << false << 6 << false << 2 << "stereo";
    QTest::newRow("stereo file, stereo") << 2 << false << false << 0 << true << 2 << "stereo";
    QTest::newRow("5.1 file, 5.1") << 6 << false << true << 6 << true << 6 << "5.1";
    QTest::newRow("5.1 file, 7.1") << 6 << false << true << 8 << true << 8 << "7.1";
    QTest::newRow("7.1 file, 5.1") << 8 << false << true << 6 << true << 6 << "5.1";
    QTest::newRow("7.1 file, 7.1") << 8 << false << true << 8 << true << 8 << "7.1";
    QTest::newRow("5.1 file, stereo") << 6 << false << true << 0 << true << 2 << "stereo";
    QTest::newRow("7.1 file, stereo") << 8 << false << true << 0 << true << 2 << "stereo";
}

// A network camera's sound is live, arriving in bursts after a backlog as
// the stream starts: its rows run in a part of their own.
void TestStudioSoundDesk::surroundFromACamera_data()
{
    surroundColumns();
    QTest::newRow("5.1 camera, 5.1") << 6 << true << true << 6 << true << 6 << "5.1";
    QTest::newRow("5.1 camera, 7.1") << 6 << true << true << 8 << true << 8 << "7.1";
    QTest::newRow("7.1 camera, 5.1") << 8 << true << true << 6 << true << 6 << "5.1";
    QTest::newRow("7.1 camera, 7.1") << 8 << true << true << 8 << true << 8 << "7.1";
}

// The programme recording takes the surround layout, and each channel of the
// scene's file plays on the speaker the surround window places it on (in
// front by default: a stereo file on the front pair, a surround file's
// channels on their own speakers, a 7.1 file's backs with the sides in 5.1),
// at the level the stereo programme gives the file's front channels.
void TestStudioSoundDesk::surroundRecording()
{
    QFETCH(int, file);
    QFETCH(bool, camera);
    QFETCH(bool, fx);
    QFETCH(int, format);
    QFETCH(bool, record);
    QFETCH(int, channels);
    QFETCH(QString, layout);
    constexpr double kFrom = 3.0, kTo = 5.5;
    // The programme recording of the studio in that format, empty on failure.
    const auto recordIn = [&](testsupport::TempDataDir &home, int in, bool recordSurround) -> QString {
        QString address;
        std::unique_ptr<QProcess> sender;
        if (camera) {
            const quint16 port = testsupport::freeTcpPort();
            address = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
            sender = startToneCamera(port, file);
        }
        const auto stopSender = qScopeGuard([&] {
            if (sender) {
                sender->kill();
                sender->waitForFinished(5000);
            }
        });
        const QString key = makeStudio(
            home,
            [&](Database &db, const QString &) {
                if (fx)
                    db.setSetting(QStringLiteral("audio/fx"), QStringLiteral("{}"));
                db.setSetting(QStringLiteral("surround/format"), in);
                db.setSetting(QStringLiteral("surround/record"), recordSurround);
            },
            file, address);
        const QString folder = home.subdir(QStringLiteral("rec"));
        const auto run = testsupport::runProgram(
            QStringLiteral("Tremola"),
            {QStringLiteral("--test-record"), QStringLiteral("program"), QStringLiteral("--record-dir"), folder,
             QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("7")},
            home, 90000);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        if (key.isEmpty() || run.code != 0 || files.size() != 1) {
            qWarning("%s", qPrintable(run.err));
            return {};
        }
        return QDir(folder).filePath(files.first());
    };
    const QList<FileTone> &tones = fileTones(file);
    QList<double> pitches;
    for (const FileTone &t : tones)
        pitches << t.hz;

    // The stereo programme's level of the file's front left channel, once
    // for each file and processing.
    static QHash<QString, double> stereoLevels;
    const QString reference = QStringLiteral("%1 %2 %3").arg(file).arg(fx).arg(camera);
    if (!stereoLevels.contains(reference)) {
        testsupport::TempDataDir home;
        const QString stereo = recordIn(home, 0, true);
        QVERIFY(!stereo.isEmpty());
        stereoLevels.insert(reference, testsupport::toneLevels(stereo, kFrom, kTo, {tones.first().hz}, 0).first());
    }
    const double level = stereoLevels.value(reference);
    qInfo("stereo programme: the front left channel at %.1f dBFS", level);
    QVERIFY2(fx ? level > -40 : std::abs(level - kToneDb) <= kWithin, qPrintable(QString::number(level)));

    testsupport::TempDataDir home;
    const QString recorded = recordIn(home, format, record);
    QVERIFY(!recorded.isEmpty());
    const QJsonArray streams =
        testsupport::probe(recorded, {QStringLiteral("-select_streams"), QStringLiteral("a")})
            .value("streams")
            .toArray();
    QCOMPARE(streams.size(), 1);
    const QJsonObject sound = streams.first().toObject();
    QCOMPARE(sound.value(QStringLiteral("channels")).toInt(), channels);
    QCOMPARE(sound.value(QStringLiteral("channel_layout")).toString(), layout);
    // Each speaker, tone by tone.
    QList<QList<double>> heard;
    for (int c = 0; c < channels; ++c)
        heard << testsupport::toneLevels(recorded, kFrom, kTo, pitches, c);
    QStringList failures;
    for (int t = 0; t < tones.size(); ++t) {
        const int speaker = channels == 2 ? (t < 2 ? t : -1) : channels == 8 ? tones[t].speaker71 : tones[t].speaker51;
        QStringList where;
        for (int c = 0; c < channels; ++c)
            where << QStringLiteral("%1").arg(heard[c][t], 0, 'f', 1);
        qInfo("%.0f Hz by speaker: %s", tones[t].hz, qPrintable(where.join(QStringLiteral(", "))));
        // Folded to stereo, a file's other channels join the front pair.
        if (speaker < 0)
            continue;
        for (int c = 0; c < channels; ++c) {
            const bool ok = c == speaker ? std::abs(heard[c][t] - level) <= 1.0
                                         : channels == 2 || heard[c][t] < level - 30;
            if (!ok)
                failures << QStringLiteral("%1 Hz on speaker %2: %3 dBFS")
                                .arg(tones[t].hz)
                                .arg(c)
                                .arg(heard[c][t], 0, 'f', 1);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void TestStudioSoundDesk::surroundFromACamera()
{
    surroundRecording();
}

QTEST_GUILESS_MAIN(TestStudioSoundDesk)
#include "tst_studiosounddesk.moc"
