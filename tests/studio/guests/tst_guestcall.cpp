/*
 * Tests the guest call from end to end against one running Pelmo server, together with the sizing,
 * timing, encoder and decoder helpers behind it. Offers are posted over TLS to a slot's link, a
 * loopback guest takes the answer and connects, and then media, log lines and connection words are
 * compared on both sides. The server, the log, the audio engine, the skippable clock and the
 * encoded fixture units are set up once and shared, so what one test leaves behind is seen by the
 * next. For that reason the tests that connect guests use a slot each. Time-outs are reached by
 * moving the clock on, not by waiting.
 */
#include "studio/audio/audiocapture.h"
#include "studio/guests/guestcall.h"
#include "studio/guests/guestdecoder.h"
#include "studio/guests/pelmoserver.h"
#include "studio/guests/returnpicture.h"
#include "studio/guests/rtc/rtchost.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourcesound.h"
#include "studio/ui/cameras/guestsarea.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/studio/guests/rtc/loopbackguest.h"
#include "tests/support/tempdatadir.h"

#include "common/logevent.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

using namespace guestpeers;

namespace {

// The camera and microphone senders in wholeCall use these numbers, and the guest's own RTCP
// reports name the video one as their sender, so they have to match what the loopback guest's
// offer announces.
constexpr uint32_t kGuestVideoSsrc = 2466426823u; // as in the offer
constexpr uint32_t kGuestAudioSsrc = 1180413347u;
constexpr double kTwoPi = 6.283185307179586;

// What a source attached to a slot hears of its connection, in order.
class ConnectionWords
{
public:
    // The handler captures this object's address, so an instance must stay where it was built for
    // as long as it holds its ticket.
    explicit ConnectionWords(int slot)
    {
        NetworkInput::Handlers h;
        h.onConnection = [this](bool connected) {
            std::lock_guard g(m_lock);
            m_heard.append(connected);
        };
        m_ticket = Pelmo::attach(slot, std::move(h));
    }
    QList<bool> heard()
    {
        // A copy is returned under the lock, so a test can compare the whole list while further
        // words may still be coming in.
        std::lock_guard g(m_lock);
        return m_heard;
    }

private:
    std::mutex m_lock;
    QList<bool> m_heard;
    // Members are destroyed in reverse order of declaration. Being last, the ticket goes before
    // the list and the mutex that the handler uses; moving it up would let a late word touch
    // members already gone.
    std::shared_ptr<Pelmo::Ticket> m_ticket; // let go first
};

// The studio's hub hands a source's sound to the audio engine.
class EngineSound : public SourceSound
{
public:
    explicit EngineSound(AudioCapture *engine)
        : m_engine(engine)
    {
    }
    void feed(const QString &id, const float *s, int frames) override
    {
        // The sound is interleaved stereo and frames counts each left and right pair once, so fed
        // grows by 960 for a 20 ms packet, not by 1920.
        m_engine->feedSource(id, s, frames, 2, AudioCapture::kRate);
        fed += frames;
    }
    void remove(const QString &id) override { m_engine->removeSource(id); }
    // Atomic, so that wholeCall can read the count without a lock while sound may still be
    // arriving.
    std::atomic<qint64> fed{0};

private:
    AudioCapture *m_engine;
};

// Keeps the text of the lines whose area is "Pelmo" and drops their time and level, so the tests
// can compare whole sentences and their order without lines from other areas between them.
class Log : public LogSink
{
public:
    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker g(&lock);
        if (area == QLatin1String("Pelmo"))
            texts.append(text);
    }
    QStringList all()
    {
        // The copy lets tests filter, index and take last() without holding the lock while new
        // lines are added.
        QMutexLocker g(&lock);
        return texts;
    }
    QMutex lock;
    QStringList texts;
};

// Relative strength of a frequency in interleaved stereo (left channel).
double toneLevel(const std::vector<float> &stereo, double hz)
{
    // Correlates the samples with a cosine and a sine of the frequency, so the phase of the tone
    // does not matter, and scales by 2/n so that a sine of amplitude 0.4 gives about 0.4. Over
    // 24000 frames 440 Hz makes 220 whole turns and 1000 Hz makes 500, so neither tone shows up in
    // the level of the other.
    const size_t n = stereo.size() / 2;
    // Without this an empty recording would divide zero by zero and give NaN instead of silence.
    if (n == 0)
        return 0;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double phase = kTwoPi * hz * double(i) / 48000.0;
        re += stereo[2 * i] * std::cos(phase);
        im += stereo[2 * i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(n);
}

// Opus packets of a sine, 20 ms each.
std::vector<std::vector<uint8_t>> opusTone(double hz, int packets)
{
    std::vector<std::vector<uint8_t>> out;
    // When FFmpeg has no libopus encoder the list comes back empty. The callers compare the number
    // of packets first, so they fail there and not on some later sound level.
    const AVCodec *codec = avcodec_find_encoder_by_name("libopus");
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
    // 960 samples at 48000 Hz are the 20 ms of one packet, so one frame sent in gives one packet
    // out.
    frame->nb_samples = 960;
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame.get(), 0);
    av::Packet packet(av_packet_alloc());
    for (int p = 0; p < packets; ++p) {
        // The encoder may still hold a reference to the buffer of the last frame. This call gives
        // the frame a buffer of its own in that case, so the next samples do not overwrite sound
        // that is still being encoded.
        av_frame_make_writable(frame.get());
        auto *s = reinterpret_cast<float *>(frame->data[0]);
        // The phase counts on across packets: sample 0 of packet 1 is sample 960 of the sine.
        // Starting each packet at zero would put a click at every joint and spread the tone over
        // other frequencies.
        for (int i = 0; i < 960; ++i)
            s[2 * i] = s[2 * i + 1] = float(0.5 * std::sin(kTwoPi * hz * double(p * 960 + i) / 48000.0));
        frame->pts = p * 960;
        avcodec_send_frame(ctx.get(), frame.get());
        while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
            out.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    }
    return out;
}

// Decodes with the studio's own guest decoder settings and turns planar stereo into interleaved
// stereo, as toneLevel expects. Frames in another format or channel count add nothing, and a
// packet the decoder refuses is passed over, so a caller should check the length of the result.
std::vector<float> decodeOpus(const std::vector<std::vector<uint8_t>> &packets)
{
    std::vector<float> out;
    av::Codec ctx = pelmo::openGuestDecoder(AV_CODEC_ID_OPUS);
    if (!ctx)
        return out;
    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    for (const auto &p : packets) {
        std::vector<uint8_t> copy(p);
        // FFmpeg's bit readers may read past the end of the data, so the buffer gets the required
        // padding, which resize fills with zeros. The packet's size stays that of the real data.
        copy.resize(p.size() + AV_INPUT_BUFFER_PADDING_SIZE);
        packet->data = copy.data();
        packet->size = int(p.size());
        if (avcodec_send_packet(ctx.get(), packet.get()) < 0)
            continue;
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            if (frame->format == AV_SAMPLE_FMT_FLTP && frame->ch_layout.nb_channels == 2) {
                const auto *l = reinterpret_cast<const float *>(frame->data[0]);
                const auto *r = reinterpret_cast<const float *>(frame->data[1]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    out.push_back(l[i]);
                    out.push_back(r[i]);
                }
            }
            av_frame_unref(frame.get());
        }
    }
    return out;
}

