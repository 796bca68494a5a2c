#include "studio/audio/audiocapture.h"

#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 4800;

void feedDc(AudioCapture &a, const QString &id, float l, float r, int frames = kFrames)
{
    std::vector<float> v(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        v[size_t(i) * 2] = l;
        v[size_t(i) * 2 + 1] = r;
    }
    a.feedSource(id, v.data(), frames, 2, 48000);
}

std::vector<float> read(AudioCapture &a, int key, int frames = kFrames)
{
    std::vector<float> v(size_t(frames) * 2, 99.f);
    a.readMix(key, v.data(), frames);
    return v;
}

// Every frame of the block holds (l, r).
bool allEqual(const std::vector<float> &v, float l, float r)
{
    for (size_t i = 0; i < v.size(); i += 2)
        if (std::abs(v[i] - l) > 1e-6f || std::abs(v[i + 1] - r) > 1e-6f) {
            qWarning("frame %zu: %f %f, expected %f %f", i / 2, v[i], v[i + 1], l, r);
            return false;
        }
    return true;
}

// An engine that mixes only as it is read, from its first frame: one whose
// clock mixed a little before it was told (a busy machine) is made again, since
// the buses and the monitor read from frame 0.
std::unique_ptr<AudioCapture> engine()
{
    for (;;) {
        auto a = std::make_unique<AudioCapture>();
        a->setFreeRunning(false);
        if (a->mixPosition() == 0)
            return a;
    }
}

