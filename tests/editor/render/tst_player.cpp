// Playback: the player's rules, its sound output and the --playtest mode.

#include "editor/render/placement.h"
#include "editor/render/player.h"
#include "editor/render/playerloudness.h"
#include "editor/render/soundout.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace editor;

namespace {

bool haveSoundServer()
{
    return qEnvironmentVariableIsSet("JORV_TEST_PULSE");
}

// A 2 s clip at 25 fps, 320 x 180, on V1, and a 1 kHz tone at half scale
// (exact PCM) on A1.
Project toneProject(const QString &video, const QString &tone, double trackDb = 0)
{
    Project p = testsupport::pictureAndToneProject(video, tone);
    p.track(p.trackIds(1).constFirst())->volume = trackDb;
    return p;
}

// The test server's null sink sleeps in 2 s blocks while no stream plays, so
// a new stream would wait up to 2 s for its first period; a silent stream
// beside ours keeps it running as a real device does.
class AwakeSink
{
public:
    AwakeSink()
    {
        if (!qEnvironmentVariableIsSet("JORV_TEST_PULSE") || testsupport::findProgram(QStringLiteral("pacat")).isEmpty())
            return;
        m_pacat.start(testsupport::findProgram(QStringLiteral("pacat")),
                      {QStringLiteral("--latency-msec=20"), QStringLiteral("/dev/zero")});
        if (m_pacat.waitForStarted())
            QTest::qWait(2500);
    }
    ~AwakeSink()
    {
        m_pacat.kill();
        m_pacat.waitForFinished();
    }

private:
    QProcess m_pacat;
};

} // namespace

class TstPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renderSizes_data();
    void renderSizes();
    void rulesWhileStopped();
    void cameraOverrideRedrawsTheStoppedFrame();
    void readersOfClipsLeftBehindAreReleased();
    void soundOutPadsAndMeasures();
    void recentSound();
    void runClock_data();
    void runClock();
    void soundBehind_data();
    void soundBehind();
    void preroll_data();
    void preroll();
    void loudnessOfATone();
    void playsToTheEnd();
    void rulesWhilePlaying();
    void keepsRealTime_data();
    void keepsRealTime();
    void playtestMode_data();
    void playtestMode();
    void playtestUnreadable();

private:
    using Run = testsupport::ProgramRun;
    Run runEditor(const QStringList &args);
    QString writeProject(const QString &name, const Project &p);

    testsupport::TempDataDir m_home;
    QString m_video;
    QString m_tone;
    QString m_silence;
    QString m_wideA;
    QString m_wideB;
    std::unique_ptr<AwakeSink> m_awake;
};

