/*
 * Runs VoiceProcessor over synthetic stereo sound at 48 kHz and measures what comes out, then
 * checks the preset tables value by value. Most sound tests go the same way: fill a VoiceSettings,
 * call setup, pass a buffer through runBlocks, which overwrites it, and compare it with the input
 * or a freshly made reference. The processor keeps its state between calls, so levels are read
 * late in the buffer, once gains have settled, and a test that needs a clean start makes a new
 * processor. Where the editor and studio builds behave differently, the build is a column of the
 * test's data.
 */
#include "common/voicepresets.h"
#include "common/voiceprocessor.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Interleaved stereo with the same value left and right, so the vector holds two floats a frame.
// The amplitude is the peak: 0.1 reads as -20 dB in peakDb and about -23 dB in rmsDb.
std::vector<float> sine(double hz, double amplitude, int frames)
{
    std::vector<float> v(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        v[size_t(i) * 2] = v[size_t(i) * 2 + 1]
            = float(amplitude * std::sin(2 * std::numbers::pi * hz * i / 48000.0));
    return v;
}

// Processes v in place, as a stream of blocks. The last block takes what is left: 48000 frames in
// blocks of 777 make 61 full blocks and one of 603.
void runBlocks(VoiceProcessor &p, std::vector<float> &v, int block = 1024)
{
    const int frames = int(v.size() / 2);
    for (int at = 0; at < frames; at += block)
        p.process(v.data() + size_t(at) * 2, std::min(block, frames - at));
}

// Highest level of both channels from fromFrame to the end; the frames before it are skipped as
// settling time. The floor of 1e-12 makes pure silence read as -240 dB instead of minus infinity.
double peakDb(const std::vector<float> &v, int fromFrame)
{
    double peak = 0;
    for (size_t i = size_t(fromFrame) * 2; i < v.size(); ++i)
        peak = std::max(peak, double(std::abs(v[i])));
    return 20 * std::log10(std::max(peak, 1e-12));
}

// Mean power of both channels, so a full-scale sine reads about -3 dB. The floor is -240 dB again,
// as 1e-24 is a power. fromFrame must lie before the end of v, or the sum is divided by zero.
double rmsDb(const std::vector<float> &v, int fromFrame)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(fromFrame) * 2; i < v.size(); ++i, ++n)
        sum += double(v[i]) * v[i];
    return 10 * std::log10(std::max(sum / double(n), 1e-24));
}

} // namespace

// Lets a VoiceSettings be a column of a data table, as damagedSampleCostsAtMostItsBlock needs.
Q_DECLARE_METATYPE(VoiceSettings)