// The first picture FFmpeg decodes from the units, as 32-bit RGB.
template <typename UnitList>
QImage firstPicture(const UnitList &units)
{
    // Units are fed in order until one yields a picture, and a null image is returned when none
    // does. The list should begin at a key frame, since the units before one cannot be decoded on
    // their own.
    av::Codec ctx = pelmo::openGuestDecoder(AV_CODEC_ID_H264);
    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    for (const auto &u : units) {
        std::vector<uint8_t> copy(reinterpret_cast<const uint8_t *>(u.data()),
                                  reinterpret_cast<const uint8_t *>(u.data()) + u.size());
        copy.resize(u.size() + AV_INPUT_BUFFER_PADDING_SIZE);
        packet->data = copy.data();
        packet->size = int(u.size());
        if (avcodec_send_packet(ctx.get(), packet.get()) < 0)
            continue;
        if (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            // Room for the scaler's whole vectors past the line's end.
            QImage image((frame->width + 15) & ~15, frame->height + 1, QImage::Format_RGB32);
            // BGRA in memory is what QImage's 32-bit RGB format holds on a little-endian machine,
            // so the scaler can write straight into the image.
            SwsContext *s = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
            const int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
            sws_scale(s, frame->data, frame->linesize, 0, frame->height, dst, stride);
            sws_freeContext(s);
            // The image was made larger than the picture: for 540x960 it has lines of 544 pixels,
            // (540 + 15) & ~15, and 961 of them. The copy cuts it back, so callers can compare
            // sizes and pixel positions directly.
            return image.copy(0, 0, frame->width, frame->height);
        }
    }
    return {};
}

// What a slot's receiver was handed, filled on the decoder's thread.
struct Received
{
    std::mutex lock;
    std::vector<QSize> pictures;
    std::vector<NetworkInput::StreamInfo> infos;
    qint64 soundFrames = 0;
    int soundCalls = 0;

    // The handlers keep a pointer to this object, so it has to outlive the decoder that calls
    // them. The tests declare it before the decoder for that reason.
    NetworkInput::Handlers handlers()
    {
        NetworkInput::Handlers h;
        h.onPicture = [this](const QImage &p) {
            std::lock_guard g(lock);
            // A picture in any other pixel format is recorded with an empty size, so the tests'
            // size comparisons fail for a wrong format too.
            pictures.push_back(p.format() == QImage::Format_RGB32 ? p.size() : QSize());
        };
        h.onStreamInfo = [this](const NetworkInput::StreamInfo &i) {
            std::lock_guard g(lock);
            infos.push_back(i);
        };
        h.onSound = [this](const float *, int frames, const float *) {
            std::lock_guard g(lock);
            soundFrames += frames;
            ++soundCalls;
        };
        return h;
    }
    size_t pictureCount()
    {
        // The tests poll this count from their own thread while the decoder's thread adds
        // pictures.
        std::lock_guard g(lock);
        return pictures.size();
    }
};

pelmo::GuestDecoder::Dispatch dispatchTo(Received &r)
{
    // The handlers sit behind a shared pointer, so copies of the returned function all call the
    // same set, and the set lives as long as the last copy. The Received they write to is only
    // referred to and must live longer.
    auto handlers = std::make_shared<NetworkInput::Handlers>(r.handlers());
    return [handlers](const std::function<void(const NetworkInput::Handlers &)> &fn) { fn(*handlers); };
}

std::vector<std::byte> bytesOf(const h264fixture::Unit &u)
{
    // A copy is made because push takes over the bytes it is given, while the fixture's units are
    // used again by later tests.
    const auto *b = reinterpret_cast<const std::byte *>(u.data());
    return {b, b + u.size()};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and that order matters. wholeCall
// compares the complete list of mixes opened and the total of those closed, so no test before it
// may connect a guest. A new test that connects one belongs after it and should take a slot of its
// own or renew the link when done.
class TestGuestCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void returnSizes_data();
    void returnSizes();
    void returnEncoderIsNamed();
    void soundTicks_data();
    void soundTicks();
    void pictureFloor_data();
    void pictureFloor();
    void decoderGivesPicturesAtTheirSize_data();
    void decoderGivesPicturesAtTheirSize();
    void decoderDropsPicturesOverTheLimits_data();
    void decoderDropsPicturesOverTheLimits();
    void decoderQueueIsBounded();
    void decoderAsksForOneKeyFrameASecond();
    void decoderGivesStereoSound();
    void wholeCall();
    void notSdpIsRefused();
    void pictureWithoutGuestsIsNotKept();
    void busyLinkKeepsItsGuest();
    void ownPageCallsAgain_data();
    void ownPageCallsAgain();
    void lastWordIsTrue_data();
    void lastWordIsTrue();
    void unreachedCallSaysWhy();
    void sendFailuresAreLoggedThrice();

private:
    // The page is the mark a guest page puts on its offer, none when empty.
    QByteArray post(int slot, const std::string &offer, const QByteArray &page = {})
    {
        // The token is looked up for each request because renewing a link replaces it; a stored
        // one would stop working after the first renewal.
        const QByteArray token = pelmo::server().guest(slot).token.toUtf8();
        const QByteArray body = QByteArray::fromStdString(offer);
        const QByteArray mark = page.isEmpty() ? QByteArray() : "\r\nX-Jorv-Page: " + page;
        return tlsExchange(m_port,
                           "POST /g/" + token + "/offer HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                               + mark + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                               + body,
                           m_fingerprint)
            .reply;
    }

    testsupport::TempDataDir m_data;
    quint16 m_port = 0;
    QByteArray m_fingerprint;
    Log m_log;
    // Nanoseconds added to the real clock of the calls. The tests only ever add to it, so the
    // calls' time never runs backwards, and a skip made in one test stays in force for those that
    // follow.
    std::atomic<int64_t> m_skippedNs{0};
    AudioCapture m_audio;
    // Guards the tone's position, the programme's key and samples, and the counts of mixes, which
    // the mix handlers change while a test may be reading them.
    std::mutex m_toneLock;
    int64_t m_toneAt = 0;
    // Stays -1 until the first guest mix is opened, then keeps that one reader for the rest of the
    // run.
    int m_programmeKey = -1;
    std::vector<float> m_programme; // the plain mix, read beside each guest mix
    QStringList m_mixesOpened;
    int m_mixesClosed = 0;
    // 30 pictures of 640x360 with a key frame at every 15th, so units 0 and 15 can be decoded
    // without what came before them. Several tests rely on these two positions.
    std::vector<h264fixture::Unit> m_units;
};

