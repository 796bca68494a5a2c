/*
 * Runs calls between the studio's host and a real Chromium and checks them from both ends.
 * PageServer serves a page that posts its offer, and the reply to that post carries the studio's
 * answer; GuestBrowser opens the page and reads its state by running scripts in it. The page
 * server and the browser's HTTP client both live on the test's thread, so waits there must keep
 * the event loop turning, or the browser would wait for a server that can't reply. The first test
 * follows media both ways until the call closes, the second changes the machine's addresses
 * between two calls.
 */
#include "studio/guests/rtc/rtccall.h"
#include "studio/guests/rtc/rtchost.h"
#include "studio/guests/rtc/sdp.h"

#include "tests/studio/guests/rtc/h264fixture.h"
#include "tests/support/freeport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace {

// Headless Chromium as the guest, through chromedriver. The shared browser
// helper starts Chromium without a way to add flags, and a guest needs the
// fake camera and microphone and loopback candidates.
class GuestBrowser
{
public:
    // On failure writes a reason to *why and returns false, which the tests turn into a skip. The
    // destructor copes with a start that stopped at any stage.
    bool start(QString *why)
    {
        const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (driver.isEmpty() || chromium.isEmpty()) {
            *why = QStringLiteral("chromium and chromedriver are not installed");
            return false;
        }
        m_port = testsupport::freeTcpPort();
        // The driver's error output appears in the test's own, while its standard output stays
        // with the QProcess.
        m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_driver.start(driver, {QStringLiteral("--port=%1").arg(m_port)});
        if (!m_driver.waitForStarted(5000)) {
            *why = QStringLiteral("chromedriver did not start");
            return false;
        }
        // A started process may not be listening yet. Until it is, call() gives an empty object,
        // which reads as not ready, and the question is asked again.
        if (!QTest::qWaitFor(
                [this] { return call("GET", "/status").value("value").toObject().value("ready").toBool(); }, 20000)) {
            *why = QStringLiteral("chromedriver was not ready");
            return false;
        }
        // The fake UI flag grants the camera and microphone without a prompt, which nobody could
        // answer in a headless run. The temporary profile keeps the run apart from a user's own
        // browser data.
        const QStringList args{QStringLiteral("--headless=new"),
                               QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"),
                               QStringLiteral("--disable-dev-shm-usage"),
                               QStringLiteral("--no-first-run"),
                               QStringLiteral("--use-fake-device-for-media-stream"),
                               QStringLiteral("--use-fake-ui-for-media-stream"),
                               QStringLiteral("--allow-loopback-in-peer-connection"),
                               QStringLiteral("--user-data-dir=") + m_profile.path()};
        const QJsonObject options{{"binary", chromium}, {"args", QJsonArray::fromStringList(args)}};
        const QJsonObject caps{
            {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options}}}}}};
        // Creating the session launches the browser, so it gets 60 s instead of the usual 20. A
        // failed or late reply leaves the id empty.
        m_session = call("POST", "/session", caps, 60000).value("value").toObject().value("sessionId").toString();
        if (m_session.isEmpty()) {
            *why = QStringLiteral("no browser session");
            return false;
        }
        return true;
    }
    // The session is ended while the driver still runs, since only the driver can close the
    // browser for us. The driver then has 5 s to stop before it is killed.
    ~GuestBrowser()
    {
        if (!m_session.isEmpty())
            call("DELETE", "/session/" + m_session);
        m_driver.terminate();
        if (!m_driver.waitForFinished(5000))
            m_driver.kill();
        // After a kill this waits for the process to be gone; otherwise it returns at once. Either
        // way it comes before m_profile removes its directory.
        m_driver.waitForFinished();
    }
    void open(const QString &address) { call("POST", "/session/" + m_session + "/url", {{"url", address}}); }
    // The body is run as a function, so it needs its own "return" to give a value; without one the
    // result is null.
    QJsonValue script(const QString &body)
    {
        return call("POST", "/session/" + m_session + "/execute/sync", {{"script", body}, {"args", QJsonArray()}})
            .value("value");
    }

private:
    // Waits in a nested event loop, so the page server on this thread can serve the browser during
    // the call. Slots can therefore run before it returns.
    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body = {}, int waitMs = 20000)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray data = verb == "GET" || verb == "DELETE" ? QByteArray() : QJsonDocument(body).toJson();
        QNetworkReply *reply = m_network.sendCustomRequest(request, verb, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context, so a timer still pending when the reply arrives is
        // dropped with the loop.
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
        // On a timeout or a reply that isn't JSON this is an empty object, and the callers'
        // chained value() calls end in an empty string, false or null.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    QProcess m_driver;
    QTemporaryDir m_profile;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    // Empty until start() has a session; the destructor then has none to delete.
    QString m_session;
};

