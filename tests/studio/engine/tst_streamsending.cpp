/*
 * Runs StreamEncoder end to end against real receivers: ffmpeg and ffprobe processes, an openssl
 * server, an RTMP server named by the environment, plain files and a TCP peer on loopback. A test
 * typically readies its receiver, attaches SignalLog recorders before start, waits for a state and
 * then feeds pictures through pushRealTime on the test thread. The callback given to pushRealTime
 * changes things in the middle of a run or ends it early. Afterwards the test checks the recorded
 * signals and the packets the receivers got. TcpPeer does its accepting and reading on a thread of
 * its own, steered by atomic flags, and hands its data over under a mutex.
 */
#include "studio/engine/streamencoder.h"

#include "encodertesthelpers.h"
#include "studio/app/eventlog.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace enctest;

namespace {

// A TCP peer on loopback that takes connections and reads (or, paused, does
// not read) what it is sent, with small socket buffers so a pause shows soon.
class TcpPeer
{
public:
    // With answer false the peer still accepts a connection but never reads from it, which gives a
    // server that stays silent. The thread starts last because run() uses m_listen at once.
    explicit TcpPeer(bool answer) : m_answer(answer)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The size is set on the listening socket before listen, so the accepted connection
        // inherits it. A large buffer would let the sender go on for a long time before it noticed
        // a pause.
        int small = 16384;
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // The port stays zero here, so the system picks a free one at bind; getsockname then reads
        // back which one it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 4);
        m_thread = std::thread([this] { run(); });
    }
    ~TcpPeer()
    {
        // The flag ends the polling loop, while the shutdown calls wake a thread blocked in accept
        // or recv, which does not look at the flag. Without them join could wait forever.
        m_quit = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_conn >= 0)
            ::shutdown(m_conn, SHUT_RDWR);
        // The descriptors are closed only after the join, so the thread cannot use a number that
        // has already been closed.
        m_thread.join();
        ::close(m_listen);
        if (m_conn >= 0)
            ::close(m_conn);
    }
    int port() const { return m_port; }
    void setPaused(bool on) { m_paused = on; }
    QByteArray received()
    {
        // The copy is taken under the lock because run() may be appending at the same moment.
        std::lock_guard lock(m_mutex);
        return m_data;
    }

private:
    void run()
    {
        // One connection is served in the peer's lifetime. If the peer is destroyed before anyone
        // connects, accept fails and the thread ends here.
        m_conn = ::accept(m_listen, nullptr, nullptr);
        if (m_conn < 0)
            return;
        char buf[65536];
        while (!m_quit) {
            // While paused, the connection stays open but its data is left unread, so the buffers
            // fill and the sender's writes stall. A recv already waiting when the pause begins
            // still delivers one more chunk.
            if (m_paused || !m_answer) {
                QThread::msleep(5);
                continue;
            }
            const ssize_t n = ::recv(m_conn, buf, sizeof buf, 0);
            // Zero means the sender closed the connection and a negative value means an error or a
            // shutdown; both end the thread.
            if (n <= 0)
                break;
            // Locked only around the append, never across the blocking recv, so received() does
            // not have to wait for the next data.
            std::lock_guard lock(m_mutex);
            m_data.append(buf, int(n));
        }
    }

    bool m_answer;
    int m_listen = -1;
    int m_conn = -1;
    int m_port = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QByteArray m_data;
};

// Gets a port number by letting a short-lived peer bind to one; the peer's destructor releases it
// before the caller uses the number.
int freePort()
{
    TcpPeer probe(false);
    return probe.port();
}