void TestGuestCall::initTestCase()
{
    installLogSink(&m_log);
    // The calls' time-outs run on a clock the tests can move on.
    pelmo::server().rtcHost->setClock([this] {
        // Real time goes on beneath the skip, so handshakes and pacing run as usual, while adding
        // 40 s to m_skippedNs makes a 30 s wait due at the server's next look at the clock.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count()
            + m_skippedNs.load();
    });
    // unreachedCallSaysWhy looks for this very address together with m_port in the studio's
    // explanation.
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const QString folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(folder);
    // The folder is set and the port written into it before the server starts, so the server comes
    // up on the port that post and the tests connect to.
    m_port = freePort();
    writeLinks(folder, QJsonObject{{QStringLiteral("port"), int(m_port)}});
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    // Taken after the start, from the certificate in the server's folder; post hands it to every
    // exchange.
    m_fingerprint = fingerprintOf(QDir(folder).filePath(QStringLiteral("studio-certificate.pem")));
    m_units = h264fixture::encode(640, 360, 30, 15);
    QCOMPARE(int(m_units.size()), 30);

    // The programme: a 440 Hz tone from a clip, fed as the guest mixes are read.
    m_audio.setGain(QStringLiteral("master"), 0, false);
    m_audio.setGain(QStringLiteral("video:tone"), 0, false);
    m_audio.setGain(QStringLiteral("network:guest:1"), 0, false);
    Pelmo::setHandlers(
        [this](const QString &name) {
            std::lock_guard g(m_toneLock);
            m_mixesOpened.append(name);
            // The programme's own reader starts with the guest's, so both read the same span.
            if (m_programmeKey < 0)
                m_programmeKey = m_audio.openMix();
            return m_audio.openNamedMix(name);
        },
        [this](int key, float *out, int frames) {
            std::lock_guard g(m_toneLock);
            // The tone is made to order, exactly as many frames as the mix is about to read. It
            // can neither run dry nor pile up, however unevenly the reader is called on a busy
            // machine.
            std::vector<float> tone(size_t(frames) * 2);
            for (int i = 0; i < frames; ++i)
                tone[2 * i] = tone[2 * i + 1] = float(0.4 * std::sin(kTwoPi * 440.0 * double(m_toneAt + i) / 48000.0));
            // The position carries over to the next read, so the sine goes on without a jump:
            // after a read of 960 frames the next one starts at sample 960.
            m_toneAt += frames;
            // Fed before either read, so that the guest's mix and the programme both contain this
            // stretch of the tone.
            m_audio.feedSource(QStringLiteral("video:tone"), tone.data(), frames, 2, AudioCapture::kRate);
            m_audio.readMix(key, out, frames);
            std::vector<float> programme(size_t(frames) * 2);
            // Reading the same number of frames for the programme keeps it level with the guest's
            // mix, so the two can be compared over the same stretch of time.
            m_audio.readMix(m_programmeKey, programme.data(), frames);
            m_programme.insert(m_programme.end(), programme.begin(), programme.end());
        },
        [this](int key) {
            std::lock_guard g(m_toneLock);
            // Counts the guest mixes let go. The programme's own reader is not closed here and
            // stays open for later guests.
            ++m_mixesClosed;
            m_audio.closeMix(key);
        });
}

void TestGuestCall::cleanupTestCase()
{
    // The server is stopped first, as its handlers use this object; then the handlers are dropped,
    // and the log sink goes last, so that words said while stopping still have somewhere to go.
    Pelmo::stop();
    Pelmo::setHandlers({}, {}, {});
    installLogSink(nullptr);
}

void TestGuestCall::returnSizes_data()
{
    // The longer side becomes 960 and the other follows the shape, for small programmes as well:
    // 4x3 is enlarged to 960x720. For 3000x40 the shape alone would give a height of 12.8, and the
    // row expects 16.
    QTest::addColumn<QSize>("programme");
    QTest::addColumn<QSize>("sent");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("1080x1920") << QSize(1080, 1920) << QSize(540, 960);
    QTest::newRow("1000x1000") << QSize(1000, 1000) << QSize(960, 960);
    QTest::newRow("4x3") << QSize(4, 3) << QSize(960, 720);
    QTest::newRow("3000x40") << QSize(3000, 40) << QSize(960, 16);
    QTest::newRow("1x1") << QSize(1, 1) << QSize(960, 960);
}

void TestGuestCall::returnSizes()
{
    QFETCH(QSize, programme);
    QFETCH(QSize, sent);
    QCOMPARE(pelmo::returnPictureSize(programme), sent);
}

void TestGuestCall::soundTicks_data()
{
    // Ticks are 20 ms apart. At 200 ms late the next tick is still due + 20 ms, which has already
    // passed, so it follows at once and no sound is skipped. At 300 ms late the result is due +
    // 320 ms, that is 20 ms from now, and the missed ticks are given up.
    constexpr int64_t ms = 1000000;
    QTest::addColumn<int64_t>("late"); // how far behind its due time the tick is handled
    QTest::addColumn<int64_t>("next"); // the following tick, after the due time
    QTest::newRow("on time") << int64_t(0) << 20 * ms;
    QTest::newRow("150 ms late: catches up tick by tick") << 150 * ms << 20 * ms;
    QTest::newRow("200 ms late: still catching up") << 200 * ms << 20 * ms;
    QTest::newRow("300 ms late: restarts from now") << 300 * ms << 320 * ms;
}

void TestGuestCall::soundTicks()
{
    QFETCH(int64_t, late);
    QFETCH(int64_t, next);
    const int64_t due = 5000000000;
    QCOMPARE(pelmo::nextAudioTick(due + late, due), due + next);
}

void TestGuestCall::pictureFloor_data()
{
    // The shortest gap allowed lies above 20 ms and at or below 25 ms. A programme at 30 pictures
    // a second, 33 ms apart, therefore passes even when a picture comes some milliseconds early.
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("encoded");
    QTest::newRow("20 ms: dropped") << 20 << false;
    QTest::newRow("25 ms: encoded") << 25 << true;
    QTest::newRow("33 ms (30 a second): encoded") << 33 << true;
}

void TestGuestCall::pictureFloor()
{
    QFETCH(int, afterMs);
    QFETCH(bool, encoded);
    const int64_t last = 7000000000;
    QCOMPARE(pelmo::pictureDue(last + int64_t(afterMs) * 1000000, last), encoded);
}

void TestGuestCall::returnEncoderIsNamed()
{
    const QStringList candidates = pelmo::returnEncoderCandidates();
    // Only the first four names and their order are fixed here; the list may go on after them, and
    // the encoder that opens depends on the machine. The check below accepts any name from the
    // list.
    QCOMPARE(candidates.mid(0, 4), (QStringList{"h264_nvenc", "h264_amf", "h264_qsv", "libopenh264"}));
    QString name;
    const av::Codec encoder = pelmo::openReturnEncoder(960, 540, &name);
    QVERIFY(encoder);
    QVERIFY(candidates.contains(name));
    // Without B-frames the encoder has no need to hold pictures back for reordering, which would
    // delay a live return. The buffer of 750000 bits is half a second at 1500000 bits a second,
    // which limits how large a burst one picture can cause.
    QCOMPARE(encoder->gop_size, 60);
    QCOMPARE(encoder->max_b_frames, 0);
    QCOMPARE(encoder->bit_rate, int64_t(1500000));
    QCOMPARE(encoder->rc_buffer_size, 750000);
    QTRY_VERIFY(m_log.all().contains(QStringLiteral("Return picture: %1, 960x540").arg(name)));
}

void TestGuestCall::decoderGivesPicturesAtTheirSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x360") << QSize(640, 360);
    // Widths that are no multiple of the scaler's vectors.
    QTest::newRow("540x960") << QSize(540, 960);
    // In steps of 16 pixels, 202 leaves 10 over and 540 leaves 12, while 640 divides evenly. The
    // odd widths show whether a line's end is handled without spilling into its neighbour or past
    // the buffer.
    QTest::newRow("202x114") << QSize(202, 114);
}