void TstPlayer::initTestCase()
{
    m_video = m_home.filePath(QStringLiteral("tone.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frames = 50;
    QString error;
    QVERIFY2(testsupport::makeVideo(m_video, spec, &error), qPrintable(error));
    m_tone = m_home.filePath(QStringLiteral("tone.wav"));
    QVERIFY(testsupport::makeToneWav(m_tone, 1000.0, 2.0, 0.5));
    m_silence = m_home.filePath(QStringLiteral("silence.wav"));
    QVERIFY(testsupport::makeToneWav(m_silence, 1000.0, 2.0, 0.0));
    // Two 720p films for the heavy plays, 4 s each.
    spec.width = 1280;
    spec.height = 720;
    spec.frames = 100;
    m_wideA = m_home.filePath(QStringLiteral("wide a.mp4"));
    QVERIFY2(testsupport::makeVideo(m_wideA, spec, &error), qPrintable(error));
    spec.painter = [](int i) { return testsupport::frameNumberPicture(1280, 720, 1000 + i); };
    m_wideB = m_home.filePath(QStringLiteral("wide b.mp4"));
    QVERIFY2(testsupport::makeVideo(m_wideB, spec, &error), qPrintable(error));
    m_awake = std::make_unique<AwakeSink>();
}

TstPlayer::Run TstPlayer::runEditor(const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral("JorvEditor"), args, m_home);
}

QString TstPlayer::writeProject(const QString &name, const Project &p)
{
    const QString path = m_home.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(p.writeDocument());
    return path;
}

void TstPlayer::renderSizes_data()
{
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("fits") << QSize(1280, 720) << QSize(1920, 1080) << 1 << QSize(1280, 720);
    QTest::newRow("never larger") << QSize(1280, 720) << QSize(640, 360) << 1 << QSize(640, 360);
    QTest::newRow("half") << QSize(1280, 720) << QSize(1920, 1080) << 2 << QSize(640, 360);
    QTest::newRow("odd sides even") << QSize(1001, 1001) << QSize(1920, 1080) << 1 << QSize(1000, 562);
    QTest::newRow("tall") << QSize(1280, 720) << QSize(1080, 1920) << 4 << QSize(100, 180);
    QTest::newRow("tiny") << QSize(1, 1) << QSize(1920, 1080) << 4 << QSize(2, 2);
}

void TstPlayer::renderSizes()
{
    QFETCH(QSize, limit);
    QFETCH(QSize, frame);
    QFETCH(int, scale);
    QFETCH(QSize, size);
    QCOMPARE(renderSize(limit, frame, scale), size);
}

void TstPlayer::rulesWhileStopped()
{
    Player player(QSize(320, 180));
    QSignalSpy playing(&player, &Player::playingChanged);
    player.play(); // empty sequence: nothing happens
    QVERIFY(!player.isPlaying());
    QCOMPARE(playing.count(), 0);
    player.setProject(toneProject(m_video, m_tone));
    QCOMPARE(player.length(), 50);
    player.seek(-5);
    QCOMPARE(player.position(), 0);
    player.seek(500);
    QCOMPARE(player.position(), 50);
    player.setPlaybackScale(3);
    QCOMPARE(player.playbackScale(), 1);
    player.setPlaybackScale(4);
    QCOMPARE(player.playbackScale(), 4);
    // A seek while stopped shows that one frame, at the reduced size.
    QSignalSpy shown(&player, &Player::frameShown);
    player.seek(10);
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.last().at(0).toLongLong(), 10);
    QCOMPARE(shown.last().at(1).value<QImage>().size(), QSize(80, 44));
}

void TstPlayer::cameraOverrideRedrawsTheStoppedFrame()
{
    Project p = toneProject(m_video, m_tone);
    for (Clip &c : p.clips)
        c.fx->is3d = true;
    Player player(QSize(320, 180));
    player.setProject(p);
    QSignalSpy shown(&player, &Player::frameShown);
    player.seek(10);
    QVERIFY(shown.wait(10000));
    const QImage own = shown.last().at(1).value<QImage>();
    QVERIFY(!player.hasCameraOverride());

    CameraPose turned;
    turned.pan = 30;
    shown.clear();
    QVERIFY(!cameraOverrideActive());
    player.setCameraOverride(&turned);
    player.setCameraOverride(&turned); // a new pose, still one live override
    QVERIFY(player.hasCameraOverride());
    QVERIFY(cameraOverrideActive()); // seen from any thread while the player holds it
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.last().at(0).toLongLong(), 10);
    QVERIFY(shown.last().at(1).value<QImage>() != own);

    // Cleared, the sequence's own camera is back.
    shown.clear();
    player.setCameraOverride(nullptr);
    QVERIFY(!player.hasCameraOverride());
    QVERIFY(!cameraOverrideActive());
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.last().at(1).value<QImage>(), own);
}