// Pushes pictures at the real rate for a while; also runs `each` every picture.
void pushRealTime(StreamEncoder &enc, QSize size, int fps, int frames,
                  const std::function<bool(int)> &each = {})
{
    QImage picture(size, QImage::Format_RGB32);
    const qint64 t0 = monotonicMs();
    for (int i = 0; i < frames; ++i) {
        // Due times are counted from the start rather than from the previous picture, so rounding
        // and late wake-ups do not add up. At 30 fps pictures 1, 2 and 3 are due 33, 66 and 100 ms
        // after t0.
        const qint64 due = t0 + qint64(i) * 1000 / fps;
        while (monotonicMs() < due)
            QThread::msleep(1);
        // The colour changes with every picture so that the encoder has something new to code; the
        // hue moves by 5 degrees and repeats after 72 pictures.
        picture.fill(QColor::fromHsv((i * 5) % 360, 180, 200));
        // The picture carries its due time, not the time it was really pushed, so a late wake-up
        // does not show in the timestamps.
        enc.pushFrame(picture, due, fps);
        // The callback runs after the push, so returning false at picture i still leaves i + 1
        // pictures sent.
        if (each && !each(i))
            break;
    }
}

// Returns without waiting for the process to run; a caller that needs the receiver to be ready
// must wait itself. Errors go to the test's own output, and the parent deletes the process object.
QProcess *startFfmpeg(QObject *parent, const QStringList &args)
{
    auto *p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(testsupport::findProgram("ffmpeg"), QStringList{"-y", "-v", "error"} + args);
    return p;
}

} // namespace