void TestGuestCall::decoderGivesPicturesAtTheirSize()
{
    QFETCH(QSize, size);
    // The first row uses the 30 shared units, the other sizes encode 10 of their own, so the
    // expected count below is taken from the list and not written as a number.
    const std::vector<h264fixture::Unit> units =
        size == QSize(640, 360) ? m_units : h264fixture::encode(size.width(), size.height(), 10, 10);
    Received r;
    // Declared outside the decoder's block, so the pictures are still held when the decoder is
    // destroyed and are freed only after it. Their memory must not depend on the decoder being
    // alive.
    std::vector<QImage> kept;
    {
        auto handlers = std::make_shared<NetworkInput::Handlers>(r.handlers());
        // Only the picture handler is replaced, to keep the images themselves; stream descriptions
        // are still recorded by Received.
        handlers->onPicture = [&r, &kept](const QImage &p) {
            std::lock_guard g(r.lock);
            r.pictures.push_back(p.format() == QImage::Format_RGB32 ? p.size() : QSize());
            kept.push_back(p);
        };
        pelmo::GuestDecoder
            decoder([handlers](const std::function<void(const NetworkInput::Handlers &)> &fn) { fn(*handlers); }, {});
        for (const auto &u : units)
            decoder.push(true, bytesOf(u));
        // push only queues the unit, so the test waits for every picture before the block ends and
        // the decoder goes.
        QTRY_COMPARE(r.pictureCount(), units.size());
    }
    std::lock_guard g(r.lock);
    for (const QSize &s : r.pictures)
        QCOMPARE(s, size);
    kept.clear(); // each picture's own buffer goes back whole
    // One description at once, then at most one a second.
    QVERIFY(!r.infos.empty() && r.infos.size() <= 2);
    QCOMPARE(r.infos.front().protocol, QStringLiteral("JORV Pelmo"));
    QCOMPARE(r.infos.front().videoCodec, QStringLiteral("h264"));
    QCOMPARE(r.infos.front().audio, QStringLiteral("opus 48000 Hz"));
    QCOMPARE(r.infos.front().pixelFormat, QStringLiteral("yuv420p"));
    QCOMPARE(r.infos.front().width, size.width());
    QCOMPARE(r.infos.front().height, size.height());
    QCOMPARE(r.infos.front().frameRate, 0.0);
}

void TestGuestCall::decoderDropsPicturesOverTheLimits_data()
{
    // Each row keeps one side at 32, so only one limit is tried at a time: 4096 for the width and
    // 2304 for the height. The dropped sizes are 16 pixels beyond, one H.264 macroblock.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shown");
    QTest::newRow("4096x32 kept") << QSize(4096, 32) << true;
    QTest::newRow("4112x32 dropped") << QSize(4112, 32) << false;
    QTest::newRow("32x2304 kept") << QSize(32, 2304) << true;
    QTest::newRow("32x2320 dropped") << QSize(32, 2320) << false;
}

void TestGuestCall::decoderDropsPicturesOverTheLimits()
{
    QFETCH(QSize, size);
    QFETCH(bool, shown);
    const std::vector<h264fixture::Unit> units = h264fixture::encode(size.width(), size.height(), 3, 3);
    QCOMPARE(int(units.size()), 3);
    Received r;
    pelmo::GuestDecoder decoder(dispatchTo(r), {});
    for (const auto &u : units)
        decoder.push(true, bytesOf(u));
    // The fitting stream behind it shows the queue was worked through.
    for (const auto &u : m_units)
        decoder.push(true, bytesOf(u));
    // With three units of the tried size and the 30 shared ones behind them, a kept size gives 33
    // pictures and a dropped one 30. Reaching the count also means that refusing a picture did not
    // stop the decoder.
    QTRY_COMPARE(r.pictureCount(), m_units.size() + (shown ? units.size() : 0));
    std::lock_guard g(r.lock);
    if (shown)
        QCOMPARE(r.pictures.front(), size);
    // The last picture comes from the stream behind, so the decoder followed the change of size
    // within one queue.
    QCOMPARE(r.pictures.back(), QSize(640, 360));
}

void TestGuestCall::decoderQueueIsBounded()
{
    Received r;
    pelmo::GuestDecoder decoder(dispatchTo(r), {});
    // Paused, the decoder takes nothing out, so the queue's length depends on the pushes alone and
    // can be compared exactly.
    decoder.setPaused(true);
    for (int i = 0; i < 120; ++i)
        decoder.push(false, std::vector<std::byte>(4));
    QCOMPARE(decoder.queued(), size_t(120));
    decoder.push(false, std::vector<std::byte>(4));
    QCOMPARE(decoder.queued(), size_t(121));
    // With 121 entries waiting, this picture clears them all and stays as the only one. It is a
    // key frame, so decoding can start from it although everything before was thrown away.
    decoder.push(true, bytesOf(m_units[0]));
    QCOMPARE(decoder.queued(), size_t(1)); // the backlog went at once
    decoder.setPaused(false);
    QTRY_COMPARE(r.pictureCount(), size_t(1));
}

void TestGuestCall::decoderAsksForOneKeyFrameASecond()
{
    Received r;
    std::atomic<int> asks{0};
    pelmo::GuestDecoder decoder(dispatchTo(r), [&asks] { ++asks; });
    // Pictures without their key frame, then bytes that are no H.264 at all.
    for (size_t i = 1; i < 15; ++i)
        decoder.push(true, bytesOf(m_units[i]));
    // The first four bytes become 0, 0, 0, 1, an H.264 start code, so the data looks like a unit
    // at first sight and only fails once the decoder looks inside.
    std::vector<std::byte> junk(64, std::byte{0x5a});
    junk[0] = junk[1] = junk[2] = std::byte{0};
    junk[3] = std::byte{1};
    for (int i = 0; i < 5; ++i)
        decoder.push(true, std::vector<std::byte>(junk));
    decoder.push(true, bytesOf(m_units[15])); // the next key frame: decoding goes on
    QTRY_VERIFY(r.pictureCount() >= 1);
    // 14 pictures without their key frame and 5 junk units make 19 failures, but a single request.
    // The check comes after the picture from unit 15, because by then the failures queued ahead of
    // it have been dealt with.
    QCOMPARE(asks.load(), 1);
}

void TestGuestCall::decoderGivesStereoSound()
{
    Received r;
    const auto packets = opusTone(1000, 10);
    QCOMPARE(int(packets.size()), 10);
    {
        pelmo::GuestDecoder decoder(dispatchTo(r), {});
        for (const auto &p : packets)
            decoder.push(false,
                         std::vector<std::byte>(reinterpret_cast<const std::byte *>(p.data()),
                                                reinterpret_cast<const std::byte *>(p.data()) + p.size()));
        // Waited for inside the block, since the decoder works on its own thread and is destroyed
        // at the closing brace.
        QTRY_COMPARE(r.soundCalls, 10);
    }
    QCOMPARE(r.soundFrames, qint64(9600)); // 960 a packet
}