namespace {

// The files this process holds open: each picture reader of a video file holds one.
int openFiles()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

void TstPlayer::readersOfClipsLeftBehindAreReleased()
{
    // 150 clips of two frames, each of a file of its own (copies of one), so
    // that no clip takes over the reader of another nor finds its picture kept.
    constexpr int kClips = 150;
    constexpr int kLength = 2;
    Project p = testsupport::pictureAndToneProject(m_video, m_tone);
    const Media film = p.media.constFirst();
    const int32_t track = p.trackIds(0).constFirst();
    p.clips.removeIf([](const Clip &) { return true; });
    for (int i = 0; i < kClips; ++i) {
        Media m = film;
        m.path = m_home.filePath(QStringLiteral("copy-%1.mp4").arg(i));
        QVERIFY(QFile::exists(m.path) || QFile::copy(m_video, m.path));
        testsupport::put(p, p.addMedia(m), track, int64_t(i) * kLength, kLength);
    }
    Player player(QSize(320, 180));
    player.setProject(p);
    QSignalSpy shown(&player, &Player::frameShown);
    int early = -1;
    for (int i = 0; i < kClips; ++i) {
        shown.clear();
        player.seek(int64_t(i) * kLength);
        QVERIFY(shown.wait(10000));
        QCOMPARE(shown.last().at(0).toLongLong(), int64_t(i) * kLength);
        // The file's first frame: its number's first bit lit at the top left.
        QVERIFY(qGray(shown.last().at(1).value<QImage>().pixel(2, 2)) > 200);
        if (i == 30)
            early = openFiles();
    }
    // 120 clips further on, the player holds no more files than it did then.
    QVERIFY2(openFiles() <= early + 4,
             qPrintable(QStringLiteral("%1 files open, %2 at clip 30").arg(openFiles()).arg(early)));
}

void TstPlayer::soundOutPadsAndMeasures()
{
    SoundOut out;
    const float block[6] = {0.5f, -0.25f, -0.75f, 0.1f, 2.0f, 0.0f};
    {
        std::lock_guard lock(out.lock);
        out.appendLocked(block, 6);
    }
    QCOMPARE(out.queuedFrames(), 3);
    QByteArray data(5 * 8, '\x7f');
    QCOMPARE(out.read(data.data(), data.size()), qint64(40));
    const auto *f = reinterpret_cast<const float *>(data.constData());
    QCOMPARE(f[2], -0.75f);
    QCOMPARE(f[6], 0.0f); // an underrun is padded with silence
    QCOMPARE(f[9], 0.0f);
    QCOMPARE(out.peakLeft.exchange(0), 2.0f);
    QCOMPARE(out.peakRight.exchange(0), 0.25f);
    QCOMPARE(out.framesPlayed.load(), 3); // padding is not sound played
    // but time that went by: the two frames padded are dropped from what
    // comes next, which keeps its place on the run's time line.
    QCOMPARE(out.framesTaken.load(), 5);
    {
        std::lock_guard lock(out.lock);
        out.appendLocked(block, 6);
    }
    QCOMPARE(out.queuedFrames(), 1);
    // A skip drops queued frames first, then owes the rest.
    out.skip(3);
    QCOMPARE(out.queuedFrames(), 0);
    QCOMPARE(out.framesTaken.load(), 8);
    {
        std::lock_guard lock(out.lock);
        out.appendLocked(block, 6);
    }
    QCOMPARE(out.queuedFrames(), 1);
    QByteArray last(8, '\0');
    QCOMPARE(out.read(last.data(), last.size()), qint64(8));
    QCOMPARE(reinterpret_cast<const float *>(last.constData())[0], 2.0f); // the third frame of the block
    out.clear(); // a new run owes nothing
    // 16-bit output is clamped and rounded.
    out.isFloat = false;
    {
        std::lock_guard lock(out.lock);
        out.appendLocked(block, 6);
    }
    QByteArray pcm(3 * 4, 0);
    QCOMPARE(out.read(pcm.data(), pcm.size()), qint64(12));
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    QCOMPARE(s[0], qint16(16384));
    QCOMPARE(s[2], qint16(-24575));
    QCOMPARE(s[4], qint16(32767));
    QCOMPARE(out.bytesAvailable(), 65536);
    QCOMPARE(out.write("x", 1), qint64(-1));
}

void TstPlayer::recentSound()
{
    Player player(QSize(64, 36));
    QCOMPARE(player.recentSound(10000).size(), size_t(2 * 8192));
    QVERIFY(player.recentSound(-1).empty());
    QCOMPARE(player.recentSound(3).size(), size_t(6));
}

void TstPlayer::runClock_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<qint64>("clock");
    // Real time less what the sink's buffer holds back, whatever the sound did.
    QTest::newRow("with a sink") << qint64(1500) << 80 << qint64(1420);
    QTest::newRow("buffer still filling") << qint64(10) << 80 << qint64(-70);
    QTest::newRow("no sink") << qint64(1500) << 0 << qint64(1500);
}

void TstPlayer::runClock()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(int, latencyMs);
    QFETCH(qint64, clock);
    QCOMPARE(Player::runClockMs(elapsedMs, latencyMs), clock);
}

