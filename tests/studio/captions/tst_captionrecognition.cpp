/*
 * Drives a caption hub from fed sound to finished caption lines, with a local peer in place of the
 * speech service. A typical case builds a Listening, which starts the hub, plays blocks of sound
 * on a manual clock, calls recognizePart() to end the part, then waits until the reply becomes a
 * line or the count in flight drops to 0. The peer's record of requests is read afterwards to
 * check what was sent. That peer is shared by the whole class and reading its requests empties the
 * record, so a case that sends something has to read them before the next case counts. One case
 * runs on real time instead, because it checks the live path of the mix.
 */
#include "studio/captions/captionhub.h"

#include "studio/audio/audiocapture.h"
#include "studio/captions/captionwav.h"
#include "studio/model/studioclock.h"
#include "tests/studio/captions/captionpeer.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

using testsupport::LogLines;
using testsupport::MemorySettings;

namespace {

// The same id names the source that sound is fed to and, in the speaker case, one of the
// microphones whose levels are reported.
const QString kInput = QStringLiteral("input:1");
constexpr int kBlock = 4800; // 100 ms

// A hub on a manual clock with a sound engine, listening at the address.
struct Listening
{
    // Leaves the hub already started, so whatever start() logs or refuses has happened by the time
    // the constructor returns. A blank address leaves it stopped.
    explicit Listening(const QString &address, const QString &key = {}, const QString &code = QStringLiteral("hy"),
                       int chunk = 5)
    {
        hub.setClock(clock);
        // The mix follows its readers, as time follows the manual clock: on the
        // machine's clock it would not be mixed ahead of what has played.
        audio.setFreeRunning(false);
        CaptionHub::Settings &s = hub.editSettings();
        s.address = address;
        s.key = key;
        s.chunk = chunk;
        hub.setTrackInfo(0, QStringLiteral("Spoken"), code, false);
        audio.setGain(kInput, 0, false);
        // The reader is opened before the hub starts, so the mix has something pulling it from the
        // first block on.
        drive = audio.openMix();
        hub.start();
    }
    // ms of sound at the amplitude on the programme, the mix pulled along as a
    // device would, with the microphones' levels of each meter tick.
    void play(qint64 ms, float amplitude, const QHash<QString, float> &levels = {})
    {
        // Both buffers are interleaved stereo, hence two floats a frame. The block holds one
        // constant value, enough for cases that care about loudness and length but not content.
        std::vector<float> block(size_t(kBlock) * 2, amplitude), out(size_t(kBlock) * 2);
        for (qint64 t = 0; t < ms; t += 100) {
            audio.feedSource(kInput, block.data(), kBlock, 2, 48000);
            audio.readMix(drive, out.data(), kBlock);
            hub.takeLevels(levels);
            clock->advance(100);
        }
    }
    // Declaration order matters: the hub gets pointers to the settings and the engine, so they
    // must be built before it and outlive it.
    MemorySettings settings;
    AudioCapture audio;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CaptionHub hub{&settings, &audio};
    // Handle of the mix reader that play() pulls through; -1 until the constructor has opened it.
    int drive = -1;
};

// Speech that espeak-ng says, as 48 kHz-ready float samples of its own rate.
std::vector<float> speech(const QString &words, int *rate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("speech.wav"));
    // Blocks until the program ends. Its result is not looked at, since a failed run shows up as a
    // file that cannot be opened.
    QProcess::execute(QStringLiteral("espeak-ng"), {"-s", "140", "-w", path, words});
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = f.readAll();
    *rate = int(qFromLittleEndian<quint32>(wav.constData() + 24));
    std::vector<float> samples;
    // The test on i + 1 drops an odd last byte instead of reading past the end.
    for (qsizetype i = 44; i + 1 < wav.size(); i += 2)
        samples.push_back(qFromLittleEndian<qint16>(wav.constData() + i) / 32768.0f);
    return samples;
}