// One call is followed through its whole life, and each stage builds on the one before: join,
// camera, oversize stream, return picture and sound, picture loss, change of shape, hanging up.
// The hub, the guest area and the log are checked along the way, so a failure early on makes the
// later stages meaningless.
void TestGuestCall::wholeCall()
{
    // The studio's source of slot 1, as the main window registers it.
    CaptureHub::setGuestLink(
        {[](QString *error) { return Pelmo::start(error); },
         [](int slot, NetworkInput::Handlers h) { return std::shared_ptr<void>(Pelmo::attach(slot, std::move(h))); }});
    // Declared before the hub, which is given only a pointer to it, so that it is still there when
    // the hub is destroyed.
    EngineSound sound(&m_audio);
    CaptureHub hub(nullptr);
    hub.setSoundSink(&sound);
    // The hub must report nothing in this whole test. Joining and leaving are said by the server
    // in the log, and a note from the hub would tell the user twice.
    QSignalSpy notes(&hub, &CaptureHub::captureError);
    const QString id = QStringLiteral("network:guest:1");
    // Wanting the source makes the hub attach to slot 1 before the guest calls, so the guest's
    // first picture and sound already have a receiver.
    hub.setWanted({id});
    QCOMPARE(notes.count(), 0);
    // The main window's guest poll and guest menu, over a scene with the guest.
    QList<Scene> scenes{Scene{}};
    Source guestSource;
    guestSource.kind = int(SourceKind::Network);
    guestSource.path = Pelmo::sourceId(1);
    scenes.front().sources.append(guestSource);
    int audioActivity = 0;
    GuestsArea::Host host;
    // The explicit return type makes the lambda hand out the list itself. Without it the lambda
    // would return a copy, and the area would not look at the list built here.
    host.scenes = [&scenes]() -> const QList<Scene> & { return scenes; };
    host.updateAudioActivity = [&audioActivity] { ++audioActivity; };
    GuestsArea area({}, host);
    auto menuEntry = [&area] {
        std::unique_ptr<QMenu> menu(area.guestMenu());
        return menu->actions().last()->text();
    };
    // The menu is built anew for each call of menuEntry, so its text shows the slot's state at
    // that moment.
    QCOMPARE(menuEntry(), QStringLiteral("Guest 1 (waiting): link"));

    loopback::Guest guest("gst1");
    const QByteArray reply = post(1, guest.offer());
    QCOMPARE(statusOf(reply), 200);
    const std::string answer = bodyOf(reply).toStdString();
    // The answer declines transport-wide feedback, so the guest's bitrate is steered by REMB
    // messages instead, which are checked once the call is up.
    QVERIFY(answer.find("transport-cc") == std::string::npos);
    QVERIFY(answer.find("maxaveragebitrate=128000;useinbandfec=1") != std::string::npos);
    QVERIFY(guest.takeAnswer(answer));
    // Taking the answer only gives the guest the studio's address and keys. The slot counts as
    // connected after the guest's checks and handshake have gone through.
    QVERIFY(!Pelmo::isConnected(1));
    QVERIFY(guest.connect());
    QVERIFY(guest.pumpUntil([] { return Pelmo::isConnected(1); }));
    QVERIFY(Pelmo::anyGuest());
    QTRY_VERIFY(m_log.all().contains(QStringLiteral("Guest 1 joined.")));
    QCOMPARE(notes.count(), 0); // the server says it, once
    // The main window would poll this on a timer; here it is called by hand. The area reports an
    // audio change only when the state differs from the last poll, hence a count of 1 now and 2
    // after the guest has left.
    area.refreshGuestState();
    QVERIFY(area.guestActive());
    QCOMPARE(audioActivity, 1);
    QCOMPARE(menuEntry(), QStringLiteral("Guest 1 (connected): link"));
    // On connecting the studio asks the guest's camera for a bitrate and a key frame.
    QVERIFY(guest.pumpUntil([&] { return !guest.rembs.empty() && !guest.keyframeRequests.empty(); }));
    QCOMPARE(guest.rembs.front().bitrate, uint64_t(6000000));

    // The guest's camera becomes the source's pictures at its size.
    loopback::Guest *g = &guest;
    // The same sender later carries the oversize stream, so to the studio both are one camera
    // under one SSRC that changes its size in mid-call.
    rtc::RtpSender camera(kGuestVideoSsrc, guest.videoPt);
    loopback::sendUnits(*g, camera, m_units);
    QTRY_COMPARE(hub.sourcePicture(id).size(), QSize(640, 360));
    QTRY_COMPARE(hub.inputStatus().first().codec, QStringLiteral("h264"));

    // A stream over the limits is dropped: the source keeps its last picture.
    const std::vector<h264fixture::Unit> huge = h264fixture::encode(4112, 32, 3, 3);
    loopback::sendUnits(*g, camera, huge);
    guest.pump(300);
    std::shared_ptr<RtcCall> media;
    {
        // The slot's lock is held just long enough to fetch the call. The shared pointer then
        // keeps the media side alive for the statistics here and for its SSRC further down.
        pelmo::Guest &slot = pelmo::server().guest(1);
        std::lock_guard l(slot.lock);
        media = std::dynamic_pointer_cast<pelmo::MediaCall>(slot.connection)->media();
    }
    QVERIFY(media->stats().oversizeUnits >= 3);
    QCOMPARE(hub.sourcePicture(id).size(), QSize(640, 360));

    // The programme goes back at 960x540, magenta left and green right, starting with a key frame.
    QImage programme(1920, 1080, QImage::Format_RGB32);
    programme.fill(Qt::green);
    for (int y = 0; y < 1080; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(programme.scanLine(y)), 960, qRgb(255, 0, 255));
    // Emptied before the first programme picture goes out, so that front() below really is the
    // first unit sent back and can be required to be a key frame.
    guest.units.clear();
    const auto voice = opusTone(1000, 150);
    QCOMPARE(int(voice.size()), 150);
    rtc::RtpSender microphone(kGuestAudioSsrc, guest.audioPt);
    guest.audio.clear();
    // 150 rounds of 20 ms are about three seconds of talk. A picture is offered in each round,
    // more often than the floor checked in pictureFloor allows, so only part of them comes back;
    // 30 pictures and 100 sound packets are enough.
    for (size_t i = 0; i < voice.size(); ++i) {
        Pelmo::sendReturnPicture(programme);
        // Opus timestamps run at 48000 a second, so each 20 ms packet moves on by 960.
        microphone.sendOpus(voice[i].data(), voice[i].size(), uint32_t(i * 960),
                            [&](std::vector<uint8_t> &&p) { guest.sendRtp(std::move(p)); });
        guest.pump(20);
    }
    QVERIFY(guest.pumpUntil([&] { return guest.units.size() >= 30 && guest.audio.size() >= 100; }));
    QVERIFY(guest.units.front().keyframe);
    std::vector<std::vector<std::byte>> returned;
    for (const auto &u : guest.units)
        returned.push_back(u.data);
    int w = 0, h = 0;
    QVERIFY(h264fixture::decodedFrames(returned, &w, &h) >= 30);
    QCOMPARE(QSize(w, h), QSize(960, 540));
    const QImage back = firstPicture(returned);
    QCOMPARE(back.size(), QSize(960, 540));
    // The colours meet at x = 480. The points at 200 and 760 lie well inside each half, where
    // scaling and shared chroma samples do not mix them, and the wide thresholds allow for lossy
    // encoding.
    const QColor left = back.pixelColor(200, 270);
    const QColor right = back.pixelColor(760, 270);
    QVERIFY2(left.red() > 200 && left.green() < 60 && left.blue() > 200, qPrintable(left.name()));
    QVERIFY2(right.red() < 60 && right.green() > 200 && right.blue() < 60, qPrintable(right.name()));

    // The guest's voice reached the audio engine; its return sound is the
    // programme's tone without that voice, while the programme has both.
    QVERIFY(sound.fed > 48000);
    {
        std::lock_guard l(m_toneLock);
        // The guest opened exactly one mix, and it carries the source's own id. That name is how
        // the engine knows whose voice to leave out.
        QCOMPARE(m_mixesOpened, QStringList{id});
        // 48000 interleaved floats are 24000 frames, the last half second. The min keeps the start
        // of the range from going before the beginning when less has been recorded.
        const std::vector<float> tail(m_programme.end() - std::min<ptrdiff_t>(48000, m_programme.size()),
                                      m_programme.end());
        QVERIFY2(toneLevel(tail, 440) > 0.1, qPrintable(QString::number(toneLevel(tail, 440))));
        QVERIFY2(toneLevel(tail, 1000) > 0.1, qPrintable(QString::number(toneLevel(tail, 1000))));
    }
    const std::vector<float> heard = decodeOpus(guest.audio);
    // 96000 floats are one second of stereo. This also guarantees that the 48000 floats taken from
    // the end below, half a second, are there.
    QVERIFY(heard.size() > 48000 * 2);
    const std::vector<float> lastSecond(heard.end() - 48000, heard.end());
    const double tone = toneLevel(lastSecond, 440);
    const double own = toneLevel(lastSecond, 1000);
    QVERIFY2(tone > 0.1, qPrintable(QString::number(tone)));
    // Compared with the tone, not with a fixed level: at a tone of 0.4 the guest's own voice must
    // stay under 0.02, which leaves room for coding noise but not for an echo.
    QVERIFY2(own < tone / 20, qPrintable(QString::number(own)));

    // A picture loss report from the guest makes the next return picture a key frame.
    guest.units.clear();
    std::vector<uint8_t> pli;
    // An RTCP compound packet has to begin with a report, so an empty receiver report goes in
    // front of the loss report. The loss report names the guest as sender and the studio's video
    // SSRC as the stream it lost.
    rtc::writeReceiverReport(pli, {kGuestVideoSsrc, {}});
    rtc::writePli(pli, kGuestVideoSsrc, media->videoSsrc());
    guest.sendRtcp(pli);
    // No picture is offered during this time, so the report has arrived before the next one is
    // encoded and the key frame must be among the first three units that follow.
    guest.pump(100);
    // The return keeps only the newest picture, so pictures go on coming, as a
    // programme's do, until three have been sent back.
    const auto sendUntilThreeUnits = [&guest](const QImage &picture) {
        QElapsedTimer sending;
        sending.start();
        // 40 ms between pictures is above the 25 ms floor, so none is dropped for coming too soon.
        // The 20 s limit turns a return that has stopped into a failed check and not an endless
        // loop.
        while (guest.units.size() < 3 && sending.elapsed() < 20000) {
            Pelmo::sendReturnPicture(picture);
            guest.pump(40);
        }
        return guest.units.size() >= 3;
    };
    guest.units.clear();
    QVERIFY(sendUntilThreeUnits(programme));
    // begin() + 3 relies on the check just above, which fails the test when fewer than three units
    // came.
    QVERIFY(std::any_of(guest.units.begin(), guest.units.begin() + 3, [](const rtc::AccessUnit &u) { return u.keyframe; }));

    // A programme of another shape reopens the encoder, which starts with a key frame.
    QImage portrait(1080, 1920, QImage::Format_ARGB32_Premultiplied);
    // This picture also has another pixel format than the one before, so the return must cope with
    // a change of format and shape together.
    portrait.fill(Qt::blue);
    guest.units.clear();
    QVERIFY(sendUntilThreeUnits(portrait));
    {
        // A unit of the old shape may still arrive first. Decoding starts at the first key frame
        // because that is where the reopened encoder begins, and anything earlier would give the
        // wrong size or nothing.
        const auto firstPortrait =
            std::find_if(guest.units.begin(), guest.units.end(), [](const rtc::AccessUnit &u) { return u.keyframe; });
        QVERIFY(firstPortrait != guest.units.end());
        std::vector<std::vector<std::byte>> tall;
        for (auto it = firstPortrait; it != guest.units.end(); ++it)
            tall.push_back(it->data);
        QCOMPARE(firstPicture(tall).size(), QSize(540, 960));
    }
    QTRY_VERIFY(m_log.all().contains(QStringLiteral("Return picture: libx264, 540x960")));

    // The guest hangs up: the status and the source hear of it once.
    guest.dtls->close();
    guest.pump(50);
    QTRY_VERIFY(!Pelmo::isConnected(1));
    QVERIFY(!Pelmo::anyGuest());
    QTRY_COMPARE(m_log.all().last(), QStringLiteral("Guest 1 left."));
    QCOMPARE(notes.count(), 0);
    area.refreshGuestState();
    QVERIFY(!area.guestActive());
    QCOMPARE(audioActivity, 2);
    QCOMPARE(menuEntry(), QStringLiteral("Guest 1 (waiting): link"));
    // Its mix reader is let go within a tick.
    QTRY_VERIFY([this] {
        std::lock_guard l(m_toneLock);
        return m_mixesClosed == 1;
    }());
    // The source is let go while the guest link is still set. The link itself is static and would
    // outlast this test's hub, so it is cleared afterwards.
    hub.setWanted({});
    CaptureHub::setGuestLink({});
}

