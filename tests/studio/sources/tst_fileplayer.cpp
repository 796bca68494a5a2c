/*
 * Plays a short film made by ffmpeg through FilePlayer and checks picture and sound against the
 * real clock. Frames go from the player's handlers to a test for the white picture, and sound goes
 * into AudioCapture, whose mix the test reads back at the pace of the clock. Both are timed from
 * the same start, so flash and beep can be compared in milliseconds. The later tests leave out the
 * mix: one compares sought pictures with ffmpeg's own decode, the other feeds whole, cut, garbage
 * and stalled files and checks the end reported. The mix must outlive the player that feeds it.
 */
#include "studio/audio/audiocapture.h"
#include "studio/sources/fileplayer.h"
#include "studio/sources/frameconvert.h"

#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// The one source id for setting the gain, feeding sound and dropping it; they must agree or the
// calls would reach different sources.
const QString kId = QStringLiteral("video:film");
constexpr double kFlashMs = 800; // the white frame and the beep's first sample
// Far below the beep's peak of 0.5, yet crossed at once: one sample after its start at 48 kHz the
// beep is at 0.5 * sin(2 * pi / 48), about 0.065.
constexpr float kLoud = 0.02f;

// The engine on the real clock, its programme read as the clock runs.
struct Mix
{
    // Declared before audio because members are built in order; msNow() would otherwise lag behind
    // the engine.
    const Clock::time_point start = Clock::now(); // the engine's clock starts with it
    AudioCapture audio;
    int key = -1;
    qint64 first = 0; // the mix frame of heard[0]
    // Interleaved stereo, two floats a frame, so heard.size() / 2 is the number of frames read so
    // far.
    std::vector<float> heard;

