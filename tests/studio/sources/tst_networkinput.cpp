/*
 * Plays live streams made by ffmpeg, or by small local HTTP servers, into network inputs and
 * checks what comes out. The input calls its handlers on its own thread; they write into a shared
 * record under a mutex, and the test thread polls that record with a time limit. Most tests pick a
 * free port, start sender and input in the order the transport needs, check the stream, then stop
 * the input and make sure it falls silent. Others cover retry timing, waiting listeners, the
 * capture hub, session descriptions and what a playlist may reach.
 */
#include "studio/sources/networkinput.h"

#include "studio/sources/capturehub.h"

#include "studio/sources/sourceids.h"
#include "tests/support/freeport.h"
#include "tests/support/mediafixtures.h"

#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// What the handlers saw, written on the input's thread.
struct Seen
{
    // The handlers hold this while they write the plain fields. The two atomics work without it,
    // so a late callback is counted even before it gets the lock.
    QMutex lock;
    int pictures = 0;
    qint64 soundFrames = 0;
    QList<bool> states;
    NetworkInput::StreamInfo info;
    int infos = 0;
    QSize size;
    // Set by the test once the stop call has returned; any callback that begins after that adds to
    // late.
    std::atomic<bool> stopped {false};
    std::atomic<int> late {0};

    // The handlers keep a pointer to this object, so it must outlive the input. The tests declare
    // Seen before the input, which makes it the last of the two to be destroyed.
    NetworkInput::Handlers handlers()
    {
        NetworkInput::Handlers h;
        h.onPicture = [this](const QImage &p) {
            if (stopped)
                ++late;
            QMutexLocker g(&lock);
            ++pictures;
            size = p.size();
        };
        h.onStreamInfo = [this](const NetworkInput::StreamInfo &i) {
            if (stopped)
                ++late;
            QMutexLocker g(&lock);
            info = i;
            ++infos;
        };
        h.onSound = [this](const float *, int frames, const float *) {
            if (stopped)
                ++late;
            QMutexLocker g(&lock);
            soundFrames += frames;
        };
        h.onConnection = [this](bool on) {
            if (stopped)
                ++late;
            QMutexLocker g(&lock);
            states.append(on);
        };
        return h;
    }
    // Takes the lock itself, so it must not be called while the caller holds it: QMutex is not
    // recursive and the thread would block itself.
    int pictureCount()
    {
        QMutexLocker g(&lock);
        return pictures;
    }
    // Hands out a copy, so the caller can walk the list without the lock while the input goes on
    // appending.
    QList<bool> stateList()
    {
        QMutexLocker g(&lock);
        return states;
    }
};

// A live test picture with a tone, encoded as the streaming programs do.
QStringList senderArgs(const QString &format, const QString &url)
{
    // -re sends at the pace of real time instead of as fast as possible. -g 25 at 25 pictures a
    // second gives a key frame each second, so an input that joins late soon has a place to start.
    // Format and address must stay the last three entries, because the mono test inserts its
    // options just before them.
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=48000"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-g"), QStringLiteral("25"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-f"), format, url};
}

// ffmpeg's error output goes to the test's own, so a sender that fails says why in the log.
void startSender(QProcess &p, const QString &format, const QString &url)
{
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")), senderArgs(format, url));
    QVERIFY(p.waitForStarted());
}

// Waits for the process to be gone, up to five seconds, so that the same QProcess can be started
// again, as the RTMP test does.
void stopSender(QProcess &p)
{
    p.kill();
    p.waitForFinished(5000);
}

} // namespace

// Only the private slots run as tests; the helpers above them are plain methods. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row.
class TestNetworkInput : public QObject
{
    Q_OBJECT
private:
    void needFfmpeg()
    {
        if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
    }