void TstPlayer::soundBehind_data()
{
    QTest::addColumn<qint64>("taken");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("skip");
    const qint64 slack = qint64(Player::kSoundSlackMs) * 48;
    QTest::newRow("its buffer ahead") << qint64(48000 + 3840) << qint64(1000) << qint64(0);
    QTest::newRow("a period late") << qint64(48000 - 960) << qint64(1000) << qint64(0);
    QTest::newRow("just within the slack") << qint64(48000) - slack << qint64(1000) << qint64(0);
    // A device that started half a second late, or stalled as long.
    QTest::newRow("half a second behind") << qint64(24000) << qint64(1000) << qint64(24000);
    QTest::newRow("not started") << qint64(0) << qint64(300) << qint64(14400);
}

void TstPlayer::soundBehind()
{
    QFETCH(qint64, taken);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, skip);
    QCOMPARE(Player::soundBehindFrames(taken, elapsedMs), skip);
}

void TstPlayer::preroll_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<qint64>("sound");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("done");
    const int full = Player::kAheadFrames;
    const qint64 enough = Player::kPrerollSoundFrames;
    QTest::newRow("lead and sound") << full << false << enough << qint64(30) << true;
    // The first picture alone: the next ones may still be opening their files.
    QTest::newRow("one picture") << 1 << false << enough << qint64(30) << false;
    QTest::newRow("short of the lead") << full - 1 << false << enough << qint64(300) << false;
    QTest::newRow("all to the end") << 2 << true << enough << qint64(30) << true;
    QTest::newRow("sound short") << full << false << enough - 1 << qint64(30) << false;
    QTest::newRow("waited long enough") << 0 << false << qint64(0) << qint64(Player::kPrerollMs) << true;
}

void TstPlayer::preroll()
{
    QFETCH(int, queued);
    QFETCH(bool, toEnd);
    QFETCH(qint64, sound);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, done);
    QCOMPARE(Player::prerollDone(queued, toEnd, sound, elapsedMs), done);
}

void TstPlayer::loudnessOfATone()
{
    LoudnessMeter meter;
    QCOMPARE(meter.integrated(), -100.0);
    QCOMPARE(meter.momentary(), -100.0);
    std::vector<float> tone(2 * 48000);
    for (int i = 0; i < 48000; ++i)
        tone[2 * size_t(i)] = tone[2 * size_t(i) + 1] = 0.5f * float(std::sin(2 * M_PI * 997.0 * i / 48000.0));
    for (int s = 0; s < 5; ++s)
        meter.push(tone.data(), 48000);
    // Half scale on both channels: -6 dB below a full-scale stereo sine (0 LUFS).
    QVERIFY2(std::fabs(meter.integrated() + 6.0) < 0.3, qPrintable(QString::number(meter.integrated())));
    QVERIFY(std::fabs(meter.momentary() + 6.0) < 0.3);
    QVERIFY(std::fabs(meter.shortTerm() + 6.0) < 0.3);
    QVERIFY(meter.truePeak >= 0.499f && meter.truePeak < 0.51f);
    QVERIFY(std::fabs(amplitudeToDb(meter.truePeak) + 6.02) < 0.1);
    QCOMPARE(amplitudeToDb(0.0f), -100.0);
    meter.reset();
    QCOMPARE(meter.integrated(), -100.0);
}

void TstPlayer::playsToTheEnd()
{
    Player player(QSize(320, 180));
    player.setProject(toneProject(m_video, m_tone));
    QSignalSpy playing(&player, &Player::playingChanged);
    QSignalSpy report(&player, &Player::playbackReport);
    float peak = 0;
    connect(&player, &Player::levels, this, [&peak](float l, float r) { peak = std::max({peak, l, r}); });
    player.seek(49);
    player.play(); // from the last frame: starts over
    QCOMPARE(player.position(), 0);
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
    QCOMPARE(playing.count(), 2);
    QCOMPARE(player.position(), 49); // parks on the last frame
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(1).toLongLong(), 0); // nothing dropped
    QVERIFY(report.first().at(0).toLongLong() >= 45);
    if (haveSoundServer()) {
        QVERIFY(player.hasSink());
        QVERIFY2(std::fabs(peak - 0.5f) < 0.02f, qPrintable(QString::number(peak)));
    }
}