// The mix read while the clock plays for ms, each time up to what upTo
// gives for the frames played so far (an encoder reads ahead to the end of
// its picture).
std::vector<float> readWhilePlaying(AudioCapture &a, int key, int ms, const std::function<qint64(qint64)> &upTo)
{
    using namespace std::chrono;
    std::vector<float> heard;
    const auto start = steady_clock::now();
    for (auto now = start; now - start < milliseconds(ms); now = steady_clock::now()) {
        const qint64 due = upTo(duration_cast<microseconds>(now - start).count() * 48 / 1000);
        const qint64 have = qint64(heard.size() / 2);
        if (due > have) {
            heard.resize(size_t(due) * 2);
            a.readMix(key, heard.data() + have * 2, int(due - have));
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return heard;
}

} // namespace

class TestAudioCapture : public QObject
{
    Q_OBJECT
private slots:
    void readMixFillsExactlyWithNoInput_data()
    {
        QTest::addColumn<int>("frames");
        QTest::newRow("1") << 1;
        QTest::newRow("960") << 960;
        QTest::newRow("1024") << 1024;
        QTest::newRow("longer than the history") << 250000;
    }
    void readMixFillsExactlyWithNoInput()
    {
        QFETCH(int, frames);
        auto a = engine();
        const int key = a->openMix();
        QVERIFY(key >= 1);
        std::vector<float> v(size_t(frames) * 2 + 8, 99.f);
        a->readMix(key, v.data(), frames);
        for (int i = 0; i < frames * 2; ++i)
            QCOMPARE(v[size_t(i)], 0.f);
        for (size_t i = size_t(frames) * 2; i < v.size(); ++i)
            QCOMPARE(v[i], 99.f);
        // An unknown key reads silence too.
        a->readMix(12345, v.data(), frames);
        QCOMPARE(v[0], 0.f);
        a->closeMix(key);
        a->closeMix(key);
    }

    void keysCountUp()
    {
        auto a = engine();
        const int k1 = a->openMix();
        const int k2 = a->openNamedMix("network:guest:1");
        QCOMPARE(k2, k1 + 1);
    }

    void gainsGiveExactSums_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<float>("gain");
        QTest::newRow("0 dB") << 0.0 << false << 1.f;
        QTest::newRow("-6.0206 dB") << -6.0206 << false << float(std::pow(10.0, -6.0206 / 20));
        QTest::newRow("muted") << 0.0 << true << 0.f;
        QTest::newRow("-60 dB is off") << -60.0 << false << 0.f;
    }
    void gainsGiveExactSums()
    {
        QFETCH(double, db);
        QFETCH(bool, muted);
        QFETCH(float, gain);
        auto a = engine();
        const int key = a->openMix();
        a->setGain("video:1", db, muted);
        a->setGain("video:2", 0, false);
        feedDc(*a, "video:1", 0.25f, -0.5f);
        feedDc(*a, "video:2", 0.125f, 0.125f);
        QVERIFY(allEqual(read(*a, key), 0.25f * gain + 0.125f, -0.5f * gain + 0.125f));
    }

    void unsetFaderIsMinusSix()
    {
        auto a = engine();
        const int key = a->openMix();
        feedDc(*a, "video:1", 0.5f, 0.5f);
        QVERIFY(allEqual(read(*a, key), 0.5f * AudioCapture::kDefaultFaderGain, 0.5f * AudioCapture::kDefaultFaderGain));
    }

    void mixIsLimitedToUnit()
    {
        auto a = engine();
        const int key = a->openMix();
        a->setGain("video:1", 6, false);
        feedDc(*a, "video:1", 0.9f, -0.9f);
        QVERIFY(allEqual(read(*a, key), 1.f, -1.f));
    }

    void routes_data()
    {
        QTest::addColumn<int>("routes");
        QTest::addColumn<bool>("programme");
        QTest::addColumn<bool>("busA");
        QTest::addColumn<bool>("busB");
        QTest::newRow("default") << 1 << true << false << false;
        QTest::newRow("Bus A only") << 2 << false << true << false;
        QTest::newRow("Bus B only") << 4 << false << false << true;
        QTest::newRow("all") << 7 << true << true << true;
        QTest::newRow("none") << 0 << false << false << false;
    }
    void routes()
    {
        QFETCH(int, routes);
        QFETCH(bool, programme);
        QFETCH(bool, busA);
        QFETCH(bool, busB);
        auto a = engine();
        const int key = a->openMix();
        a->setGain("input:1", 0, false);
        a->setGain(busId(0), 0, false);
        a->setRoute("input:1", routes);
        QCOMPARE(a->route("input:1"), routes);
        feedDc(*a, "input:1", 0.25f, 0.25f);
        QVERIFY(allEqual(read(*a, key), programme ? 0.25f : 0.f, programme ? 0.25f : 0.f));
        std::vector<float> bus(size_t(kFrames) * 2);
        a->renderBus(0, bus.data(), kFrames);
        QVERIFY(allEqual(bus, busA ? 0.25f : 0.f, busA ? 0.25f : 0.f));
        // Bus B keeps its -6 dB default.
        a->renderBus(1, bus.data(), kFrames);
        const float b = busB ? 0.25f * AudioCapture::kDefaultFaderGain : 0.f;
        QVERIFY(allEqual(bus, b, b));
        // Each bus's meter reads what it plays.
        const float m = busA ? 0.25f : 0.f;
        QCOMPARE(a->takeChannelMeter(busId(0)), qMakePair(m, m));
        QCOMPARE(a->takeChannelMeter(busId(1)), qMakePair(b, b));
        QCOMPARE(a->busFrames(0), quint64(kFrames));
        QVERIFY(!a->busPlaying(0));
    }

    void sceneMicrophones()
    {
        auto a = engine();
        const int key = a->openMix();
        a->setGain("input:3", 0, false);
        a->setGain("input:4", 0, false);
        a->setProgramGate({"input:3"}, {});
        feedDc(*a, "input:3", 0.25f, 0.25f);
        feedDc(*a, "input:4", 0.125f, 0.125f);
        QVERIFY(allEqual(read(*a, key), 0.125f, 0.125f));
        a->setProgramGate({"input:3"}, {"input:3"});
        feedDc(*a, "input:3", 0.25f, 0.25f);
        feedDc(*a, "input:4", 0.125f, 0.125f);
        QVERIFY(allEqual(read(*a, key), 0.375f, 0.375f));
    }

    void sceneFileOffAirKeepsItsOwnSound()
    {
        auto a = engine();
        const int programme = a->openMix();
        const int own = a->openMix();
        a->setMixChannels(own, {"video:/clip.mp4"}, false);
        a->setGain("video:/clip.mp4", 0, false);
        a->setCue("video:/clip.mp4", true);
        a->setProgramGate({"video:/clip.mp4"}, {});
        feedDc(*a, "video:/clip.mp4", 0.25f, 0.25f);
        QVERIFY(allEqual(read(*a, programme), 0.f, 0.f));
        QVERIFY(allEqual(read(*a, own), 0.25f, 0.25f));
        QCOMPARE(a->takeChannelMeter(QStringLiteral("master")), qMakePair(0.f, 0.f));
        // On air it joins the programme.
        a->setProgramGate({"video:/clip.mp4"}, {"video:/clip.mp4"});
        feedDc(*a, "video:/clip.mp4", 0.25f, 0.25f);
        QVERIFY(allEqual(read(*a, programme), 0.25f, 0.25f));
    }

    void namedMixLeavesTheGuestOut()
    {
        auto a = engine();
        const int guest = a->openNamedMix("network:guest:3");
        const int other = a->openNamedMix("network:guest:4");
        const int plain = a->openMix();
        a->setGain("network:guest:3", 0, false);
        a->setGain("video:1", 0, false);
        a->setGain("master", -6.0206, false);
        const float m = float(std::pow(10.0, -6.0206 / 20));
        feedDc(*a, "network:guest:3", 0.5f, 0.5f);
        feedDc(*a, "video:1", 0.25f, -0.25f);
        QVERIFY(allEqual(read(*a, guest), 0.25f * m, -0.25f * m));
        QVERIFY(allEqual(read(*a, other), 0.75f * m, 0.25f * m));
        QVERIFY(allEqual(read(*a, plain), 0.75f * m, 0.25f * m));
        a->closeMix(guest);
        a->closeMix(other);
    }

    void ownMixes()
    {
        auto a = engine();
        const int own = a->openMix();
        const int mics = a->openMix();
        a->setMixChannels(own, {"video:1"}, false);
        a->setMixChannels(mics, {"video:2"}, true);
        for (const char *id : {"video:1", "video:2", "microphone"})
            a->setGain(id, 0, false);
        feedDc(*a, "video:1", 0.25f, 0.25f);
        feedDc(*a, "video:2", 0.125f, 0.125f);
        feedDc(*a, "microphone", 0.0625f, 0.0625f);
        QVERIFY(allEqual(read(*a, own), 0.25f, 0.25f));
        QVERIFY(allEqual(read(*a, mics), 0.1875f, 0.1875f));
        // Update swaps the set; a plain reader cannot be updated into one.
        a->updateMixChannels(own, {"video:2"}, false);
        const int plain = a->openMix();
        a->updateMixChannels(plain, {"video:2"}, false);
        feedDc(*a, "video:1", 0.25f, 0.25f);
        feedDc(*a, "video:2", 0.125f, 0.125f);
        QVERIFY(allEqual(read(*a, own), 0.125f, 0.125f));
        QVERIFY(allEqual(read(*a, plain), 0.375f, 0.375f));
    }

    void keyValuesScaleASource()
    {
        auto a = engine();
        const int key = a->openMix();
        a->setGain("video:1", 0, false);
        a->setKeyValue("video:1", 0.5f);
        feedDc(*a, "video:1", 0.5f, 0.5f);
        QVERIFY(allEqual(read(*a, key), 0.25f, 0.25f));
        a->clearKeyValues();
        feedDc(*a, "video:1", 0.5f, 0.5f);
        QVERIFY(allEqual(read(*a, key), 0.5f, 0.5f));
    }

    void resamplesAndWidensFedSound()
    {
        auto a = engine();
        const int key = a->openMix();
        a->setGain("video:1", 0, false);
        std::vector<float> mono(17640, 0.25f); // 0.4 s
        a->feedSource("video:1", mono.data(), 8820, 1, 44100);
        a->feedSource("video:1", mono.data() + 8820, 8820, 1, 44100);
        const auto v = read(*a, key, 19199);
        QVERIFY(allEqual(v, 0.25f, 0.25f));
    }

    void fedSoundPlaysWithoutGaps_data()
    {
        // A player hands 1024 frames over at each block's start, some of them
        // late; the reader takes the mix up to this far past the clock, as an
        // encoder reads up to the end of the picture it encodes.
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("aheadFrames");
        QTest::newRow("on time, reader ahead") << 0 << 960;
        QTest::newRow("every fourth late, reader on the clock") << 20 << 0;
    }
    void fedSoundPlaysWithoutGaps()
    {
        QFETCH(int, lateMs);
        QFETCH(int, aheadFrames);
        using namespace std::chrono;
        constexpr int kPiece = 1024;
        const double step = 2 * M_PI * 997.0 / 48000.0;
        AudioCapture a; // free running, on its own clock
        a.setGain("video:tone", 0, false);
        const int key = a.openMix();
        std::atomic<bool> stop{false};
        std::thread player([&] {
            std::vector<float> piece(size_t(kPiece) * 2);
            const auto start = steady_clock::now();
            for (int k = 0; !stop; ++k) {
                auto due = start + microseconds(qint64(k) * kPiece * 1000000 / 48000);
                if (k % 4 == 3)
                    due += milliseconds(lateMs);
                std::this_thread::sleep_until(due);
                for (int i = 0; i < kPiece; ++i)
                    piece[size_t(i) * 2] = piece[size_t(i) * 2 + 1] = float(0.1 * std::sin(step * (k * kPiece + i)));
                a.feedSource("video:tone", piece.data(), kPiece, 2, 48000, true);
            }
        });
        const std::vector<float> heard =
            readWhilePlaying(a, key, 1500, [&](qint64 played) { return played + aheadFrames; });
        stop = true;
        player.join();

        // Once it starts, the tone goes on unbroken: each sample follows from
        // the two before it as a sine's do; a gap or a repeat breaks that.
        size_t onset = 0;
        while (onset < heard.size() / 2 && std::abs(heard[onset * 2]) < 0.02f)
            ++onset;
        const size_t frames = heard.size() / 2;
        QVERIFY2(onset + 48000 < frames, qPrintable(QStringLiteral("onset %1 of %2").arg(onset).arg(frames)));
        const float k = float(2 * std::cos(step));
        for (size_t i = onset + 1; i + 1 < frames; ++i) {
            const float miss = heard[(i + 1) * 2] + heard[(i - 1) * 2] - k * heard[i * 2];
            QVERIFY2(
                std::abs(miss) < 1e-3f,
                qPrintable(
                    QStringLiteral("broken at frame %1 of %2 (onset %3): %4").arg(i).arg(frames).arg(onset).arg(miss)));
        }
    }

    // A reader whose own reckoning ran ahead of the clock (one moved on past
    // the kept history, or one asking for a long part at once) asks for sound
    // not played yet: the mix is not drawn past the lead for it, so what a
    // source hands over later still plays at its time, without a gap.
    void readerAheadLeavesFedSoundItsTime()
    {
        constexpr int kFirst = 23040; // 480 ms, near all a channel queues
        constexpr int kNext = 960;
        QElapsedTimer elapsed;
        elapsed.start(); // before the engine's clock, so never behind it
        const auto clockAtMost = [&] { return elapsed.nsecsElapsed() * 48 / 1000000; };
        AudioCapture a; // free running, on its own clock
        a.setGain("video:file", 0, false);
        const int programme = a.openMix();
        const int ahead = a.openMix();
        const std::vector<float> first(size_t(kFirst) * 2, 0.25f), next(size_t(kNext) * 2, 0.25f);
        a.feedSource("video:file", first.data(), kFirst, 2, 48000, true);
        std::vector<float> asked(size_t(AudioCapture::kHistoryFrames) * 2);
        a.readMix(ahead, asked.data(), AudioCapture::kHistoryFrames);
        const qint64 mixed = a.mixPosition();
        const qint64 clock = clockAtMost();
        a.feedSource("video:file", next.data(), kNext, 2, 48000, true);
        const qint64 nextFedBy = clockAtMost();
        QVERIFY2(mixed <= clock + AudioCapture::kFedLeadFrames,
                 qPrintable(QStringLiteral("mixed to %1 with the clock at %2 at most").arg(mixed).arg(clock)));
        QCOMPARE(a.framesDue(ahead), 0);

        // Read once the clock has played it all; it starts where the mix was
        // when it came, and its last few milliseconds fade out.
        constexpr int kSpan = kFirst + kNext + 4800;
        QTRY_VERIFY_WITH_TIMEOUT(a.framesDue(programme) >= kSpan, 20000);
        const std::vector<float> heard = read(a, programme, kSpan);
        size_t onset = 0;
        while (onset < heard.size() / 2 && heard[onset * 2] < 0.2f)
            ++onset;
        QVERIFY2(onset < 4800, qPrintable(QString::number(onset)));
        const std::vector<float> whole(heard.begin() + ptrdiff_t(onset * 2),
                                       heard.begin() + ptrdiff_t((onset + kFirst + kNext - 240) * 2));
        // A hand-over later than the lead is a gap whatever the mixer does.
        if (nextFedBy + AudioCapture::kFedLeadFrames < kFirst)
            QVERIFY(allEqual(whole, 0.25f, 0.25f));
        else
            qWarning("the second hand-over came late (%lld frames in): its gap is not judged", nextFedBy);
    }

    // A source that hands its next part over after the last has run out (a
    // player held up on a busy machine): the programme falls silent and comes
    // back without a click at either end, and both parts are heard.
    void lateHandOverDoesNotClick()
    {
        constexpr int kPart = 9600; // 200 ms
        const double step = 2 * M_PI * 997.0 / 48000.0;
        AudioCapture a; // free running, on its own clock
        a.setGain("video:file", 0, false);
        const int key = a.openMix();
        std::vector<float> heard;
        // What the clock has played, read as it plays, up to frame.
        const auto listenTo = [&](qint64 frame) {
            QElapsedTimer waited;
            waited.start();
            while (qint64(heard.size() / 2) < frame && waited.elapsed() < 20000) {
                const qint64 due = a.framesDue(key);
                if (due > 0) {
                    const size_t have = heard.size();
                    heard.resize(have + size_t(due) * 2);
                    a.readMix(key, heard.data() + have, int(due));
                }
                QTest::qSleep(5);
            }
        };
        std::vector<float> part(size_t(kPart) * 2);
        for (int p = 0; p < 2; ++p) {
            for (int i = 0; i < kPart; ++i)
                part[size_t(i) * 2] = part[size_t(i) * 2 + 1] = float(0.1 * std::sin(step * (p * kPart + i)));
            // A part plays from where the mix stands when it comes: on a busy
            // machine that is later than this thread meant, so the listening
            // runs until the part has had its whole time and run out.
            const qint64 fedAt = std::max<qint64>(a.mixPosition(), qint64(heard.size() / 2));
            if (p == 1)
                qInfo("the second part came at frame %lld", fedAt);
            a.feedSource("video:file", part.data(), kPart, 2, 48000, true);
            listenTo(std::max<qint64>(qint64(p + 2) * kPart, fedAt + kPart + AudioCapture::kFedLeadFrames));
        }
        QVERIFY(heard.size() / 2 >= size_t(3 * kPart));
        // A sine of 0.1 at 997 Hz moves at most 0.013 from one frame to the next.
        int loud = 0;
        for (size_t i = 1; i < heard.size() / 2; ++i) {
            const float jump = std::abs(heard[i * 2] - heard[(i - 1) * 2]);
            QVERIFY2(jump < 0.02f, qPrintable(QStringLiteral("a click at frame %1: %2").arg(i).arg(jump)));
            loud += std::abs(heard[i * 2]) > 0.05f ? 1 : 0;
        }
        // Two-thirds of a sine's frames are above half its height.
        QVERIFY2(loud > 2 * kPart * 2 / 3 - 1000, qPrintable(QString::number(loud)));
    }

    void liveSoundPlaysAtOnce_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        // A live source (a stream, a guest) hands sound over as it arrives:
        // held back by the lead it would play behind its picture.
        QTest::newRow("live") << false << 0 << 960;
        QTest::newRow("handed over ahead") << true << 2400 << 48000;
    }
    void liveSoundPlaysAtOnce()
    {
        QFETCH(bool, ahead);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        using namespace std::chrono;
        AudioCapture a;
        a.setGain("network:cam", 0, false);
        // The mix frame the reader starts at, and the one mixing next when the
        // block arrives: the onset counts from there, however late this thread runs.
        qint64 first = 0;
        int key = -1;
        do {
            if (key >= 0)
                a.closeMix(key);
            first = a.mixPosition();
            key = a.openMix();
        } while (a.mixPosition() != first);
        const auto start = steady_clock::now();
        std::vector<float> block(1024 * 2, 0.25f);
        const qint64 fedAt = a.mixPosition();
        a.feedSource("network:cam", block.data(), 1024, 2, 48000, ahead);
        std::vector<float> heard;
        for (auto now = start; now - start < milliseconds(250); now = steady_clock::now()) {
            const qint64 due = duration_cast<microseconds>(now - start).count() * 48 / 1000;
            const qint64 have = qint64(heard.size() / 2);
            if (due > have) {
                heard.resize(size_t(due) * 2);
                a.readMix(key, heard.data() + have * 2, int(due - have));
            }
            std::this_thread::sleep_for(milliseconds(2));
        }
        size_t loud = 0;
        while (loud < heard.size() / 2 && std::abs(heard[loud * 2]) < 0.05f)
            ++loud;
        QVERIFY(loud < heard.size() / 2);
        const qint64 onset = first + qint64(loud) - fedAt;
        QVERIFY2(onset >= earliest && onset <= latest,
                 qPrintable(QStringLiteral("onset %1 of %2").arg(onset).arg(heard.size() / 2)));
    }

    // A live source (a page's sound as the sound server hands it over) comes
    // in parts of uneven size, some of them late, while an encoder draws the
    // mix up to the end of the picture it encodes: the tone goes on from part
    // to part without a cut, and where a part comes later than the channel's
    // cushion the sound fades out and back in, never over the tone's peak.
    void lateLiveSoundDoesNotClick()
    {
        using namespace std::chrono;
        constexpr float kAmplitude = 0.1f;
        constexpr int kPicture = 1920; // 40 ms
        const int sizes[] = {960, 480, 1440, 256, 1664, 960, 128, 1792};
        const double step = 2 * M_PI * 997.0 / 48000.0;
        AudioCapture a; // free running, on its own clock
        a.setGain("pagesound", 0, false);
        const int key = a.openMix();
        std::atomic<bool> stop{false};
        std::thread server([&] {
            std::vector<float> part(2048 * 2);
            const auto start = steady_clock::now();
            qint64 sent = 0;
            for (int k = 0; !stop; ++k) {
                const int n = sizes[k % 8];
                // Handed over once played, every fifth one late as on a busy server.
                auto due = start + microseconds((sent + n) * 1000000 / 48000);
                if (k % 5 == 4)
                    due += milliseconds(k % 10 == 4 ? 15 : 45);
                std::this_thread::sleep_until(due);
                for (int i = 0; i < n; ++i)
                    part[size_t(i) * 2] = part[size_t(i) * 2 + 1] = kAmplitude * float(std::sin(step * double(sent + i)));
                a.feedSource("pagesound", part.data(), n, 2, 48000);
                sent += n;
            }
        });
        const std::vector<float> heard =
            readWhilePlaying(a, key, 2000, [](qint64 played) { return (played / kPicture + 1) * kPicture; });
        stop = true;
        server.join();

        // Checked from where the tone starts (from silence, at its zero crossing).
        const size_t frames = heard.size() / 2;
        size_t onset = 0;
        while (onset < frames && std::abs(heard[onset * 2]) < 0.02f)
            ++onset;
        QVERIFY2(onset + 48000 < frames, qPrintable(QStringLiteral("onset %1 of %2").arg(onset).arg(frames)));
        const float k = float(2 * std::cos(step));
        float peak = 0;
        int loud = 0;
        for (size_t i = onset + 1; i + 1 < frames; ++i) {
            peak = std::max(peak, std::abs(heard[i * 2]));
            loud += std::abs(heard[i * 2]) > kAmplitude / 2 ? 1 : 0;
            // A sine of 0.1 at 997 Hz moves at most 0.013 from one frame to the next.
            const float jump = std::abs(heard[i * 2] - heard[(i - 1) * 2]);
            QVERIFY2(jump < 0.02f, qPrintable(QStringLiteral("a jump at frame %1: %2").arg(i).arg(jump)));
            // Each frame follows from the two around it as a sine's do: a
            // frame lost, repeated or cut to silence breaks that; a fade of
            // 2.5 ms bends it by a fiftieth of the tone at most.
            const float miss = heard[(i + 1) * 2] + heard[(i - 1) * 2] - k * heard[i * 2];
            QVERIFY2(std::abs(miss) < kAmplitude / 50,
                     qPrintable(QStringLiteral("broken at frame %1 of %2: %3").arg(i).arg(frames).arg(miss)));
        }
        QVERIFY2(peak <= kAmplitude * 1.001f, qPrintable(QString::number(peak)));
        // Two-thirds of a sine's frames are above half its height: most of the run is heard.
        QVERIFY2(loud > int(frames) / 3, qPrintable(QStringLiteral("%1 of %2").arg(loud).arg(frames)));
    }

    void liveSoundInBurstsPlaysWhole_data()
    {
        QTest::addColumn<int>("backlog");
        QTest::addColumn<int>("burst");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("lateMs");
        // A camera's stream starts with what the demuxer read ahead and the
        // sender caught up on, then its sound comes four decoded frames at a
        // time; every fifth burst comes late, with the next one close behind.
        QTest::newRow("camera's stream") << 44032 << 4 << 1024 << 40;
        QTest::newRow("guest's parts") << 0 << 1 << 960 << 30;
        QTest::newRow("parts in pairs") << 0 << 2 << 480 << 20;
    }
    // A live source whose parts come in bursts, as an encoder draws the mix:
    // once the stream has started, the tone goes on whole (no frame lost,
    // repeated or paused), and it ends soon after its source stops, so no
    // backlog holds it behind its picture.
    void liveSoundInBurstsPlaysWhole()
    {
        QFETCH(int, backlog);
        QFETCH(int, burst);
        QFETCH(int, part);
        QFETCH(int, lateMs);
        using namespace std::chrono;
        constexpr float kAmplitude = 0.1f;
        constexpr int kPicture = 1920; // 40 ms
        constexpr int kSendMs = 3000;
        const double step = 2 * M_PI * 997.0 / 48000.0;
        AudioCapture a;
        a.setGain("network:cam", 0, false);
        const int key = a.openMix();
        std::atomic<bool> stop{false};
        std::atomic<qint64> stoppedAt{-1};
        std::thread camera([&] {
            std::vector<float> data(size_t(part) * 2);
            qint64 sent = 0;
            const auto send = [&] {
                for (int i = 0; i < part; ++i)
                    data[size_t(i) * 2] = data[size_t(i) * 2 + 1] =
                        kAmplitude * float(std::sin(step * double(sent + i)));
                a.feedSource("network:cam", data.data(), part, 2, 48000);
                sent += part;
            };
            const auto start = steady_clock::now();
            while (sent < backlog)
                send();
            for (int b = 0; !stop; ++b) {
                // A burst is handed over once its last frame is due.
                auto due = start + microseconds(qint64(b + 1) * burst * part * 1000000 / 48000);
                if (b % 5 == 4)
                    due += milliseconds(lateMs);
                std::this_thread::sleep_until(due);
                if (duration_cast<milliseconds>(steady_clock::now() - start).count() >= kSendMs) {
                    stoppedAt = duration_cast<microseconds>(steady_clock::now() - start).count() * 48 / 1000;
                    return;
                }
                for (int k = 0; k < burst; ++k)
                    send();
            }
        });
        const std::vector<float> heard =
            readWhilePlaying(a, key, kSendMs + 700, [](qint64 played) { return (played / kPicture + 1) * kPicture; });
        stop = true;
        camera.join();

        const size_t frames = heard.size() / 2;
        size_t onset = 0;
        while (onset < frames && std::abs(heard[onset * 2]) < 0.02f)
            ++onset;
        // Its first second the channel learns how its source's parts come.
        const size_t from = onset + 48000;
        size_t end = frames;
        while (end > from && std::abs(heard[(end - 1) * 2]) < 0.02f)
            --end;
        QVERIFY2(from + 48000 < end, qPrintable(QStringLiteral("onset %1, end %2 of %3").arg(onset).arg(end).arg(frames)));
        const float k = float(2 * std::cos(step));
        int quiet = 0;
        // The last frames fade out as the source stops.
        for (size_t i = from; i + 240 < end; ++i) {
            const float miss = heard[(i + 1) * 2] + heard[(i - 1) * 2] - k * heard[i * 2];
            QVERIFY2(std::abs(miss) < kAmplitude / 500,
                     qPrintable(QStringLiteral("broken at frame %1 of %2: %3").arg(i).arg(frames).arg(miss)));
            // A sine of 997 Hz is this near 0 for a frame or two at each crossing.
            quiet = std::abs(heard[i * 2]) < kAmplitude / 100 ? quiet + 1 : 0;
            QVERIFY2(quiet < 4, qPrintable(QStringLiteral("a pause at frame %1 of %2").arg(i).arg(frames)));
        }
        // What it holds back is a cushion, not the stream's backlog.
        const qint64 after = qint64(end) - stoppedAt.load();
        QVERIFY2(after < 14400, qPrintable(QStringLiteral("heard %1 frames after its source stopped").arg(after)));
    }

    void laggingReaderJumpsForward()
    {
        auto a = engine();
        const int idle = a->openMix();
        const int busy = a->openMix();
        std::vector<float> v(48000 * 2);
        for (int i = 0; i < 5; ++i)
            a->readMix(busy, v.data(), 48000);
        a->setGain("video:1", 0, false);
        feedDc(*a, "video:1", 0.25f, 0.25f);
        // The idle reader lost what fell out of the kept history and reads on.
        std::vector<float> w(size_t(AudioCapture::kHistoryFrames) * 2);
        a->readMix(idle, w.data(), AudioCapture::kHistoryFrames);
        QCOMPARE(a->mixPosition(), qint64(5 * 48000));
        QVERIFY(allEqual(read(*a, idle, kFrames), 0.25f, 0.25f));
    }

    void levelsAndMeters()
    {
        auto a = engine();
        const int key = a->openMix();
        feedDc(*a, "video:1", 0.5f, -0.25f);
        auto levels = a->takeLevels();
        QCOMPARE(levels.value("video:1").first, 0.5f * AudioCapture::kDefaultFaderGain);
        QCOMPARE(levels.value("video:1").second, 0.25f * AudioCapture::kDefaultFaderGain);
        QVERIFY(a->takeLevels().isEmpty());
        a->setGain("video:1", 0, false);
        feedDc(*a, "video:1", 0.5f, -0.25f);
        QCOMPARE(a->takeLevels().value("video:1").first, 0.5f);
        const auto meter = a->takeChannelMeter("video:1");
        QCOMPARE(meter.first, 0.5f);
        QCOMPARE(meter.second, 0.25f);
        QCOMPARE(a->takeChannelMeter("video:1"), qMakePair(0.f, 0.f));
        read(*a, key);
        QVERIFY(a->takeChannelMeter("master").first > 0.f);
    }

    void masterProcessorLimits()
    {
        auto a = engine();
        const int key = a->openMix();
        AudioFxSettings fx;
        fx.on = true;
        fx.limiter = true;
        a->setVoiceSettings("master", fx);
        a->setGain("video:1", 0, false);
        feedDc(*a, "video:1", 1.f, -1.f);
        for (float f : read(*a, key))
            QVERIFY(std::abs(f) <= kLimiterCeiling);
    }

    // A damaged stream's non-numbers never reach the processors: the master
    // keeps sounding afterwards and readers only ever see -1..1.
    void nonNumbersBecomeSilence()
    {
        auto a = engine();
        const int key = a->openMix();
        AudioFxSettings fx;
        fx.on = true;
        fx.limiter = true;
        fx.low = 6;
        a->setVoiceSettings("master", fx);
        a->setVoiceSettings("network:cam", fx);
        a->setGain("network:cam", 0, false);
        std::vector<float> bad(size_t(kFrames) * 2, 0.25f);
        bad[10] = std::numeric_limits<float>::quiet_NaN();
        bad[21] = std::numeric_limits<float>::infinity();
        bad[40] = -std::numeric_limits<float>::infinity();
        a->feedSource("network:cam", bad.data(), kFrames, 2, 48000);
        a->feedSource("network:cam", bad.data(), kFrames / 2, 1, 24000); // through the rate converter
        for (float f : read(*a, key, kFrames * 2))
            QVERIFY(std::isfinite(f) && std::abs(f) <= 1.f);
        QVERIFY(std::isfinite(a->takeChannelMeter("network:cam").first));
        feedDc(*a, "network:cam", 0.25f, 0.25f);
        const std::vector<float> after = read(*a, key);
        for (float f : after)
            QVERIFY(std::isfinite(f) && std::abs(f) <= 1.f);
        QVERIFY(std::abs(after[after.size() - 2]) > 0.1f); // still sounding
    }

    // A finite but huge sample behind a fader above 0 dB: the programme,
    // with its processor, keeps sounding and a named mix that takes the
    // guest out stays exact.
    void hugeSampleLeavesTheMixesSounding()
    {
        auto a = engine();
        const int key = a->openMix();
        const int lessGuest = a->openNamedMix("network:guest:3");
        const int other = a->openNamedMix("network:guest:4");
        AudioFxSettings fx;
        fx.on = true;
        fx.low = 6;
        fx.limiter = true;
        a->setVoiceSettings("master", fx);
        a->setGain("network:guest:3", 6, false);
        a->setGain("video:1", 0, false);
        std::vector<float> bad(size_t(kFrames) * 2, 0.25f);
        bad[101] = 3e38f;
        bad[200] = -3e38f;
        a->feedSource("network:guest:3", bad.data(), kFrames, 2, 48000);
        feedDc(*a, "video:1", 0.25f, 0.25f);
        QVERIFY(allEqual(read(*a, lessGuest), 0.25f, 0.25f));
        for (int mix : {key, other})
            for (float f : read(*a, mix))
                QVERIFY(std::isfinite(f) && std::abs(f) <= 1.f);
        a->feedSource("network:guest:3", bad.data(), kFrames / 2, 1, 24000); // through the rate converter
        feedDc(*a, "video:1", 0.25f, 0.25f);
        QVERIFY(allEqual(read(*a, lessGuest), 0.25f, 0.25f));
        for (int mix : {key, other})
            for (float f : read(*a, mix))
                QVERIFY(std::isfinite(f) && std::abs(f) <= 1.f);
        feedDc(*a, "network:guest:3", 0.25f, 0.25f);
        feedDc(*a, "video:1", 0.25f, 0.25f);
        const std::vector<float> after = read(*a, key);
        for (float f : after)
            QVERIFY(std::isfinite(f) && std::abs(f) <= 1.f);
        QVERIFY(std::abs(after[after.size() - 2]) > 0.5f); // still sounding
        QVERIFY(std::isfinite(a->takeChannelMeter("master").first));
    }

    void channelProcessingApplies()
    {
        auto a = engine();
        const int key = a->openMix();
        AudioFxSettings fx;
        fx.trim = -6;
        fx.pan = 100; // right only
        a->setVoiceSettings("video:1", fx);
        a->setGain("video:1", 0, false);
        feedDc(*a, "video:1", 0.5f, 0.5f);
        const float g = float(std::pow(10.0, -6.0 / 20));
        QVERIFY(allEqual(read(*a, key), 0.f, 0.5f * g));
    }

    void surroundMix()
    {
        auto a = engine();
        const int key = a->openMix();
        std::vector<float> v(size_t(kFrames) * 8, 99.f);
        a->readSurroundMix(key, v.data(), 10);
        QCOMPARE(v[0], 0.f);
        QCOMPARE(v[20], 99.f);          // off: 2 channels of silence only
        a->setSurroundLayout(6);
        QCOMPARE(a->surroundChannels.load(), 6);
        a->setGain("video:1", 0, false);
        a->setGain("video:2", 0, false);
        SurroundPan centre;
        centre.s = 2;
        a->setSurroundPan("video:2", centre);
        feedDc(*a, "video:1", 0.25f, 0.125f);
        feedDc(*a, "video:2", 0.5f, 0.5f);
        a->readSurroundMix(key, v.data(), kFrames);
        const float c = float(std::sqrt(0.5)) * 1.f;
        for (int i = 0; i < kFrames; ++i) {
            QVERIFY(std::abs(v[size_t(i) * 6] - 0.25f) < 1e-6f);
            QVERIFY(std::abs(v[size_t(i) * 6 + 1] - 0.125f) < 1e-6f);
            QVERIFY(std::abs(v[size_t(i) * 6 + 2] - c * 1.f * 0.5f * 2) < 1e-5f);
            QCOMPARE(v[size_t(i) * 6 + 4], 0.f);
        }
        const QVector<float> levels = a->surroundLevels();
        QCOMPARE(levels.size(), 8);
        QVERIFY(levels[2] > 0.7f);
        QCOMPARE(levels[6], 0.f);
        QCOMPARE(a->surroundLevels()[0], 0.f);
        a->setSurroundLayout(3);
        QCOMPARE(a->surroundChannels.load(), 0);
    }

    void captionTap()
    {
        auto a = engine();
        a->setRoute("video:1", 2);
        a->setGain("video:1", 0, false);
        a->setGain(busId(0), 0, false);
        a->setCaptionTap(0, true);
        feedDc(*a, "video:1", 0.25f, 0.25f, 960);
        std::vector<float> v(960 * 2);
        a->renderBus(0, v.data(), 960);
        const QVector<float> tap = a->takeCaptionTap(0);
        QCOMPARE(tap.size(), 1920);
        QCOMPARE(tap.at(0), 0.25f);
        QVERIFY(a->takeCaptionTap(0).isEmpty());
    }

    void aiAudioHearsSpeech()
    {
        auto a = engine();
        const int key = a->openMix();
        QVERIFY(a->speakingChannels().isEmpty());
        a->setAiAudio(true);
        std::vector<float> tone(size_t(kFrames) * 2);
        for (int i = 0; i < kFrames; ++i)
            tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = float(0.3 * std::sin(i * 0.06));
        a->feedSource("microphone", tone.data(), kFrames, 2, 48000);
        a->feedSource("video:1", tone.data(), kFrames, 2, 48000);
        read(*a, key);
        QCOMPARE(a->speakingChannels(), QStringList{"microphone"});
        a->setAiAudio(false);
        QVERIFY(a->speakingChannels().isEmpty());
    }

    void trackRecording()
    {
        testsupport::TempDataDir dir;
        auto a = engine();
        const int key = a->openMix();
        a->setGain("video:1", 0, false);
        feedDc(*a, "video:1", 0.5f, 0.5f);
        feedDc(*a, "microphone", 0.25f, 0.25f);
        feedDc(*a, "browser:page", 0.1f, 0.1f);
        // A source called "Microphone" does not take the microphone's file.
        a->setChannelNames({{"video:1", "Clip/../One"}, {"browser:page", "Microphone"}});
        const QString folder = dir.filePath("tracks");
        QString error;
        // Started at 23:00:00:00: the samples from midnight to the first.
        constexpr qint64 kStart = 23LL * 3600 * 48000;
        QVERIFY2(a->startTrackRecording(folder, &error, kStart), qPrintable(error));
        QVERIFY(a->recordingTracks());
        QCOMPARE(a->trackFolder(), folder);
        read(*a, key, 48000);
        a->stopTrackRecording();
        QVERIFY(!a->recordingTracks());
        a->stopTrackRecording();
        // The sound follows the broadcast extension chunk after the format.
        constexpr int kHeader = 44 + 8 + 602;
        for (const QString name : {"Master.wav", "Microphone.wav", "Clip____One.wav", "Microphone 2.wav"}) {
            QFile f(folder + "/" + name);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            const QByteArray b = f.readAll();
            QCOMPARE(b.size(), kHeader + 48000 * 4);
            QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 4), quint32(b.size() - 8));
            QCOMPARE(b.mid(36, 4), QByteArray("bext"));
            QCOMPARE(b.mid(kHeader - 8, 4), QByteArray("data"));
            QCOMPARE(qFromLittleEndian<quint32>(b.constData() + kHeader - 4), quint32(48000 * 4));
        }
        {
            QFile mic(folder + "/Microphone.wav");
            QVERIFY(mic.open(QIODevice::ReadOnly));
            const QByteArray b = mic.readAll();
            // The microphone's -6 dB fader: 0.25 × 0.5011872 in 16 bits.
            QCOMPARE(qFromLittleEndian<qint16>(b.constData() + kHeader),
                     qint16(std::lround(0.25 * 0.5011872 * 32767)));
        }
        const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
        if (ffprobe.isEmpty())
            QSKIP("ffprobe is needed to read the files back");
        for (const QString name : {"Master.wav", "Microphone.wav"}) {
            QProcess p;
            p.start(ffprobe, {"-v", "error", "-show_entries",
                              "stream=channels,sample_rate,duration_ts:format_tags=time_reference", "-of",
                              "default=nw=1", folder + "/" + name});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            const QString seen = QString::fromUtf8(p.readAllStandardOutput());
            for (const QString &line : {QStringLiteral("sample_rate=48000"), QStringLiteral("channels=2"),
                                        QStringLiteral("duration_ts=48000"),
                                        QStringLiteral("TAG:time_reference=%1").arg(kStart)})
                QVERIFY2(seen.contains(line), qPrintable(seen));
        }
    }

    // The surround track keeps its own name and channel count, whatever the
    // channels are called and however the layout changes while it records.
    void surroundTrackStaysWhole()
    {
        testsupport::TempDataDir dir;
        auto a = engine();
        const int key = a->openMix();
        a->setSurroundLayout(6);
        a->setGain("video:1", 0, false);
        feedDc(*a, "video:1", 0.5f, 0.5f);
        a->setChannelNames({{"video:1", "Surround"}});
        const QString folder = dir.filePath("tracks");
        QString error;
        QVERIFY2(a->startTrackRecording(folder, &error), qPrintable(error));
        read(*a, key, 4800);
        QTest::qWait(60); // the track timer writes part of it
        a->setSurroundLayout(0);
        read(*a, key, 4800);
        QTest::qWait(60);
        a->setSurroundLayout(8);
        read(*a, key, 4800);
        a->stopTrackRecording();

        const auto dataBytes = [&](const QString &name, int headerBytes, int channels) -> qint64 {
            QFile f(folder + "/" + name);
            if (!f.open(QIODevice::ReadOnly))
                return -1;
            const QByteArray b = f.readAll();
            if (b.size() < headerBytes || qFromLittleEndian<quint16>(b.constData() + 22) != channels)
                return -2;
            if (qFromLittleEndian<quint32>(b.constData() + headerBytes - 4) != quint32(b.size() - headerBytes))
                return -3;
            return b.size() - headerBytes;
        };
        constexpr int kBext = 8 + 602;
        QCOMPARE(dataBytes("Master.wav", 44 + kBext, 2), qint64(14400 * 4));
        QCOMPARE(dataBytes("Surround 2.wav", 44 + kBext, 2), qint64(14400 * 4));
        QCOMPARE(dataBytes("Surround.wav", 68 + kBext, 6), qint64(14400 * 12));
    }

    void trackRecordingFailures()
    {
        testsupport::TempDataDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto a = engine();
        QString error;
        const QString folder = dir.filePath("file/inside");
        QVERIFY(!a->startTrackRecording(folder, &error));
        QCOMPARE(error, QString("The folder %1 could not be created.").arg(folder));
        QVERIFY(!a->recordingTracks());
    }
};

QTEST_GUILESS_MAIN(TestAudioCapture)
#include "tst_audiocapture.moc"