// The tests share only the temporary folder and use different file names in it, so one does not
// read what another wrote. A slot ending in _data supplies the rows for the slot of the same name.
class TstStreamSending : public QObject
{
    Q_OBJECT
private:
    testsupport::TempDataDir m_dir;

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        // A skip in initTestCase skips the whole class, so the tests below can start these
        // programs without checking again.
        if (testsupport::findProgram("ffmpeg").isEmpty() || testsupport::findProgram("ffprobe").isEmpty())
            QSKIP("ffmpeg and ffprobe are needed as stream receivers");
    }

    void rtmpAndSrtTogether()
    {
        const QByteArray rtmpPort = qgetenv("JORV_TEST_RTMP_PORT");
        if (rtmpPort.isEmpty())
            QSKIP("JORV_TEST_RTMP_PORT is not set: no local RTMP server");
        const int srtPort = freePort();
        const QString srtOut = m_dir.filePath("srt-received.ts");
        QProcess *srt = startFfmpeg(this, {"-i", QStringLiteral("srt://127.0.0.1:%1?mode=listener").arg(srtPort),
                                           "-c", "copy", "-f", "mpegts", srtOut});
        QVERIFY(srt->waitForStarted());
        // waitForStarted only tells that the process exists. The pause gives ffmpeg time to open
        // its listening port before the encoder calls it.
        QThread::msleep(500);

        StreamEncoder enc(toneSource());
        SignalLog dest(&enc, SignalLog::Destinations);
        EncoderSettings s;
        s.size = QSize(640, 360);
        s.videoKbps = 1500;
        // The same key is used for pushing here and in the puller's address below, so both name
        // one stream on the server.
        const QString key = QStringLiteral("studio-key-%1").arg(srtPort);
        s.destinations = {{"rtmp", QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(QString(rtmpPort)), key},
                          {"srt", QStringLiteral("srt://127.0.0.1:%1").arg(srtPort), ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        const QString rtmpOut = m_dir.filePath("rtmp-received.flv");
        QProcess *pull = nullptr;
        pushRealTime(enc, s.size, s.fps, 240, [&](int i) {
            // The puller's copy drops the pictures before its first key frame but keeps
            // the sound, so it runs long enough to hold three seconds of pictures at least.
            if (i == 15)
                pull = startFfmpeg(this, {"-i", QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(QString(rtmpPort), key),
                                          "-c", "copy", "-t", "5", "-f", "flv", rtmpOut});
            return true;
        });
        // Stopping also ends the SRT stream, which lets the listening ffmpeg finish its file and
        // exit by itself; the waits below depend on that.
        enc.stop();
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        QVERIFY(pull);
        QVERIFY(pull->waitForFinished(15000));
        QVERIFY(srt->waitForFinished(15000));
        for (const QString &out : {rtmpOut, srtOut}) {
            const QJsonObject probe = testsupport::probe(out);
            QCOMPARE(streamOf(probe, "video").value("codec_name").toString(), QString("h264"));
            QCOMPARE(streamOf(probe, "video").value("width").toInt(), 640);
            QCOMPARE(streamOf(probe, "audio").value("codec_name").toString(), QString("aac"));
            QVERIFY2(videoPackets(out).times.size() > 60, qPrintable(out));
        }
        // In a Destinations record argument 0 is the destination's index, 1 its state and 2 its
        // text. The final state alone would not show a failure in the middle of the run.
        for (const auto &args : dest.all())
            QVERIFY(args.at(1).value<StreamEncoder::State>() != StreamEncoder::Failed);
    }

    void datagramReceivers_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("udp") << "udp";
        QTest::newRow("rtp") << "rtp";
    }
    void datagramReceivers()
    {
        QFETCH(QString, scheme);
        // Clearing the lowest bit rounds an odd port down: 45677 becomes 45676, and an even port
        // stays as it is.
        const int port = freePort() & ~1; // RTP wants an even port
        // ffprobe listens on the port and reads what arrives until it knows the streams.
        QProcess receiver;
        receiver.start(testsupport::findProgram("ffprobe"),
                       {"-v", "error", "-print_format", "json", "-show_streams",
                        QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port)});
        QVERIFY(receiver.waitForStarted());
        // Datagrams sent before ffprobe has bound the port are simply lost, since no connection
        // makes the sender wait, so the receiver gets a head start.
        QThread::msleep(700);
        StreamEncoder enc(toneSource());
        EncoderSettings s;
        s.size = QSize(640, 360);
        s.videoKbps = 1500;
        s.destinations = {{scheme, QStringLiteral("%1://127.0.0.1:%2?pkt_size=1316").arg(scheme).arg(port), ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushRealTime(enc, s.size, s.fps, 180, [&](int) { return receiver.state() == QProcess::Running; });
        enc.stop();
        QVERIFY(receiver.waitForFinished(20000));
        const QJsonObject probe = QJsonDocument::fromJson(receiver.readAllStandardOutput()).object();
        QCOMPARE(streamOf(probe, "video").value("codec_name").toString(), QString("h264"));
        QCOMPARE(streamOf(probe, "video").value("width").toInt(), 640);
        QCOMPARE(streamOf(probe, "audio").value("codec_name").toString(), QString("aac"));
    }

    // Pauses a TCP receiver at picture 30 until its queue overflows, then lets it read again. The
    // file destination beside it must not lose a picture, and the shared bitrate must step down
    // and then up again.
    void pausedReceiverOverflowsAlone()
    {
        TcpPeer peer(true);
        const QString file = m_dir.filePath("beside-paused.mkv");
        StreamEncoder enc(toneSource());
        SignalLog dest(&enc, SignalLog::Destinations);
        EncoderSettings s;
        s.size = QSize(640, 360);
        s.videoKbps = 6000;
        s.adaptive = true;
        s.destinations = {{"tcp", QStringLiteral("tcp://127.0.0.1:%1").arg(peer.port()), ""},
                          {"file", file, ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        int lowest = 6000;
        int pausedAt = -1;
        int resumedAt = -1;
        int raisedAfter = 0;
        pushRealTime(enc, s.size, s.fps, 60 * s.fps, [&](int i) {
            const int kbps = enc.stats().kbps;
            // Compared before lowest is updated, so a rise is measured against the lowest rate of
            // earlier pictures. Only rates seen after the resume count.
            if (resumedAt >= 0 && kbps > lowest)
                raisedAfter = kbps; // calm again: back up by a tenth
            lowest = std::min(lowest, kbps);
            if (i == 30) {
                peer.setPaused(true);
                pausedAt = i;
            }
            if (resumedAt < 0 && pausedAt >= 0 && enc.destinationOverflows(0) > 0) {
                peer.setPaused(false);
                resumedAt = i;
            }
            // Runs without limit of its own until the overflow, with the 60 seconds of pictures as
            // the bound. After the resume it allows 15 more seconds and ends at the first rise in
            // bitrate.
            return resumedAt < 0 || (i < resumedAt + 15 * s.fps && raisedAfter == 0);
        });
        QVERIFY2(resumedAt > 0, "the paused receiver's queue never overflowed");
        enc.stop();
        const qint64 encoded = enc.stats().frames;
        QCOMPARE(enc.state(), StreamEncoder::Idle);
        QCOMPARE(enc.destinationOverflows(0), 0); // the run is over, its senders are gone
        QCOMPARE(enc.stats().dropped, 0);
        QVERIFY2(lowest < 6000, "the adaptive rate did not step down");
        // The floor checked here is 40 percent of the 6000 kbps the run began with.
        QVERIFY(lowest >= 2400);
        QVERIFY2(raisedAfter > lowest, "the adaptive rate did not step back up");
        // One step up may add at most a tenth, with 1 kbps for rounding: from a lowest of 4800 the
        // limit is 4800 + 480 + 1 = 5281.
        QVERIFY(raisedAfter <= lowest + lowest / 10 + 1);
        for (const auto &args : dest.all())
            QVERIFY(args.at(1).value<StreamEncoder::State>() != StreamEncoder::Failed);

        // The other destination has every picture, without a gap.
        const PacketInfo other = videoPackets(file);
        QCOMPARE(qint64(other.times.size()), encoded);
        // At 30 fps pictures lie about 0.033 s apart, and one missing picture makes that 0.067 s,
        // so the 0.05 s limit catches a single loss.
        for (int i = 1; i < other.times.size(); ++i)
            QVERIFY(other.times[i] - other.times[i - 1] < 0.05);

        // The paused one resumed at a key frame after a gap in its timeline.
        const QString got = m_dir.filePath("paused-received.ts");
        QFile f(got);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(peer.received());
        f.close();
        const PacketInfo paused = videoPackets(got);
        int gapAt = -1;
        // Keeps the index of the last packet that follows a jump of more than half a second. That
        // packet has to be a key frame, because a decoder cannot use pictures whose references
        // were lost in the gap.
        for (int i = 1; i < paused.times.size(); ++i)
            if (paused.times[i] - paused.times[i - 1] > 0.5)
                gapAt = i;
        QVERIFY2(gapAt > 0, "no gap in the paused receiver's timeline");
        QVERIFY(paused.keyIndexes.contains(gapAt));
    }

    // The peer accepts the connection but never answers the RTMP handshake, so only the encoder's
    // own deadline can end the attempt. The lower bound of 14 s shows that it did not give up
    // early.
    void silentServerFailsAfterDeadline()
    {
        TcpPeer silent(false);
        StreamEncoder enc(toneSource());
        SignalLog dest(&enc, SignalLog::Destinations);
        SignalLog run(&enc, SignalLog::States);
        EncoderSettings s = oneDestination("silent", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(silent.port()), QSize(320, 240), "never-shown-key");
        QElapsedTimer t;
        t.start();
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Failed, 30000));
        QVERIFY(t.elapsed() >= 14000);
        QTRY_COMPARE(run.size(), 2);
        const QString text = run.at(1).at(1).toString();
        QVERIFY2(text.startsWith("Could not connect to the server: "), qPrintable(text));
        // The text is meant for display, so the stream key must not appear in it.
        QVERIFY(!text.contains("never-shown-key"));
        QCOMPARE(dest.last().at(1).value<StreamEncoder::State>(), StreamEncoder::Failed);
    }

    void endWhileConnectingIsIdle_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("drop") << true;
        QTest::newRow("stop") << false;
    }
    void endWhileConnectingIsIdle()
    {
        // A drop or a stop aborts the attempt at once and reports Idle, not Failed.
        QFETCH(bool, drop);
        TcpPeer silent(false);
        StreamEncoder enc(toneSource());
        SignalLog dest(&enc, SignalLog::Destinations);
        EncoderSettings s = oneDestination("silent", QStringLiteral("rtmp://127.0.0.1:%1/live").arg(silent.port()), QSize(320, 240), "k");
        enc.start(s);
        QTRY_COMPARE(dest.size(), 1); // Connecting
        // Gives the attempt time to get into the handshake, so that the drop or stop has to
        // interrupt a wait already under way.
        QThread::msleep(300);
        QElapsedTimer t;
        t.start();
        if (drop) {
            enc.dropDestination(0);
            QVERIFY(waitForState(enc, StreamEncoder::Idle, 5000));
        } else {
            enc.stop();
            QCOMPARE(enc.state(), StreamEncoder::Idle);
            // An encoder that has been stopped takes no new destination and answers with -1
            // instead of an index.
            QCOMPARE(enc.addDestination({"late", m_dir.filePath("late.mkv"), ""}), -1);
        }
        // Far below the 14 s that a silent server takes to fail at the least, so a pass means the
        // wait was cut short and did not run out.
        QVERIFY(t.elapsed() < 5000);
        QTRY_COMPARE(dest.size(), 2);
        QCOMPARE(dest.last().at(1).value<StreamEncoder::State>(), StreamEncoder::Idle);
    }

    void addAndDropWhileLive()
    {
        const QString first = m_dir.filePath("first.mkv");
        const QString added = m_dir.filePath("added/second.mp4");
        StreamEncoder enc(toneSource());
        SignalLog dest(&enc, SignalLog::Destinations);
        EncoderSettings s = oneDestination("first", first, QSize(320, 240));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // Starts at a value that is neither a valid index nor the -1 of a refusal, so a callback
        // that never ran would show.
        int index = -2;
        pushRealTime(enc, s.size, s.fps, 150, [&](int i) {
            if (i == 35)
                index = enc.addDestination({"second", added, ""});
            if (i == 120)
                enc.dropDestination(index);
            return true;
        });
        QCOMPARE(index, 1);
        // The drop is reported by a signal that may come after the pushing has ended; QTRY keeps
        // processing events until it is there.
        QTRY_VERIFY(dest.any([](const QList<QVariant> &a) {
            return a.at(0).toInt() == 1 && a.at(1).value<StreamEncoder::State>() == StreamEncoder::Idle;
        }));
        QCOMPARE(enc.state(), StreamEncoder::Live); // the first one goes on
        enc.stop();
        const PacketInfo second = videoPackets(added);
        QVERIFY(second.times.size() > 20);
        QCOMPARE(second.keyIndexes.value(0, -1), 0);
        // The added file has a timeline of its own that begins near zero, although it joined more
        // than a second into a 30 fps run.
        QVERIFY(second.times.first() < 0.05);
        // All 150 pushed pictures are in the first file, so adding and dropping the second cost it
        // none.
        QCOMPARE(videoPackets(first).times.size(), 150);
    }

    void joinedDestinationKeepsSoundFromItsKeyFrame()
    {
        // A destination that joins a live run starts at the next key frame and
        // has the sound from that picture's time on, with no hole.
        const QString added = m_dir.filePath("joined.mkv");
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("first", m_dir.filePath("before-join.mkv"), QSize(320, 240));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        int index = -2;
        pushRealTime(enc, s.size, s.fps, 150, [&](int i) {
            if (i == 35)
                index = enc.addDestination({"joined", added, ""});
            return true;
        });
        enc.stop();
        QCOMPARE(index, 1);
        const PacketInfo video = videoPackets(added);
        QVERIFY(video.times.size() > 60);
        QCOMPARE(video.keyIndexes.value(0, -1), 0);
        const SoundPackets sound = soundPackets(added);
        QVERIFY(!sound.times.isEmpty());
        // The sound may begin up to 50 ms after the first picture but, beyond a millisecond of
        // rounding, not before it.
        const double start = sound.times.first() - video.times.first();
        QVERIFY2(start >= -0.001 && start < 0.05, qPrintable(QString::number(start)));
        QVERIFY2(sound.largestJump() < 0.002, qPrintable(QString::number(sound.largestJump())));
        QVERIFY2(sound.end() > video.times.last() - 0.05, qPrintable(QString::number(sound.end())));
    }

    void stalledServerIsNamed()
    {
        // A server that takes the connection and then reads nothing: the
        // destination ends at the write deadline in the system's own words;
        // the library's text goes to the event log.
        TcpPeer stalled(false);
        StreamEncoder enc(toneSource());
        SignalLog dest(&enc, SignalLog::Destinations);
        SignalLog run(&enc, SignalLog::States);
        EncoderSettings s = oneDestination("stalled", QStringLiteral("tcp://127.0.0.1:%1").arg(stalled.port()),
                                           QSize(640, 360));
        s.videoKbps = 3000;
        // The event log is one instance for the whole process, so entries already there are
        // counted now and skipped below.
        const int before = int(EventLog::instance()->eventEntries().size());
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // The connection itself succeeds, so the run goes Live first. Pictures must keep coming
        // until the unread data blocks a write, and the loop ends once the encoder leaves Live.
        pushRealTime(enc, s.size, s.fps, 40 * s.fps, [&](int) { return enc.state() == StreamEncoder::Live; });
        QVERIFY(waitForState(enc, StreamEncoder::Failed, 20000));
        QTRY_COMPARE(run.last().at(0).value<StreamEncoder::State>(), StreamEncoder::Failed);
        QCOMPARE(run.last().at(1).toString(), QString("The server stopped receiving the stream."));
        QCOMPARE(dest.last().at(1).value<StreamEncoder::State>(), StreamEncoder::Failed);
        QCOMPARE(dest.last().at(2).toString(), QString("The server stopped receiving the stream."));
        const QList<EventLog::Entry> entries = EventLog::instance()->eventEntries().mid(before);
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const EventLog::Entry &e) {
            return e.text.contains("Immediate exit requested") && e.text.contains("tcp://127.0.0.1:");
        }));
    }

    // A run whose only destination is dropped by request ends Idle; compare oneFailsTheOtherStays,
    // where a failure came before the last drop.
    void droppingTheLastEndsIdle()
    {
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("only", m_dir.filePath("only.mkv"), QSize(320, 240));
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        pushRealTime(enc, s.size, s.fps, 20);
        enc.dropDestination(0);
        QVERIFY(waitForState(enc, StreamEncoder::Idle, 10000));
    }

    void oneFailsTheOtherStays()
    {
        TcpPeer peer(true);
        StreamEncoder enc(toneSource());
        SignalLog run(&enc, SignalLog::States);
        EncoderSettings s;
        s.size = QSize(320, 240);
        s.destinations = {{"file", m_dir.filePath("stays.mkv"), ""},
                          {"tcp", QStringLiteral("tcp://127.0.0.1:%1").arg(peer.port()), ""}};
        enc.start(s);
        QVERIFY(waitForState(enc, StreamEncoder::Live));
        // Attached only once the run is Live, so it records just what happens after the
        // connections were made.
        SignalLog dest(&enc, SignalLog::Destinations);
        pushRealTime(enc, s.size, s.fps, 30);
        peer.~TcpPeer(); // the receiver goes away
        // Builds a new peer in the same storage, because the destructor runs once more at the end
        // of the scope and has to find a live object there.
        new (&peer) TcpPeer(false);
        // The sender learns of the lost peer through its writes, so more pictures are needed after
        // the receiver is gone.
        pushRealTime(enc, s.size, s.fps, 60);
        QTRY_VERIFY_WITH_TIMEOUT(dest.any([](const QList<QVariant> &a) {
            return a.at(0).toInt() == 1 && a.at(1).value<StreamEncoder::State>() == StreamEncoder::Failed;
        }), 15000);
        QCOMPARE(enc.state(), StreamEncoder::Live);
        // Dropping the healthy file leaves no active destination. The run then ends Failed with
        // the other one's message, not Idle, because that failure is remembered.
        enc.dropDestination(0);
        QVERIFY(waitForState(enc, StreamEncoder::Failed, 10000));
        QTRY_VERIFY(run.last().at(1).toString().startsWith("The connection was lost: "));
    }

    void rtmpListenerListens()
    {
        const int port = freePort();
        StreamEncoder enc(toneSource());
        EncoderSettings s = oneDestination("listener", QStringLiteral("rtmp://0.0.0.0:%1/live").arg(port), QSize(320, 240), "meeting");
        enc.start(s);
        QThread::msleep(1500);
        QCOMPARE(enc.state(), StreamEncoder::Connecting); // waiting for its caller, not failing
        const QString out = m_dir.filePath("listener-received.flv");
        // The caller asks for the address's path followed by the key, live/meeting, which is how
        // the two settings combine into a stream name.
        QProcess *caller = startFfmpeg(this, {"-i", QStringLiteral("rtmp://127.0.0.1:%1/live/meeting").arg(port),
                                              "-c", "copy", "-t", "3", "-f", "flv", out});
        QVERIFY(waitForState(enc, StreamEncoder::Live, 15000));
        pushRealTime(enc, s.size, s.fps, 150);
        enc.stop();
        caller->waitForFinished(15000);
        QCOMPARE(streamOf(testsupport::probe(out), "video").value("codec_name").toString(), QString("h264"));
    }

    // The expected text differs for HLS: it goes Live before it has opened a connection, so the
    // refusal counts there as a lost connection. The %1 is replaced by the port in the test.
    void tlsServerIsVerified_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("failure");
        QTest::newRow("rtmps") << "rtmps://127.0.0.1:%1/live" << "Could not connect to the server: ";
        QTest::newRow("rtsps") << "rtsps://127.0.0.1:%1/live" << "Could not connect to the server: ";
        QTest::newRow("hls over https") << "https://127.0.0.1:%1/live/index.m3u8" << "The connection was lost: ";
    }

    void tlsServerIsVerified()
    {
        // A TLS server whose certificate no authority signed is refused.
        QFETCH(QString, address);
        QFETCH(QString, failure);
        const QString openssl = testsupport::findProgram("openssl");
        if (openssl.isEmpty())
            QSKIP("openssl is needed to make a test certificate");
        const QString cert = m_dir.filePath("self.pem");
        const QString keyFile = m_dir.filePath("self.key");
        QProcess gen;
        gen.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-keyout", keyFile, "-out", cert});
        QVERIFY(gen.waitForFinished(30000));
        const int port = freePort();
        // A server that completes any handshake and then stays silent: without
        // the check the stream would wait for its 15 s deadline (or, for
        // HLS, go on writing); refused, it ends at once.
        auto *server = new QProcess(this);
        server->start(openssl, {"s_server", "-quiet", "-accept", QString::number(port), "-cert", cert,
                                "-key", keyFile});
        QVERIFY(server->waitForStarted());
        QThread::msleep(800);
        // openssl exits when it cannot use the port or the certificate, so this check keeps such a
        // start from being taken for a refusal by the encoder.
        QCOMPARE(server->state(), QProcess::Running);
        QElapsedTimer t;
        t.start();
        StreamEncoder enc(toneSource());
        SignalLog run(&enc, SignalLog::States);
        EncoderSettings s = oneDestination("tls", address.arg(port), QSize(320, 240), "x");
        enc.start(s);
        // HLS opens its connections at the first segment, so it needs pictures.
        QTRY_VERIFY(enc.state() != StreamEncoder::Connecting);
        // For a destination refused while connecting, the callback ends this after one picture.
        // HLS gets up to 5 s of pictures, which still fits within the 8 s limit below.
        pushRealTime(enc, QSize(320, 240), 30, 150, [&](int) { return enc.state() == StreamEncoder::Live; });
        QVERIFY(waitForState(enc, StreamEncoder::Failed, 20000));
        QVERIFY2(t.elapsed() < 8000, "the unknown certificate was not refused");
        QTRY_COMPARE(run.last().at(0).value<StreamEncoder::State>(), StreamEncoder::Failed);
        QVERIFY2(run.last().at(1).toString().startsWith(failure), qPrintable(run.last().at(1).toString()));
        server->kill();
        server->waitForFinished();
    }
};

// Runs the tests with a QCoreApplication and thus without a display. The moc file is included
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TstStreamSending)
#include "tst_streamsending.moc"