// The guest's page: camera and microphone to an offer, posted to /offer,
// the answer set; the studio's picture shown in a video element.
const char *kPage = R"(<!doctype html><html><body><script>
window.state = 'starting';
(async () => {
  const stream = await navigator.mediaDevices.getUserMedia({video: {width: 640, height: 360}, audio: true});
  const pc = new RTCPeerConnection();
  window.pc = pc;
  for (const t of stream.getTracks()) pc.addTrack(t, stream);
  pc.ontrack = e => {
    if (e.track.kind !== 'video') return;
    const v = document.createElement('video');
    v.muted = true; v.autoplay = true; v.srcObject = new MediaStream([e.track]);
    document.body.appendChild(v);
    window.returnVideo = v;
  };
  await pc.setLocalDescription(await pc.createOffer());
  await new Promise(done => {
    if (pc.iceGatheringState === 'complete') return done();
    pc.onicegatheringstatechange = () => { if (pc.iceGatheringState === 'complete') done(); };
    setTimeout(done, 2500);
  });
  window.offer = pc.localDescription.sdp;
  const reply = await fetch('/offer', {method: 'POST', body: pc.localDescription.sdp});
  if (!reply.ok) { window.state = 'refused: ' + await reply.text(); return; }
  await pc.setRemoteDescription({type: 'answer', sdp: await reply.text()});
  window.state = 'answered';
})().catch(e => { window.state = 'error: ' + e; });
</script></body></html>)";

// Opus packets of a 440 Hz tone, 20 ms each, from FFmpeg's libopus.
std::vector<std::vector<uint8_t>> opusTone(int packets)
{
    std::vector<std::vector<uint8_t>> out;
    const AVCodec *codec = avcodec_find_encoder_by_name("libopus");
    // Without libopus the list is empty, which the caller's check on the packet count reports.
    if (!codec)
        return out;
    av::Codec ctx(avcodec_alloc_context3(codec));
    ctx->sample_rate = 48000;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->bit_rate = 96000;
    ctx->time_base = {1, 48000};
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return out;
    av::Frame frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = 48000;
    // 960 samples at 48000 per second are 20 ms, a frame length Opus accepts.
    frame->nb_samples = 960;
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame.get(), 0);
    av::Packet packet(av_packet_alloc());
    // The encoder is not flushed at the end. Four extra frames make up for packets it may still
    // hold, and the surplus is cut off below.
    for (int i = 0; i < packets + 4; ++i) {
        av_frame_make_writable(frame.get());
        auto *samples = reinterpret_cast<float *>(frame->data[0]);
        // The phase comes from the sample's place in the whole tone, so frames join without a
        // jump. A frame holds 440 * 0.02 = 8.8 cycles, so restarting at zero each time would
        // click. Both channels get the same sample.
        for (int k = 0; k < 960; ++k)
            samples[2 * k] = samples[2 * k + 1] = float(0.3 * std::sin(2 * M_PI * 440.0 * (i * 960 + k) / 48000.0));
        frame->pts = int64_t(i) * 960;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0)
            break;
        while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
            out.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    }
    // This only shortens the list; if the encoder gave fewer packets, the list stays short.
    out.resize(std::min<size_t>(out.size(), size_t(packets)));
    return out;
}

// A one-request-per-connection HTTP server on the test's thread.
class PageServer : public QObject
{
public:
    // Must be set before a page posts its offer, as calling an empty std::function throws. The
    // status starts at 200 and the handler changes it to refuse.
    std::function<QByteArray(const QByteArray &offer, int *status)> onOffer;

    // Port 0 lets the system choose, so port() is useful only after this has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

    PageServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes all waiting connections, since more than one may be pending when the signal is
            // handled.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The request can arrive in several pieces, so its buffer has to outlive this
                // slot. It belongs to the connection and is freed once, when the socket
                // disconnects.
                auto *buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // Until the blank line after the headers has arrived, nothing is answered and
                    // the next readyRead tries again.
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    int length = 0;
                    // Splitting at the line feed leaves a carriage return on each line, which
                    // trimmed() removes. "content-length:" has 15 characters, hence mid(15). A
                    // request without that header has length 0.
                    for (const QByteArray &line : head.split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toInt();
                    }
                    // With 120 bytes of headers and a body of 3000, the answer waits for 120 + 4 +
                    // 3000 = 3124 bytes. An offer cut short would otherwise reach the handler.
                    if (buffer->size() < end + 4 + length)
                        return;
                    const QByteArray body = buffer->mid(end + 4, length);
                    QByteArray reply;
                    int status = 200;
                    QByteArray type = "text/html";
                    // The handler runs right here, so the call's answer is ready before the reply
                    // is built. The space after "GET /" limits the page to the root path; other
                    // requests, such as one for an icon, get 404.
                    if (head.startsWith("POST /offer")) {
                        reply = onOffer(body, &status);
                        type = "application/sdp";
                    } else if (head.startsWith("GET / ")) {
                        reply = kPage;
                    } else {
                        status = 404;
                    }
                    s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
                             + "\r\nContent-Length: " + QByteArray::number(reply.size())
                             + "\r\nConnection: close\r\n\r\n" + reply);
                    // Bytes still queued are sent before the socket closes, and the disconnected
                    // slot then does the cleanup.
                    s->disconnectFromHost();
                });
            }
        });
    }

private:
    QTcpServer m_server;
};

} // namespace

// Each test builds its own host, page server and browser, so no call or port carries over from one
// to the other.
class TestChromiumCall : public QObject
{
    Q_OBJECT

private slots:
    void chromiumGuestConnects()
    {
        RtcHost host;
        QString why;
        QVERIFY2(host.start(QStringLiteral("127.0.0.1"), 0, &why), qPrintable(why));
        std::shared_ptr<RtcCall> call = host.createCall();
        // Guards the units and both counters, which the call's callbacks write while the test
        // reads them.
        std::mutex lock;
        std::vector<std::vector<std::byte>> units;
        int audioPackets = 0;
        int keyframeAsks = 0;
        RtcCall::Callbacks callbacks;
        callbacks.onVideo = [&](std::vector<std::byte> &&u) {
            std::lock_guard<std::mutex> g(lock);
            units.push_back(std::move(u));
        };
        callbacks.onAudio = [&](std::vector<std::byte> &&) {
            std::lock_guard<std::mutex> g(lock);
            ++audioPackets;
        };
        callbacks.onKeyframeRequest = [&] {
            std::lock_guard<std::mutex> g(lock);
            ++keyframeAsks;
        };
        // Set before the page is opened, so no early packet can arrive without a receiver.
        call->setCallbacks(callbacks);

        PageServer pages;
        std::string offer;
        // A refused offer becomes a 503 with the reason as its body. The page puts that text into
        // its state, so the comparison with "answered" below prints why it failed.
        pages.onOffer = [&](const QByteArray &body, int *status) {
            offer = body.toStdString();
            QString reason;
            const std::string answer = call->accept(offer, &reason);
            if (answer.empty()) {
                *status = 503;
                return reason.toUtf8();
            }
            return QByteArray::fromStdString(rtc::rewriteAnswer(answer, std::string(), 0));
        };
        QVERIFY(pages.listen());

        GuestBrowser browser;
        if (!browser.start(&why))
            QSKIP(qPrintable(why));
        browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(pages.port()));

        const auto pageState = [&] { return browser.script(QStringLiteral("return window.state")).toString(); };
        // The page leaves "starting" on success, refusal or error alike, so the wait ends early on
        // a failure. The page itself may take 2.5 s to gather candidates.
        QVERIFY2(QTest::qWaitFor([&] { return pageState() != "starting"; }, 20000), qPrintable(pageState()));
        QCOMPARE(pageState(), QStringLiteral("answered"));
        rtc::SessionDescription offered;
        QVERIFY(rtc::parseDescription(offer, &offered, nullptr));
        QVERIFY2(call->videoPayloadType() >= 0, "the browser offered no H.264");
        // The page's first media section carries its audio, so the number for Opus is looked up
        // there.
        QCOMPARE(call->audioPayloadType(), rtc::payloadTypeFor(offered.media[0], "opus"));

        const auto connection = [&] {
            return browser.script(QStringLiteral("return window.pc.connectionState")).toString();
        };
        QVERIFY2(QTest::qWaitFor([&] { return connection() == "connected"; }, 15000),
                 qPrintable(connection() + " / studio: " + rtcStateName(call->state()) + " " + call->error()));
        // The two ends finish the handshake at slightly different moments, so the studio's state
        // gets a wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return call->state() == RtcCall::State::Connected; }, 5000));
        // Asked for only now that the call is connected. The fresh key frame gives the decoder
        // below a place to start.
        call->requestBitrate(6000000);
        call->requestKeyframe();