void TstPlayer::rulesWhilePlaying()
{
    Player player(QSize(320, 180));
    player.setProject(toneProject(m_video, m_tone));
    player.seek(20);
    player.play();
    QCOMPARE(player.position(), 20);
    // Past the end while playing: the run starts over from the first frame.
    player.seek(500);
    QVERIFY(player.isPlaying());
    QCOMPARE(player.position(), 0);
    player.seek(-3);
    QCOMPARE(player.position(), 0);
    QSignalSpy levels(&player, &Player::levels);
    QSignalSpy playing(&player, &Player::playingChanged);
    QSignalSpy report(&player, &Player::playbackReport);
    player.stop();
    QVERIFY(!player.isPlaying());
    QCOMPARE(playing.count(), 1);
    QCOMPARE(playing.first().at(0).toBool(), false);
    QVERIFY(!levels.isEmpty());
    QCOMPARE(levels.last().at(0).toFloat(), 0.0f);
    QCOMPARE(levels.last().at(1).toFloat(), 0.0f);
    QCOMPARE(report.count(), 0); // nothing was shown in so short a run
    player.stop(); // a second stop does nothing
    QCOMPARE(playing.count(), 1);
}

void TstPlayer::keepsRealTime_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("awake"); // the sound device running when the play begins
    for (const char *kind : {"louvre", "carousel", "shake", "filmStrip", "glass"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << true;
    // The test server's idle null sink takes its first sound up to 2 s late,
    // as a device waking from sleep does.
    QTest::newRow("louvre, a device that starts late") << QStringLiteral("louvre") << false;
}

// A project too heavy for the machine's pace keeps real time all the same:
// two 720p films cut every 15 frames, each cut a 15-frame transition, over a
// tone. The playhead moves as the wall clock does, the pictures not drawn in
// time are dropped and told, and the sound plays.
void TstPlayer::keepsRealTime()
{
    QFETCH(QString, kind);
    QFETCH(bool, awake);
    if (!awake && !haveSoundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE)");
    constexpr int kFrames = 100, kCut = 15, kFirst = 5, kPlayMs = 2500;
    Project p;
    p.size = QSize(1280, 720);
    p.fps = 25;
    int32_t media[2];
    for (int i = 0; i < 2; ++i) {
        Media m;
        m.path = i == 0 ? m_wideA : m_wideB;
        m.hasVideo = true;
        m.size = p.size;
        m.fps = 25;
        m.durationUs = kFrames * 40000;
        media[i] = p.addMedia(m);
    }
    for (int start = 0, n = 0; start < kFrames; ++n) {
        Clip c = testsupport::makeClip(p.takeId(), media[n % 2], p.trackIds(0).constFirst(), start,
                                       std::min(n == 0 ? kFirst : kCut, kFrames - start));
        c.in = start;
        if (n > 0) {
            c.transition.kind = kind;
            c.transition.length = kCut;
        }
        start += int(c.length);
        p.clips.append(c);
    }
    Media tone;
    tone.path = m_tone;
    tone.hasAudio = true;
    tone.durationUs = 2000000;
    const int32_t toneMedia = p.addMedia(tone);
    for (int start = 0; start < kFrames; start += 50)
        p.clips.append(testsupport::makeClip(p.takeId(), toneMedia, p.trackIds(1).constFirst(), start, 50));
    p.sortClips();

    if (!awake)
        m_awake.reset();
    const auto wake = qScopeGuard([this] {
        if (!m_awake)
            m_awake = std::make_unique<AwakeSink>();
    });
    Player player(QSize(1280, 720));
    player.setProject(p);
    QSignalSpy report(&player, &Player::playbackReport);
    float peak = 0;
    connect(&player, &Player::levels, this, [&peak](float l, float r) { peak = std::max({peak, l, r}); });
    QElapsedTimer wall;
    wall.start();
    player.play();
    // Measured from the first move of the playhead (the run's preroll is
    // before it): the pace, not the start.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 10000);
    const qint64 t1 = wall.elapsed();
    const qint64 p1 = player.position();
    QTRY_VERIFY_WITH_TIMEOUT(wall.elapsed() >= t1 + kPlayMs, kPlayMs + 10000);
    const qint64 t2 = wall.elapsed();
    const qint64 p2 = player.position();
    player.stop();
    const double due = double(t2 - t1) * 25 / 1000;
    qInfo("%s: %lld frames in %lld ms (%.1f due), the play began after %lld ms", qPrintable(kind), p2 - p1, t2 - t1,
          due, t1);
    QVERIFY2(std::fabs(double(p2 - p1) - due) <= 2, qPrintable(QStringLiteral("%1 of %2").arg(p2 - p1).arg(due)));
    // The start waits for the preroll at most, and the sink's buffer.
    QVERIFY2(t1 <= Player::kPrerollMs + 1000, qPrintable(QString::number(t1)));
    // Every frame the playhead passed was shown or told as dropped.
    QCOMPARE(report.count(), 1);
    const qint64 shown = report.first().at(0).toLongLong(), dropped = report.first().at(1).toLongLong();
    qInfo("%lld shown, %lld dropped", shown, dropped);
    QVERIFY2(shown + dropped >= p2 - 2 && shown + dropped <= p2 + 2,
             qPrintable(QStringLiteral("%1 + %2 against %3").arg(shown).arg(dropped).arg(p2)));
    if (haveSoundServer() && player.hasSink())
        QVERIFY2(std::fabs(peak - 0.5f) < 0.02f, qPrintable(QString::number(peak)));
}

void TstPlayer::playtestMode_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("silent"); // the sound clip holds silence
    QTest::addColumn<double>("trackDb");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("peak");
    QTest::newRow("empty project") << true << false << 0.0 << "played to frame 0 of 0, " << "0.00";
    QTest::newRow("half-scale tone") << false << false << 0.0 << "played to frame 49 of 50, " << "0.50";
    QTest::newRow("tone at -6 dB") << false << false << -6.0 << "played to frame 49 of 50, " << "0.25";
    QTest::newRow("silent project") << false << true << 0.0 << "played to frame 49 of 50, " << "0.00";
}

