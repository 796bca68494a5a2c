// The studio program's sound desk, run unattended: a -20 dBFS 997 Hz tone
// routed to Bus A is heard on the bus's sound card at its own level, a cued
// channel on the headphones' card, the desk switches change only what their
// control changes, and the programme recording takes the surround layout.
#include "studio/app/database.h"
#include "studio/audio/audiofxsettings.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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

// A data folder whose one scene plays a 20 s stereo tone of 0.1 (-20 dBFS)
// from a sound file; the tone's channel, the master and Bus A at 0 dB, the
// master's processing off (its automatic level would lift a quiet programme).
// `more` adds settings. Returns the tone's channel key, empty on failure.
QString makeStudio(const testsupport::TempDataDir &home, const std::function<void(Database &, const QString &)> &more)
{
    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=0.1*sin(2*PI*997*t)|0.1*sin(2*PI*997*t):s=48000:d=20"), QStringLiteral("-c:a"),
             QStringLiteral("pcm_s16le"), tone});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return {};
    Source sound;
    sound.kind = int(SourceKind::SoundFile);
    sound.name = QStringLiteral("Tone");
    sound.path = tone;
    sound.visible = true;
    db.addSource(db.addScene(QStringLiteral("Tone")), sound);
    db.setSetting(QStringLiteral("output/height"), 240);
    // A sound file plays on the video players' channel.
    const QString key = QStringLiteral("video:") + tone;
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
    const testsupport::NullSink bus(QStringLiteral("studio_bus_a"), 2);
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
    QVERIFY2(playing, qPrintable(readAll(studio)));
    QVERIFY(recorded);
    QCOMPARE(studio.exitCode(), 0);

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
    const testsupport::NullSink phones(QStringLiteral("studio_phones"), 2);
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
    QVERIFY2(playing, qPrintable(readAll(studio)));
    QVERIFY(recorded);
    QCOMPARE(studio.exitCode(), 0);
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

void TestStudioSoundDesk::surroundRecording_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("layout");
    QTest::newRow("5.1 recorded") << 6 << true << 6 << "5.1";
    QTest::newRow("7.1 recorded") << 8 << true << 8 << "7.1";
    QTest::newRow("5.1 not recorded") << 6 << false << 2 << "stereo";
    QTest::newRow("stereo") << 0 << true << 2 << "stereo";
}

void TestStudioSoundDesk::surroundRecording()
{
    QFETCH(int, format);
    QFETCH(bool, record);
    QFETCH(int, channels);
    QFETCH(QString, layout);
    testsupport::TempDataDir home;
    const QString key = makeStudio(home, [&](Database &db, const QString &) {
        db.setSetting(QStringLiteral("surround/format"), format);
        db.setSetting(QStringLiteral("surround/record"), record);
    });
    QVERIFY(!key.isEmpty());
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"),
                                             {QStringLiteral("--test-record"), QStringLiteral("program"),
                                              QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                              QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("5")},
                                             home, 90000);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());
    const QJsonArray streams =
        testsupport::probe(file, {QStringLiteral("-select_streams"), QStringLiteral("a")}).value("streams").toArray();
    QCOMPARE(streams.size(), 1);
    const QJsonObject sound = streams.first().toObject();
    QCOMPARE(sound.value(QStringLiteral("channels")).toInt(), channels);
    QCOMPARE(sound.value(QStringLiteral("channel_layout")).toString(), layout);
    // A channel left in the middle plays on the front pair alone.
    for (int c = 0; c < channels; ++c) {
        const double peak = testsupport::measureSound(file, 1.5, 3.5, c).peak;
        if (c < 2)
            QVERIFY2(std::abs(peak - kToneDb) <= kWithin, qPrintable(QStringLiteral("%1: %2").arg(c).arg(peak)));
        else
            QVERIFY2(peak < -50.0, qPrintable(QStringLiteral("%1: %2").arg(c).arg(peak)));
    }
}

QTEST_GUILESS_MAIN(TestStudioSoundDesk)
#include "tst_studiosounddesk.moc"