    // Reads until pictures and a stream description came, then checks them.
    void expectStream(Seen &seen, const QString &protocol)
    {
        // Both waits come before the lock below: the handlers need the mutex to make progress, and
        // pictureCount() takes it too. The long limit leaves room for failed first calls and their
        // retries.
        QTRY_VERIFY_WITH_TIMEOUT(seen.pictureCount() > 10, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(seen.infos > 0, 5000);
        // Held to the end, so all the values below belong to one moment.
        QMutexLocker g(&seen.lock);
        QCOMPARE(seen.size, QSize(320, 240));
        QCOMPARE(seen.info.protocol, protocol);
        QCOMPARE(seen.info.videoCodec, QStringLiteral("h264"));
        QCOMPARE(seen.info.width, 320);
        QCOMPARE(seen.info.height, 240);
        QCOMPARE(seen.info.pixelFormat, QStringLiteral("yuv420p"));
        QVERIFY(seen.info.color.startsWith(QStringLiteral("SDR ")));
        QVERIFY2(seen.info.audio.startsWith(QStringLiteral("aac 48000 Hz")), qPrintable(seen.info.audio));
        QVERIFY(seen.info.kbps > 0);
        QVERIFY(!seen.info.interlaced);
        QVERIFY(seen.soundFrames > 0);
        // Only asks that a connection was reported at some time, since an input that called too
        // early may have reported false first.
        QVERIFY(seen.states.contains(true));
    }

    // The order matters. The flag is set after the stop call returns, so callbacks during the stop
    // are allowed and later ones are not. The input is destroyed only after the 300 ms of
    // listening, so the silence is the work of the stop call and not of the destructor.
    void stopAndCheckSilence(std::unique_ptr<NetworkInput> &input, Seen &seen)
    {
        stopNetworkInput(input.get());
        seen.stopped = true;
        QTest::qWait(300);
        QCOMPARE(seen.late.load(), 0);
        input.reset();
    }

private slots:
    void retryWaits_data()
    {
        QTest::addColumn<QList<bool>>("delivered"); // per failed attempt
        QTest::addColumn<QList<int>>("waits");
        // The wait doubles from 500 ms and is capped: after 4000 it would be 8000, but becomes
        // 5000 and stays there.
        QTest::newRow("never connects") << QList<bool> {false, false, false, false, false, false}
                                        << QList<int> {500, 1000, 2000, 4000, 5000, 5000};
        // The third attempt delivered, so its wait falls back to 500 instead of rising to 2000,
        // and the next failure doubles from there to 1000.
        QTest::newRow("delivered then lost") << QList<bool> {false, false, true, false}
                                             << QList<int> {500, 1000, 500, 1000};
        QTest::newRow("always delivers") << QList<bool> {true, true} << QList<int> {500, 500};
    }
    void retryWaits()
    {
        QFETCH(QList<bool>, delivered);
        QFETCH(QList<int>, waits);
        // Zero means there was no wait before; a first failure turns it into 500. Each result is
        // fed back in as the previous wait.
        int wait = 0;
        for (int i = 0; i < delivered.size(); ++i) {
            wait = NetworkInput::nextRetryMs(wait, delivered[i]);
            QCOMPARE(wait, waits[i]);
        }
    }

    void unreachableReportsOnceAndStops()
    {
        Seen seen;
        const int port = testsupport::freeTcpPort();
        auto input = startNetworkInput(QStringLiteral("rtsp://127.0.0.1:%1/none").arg(port), seen.handlers());
        // With refused calls the third attempt comes after waits of 500 and 1000 ms, about 1.5 s
        // in, well inside the limit. Several failures are needed to show that the lost state is
        // not repeated.
        QTRY_VERIFY_WITH_TIMEOUT(input->attempts() >= 3, 10000);
        QCOMPARE(seen.stateList(), QList<bool> {false}); // said once, not again while it stays so
        QCOMPARE(seen.pictureCount(), 0);
        stopAndCheckSilence(input, seen);
    }

    void rtmpFromServer()
    {
        needFfmpeg();
        // Sender and input both connect to a server here, so unlike in the other tests the port
        // comes from outside.
        const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
        if (port.isEmpty())
            QSKIP("JORV_TEST_RTMP_PORT is not set: no RTMP server (run through scripts/test)");
        // The process id in the path keeps test runs that share a server from reading each other's
        // stream.
        const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/sources%2")
                                .arg(QString::fromLatin1(port))
                                .arg(QCoreApplication::applicationPid());
        QVERIFY(isSupportedNetworkAddress(url));
        QProcess sender;
        startSender(sender, QStringLiteral("flv"), url);
        QTest::qWait(1000); // let the sender publish
        Seen seen;
        auto input = startNetworkInput(url, seen.handlers());
        expectStream(seen, QStringLiteral("RTMP"));

        // The sender goes away: the signal is reported lost, once.
        stopSender(sender);
        QTRY_VERIFY_WITH_TIMEOUT(seen.stateList().endsWith(false), 15000);
        // Taken after the loss was reported, so the ten further pictures must come from the
        // restarted sender.
        const int before = seen.pictureCount();
        // ... and comes back: the input finds it again by itself.
        startSender(sender, QStringLiteral("flv"), url);
        QTRY_VERIFY_WITH_TIMEOUT(seen.pictureCount() > before + 10, 30000);
        QTRY_VERIFY(seen.stateList().endsWith(true));
        const QList<bool> states = seen.stateList();
        // Neighbours must differ: false, true, false, true passes, while two equal entries in a
        // row mean one state was reported twice.
        for (int i = 1; i < states.size(); ++i)
            QVERIFY(states[i] != states[i - 1]); // each change reported once
        stopAndCheckSilence(input, seen);
        stopSender(sender);
    }

    void srtCallerToListeningSender()
    {
        needFfmpeg();
        const int port = testsupport::freeUdpPort();
        QProcess sender;
        // The sender is the listening side here and the input is the caller, the reverse of the
        // SRT listener test.
        startSender(sender, QStringLiteral("mpegts"),
                    QStringLiteral("srt://127.0.0.1:%1?mode=listener").arg(port));
        Seen seen;
        // It may call before the sender listens: the retries find it.
        auto input = startNetworkInput(QStringLiteral("srt://127.0.0.1:%1").arg(port), seen.handlers());
        expectStream(seen, QStringLiteral("SRT"));
        stopAndCheckSilence(input, seen);
        stopSender(sender);
    }

    void plainTransports_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("senderUrl");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("udp");
        // %1 is the port in both templates. The 1316 bytes hold seven whole transport stream
        // packets of 188 bytes.
        QTest::newRow("udp") << "udp://127.0.0.1:%1" << "udp://127.0.0.1:%1?pkt_size=1316" << "UDP" << true;
        QTest::newRow("tcp") << "tcp://127.0.0.1:%1" << "tcp://127.0.0.1:%1?listen=1" << "TCP" << false;
    }
    void plainTransports()
    {
        QFETCH(QString, address);
        QFETCH(QString, senderUrl);
        QFETCH(QString, protocol);
        QFETCH(bool, udp);
        needFfmpeg();
        // UDP and TCP ports are separate, so a port free for one may be taken for the other.
        const int port = udp ? testsupport::freeUdpPort() : testsupport::freeTcpPort();
        Seen seen;
        std::unique_ptr<NetworkInput> input;
        QProcess sender;
        if (udp) // the receiver binds the port the sender sends to
            input = startNetworkInput(address.arg(port), seen.handlers());
        startSender(sender, QStringLiteral("mpegts"), senderUrl.arg(port));
        // Over TCP the sender listens and the input calls, so the sender starts first. Should the
        // call still come too early, the input tries again.
        if (!udp)
            input = startNetworkInput(address.arg(port), seen.handlers());
        expectStream(seen, protocol);
        stopAndCheckSilence(input, seen);
        stopSender(sender);
    }

