/*
 * Runs a real CaptureHub against short clips made by ffmpeg and against faked guests, addresses
 * and environments. Tests name their sources with setWanted, which opens what is new and closes
 * what is gone, and then poll sourcePicture, videoState and inputStatus while the event loop runs.
 * Frame numbers drawn into the clips show which moment is on screen. Sound goes to a CountingSound
 * declared before the hub, as the hub still calls it when inputs close. Failures are read from the
 * hub's signals, so the spies must exist before setWanted is called.
 */
#include "studio/sources/capturehub.h"

#include "studio/audio/audiocapture.h"
#include "studio/model/studiocontext.h"

#include "studio/sources/frameconvert.h"
#include "studio/sources/frametiming.h"
#include "studio/sources/sourcesound.h"
#include "common/translator.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// Takes the audio engine's place and counts what the hub hands over for each id. Each method takes
// the lock, so sound may be fed from another thread than the one that reads the counts.
class CountingSound : public SourceSound
{
public:
    void feed(const QString &id, const float *, int frames) override
    {
        QMutexLocker g(&lock);
        fed[id] += frames;
    }
    void remove(const QString &id) override
    {
        QMutexLocker g(&lock);
        removed.append(id);
    }
    void drop(const QString &id) override
    {
        QMutexLocker g(&lock);
        dropped.append(id);
    }
    bool wasDropped(const QString &id)
    {
        QMutexLocker g(&lock);
        return dropped.contains(id);
    }
    qint64 framesOf(const QString &id)
    {
        QMutexLocker g(&lock);
        // An id that was never fed gives 0 and is not added to the table.
        return fed.value(id);
    }
    QMutex lock;
    QHash<QString, qint64> fed;
    QStringList removed;
    QStringList dropped;
};

// Keeps asking for a picture, as the engine does each tick, until one with the
// wanted frame number shows (or any picture when frame < 0).
bool waitForFrame(CaptureHub &hub, const QString &id, int frame, int timeoutMs = 8000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // The asking is part of the work: the hub converts frames only for sources whose picture
        // was asked for lately, so a loop that merely waited would see nothing new.
        const QImage p = hub.sourcePicture(id);
        if (!p.isNull() && (frame < 0 || testsupport::frameNumberOf(p) == frame))
            return true;
        QTest::qWait(10);
    }
    return false;
}

} // namespace

// The two clips are made once in initTestCase and shared by the tests, which only read them. Files
// that a single test needs get a name of their own in the same folder.
class TestCaptureHub : public QObject
{
    Q_OBJECT
private:
    testsupport::TempDataDir m_dir;
    QString m_video;  // 2 s, 25 fps, with a tone
    QString m_short;  // 1 s, 25 fps

    // A failure is only logged here and the path is returned all the same; the existence checks in
    // initTestCase are what stop the run. The clip keeps the spec's default size and rate.
    QString makeClip(const QString &name, int frames, bool tone)
    {
        testsupport::VideoSpec spec;
        spec.frames = frames;
        spec.withTone = tone;
        const QString path = m_dir.filePath(name);
        QString error;
        if (!testsupport::makeVideo(path, spec, &error))
            qWarning() << error;
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_video = makeClip(QStringLiteral("two.mp4"), 50, true);
        m_short = makeClip(QStringLiteral("one.mp4"), 25, false);
        QVERIFY(QFile::exists(m_video));
        QVERIFY(QFile::exists(m_short));
    }

