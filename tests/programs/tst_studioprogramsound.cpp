// The studio program's programme sound, run unattended: a -20 dBFS 997 Hz
// tone from a sound file on Program is recorded at its own level, measured by
// ffmpeg's astats and ebur128.
#include "studio/app/database.h"
#include "studio/audio/audiofxsettings.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cmath>

class TestStudioProgramSound : public QObject
{
    Q_OBJECT
private slots:
    void toneKeepsItsLevel();
    void fileSoundFollowsItsScene_data();
    void fileSoundFollowsItsScene();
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

// Five unattended seconds recording Program into "rec" of home.
testsupport::ProgramRun recordProgram(const testsupport::TempDataDir &home)
{
    return testsupport::runProgram(QStringLiteral("Tremola"),
                                   {QStringLiteral("--test-record"), QStringLiteral("program"),
                                    QStringLiteral("--record-dir"), home.subdir(QStringLiteral("rec")),
                                    QStringLiteral("--record-after"), QStringLiteral("0"),
                                    QStringLiteral("--quit-after"), QStringLiteral("5")},
                                   home, 90000);
}

} // namespace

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

QTEST_GUILESS_MAIN(TestStudioProgramSound)
#include "tst_studioprogramsound.moc"