    // A mono stream sounds on both sides at full level, as mono fed
    // straight to the mixer does, not 3 dB down.
    void monoStreamReachesBothSidesFully()
    {
        needFfmpeg();
        const int port = testsupport::freeTcpPort();
        QStringList args = senderArgs(QStringLiteral("mpegts"), QStringLiteral("tcp://127.0.0.1:%1?listen=1").arg(port));
        // Goes before the closing -f, format and address. With 27 entries -ac lands at index 24;
        // the list then has 28, so the next insert puts its value at 25, right behind it.
        args.insert(args.size() - 3, QStringLiteral("-ac"));
        args.insert(args.size() - 3, QStringLiteral("1"));
        QProcess sender;
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(testsupport::findProgram(QStringLiteral("ffmpeg")), args);
        QVERIFY(sender.waitForStarted());
        QMutex lock;
        qint64 frames = 0;
        // Left and right are kept apart, so a tone that reaches one side only is noticed.
        float peak[2] = {0, 0};
        NetworkInput::Handlers h;
        h.onSound = [&](const float *s, int n, const float *) {
            QMutexLocker g(&lock);
            frames += n;
            // Skips the first half second at 48 kHz. The block is counted before the test, so the
            // one that crosses 24000 is measured whole.
            if (frames < 24000) // past the encoder's start
                return;
            // Samples are interleaved: frame i has its left side at 2 * i and its right side at 2
            // * i + 1.
            for (int i = 0; i < n; ++i)
                for (int side = 0; side < 2; ++side)
                    peak[side] = std::max(peak[side], std::abs(s[2 * i + side]));
        };
        auto input = startNetworkInput(QStringLiteral("tcp://127.0.0.1:%1").arg(port), h);
        // 96000 frames are two seconds, which leaves about a second and a half of tone to measure.
        QTRY_VERIFY_WITH_TIMEOUT([&] { QMutexLocker g(&lock); return frames > 96000; }(), 30000);
        stopNetworkInput(input.get());
        // With the input gone nothing writes the peaks any more, so they are read below without
        // the lock.
        input.reset();
        stopSender(sender);
        // The test tone's peak is 1/8; 3 dB down would be 0.088.
        for (float p : peak)
            QVERIFY2(std::abs(p - 0.125f) < 0.012f, qPrintable(QString::number(p)));
    }