void TestGuestCall::notSdpIsRefused()
{
    // The link is valid and the request well formed; only the body is no session description. The
    // reply must say so, and the slot must stay free.
    const QByteArray reply = post(2, "hello");
    QCOMPARE(statusOf(reply), 503);
    QVERIFY(bodyOf(reply).contains("not a session description"));
    QVERIFY(!Pelmo::isConnected(2));
}

void TestGuestCall::pictureWithoutGuestsIsNotKept()
{
    // A guest left over from an earlier test would make the picture wanted, so the precondition is
    // checked first.
    QVERIFY(!Pelmo::anyGuest());
    QImage programme(64, 36, QImage::Format_RGB32);
    programme.fill(Qt::red);
    Pelmo::sendReturnPicture(programme);
    QVERIFY(Pelmo::instance().lastReturnPicture().isNull());
}

void TestGuestCall::unreachedCallSaysWhy()
{
    QList<Scene> scenes{Scene{}};
    Source guestSource;
    guestSource.kind = int(SourceKind::Network);
    guestSource.path = Pelmo::sourceId(5);
    scenes.front().sources.append(guestSource);
    GuestsArea::Host host;
    host.scenes = [&scenes]() -> const QList<Scene> & { return scenes; };
    GuestsArea area({}, host);
    auto menuEntry = [&area] {
        // The caller owns the menu, so it is deleted on return; the text is taken out before that.
        std::unique_ptr<QMenu> menu(area.guestMenu());
        return menu->actions().last()->text();
    };

    // The guest's browser takes the answer, but none of its checks reach the studio.
    loopback::Guest silent("slnt");
    QVERIFY(silent.takeAnswer(bodyOf(post(5, silent.offer())).toStdString()));
    QCOMPARE(Pelmo::callProblem(5), QString());
    // Puts the calls' clock 40 s ahead, past the time an unanswered call is given to connect. The
    // problem is empty before and has to appear without a real wait.
    m_skippedNs += int64_t(40) * 1000000000;
    QTRY_VERIFY(!Pelmo::callProblem(5).isEmpty());
    const QString where = QStringLiteral("127.0.0.1:%1").arg(m_port);
    QVERIFY2(Pelmo::callProblem(5).contains(where), qPrintable(Pelmo::callProblem(5)));
    QVERIFY2(menuEntry().startsWith(QStringLiteral("Guest 5 (not connected: the guest's browser reached none of "
                                                   "the studio's addresses (%1)")
                                        .arg(where)),
             qPrintable(menuEntry()));
    const QStringList logged = m_log.all().filter(QStringLiteral("Guest 5 could not connect: "));
    // The menu can show the reason as often as it is opened, but the log gets it once.
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().contains(where));

    // A call that connects clears it.
    loopback::Guest guest("rchd");
    QVERIFY(guest.takeAnswer(bodyOf(post(5, guest.offer())).toStdString()));
    QVERIFY(guest.connect());
    QVERIFY(guest.pumpUntil([] { return Pelmo::isConnected(5); }));
    // An old reason must not stay beside a guest who is on air, so it is gone as soon as a later
    // call connects.
    QCOMPARE(Pelmo::callProblem(5), QString());
    QCOMPARE(menuEntry(), QStringLiteral("Guest 5 (connected): link"));

    // Checks that reach the studio without the call's keys are told apart
    // (once the guest on air has left: a link in a call takes no other).
    guest.dtls->close();
    guest.pump(50);
    QTRY_VERIFY(!Pelmo::isConnected(5));
    loopback::Guest stale("stle");
    QVERIFY(stale.takeAnswer(bodyOf(post(5, stale.offer())).toStdString()));
    // The check is signed with a wrong password, as from a page holding an earlier answer. The
    // studio receives it and refuses it, which is a different case from hearing nothing.
    stale.check(true, "not-the-password");
    // The refusal must have come back before the clock is moved on. Otherwise the time-out could
    // come first and give the reason for a guest who was never heard.
    QVERIFY(stale.pumpUntil([&] { return stale.checkError != 0; }, 2000));
    m_skippedNs += int64_t(40) * 1000000000;
    QTRY_COMPARE(Pelmo::callProblem(5),
                 QStringLiteral("the guest's checks reached the studio without this call's keys; the guest should "
                                "open the link again"));
    Pelmo::renewLink(5);
}