class TestVoiceProcessor : public QObject
{
    Q_OBJECT
private slots:
    void offIsBitIdentical_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("defaults") << 0;
        QTest::newRow("settings kept while off") << 1;
        QTest::newRow("ready-made sound switched off") << 2;
    }
    void offIsBitIdentical()
    {
        QFETCH(int, variant);
        VoiceSettings s;
        // s.on keeps its default, which is off. The values set here would change the sound if the
        // switch were ignored.
        if (variant == 1) {
            s.gate = -30;
            s.comp = -20;
            s.limiter = true;
            s.g1k = 6;
            s.roomMix = 40;
        } else if (variant == 2) {
            // Index 2 is "Radio Host", which uses a filter, gate, tone, compressor and limiter;
            // just its switch is turned off.
            s = soundEffectPresets().at(2).settings;
            s.on = false;
        }
        std::vector<float> in(4800 * 2);
        for (float &f : in)
            f = float(QRandomGenerator::global()->generateDouble() * 2 - 1);
        std::vector<float> out = in;
        VoiceProcessor p;
        p.setup(s, VoiceBuild::Studio);
        runBlocks(p, out);
        // Comparing bytes is stricter than comparing floats: even 0.0 turned into -0.0 would fail.
        QVERIFY(std::memcmp(in.data(), out.data(), in.size() * sizeof(float)) == 0);
    }

    void zeroFramesChangeNothing()
    {
        VoiceProcessor p;
        VoiceSettings s = soundFxOn();
        // 10 ms is 480 frames at 48 kHz, so the pulse put in at frame 0 below must come out at
        // frame 480, inside the 960-frame block.
        s.syncDelay = 10;
        p.setup(s);
        float sample[2] = {0.5f, 0.5f};
        p.process(sample, 0);
        QCOMPARE(sample[0], 0.5f);
        // The delay line did not move: a full block still comes out delayed.
        std::vector<float> v(960 * 2, 0.f);
        v[0] = v[1] = 1.f;
        p.process(v.data(), 960);
        QCOMPARE(v[480 * 2], 1.f);
    }

    void limiterHoldsFullScale_data()
    {
        QTest::addColumn<int>("makeup");
        QTest::addColumn<bool>("square");
        QTest::newRow("sine") << 0 << false;
        QTest::newRow("sine +12 dB") << 12 << false;
        // +24 dB is a factor of about 15.8, and a square wave stays at full scale and jumps from
        // one side to the other, so the limiter gets no quiet stretch to recover in.
        QTest::newRow("square +24 dB") << 24 << true;
    }
    void limiterHoldsFullScale()
    {
        QFETCH(int, makeup);
        QFETCH(bool, square);
        VoiceSettings s = soundFxOn();
        s.limiter = true;
        s.makeup = makeup;
        auto v = sine(440, 1.0, 48000);
        if (square)
            for (float &f : v)
                f = f >= 0 ? 1.f : -1.f;
        VoiceProcessor p;
        p.setup(s, VoiceBuild::Studio);
        // 777 does not divide 48000, so block edges fall at changing points of the wave. The check
        // below starts at the first sample: the limiter gets no settling time.
        runBlocks(p, v, 777);
        for (float f : v)
            QVERIFY2(std::abs(f) <= kLimiterCeiling, qPrintable(QString::number(f)));
    }

    void lipSyncShiftsExactly_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("effectsOn");
        QTest::newRow("1 ms, off") << 1 << false;
        QTest::newRow("40 ms, on") << 40 << true;
        // The longest delay puts the pulse at frame 100 + 48000 = 48100, still inside the 60000
        // frames.
        QTest::newRow("1000 ms, off") << 1000 << false;
    }
    void lipSyncShiftsExactly()
    {
        QFETCH(int, ms);
        QFETCH(bool, effectsOn);
        VoiceSettings s;
        s.on = effectsOn;
        s.syncDelay = ms;
        std::vector<float> v(size_t(60000) * 2, 0.f);
        // Left and right get different values, so swapped or mixed channels would show.
        v[100 * 2] = 0.5f;
        v[100 * 2 + 1] = -0.25f;
        VoiceProcessor p;
        p.setup(s, VoiceBuild::Studio);
        runBlocks(p, v, 1000);
        // 48 frames a millisecond: a 40 ms delay moves the pulse from frame 100 to frame 2020.
        // Times two gives the index of its left sample.
        const size_t at = size_t(100 + ms * 48) * 2;
        QCOMPARE(v[at], 0.5f);
        QCOMPARE(v[at + 1], -0.25f);
        // Everything else must be exactly zero, also the place where the pulse went in. This shows
        // that the delay neither smears nor leaves a dry copy.
        for (size_t i = 0; i < v.size(); ++i)
            if (i != at && i != at + 1)
                QCOMPARE(v[i], 0.f);
    }

    void eqResponseAtCentreEqualsGain_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("gain");
        // Even bands are boosted by 9 dB and odd ones cut by 7 dB, so both directions are covered.
        for (int b = 0; b < 10; ++b)
            QTest::addRow("%d Hz", kGraphicBandHz[b]) << b << (b % 2 ? -7 : 9);
    }
    void eqResponseAtCentreEqualsGain()
    {
        QFETCH(int, band);
        QFETCH(int, gain);
        int gains[10] = {};
        gains[band] = gain;
        // With the other bands at 0, the response at a band's own centre has to be its gain, with
        // no share lost to the shape of the filter.
        QVERIFY(std::abs(eqResponse(gains, kGraphicBandHz[band]) - gain) < 1e-9);
        const int flat[10] = {};
        QCOMPARE(eqResponse(flat, 1000), 0.0);
    }

    void processedBandGainMatches_data()
    {
        QTest::addColumn<int>("band");
        QTest::newRow("250 Hz") << 3;
        QTest::newRow("1 kHz") << 5;
        QTest::newRow("4 kHz") << 7;
    }
    void processedBandGainMatches()
    {
        QFETCH(int, band);
        int gains[10] = {};
        gains[band] = 6;
        VoiceSettings s = soundFxOn();
        s.setGraphic(gains);
        // The low amplitude leaves room: +6 dB takes 0.1 to about 0.2, far from full scale.
        auto v = sine(kGraphicBandHz[band], 0.1, 48000);
        VoiceProcessor p;
        p.setup(s);
        runBlocks(p, v);
        // The gain is output level minus input level, both over the second half second, when the
        // filter's start-up has died away.
        const double got = rmsDb(v, 24000) - rmsDb(sine(kGraphicBandHz[band], 0.1, 48000), 24000);
        QVERIFY2(std::abs(got - 6.0) < 0.1, qPrintable(QString::number(got)));
    }

    void gateClosesPerBuild_data()
    {
        QTest::addColumn<bool>("studio");
        QTest::addColumn<double>("expectedDb");
        QTest::newRow("editor closes to silence") << false << -200.0;
        QTest::newRow("studio closes to -20 dB") << true << -20.0;
    }
    void gateClosesPerBuild()
    {
        QFETCH(bool, studio);
        QFETCH(double, expectedDb);
        VoiceSettings s = soundFxOn();
        s.gate = -50;
        auto v = sine(440, 0.001, 96000); // -60 dB, below the threshold
        VoiceProcessor p;
        p.setup(s, studio ? VoiceBuild::Studio : VoiceBuild::Editor);
        runBlocks(p, v);
        // Read after 1.5 s. The input peaks at -60 dB, so a studio output of -80 dB gives a drop
        // of -20. Silence has no level to match: it reads -240 dB, a drop of -180, so the editor
        // just has to pass -100.
        const double drop = peakDb(v, 72000) - (-60.0);
        if (studio)
            QVERIFY2(std::abs(drop - expectedDb) < 0.5, qPrintable(QString::number(drop)));
        else
            QVERIFY2(drop < -100, qPrintable(QString::number(drop)));
    }

    void gateReopensQuickly()
    {
        VoiceSettings s = soundFxOn();
        s.gate = -50;
        VoiceProcessor p;
        p.setup(s);
        auto quiet = sine(440, 0.0001, 48000);
        // The same processor takes both buffers, so the loud one meets a gate that a second at -80
        // dB has closed.
        runBlocks(p, quiet);
        auto loud = sine(440, 0.5, 4800);
        runBlocks(p, loud);
        // 5 ms later the gate is open.
        QVERIFY(peakDb(loud, 240) > 20 * std::log10(0.5) - 0.5);
    }

    void expander_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("expectedDrop");
        // The input is 10 dB below the threshold of -30, and a ratio of 2 doubles that distance:
        // the output is at -50 dB, 10 dB lower. At -100 dB the same rule would take off 70 dB, but
        // the reduction stops at 60.
        QTest::newRow("-40 dB settles 10 dB lower") << 0.01 << -10.0;
        QTest::newRow("-100 dB floors at -60 dB") << 0.00001 << -60.0;
    }
    void expander()
    {
        QFETCH(double, amplitude);
        QFETCH(double, expectedDrop);
        VoiceSettings s = soundFxOn();
        s.expander = -30;
        s.expanderRatio = 2;
        auto v = sine(440, amplitude, 96000);
        VoiceProcessor p;
        p.setup(s);
        runBlocks(p, v);
        const double drop = peakDb(v, 72000) - 20 * std::log10(amplitude);
        QVERIFY2(std::abs(drop - expectedDrop) < 1.0, qPrintable(QString::number(drop)));
    }

    void expanderSelfTest()
    {
        VoiceSettings s = soundFxOn();
        s.expander = -40;
        s.expanderRatio = 3;
        auto loud = sine(440, 0.5, 48000);
        auto quiet = sine(440, 0.003, 48000);
        // Two processors, so the gain left by one signal cannot affect the other.
        VoiceProcessor a, b;
        a.setup(s);
        b.setup(s);
        runBlocks(a, loud);
        runBlocks(b, quiet);
        QVERIFY(std::abs(rmsDb(loud, 24000) - rmsDb(sine(440, 0.5, 48000), 24000)) < 0.5);
        // Reference minus output, so here a drop is positive. 0.003 peaks near -50.5 dB, 10.5 dB
        // below the threshold, and a ratio of 3 lowers it by twice that, about 21 dB.
        const double drop = rmsDb(sine(440, 0.003, 48000), 24000) - rmsDb(quiet, 24000);
        QVERIFY2(drop > 15 && drop < 25, qPrintable(QString::number(drop)));
        // Off at -80, whatever the ratio; and the studio never expands.
        for (VoiceBuild build : {VoiceBuild::Editor, VoiceBuild::Studio}) {
            VoiceSettings off = s;
            // Just the editor needs switching off. The studio keeps the threshold of -40 and must
            // still leave the level alone.
            if (build == VoiceBuild::Editor)
                off.expander = -80;
            VoiceProcessor c;
            c.setup(off, build);
            auto q = sine(440, 0.003, 48000);
            runBlocks(c, q);
            QVERIFY(std::abs(rmsDb(q, 24000) - rmsDb(sine(440, 0.003, 48000), 24000)) < 0.5);
        }
    }

    void autoLevelFallRate_data()
    {
        QTest::addColumn<bool>("studio");
        QTest::addColumn<double>("dbPerSecond");
        QTest::newRow("studio 20 dB/s") << true << 20.0;
        QTest::newRow("editor 6 dB/s") << false << 6.0;
    }
    void autoLevelFallRate()
    {
        QFETCH(bool, studio);
        QFETCH(double, dbPerSecond);
        VoiceSettings s = soundFxOn();
        s.autoLevel = 100;
        // A loud signal (about -3 dB power): the rider wants -12 dB and falls
        // at its limit for the first half second.
        auto v = sine(440, 1.0, 48000);
        VoiceProcessor p;
        p.setup(s, studio ? VoiceBuild::Studio : VoiceBuild::Editor);
        runBlocks(p, v);
        // After half a second the studio has fallen 10 dB and the editor 3 dB. Neither has reached
        // the -12 dB target, so the rate is what is measured.
        const double expected = std::max(-12.0, -dbPerSecond * 0.5);
        const std::vector<float> ref = sine(440, 1.0, 48000);
        double outPeak = 0, refPeak = 0;
        // 1000 frames centred on 0.5 s hold about nine periods of 440 Hz: enough to catch a peak,
        // and short enough for the gain to move little.
        for (int i = 23500; i < 24500; ++i) {
            outPeak = std::max(outPeak, double(std::abs(v[size_t(i) * 2])));
            refPeak = std::max(refPeak, double(std::abs(ref[size_t(i) * 2])));
        }
        const double got = 20 * std::log10(outPeak / refPeak);
        QVERIFY2(std::abs(got - expected) < 1.0, qPrintable(QString::number(got)));
    }

    // A damaged stream can deliver a huge or non-number sample: it must not
    // leave anything but finite sound, and the blocks after it sound as if
    // the sample had been silence.
    void damagedSampleCostsAtMostItsBlock_data()
    {
        QTest::addColumn<VoiceSettings>("settings");
        QTest::addColumn<float>("bad");
        QTest::addColumn<bool>("studio");
        // trim and sync leave the effects switched off, while the other three chains switch them
        // on, so both paths meet the bad sample.
        VoiceSettings trim;
        trim.trim = 24;
        VoiceSettings shelf = soundFxOn();
        shelf.low = 12;
        shelf.g63 = 6;
        shelf.highPass = true;
        shelf.limiter = true;
        VoiceSettings echo = soundFxOn();
        echo.delay = 120;
        echo.feedback = 60;
        echo.delayMix = 50;
        echo.roomSize = 80;
        echo.roomMix = 40;
        echo.drive = 20;
        VoiceSettings dynamics = soundFxOn();
        dynamics.comp = -30;
        dynamics.makeup = 12;
        dynamics.autoLevel = 80;
        dynamics.deEss = 50;
        dynamics.denoise = 50;
        dynamics.gate = -50;
        VoiceSettings sync;
        sync.syncDelay = 40;
        sync.trim = 6;
        const std::pair<const char *, VoiceSettings> chains[] = {
            {"trim +24", trim}, {"shelf and limiter", shelf}, {"echo and room", echo}, {"dynamics", dynamics},
            {"lip-sync", sync}};
        // 3e38 is finite but close to the float limit of about 3.4e38, so a boost such as +24 dB,
        // about 15.8 times, would overflow it to infinity.
        const std::pair<const char *, float> values[] = {{"3e38", 3e38f},
                                                         {"-3e38", -3e38f},
                                                         {"inf", std::numeric_limits<float>::infinity()},
                                                         {"nan", std::numeric_limits<float>::quiet_NaN()}};
        // 5 chains, 4 values and 2 builds make 40 rows.
        for (const auto &c : chains)
            for (const auto &v : values)
                for (bool studio : {false, true})
                    QTest::addRow("%s, %s, %s", c.first, v.first, studio ? "studio" : "editor")
                        << c.second << v.second << studio;
    }
    void damagedSampleCostsAtMostItsBlock()
    {
        QFETCH(VoiceSettings, settings);
        QFETCH(float, bad);
        QFETCH(bool, studio);
        const VoiceSettings &s = settings;
        constexpr int kBlock = 1024;
        const VoiceBuild build = studio ? VoiceBuild::Studio : VoiceBuild::Editor;
        VoiceProcessor damaged, reference;
        damaged.setup(s, build);
        reference.setup(s, build);
        std::vector<float> v = sine(440, 0.25, kBlock * 12);
        std::vector<float> ref = v;
        // Frame 3172, left channel, 100 frames into block 3 (frames 3072 to 4095). The reference
        // gets silence in the same place.
        const size_t at = size_t(3 * kBlock + 100) * 2;
        v[at] = bad;
        ref[at] = 0.f;
        runBlocks(damaged, v, kBlock);
        runBlocks(reference, ref, kBlock);
        for (size_t i = 0; i < v.size(); ++i)
            QVERIFY2(std::isfinite(v[i]), qPrintable(QString::number(i / 2)));
        // From block 4 on the two must agree, so no filter, echo or gain may remember the bad
        // value. In the lip-sync chain the sample itself comes out here, at frame 3172 + 1920 =
        // 5092, and has to come out as silence.
        for (size_t i = size_t(4 * kBlock) * 2; i < v.size(); ++i)
            QVERIFY2(std::abs(v[i] - ref[i]) < 1e-4f,
                     qPrintable(QStringLiteral("frame %1: %2, expected %3").arg(i / 2).arg(v[i]).arg(ref[i])));
    }

    void everyPresetRunsBounded()
    {
        for (const SoundEffectPreset &preset : soundEffectPresets()) {
            VoiceProcessor p;
            p.setup(preset.settings, VoiceBuild::Studio);
            auto v = sine(300, 0.5, 24000);
            runBlocks(p, v, 512);
            for (float f : v)
                QVERIFY2(std::isfinite(f) && std::abs(f) < 4.f, qPrintable(preset.name));
        }
    }

    void soundEffectPresetTable()
    {
        const QList<SoundEffectPreset> &list = soundEffectPresets();
        // Both calls must give the same list, so a reference to it or to an entry stays good
        // between calls.
        QCOMPARE(&list, &soundEffectPresets());
        const QStringList names = {
            "Flat", "Voice", "Radio Host", "News Anchor", "Podcast", "Commentator", "Warm Voice",
            "Clear Voice", "Noise Cleanup", "Clean Voice", "Music", "Broadcast", "Limiter", "Loudness Max",
            "Bass Boost", "AM Radio", "Old Radio", "Telephone", "Walkie-Talkie", "Megaphone", "Stadium PA",
            "Small Room", "Studio Plate", "Concert Hall", "Cathedral", "Echo", "Slapback", "Chorus",
            "Flanger", "Tremolo", "Robot", "Lo-Fi"};
        QCOMPARE(list.size(), 32);
        // One group number for each name above, in the same order; a new preset needs an entry in
        // both and a new count.
        const int groups[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3,
                              4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5};
        for (int i = 0; i < 32; ++i) {
            QCOMPARE(list.at(i).name, names.at(i));
            QCOMPARE(list.at(i).group, groups[i]);
            QCOMPARE(list.at(i).settings.on, i != 0);
            // -80 switches the expander off, so no preset expands.
            QCOMPARE(list.at(i).settings.expander, -80);
            QCOMPARE(list.at(i).settings.expanderRatio, 2);
        }
        QCOMPARE(list.at(0).settings, VoiceSettings());

        // Comparing whole settings also catches a field that the preset sets and this list does
        // not. Index 2 is "Radio Host"; 20 and 31 below are "Stadium PA" and "Lo-Fi".
        VoiceSettings radio = soundFxOn();
        radio.highPass = true;
        radio.gate = -48;
        radio.low = 4;
        radio.mid = 1;
        radio.high = 5;
        radio.comp = -26;
        radio.ratio = 5;
        radio.makeup = 9;
        radio.limiter = true;
        QCOMPARE(list.at(2).settings, radio);

        VoiceSettings stadium = soundFxOn();
        stadium.bandLow = 200;
        stadium.bandHigh = 6000;
        stadium.drive = 15;
        stadium.makeup = 3;
        stadium.limiter = true;
        stadium.delay = 180;
        stadium.feedback = 25;
        stadium.delayMix = 30;
        stadium.roomSize = 85;
        stadium.roomMix = 35;
        QCOMPARE(list.at(20).settings, stadium);

        VoiceSettings lofi = soundFxOn();
        lofi.bandLow = 200;
        lofi.bandHigh = 5000;
        lofi.drive = 20;
        lofi.bits = 6;
        lofi.hold = 5;
        lofi.makeup = 2;
        lofi.limiter = true;
        QCOMPARE(list.at(31).settings, lofi);
        // Index 30 is "Robot" and 9 is "Clean Voice"; of these two, one more value each is
        // checked.
        QCOMPARE(list.at(30).settings.modRate, 900);
        QCOMPARE(list.at(9).settings.deEss, 45);
    }

    void eqPresetTable()
    {
        const QList<EqPreset> &list = eqPresets();
        QCOMPARE(&list, &eqPresets());
        QCOMPARE(list.size(), 7);
        const QStringList names = {"Flat", "Vocal Presence", "Bass Boost", "Treble Boost",
                                   "Loudness", "Warm", "Bright Studio"};
        // One row for each name above, with the ten band gains in the order of EqPreset::gains.
        const int rows[7][10] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      {-6, -4, -2, 0, 1, 2, 4, 4, 2, 0},
                                 {6, 8, 6, 3, 0, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 2, 4, 6, 8},
                                 {6, 4, 2, 0, -2, -2, 0, 2, 4, 6},    {3, 4, 3, 1, 0, -1, -2, -3, -4, -4},
                                 {-2, -1, 0, 0, 0, 1, 2, 3, 4, 5}};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(list.at(i).name, names.at(i));
            for (int b = 0; b < 10; ++b)
                QCOMPARE(list.at(i).gains[b], rows[i][b]);
        }
    }
};

QTEST_GUILESS_MAIN(TestVoiceProcessor)
#include "tst_voiceprocessor.moc"
