// The studio program's programme sound, run unattended: a -20 dBFS 997 Hz
// tone from a sound file on Program is recorded at its own level, measured by
// ffmpeg's astats and ebur128; sources opened ahead of their turn beside a
// tone on air are silent in the recording, read by pitch.
#include "studio/app/database.h"
#include "studio/audio/audiofxsettings.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cmath>

class TestStudioProgramSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void toneKeepsItsLevel();
    void fileSoundFollowsItsScene_data();
    void fileSoundFollowsItsScene();
    void onlyWhatIsOnAirIsHeard_data();
    void onlyWhatIsOnAirIsHeard();

private:
    testsupport::TempDataDir m_fixtures;
    QHash<int, QString> m_tones; // a clip of each pitch
};

namespace {

// The channel and the master at 0 dB, the master without its automatic level
// (which would lift a quiet programme), the microphone muted: on the test
// sound server it hears the shared null sink, where other tests (and this
// programme's own monitor) may play.
void storeFlatMix(Database &db, const QString &channel)
{
    const QJsonObject unity{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), false}};
    const QJsonObject mutedMic{{QStringLiteral("gain"), 0.0}, {QStringLiteral("muted"), true}};
    const QJsonObject channels{
        {channel, unity}, {QStringLiteral("master"), unity}, {QStringLiteral("microphone"), mutedMic}};
    db.setSetting(QStringLiteral("audio/channels"),
                  QString::fromUtf8(QJsonDocument(channels).toJson(QJsonDocument::Compact)));
    AudioFxSettings flat;
    flat.on = false;
    const QJsonObject fx{{QStringLiteral("master"), audioFxToJson(flat)}};
    db.setSetting(QStringLiteral("audio/fx"), QString::fromUtf8(QJsonDocument(fx).toJson(QJsonDocument::Compact)));
}

// Unattended seconds recording Program into "rec" of home.
testsupport::ProgramRun recordProgram(const testsupport::TempDataDir &home, const QStringList &more = {},
                                      int seconds = 5)
{
    return testsupport::runProgram(QStringLiteral("Tremola"),
                                   QStringList{QStringLiteral("--test-record"), QStringLiteral("program"),
                                               QStringLiteral("--record-dir"), home.subdir(QStringLiteral("rec")),
                                               QStringLiteral("--record-after"), QStringLiteral("0"),
                                               QStringLiteral("--quit-after"), QString::number(seconds)}
                                       + more,
                                   home, 90000);
}

constexpr int kOnAirHz = 440;
const QList<int> kPitches{kOnAirHz, 550, 660, 770};

// A whole-frame video file layer.
Source videoLayer(const QString &name, const QString &path)
{
    Source file;
    file.kind = int(SourceKind::VideoFile);
    file.name = name;
    file.path = path;
    file.rect = QRectF(0, 0, 1, 1);
    file.visible = true;
    return file;
}

// A whole-frame web page that plays a tone of its own, written to path.
Source pageLayer(const QString &path, int hz)
{
    QFile page(path);
    if (page.open(QIODevice::WriteOnly))
        page.write(QStringLiteral("<html><body style='margin:0;background:#4060c0'><script>"
                                  "const ctx = new AudioContext(); const tone = ctx.createOscillator();"
                                  "tone.frequency.value = %1; const level = ctx.createGain(); level.gain.value = 0.25;"
                                  "tone.connect(level).connect(ctx.destination); tone.start();"
                                  "</script></body></html>")
                       .arg(hz)
                       .toUtf8());
    Source s;
    s.kind = int(SourceKind::WebPage);
    s.name = QStringLiteral("Page %1").arg(hz);
    s.path = path;
    s.rect = QRectF(0, 0, 1, 1);
    s.visible = true;
    return s;
}

} // namespace

void TestStudioProgramSound::initTestCase()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        return;
    // Long enough for every run; a quarter of full scale each, so that tones
    // heard together never clip.
    for (const int hz : kPitches) {
        const QString path = m_fixtures.filePath(QStringLiteral("tone%1.mp4").arg(hz));
        testsupport::VideoSpec spec;
        spec.width = 160;
        spec.height = 90;
        spec.frames = 25 * 14;
        spec.withTone = true;
        spec.toneHz = hz;
        spec.toneAmplitude = 0.25;
        QString error;
        QVERIFY2(testsupport::makeVideo(path, spec, &error), qPrintable(error));
        m_tones.insert(hz, path);
    }
}