void TestGuestCall::busyLinkKeepsItsGuest()
{
    ConnectionWords told(3);
    const auto toldNow = [&] { return told.heard(); };
    // The space after the number keeps other slots out of the filter. The log of the whole run is
    // searched, which works because no other test uses slot 3.
    const auto saidOf = [this] { return m_log.all().filter(QStringLiteral("Guest 3 ")); };

    loopback::Guest first("frst");
    QVERIFY(first.takeAnswer(bodyOf(post(3, first.offer())).toStdString()));
    QVERIFY(first.connect());
    QVERIFY(first.pumpUntil([] { return Pelmo::isConnected(3); }));
    QCOMPARE(toldNow(), QList<bool>{true});

    // The same link opened in another browser, twice: it waits, the guest on
    // air keeps the call, and the log says so once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        loopback::Guest other("othr");
        const QByteArray reply = post(3, other.offer());
        QCOMPARE(statusOf(reply), 409);
        QVERIFY2(bodyOf(reply).contains("joins once that call ends"), reply.constData());
        QVERIFY(first.pumpUntil([] { return Pelmo::isConnected(3); }, 200));
    }
    QCOMPARE(toldNow(), QList<bool>{true});
    // Two refused offers leave one line, so a browser that keeps trying does not fill the log.
    QCOMPARE(saidOf().filter(QStringLiteral("another browser")).size(), 1);
    QCOMPARE(saidOf().last(),
             QStringLiteral("Guest 3 stays on air: another browser opened the link and waits until "
                            "this call ends."));

    // Once the guest has left, the waiting browser gets in.
    first.dtls->close();
    first.pump(50);
    QTRY_VERIFY(!Pelmo::isConnected(3));
    QCOMPARE(saidOf().last(), QStringLiteral("Guest 3 left."));
    loopback::Guest second("scnd");
    const QByteArray reply = post(3, second.offer());
    QCOMPARE(statusOf(reply), 200);
    QVERIFY(second.takeAnswer(bodyOf(reply).toStdString()));
    QVERIFY(second.connect());
    QVERIFY(second.pumpUntil([] { return Pelmo::isConnected(3); }));
    QCOMPARE(toldNow(), (QList<bool>{true, false, true}));
    QTRY_COMPARE(saidOf().last(), QStringLiteral("Guest 3 joined."));
    // The first guest's late words change nothing.
    first.check(true, first.serverPwd);
    first.pump(200);
    QVERIFY(Pelmo::isConnected(3));
    QCOMPARE(toldNow(), (QList<bool>{true, false, true}));

    Pelmo::renewLink(3);
    // Compared at once, without a retry: the receiver has heard of the end by the time renewLink
    // returns.
    QCOMPARE(toldNow(), (QList<bool>{true, false, true, false}));
    QCOMPARE(saidOf().last(), QStringLiteral("Guest 3 is not connected: the link was renewed."));
}

void TestGuestCall::ownPageCallsAgain_data()
{
    // The rows together describe a valid mark: 16 to 64 characters of ASCII letters, digits,
    // hyphen and underscore. Equal marks outside those bounds do not count, so 15 or 65 times the
    // same letter is refused as another browser's offer would be.
    QTest::addColumn<QByteArray>("held");   // the mark on the offer of the call on air
    QTest::addColumn<QByteArray>("caller"); // the mark on the new offer
    QTest::addColumn<bool>("goesOn");       // the new call takes the old one's place
    const QByteArray page = "5f0c2e9ab7d14c38a6e1f9027bd3c4e1";
    QTest::newRow("the same page") << page << page << true;
    QTest::newRow("the same page, 16 characters") << QByteArray("Ab-_09zZAb-_09zZ") << QByteArray("Ab-_09zZAb-_09zZ")
                                                  << true;
    QTest::newRow("the same page, 64 characters") << QByteArray(64, 'q') << QByteArray(64, 'q') << true;
    QTest::newRow("another page") << page << QByteArray("0123456789abcdef0123456789abcdef") << false;
    // Position 31 is the last of the mark's 32 characters, so a comparison that stops early would
    // take the two for the same page. The replacement is made in a copy, and page stays as it is.
    QTest::newRow("a page one character off") << page << QByteArray(page).replace(31, 1, "2") << false;
    QTest::newRow("a page without a mark") << page << QByteArray() << false;
    // Two missing marks are equal as byte strings but prove nothing, so they must not let a
    // browser take over the call.
    QTest::newRow("neither with a mark") << QByteArray() << QByteArray() << false;
    QTest::newRow("the same mark, too short") << QByteArray(15, 'q') << QByteArray(15, 'q') << false;
    QTest::newRow("the same mark, too long") << QByteArray(65, 'q') << QByteArray(65, 'q') << false;
    QTest::newRow("the same mark, with a slash") << QByteArray("5f0c2e9ab7d1/c38a6e1f9027bd3c4e1")
                                                 << QByteArray("5f0c2e9ab7d1/c38a6e1f9027bd3c4e1") << false;
    QTest::newRow("the same mark, with a blank") << QByteArray("5f0c2e9ab7d1 c38a6e1f9027bd3c4e1")
                                                 << QByteArray("5f0c2e9ab7d1 c38a6e1f9027bd3c4e1") << false;
    // The literal is split after the two escapes because a hex escape takes in every hex digit
    // that follows, and the next characters, c38a, are hex digits.
    QTest::newRow("the same mark, not ASCII") << QByteArray("5f0c2e9ab7d1\xc3\xa9" "c38a6e1f9027bd3c4e1")
                                              << QByteArray("5f0c2e9ab7d1\xc3\xa9" "c38a6e1f9027bd3c4e1") << false;
}