// A counted sequence of tone bursts, 48 kHz stereo: each burst a 1 kHz square
// wave of amplitude 0.3 for burstMs, then quietMs of silence.
std::vector<float> toneBursts(int count, int burstMs, int quietMs)
{
    const int burst = burstMs * 48;
    // With 150 ms of tone and 350 ms of quiet a period is 24000 frames, so 12 bursts take 288000
    // frames, which is 6 s.
    const int period = (burstMs + quietMs) * 48;
    std::vector<float> out(size_t(count) * size_t(period) * 2, 0.0f);
    for (int b = 0; b < count; ++b)
        for (int i = 0; i < burst; ++i) {
            // The sign flips each 24 frames, so a cycle is 48 frames or 1 ms. The quiet between
            // bursts is just the zeros the buffer was filled with.
            const float v = (i / 24) % 2 ? -0.3f : 0.3f;
            out[size_t(b * period + i) * 2] = v;
            out[size_t(b * period + i) * 2 + 1] = v;
        }
    return out;
}

// What the parts the peer kept hold, 16 kHz samples: the bursts (loud runs
// apart by more than mergeMs of quiet) and the samples louder than a quarter
// of the loudest, which counts a sample made of both halves of a cycle.
struct Heard
{
    int bursts = 0;
    qint64 loud = 0;
};
// The parts are joined into one run of samples before counting, so a burst cut by the border
// between two requests still counts once. No requests give zero for both counts.
Heard heardInParts(const QJsonArray &requests, int mergeMs)
{
    std::vector<float> samples;
    for (const QJsonValue &r : requests) {
        // The sound is the first form part of a request, kept by the peer as base64 of the whole
        // WAV file; the loop below skips its 44 header bytes.
        const QByteArray wav = QByteArray::fromBase64(
            r.toObject().value("parts").toArray().at(0).toObject().value("data").toString().toLatin1());
        for (qsizetype i = 44; i + 1 < wav.size(); i += 2)
            samples.push_back(qFromLittleEndian<qint16>(wav.constData() + i) / 32768.0f);
    }
    // The threshold follows the loudest sample, so the count does not depend on the gain the sound
    // met on its way through the mix.
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    Heard heard;
    qint64 quiet = -1; // samples since the last loud one; -1 before the first
    for (float v : samples) {
        if (peak > 0 && std::abs(v) > peak / 4) {
            // At 16 samples a millisecond, a mergeMs of 200 allows 3200 quiet samples inside one
            // burst. A gap of 350 ms is 5600 samples and starts a new one.
            if (quiet < 0 || quiet > mergeMs * 16)
                ++heard.bursts;
            ++heard.loud;
            quiet = 0;
        } else if (quiet >= 0) {
            // Quiet is counted only after the first loud sample, so leading silence keeps the -1
            // that makes the first burst count.
            ++quiet;
        }
    }
    return heard;
}

} // namespace