        // The guest's fake camera arrives as H.264 the studio decodes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The lock is held only for this comparison, so the callbacks can add data between
                // two polls.
                std::lock_guard<std::mutex> g(lock);
                return units.size() >= 30 && audioPackets >= 50;
            },
            15000));
        int width = 0, height = 0;
        {
            // Held during the decoding, so the list can't grow or move while it is read. Of 30
            // units up to 5 may fail to decode, which leaves room for some before a usable key
            // frame.
            std::lock_guard<std::mutex> g(lock);
            QVERIFY(h264fixture::decodedFrames(units, &width, &height) >= 25);
        }
        QCOMPARE(width, 640);
        QCOMPARE(height, 360);

        // The studio's return picture and sound play in the page.
        const auto picture = h264fixture::encode(480, 270, 90, 30);
        // 150 packets of 20 ms last 3 s, as long as the 90 pictures at 30 per second. The
        // picture's size differs from the camera's 640x360, so the page can't mistake one for the
        // other.
        const auto sound = opusTone(150);
        QCOMPARE(int(sound.size()), 150);
        for (size_t i = 0; i < picture.size(); ++i) {
            QVERIFY(call->sendVideo(picture[i].data(), picture[i].size(), double(i) / 30.0));
            // Five sound packets go with every three pictures. Whole-number division gives picture
            // 0 packet 0, picture 1 packets 1 and 2, picture 2 packets 3 and 4; picture 89 takes
            // 148 and 149, so all 150 are sent once.
            for (size_t k = i * 5 / 3; k < (i + 1) * 5 / 3; ++k)
                QVERIFY(call->sendAudio(sound[k].data(), sound[k].size(), double(k) * 0.02));
            // Keeps the sending close to real time, about one picture per 33 ms, and lets the
            // event loop run.
            QTest::qWait(33);
        }
        // Gives an empty string until the page has the video track, and "0x0" until the size of
        // the picture is known.
        const auto shown = [&] {
            return browser
                .script(QStringLiteral("return window.returnVideo ? window.returnVideo.videoWidth + 'x' + "
                                       "window.returnVideo.videoHeight : ''"))
                .toString();
        };
        QVERIFY2(QTest::qWaitFor([&] { return shown() == "480x270"; }, 5000), qPrintable(shown()));
        // Chromium's own count of the decoded return pictures.
        browser.script(
            QStringLiteral("window.pc.getStats().then(r => r.forEach(s => { if (s.type !== 'inbound-rtp') return;"
                           " if (s.kind === 'video') window.framesDecoded = s.framesDecoded;"
                           " else window.audioReceived = s.packetsReceived; }))"));
        // getStats() finishes later and the script doesn't wait for it, so the page stores the
        // counts in window variables and they are read after a pause.
        QTest::qWait(300);
        // A count that was never stored reads as 0 and fails the check below, instead of giving an
        // undefined value.
        const int decoded = browser.script(QStringLiteral("return window.framesDecoded || 0")).toInt();
        // 60 of the 90 pictures are enough, as a late start or a lost packet can cost pictures
        // until the next key frame, which comes every 30.
        QVERIFY2(decoded >= 60, qPrintable(QString::number(decoded)));
        const int heard = browser.script(QStringLiteral("return window.audioReceived || 0")).toInt();
        // This counts packets received, not sound played, so the limit can be close to the 150
        // sent.
        QVERIFY2(heard >= 140, qPrintable(QString::number(heard)));
        // Read after media has run in both directions, so the zero stands for real traffic.
        QCOMPARE(call->stats().unprotectFailures, uint64_t(0));
        // The end of the call reaches the browser as the DTLS close.
        call->close();
        // Accepts whichever state the browser goes to next, be it disconnected, failed or closed.
        QVERIFY2(QTest::qWaitFor([&] { return connection() != "connected"; }, 10000), qPrintable(connection()));
    }

    // A wildcard host asks for the machine's addresses at each call: one
    // that appeared after start is offered, and a call that only offered an
    // address the guest cannot reach fails saying where the checks were to go.
    void callAfterNewAddressConnects()
    {
        // Guards the address list, which the host's lister reads and the test replaces later.
        std::mutex lock;
        std::vector<std::string> machine{"198.51.100.7"}; // all the machine had at start: unreachable here
        // Nanoseconds added to the host's clock. Raising it makes a timeout pass at once instead
        // of in real time; it is atomic because the clock may be read while it changes.
        std::atomic<int64_t> skipped{0};
        RtcHost host;
        // The lister hands out a copy made under the lock, so a later change can't disturb a list
        // already in use. Lister and clock are both set before the host starts.
        host.setAddressLister([&](bool) {
            std::lock_guard<std::mutex> g(lock);
            return machine;
        });
        host.setClock([&] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count()
                + skipped.load();
        });
        QString why;
        QVERIFY2(host.start(QStringLiteral("0.0.0.0"), 0, &why), qPrintable(why));

        // One call is added per posted offer, so index 0 is the first page's and index 1 the
        // second's. The handler runs on the test's thread, so the list needs no lock.
        std::vector<std::shared_ptr<RtcCall>> calls;
        PageServer pages;
        pages.onOffer = [&](const QByteArray &body, int *status) {
            calls.push_back(host.createCall());
            QString reason;
            const std::string answer = calls.back()->accept(body.toStdString(), &reason);
            if (answer.empty()) {
                *status = 503;
                return reason.toUtf8();
            }
            return QByteArray::fromStdString(rtc::rewriteAnswer(answer, std::string(), 0));
        };
        QVERIFY(pages.listen());
        GuestBrowser browser;
        if (!browser.start(&why))
            QSKIP(qPrintable(why));
        const auto pageState = [&] { return browser.script(QStringLiteral("return window.state")).toString(); };
        const auto connection = [&] {
            // The page creates its connection only after it has the camera, so this must cope with
            // there being none yet.
            return browser.script(QStringLiteral("return window.pc ? window.pc.connectionState : ''")).toString();
        };

        browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(pages.port()));
        QVERIFY2(QTest::qWaitFor([&] { return pageState() != "starting"; }, 20000), qPrintable(pageState()));
        QCOMPARE(pageState(), QStringLiteral("answered"));
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0]->candidates(), std::vector<std::string>{"198.51.100.7"});
        // Three real seconds give a wrong connection the chance to show. This has to come before
        // the clock jumps, as the call gives up after that.
        QTest::qWait(3000);
        QVERIFY2(connection() != "connected", qPrintable(connection()));
        // Past the time the guest has to check, the call gives up and says where.
        skipped = int64_t(40) * 1000000000;
        // The clock has jumped by 40 s, so only a short real wait is needed. The 64-bit factor
        // keeps that product, 40000000000, from overflowing an int.
        QVERIFY(QTest::qWaitFor([&] { return calls[0]->state() == RtcCall::State::Failed; }, 5000));
        QVERIFY(!calls[0]->checked());
        // Comparing with the host's port also shows that the call uses that port and not one of
        // its own.
        QCOMPARE(rtc::candidateList(calls[0]->candidates(), calls[0]->port()),
                 "198.51.100.7:" + std::to_string(host.port()));

        // The network comes up; the link names its address, which the next call offers first.
        {
            // The host isn't told of the change; the next call finds it by asking the lister
            // again.
            std::lock_guard<std::mutex> g(lock);
            machine = {"192.0.2.250", "127.0.0.1"};
        }
        // This call never gets an offer; only its candidates are compared, to show the link's
        // address ahead of the machine's two, in the order listed. It stays out of the calls list,
        // so the browser's next one is still number two.
        const std::shared_ptr<RtcCall> linked = host.createCall({"127.0.0.2"});
        QCOMPARE(linked->candidates(), (std::vector<std::string>{"127.0.0.2", "192.0.2.250", "127.0.0.1"}));
        // Loading the page again starts a new script with a new connection and offer; the failed
        // one is gone.
        browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(pages.port()));
        // The second condition alone could be met by the old page's "answered". Waiting for a
        // second call as well proves that a new offer came in.
        QVERIFY2(QTest::qWaitFor([&] { return calls.size() == 2 && pageState() != "starting"; }, 20000),
                 qPrintable(pageState()));
        QCOMPARE(pageState(), QStringLiteral("answered"));
        // One of the two addresses offered is still out of reach; the browser needs only one that
        // answers.
        QVERIFY2(QTest::qWaitFor([&] { return connection() == "connected"; }, 15000),
                 qPrintable(connection() + " / studio: " + rtcStateName(calls[1]->state()) + " " + calls[1]->error()));
        QVERIFY(QTest::qWaitFor([&] { return calls[1]->state() == RtcCall::State::Connected; }, 5000));
        QVERIFY(calls[1]->checked());
        // The failed call is closed along with the connected one.
        for (const auto &c : calls)
            c->close();
    }
};

// Supplies main() and the application object whose event loop the sockets, timers and waits need.
// The class is defined in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestChromiumCall)
#include "tst_chromiumcall.moc"