void TestGuestCall::ownPageCallsAgain()
{
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, caller);
    QFETCH(bool, goesOn);
    ConnectionWords told(6);
    const auto toldNow = [&] { return told.heard(); };
    // The test runs once per row on the same slot and log, so lines from earlier rows are cut off
    // by position.
    const qsizetype before = m_log.all().size();
    const auto said = [&] { return m_log.all().mid(before).filter(QStringLiteral("Guest 6 ")); };
    // A shared pointer runs its deleter even when it holds null. The link is thus renewed on every
    // way out, including the early return and a failed check, and the next row finds the slot
    // free.
    const std::shared_ptr<void> freeTheSlot(nullptr, [](void *) { Pelmo::renewLink(6); });

    loopback::Guest first("frst");
    QVERIFY(first.takeAnswer(bodyOf(post(6, first.offer(), held)).toStdString()));
    QVERIFY(first.connect());
    QVERIFY(first.pumpUntil([] { return Pelmo::isConnected(6); }));

    // A new offer while the studio still hears the call on air, as after a
    // stall that the page took for a lost call and the studio did not.
    loopback::Guest again("agan");
    const QByteArray reply = post(6, again.offer(), caller);
    if (!goesOn) {
        QCOMPARE(statusOf(reply), 409);
        QVERIFY(first.pumpUntil([] { return Pelmo::isConnected(6); }, 200));
        QVERIFY(first.dtls->state() == rtc::DtlsTransport::State::Connected);
        QCOMPARE(toldNow(), QList<bool>{true});
        QCOMPARE(said().last(),
                 QStringLiteral("Guest 6 stays on air: another browser opened the link and waits until "
                                "this call ends."));
        return;
    }
    // The page goes on with its new call: the old one is ended (its checks
    // go unanswered), and nobody hears of a gap, nor can another browser get
    // in meanwhile.
    QCOMPARE(statusOf(reply), 200);
    // Checked before the new call has connected: the slot counts as connected throughout the
    // change, so the receiver sees no gap.
    QVERIFY(Pelmo::isConnected(6));
    // The flag may still be set from the first call's earlier checks, so it is cleared before the
    // one that must go unanswered.
    first.checkAnswered = false;
    first.check(true, first.serverPwd);
    first.pump(200);
    QVERIFY(!first.checkAnswered);
    loopback::Guest other("othr");
    // The slot is also held during the handover. The new call has not connected yet, but a page
    // with another mark is still turned away.
    QCOMPARE(statusOf(post(6, other.offer(), "0123456789abcdef0123456789abcdef")), 409);
    QVERIFY(again.takeAnswer(bodyOf(reply).toStdString()));
    QVERIFY(again.connect());
    QVERIFY(again.pumpUntil([] { return Pelmo::isConnected(6); }));
    QCOMPARE(toldNow(), QList<bool>{true});
    QCOMPARE(said(), (QStringList{QStringLiteral("Guest 6 joined."),
                                  QStringLiteral("Guest 6 called again from the same page; the call goes on."),
                                  QStringLiteral("Guest 6 stays on air: another browser opened the link and waits "
                                                 "until this call ends.")}));
    // The guest who hangs up then has left.
    again.dtls->close();
    again.pump(50);
    QTRY_VERIFY(!Pelmo::isConnected(6));
    QCOMPARE(toldNow(), (QList<bool>{true, false}));
    QCOMPARE(said().last(), QStringLiteral("Guest 6 left."));
}

void TestGuestCall::lastWordIsTrue_data()
{
    // A comma-separated list of steps, played in order after the guest has joined; an empty list
    // leaves the guest on air.
    QTest::addColumn<QString>("befalls");
    QTest::addColumn<bool>("onAir");   // the guest is connected at the end
    QTest::addColumn<QString>("word"); // the log's last line on the guest
    QTest::newRow("joins") << "" << true << "Guest 4 joined.";
    QTest::newRow("goes silent") << "silent" << false << "Guest 4 dropped out: the guest's browser stopped answering.";
    QTest::newRow("goes silent, then answers again") << "silent,answers" << true << "Guest 4 is back.";
    QTest::newRow("goes silent and calls again") << "silent,calls" << true << "Guest 4 is back.";
    QTest::newRow("goes silent for good")
        << "silent,gone" << false << "Guest 4 dropped out: the guest's browser stopped answering.";
    QTest::newRow("hangs up") << "hangs up" << false << "Guest 4 left.";
    QTest::newRow("hangs up and joins again") << "hangs up,calls" << true << "Guest 4 joined.";
}

void TestGuestCall::lastWordIsTrue()
{
    QFETCH(QString, befalls);
    QFETCH(bool, onAir);
    QFETCH(QString, word);
    const qsizetype before = m_log.all().size();
    const auto said = [&] { return m_log.all().mid(before).filter(QStringLiteral("Guest 4 ")); };
    // Held by pointer so that the "calls" step can replace the browser with a new one and a new
    // offer on the same slot.
    auto guest = std::make_unique<loopback::Guest>("gst4");
    QVERIFY(guest->takeAnswer(bodyOf(post(4, guest->offer())).toStdString()));
    QVERIFY(guest->connect());
    QVERIFY(guest->pumpUntil([] { return Pelmo::isConnected(4); }));
    // value(0) gives an empty string while the list is still empty, where indexing would fail, so
    // the check can be retried until the line appears.
    QTRY_COMPARE(said().value(0), QStringLiteral("Guest 4 joined."));
    for (const QString &step : befalls.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "silent" skips 11 s, after which the same call can still be picked up again. "gone" adds
        // 25 s more, 36 s in all, after which the call is given up and the last line must still be
        // the one about dropping out.
        if (step == QLatin1String("silent") || step == QLatin1String("gone")) {
            // No check from the guest for longer than the call waits (then for good).
            m_skippedNs += int64_t(step == QLatin1String("gone") ? 25 : 11) * 1000000000;
            QTRY_VERIFY(!Pelmo::isConnected(4));
            // Real time for any further line to be logged, so that a wrong last word would be
            // there when the log is compared.
            QTest::qWait(200);
        } else if (step == QLatin1String("answers")) {
            // The same guest sends checks with the keys of its first answer until the studio
            // counts it as connected again; no new offer is made.
            QVERIFY(guest->pumpUntil([&] {
                guest->check(true, guest->serverPwd);
                return Pelmo::isConnected(4);
            }));
        } else if (step == QLatin1String("hangs up")) {
            guest->dtls->close();
            guest->pump(50);
            QTRY_VERIFY(!Pelmo::isConnected(4));
        } else if (step == QLatin1String("calls")) {
            guest = std::make_unique<loopback::Guest>("gst4");
            QVERIFY(guest->takeAnswer(bodyOf(post(4, guest->offer())).toStdString()));
            QVERIFY(guest->connect());
            QVERIFY(guest->pumpUntil([] { return Pelmo::isConnected(4); }));
        }
    }
    QTRY_COMPARE(said().last(), word);
    QCOMPARE(Pelmo::isConnected(4), onAir);
    // A guest who was on air and then vanished has dropped out. It must never be reported as one
    // who could not connect, even when its call times out for good.
    QVERIFY2(said().filter(QStringLiteral("could not connect")).isEmpty(), qPrintable(said().join('\n')));
    Pelmo::renewLink(4);
}

void TestGuestCall::sendFailuresAreLoggedThrice()
{
    std::shared_ptr<RtcCall> closed;
    {
        // The host's calls are created under the server's media lock, as the server uses the same
        // host on its own.
        std::lock_guard l(pelmo::server().mediaLock);
        closed = pelmo::server().rtcHost->createCall();
    }
    QVERIFY(closed);
    // Sending on a closed call fails every time, which gives the test a dependable failure without
    // a network.
    closed->close();
    const uint8_t frame[8] = {0, 0, 0, 1, 0x65, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
        pelmo::sendToTracks({closed, closed}, true, frame, sizeof frame, 0.0);
    // Five rounds over two tracks make ten failures, of which three reach the log. The wait and
    // second check below are needed because this one succeeds as soon as the third line is there
    // and would miss a fourth.
    QTRY_COMPARE(m_log.all().filter(QStringLiteral("Return not sent: ")).size(), 3);
    QTest::qWait(100);
    QCOMPARE(m_log.all().filter(QStringLiteral("Return not sent: ")).size(), 3);
}

// The full application main is used because GuestsArea builds QMenu widgets, which need a
// QApplication.
QTEST_MAIN(TestGuestCall)
#include "tst_guestcall.moc"