    void playsAndConvertsWhenAsked()
    {
        CountingSound sound; // outlives the hub, which tells it of closed inputs
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sound);
        const QString id = QStringLiteral("video:") + m_video;
        hub.setWanted({id});
        QVERIFY(waitForFrame(hub, id, -1));
        const QImage p = hub.sourcePicture(id);
        QCOMPARE(p.size(), QSize(320, 240));
        QCOMPARE(p.format(), QImage::Format_RGB32);
        const VideoPlayState s = hub.videoState(id);
        QVERIFY(s.present);
        QVERIFY(s.playing);
        QVERIFY(s.loop);
        QVERIFY(qAbs(s.duration - 2000) < 100);
        QCOMPARE(hub.videoDuration(id), s.duration);
        QTRY_VERIFY(sound.framesOf(id) > 4800); // its sound reaches the audio hand-off
        QVERIFY(hub.msSinceLastFrame(id) >= 0);
        hub.setWanted({});
        // Checked without waiting: closing an input tells the sound sink before setWanted returns.
        QVERIFY(sound.removed.contains(id));
        // -1 stands for no picture at all, so it cannot be confused with 0, a picture that has
        // just come.
        QCOMPARE(hub.msSinceLastFrame(id), qint64(-1));
        QVERIFY(hub.sourcePicture(id).isNull());
        QVERIFY(!hub.videoState(id).present);
    }

    // The encoders take a picture's decoded frame only while the picture is
    // the one made from it: never for a copy drawn on, nor for another picture.
    void decodedFrameOfItsOwnPictures()
    {
        CountingSound sound;
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sound);
        const QString id = QStringLiteral("video:") + m_video;
        hub.setWanted({id});
        QVERIFY(waitForFrame(hub, id, -1));
        const QImage picture = hub.sourcePicture(id);
        // The picture is still the hub's own image here: copying a QImage only shares its data, so
        // the hub can recognise it.
        const av::SharedFrame frame = hub.decodedFrame(picture);
        QVERIFY(frame);
        QCOMPARE(QSize(frame->width, frame->height), picture.size());
        FrameConverter converter;
        // Converting the frame a second time must give the same pixels, which shows that the frame
        // is the one behind this very picture and not a later one.
        const QImage again = converter.convert(frame.get());
        QCOMPARE(again, picture);
        QImage drawnOn = picture;
        // Writing a pixel makes QImage detach, so drawnOn gets data of its own and the hub's
        // picture stays untouched.
        drawnOn.setPixel(0, 0, qRgb(255, 0, 0));
        QVERIFY(!hub.decodedFrame(drawnOn));
        // A deep copy has equal pixels but is another image: the match goes by the image's
        // identity and not by its content.
        QVERIFY(!hub.decodedFrame(picture.copy()));
        QVERIFY(!hub.decodedFrame(QImage()));
        QVERIFY(hub.decodedFrame(picture)); // the untouched picture still has it
        hub.setWanted({});
        // The test still holds the picture, but once the source is closed the hub has no frame for
        // it.
        QVERIFY(!hub.decodedFrame(picture));
    }

    // Rotating by 90 or 270 swaps width and height, while 180 and mirroring keep them. The size
    // check alone therefore cannot prove the last two; comparing the pixels does.
    void turnedFilmsShowUpright_data()
    {
        QTest::addColumn<int>("rotate"); // the MOV muxer's tag
        QTest::addColumn<int>("mirror"); // 1 left-right, 2 upside down
        QTest::newRow("rotate 90") << 90 << 0;
        QTest::newRow("rotate 180") << 180 << 0;
        QTest::newRow("rotate 270") << 270 << 0;
        QTest::newRow("mirrored") << 0 << 1;
    }

    // A phone's film plays as ffmpeg shows it, and the encoders never take
    // its frames lying down for the upright picture.
    void turnedFilmsShowUpright()
    {
        QFETCH(int, rotate);
        QFETCH(int, mirror);
        const QString file = m_dir.filePath(QStringLiteral("phone %1 %2.mp4").arg(rotate).arg(mirror));
        QString error;
        QVERIFY2(testsupport::makeTurnedFilm(file, QStringLiteral("smptebars=size=320x240:rate=25"), rotate, mirror, &error),
                 qPrintable(error));
        // ffmpeg's own decoding is the reference, so the test needs no notion of its own of which
        // way a tag turns the film.
        const QImage expected = testsupport::frameDecodedAt(file, 0, testsupport::turnedFilmFilter(mirror));
        QVERIFY(!expected.isNull());
        CountingSound sound;
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sound);
        const QString id = QStringLiteral("video:") + file;
        hub.setWanted({id});
        QVERIFY(waitForFrame(hub, id, -1));
        const QImage picture = hub.sourcePicture(id);
        QCOMPARE(picture.size(), expected.size());
        // The bars stand still, so it does not matter that the hub's picture may come from a later
        // frame than the reference at 0 ms. Both went through lossy coding and colour conversion,
        // hence a signal-to-noise bound and not equality.
        const double db = testsupport::psnr(picture, expected);
        QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 dB").arg(db)));
        // The decoded frame still lies as it was stored while the picture was turned, so the two
        // no longer match and an encoder must take the picture.
        QVERIFY(!hub.decodedFrame(picture));
        hub.setWanted({});
    }

    void soundReachesTheAudioEngine()
    {
        AudioCapture audio;
        CaptureHub hub(&audio);
        const QString id = QStringLiteral("video:") + m_video;
        hub.setWanted({id});
        float peak = 0;
        QElapsedTimer t;
        t.start();
        // Each round pumps the engine before reading the meter and keeps the louder channel's
        // highest value, since a single reading may fall before any sound has arrived. The loop
        // ends at the first reading of 0.05 or more, or after 8 seconds.
        while (peak < 0.05f && t.elapsed() < 8000) {
            QTest::qWait(50);
            audio.pump();
            const QPair<float, float> m = audio.takeChannelMeter(id);
            peak = qMax(peak, qMax(m.first, m.second));
        }
        QVERIFY2(peak >= 0.05f, qPrintable(QString::number(peak)));
    }

    void soundFilesPlayWithoutPictures()
    {
        const QString wav = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(testsupport::makeToneWav(wav, 440, 1.0, 0.5));
        CountingSound sound; // outlives the hub, which tells it of closed inputs
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sound);
        const QString id = QStringLiteral("video:") + wav; // a sound file's id
        hub.setWanted({id});
        // The sound is awaited first; with it flowing, the state and length of the file are known
        // and can be checked directly.
        QTRY_VERIFY(sound.framesOf(id) > 4800);
        QVERIFY(hub.videoState(id).present);
        QVERIFY(qAbs(hub.videoState(id).duration - 1000) < 50);
        QCOMPARE(hub.msSinceLastFrame(id), qint64(-1)); // no pictures, ever
        QVERIFY(hub.sourcePicture(id).isNull());
        // the diagnostics count a sound-only input as alive by its sound
        QTRY_VERIFY(hub.inputStatus().first().msSinceLastPicture >= 0);
        QTRY_VERIFY(hub.videoState(id).position > 200);
        QVERIFY(!sound.wasDropped(id));
        hub.stopVideo(id);
        // The state changes at once with the call, while dropping the sound already handed over
        // may take a moment and is waited for below.
        QCOMPARE(hub.videoState(id).position, qint64(0));
        QVERIFY(!hub.videoState(id).playing);
        QTRY_VERIFY(sound.wasDropped(id)); // what it handed over early is not played
        // Counted only after the drop was seen, so that sound still on its way at the stop does
        // not spoil the comparison 300 ms later.
        const qint64 fed = sound.framesOf(id);
        QTest::qWait(300);
        QCOMPARE(sound.framesOf(id), fed); // stopped: silent
    }

    void convertsOnlyWhatIsAskedFor()
    {
        CaptureHub hub(nullptr);
        const QString a = QStringLiteral("video:") + m_video;
        const QString b = m_short; // a video file's id is its path
        hub.setWanted({a, b});
        // An id that is not open gives -1, so the comparison with 0 below cannot pass just because
        // the source is missing.
        const auto convertedOf = [&](const QString &id) {
            const QList<InputStatus> all = hub.inputStatus();
            for (const InputStatus &s : all)
                if (s.id == id)
                    return s.converted;
            return qint64(-1);
        };
        // The time since the last frame is kept for unconverted frames too, and asking for it does
        // not count as asking for the picture.
        QTRY_VERIFY(hub.msSinceLastFrame(b) >= 0);
        QVERIFY(waitForFrame(hub, a, -1));
        QTest::qWait(200);
        // b has frames but was never asked for: nothing was converted yet,
        // though its status knows the size of its pictures.
        QCOMPARE(convertedOf(b), qint64(0));
        for (const InputStatus &s : hub.inputStatus())
            if (s.id == b)
                QCOMPARE(s.size, QSize(320, 240));
        // The first request finds nothing converted and gives a null picture, but it marks the
        // source as asked for, so the wait that follows succeeds.
        QVERIFY(hub.sourcePicture(b).isNull());
        QVERIFY(waitForFrame(hub, b, -1));

        // Not asked for over a second: its frames stop being converted, though they keep coming.
        hub.sourcePicture(a);
        // 1500 ms lies well past the second for which a request holds. The total read after it
        // must then stand still for another 500 ms while frames keep arriving.
        QTest::qWait(1500);
        const qint64 before = convertedOf(a);
        QTest::qWait(500);
        QVERIFY(hub.msSinceLastFrame(a) < 500);
        QCOMPARE(convertedOf(a), before);
        // A QImage's cache key changes with new data, so a new key shows a fresh conversion
        // without comparing pixels.
        const qint64 key = hub.sourcePicture(a).cacheKey();
        QTRY_VERIFY(hub.sourcePicture(a).cacheKey() != key); // asked again: converted again
    }

    void pauseSeekStop()
    {
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("video:") + m_video;
        hub.setWanted({id});
        QVERIFY(waitForFrame(hub, id, -1));
        hub.pauseVideo(id);
        // The pause need not show at once, so it is waited for, and another 100 ms pass before the
        // position is noted that must then hold still.
        QTRY_VERIFY(!hub.videoState(id).playing);
        QTest::qWait(100);
        const qint64 held = hub.videoState(id).position;
        QTest::qWait(300);
        QCOMPARE(hub.videoState(id).position, held);

        // 1000 ms at 25 frames a second is frame 25. The picture has to change although the video
        // is paused, and seeking must not start it.
        hub.seekVideo(id, 1000);
        QVERIFY(waitForFrame(hub, id, 25));
        QCOMPARE(hub.videoState(id).position, qint64(1000));
        QVERIFY(!hub.videoState(id).playing);

        hub.playVideo(id);
        QVERIFY(hub.videoState(id).playing);
        QTRY_VERIFY(hub.videoState(id).position > 1100);

        // Unlike a pause, a stop goes back to the beginning and shows frame 0 there.
        hub.stopVideo(id);
        QVERIFY(waitForFrame(hub, id, 0));
        QVERIFY(!hub.videoState(id).playing);
        QCOMPARE(hub.videoState(id).position, qint64(0));
    }

    void loopsAndPlaysOnce()
    {
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("video:") + m_short;
        QSignalSpy changed(&hub, &CaptureHub::videoLoopChanged);
        hub.setWanted({id});
        // The order of the two waits proves the loop: after frame 20 of a clip of 25, frame 2 can
        // only come from a new round.
        QVERIFY(waitForFrame(hub, id, 20));
        QVERIFY(waitForFrame(hub, id, 2)); // came round again
        QVERIFY(hub.videoState(id).playing);

        hub.setVideoLoop(id, false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(hub.playOnceIds().contains(id));
        QVERIFY(!hub.videoState(id).loop);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.videoState(id).playing, 5000);
        // It stays on its last picture (the encoder may keep back the very last frame).
        QTest::qWait(200);
        const int last = testsupport::frameNumberOf(hub.sourcePicture(id));
        // Frames count from 0 to 24, so 22 allows for up to two pictures missing at the end.
        QVERIFY2(last >= 22, qPrintable(QString::number(last)));
        QTest::qWait(200);
        QCOMPARE(testsupport::frameNumberOf(hub.sourcePicture(id)), last);

        // play after the end starts again from the beginning
        hub.playVideo(id);
        // Starting from the resting end, frame 3 can only show if playing went back to the
        // beginning.
        QVERIFY(waitForFrame(hub, id, 3));

        // Each real change of the setting sends one signal, so the count goes from 1 to 2, and the
        // id leaves the play-once list.
        hub.setVideoLoop(id, true);
        QCOMPARE(changed.count(), 2);
        QVERIFY(hub.playOnceIds().isEmpty());
    }

    void playOnceChosenBeforeOpening()
    {
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("stinger:") + m_short;
        // The choice is kept by id, apart from the open inputs: the state already says that it
        // does not loop while nothing is present.
        hub.setPlayOnceIds({id});
        QVERIFY(!hub.videoState(id).loop);
        QVERIFY(!hub.videoState(id).present);
        hub.setWanted({id});
        QVERIFY(waitForFrame(hub, id, -1));
        // A clip played once stops playing at its end but stays open, so present remains true
        // until the source is no longer wanted.
        QTRY_VERIFY_WITH_TIMEOUT(!hub.videoState(id).playing, 5000);
        QVERIFY(hub.videoState(id).present);
    }

    void controlsOfUnknownIdsDoNothing()
    {
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("video:/nothing.mp4");
        hub.playVideo(id);
        hub.pauseVideo(id);
        hub.stopVideo(id);
        hub.seekVideo(id, 10);
        const VideoPlayState s = hub.videoState(id);
        // Looping is the default even for an id the hub does not know; the other values are those
        // of a closed input.
        QVERIFY(!s.present && !s.playing && s.loop);
        QCOMPARE(s.position, qint64(0));
        QCOMPARE(hub.videoDuration(id), qint64(0));
        QVERIFY(hub.sourcePicture(id).isNull());
        QVERIFY(hub.browserInput(id) == nullptr);
    }

    void inputStatusCounts()
    {
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("video:") + m_video;
        hub.setWanted({id, QStringLiteral("input:1"), QStringLiteral("microphone")});
        QCOMPARE(hub.openIds(), QStringList {id}); // device inputs belong to the audio engine
        // Waiting for frame 10 lets several pictures arrive, since a measured rate needs intervals
        // and not just one frame.
        QVERIFY(waitForFrame(hub, id, 10));
        QList<InputStatus> list = hub.inputStatus();
        QCOMPARE(list.size(), 1);
        const InputStatus s = list.first();
        QCOMPARE(s.id, id);
        QVERIFY(s.frames > 0);
        QVERIFY(s.msSinceLastPicture >= 0);
        QCOMPARE(s.size, QSize(320, 240));
        QVERIFY(s.measuredRate > 0);
        QVERIFY(qAbs(s.nominalRate - 25.0) < 0.01);
        QCOMPARE(s.pixelFormat, QStringLiteral("yuv420p"));
        // Only the last word of the colour text is compared, as the words before it depend on how
        // the clip was encoded.
        QCOMPARE(s.color.split(QLatin1Char(' ')).last(), QStringLiteral("SDR"));
        // Codec and bit rate stay empty for a file; the codec of a guest's stream comes from its
        // stream info.
        QVERIFY(s.codec.isEmpty());
        QCOMPARE(s.kbps, qint64(0));
        hub.pauseVideo(id);
        QTest::qWait(100);
        // This reading is thrown away: it clears the frames counted up to the pause, so the next
        // one covers only the 100 ms in which nothing may arrive.
        hub.inputStatus();
        QTest::qWait(100);
        QCOMPARE(hub.inputStatus().first().frames, 0); // reading restarts the count
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message"); // a part of the message
        QTest::addColumn<bool>("notice");     // inputNotice rather than captureError
        QTest::newRow("bad address") << "network:ftp://host/a" << "is not a stream the studio can receive" << false;
        QTest::newRow("words") << "network:hello" << "is not a stream the studio can receive" << false;
        // The expected text ends at the bracket because the reason that follows depends on why the
        // port could not be opened.
        QTest::newRow("guest") << "network:guest:2" << "Video call: the studio could not open its port (" << false;
        QTest::newRow("ndi") << "network:ndi:STUDIO (Cam)" << "NDI Runtime" << false;
        // The one row that is told as a notice and not as an error.
        QTest::newRow("spout") << "network:spout:Sender" << "Spout is not available" << true;
        QTest::newRow("camera") << "camera:No such camera" << "The camera No such camera is not connected." << false;
        QTest::newRow("page") << "browser:http://127.0.0.1/" << "Web pages cannot be shown" << false;
    }
    void failuresAreReported()
    {
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(bool, notice);
        CaptureHub hub(nullptr);
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        QSignalSpy notices(&hub, &CaptureHub::inputNotice);
        hub.setWanted({id});
        // Both spies are set up before the source is wanted, because some failures are reported
        // during that call; this picks the one that the row expects.
        QSignalSpy &spy = notice ? notices : errors;
        // Waiting covers both kinds of failure, those told at once and those that a worker finds
        // out later.
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY2(spy.first().first().toString().contains(message), qPrintable(spy.first().first().toString()));
        QVERIFY(hub.sourcePicture(id).isNull());
        QCOMPARE(hub.msSinceLastFrame(id), qint64(-1));
    }

    void guestsThroughTheirServer()
    {
        // The fake link stores the handlers that the hub passes in, so the test itself can play
        // the guest: it calls them to connect, send a picture or sound, and hang up.
        NetworkInput::Handlers attached;
        int attachedSlot = 0;
        // Only a weak reference is kept here, so the hub holds the one lasting owner and the
        // handle expires as soon as it lets go.
        std::weak_ptr<void> handle;
        bool portFree = false;
        GuestLink link;
        // Returns whether the port could be opened and, if not, fills in the reason that the hub
        // puts in brackets in its message.
        link.start = [&](QString *error) {
            if (!portFree)
                *error = QStringLiteral("8443 is in use");
            return portFree;
        };
        link.attach = [&](int slot, NetworkInput::Handlers h) {
            attachedSlot = slot;
            attached = std::move(h);
            auto keep = std::make_shared<int>(slot);
            handle = keep;
            return std::shared_ptr<void>(keep);
        };
        // The link is set on the class and not on one hub, so it has to be in place before the
        // source opens.
        CaptureHub::setGuestLink(link);
        CountingSound sound; // outlives the hub, which tells it of closed inputs
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sound);
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        const QString id = QStringLiteral("network:guest:3");
        hub.setWanted({id});
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.takeFirst().first().toString(),
                 QStringLiteral("Video call: the studio could not open its port (8443 is in use)."));
        // Giving up the source first makes the next setWanted open it anew; an id that stays
        // wanted would not be a new source.
        hub.setWanted({});

        portFree = true;
        // Both slots are asked for, yet exactly one error is expected, so slot 3 must have opened
        // without a word.
        hub.setWanted({id, QStringLiteral("network:guest:9")});
        QTRY_COMPARE(errors.count(), 1); // slot 9 does not exist
        errors.clear();
        QCOMPARE(attachedSlot, 3);
        QVERIFY(!handle.expired());
        // The guest-call server tells the log of joins and ends; the hub adds no error.
        attached.onConnection(true);
        // Runs what the handler may have queued, so that the zero below means no error was sent
        // and not merely that it had yet to arrive.
        QCoreApplication::processEvents();
        QCOMPARE(errors.count(), 0);
        QImage face(64, 36, QImage::Format_RGB32);
        face.fill(Qt::magenta);
        attached.onPicture(face);
        NetworkInput::StreamInfo info;
        info.protocol = QStringLiteral("JORV Pelmo");
        info.videoCodec = QStringLiteral("h264");
        info.audio = QStringLiteral("opus 48000 Hz");
        attached.onStreamInfo(info);
        // Four values are two frames of left and right, which is why the count of frames passed on
        // and checked below is 2.
        const float samples[4] = {0.1f, 0.1f, 0.2f, 0.2f};
        attached.onSound(samples, 2, nullptr);
        QCOMPARE(sound.framesOf(id), qint64(2));
        // The picture is polled, as the first request may come before it is converted, while the
        // sound count above is right as soon as the handler returns.
        QTRY_COMPARE(hub.sourcePicture(id).pixel(3, 3), QColor(Qt::magenta).rgb());
        const InputStatus s = hub.inputStatus().first();
        QCOMPARE(s.codec, QStringLiteral("h264"));
        QCOMPARE(s.sound, QStringLiteral("opus 48000 Hz"));
        attached.onConnection(false);
        QCoreApplication::processEvents();
        QCOMPARE(errors.count(), 0);
        // The source is still wanted here; the end of the call alone takes its picture away.
        QVERIFY(hub.sourcePicture(id).isNull()); // its picture ends with the call
        hub.setWanted({});
        QVERIFY(handle.expired()); // closing the source lets go of the slot
        // Cleared because the link's functions refer to this test's local variables and must not
        // be called after it returns.
        CaptureHub::setGuestLink({});
    }

    void nmosAddressNeedsTheContextFolder()
    {
        const QString id = QStringLiteral("network:nmos:1");
        {
            // A hub without a context knows no folder, so the address fails during setWanted and
            // the error can be counted without waiting.
            CaptureHub hub(nullptr);
            QSignalSpy errors(&hub, &CaptureHub::captureError);
            hub.setWanted({id});
            QCOMPARE(errors.count(), 1); // no folder, no receiver
            hub.setWanted({});
        }
        auto context = std::make_shared<StudioContext>();
        context->nmosFolder = m_dir.path();
        CaptureHub hub(nullptr, context);
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        hub.setWanted({id});
        // Checks only that opening gives no immediate error, since no event loop runs between the
        // call and the count.
        QCOMPARE(errors.count(), 0); // the receiver's file is looked for in the context's folder
        hub.setWanted({});
    }

    void unreadableFile()
    {
        const QString bad = m_dir.filePath(QStringLiteral("broken.mp4"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file exists and is not empty, but 4096 equal letters form no known container, so it
        // fails in reading and not in finding.
        f.write(QByteArray(4096, 'x'));
        f.close();
        CaptureHub hub(nullptr);
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        // The first id has the video prefix, the second is a plain path; both forms name a video
        // file.
        hub.setWanted({QStringLiteral("video:") + bad, m_dir.filePath(QStringLiteral("missing.mov"))});
        QTRY_COMPARE(errors.count(), 2);
        QStringList texts;
        for (const QList<QVariant> &e : errors)
            texts.append(e.first().toString());
        // The two errors may come in either order. Sorted, broken.mp4 comes before missing.mov, as
        // the texts are alike up to the file name.
        texts.sort();
        QVERIFY(texts[0].startsWith(QStringLiteral("The video file ") + bad + QStringLiteral(" cannot be played: ")));
        QVERIFY(texts[1].contains(QStringLiteral("missing.mov")));
        QVERIFY(!hub.videoState(QStringLiteral("video:") + bad).playing);
    }

    // A file that does not open is named by its kind, with why in the user's
    // language, as the status line shows it.
    void unopenedFilesSayWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");    // what the file holds; empty: it is not there
        QTest::addColumn<bool>("readable");       // false: its reading is forbidden
        QTest::addColumn<QString>("message");     // %1: the file's path
        // Enough bytes that the file is not simply too short, yet without any media header.
        const QByteArray junk(4096, 'x');
        const struct
        {
            const char *language, *name;
            QByteArray bytes;
            bool readable;
            const char *message;
        } rows[] = {
            {"en", "opening.wav", {}, true, "The sound file %1 cannot be played: the file cannot be found"},
            {"ru", "opening.wav", {}, true, "Звуковой файл %1 не удаётся воспроизвести: файл не найден"},
            {"hy", "opening.wav", {}, true, "%1 ձայնային ֆայլը հնարավոր չէ նվագարկել. ֆայլը չի գտնվել"},
            {"en", "report.mp4", {}, true, "The video file %1 cannot be played: the file cannot be found"},
            {"ru", "report.mp4", {}, true, "Видеофайл %1 не удаётся воспроизвести: файл не найден"},
            {"hy", "logo.png", {}, true, "%1 պատկերը հնարավոր չէ ցույց տալ. ֆայլը չի գտնվել"},
            {"en", "broken.wav", junk, true,
             "The sound file %1 cannot be played: it is not a sound, picture or video file that can be read"},
            {"ru", "broken.wav", junk, true,
             "Звуковой файл %1 не удаётся воспроизвести: это не звук, картинка или видео, которые можно прочитать"},
            {"hy", "broken.mp4", junk, true,
             "%1 տեսաֆայլը հնարավոր չէ նվագարկել. սա ընթեռնելի ձայն, պատկեր կամ տեսանյութ չէ"},
            {"ru", "closed.wav", junk, false, "Звуковой файл %1 не удаётся воспроизвести: нет прав на его чтение"},
            {"hy", "closed.mp4", junk, false,
             "%1 տեսաֆայլը հնարավոր չէ նվագարկել. այն կարդալու թույլտվություն չկա"},
        };
        // The languages and names are plain ASCII, but the messages hold Cyrillic and Armenian and
        // must be read as UTF-8. Each row is named by language and file, as in "ru broken.wav".
        for (const auto &r : rows)
            QTest::addRow("%s %s", r.language, r.name) << QString::fromLatin1(r.language) << QString::fromLatin1(r.name)
                                                       << r.bytes << r.readable << QString::fromUtf8(r.message);
    }
    void unopenedFilesSayWhy()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QString, message);
        // The language is put before the name so that rows with the same file name, such as
        // broken.wav in English and Russian, do not share a file. A row without bytes leaves the
        // path empty on purpose.
        const QString path = m_dir.filePath(language + QLatin1Char('-') + name);
        if (!bytes.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            if (!readable) {
                // Leaves only the right to write, so opening the file for reading is refused.
                QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
                // An administrator's account can read the file all the same; the row would then
                // meet junk in place of a refusal, so it is skipped.
                if (QFile(path).open(QIODevice::ReadOnly))
                    QSKIP("this user reads files whatever their permissions");
            }
        }
        Translator words;
        if (language != QLatin1String("en")) {
            QVERIFY(words.load(language, QStringLiteral("studio")));
            // Installed before the hub exists, so that the text is already translated when the
            // error is put together. English needs no translator, as it is the language of the
            // source texts.
            QCoreApplication::installTranslator(&words);
        }
        CaptureHub hub(nullptr);
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        hub.setWanted({QStringLiteral("video:") + path});
        // The limit of 5 seconds is passed through boundUnderLoad, as opening a file can take
        // longer on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, testsupport::boundUnderLoad(5000));
        // Removed before the comparison, which leaves the function when it fails. For the English
        // rows nothing was installed and the call does nothing.
        QCoreApplication::removeTranslator(&words);
        QCOMPARE(errors.first().first().toString(), message.arg(path));
    }

    // A file with nothing in it to play comes to rest instead of looping
    // round it as fast as it can be read.
    void emptyFileComesToRest()
    {
        const QString empty = m_dir.filePath(QStringLiteral("empty.wav"));
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray header("RIFF");
        // Appends a number with its lowest byte first, as WAV files need it: 48000 in 4 bytes
        // becomes 80 BB 00 00 in hexadecimal.
        const auto put = [&header](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header.append(char((v >> (8 * i)) & 0xff));
        };
        // The size of all that follows with no sound data: 4 bytes for WAVE, 24 for the format
        // chunk and 8 for the data chunk's head.
        put(36, 4);
        header.append("WAVEfmt ");
        // The format chunk: 16 bytes long, plain PCM, 2 channels, 48000 frames a second, 192000
        // bytes a second, 4 bytes a frame and 16 bits a sample.
        put(16, 4);
        put(1, 2);
        put(2, 2);
        put(48000, 4);
        put(48000 * 4, 4);
        put(4, 2);
        put(16, 2);
        header.append("data");
        // A data chunk of length 0 makes the file well formed, so it opens without an error and
        // yet has nothing to play.
        put(0, 4);
        f.write(header);
        f.close();
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("video:") + empty;
        hub.setWanted({id});
        QTRY_VERIFY(hub.videoState(id).present);
        QVERIFY(hub.videoState(id).loop);
        // The loop setting stays on, so it is the lack of anything played in a round that has to
        // end the playing.
        QTRY_VERIFY(!hub.videoState(id).playing);
        // Playing again comes to rest again.
        hub.playVideo(id);
        QTRY_VERIFY(!hub.videoState(id).playing);
    }

    // A video file's path is read as a local file, never as an address that
    // makes the studio connect somewhere.
    void filePathsStayLocal()
    {
        QTcpServer server;
        // A listener really waits at the address, so if the hub tried to connect, it would succeed
        // and be seen.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString id = QStringLiteral("video:tcp://127.0.0.1:%1").arg(server.serverPort());
        CaptureHub hub(nullptr);
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        hub.setWanted({id});
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().startsWith(QStringLiteral("The video file tcp://")));
        // Asked after the error has arrived, when the opening is over; the 200 ms catch a
        // connection that shows up late.
        QVERIFY(!server.waitForNewConnection(200));
        QVERIFY(!hub.videoState(id).playing);
    }

    void canvasSize()
    {
        CaptureHub hub(nullptr);
        hub.setCanvasSize(QSize(1280, 720));
        QCOMPARE(hub.canvasSize(), QSize(1280, 720));
        // A size with a side of zero or less is ignored and the last good one stays, whichever
        // side is wrong.
        hub.setCanvasSize(QSize(0, 500));
        hub.setCanvasSize(QSize(500, -1));
        QCOMPARE(hub.canvasSize(), QSize(1280, 720));
    }

    void rescanWithoutCameras()
    {
        CaptureHub hub(nullptr);
        QSignalSpy notices(&hub, &CaptureHub::inputNotice);
        hub.rescanCameras(); // the same cameras as at the start: nothing to say
        QCOMPARE(notices.count(), 0);
    }

    void frameTiming_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<int>("missed");
        QTest::addColumn<double>("mean");
        // With steady intervals the mean is the interval itself.
        QTest::newRow("steady") << QList<int> {0, 40, 80, 120} << 0 << 40.0;
        // 80 ms is twice the mean of 40, so one picture is missing. The mean moves by a twentieth
        // of the difference: 40 + (80 - 40) / 20 = 42.
        QTest::newRow("one gap of two") << QList<int> {0, 40, 80, 160} << 1 << 42.0;
        // 160 ms is four intervals, so three pictures are missing, and the mean becomes 40 + 120 /
        // 20 = 46.
        QTest::newRow("gap of four") << QList<int> {0, 40, 80, 240} << 3 << 46.0;
        // A gap of 3000 ms counts as a restart and not as 74 missed pictures, but it still enters
        // the mean: 40 + 2960 / 20 = 188.
        QTest::newRow("restart gap") << QList<int> {0, 40, 80, 3080} << 0 << 188.0;
        // 61 ms is just past one and a half intervals, or 60 ms, so it counts as one missed
        // picture; the mean is 40 + 21 / 20 = 41.05.
        QTest::newRow("just over 1.5") << QList<int> {0, 40, 80, 141} << 1 << 41.05;
    }
    void frameTiming()
    {
        QFETCH(QList<int>, times);
        QFETCH(int, missed);
        QFETCH(double, mean);
        FrameTiming t;
        // The times are absolute, so the first picture only sets the start: four times give three
        // intervals but count as four frames.
        for (int ms : times)
            t.onPicture(ms);
        QCOMPARE(t.frames, times.size());
        QCOMPARE(t.missed, missed);
        QVERIFY(qAbs(t.meanInterval - mean) < 0.01);
        // The rate is the inverse of the smoothed mean, so a mean of 40 ms reads as 25 pictures a
        // second.
        QVERIFY(qAbs(t.measuredRate() - 1000.0 / mean) < 0.01);
    }

    // With no sound server the pages' sound cannot be taken: the error names
    // the server's address and what to do, once however often it is tried,
    // and stays the Browser channel's problem.
    void pageSoundWithoutASoundServerIsToldOnce()
    {
        const QByteArray before = qgetenv("PULSE_SERVER");
        // Nothing creates this path in the test's own folder, so no sound server can answer there,
        // whatever runs on the machine.
        const QString nowhere = m_dir.filePath(QStringLiteral("no-server"));
        qputenv("PULSE_SERVER", QByteArray("unix:") + nowhere.toUtf8());
        CaptureHub hub(nullptr);
        QSignalSpy notices(&hub, &CaptureHub::captureError);
        const QSet<QString> page{QStringLiteral("browser:https://a.example/")};
        hub.setPageSoundSources(page);
        // Switching to a source that is not a page and back makes the hub try again; the call
        // after that repeats the same set. Neither may bring a second error.
        hub.setPageSoundSources({QStringLiteral("camera:x")});
        hub.setPageSoundSources(page);
        hub.setPageSoundSources(page);
        // Put back before the checks, because a failing one leaves the function and the later
        // tests would inherit the dead address.
        qputenv("PULSE_SERVER", before);
        QCOMPARE(notices.count(), 1);
        const QString text = notices.first().first().toString();
        QVERIFY2(text.contains(QStringLiteral("the sound server at unix:") + nowhere + QStringLiteral(" does not answer")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Start the sound server")), qPrintable(text));
        // The same text stays readable under the pagesound key after the signal, so it can still
        // be shown to someone who looks later.
        QCOMPARE(hub.inputProblem(QStringLiteral("pagesound")), text);
    }
};

QTEST_MAIN(TestCaptureHub)
#include "tst_capturehub.moc"