    Mix()
    {
        audio.setGain(kId, 0, false);
        // The position is read on both sides of openMix(). If it moved in between, first might not
        // be the frame where this reader begins, so the mix is closed and opened again until both
        // readings agree.
        do {
            if (key >= 0)
                audio.closeMix(key);
            first = audio.mixPosition();
            key = audio.openMix();
        } while (audio.mixPosition() != first);
    }
    double msNow() const { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
    double msOf(size_t frame) const { return double(first + qint64(frame)) * 1000.0 / AudioCapture::kRate; }
    // Reads the programme on the clock for ms, or until done says so.
    void run(double ms, const std::function<bool()> &done = {})
    {
        const double until = msNow() + ms;
        while (msNow() < until && !(done && done())) {
            // Counted from the start of the clock and not from the last turn, so a late wake-up or
            // the time between two runs is made good by a longer read and no frame is skipped.
            const qint64 due = qint64(msNow() * AudioCapture::kRate / 1000) - first;
            const qint64 have = qint64(heard.size() / 2);
            if (due > have) {
                // Resized before data() is taken, since growing the vector may move its storage.
                heard.resize(size_t(due) * 2);
                audio.readMix(key, heard.data() + have * 2, int(due - have));
            }
            // Nothing here handles events: the player's handlers have to run on another thread
            // while this one sleeps.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The time of the first loud frame at or after fromMs; -1 when none.
    double firstLoudMs(double fromMs = 0) const
    {
        // Only the left channel is looked at; the film's two channels carry the same signal.
        for (size_t i = 0; i < heard.size() / 2; ++i)
            if (msOf(i) >= fromMs && std::abs(heard[i * 2]) > kLoud)
                return msOf(i);
        return -1;
    }
    double energy() const
    {
        // Sum of squares of the left channel. Silence adds nothing, so a gap between two parts of
        // the beep leaves the sum as it is.
        double sum = 0;
        for (size_t i = 0; i < heard.size() / 2; ++i)
            sum += double(heard[i * 2]) * heard[i * 2];
        return sum;
    }
    double lastLoudMs() const
    {
        // Counts down with the test before the decrement, so the unsigned index ends at 0 without
        // wrapping and an empty recording gives -1.
        for (size_t i = heard.size() / 2; i-- > 0;)
            if (std::abs(heard[i * 2]) > kLoud)
                return msOf(i);
        return -1;
    }
};

// A file player feeding the mix, noting when the white frame is handed out.
struct Playing
{
    std::atomic<double> flashMs{-1}; // the latest
    std::atomic<int> flashes{0};
    // Last member, so it is destroyed first, while the counters its handlers write to still exist.
    std::unique_ptr<FilePlayer> player;

    // The handlers keep this and mix by reference: a Playing must stay where it was built, and mix
    // has to be declared before it in each test.
    Playing(Mix &mix, const QString &path, bool loop = false)
    {
        FilePlayer::Handlers h;
        h.onFrame = [this, &mix](const av::SharedFrame &f, qint64) {
            const AVFrame *p = f.get();
            // Luma of the centre pixel: for the 64x48 film, row 24 and column 32. The row is
            // stepped by linesize, which may be wider than the picture.
            const bool white = p->data[0][(p->height / 2) * p->linesize[0] + p->width / 2] > 128;
            if (white) {
                // The time is stored before the count rises, so a test that waits for the count
                // then reads the time of that flash.
                flashMs = mix.msNow();
                ++flashes;
            }
        };
        h.onSound = [&mix](const float *s, int frames, const float *) { mix.audio.feedSource(kId, s, frames, 2, 48000, true); };
        h.onSoundDropped = [&mix] { mix.audio.dropQueued(kId); };
        player = std::make_unique<FilePlayer>(path, loop, std::move(h));
    }
};

} // namespace

class TestFilePlayer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_film;

private slots:
    void initTestCase()
    {
        // Skipping here skips the whole class, since every test plays this film or a film made by
        // ffmpeg.
        const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("no ffmpeg");
        // Black pictures with one white frame at 0.8 s; silence, then a 1 kHz
        // beep from the same instant, exact to the sample.
        m_film = m_dir.filePath(QStringLiteral("flash.mkv"));
        QProcess p;
        // Picture 20 at 25 a second starts at 20 * 40 = 800 ms, where the beep's expression
        // switches on. Motion JPEG codes each picture by itself and PCM keeps every sample, so
        // neither edge is smeared by the coding.
        p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                         "color=c=black:s=64x48:r=25:d=1.6,"
                         "drawbox=x=0:y=0:w=64:h=48:c=white:t=fill:enable='eq(n,20)'",
                         "-f", "lavfi", "-i",
                         "aevalsrc='if(gte(t,0.8),0.5*sin(2*PI*1000*t),0)|if(gte(t,0.8),0.5*sin(2*PI*1000*t),0)'"
                         ":s=48000:d=1.6",
                         "-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p", "-c:a", "pcm_s16le", m_film});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
    }

    void soundMeetsPicture_data()
    {
        // A seekMs of -1 means no seek; pass is the flash to measure, and anything above 1 makes
        // the player loop.
        QTest::addColumn<int>("seekMs");
        QTest::addColumn<int>("pass");
        QTest::newRow("from the start") << -1 << 1;
        QTest::newRow("after a seek") << 300 << 1;
        QTest::newRow("looped round") << -1 << 2;
    }
    void soundMeetsPicture()
    {
        QFETCH(int, seekMs);
        QFETCH(int, pass);
        Mix mix;
        Playing film(mix, m_film, pass > 1);
        // 300 ms lies before the flash at 800 ms, so the flash is still to come after the seek.
        if (seekMs >= 0)
            film.player->seek(seekMs);
        // Ends as soon as the flash is counted; 5 s is only the limit. The second pass flashes at
        // about 1600 + 800 = 2400 ms.
        mix.run(5000, [&] { return film.flashes >= pass; });
        QCOMPARE(film.flashes.load(), pass);
        // Reads on so that a beep later than its picture is heard too. The search then starts 500
        // ms before the flash: in the second pass that is about 1900 ms, after the first beep's
        // end at 1600 and inside the 800 ms of silence.
        mix.run(200);
        // The beep of the pass starts after the silence before it.
        const double beep = mix.firstLoudMs(film.flashMs - 500);
        QVERIFY(beep >= 0);
        // 10 ms is a quarter of a picture's 40 ms.
        QVERIFY2(std::abs(beep - film.flashMs) < 10,
                 qPrintable(QStringLiteral("beep at %1 ms, flash at %2 ms").arg(beep).arg(film.flashMs)));
    }

    void pauseAndSeekDropQueuedSound_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::newRow("pause") << true;
        QTest::newRow("seek to the silence") << false;
    }
    void pauseAndSeekDropQueuedSound()
    {
        QFETCH(bool, pause);
        Mix mix;
        Playing film(mix, m_film);
        mix.run(3000, [&] { return film.flashMs >= 0; });
        // Leaves the cut about 300 ms into the beep, with some 500 ms still to play, so sound that
        // goes on after the cut would show.
        mix.run(300);
        // Taken before the call, so the time the call itself needs counts against the 20 ms
        // allowed below.
        const double cut = mix.msNow();
        if (pause)
            film.player->pause();
        else
            film.player->seek(100);
        // After the seek to 100 ms the film is silent for 700 ms, longer than this run, so any
        // loud sample well after the cut is old sound.
        mix.run(300);
        // Without this check a film that never sounded would pass the next one.
        QVERIFY(mix.firstLoudMs(cut - 50) >= 0); // the beep played up to the cut
        const double last = mix.lastLoudMs();
        QVERIFY2(last < cut + 20, qPrintable(QStringLiteral("sound until %1 ms, cut at %2 ms").arg(last).arg(cut)));
    }

    void pauseAndPlayLoseNoSound()
    {
        Mix mix;
        Playing film(mix, m_film);
        mix.run(3000, [&] { return film.flashMs >= 0; });
        // Pauses in the middle of the beep, where lost or repeated sound changes the energy.
        mix.run(300);
        film.player->pause();
        mix.run(200);
        film.player->play();
        // Longer than the roughly 500 ms of beep left, so its end is included.
        mix.run(1000);
        // The whole 0.8 s beep once: the sound handed over before the pause
        // comes again after it, none lost and none twice.
        const double whole = 0.8 * AudioCapture::kRate * 0.5 * 0.5 / 2;
        // A sine of amplitude 0.5 has a mean square of 0.5 * 0.5 / 2 = 0.125, so 0.8 s gives 0.1 *
        // kRate. The 3 % allowed is about 24 ms of beep lost or doubled.
        QVERIFY2(std::abs(mix.energy() / whole - 1) < 0.03, qPrintable(QString::number(mix.energy() / whole)));
    }

    void seekShowsTheWholePictureThere_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("encode");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QList<qint64>>("times");
        const QStringList h264 {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"};
        const QStringList second {"-g", "25"};
        // Multiples of 40 ms, so each names a picture exactly. 2520 is picture 63, 13 past the key
        // frame at 50 when they come every 25; 1320 is picture 33, behind it; 0 is the start.
        const QList<qint64> times {2520, 1320, 0};
        QTest::newRow("H.264 .ts, key frame every second") << "ts" << h264 + second << 4 << times;
        // Four seconds are 100 pictures, fewer than the encoder's default group of 250.
        QTest::newRow("H.264 .ts, one key frame") << "ts" << h264 << 4 << times;
        QTest::newRow("HEVC .ts, key frame every second")
            << "ts" << QStringList {"-c:v", "libx265", "-preset", "veryfast", "-x265-params", "log-level=error"} + second
            << 4 << times;
        QTest::newRow("MPEG-2 .ts") << "ts" << QStringList {"-c:v", "mpeg2video", "-q:v", "3", "-g", "12"} << 4
                                    << times;
        QTest::newRow("H.264 .mp4, key frame every second") << "mp4" << h264 + second << 4 << times;
        QTest::newRow("VP9 .webm, key frame every second")
            << "webm" << QStringList {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"} + second << 4
            << times;
        // x264's default group at 25 a second: ten seconds.
        QTest::newRow("H.264 .ts, key frame every ten seconds")
            << "ts" << h264 + QStringList {"-g", "250"} << 30 << QList<qint64> {12000, 14960, 0};
        const QStringList hevc {"-c:v", "libx265", "-preset", "veryfast", "-x265-params", "log-level=error"};
        // In this mode each 188-byte transport packet gets a four-byte prefix, which makes 192
        // bytes.
        const QStringList m2ts {"-f", "mpegts", "-mpegts_m2ts_mode", "1"};
        QTest::newRow("H.264 .m2ts") << "m2ts" << h264 + second + m2ts << 4 << times;
        QTest::newRow("HEVC .mts, key frame every second") << "mts" << hevc + second + m2ts << 4 << times;
        QTest::newRow("HEVC .mp4") << "mp4" << hevc + QStringList {"-tag:v", "hvc1"} << 4 << times;
        QTest::newRow("MPEG-2 .mkv") << "mkv" << QStringList {"-c:v", "mpeg2video", "-q:v", "3", "-g", "12"} << 4
                                     << times;
        // FFmpeg carries AV1 and ProRes in no transport stream it can read back.
        QTest::newRow("AV1 .mkv") << "mkv" << QStringList {"-c:v", "libsvtav1", "-preset", "12"} + second << 4 << times;
        // ProRes codes every picture by itself, so each one is a key frame.
        QTest::newRow("ProRes .mov") << "mov" << QStringList {"-c:v", "prores"} << 4 << times;
    }
    // Sought while paused, forwards into a group of pictures, back, and to
    // the start (a restart), the player shows the picture at that time as
    // ffmpeg decodes it from the start: whole, and not the next key frame's.
    void seekShowsTheWholePictureThere()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, encode);
        QFETCH(int, seconds);
        QFETCH(QList<qint64>, times);
        const QString film = m_dir.filePath(QStringLiteral("seek.") + suffix);
        QVERIFY(testsupport::runFfmpeg(
            QStringList {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x180:rate=25:duration=%1").arg(seconds),
                         "-f", "lavfi", "-i",
                         QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)}
            + encode + QStringList {film}));
        // Guards armed, shown and shownMs between the handler and the test. These locals are
        // declared before the player and so outlive it.
        std::mutex lock;
        bool armed = false;
        QImage shown;
        qint64 shownMs = -1;
        FrameConverter converter;
        FilePlayer::Handlers h;
        h.onFrame = [&](const av::SharedFrame &f, qint64 ms) {
            std::lock_guard g(lock);
            // Takes only the first picture after arming; later ones leave it alone until the next
            // seek.
            if (armed && shownMs < 0) {
                shown = converter.convert(f.get()).copy();
                shownMs = ms;
            }
        };
        FilePlayer player(film, false, std::move(h));
        QTRY_VERIFY(player.isReady());
        player.pause();
        // Gives pictures already on their way time to arrive unarmed; one of them could otherwise
        // be taken for the sought one.
        QTest::qWait(300);
        for (const qint64 ms : std::as_const(times)) {
            {
                // Armed before the seek, or a quick answer would be missed.
                std::lock_guard g(lock);
                armed = true;
                shownMs = -1;
            }
            player.seek(ms);
            // The lock is held only for each look, so the handler can get in between two polls.
            QTRY_VERIFY_WITH_TIMEOUT([&] {
                std::lock_guard g(lock);
                return shownMs >= 0;
            }(), 10000);
            // Held to the end of the turn so the picture stays put while compared. If a check
            // returns early, this guard is released before the player is destroyed, and a handler
            // waiting on it can finish.
            std::lock_guard g(lock);
            armed = false;
            // Exact on purpose: landing on the next key frame would give 3000 instead of 2520
            // where they come every second.
            QCOMPARE(shownMs, ms);
            const QImage expected = testsupport::frameDecodedAt(film, double(ms) / 1000);
            const double db = testsupport::psnr(shown, expected);
            QVERIFY2(db >= 30, qPrintable(QStringLiteral("%1 ms: %2 dB").arg(ms).arg(db, 0, 'f', 1)));
        }
    }

    void playOnceTellsHowItEnded_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("end"); // VideoEnd
        QTest::newRow("whole") << "whole" << int(VideoEnd::Whole);
        QTest::newRow("cut at half its bytes") << "cut" << int(VideoEnd::Cut);
        QTest::newRow("not a film") << "garbage" << int(VideoEnd::Failed);
        QTest::newRow("a pipe fed half and held open") << "pipe" << int(VideoEnd::Stalled);
    }
    // A file played once says how it came to its end, whatever its known
    // length; a pipe that stalls never holds up the player's end.
    void playOnceTellsHowItEnded()
    {
        QFETCH(QString, form);
        QFETCH(int, end);
        QFile film(m_film);
        QVERIFY(film.open(QIODevice::ReadOnly));
        const QByteArray bytes = film.readAll();
        const QString path = m_dir.filePath(form + QStringLiteral(".mkv"));
        std::thread feeder;
        int pipe = -1;
        if (form == QLatin1String("whole")) {
            // QFile::copy() does not overwrite, so a file left by an earlier run of this row is
            // accepted.
            QVERIFY(QFile::copy(m_film, path) || QFile::exists(path));
        } else if (form == QLatin1String("pipe")) {
            QVERIFY(QFile::exists(path) || ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            // Opening for writing waits for the player; the pipe stays open after the half.
            feeder = std::thread([&pipe, path, half = bytes.left(bytes.size() / 2)] {
                pipe = ::open(QFile::encodeName(path).constData(), O_WRONLY);
                if (pipe >= 0 && ::write(pipe, half.constData(), size_t(half.size())) < 0)
                    qWarning("the pipe took nothing");
            });
        } else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The garbage is 4096 equal bytes, with no container header to find.
            out.write(form == QLatin1String("cut") ? bytes.left(bytes.size() / 2) : QByteArray(4096, 'x'));
        }
        // Built without handlers: the end is reported even when nobody takes frames or sound.
        auto player = std::make_unique<FilePlayer>(path, false, FilePlayer::Handlers{});
        QTRY_VERIFY_WITH_TIMEOUT(player->end() != VideoEnd::None, testsupport::boundUnderLoad(10000));
        QCOMPARE(int(player->end()), end);
        QElapsedTimer ending;
        ending.start();
        // Destroys the player while the pipe is still open and silent; waiting for that read to
        // return would hang here.
        player.reset();
        QVERIFY2(ending.elapsed() < testsupport::boundUnderLoad(1000), qPrintable(QString::number(ending.elapsed())));
        // Closed only now, since closing earlier would turn the stall into an ordinary end of
        // file. The join comes first because the feeder sets pipe.
        if (feeder.joinable()) {
            feeder.join();
            ::close(pipe);
        }
    }
};

QTEST_GUILESS_MAIN(TestFilePlayer)
#include "tst_fileplayer.moc"
