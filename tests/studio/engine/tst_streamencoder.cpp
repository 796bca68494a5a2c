/*
 * Runs the stream encoder into real files, playlists and refused connections, and reads the
 * results back with ffprobe and ffmpeg. The usual path is start(), a wait for Live, pictures
 * through pushFrame, stop(), then a look at the file. The wait matters because pictures pushed
 * outside Live are ignored, and stop() because it returns once the run has ended. Tests that need
 * a process to kill, or whose output they read, start this same program again with an environment
 * variable set, and main then runs a child function instead of the tests.
 */
#include "studio/app/eventlog.h"
#include "studio/engine/convertedpictures.h"
#include "studio/engine/streamencoder.h"

#include "encodertesthelpers.h"
#include "studio/audio/audiocapture.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/frameconvert.h"
#include "tests/support/hlsversions.h"
#include "tests/support/loadbound.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QTest>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <csignal>
#include <mutex>
#include <cstdio>
#include <thread>

using namespace enctest;

namespace {

// The child of the kill test: records until it is killed.
int recordForever(const QString &path)
{
    // Returns only when the encoder does not get to Live; the parent then sees the file stay small
    // and gives up after its own time limit.
    StreamEncoder enc(toneSource());
    EncoderSettings s;
    s.size = QSize(320, 240);
    s.videoKbps = 800;
    s.destinations = {{"file", path, ""}};
    enc.start(s);
    if (!waitForState(enc, StreamEncoder::Live))
        return 2;
    // The loop has no end, since the parent kills the process. first grows by the size of each
    // batch, so the next batch carries the picture count on instead of starting again at 0.
    for (int first = 0;; first += 30) {
        pushFrames(enc, 30, s.size, s.fps, nullptr, first);
        QThread::msleep(200);
    }
}

// The child of the 1080p kill test: records the programme's picture at its
// bit rate in real time and prints, after every picture, how many encoded
// pictures the encoder has handed to the recording.
int recordProgramme(const QString &path)
{
    // Only the destination is set, so size, frame rate and bit rate are the defaults of
    // EncoderSettings.
    StreamEncoder enc(toneSource());
    EncoderSettings s;
    s.destinations = {{"file", path, ""}};
    enc.start(s);
    if (!waitForState(enc, StreamEncoder::Live))
        return 2;
    QImage picture(s.size, QImage::Format_RGB32);
    const qint64 t0 = monotonicMs();
    for (int i = 0;; ++i) {
        // Each due time is worked out from t0 and not from the one before, so the rounding does
        // not add up: at 30 fps the pictures are due at 0, 33, 66 and 100 ms.
        const qint64 due = t0 + qint64(i) * 1000 / s.fps;
        while (monotonicMs() < due)
            QThread::msleep(1);
        picture.fill(QColor::fromHsv((i * 5) % 360, 180, 200));
        enc.pushFrame(picture, due, s.fps);
        std::printf("%lld\n", static_cast<long long>(enc.stats().pictures));
        // Output to a pipe is held back in blocks by default. The parent notes when each line
        // arrives, so every line must leave at once.
        std::fflush(stdout);
    }
}

// The child of the log test: one failing connection with a key in its address.
int connectOnce(const QString &key)
{
    // main has already set the level to errors; it is raised here so that the libraries print the
    // addresses they try.
    av_log_set_level(AV_LOG_DEBUG);
    StreamEncoder enc(toneSource());
    EncoderSettings s;
    s.size = QSize(160, 90);
    // The key ends up in two different places, as the last part of the RTMP path and as the
    // streamid of the SRT query, so both ways of leaking it into a log are tried. The timeout of
    // 500 ms keeps the SRT attempt short.
    s.destinations = {{"refused", "rtmp://127.0.0.1:1/live", key},
                      {"srt", "srt://127.0.0.1:1?connect_timeout=500", key}};
    enc.start(s);
    // The result is not passed on: the parent judges the printed text and needs this process to
    // end within its limit.
    waitForState(enc, StreamEncoder::Failed);
    return 0;
}

} // namespace