void TstPlayer::playtestMode()
{
    QFETCH(bool, empty);
    QFETCH(bool, silent);
    QFETCH(double, trackDb);
    QFETCH(QString, start);
    QFETCH(QString, peak);
    if (!empty && !haveSoundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE)");
    if (!empty && testsupport::findProgram(QStringLiteral("pacat")).isEmpty())
        QSKIP("needs pacat to keep the test server's null sink running");
    const QString path = writeProject(QStringLiteral("play.jorvedit"), empty ? Project() : toneProject(m_video, silent ? m_silence : m_tone, trackDb));
    const Run r = runEditor({QStringLiteral("--playtest"), path});
    QCOMPARE(r.code, 0);
    const QString line = r.out.trimmed();
    // One line of the report's form, nothing else.
    QVERIFY2(QRegularExpression(QStringLiteral(
                 "^played to frame \\d+ of \\d+, \\d+ pictures shown, \\d+ dropped, peak level \\d+\\.\\d\\d$"))
                 .match(r.out)
                 .hasMatch(),
             qPrintable(r.out));
    QVERIFY2(line.startsWith(start), qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral("peak level ") + peak), qPrintable(line));
    if (!empty) {
        // Every frame of the 2 s clip was shown once, or told as dropped
        // where the machine could not keep up, plus the stopped pictures.
        const int shown = line.section(QLatin1Char(','), 1, 1).section(QLatin1Char(' '), 1, 1).toInt();
        const int dropped = line.section(QLatin1Char(','), 2, 2).section(QLatin1Char(' '), 1, 1).toInt();
        QVERIFY2(shown + dropped >= 50 && shown <= 53, qPrintable(line));
    }
}

void TstPlayer::playtestUnreadable()
{
    const QString bad = m_home.filePath(QStringLiteral("bad.jorvedit"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{ not a project");
    f.close();
    for (const QString &path : {bad, m_home.filePath(QStringLiteral("missing.jorvedit"))}) {
        const Run r = runEditor({QStringLiteral("--playtest"), path});
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
    }
}

QTEST_MAIN(TstPlayer)
#include "tst_player.moc"