    void srtListenerWaitsForSender()
    {
        needFfmpeg();
        const int port = testsupport::freeUdpPort();
        const QString address = QStringLiteral("srt://0.0.0.0:%1?mode=listener").arg(port);
        QVERIFY(isListenerAddress(address));
        Seen seen;
        auto input = startNetworkInput(address, seen.handlers());
        // Long enough to tell waiting from failing: an input whose attempts failed at once would
        // have tried again after 500 ms.
        QTest::qWait(1500);
        QCOMPARE(input->attempts(), 1); // still waiting, not failing
        // Waiting for a first sender is not a lost signal, so no state has been reported.
        QVERIFY(seen.stateList().isEmpty());
        // The sender must not start until the port is open. The flag is true for this UDP port and
        // false for TCP in the RTMP test.
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), true), 20000);
        QProcess sender;
        startSender(sender, QStringLiteral("mpegts"), QStringLiteral("srt://127.0.0.1:%1").arg(port));
        expectStream(seen, QStringLiteral("SRT"));
        stopAndCheckSilence(input, seen);
        stopSender(sender);
    }

    void rtmpListenerTakesASender()
    {
        needFfmpeg();
        const int port = testsupport::freeTcpPort();
        const QString address = QStringLiteral("rtmp://0.0.0.0:%1/live/cam").arg(port);
        QVERIFY(isListenerAddress(address));
        Seen seen;
        auto input = startNetworkInput(address, seen.handlers());
        // The sender calls once: only after the studio listens, later on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), false), 20000);
        QProcess sender;
        startSender(sender, QStringLiteral("flv"), QStringLiteral("rtmp://127.0.0.1:%1/live/cam").arg(port));
        expectStream(seen, QStringLiteral("RTMP"));
        stopAndCheckSilence(input, seen);
        stopSender(sender);
    }

    void hubShowsAStream()
    {
        needFfmpeg();
        const int port = testsupport::freeUdpPort();
        QProcess sender;
        startSender(sender, QStringLiteral("mpegts"), QStringLiteral("srt://127.0.0.1:%1?mode=listener").arg(port));
        CaptureHub hub(nullptr);
        // The hub's id for a stream is its address behind the prefix network:.
        const QString id = QStringLiteral("network:srt://127.0.0.1:%1").arg(port);
        hub.setWanted({id});
        QImage picture;
        // Polls for up to 600 times 30 ms, 18 seconds, and ends at the first picture. If none
        // comes, the picture stays null and the size check fails.
        for (int i = 0; i < 600 && picture.isNull(); ++i) {
            picture = hub.sourcePicture(id);
            QTest::qWait(30);
        }
        QCOMPARE(picture.size(), QSize(320, 240));
        // The codec is waited for separately, since the first picture can be there before the
        // stream's description.
        QTRY_VERIFY_WITH_TIMEOUT(!hub.inputStatus().first().codec.isEmpty(), 5000);
        const InputStatus s = hub.inputStatus().first();
        QCOMPARE(s.codec, QStringLiteral("h264"));
        QVERIFY(s.kbps > 0);
        QVERIFY(s.sound.startsWith(QStringLiteral("aac 48000 Hz")));
        QCOMPARE(s.pixelFormat, QStringLiteral("yuv420p"));
        QVERIFY(s.linkText.isEmpty());
        QVERIFY(qAbs(s.nominalRate - 25) < 0.5);
        // An empty list drops the input; its id then has no last frame, which the hub answers with
        // -1.
        hub.setWanted({});
        QCOMPARE(hub.msSinceLastFrame(id), qint64(-1));
        stopSender(sender);
    }

    void sessionDescription_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("link");
        QTest::newRow("video") << true << "ST 2110 / RTP";
        QTest::newRow("sound only") << false << "AES67 / ST 2110-30";
    }
    void sessionDescription()
    {
        QFETCH(bool, video);
        QFETCH(QString, link);
        needFfmpeg();
        QTemporaryDir folder;
        // The number in the file name is what ties it to the address nmos:1, which is looked up in
        // this folder.
        const QString sdp = QDir(folder.path()).filePath(QStringLiteral("receiver-1.sdp"));
        // Clearing the lowest bit rounds an odd port down, so 50001 becomes 50000 and 50000 stays.
        const int port = testsupport::freeUdpPort() & ~1; // RTP wants an even port
        QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i")};
        // Each row sends a single stream, as the RTP output takes only one. A key frame every ten
        // pictures, 0.4 s, lets the input start soon after it joins.
        if (video)
            args << QStringLiteral("testsrc2=size=320x240:rate=25") << QStringLiteral("-c:v") << QStringLiteral("libx264")
                 << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-g") << QStringLiteral("10")
                 << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-an");
        else
            args << QStringLiteral("sine=frequency=1000:sample_rate=48000") << QStringLiteral("-ac")
                 << QStringLiteral("2") << QStringLiteral("-c:a") << QStringLiteral("pcm_s24be");
        args << QStringLiteral("-f") << QStringLiteral("rtp") << QStringLiteral("-sdp_file") << sdp
             << QStringLiteral("rtp://127.0.0.1:%1").arg(port);
        QProcess sender;
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(testsupport::findProgram(QStringLiteral("ffmpeg")), args);
        QVERIFY(sender.waitForStarted());
        // ffmpeg writes the description itself, so the input can only be started once the file has
        // content.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(sdp).size() > 0, 10000);
        QVERIFY(isSupportedNetworkAddress(QStringLiteral("nmos:1"), folder.path()));
        QCOMPARE(nmosReceiverSdp(QStringLiteral("nmos:1"), folder.path()), sdp);
        Seen seen;
        // The input is given the path of the description, not the nmos address.
        auto input = startNetworkInput(nmosReceiverSdp(QStringLiteral("nmos:1"), folder.path()), seen.handlers());
        if (video)
            QTRY_VERIFY_WITH_TIMEOUT(seen.pictureCount() > 5, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(seen.infos > 0, 20000);
        {
            // The inner block frees the mutex before the stop below, as callbacks still running at
            // that time need it.
            QMutexLocker g(&seen.lock);
            QCOMPARE(seen.info.protocol, link);
            if (!video) {
                QVERIFY(seen.soundFrames > 0);
                QVERIFY(seen.info.videoCodec.isEmpty());
                QVERIFY2(seen.info.audio.startsWith(QStringLiteral("pcm_s24be 48000 Hz 2 ch")), qPrintable(seen.info.audio));
            }
        }
        stopAndCheckSilence(input, seen);
        stopSender(sender);
    }

    // A playlist from the network may name only network segments, never local files.
    void playlistCannotReachLocalFiles()
    {
        QTemporaryDir dir;
        const QString clip = QDir(dir.path()).filePath(QStringLiteral("clip.ts"));
        // The same clip is served over HTTP and named as a local file, so the two playlists differ
        // only in where their segment lies.
        testsupport::VideoSpec spec;
        spec.frames = 50;
        QVERIFY(testsupport::makeVideo(clip, spec));
        QFile clipFile(clip);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray segment = clipFile.readAll();
        QTcpServer server;
        // Port 0 lets the system choose a free one; serverPort() then tells which.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
        // The server lives on the test's thread and answers only while the event loop runs. The
        // QTRY waits and qWait below keep it running.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [&, s] {
                    const QByteArray request = s->readAll();
                    QByteArray body;
                    QByteArray type = "application/vnd.apple.mpegurl";
                    const QByteArray list = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n";
                    // One playlist names the clip by a file address, the other by this server's
                    // own. Other paths get an empty body.
                    if (request.startsWith("GET /local.m3u8"))
                        body = list + QUrl::fromLocalFile(clip).toEncoded() + "\n#EXT-X-ENDLIST\n";
                    else if (request.startsWith("GET /remote.m3u8"))
                        body = list + base + "/seg.ts\n#EXT-X-ENDLIST\n";
                    else if (request.startsWith("GET /seg.ts")) {
                        body = segment;
                        type = "video/mp2t";
                    }
                    s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: " + type
                             + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Qt sends what is still queued before it closes the socket, so the body is
                    // not cut short.
                    s->disconnectFromHost();
                });
            }
        });
        // Runs first as the control: it proves that the clip, the server and the playlist form
        // work, so a lack of pictures from the local one has to come from its file address.
        Seen remote;
        auto good = startNetworkInput(QString::fromLatin1(base + "/remote.m3u8"), remote.handlers());
        QTRY_VERIFY_WITH_TIMEOUT(remote.pictureCount() > 0, 20000); // the same clip over the network plays
        stopAndCheckSilence(good, remote);
        Seen local;
        auto bad = startNetworkInput(QString::fromLatin1(base + "/local.m3u8"), local.handlers());
        // An attempt is counted when it begins, so at two the first has ended and had its chance
        // to deliver a picture.
        QTRY_VERIFY_WITH_TIMEOUT(bad->attempts() >= 2, 20000);
        QCOMPARE(local.pictureCount(), 0);
        stopAndCheckSilence(bad, local);
    }

    // A phone's film fetched over the network shows upright, as ffmpeg shows it.
    void turnedFilmOverTheNetwork()
    {
        needFfmpeg();
        QTemporaryDir dir;
        const QString film = QDir(dir.path()).filePath(QStringLiteral("phone.mp4"));
        QString error;
        QVERIFY2(testsupport::makeTurnedFilm(film, QStringLiteral("smptebars=size=320x240:rate=25"), 90, 0, &error),
                 qPrintable(error));
        // The reference is the same film decoded from disk. The quarter turn swaps the sides, so
        // 320x240 must come out as 240x320.
        const QImage expected = testsupport::frameDecodedAt(film, 0);
        QCOMPARE(expected.size(), QSize(240, 320));
        QFile file(film);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                // Whatever is asked for, the answer is the whole film.
                connect(s, &QTcpSocket::readyRead, s, [&, s] {
                    s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: video/mp4\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
        QMutex lock;
        QImage first;
        NetworkInput::Handlers h;
        h.onPicture = [&](const QImage &p) {
            QMutexLocker g(&lock);
            // Only the first picture is kept, to match frame 0 of the reference. It is copied in
            // full, so it does not depend on the input's buffer.
            if (first.isNull())
                first = p.copy();
        };
        auto input = startNetworkInput(QStringLiteral("http://127.0.0.1:%1/phone.mp4").arg(server.serverPort()),
                                       std::move(h));
        QTRY_VERIFY_WITH_TIMEOUT(([&] { QMutexLocker g(&lock); return !first.isNull(); }()), 20000);
        // Destroyed without a stop call first, so the destructor has to end the input itself.
        // After it first can be read without the lock.
        input.reset();
        QCOMPARE(first.size(), expected.size());
        // Compared by likeness, not bit for bit, so small rounding differences in decoding pass
        // while a wrongly turned picture does not.
        const double db = testsupport::psnr(first, expected);
        QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 dB").arg(db)));
    }

    // No sender ever calls, so the stop has to break off a wait that would not end by itself, and
    // must not report it as a lost signal.
    void listenerStopsWhileWaiting()
    {
        const int port = testsupport::freeTcpPort();
        Seen seen;
        auto input = startNetworkInput(QStringLiteral("rtmp://0.0.0.0:%1/live/cam").arg(port), seen.handlers());
        QTest::qWait(300);
        stopAndCheckSilence(input, seen);
        QVERIFY(seen.stateList().isEmpty());
    }
};

// Runs without a window system: pictures are handled as plain QImage data, while the application
// object still gives the sockets and waits their event loop.
QTEST_GUILESS_MAIN(TestNetworkInput)
#include "tst_networkinput.moc"