void TestStudioProgramSound::toneKeepsItsLevel()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed");
    testsupport::TempDataDir home;
    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("aevalsrc=0.1*sin(2*PI*997*t)|0.1*sin(2*PI*997*t):s=48000:d=20"),
                 QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), tone});
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    }
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        Source sound;
        sound.kind = int(SourceKind::SoundFile);
        sound.name = QStringLiteral("Tone");
        sound.path = tone;
        sound.visible = true;
        db.addSource(db.addScene(QStringLiteral("Tone")), sound);
        db.setSetting(QStringLiteral("output/height"), 240);
        // A sound file plays on the video players' channel.
        storeFlatMix(db, QStringLiteral("video:") + tone);
    }
    const auto run = recordProgram(home);
    const QString folder = home.subdir(QStringLiteral("rec"));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());

    const testsupport::SoundLevels levels = testsupport::measureSound(file, 1.5, 3.5);
    const double peak = levels.peak;
    const double rms = levels.rms;
    const double loudness = levels.loudness;
    qInfo("peak %.2f dBFS, RMS %.2f dBFS, %.2f LUFS", peak, rms, loudness);
    // A sine's RMS is 3.01 dB under its peak; both channels carry it, so at
    // 997 Hz the loudness reads as the peak.
    QVERIFY2(std::abs(peak + 20.0) <= 0.5, qPrintable(QString::number(peak)));
    QVERIFY2(std::abs(rms + 23.01) <= 0.5, qPrintable(QString::number(rms)));
    QVERIFY2(std::abs(loudness + 20.0) <= 0.5, qPrintable(QString::number(loudness)));
}

void TestStudioProgramSound::fileSoundFollowsItsScene_data()
{
    QTest::addColumn<bool>("fileOnAir");
    QTest::newRow("file's scene on air") << true;
    QTest::newRow("file's scene off air") << false;
}