// Each test that encodes makes an encoder of its own. What the tests share is the directory, the
// event log and the store of converted pictures, so a test that reads the log or the store's
// counter first notes where it stood and looks at what came after.
class TstStreamEncoder : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so files of earlier tests are still there. A test that
    // lists a folder, as recording() does, needs a subfolder that no other row uses.
    testsupport::TempDataDir m_dir;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, including the tests of addresses and rates
        // that read no recording.
        if (testsupport::findProgram("ffprobe").isEmpty())
            QSKIP("ffprobe is needed to check the recordings");
    }

    void address_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("muxer");
        // The spaces around the address and both slashes at its end go before one slash and the
        // key are added.
        QTest::newRow("rtmp slashes") << " rtmp://h/live// " << "abc" << "rtmp://h/live/abc" << "flv";
        // The scheme is recognised in capitals too, but the address keeps the spelling it was
        // given.
        QTest::newRow("rtmps") << "RTMPS://h/app" << "k" << "RTMPS://h/app/k" << "flv";
        QTest::newRow("srt no query") << "srt://h:9000" << "k1" << "srt://h:9000?streamid=k1" << "mpegts";
        // With a query already there, the key is joined by an ampersand and not by a second
        // question mark.
        QTest::newRow("srt query") << "srt://h:9000?latency=200" << "k1"
                                   << "srt://h:9000?latency=200&streamid=k1" << "mpegts";
        // The key is percent-encoded. Unencoded, its ampersand would start a parameter of its own,
        // here a passphrase, and its hash sign would start a fragment.
        QTest::newRow("srt key encoded") << "srt://h:9000" << "a&passphrase=x#y"
                                         << "srt://h:9000?streamid=a%26passphrase%3Dx%23y" << "mpegts";
        // A streamid already in the address wins, and the key field is left out rather than added
        // as a second one.
        QTest::newRow("srt own id") << "srt://h:9000?streamid=s" << "k" << "srt://h:9000?streamid=s" << "mpegts";
        QTest::newRow("udp ignores key") << "udp://239.0.0.1:5000" << "k" << "udp://239.0.0.1:5000" << "mpegts";
        QTest::newRow("tcp") << "tcp://h:1" << "" << "tcp://h:1" << "mpegts";
        QTest::newRow("rtp") << "rtp://h:5004" << "" << "rtp://h:5004" << "rtp_mpegts";
        QTest::newRow("rtsp") << "rtsp://h:8554/x" << "" << "rtsp://h:8554/x" << "rtsp";
        // The suffix is compared without regard to case. The key is ignored, as it is for UDP,
        // since the path has to stay a usable file name.
        QTest::newRow("hls") << "/w/live/index.M3U8" << "k" << "/w/live/index.M3U8" << "hls";
        QTest::newRow("file") << " /r/a.mkv " << "" << "/r/a.mkv" << "";
    }
    void address()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, address);
        QFETCH(QString, muxer);
        // The muxer is chosen from the finished address and not from the text typed in, so the
        // spaces in the first row cannot hide its scheme.
        QCOMPARE(destinationAddress({"", url, key}), address);
        QCOMPARE(muxerForAddress(address), muxer);
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        // The last part of the path is masked when something stands before it. In the next row
        // live2 is the only part, so it is taken as the application and stays readable.
        QTest::newRow("rtmp key") << "rtmp://h/live2/secret-key" << "rtmp://h/live2/***";
        QTest::newRow("rtmp no key") << "rtmp://h/live2" << "rtmp://h/live2";
        QTest::newRow("srt") << "srt://h:1?latency=2&streamid=sk&passphrase=pp"
                             << "srt://h:1?latency=2&streamid=***&passphrase=***";
        QTest::newRow("user info") << "rtsp://u:pw@h/x" << "rtsp://***@h/x";
        QTest::newRow("hls ingest key") << "https://h/http_upload_hls?cid=sk&copy=0&file=index0.ts"
                                        << "https://h/http_upload_hls?cid=***&copy=0&file=index0.ts";
        // pkt_size stays readable while auth is hidden, so masking reaches further than the
        // streamid, passphrase and cid of the other rows.
        QTest::newRow("any other query name") << "udp://h:5000?pkt_size=1316&auth=sk"
                                              << "udp://h:5000?pkt_size=1316&auth=***";
        // The value holds a hash sign, slashes, commas and equals signs of its own. The mask must
        // cover everything up to the next ampersand; a split at the hash sign or at an inner
        // equals sign would show part of the key.
        QTest::newRow("srt access control id") << "srt://h:1?streamid=#!::r=live/sk,m=publish&latency=2"
                                               << "srt://h:1?streamid=***&latency=2";
        QTest::newRow("srt listener") << "srt://0.0.0.0:9000?mode=listener&passphrase=pp&pbkeylen=16"
                                      << "srt://0.0.0.0:9000?mode=listener&passphrase=***&pbkeylen=16";
        // Text that was masked earlier, with four stars, must come through unchanged and not be
        // cut to three.
        QTest::newRow("key masked before") << "rtmp://h/live/****"
                                           << "rtmp://h/live/****";
        QTest::newRow("password masked before") << "rtsp://u:****@h/x"
                                                << "rtsp://u:****@h/x";
    }
    void redaction()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(redactedAddress(address), shown);
    }

    void adaptiveSteps()
    {
        // 6000 kbit/s at 30 fps under a backlog of 41 packets, then calm.
        AdaptiveRate rate{6000, 6000, 0, 0};
        // The time is passed in, so the test covers minutes of stream time without waiting for
        // them.
        qint64 now = 1000;
        QList<int> seen;
        for (int i = 0; i < 5; ++i) {
            // The return value tells whether the check was made, not whether the rate changed. It
            // is true for the fifth lowering, which finds the rate already at its floor, and false
            // 2999 ms after a lowering, when it is still too early.
            QVERIFY(rate.check(now, 41, 30));
            QVERIFY(!rate.check(now + 2999, 41, 30)); // three seconds after a lowering
            seen << rate.current;
            now += 3000;
        }
        // Each lowering takes off a quarter: 6000 gives 4500, then 3375, then 2531.25 cut to 2531.
        // The next would be 1898, below the floor, so the rate stops at 2400, which is 40 percent
        // of 6000.
        QCOMPARE(seen, (QList<int>{4500, 3375, 2531, 2400, 2400}));
        QVERIFY(rate.check(now, 8, 30)); // between a tenth and a half: no change, calm reset
        QCOMPARE(rate.current, 2400);
        // At 30 fps a backlog of 7 counts as calm where 8 did not. Seven calm checks a second
        // apart change nothing; the eighth, after this loop, raises the rate by a tenth, from 2400
        // to 2640.
        for (int i = 1; i <= 7; ++i) {
            now += 1000;
            QVERIFY(rate.check(now, 7, 30));
            QCOMPARE(rate.current, 2400);
        }
        now += 1000;
        QVERIFY(rate.check(now, 7, 30));
        QCOMPARE(rate.current, 2640);
        // Two hundred calm seconds are far more than the climb from 2640 takes at a tenth a step,
        // so the rate ends at its limit and not somewhere on the way.
        for (int i = 0; i < 200; ++i)
            rate.check(now += 1000, 0, 30);
        QCOMPARE(rate.current, 6000); // never above the ceiling
    }

    void familyOptions_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nvenc 4K") << "h264_nvenc" << false << "preset=p4 tune=ll rc=cbr";
        // This row sets fast and expects the quicker preset p1 where the row above gets p4; tuning
        // and rate control stay the same.
        QTest::newRow("nvenc 5K") << "hevc_nvenc" << true << "preset=p1 tune=ll rc=cbr";
        QTest::newRow("amf") << "h264_amf" << false << "usage=lowlatency rc=cbr";
        QTest::newRow("qsv") << "hevc_qsv" << true << "preset=veryfast";
        QTest::newRow("vaapi") << "h264_vaapi" << false << "rc_mode=CBR";
        QTest::newRow("x264") << "libx264" << false << "preset=veryfast x264-params=nal-hrd=cbr:force-cfr=1:scenecut=0";
        QTest::newRow("other") << "mpeg4" << false << "";
    }
    void familyOptions()
    {
        QFETCH(QString, encoder);
        QFETCH(bool, fast);
        QFETCH(QString, expected);
        AVDictionary *options = nullptr;
        // The dictionary is created through the pointer and belongs to the caller, which frees it
        // below. When no options are set the pointer stays null, and av_dict_get and av_dict_free
        // accept that.
        encoderOptions(encoder, fast, &options);
        QStringList got;
        const AVDictionaryEntry *e = nullptr;
        // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the last entry
        // back moves on to the next. The entries are joined in the order they were set, so the
        // expected strings fix the order too.
        while ((e = av_dict_get(options, "", e, AV_DICT_IGNORE_SUFFIX)))
            got << QStringLiteral("%1=%2").arg(e->key, e->value);
        av_dict_free(&options);
        QCOMPARE(got.join(' '), expected);
    }

    void soundPulledPerPicture_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("perPicture");
        // One picture's worth of sound at 48 kHz: 48000 / 30 = 1600 frames, and 48000 / 25 = 1920
        // in the next row.
        QTest::newRow("30") << 30 << 1600;
        QTest::newRow("25") << 25 << 1920;
    }
    void soundPulledPerPicture()
    {
        QFETCH(int, fps);
        QFETCH(int, perPicture);
        // The list and its lock are held by shared pointers because the read function captures
        // them by value and may be called from the encoder's own thread while the test still uses
        // them.
        auto pulls = std::make_shared<QList<int>>();
        auto lock = std::make_shared<QMutex>();
        MixSource sound = toneSource();
        auto inner = sound.read;
        sound.read = [=](int k, float *out, int n) {
            QMutexLocker l(lock.get());
            pulls->append(n);
            inner(k, out, n);
        };
        StreamEncoder enc(sound);
        EncoderSettings s;
        s.size = QSize(160, 90);
        s.fps = fps;
        s.destinations = {{"file", m_dir.filePath(QStringLiteral("pull%1.mkv").arg(fps)), ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushFrames(enc, 10, s.size, fps);
        enc.stop();
        QMutexLocker l(lock.get());
        // One pull for each picture, ten for ten, so the sound advances with the pictures and not
        // with a clock of its own.
        QCOMPARE(pulls->size(), 10);
        for (int n : *pulls)
            QCOMPARE(n, perPicture);
    }

    void samePtsAfterRoundingGetsNext()
    {
        const QString path = m_dir.filePath("sameround.mkv");
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("file", path, QSize(160, 90));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        const qint64 t0 = monotonicMs() + 1000;
        QImage picture(s.size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Pictures a frame apart give or take a jitter: the last two share a
        // slot after rounding (1.65 and 2.43 frames in).
        for (qint64 ms : {t0, t0 + 30, t0 + 55, t0 + 81})
            enc.pushFrame(picture, ms, 30);
        QTRY_COMPARE(enc.stats().frames, 4);
        enc.stop();
        const PacketInfo p = videoPackets(path);
        // At 30 fps the times 0, 30, 55 and 81 ms are 0, 0.9, 1.65 and 2.43 frames, which round to
        // 0, 1, 2 and 2. The last one moves on to 3, so the packets lie one frame apart. The 2 ms
        // allowed below cover Matroska's times, which are whole milliseconds.
        QCOMPARE(p.times.size(), 4);
        for (int i = 1; i < 4; ++i)
            QVERIFY(qAbs(p.times[i] - p.times[i - 1] - 1.0 / 30) < 0.002);
    }

    // Program drawn at twice the run's rate, then at its rate as the load
    // rises, and back, again and again: the file keeps one frame per frame
    // time, as many as its length holds, none pushed past it.
    void drawRateChangesKeepTheLength_data()
    {
        QTest::addColumn<int>("switches");
        QTest::newRow("once") << 1;
        QTest::newRow("ten times") << 10;
    }
    void drawRateChangesKeepTheLength()
    {
        QFETCH(int, switches);
        const QString path = m_dir.filePath(QStringLiteral("rate changes %1.ts").arg(switches));
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("file", path, QSize(160, 90));
        s.fps = 30;
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        QImage picture(s.size, QImage::Format_RGB32);
        const qint64 t0 = monotonicMs();
        // On the engine's grid: 1/60 s apart while doubled, 1/30 s at the run's rate.
        double at = 0;
        qint64 last = 0;
        // An odd number of phases, so that the run begins and ends at the doubled rate: one switch
        // gives 60, 30, 60 and ten give 21 phases.
        for (int phase = 0; phase < 2 * switches + 1; ++phase) {
            const int rate = phase % 2 == 0 ? 60 : 30;
            // The doubled phases end on a picture taken: the first at the
            // run's rate comes half a frame after it.
            const int count = rate == 60 ? 31 : 15;
            // The position is kept as a double and cut to whole milliseconds only for the push, so
            // steps of 16.67 and 33.33 ms do not drift over many phases.
            for (int i = 0; i < count; ++i, at += 1000.0 / rate) {
                // The frames due so far, less what the queue holds, are encoded first.
                while (enc.stats().frames + enc.stats().repeated < qint64(at * s.fps / 1000) - StreamEncoder::kQueueLimit + 2
                       && enc.state() == StreamEncoder::Live)
                    QThread::usleep(500);
                // The hue follows the time, so neighbouring pictures differ and the encoder has
                // something to encode.
                picture.fill(QColor::fromHsv(int(at) % 360, 200, 200));
                last = t0 + qint64(at);
                enc.pushFrame(picture, last, rate);
            }
        }
        enc.stop();
        QCOMPARE(enc.stats().dropped, 0);
        const PacketInfo packets = videoPackets(path);
        QCOMPARE(framesLeftOut(packets, s.fps), 0);
        // A frame per frame time from the first picture to the last: the
        // last one's frame less than a frame from where it was drawn (a
        // picture half-way between two frames may take either).
        const double lastAt = double(last - t0) * s.fps / 1000;
        const int frames = decodedFrameCount(path);
        qInfo("%d frames, the last drawn %.2f frames in", frames, lastAt);
        // With one switch the last picture lies 31/60 + 15/30 + 30/60 = 1.517 s in, which is about
        // 45.5 frames. Counting from frame 0, the file may then hold 46 or 47 frames.
        QVERIFY2(std::fabs(frames - 1 - lastAt) < 1, qPrintable(QString::number(frames)));
        // As many packets as decoded pictures: none is stored that a decoder cannot show.
        QCOMPARE(int(packets.times.size()), frames);
    }

    // Pictures due one a frame, every second one a little late as a busy
    // engine's are, keep a frame each whatever the phase of their times to
    // the run's start: none is pushed onto the next frame, leaving a hole.
    void picturesInTurnLeaveNoHole_data()
    {
        QTest::addColumn<int>("offsetMs");
        // Nine offsets from 0 to 32 ms step through one frame time of 33.3 ms, so the pictures
        // meet the run's frame grid at every phase, rounding borders included.
        for (int ms = 0; ms < 34; ms += 4)
            QTest::addRow("%d ms after the start", ms) << ms;
    }
    void picturesInTurnLeaveNoHole()
    {
        QFETCH(int, offsetMs);
        const QString path = m_dir.filePath(QStringLiteral("in turn %1.mkv").arg(offsetMs));
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("file", path, QSize(160, 90));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        constexpr int kPictures = 20;
        // About a quarter of a frame at 30 fps. Picture 1 comes at 33 + 8 = 41 ms, which is 1.23
        // frames in, and picture 2 at 66 ms, so the gaps are uneven but the order holds.
        constexpr int kLateMs = 8;
        const qint64 t0 = monotonicMs() + offsetMs;
        QImage picture(s.size, QImage::Format_RGB32);
        for (int i = 0; i < kPictures; ++i) {
            // Holds the push back until at most kQueueLimit - 2 pictures are unencoded, so the
            // queue cannot fill and drop one. The look at the state ends the wait if the run
            // fails, where the count would stop rising.
            while (enc.stats().frames < i - StreamEncoder::kQueueLimit + 2 && enc.state() == StreamEncoder::Live)
                QThread::usleep(500);
            picture.fill(QColor::fromHsv(i * 15, 200, 200));
            enc.pushFrame(picture, t0 + qint64(i) * 1000 / s.fps + (i % 2) * kLateMs, s.fps);
        }
        enc.stop();
        QCOMPARE(enc.stats().frames, qint64(kPictures));
        const PacketInfo packets = videoPackets(path);
        QCOMPARE(packets.times.size(), kPictures);
        QCOMPARE(framesLeftOut(packets, s.fps), 0);
    }

    // Frames the engine never drew (told as missed) and pictures the full
    // queue refused leave no hole: the last picture stands in for each, so
    // the file holds one frame per frame time, and each such repeat is one
    // counted as dropped.
    void lostFramesAreRepeated_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("missedAt"); // the picture after which frames are missed
        QTest::addColumn<int>("missed");
        QTest::addColumn<bool>("queueFull"); // lost to the full queue instead of told as missed
        QTest::newRow("ts, one missed") << "ts" << 10 << 1 << false;
        // Thirty frames at 30 fps are one whole second, during which the last picture is repeated.
        QTest::newRow("ts, a held second") << "ts" << 10 << 30 << false;
        QTest::newRow("mp4, a held tick of 7") << "mp4" << 3 << 7 << false;
        // missed is 0 here because the number is not known until the queue has refused pictures;
        // the test sets it to 4 on the way.
        QTest::newRow("mkv, the queue full") << "mkv" << 10 << 0 << true;
        QTest::newRow("ts, the queue full") << "ts" << 4 << 0 << true;
    }
    void lostFramesAreRepeated()
    {
        QFETCH(QString, suffix);
        QFETCH(int, missedAt);
        QFETCH(int, missed);
        QFETCH(bool, queueFull);
        const QString path = m_dir.filePath(QStringLiteral("lost %1 %2 %3.%4").arg(missedAt).arg(missed).arg(queueFull).arg(suffix));
        StreamEncoder enc(toneSource());
        // Starts without permits, so the first acquire blocks until the test releases one.
        QSemaphore gate;
        std::atomic<int> encoded{0};
        if (queueFull)
            enc.setBeforeEncode([&] {
                // The count rises before each picture is encoded, so with missedAt 10 the eleventh
                // call stops, on picture 10 counted from 0. The encoder then takes nothing more
                // from the queue until the release.
                if (++encoded == missedAt + 1)
                    gate.acquire(); // held on the picture after missedAt
            });
        EncoderSettings s = oneDestination("file", path, QSize(160, 90));
        s.fps = 30;
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        constexpr int kFrameTimes = 60;
        const qint64 t0 = monotonicMs();
        QImage picture(s.size, QImage::Format_RGB32);
        const auto at = [&](int n) { return t0 + qint64(n) * 1000 / s.fps; };
        int pushed = 0;
        for (int i = 0; i < kFrameTimes; ++i) {
            if (!queueFull && i > missedAt && i <= missedAt + missed) {
                // The encoder is told the time the lost picture would have had, so it knows which
                // frame to fill, and the loop goes on without a push.
                enc.missPicture(at(i), s.fps);
                continue;
            }
            // The queue fills only where the row holds the encoder: up to
            // the held picture each waits for the one before to be taken.
            if (queueFull && i <= missedAt + 1) {
                // One picture at a time until the held one has been taken out of the queue. If the
                // queue were still holding it, one place fewer would be free and five pictures
                // would be refused, not four.
                while (encoded.load() < i)
                    QThread::usleep(500);
            } else if (!queueFull || i > missedAt + StreamEncoder::kQueueLimit + 4) {
                // The usual pacing. Refused pictures are counted in pushed but do not show up in
                // frames, so after a full queue missed is added; without it the wait would let
                // four pictures fewer through.
                while (enc.stats().frames + (queueFull ? missed : 0) < pushed - StreamEncoder::kQueueLimit + 2
                       && enc.state() == StreamEncoder::Live)
                    QThread::usleep(500);
            }
            ++pushed;
            picture.fill(QColor::fromHsv((i * 11) % 360, 200, 200));
            enc.pushFrame(picture, at(i), s.fps);
            // With missedAt 10 and a queue of 6, pictures 11 to 16 wait and 17 to 20 are refused.
            // The dropped count is right as soon as picture 20 has been pushed, because a refusal
            // is counted in the push itself.
            if (queueFull && i == missedAt + StreamEncoder::kQueueLimit + 4) {
                gate.release(); // four refused by the full queue
                QCOMPARE(enc.stats().dropped, 4);
                missed = 4;
            }
        }
        enc.stop();
        // The two counts agree because each lost picture is made up by one repeat. For the held
        // second 30 pictures are encoded and 30 repeated, which makes the 60 frames the file must
        // hold.
        QCOMPARE(enc.stats().dropped, qint64(missed));
        QCOMPARE(enc.stats().repeated, qint64(missed));
        QCOMPARE(enc.stats().frames, qint64(kFrameTimes - missed));
        QCOMPARE(decodedFrameCount(path), kFrameTimes);
        const PacketInfo packets = videoPackets(path);
        QCOMPARE(packets.times.size(), kFrameTimes);
        QCOMPARE(framesLeftOut(packets, s.fps), 0);
    }

    void fiveKUsesHevc()
    {
        const QString path = m_dir.filePath("5k.mkv");
        StreamEncoder enc(toneSource());
        EncoderSettings s;
        s.size = QSize(5120, 2880);
        s.videoKbps = 20000;
        s.destinations = {{"file", path, ""}};
        enc.start(s);
        // The software encoder may need long to open at this size, so a minute is allowed.
        QVERIFY(waitForState(enc, StreamEncoder::Live, 60000));
        // The smaller recordings get libx264; at 5120x2880 the encoder picks HEVC by itself, as
        // the settings here do not ask for a codec.
        QCOMPARE(enc.encoderName(), QString("libx265"));
        pushFrames(enc, 4, s.size, 30);
        enc.stop();
        const QJsonObject v = streamOf(testsupport::probe(path), "video");
        QCOMPARE(v.value("codec_name").toString(), QString("hevc"));
        QCOMPARE(v.value("width").toInt(), 5120);
    }

    void logLinesCarryNoKey()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable makes main run connectOnce with this value as the key. It is a text that
        // cannot turn up in the output by chance.
        env.insert("JORV_TEST_LOG_CHILD", "k3y-that-must-not-show");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        // Both outputs are searched, as FFmpeg's log goes to standard error by default while other
        // lines may be printed elsewhere.
        const QByteArray all = child.readAllStandardError() + child.readAllStandardOutput();
        QVERIFY2(all.contains("127.0.0.1"), all.constData()); // the library did log the attempt
        QVERIFY2(!all.contains("k3y-that-must-not-show"), all.constData());
    }

    void timecodeFromTheProvider()
    {
        const QString path = m_dir.filePath("provider.mov");
        auto context = std::make_shared<StudioContext>();
        // At 30 fps the provider answers frame 30 - 5 = 25, so the timecode in the file shows that
        // it was asked with the run's own rate.
        context->timecodeProvider = [](int fps) { return QStringLiteral("10:00:00:%1").arg(fps - 5); };
        StreamEncoder enc(toneSource());
        enc.setContext(context);
        EncoderSettings s = oneDestination("file", path, QSize(160, 90));
        enc.start(s);
        // The provider is taken away as soon as start() returns, so the timecode must be fetched
        // within start() and not later, when the run opens its file.
        context->timecodeProvider = nullptr;
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushFrames(enc, 5, s.size, 30);
        enc.stop();
        QCOMPARE(streamOf(testsupport::probe(path), "video").value("tags").toObject().value("timecode").toString(),
                 QString("10:00:00:25"));
    }

    void recordingCarriesDateAndTitle_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"mp4", "mov", "mkv"})
            QTest::newRow(suffix) << suffix;
    }
    // Another program's reading of a recording: when it was made and what it holds.
    void recordingCarriesDateAndTitle()
    {
        QFETCH(QString, suffix);
        const QString path = m_dir.filePath("dated." + suffix);
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("file", path, QSize(160, 90));
        // A title outside ASCII shows that the text is stored as UTF-8 and read back whole in each
        // container.
        s.title = QStringLiteral("Вечерние новости");
        // Two seconds of room on both sides allow for containers that keep the creation time in
        // whole seconds.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushFrames(enc, 5, s.size, 30);
        enc.stop();
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(2);
        const QJsonObject tags = testsupport::probe(path).value("format").toObject().value("tags").toObject();
        QCOMPARE(tags.value("title").toString(), s.title);
        const QDateTime created = QDateTime::fromString(tags.value("creation_time").toString(), Qt::ISODateWithMs);
        QVERIFY2(created.isValid() && created >= before && created <= after,
                 qPrintable(tags.value("creation_time").toString()));
    }

    void ownSoundFollowsItsSources()
    {
        struct Calls
        {
            QMutex mutex;
            QStringList log;
        };
        auto calls = std::make_shared<Calls>();
        MixSource sound = toneSource();
        int next = 0;
        // next is copied into the lambda, and mutable lets that copy count on, so the first open
        // returns key 1 and the second key 2. The keys in the log then tell which opening a call
        // belongs to.
        sound.open = [calls, next]() mutable {
            QMutexLocker l(&calls->mutex);
            calls->log << QStringLiteral("open");
            return ++next;
        };
        sound.close = [calls](int key) {
            QMutexLocker l(&calls->mutex);
            calls->log << QStringLiteral("close %1").arg(key);
        };
        // A QSet has no fixed order, so the names are sorted before they are compared as text.
        auto listed = [](const QSet<QString> &set) {
            QStringList l(set.begin(), set.end());
            l.sort();
            return l.join(',');
        };
        sound.setChannels = [calls, listed](int key, const QSet<QString> &set, bool mics) {
            QMutexLocker l(&calls->mutex);
            calls->log << QStringLiteral("set %1 %2 %3").arg(key).arg(listed(set)).arg(mics);
        };
        sound.updateChannels = [calls, listed](int key, const QSet<QString> &set, bool mics) {
            QMutexLocker l(&calls->mutex);
            calls->log << QStringLiteral("update %1 %2 %3").arg(key).arg(listed(set)).arg(mics);
        };
        StreamEncoder enc(sound);
        EncoderSettings s;
        s.size = QSize(160, 90);
        s.ownSound = true;
        s.soundSources = {"camera:a", "video:b"};
        s.startMs = monotonicMs() + 400; // the sound restarts with the first picture
        s.destinations = {{"file", m_dir.filePath("ownsound.mkv"), ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        QImage picture(s.size, QImage::Format_RGB32);
        // It counts neither as a frame nor as dropped: the checks below find one frame and no
        // drop.
        enc.pushFrame(picture, s.startMs - 100, 30); // before the start: ignored
        enc.pushFrame(picture, s.startMs, 30);
        QTRY_COMPARE(enc.stats().frames, 1);
        enc.setSoundSources({"window:c"}, true);
        enc.stop();
        QCOMPARE(enc.stats().dropped, 0);
        QMutexLocker l(&calls->mutex);
        // The sound is opened at start() with its sources set, then closed and opened again when
        // the first picture comes, with the same sources under the new key. A change of sources
        // during the run is an update of that key and opens nothing, and stop() closes it.
        QCOMPARE(calls->log, (QStringList{"open", "set 1 camera:a,video:b 0", "close 1", "open",
                                          "set 2 camera:a,video:b 0", "update 2 window:c 1",
                                          "close 2"}));
    }

    void hlsOutput()
    {
        const QString playlist = m_dir.filePath("hls/live/index.m3u8");
        StreamEncoder enc(toneSource());
        // The key is given on purpose: a playlist path ignores it, so the file still appears under
        // the plain name.
        EncoderSettings s = oneDestination("hls", playlist, QSize(320, 180), "unused-key");
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // Nine seconds of pictures at 30 fps, enough for several segments of two seconds.
        pushFrames(enc, 30 * 9, s.size, 30);
        enc.stop();
        QFile f(playlist);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("#EXT-X-INDEPENDENT-SEGMENTS"));
        QVERIFY(text.contains("#EXT-X-TARGETDURATION:2"));
        QCOMPARE(streamOf(testsupport::probe(playlist), "video").value("codec_name").toString(), QString("h264"));
    }

    // Two runs to one playlist, every version of it read as it was written:
    // the second run carries the first one's playlist on as a live server
    // must (RFC 8216, 6.2.1 and 6.2.2), and ffmpeg reads across the join.
    void hlsRestartCarriesThePlaylistOn()
    {
        const QString playlist = m_dir.filePath("hls-again/live/index.m3u8");
        QList<QByteArray> versions;
        QList<int> runOfVersion;
        std::atomic<int> run{1};
        std::atomic<bool> watching{true};
        std::mutex seenLock;
        QByteArray seen; // under seenLock: the last version the watcher took
        std::thread watcher([&] {
            QByteArray last;
            while (watching.load()) {
                QFile f(playlist);
                if (f.open(QIODevice::ReadOnly)) {
                    const QByteArray text = f.readAll();
                    // A version is taken when it differs from the last one and ends with a line
                    // break, so a file caught empty or in the middle of a line is left for the
                    // next look.
                    if (text != last && text.endsWith('\n')) {
                        // Text and run number are added together under the lock, so the two lists
                        // stay the same length and seen matches the last entry. The test reads the
                        // lists without the lock after the watcher has been joined.
                        std::lock_guard l(seenLock);
                        versions.append(text);
                        runOfVersion.append(run.load());
                        last = seen = text;
                    }
                }
                QThread::msleep(1);
            }
        });
        // The first run's last version belongs to it however late the watcher
        // meets it on a busy machine.
        const auto seenAsWritten = [&] {
            QFile f(playlist);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = f.readAll();
            std::lock_guard l(seenLock);
            return text == seen;
        };
        const auto stream = [&](int seconds) {
            StreamEncoder enc(toneSource());
            EncoderSettings s = oneDestination("hls", playlist, QSize(320, 180));
            enc.start(s);
            QVERIFY(waitForState(enc, StreamEncoder::Live));
            // At twice the pace of the clock, so that the watcher sees each version.
            for (int first = 0; first < seconds * 30; first += 15) {
                pushFrames(enc, 15, s.size, 30, nullptr, first);
                QThread::msleep(250);
            }
            enc.stop();
        };
        stream(9);
        QVERIFY(QTest::qWaitFor(seenAsWritten, testsupport::boundUnderLoad(5000)));
        // Changed between the runs, once the watcher has caught up, so that the versions written
        // from here on are counted to the second run.
        run = 2;
        stream(5);
        // Leaves the watcher, which looks every millisecond, time to meet the last version before
        // it is told to stop.
        QThread::msleep(50);
        watching = false;
        watcher.join();

        // Checks first that enough was seen: with a single version of a run, rules about how one
        // version follows another would pass without testing anything.
        QVERIFY2(runOfVersion.count(1) >= 3 && runOfVersion.count(2) >= 2,
                 qPrintable(QStringLiteral("%1 versions").arg(versions.size())));
        const testsupport::HlsRunsRead runs = testsupport::readHlsRuns(versions, runOfVersion);
        QVERIFY2(runs.fault.isEmpty(), qPrintable(runs.fault));
        QVERIFY(runs.read.last().ended);

        // The last list holds both runs; ffmpeg decodes it from end to end.
        const qsizetype join = runs.read.last().segments.indexOf(runs.joined);
        // Above 0 means that the join was found and that at least one segment of the first run
        // still stands before it, so the decoding below does cross it.
        QVERIFY2(join > 0, versions.last().constData());
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-i", playlist, "-map", "0:v", "-f", "framecrc", "-"});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed(), QString());
        // The framecrc output has a line for each packet that begins with the stream's number, 0
        // here, after header lines that begin with a hash sign. Counting line breaks followed by
        // that number counts the pictures.
        const qsizetype frames = ffmpeg.readAllStandardOutput().count("\n0, ");
        // At least 30 pictures, one second, for each segment on average; a lost segment or a break
        // at the join would bring the count down.
        QVERIFY2(frames >= runs.read.last().segments.size() * 30, qPrintable(QString::number(frames)));
    }

    void timingLog()
    {
        const QString path = m_dir.filePath("timing.mkv");
        const QString log = m_dir.filePath("timing.log");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_TEST_RECORD_CHILD", path);
        // Only this test sets the variable, so the child writes a timing log besides its
        // recording.
        env.insert("JORV_ISO_TIMING", log);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Waits for a size and not for a time, so a slow machine gets up to 30 seconds to write
        // enough lines.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 200, 30000);
        child.kill();
        child.waitForFinished();
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        QVERIFY(lines.size() > 5);
        const QByteArray id = lines.first().split(' ').value(1);
        static const QRegularExpression form(QStringLiteral("^enc [0-9a-f]+ [0-9]+ [0-9]+$"));
        // The last line is left out because the kill may have cut it short.
        for (const QByteArray &line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(form.match(QString::fromLatin1(line)).hasMatch(), line.constData());
            // The second field is the same on every line, since one run wrote them all.
            QCOMPARE(line.split(' ').value(1), id);
        }
    }

    void stuckRunIsLoggedAndAwaited()
    {
        // A sound read that hangs past the stop limit keeps the run from ending.
        std::atomic<bool> hang{false};
        std::atomic<bool> hung{false};
        MixSource sound = toneSource();
        sound.read = [&](int, float *out, int frames) {
            std::fill(out, out + 2 * frames, 0.0f);
            // exchange makes a single read hang: it takes the flag back in the same step, so later
            // reads return at once and the run can end.
            if (hang.exchange(false)) {
                QThread::msleep(StreamEncoder::kStopLimitMs + 1000);
                hung = true;
            }
        };
        StreamEncoder enc(sound);
        enc.start(oneDestination("file", m_dir.filePath("stuck.mkv"), QSize(320, 240)));
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // Armed after Live has been reached, so the hang falls on the sound of the picture pushed
        // below.
        hang = true;
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        enc.pushFrame(picture, monotonicMs(), 30);
        // stop() must find the run already stuck. Called earlier, it could end the run before the
        // read began and no error would be logged.
        QTRY_VERIFY(!hang.load()); // the read has begun to hang
        // The event log is shared by the whole process, so only entries added after this point are
        // looked at.
        const int before = int(EventLog::instance()->eventEntries().size());
        enc.stop();
        // stop() returns only once the run has ended, after the error entry.
        QVERIFY(hung.load());
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        const QList<EventLog::Entry> entries = EventLog::instance()->eventEntries().mid(before);
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const EventLog::Entry &e) {
            return e.level == LogLevel::Error && e.area == QLatin1String("engine");
        }));
    }

    void noDestinationsEndsIdle()
    {
        StreamEncoder enc(toneSource());
        SignalLog spy(&enc, SignalLog::States);
        EncoderSettings s;
        s.size = QSize(320, 240);
        enc.start(s);
        // Connecting and Idle are the whole story: without destinations the run never becomes
        // Live, and it ends as idle and not as failed.
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 10000);
        QCOMPARE(spy.at(0).at(0).value<StreamEncoder::State>(), StreamEncoder::Connecting);
        QCOMPARE(spy.at(1).at(0).value<StreamEncoder::State>(), StreamEncoder::Idle);
    }

    void setupFailures()
    {
        StreamEncoder enc(toneSource());
        SignalLog spy(&enc, SignalLog::States);
        EncoderSettings s = oneDestination("bad", m_dir.blockedPath("x.unknownext"), QSize(320, 240));
        enc.start(s);
        QTRY_VERIFY_WITH_TIMEOUT(enc.state() == StreamEncoder::Failed, 10000);
        // Waited for as well, because the state may already read Failed while the signal is still
        // on its way to the log.
        QTRY_COMPARE(spy.size(), 2);
        // The second argument of the state signal is the message; its start is compared and the
        // detail in brackets is left open.
        QVERIFY(spy.at(1).at(1).toString().startsWith("Unsupported output address ("));
    }

    void intakeRules()
    {
        // The sound pull stalls on the first picture, so the queue fills.
        QSemaphore gate;
        MixSource sound = toneSource();
        auto inner = sound.read;
        sound.read = [&gate, inner](int k, float *out, int n) {
            // Each pull needs one permit and there are none at first, so the encoder waits inside
            // its first picture while the test fills the queue.
            gate.acquire();
            inner(k, out, n);
        };
        StreamEncoder enc(sound);
        EncoderSettings s = oneDestination("file", m_dir.filePath("intake.mkv"), QSize(320, 240));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        QImage picture(s.size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const qint64 t0 = monotonicMs();
        // Pictures of another size are counted as refused, apart from dropped, and take no place
        // in the queue, so the two do not change the sums below.
        enc.pushFrame(QImage(640, 360, QImage::Format_RGB32), t0, 30); // wrong size
        enc.pushFrame(QImage(640, 360, QImage::Format_RGB32), t0, 30);
        enc.pushFrame(picture, t0, 30);
        QTRY_VERIFY(gate.available() == 0 && enc.stats().frames == 0);
        QThread::msleep(100); // the encoder now waits in the sound pull
        // Drawn at 60 a second: every second picture is taken.
        for (int i = 1; i <= 14; ++i)
            enc.pushFrame(picture, t0 + qint64(i) * 1000 / 60, 60);
        // Of the 14 pictures the even ones are taken, 2 to 14, which makes 7. Six fill the queue
        // and the seventh is dropped.
        StreamEncoder::Stats st = enc.stats();
        QCOMPARE(st.refused, 2);
        QCOMPARE(st.dropped, 1); // 7 taken by the thinning, the seventh found 6 waiting
        // Far more permits than pulls, so nothing waits from here on. The picture held at first
        // and the six from the queue make the 7 frames expected.
        gate.release(1000);
        QTRY_COMPARE(enc.stats().frames, 7);
        enc.stop();
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        enc.pushFrame(picture, t0 + 2000, 30); // outside Live: ignored, not counted
        QCOMPARE(enc.stats().dropped, 1);
    }

    void recording_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fps");
        for (const char *suffix : {"mp4", "mov", "mkv", "ts", "flv"}) {
            QTest::addRow("%s stereo", suffix) << suffix << 2 << "stereo" << 480 << 30;
            QTest::addRow("%s 5.1", suffix) << suffix << 6 << "5.1" << 360 << 25;
        }
        QTest::addRow("mkv 7.1") << "mkv" << 8 << "7.1" << 360 << 30;
        QTest::addRow("mp4 7.1") << "mp4" << 8 << "7.1" << 240 << 50;
    }
    void recording()
    {
        QFETCH(QString, suffix);
        QFETCH(int, channels);
        QFETCH(QString, layout);
        QFETCH(int, height);
        QFETCH(int, fps);
        // A folder for each row, so that the listing further down sees the files of this recording
        // alone.
        const QString path = m_dir.filePath(QStringLiteral("rec %1 %2/out.%3")
                                                .arg(suffix).arg(channels).arg(suffix));
        StreamEncoder enc(toneSource(channels));
        SignalLog spy(&enc, SignalLog::States);
        EncoderSettings s;
        // The width at 16:9 with its lowest bit cleared, as 4:2:0 pictures need even sides: 480
        // lines give 853, which becomes 852, and 360 lines give 640.
        s.size = QSize(height * 16 / 9 & ~1, height);
        s.fps = fps;
        s.videoKbps = 1500;
        s.audioChannels = channels;
        s.timecode = "01:02:03:04";
        s.destinations = {{"file", path, ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        QCOMPARE(enc.encoderName(), QString("libx264"));
        // Five seconds and seven pictures, so the recording ends in the middle of a key frame
        // interval: 157 pictures at 30 fps.
        const int frames = fps * 5 + 7;
        pushFrames(enc, frames, s.size, fps);
        enc.stop();
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        QCOMPARE(enc.stats().frames, qint64(frames));
        QCOMPARE(enc.stats().dropped, 0);
        // Neither a partial file nor anything else may be left beside the finished recording.
        QVERIFY(!QFile::exists(path + ".part"));
        QVERIFY(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files) == QStringList{"out." + suffix});

        const QJsonObject probe = testsupport::probe(path);
        const QJsonObject v = streamOf(probe, "video");
        const QJsonObject a = streamOf(probe, "audio");
        QCOMPARE(v.value("codec_name").toString(), QString("h264"));
        QCOMPARE(v.value("width").toInt(), s.size.width());
        QCOMPARE(v.value("height").toInt(), height);
        QCOMPARE(v.value("r_frame_rate").toString(), QStringLiteral("%1/1").arg(fps));
        QCOMPARE(v.value("pix_fmt").toString(), QString("yuv420p"));
        QCOMPARE(v.value("color_primaries").toString(), QString("bt709"));
        QCOMPARE(v.value("color_transfer").toString(), QString("bt709"));
        QCOMPARE(v.value("color_space").toString(), QString("bt709"));
        QCOMPARE(v.value("color_range").toString(), QString("tv"));
        QCOMPARE(a.value("codec_name").toString(), QString("aac"));
        QCOMPARE(a.value("channels").toInt(), channels);
        QCOMPARE(a.value("sample_rate").toString(), QString("48000"));
        if (suffix != "flv") // FLV keeps no layout, only the count
            QCOMPARE(a.value("channel_layout").toString(), layout);
        // The timecode is checked where ffprobe reports it as a tag of the video stream, in MOV
        // and MP4.
        if (suffix == "mov" || suffix == "mp4")
            QCOMPARE(v.value("tags").toObject().value("timecode").toString(), QString("01:02:03:04"));

        const PacketInfo packets = videoPackets(path);
        QCOMPARE(packets.times.size(), frames);
        const double first = packets.times.first();
        QVERIFY2(first < 0.1, qPrintable(QString::number(first)));
        for (int i = 1; i < packets.times.size(); ++i)
            QVERIFY(packets.times[i] > packets.times[i - 1]);
        // Key frames are counted in pictures: 157 pictures at 30 fps have them at 0, 60 and 120,
        // and 132 pictures at 25 fps at 0, 50 and 100.
        QVERIFY(packets.keyIndexes.size() >= 2);
        for (int i = 0; i < packets.keyIndexes.size(); ++i)
            QCOMPARE(packets.keyIndexes[i], i * 2 * fps); // a key frame every 2 s
    }

    // A picture handed over with the decoded frame it was converted from is
    // encoded from that frame: as it is when the sources read it as BT.709,
    // what the recording is; remixed when they read it as BT.601. The
    // recording shows the same colours as one encoded from the picture alone.
    void decodedFrameRecordsThePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("bt709Weights");
        QTest::addColumn<int>("colorspace");
        QTest::addColumn<bool>("asItIs");
        const int unspecified = AVCOL_SPC_UNSPECIFIED;
        QTest::newRow("untagged SD, remixed") << QSize(640, 360) << false << unspecified << false;
        QTest::newRow("BT.601 HD, remixed") << QSize(1280, 720) << false << int(AVCOL_SPC_SMPTE170M) << false;
        QTest::newRow("untagged HD, as it is") << QSize(1280, 720) << true << unspecified << true;
        QTest::newRow("BT.709 SD, as it is") << QSize(640, 360) << true << int(AVCOL_SPC_BT709) << true;
    }
    void decodedFrameRecordsThePicture()
    {
        QFETCH(QSize, size);
        QFETCH(bool, bt709Weights);
        QFETCH(int, colorspace);
        QFETCH(bool, asItIs);
        // The drawing is laid out for a width of 640; at 1280 k is 2, so the yellow block covers
        // the same part of the picture.
        const double k = size.width() / 640.0;
        QImage drawn(size, QImage::Format_RGB32);
        {
            QPainter p(&drawn);
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor(200, 40, 60));
            g.setColorAt(0.5, QColor(30, 160, 90));
            g.setColorAt(1, QColor(40, 60, 220));
            p.fillRect(drawn.rect(), g);
            p.fillRect(QRectF(100 * k, 80 * k, 200 * k, 120 * k), QColor(240, 220, 30));
        }
        // Decoded as a file's frame is, then made the studio's picture by the sources' converter.
        av::Frame made(av_frame_alloc());
        made->format = AV_PIX_FMT_YUV420P;
        made->width = size.width();
        made->height = size.height();
        // This is the tag alone. The matrix really used is chosen below by bt709Weights, and the
        // rows pair the two so that the sources' converter reads the frame back as it was made:
        // untagged HD as BT.709, untagged SD as BT.601.
        made->colorspace = AVColorSpace(colorspace);
        QVERIFY(av_frame_get_buffer(made.get(), 0) >= 0);
        av::Sws toFrame(sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        const int *weights = sws_getCoefficients(bt709Weights ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
        // RGB is read in full range and the YUV written in limited range, with brightness 0 and
        // with contrast and saturation at 1 << 16, which is 1.0 in swscale's fixed-point numbers.
        sws_setColorspaceDetails(toFrame.get(), weights, 1, weights, 0, 0, 1 << 16, 1 << 16);
        const uint8_t *src[4] = {drawn.constBits(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {int(drawn.bytesPerLine()), 0, 0, 0};
        sws_scale(toFrame.get(), src, srcStride, 0, size.height(), made->data, made->linesize);
        const av::SharedFrame decoded = av::shareFrame(made.get());
        FrameConverter converter;
        // The picture both recordings are compared with comes out of the decoded frame, so it
        // already holds the loss of one trip through 4:2:0.
        const QImage picture = converter.convert(decoded.get());
        QVERIFY(!picture.isNull());

        const auto record = [&](const QString &name, bool withFrame) {
            const QString path = m_dir.filePath(name);
            StreamEncoder enc(toneSource());
            EncoderSettings s;
            s.size = size;
            s.fps = 30;
            s.videoKbps = 8000;
            s.destinations = {{"file", path, ""}};
            enc.start(s);
            if (!waitForState(enc, StreamEncoder::Live))
                return QImage();
            // A picture of its own: no conversion of the other run is shared.
            const QImage own = picture.copy();
            const qint64 base = monotonicMs();
            for (int i = 0; i < 30; ++i) {
                // Keeps the queue from filling, as a dropped picture would put another one at the
                // time read back.
                while (enc.stats().frames < i - StreamEncoder::kQueueLimit + 2 && enc.state() == StreamEncoder::Live)
                    QThread::usleep(500);
                enc.pushFrame(own, base + qint64(i) * 1000 / 30, 30, withFrame ? decoded : av::SharedFrame());
            }
            enc.stop();
            return testsupport::frameAt(path, 0.5);
        };
        const QImage fromPicture = record(QStringLiteral("from picture.mp4"), false);
        // Read between the two recordings, so the comparison below counts the conversions of the
        // second one alone.
        const qint64 conversions = ConvertedPictures::shared().conversions();
        const QImage fromFrame = record(QStringLiteral("from frame.mp4"), true);
        // Remixed pictures are conversions of their own; a frame as it is is none.
        QCOMPARE(ConvertedPictures::shared().conversions() == conversions, asItIs);
        QCOMPARE(fromPicture.size(), size);
        QCOMPARE(fromFrame.size(), size);
        // Off the studio's picture no further than the usual conversion.
        const auto apartFrom = [&](const QImage &recorded, int *worst) {
            double apart = 0;
            *worst = 0;
            // Every third pixel in both directions is enough and saves time. For each, the channel
            // that is furthest off counts.
            for (int y = 0; y < size.height(); y += 3)
                for (int x = 0; x < size.width(); x += 3) {
                    const QRgb a = picture.pixel(x, y), b = recorded.pixel(x, y);
                    const int d = std::max(
                        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                    apart += d;
                    *worst = std::max(*worst, d);
                }
            // Adding 2 before dividing by 3 rounds the number of steps up: a width of 640 gives
            // 214 columns, 0 to 639, and a height of 360 gives 120 rows.
            return apart / (double((size.height() + 2) / 3) * double((size.width() + 2) / 3));
        };
        int usualWorst = 0, worst = 0;
        const double usual = apartFrom(fromPicture, &usualWorst), apart = apartFrom(fromFrame, &worst);
        // The limits are set against the usual recording and not against zero, since both lose
        // about as much in the H.264 encoder. What remains is the difference made by the way the
        // picture went in.
        QVERIFY2(apart < usual + 0.5 && worst <= usualWorst + 4,
                 qPrintable(QStringLiteral("%1 apart on average, %2 at most; from the picture %3 and %4")
                                .arg(apart)
                                .arg(worst)
                                .arg(usual)
                                .arg(usualWorst)));
        // Both still show the picture's colours, not another matrix's.
        const QRgb yellow = fromFrame.pixel(int(200 * k), int(140 * k));
        // The point is the middle of the yellow block, (200, 140) at 640 wide, well away from
        // edges that the coding blurs. A strong yellow moves visibly when BT.601 and BT.709 are
        // mixed up, while a grey would not.
        QVERIFY2(std::abs(qRed(yellow) - 240) <= 6 && std::abs(qGreen(yellow) - 220) <= 6
                     && std::abs(qBlue(yellow) - 30) <= 8,
                 qPrintable(QColor(yellow).name()));
    }

    void soundFromTheFirstPicture_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"mp4", "mkv", "ts", "flv"})
            QTest::newRow(suffix) << suffix;
    }
    void soundFromTheFirstPicture()
    {
        // The encoder's real settings: its first picture packet comes out
        // long after the sound of that time.
        QFETCH(QString, suffix);
        const QString path = m_dir.filePath("first-sound." + suffix);
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("file", path, QSize(1920, 1080));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // Three seconds, so that the sound is checked well past the first picture packets.
        const int frames = 3 * s.fps;
        pushFrames(enc, frames, s.size, s.fps);
        enc.stop();
        QCOMPARE(enc.stats().frames, qint64(frames));
        const PacketInfo video = videoPackets(path);
        QCOMPARE(video.times.size(), frames);
        const SoundPackets sound = soundPackets(path);
        QVERIFY(!sound.times.isEmpty());
        // Sound and picture may start at most 50 ms apart; sound thrown away while the first
        // picture packet was awaited would show here as a late start.
        const double start = sound.times.first() - video.times.first();
        QVERIFY2(std::abs(start) < 0.05, qPrintable(QString::number(start)));
        QVERIFY2(sound.largestJump() < 0.002, qPrintable(QString::number(sound.largestJump())));
        // From the first sound packet to the end of the last one: 90 pictures at 30 fps need more
        // than 2.95 s, so sound missing at the end fails as well.
        const double covered = sound.end() - sound.times.first();
        QVERIFY2(covered > double(frames) / s.fps - 0.05, qPrintable(QString::number(covered)));
    }

    void surroundFallsBackToStereo_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("master");
        QTest::addColumn<bool>("ownSound");
        // Three ways to end with stereo: the master has another channel count than asked, the run
        // mixes its own sound, or the master gives no surround at all, told by 0.
        QTest::newRow("6 asked, master 8") << 6 << 8 << false;
        QTest::newRow("own sound") << 6 << 6 << true;
        QTest::newRow("surround off") << 8 << 0 << false;
    }
    void surroundFallsBackToStereo()
    {
        QFETCH(int, asked);
        QFETCH(int, master);
        QFETCH(bool, ownSound);
        const QString path = m_dir.filePath(QStringLiteral("fallback%1%2%3.mkv").arg(asked).arg(master).arg(ownSound));
        StreamEncoder enc(toneSource(master));
        EncoderSettings s;
        s.size = QSize(320, 180);
        s.audioChannels = asked;
        s.ownSound = ownSound;
        s.destinations = {{"file", path, ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushFrames(enc, 30, s.size, 30);
        enc.stop();
        QCOMPARE(streamOf(testsupport::probe(path), "audio").value("channels").toInt(), 2);
    }

    void oddSizeIsEncodedEven()
    {
        const QString path = m_dir.filePath("odd.mkv");
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("file", path, QSize(321, 241));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // The pictures are pushed at the odd size of the settings; the encoder itself takes off
        // the last column and line, since 4:2:0 needs even sides.
        pushFrames(enc, 10, s.size, 30);
        enc.stop();
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        const QJsonObject v = streamOf(testsupport::probe(path), "video");
        QCOMPARE(v.value("width").toInt(), 320);
        QCOMPARE(v.value("height").toInt(), 240);
    }

    void restartResetsCounters()
    {
        StreamEncoder enc(toneSource());
        SignalLog spy(&enc, SignalLog::States);
        EncoderSettings s = oneDestination("file", m_dir.filePath("restart1.mkv"), QSize(320, 240));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushFrames(enc, 20, s.size, 30);
        // All twenty must be counted before the restart, or the zero expected later could come
        // from a run that had encoded nothing yet.
        QTRY_COMPARE(enc.stats().frames, 20);
        s.destinations = {{"file", m_dir.filePath("restart2.mkv"), ""}};
        // Called without stop() while the first run is Live. The list of states shows that the old
        // run goes to Idle before the new one begins to connect.
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        QCOMPARE(enc.stats().frames, 0);
        enc.stop();
        QList<StreamEncoder::State> states;
        for (const auto &args : spy.all())
            states << args.at(0).value<StreamEncoder::State>();
        QCOMPARE(states, (QList<StreamEncoder::State>{StreamEncoder::Connecting, StreamEncoder::Live,
                                                      StreamEncoder::Idle, StreamEncoder::Connecting,
                                                      StreamEncoder::Live, StreamEncoder::Idle}));
    }

    void soundFromTheStudioMixer()
    {
        // Declared before the encoder, so it is destroyed after it and the mixer outlives the run
        // that reads from it.
        AudioCapture audio;
        const QString path = m_dir.filePath("mixer.mkv");
        StreamEncoder enc(&audio);
        EncoderSettings s = oneDestination("file", path, QSize(320, 180));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // A tenth of a second of stereo at 48 kHz. The tone of 440 Hz makes exactly 44 periods in
        // it, so the same buffer can be fed again and again without a jump.
        std::vector<float> tone(2 * 4800);
        for (size_t i = 0; i < tone.size() / 2; ++i)
            tone[2 * i] = tone[2 * i + 1] = 0.3f * float(std::sin(2 * M_PI * 440.0 * double(i) / 48000.0));
        // Each round feeds 0.1 s of sound and pushes three pictures, which is 0.1 s at 30 fps, so
        // the two keep step for two seconds.
        for (int n = 0; n < 60; n += 3) {
            audio.feedSource("video:tone", tone.data(), 4800, 2, 48000);
            pushFrames(enc, 3, s.size, s.fps, nullptr, n);
        }
        enc.stop();
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        const QJsonObject a = streamOf(testsupport::probe(path), "audio");
        QCOMPARE(a.value("codec_name").toString(), QString("aac"));
        QCOMPARE(a.value("channels").toInt(), 2);
    }

    void killedRecordingStillPlays_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("fragmented mp4") << "mp4";
        QTest::newRow("mov") << "mov";
        QTest::newRow("matroska") << "mkv";
    }
    void killedRecordingStillPlays()
    {
        QFETCH(QString, suffix);
        const QString path = m_dir.filePath("killed." + suffix);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_TEST_RECORD_CHILD", path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // At 800 kbit/s of video, 200000 bytes are about two seconds of recording. The file must
        // grow while the run goes on, as the kill signal cannot be caught and gives the child no
        // chance to finish it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 200000, 30000);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        const PacketInfo packets = videoPackets(path);
        // More than a second of pictures must be found in a file that was never closed.
        QVERIFY2(packets.times.size() > 30, qPrintable(QString::number(packets.times.size())));
        // Every kept picture decodes.
        QProcess decode;
        decode.start(testsupport::findProgram("ffmpeg"),
                     {"-v", "error", "-i", path, "-map", "0:v", "-f", "null", "-"});
        QVERIFY(decode.waitForFinished(60000));
        QCOMPARE(decode.exitCode(), 0);
    }

    void killedProgrammeRecordingKeepsAllButTheLastSecond_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("fragmented mp4") << "mp4";
        QTest::newRow("mov") << "mov";
        QTest::newRow("matroska") << "mkv";
    }
    void killedProgrammeRecordingKeepsAllButTheLastSecond()
    {
        QFETCH(QString, suffix);
        const QString path = m_dir.filePath("killed-programme." + suffix);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_TEST_PROGRAMME_CHILD", path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Killed just before the key frame at 4 s: a recording cut only at
        // key frames would then end near 2 s.
        constexpr int kHandedOver = 115;
        // When a line reached this process and how many pictures it reported. The times come from
        // the parent's clock, the one that also measures the kill.
        struct Mark
        {
            qint64 ms;
            qint64 handed;
        };
        QList<Mark> marks;
        QElapsedTimer t;
        t.start();
        // Ends when enough pictures are reported or after a minute, so a child that fails at the
        // start cannot hang the test; the check after the kill tells the two apart.
        while ((marks.isEmpty() || marks.last().handed < kHandedOver) && t.elapsed() < 60000) {
            if (!child.canReadLine() && !child.waitForReadyRead(1000))
                continue;
            while (child.canReadLine())
                marks.append({t.elapsed(), child.readLine().trimmed().toLongLong()});
        }
        const qint64 killedAt = t.elapsed();
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        QVERIFY(!marks.isEmpty() && marks.last().handed >= kHandedOver);
        // The last mark at least a second old wins, as the marks are in order of time. At 30 fps,
        // a kill at 115 pictures gives a value of about 85.
        qint64 handed = 0; // pictures handed to the recording a second before the kill
        for (const Mark &m : marks)
            if (m.ms <= killedAt - 1000)
                handed = m.handed;
        QVERIFY(handed > 0);

        const int decoded = decodedFrameCount(path);
        // What the encoder had handed over a second before the kill must all be decodable; newer
        // pictures may be lost.
        QVERIFY2(decoded >= handed, qPrintable(QStringLiteral("%1 of %2").arg(decoded).arg(handed)));
        QProcess decode;
        decode.start(testsupport::findProgram("ffmpeg"), {"-v", "error", "-i", path, "-f", "null", "-"});
        QVERIFY(decode.waitForFinished(60000));
        // Stricter than the exit code, since ffmpeg can report damaged data and still finish with
        // 0.
        const QByteArray errors = decode.readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());
        QCOMPARE(decode.exitCode(), 0);
    }
};

// Written out instead of QTEST_MAIN because the program is also its own child process: one of
// three variables selects a child function, and the tests run when none is set. The children start
// with the same environment plus their variable, so a child must return before the tests are
// reached, or it would start children of its own.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps the libraries quiet in the tests and in the recording children; connectOnce raises the
    // level again for itself.
    av_log_set_level(AV_LOG_ERROR);
    const QString logChild = qEnvironmentVariable("JORV_TEST_LOG_CHILD");
    if (!logChild.isEmpty())
        return connectOnce(logChild);
    const QString programme = qEnvironmentVariable("JORV_TEST_PROGRAMME_CHILD");
    if (!programme.isEmpty())
        return recordProgramme(programme);
    const QString child = qEnvironmentVariable("JORV_TEST_RECORD_CHILD");
    if (!child.isEmpty())
        return recordForever(child);
    TstStreamEncoder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_streamencoder.moc"