// The slots run in order against one peer, while each builds its own hub, so only the peer's state
// carries over from one to the next.
class TestCaptionRecognition : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip here skips the whole class, since nothing below can work without the peer.
        if (!m_peer.running())
            QSKIP("the captions' peers did not start");
    }

    void pcm16()
    {
        // The values beyond ±1 check that loud input is clipped, not wrapped. The lower limit is
        // -32767, the mirror of the upper one.
        const float samples[] = {1.5f, -1.5f, 0.5f, -0.5f, 0.0f, 0.25f};
        const QByteArray pcm = floatToPcm16(samples, 6);
        QCOMPARE(pcm.size(), 12);
        const QList<qint16> want{32767, -32767, 16384, -16384, 0, 8192};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(qFromLittleEndian<qint16>(pcm.constData() + 2 * i), want.at(i));
        QByteArray header;
        writeWavHeader(header, 16000, 1, 160000);
        QCOMPARE(header.size(), 44);
        QCOMPARE(header.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out its own first 8 bytes: the 44-byte header adds 36 to the data
        // size.
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 4), 36u + 160000u);
        QCOMPARE(header.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 24), 16000u);
        // Bytes per second: 16000 samples of one channel at 2 bytes each. The block size two lines
        // down is the 2 bytes of one such frame.
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 28), 32000u);
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 40), 160000u);
    }

    void startNeedsAnAddress()
    {
        // Spaces alone count as no address: the start is refused and the status tells the user
        // what to enter.
        Listening l(QStringLiteral("   "));
        QVERIFY(!l.hub.isRunning());
        QCOMPARE(l.hub.status(), QStringLiteral("Enter the address of the speech recognition."));
        // Without settings and engine, start() has to return quietly: not running and no status
        // text.
        CaptionHub none(nullptr, nullptr);
        none.start();
        QVERIFY(!none.isRunning());
        QVERIFY(none.status().isEmpty());
    }

    // The first part covers the 5 s since start: 80000 samples, a WAV of 160,044 bytes.
    void firstPart_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::newRow("hy, no key") << "hy"
                                    << ""
                                    << "hy";
        // The region is cut off the language code, and the spaces around the key must not reach
        // the header.
        QTest::newRow("pt-br, a key") << "pt-br"
                                      << " secret "
                                      << "pt";
        // A code too short to be a language leaves the whole form field out, not an empty one.
        QTest::newRow("one letter") << "x"
                                    << ""
                                    << "";
    }
    void firstPart()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, language);
        // Must exist before the hub, because the hub logs its start inside the constructor of
        // Listening.
        LogLines log;
        Listening l(m_peer.url(QStringLiteral("/asr/say?text=%20Good%20evening%20")), key, code);
        QCOMPARE(l.hub.status(), QStringLiteral("Listening"));
        QCOMPARE(log.taken(), QStringList{QStringLiteral("Captions: Speech recognition started")});
        l.play(5000, 0.25f);
        l.hub.recognizePart();
        QVERIFY(waitUntil([&] { return !l.hub.lines().isEmpty(); }));
        // The reply has a space at both ends, so this also checks that the text is trimmed.
        QCOMPARE(l.hub.lines().constFirst().texts.constFirst(), QStringLiteral("Good evening"));
        const QJsonArray taken = m_peer.requests();
        QCOMPARE(taken.size(), 1);
        const QJsonObject request = taken.at(0).toObject();
        const QJsonObject headers = request.value("headers").toObject();
        // A missing header reads as an empty string, so the row without a key checks that no
        // authorization was sent at all.
        QCOMPARE(headers.value("authorization").toString(),
                 key.trimmed().isEmpty() ? QString() : QStringLiteral("Bearer ") + key.trimmed());
        QVERIFY(headers.value("content-type").toString().startsWith(QStringLiteral("multipart/form-data")));
        QStringList names;
        for (const QJsonValue &p : request.value("parts").toArray())
            names.append(p.toObject().value("name").toString());
        const QJsonArray parts = request.value("parts").toArray();
        // The checks go by position: file first, model second, then the language if there is one,
        // and the response format last.
        const QJsonObject file = parts.at(0).toObject();
        QCOMPARE(file.value("size").toInt(), 160044);
        QCOMPARE(file.value("headers").toObject().value("content-type").toString(), QStringLiteral("audio/wav"));
        QCOMPARE(file.value("headers").toObject().value("content-disposition").toString(),
                 QStringLiteral("form-data; name=\"file\"; filename=\"speech.wav\""));
        QCOMPARE(parts.at(1).toObject().value("text").toString(), QStringLiteral("whisper-1"));
        if (language.isEmpty()) {
            QCOMPARE(names, (QStringList{"file", "model", "response_format"}));
        } else {
            QCOMPARE(names, (QStringList{"file", "model", "language", "response_format"}));
            QCOMPARE(parts.at(2).toObject().value("text").toString(), language);
        }
        QCOMPARE(parts.last().toObject().value("text").toString(), QStringLiteral("json"));
    }

    // With naming on, each recognised part's line carries the name of the
    // microphone that was loudest during that part, and goes on air with it.
    void speakerNamesTheLine_data()
    {
        QTest::addColumn<bool>("identify");
        QTest::addColumn<float>("anna");
        QTest::addColumn<float>("ben");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("loudest microphone") << true << 0.4f << 0.1f << "Anna"
                                            << "Ben";
        QTest::newRow("the other one") << true << 0.02f << 0.3f << "Ben"
                                       << "Anna";
        QTest::newRow("naming off") << false << 0.4f << 0.1f << ""
                                    << "";
        QTest::newRow("microphones silent") << true << 0.0f << 0.0f << ""
                                            << "";
    }
    void speakerNamesTheLine()
    {
        QFETCH(bool, identify);
        QFETCH(float, anna);
        QFETCH(float, ben);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Listening l(m_peer.url(QStringLiteral("/asr/say?text=Good%20evening")), {}, QStringLiteral("en"));
        l.hub.editSettings().identify = identify;
        // Set while the hub is already running, so the change must count without a restart. Ben's
        // name has spaces that must be trimmed, and Cleo's microphone never reports a level, so
        // she must not be picked.
        l.hub.editSettings().speakers = {{"microphone", "Anna"}, {kInput, " Ben "}, {"input:2", "Cleo"}};
        const QString mic = QStringLiteral("microphone");
        // The microphones change places for the second part: its sums start afresh.
        l.play(5000, 0.25f, {{mic, anna}, {kInput, ben}});
        l.hub.recognizePart();
        QVERIFY(waitUntil([&] { return l.hub.lines().size() == 1; }));
        // With the levels swapped, both microphones have equal totals over the two parts. Sums
        // kept from the first part would end in a tie, so the second name comes out right only if
        // they were cleared.
        l.play(5000, 0.25f, {{mic, ben}, {kInput, anna}});
        l.hub.recognizePart();
        QVERIFY(waitUntil([&] { return l.hub.lines().size() == 2; }));
        QCOMPARE(l.hub.lines().at(0).speaker, first);
        QCOMPARE(l.hub.lines().at(1).speaker, second);
        QCOMPARE(l.hub.lines().at(1).texts.constFirst(), QStringLiteral("Good evening"));
        // The name is put before the text on the track only; the line keeps its speaker and its
        // words apart.
        QCOMPARE(l.hub.tracks().constFirst().text,
                 second.isEmpty() ? QStringLiteral("Good evening") : second + QStringLiteral(": Good evening"));
        QCOMPARE(l.hub.liveState().value("speaker").toString(), second);
        QCOMPARE(m_peer.requests().size(), 2);
    }

    void silenceSendsNothing()
    {
        Listening l(m_peer.url(QStringLiteral("/asr/say?text=x")));
        // An amplitude of 0.019 has to count as silence, while the 0.25 and 0.3 of other cases are
        // sent. Anyone moving the hub's threshold must keep it between them.
        l.play(5000, 0.019f);
        l.hub.recognizePart();
        QCOMPARE(l.hub.inFlight(), 0);
        QCOMPARE(l.hub.status(), QStringLiteral("Listening"));
        // A request that should not exist gives nothing to wait for, so a stray one gets a fixed
        // time to turn up.
        QTest::qWait(200);
        QVERIFY(m_peer.requests().isEmpty());
    }

    void replies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("status");
        QTest::newRow("plain text") << "/asr/plain"
                                    << "plain words"
                                    << "Listening";
        QTest::newRow("empty object") << "/asr/empty"
                                      << ""
                                      << "Listening";
        QTest::newRow("401 with a message") << "/asr/401"
                                            << ""
                                            << "Speech recognition failed: Incorrect API key provided";
        // Only the beginning is given, as the rest of the message depends on the error; replies()
        // therefore compares with startsWith.
        QTest::newRow("nobody there") << "/nothing-here"
                                      << ""
                                      << "Speech recognition failed: ";
    }
    void replies()
    {
        QFETCH(QString, mode);
        QFETCH(QString, line);
        QFETCH(QString, status);
        LogLines log;
        Listening l(m_peer.url(mode));
        // Throws away the line logged by the start, so that only what the replies cause is counted
        // below.
        log.taken();
        for (int part = 0; part < 2; ++part) {
            l.play(2000, 0.3f);
            l.hub.recognizePart();
            // Waits on the count in flight and not on lines, since a failed or empty reply adds no
            // line.
            QVERIFY(waitUntil([&] { return l.hub.inFlight() == 0; }));
        }
        // Two parts with the same words still make two lines; equal neighbours are not merged.
        QCOMPARE(l.hub.lines().size(), line.isEmpty() ? 0 : 2);
        if (!line.isEmpty())
            QCOMPARE(l.hub.lines().constFirst().texts.constFirst(), line);
        QVERIFY2(l.hub.status().startsWith(status), qPrintable(l.hub.status()));
        const QStringList logged = log.taken();
        // A failure logs once, however often it repeats.
        QCOMPARE(logged.size(), status == QLatin1String("Listening") ? 0 : 1);
        if (!logged.isEmpty())
            QCOMPARE(logged.first(), QStringLiteral("Captions: ") + l.hub.status());
        // Empties the peer's record for the next case.
        m_peer.requests();
    }

    // At most three in flight: a fourth part is dropped, and a reply after stop adds nothing.
    void slowService()
    {
        Listening l(m_peer.url(QStringLiteral("/asr/slow")));
        // The 2 s of each part pass on the manual clock only, so all three are sent in far less
        // real time and are still unanswered when the fourth comes.
        for (int part = 0; part < 3; ++part) {
            l.play(2000, 0.3f);
            l.hub.recognizePart();
        }
        QCOMPARE(l.hub.inFlight(), 3);
        l.play(2000, 0.3f);
        l.hub.recognizePart();
        QCOMPARE(l.hub.inFlight(), 3);
        QCOMPARE(l.hub.status(), QStringLiteral("The speech service is slow; a part was skipped."));
        QVERIFY(waitUntil([&] { return !l.hub.lines().isEmpty(); }));
        // The notice about the skipped part lasts only until a reply brings a line.
        QCOMPARE(l.hub.status(), QStringLiteral("Listening"));
        QVERIFY(waitUntil([&] { return l.hub.inFlight() == 0; }));
        QCOMPARE(l.hub.lines().size(), 3);
        // Three requests for four parts shows that the fourth was dropped and not queued. Reading
        // them here also lets the count at the end start from zero.
        QCOMPARE(m_peer.requests().size(), 3);

        Listening late(m_peer.url(QStringLiteral("/asr/slow")));
        late.play(2000, 0.3f);
        late.hub.recognizePart();
        late.hub.stop();
        QCOMPARE(late.hub.status(), QStringLiteral("Stopped"));
        QVERIFY(waitUntil([&] { return late.hub.inFlight() == 0; }));
        QCOMPARE(late.hub.status(), QStringLiteral("Stopped"));
        QVERIFY(late.hub.lines().isEmpty());
        // The peer did get the request, so the missing line is due to the stop and not to a part
        // that was never sent.
        QCOMPARE(m_peer.requests().size(), 1);
    }

    void stopAndStartAgain()
    {
        Listening l(m_peer.url(QStringLiteral("/asr/say?text=x")));
        // Attached after the start in the constructor, so it counts the stops alone. The second
        // stop changes nothing and must not signal.
        QSignalSpy status(&l.hub, &CaptionHub::statusChanged);
        l.hub.stop();
        QVERIFY(!l.hub.isRunning());
        l.hub.stop();
        QCOMPARE(status.count(), 1);
        l.hub.start();
        QVERIFY(l.hub.isRunning());
    }

    // Live, the engine keeps only 2 s of the mix while a part lasts 5 s or
    // more: everything played during the part still reaches the recogniser,
    // each burst once. The sound is handed over as it plays, never faster,
    // so a late hand-over only delays it.
    void livePartHoldsAllThatPlayed()
    {
        constexpr int kBursts = 12, kBurstMs = 150, kQuietMs = 350;
        const std::vector<float> sound = toneBursts(kBursts, kBurstMs, kQuietMs);
        const int total = int(sound.size() / 2);
        // Listening is not used here: it would put the hub on a manual clock and hold back the
        // engine, and this case needs both to run in real time.
        MemorySettings settings;
        AudioCapture audio;
        CaptionHub hub(&settings, &audio);
        hub.editSettings().address = m_peer.url(QStringLiteral("/asr/keep"));
        hub.editSettings().chunk = CaptionHub::kMaxChunk;
        audio.setGain(kInput, 0, false);
        hub.start();
        QVERIFY(hub.isRunning());
        QElapsedTimer clock;
        clock.start();
        int fed = std::min(total, 9600); // a lead of 200 ms rides over a late wake
        audio.feedSource(kInput, sound.data(), fed, 2, 48000);
        qint64 fedAt = 0;
        while (fed < total) {
            QTest::qWait(20);
            const qint64 at = clock.elapsed();
            // Hands over the frames that match the time gone by, 23 ms giving 1104, capped at 100
            // ms and at what is left. After a wake 150 ms late only 4800 frames go in, and as
            // fedAt still moves up, the other 50 ms are not made up later.
            const int frames = int(std::min<qint64>({(at - fedAt) * 48, 4800, total - fed}));
            fedAt = at;
            audio.feedSource(kInput, sound.data() + size_t(fed) * 2, frames, 2, 48000);
            fed += frames;
        }
        // Gives the 200 ms lead and the last burst time to play out before the part is ended.
        QTest::qWait(500);
        hub.recognizePart();
        QVERIFY(waitUntil([&] { return hub.inFlight() == 0; }));
        const QJsonArray parts = m_peer.requests();
        QVERIFY(!parts.isEmpty());
        const Heard heard = heardInParts(parts, 200);
        QCOMPARE(heard.bursts, kBursts);
        // 12 bursts of 150 ms at 16 samples a millisecond are 28800 loud samples, so 28224 to
        // 29376 pass. Lost sound falls below the range and sound sent twice rises above it, even
        // where the number of bursts stays right.
        const qint64 want = qint64(kBursts) * kBurstMs * 16;
        QVERIFY2(heard.loud >= want * 98 / 100 && heard.loud <= want * 102 / 100,
                 qPrintable(QStringLiteral("%1 loud samples, %2 played").arg(heard.loud).arg(want)));
    }

    // espeak-ng's speech on the programme becomes a line that pocketsphinx heard.
    void realSpeech()
    {
        int rate = 0;
        const std::vector<float> voice = speech(QStringLiteral("good morning"), &rate);
        if (voice.empty())
            QSKIP("espeak-ng is not installed");
        Listening l(m_peer.url(QStringLiteral("/asr/sphinx")), {}, QStringLiteral("en"), 2);
        // The voice is fed in mono at its own rate, in blocks of 100 ms, and the engine brings it
        // to the rate of the mix. A rate of 22050 gives 2205 samples a block.
        const int perBlock = rate / 10;
        std::vector<float> out(size_t(kBlock) * 2);
        // 19 blocks are 1.9 s, just under the chunk of 2 s, and the call below ends the part.
        // Speech beyond that is cut, and a shorter voice is filled up with silence.
        for (int t = 0; t < 19; ++t) {
            std::vector<float> block(size_t(perBlock), 0.0f);
            for (int i = 0; i < perBlock; ++i)
                block[size_t(i)] = size_t(t * perBlock + i) < voice.size() ? voice[size_t(t * perBlock + i)] : 0.0f;
            l.audio.feedSource(kInput, block.data(), perBlock, 1, rate);
            l.audio.readMix(l.drive, out.data(), kBlock);
            l.clock->advance(100);
        }
        l.hub.recognizePart();
        // Real recognition takes much longer than a canned reply, hence the wait of up to a
        // minute.
        QVERIFY(waitUntil([&] { return l.hub.inFlight() == 0; }, 60000));
        QCOMPARE(l.hub.status(), QStringLiteral("Listening"));
        QCOMPARE(l.hub.lines().size(), 1);
        // Only checks that some words came back, as what a recogniser makes of a synthetic voice
        // may vary; the words themselves are printed.
        QVERIFY(!l.hub.lines().constFirst().texts.constFirst().isEmpty());
        qInfo() << "heard:" << l.hub.lines().constFirst().texts.constFirst();
    }

private:
    // Built once with the test object, so its server and its record of requests last through all
    // the cases.
    CaptionPeer m_peer;
};

// Runs on a core application without a GUI, which still provides the event loop that timers,
// sockets and the waits need.
QTEST_GUILESS_MAIN(TestCaptionRecognition)
#include "tst_captionrecognition.moc"