// A colour scene and a scene with a video that carries a 440 Hz tone; the
// first scene in the rundown is on Program from the start.
void TestStudioProgramSound::fileSoundFollowsItsScene()
{
    QFETCH(bool, fileOnAir);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed");
    testsupport::TempDataDir home;
    const QString video = home.filePath(QStringLiteral("tone.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 25 * 12;
    spec.withTone = true;
    spec.toneHz = 440;
    spec.toneAmplitude = 0.5;
    QString error;
    QVERIFY2(testsupport::makeVideo(video, spec, &error), qPrintable(error));
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        Source colour;
        colour.kind = int(SourceKind::SolidColor);
        colour.name = QStringLiteral("Blue");
        colour.color = Qt::blue;
        colour.rect = QRectF(0, 0, 1, 1);
        colour.visible = true;
        Source file;
        file.kind = int(SourceKind::VideoFile);
        file.name = QStringLiteral("Tone");
        file.path = video;
        file.rect = QRectF(0, 0, 1, 1);
        file.visible = true;
        if (fileOnAir) {
            db.addSource(db.addScene(QStringLiteral("Tone")), file);
            db.addSource(db.addScene(QStringLiteral("Colour")), colour);
        } else {
            db.addSource(db.addScene(QStringLiteral("Colour")), colour);
            db.addSource(db.addScene(QStringLiteral("Tone")), file);
        }
        db.setSetting(QStringLiteral("output/height"), 240);
        // A video file's channel is its path.
        storeFlatMix(db, video);
    }
    const auto run = recordProgram(home);
    const QString folder = home.subdir(QStringLiteral("rec"));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const testsupport::SoundLevels levels = testsupport::measureSound(QDir(folder).filePath(files.first()), 1.5, 3.5);
    qInfo("RMS %.2f dBFS, peak %.2f dBFS", levels.rms, levels.peak);
    if (fileOnAir) // a sine of amplitude 0.5: -6 dBFS peak, -9 dBFS RMS
        QVERIFY2(std::abs(levels.rms + 9.03) <= 1.5, qPrintable(QString::number(levels.rms)));
    else
        QVERIFY2(levels.rms < -70.0, qPrintable(QString::number(levels.rms)));
}

void TestStudioProgramSound::onlyWhatIsOnAirIsHeard_data()
{
    // {N} stands for the clip of N Hz. The 440 Hz scene is on Program throughout.
    QTest::addColumn<QStringList>("steps");   // scripted window commands
    QTest::addColumn<QStringList>("options"); // more of the command line
    QTest::addColumn<bool>("otherScene");     // a second scene with the 660 Hz clip
    QTest::addColumn<bool>("videoIntro");     // an intro that plays the 660 Hz clip
    QTest::addColumn<bool>("pages");          // a 550 Hz page on Program and, with otherScene, a 660 Hz one
    QTest::addColumn<QList<int>>("heard");
    QTest::addColumn<QList<int>>("silent");
    const QStringList none;
    QTest::newRow("the playout's next clip")
        << QStringList{"poadd={550}@800", "poadd={660}@900", "poplay@1200"} << none << false << false
        << false << QList<int>{440, 550} << QList<int>{660};
    QTest::newRow("an instant clip over the rundown")
        << QStringList{"poadd={550}@800", "poadd={660}@900", "poplay@1200", "popad=0,{770}@1800"} << none << false
        << false << false << QList<int>{440, 770} << QList<int>{550, 660};
    QTest::newRow("a playout clip taken off air")
        << QStringList{"poadd={660}@800", "poplay@1000", "postop@2000"} << none << false << false << false << QList<int>{440}
        << QList<int>{660};
    QTest::newRow("a replay angle") << QStringList{"replaycmd=angle=1,{660}@800"} << none << false << false
                                    << false << QList<int>{440} << QList<int>{660};
    QTest::newRow("a stinger") << none << QStringList{"--stinger", "{660}"} << false << false << false << QList<int>{440}
                               << QList<int>{660};
    QTest::newRow("a video intro waiting") << none << none << false << true << false << QList<int>{440} << QList<int>{660};
    QTest::newRow("a video intro on air")
        << QStringList{"introplay=0@2000"} << none << false << true << false << QList<int>{440, 660} << QList<int>{};
    QTest::newRow("a video intro that ended") << QStringList{"introplay=0@1500", "introstop@2500"} << none << false
                                              << true << false << QList<int>{440} << QList<int>{660};
    QTest::newRow("a scene in Preview") << QStringList{"rundownsel=1@800"} << none << true << false
                                        << false << QList<int>{440} << QList<int>{660};
    QTest::newRow("a scene in the scene bank") << none << none << true << false << false << QList<int>{440}
                                               << QList<int>{660};
    QTest::newRow("a web page off air beside one on air") << none << none << true << false << true
                                                          << QList<int>{440, 550} << QList<int>{660};
    QTest::newRow("the scene taken off air") << QStringList{"air=1@1500"} << none << true << false << false << QList<int>{660}
                                             << QList<int>{440};
}

void TestStudioProgramSound::onlyWhatIsOnAirIsHeard()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, options);
    QFETCH(bool, otherScene);
    QFETCH(bool, videoIntro);
    QFETCH(bool, pages);
    QFETCH(QList<int>, heard);
    QFETCH(QList<int>, silent);
    if (m_tones.isEmpty())
        QSKIP("ffmpeg is needed");
    if (pages && !testsupport::testSoundServer())
        QSKIP("a page's sound needs the test sound server (JORV_TEST_PULSE=1)");
    const auto withClips = [this](QStringList texts) {
        for (QString &t : texts)
            for (auto it = m_tones.cbegin(); it != m_tones.cend(); ++it)
                t.replace(QStringLiteral("{%1}").arg(it.key()), it.value());
        return texts;
    };
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 tone = db.addScene(QStringLiteral("Tone"));
        db.addSource(tone, videoLayer(QStringLiteral("Tone"), m_tones[kOnAirHz]));
        const qint64 other = otherScene ? db.addScene(QStringLiteral("Other")) : 0;
        if (other && !pages)
            db.addSource(other, videoLayer(QStringLiteral("Other"), m_tones[660]));
        if (pages) {
            db.addSource(tone, pageLayer(home.filePath(QStringLiteral("on.html")), 550));
            if (other)
                db.addSource(other, pageLayer(home.filePath(QStringLiteral("off.html")), 660));
        }
        if (videoIntro) {
            const QJsonObject intro{{QStringLiteral("name"), QStringLiteral("Clip")},
                                    {QStringLiteral("style"), 6},
                                    {QStringLiteral("media"), m_tones[660]},
                                    {QStringLiteral("quiet"), false},
                                    {QStringLiteral("after"), 0}};
            db.setSetting(QStringLiteral("intro/items"), QJsonDocument(QJsonArray{intro}).toJson(QJsonDocument::Compact));
        }
        db.setSetting(QStringLiteral("output/height"), 240);
        storeFlatMix(db, m_tones[kOnAirHz]);
    }
    QStringList more = withClips(options);
    if (!steps.isEmpty())
        more << QStringLiteral("--ui-test") << withClips(steps).join(QLatin1Char(';'));
    // A page sounds once the web engine has loaded it, seconds later on a busy machine.
    const int seconds = pages ? 13 : 7;
    const auto run = recordProgram(home, more, seconds);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QList<double> pitches;
    for (const int hz : kPitches)
        pitches.append(hz);
    // After every step: what is on air then is heard at its level (-12 dBFS,
    // -18 dBFS at the default fader), what is only cued is not there at all.
    const QList<double> levels =
        testsupport::toneLevels(QDir(folder).filePath(files.first()), seconds - 2.5, seconds - 1.0, pitches);
    QString read;
    for (int i = 0; i < kPitches.size(); ++i)
        read += QStringLiteral(" %1 Hz %2 dB").arg(kPitches[i]).arg(levels[i], 0, 'f', 1);
    qInfo("%s", qPrintable(read));
    for (const int hz : heard)
        QVERIFY2(levels[kPitches.indexOf(hz)] > -30.0, qPrintable(QStringLiteral("%1 Hz not heard:").arg(hz) + read));
    for (const int hz : silent)
        QVERIFY2(levels[kPitches.indexOf(hz)] < -50.0, qPrintable(QStringLiteral("%1 Hz heard:").arg(hz) + read));
}

QTEST_GUILESS_MAIN(TestStudioProgramSound)
#include "tst_studioprogramsound.moc"
