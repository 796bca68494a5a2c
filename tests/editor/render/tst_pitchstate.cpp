#include "editor/render/soundmix.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using namespace editor;

namespace {

using PitchState = Renderer::PitchState;

std::vector<float> tone(double hz, int frames, double amplitude = 0.5)
{
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = float(amplitude * std::sin(2 * M_PI * hz * i / 48000.0));
    return s;
}

// The strongest frequency of the left side between two frames, searched
// within ±15 % of a guess: the tap crossfades make zero crossings unreliable,
// the spectrum's peak is not.
double frequency(const std::vector<float> &s, int from, int to, double guess)
{
    const int n = to - from;
    double best = 0, bestPower = -1;
    for (double f = guess * 0.85; f <= guess * 1.15; f += guess * 0.0005) {
        const double w = 2 * M_PI * f / 48000.0;
        const double c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (int i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
            const double s0 = s[size_t(2 * (from + i))] * hann + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

std::unique_ptr<PitchState> freshState(double ratio, int strength)
{
    auto s = std::make_unique<PitchState>();
    s->position = -1;
    s->ratio = ratio;
    s->strength = strength;
    return s;
}

// Runs in blocks of 1024 as the renderer does.
void run(PitchState &state, std::vector<float> &s)
{
    const int frames = int(s.size() / 2);
    for (int at = 0; at < frames; at += 1024)
        state.process(s.data() + 2 * at, std::min(1024, frames - at));
}

} // namespace

class TstPitchState : public QObject
{
    Q_OBJECT

private slots:
    void fresh()
    {
        const PitchState s;
        QCOMPARE(s.ratio, 1.0);
        QCOMPARE(s.correction, 1.0);
        QCOMPARE(s.phase, 0.0);
        QCOMPARE(s.writeIndex, 0);
        QCOMPARE(s.strength, 0);
        QCOMPARE(s.pitchDeviation(), 0.0);
    }

    void shift_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("expected");
        QTest::newRow("octave up") << 2.0 << 880.0;
        QTest::newRow("fifth down") << std::pow(2.0, -700 / 1200.0) << 293.66;
        QTest::newRow("unchanged") << 1.0 << 440.0;
    }

    void shift()
    {
        QFETCH(double, ratio);
        QFETCH(double, expected);
        std::vector<float> s = tone(440, 48000 * 2);
        const size_t length = s.size();
        run(*freshState(ratio, 0), s);
        QCOMPARE(s.size(), length);
        // The crossfades between the taps slip the phase a little once per
        // sweep, so the heard tone sits within about 1 % of the ratio's.
        const double f = frequency(s, 4000, 52000, expected);
        QVERIFY2(std::fabs(f / expected - 1) < 0.02, qPrintable(QString::number(f)));
    }

    void clamped_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("limit");
        QTest::newRow("above") << 8.0 << 4.0;
        QTest::newRow("below") << 0.1 << 0.25;
    }

    void clamped()
    {
        QFETCH(double, asked);
        QFETCH(double, limit);
        std::vector<float> a = tone(440, 48000), b = a;
        run(*freshState(asked, 0), a);
        run(*freshState(limit, 0), b);
        QVERIFY(a == b);
    }

    void delayed_data()
    {
        QTest::addColumn<int>("strength");
        QTest::newRow("no correction") << 0;
        QTest::newRow("correction without a pitch") << 100;
    }

    void delayed()
    {
        // From a fresh state at ratio 1 the second tap alone plays: the input 962 samples late.
        QFETCH(int, strength);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> in(48000 * 2);
        for (float &v : in)
            v = noise(random);
        std::vector<float> out = in;
        auto state = freshState(1.0, strength);
        run(*state, out);
        QCOMPARE(state->correction, 1.0);
        for (int i = 0; i < 48000; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                const float expected = i >= 962 ? in[size_t(2 * (i - 962) + ch)] : 0.0f;
                QCOMPARE(out[size_t(2 * i + ch)], expected);
            }
    }

    void correction_data()
    {
        QTest::addColumn<int>("strength");
        QTest::addColumn<double>("expected");
        QTest::newRow("full") << 100 << 440.0;
        QTest::newRow("half") << 50 << 444.0;
    }

    void correction()
    {
        // 448 Hz is 31 cents sharp of A: full strength pulls it to 440 Hz.
        QFETCH(int, strength);
        QFETCH(double, expected);
        std::vector<float> s = tone(448, 48000 * 4);
        auto state = freshState(1.0, strength);
        run(*state, s);
        const double f = frequency(s, 48000 * 3, 48000 * 4, 444);
        QVERIFY2(std::fabs(f - expected) < 1.5, qPrintable(QString::number(f)));
        // On silence the correction relaxes back towards 1.
        std::vector<float> quiet(48000 * 2 * 2, 0.0f);
        const double before = std::fabs(state->correction - 1);
        run(*state, quiet);
        QVERIFY(std::fabs(state->correction - 1) < before * 0.01);
    }

    void deviation()
    {
        std::vector<float> s = tone(448, 48000);
        auto state = freshState(1.0, 1);
        state->process(s.data(), 4096); // fills the analysis ring
        const double cents = 1200 * std::log2(448 / 440.0);
        QVERIFY2(std::fabs(state->pitchDeviation() - cents) < 3, qPrintable(QString::number(state->pitchDeviation())));
    }

    void clipSpeed_data()
    {
        QTest::addColumn<bool>("keepPitch");
        QTest::addColumn<double>("expected");
        QTest::newRow("kept") << true << 440.0;
        QTest::newRow("not kept") << false << 880.0;
    }

    void clipSpeed()
    {
        // A clip at 200 %: with "keepPitch" the tone stays at 440 Hz.
        QFETCH(bool, keepPitch);
        QFETCH(double, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.wav");
        QVERIFY(testsupport::makeToneWav(path, 440, 8.0, 0.5));
        Project p = testsupport::pictureAndToneProject(QString(), path);
        p.clips.removeFirst();
        p.clips[0].speed = 2.0;
        p.clips[0].length = 50;
        p.clips[0].fx->keepPitch = keepPitch;
        Renderer r(QSize(16, 16));
        r.setProject(p);
        std::vector<float> out(size_t(48000) * 2);
        r.mixSound(0, out.data(), 48000);
        const double f = frequency(out, 4000, 48000, expected);
        QVERIFY2(std::fabs(f / expected - 1) < 0.03, qPrintable(QString::number(f)));
    }

    void seekGivesFreshState()
    {
        // After a jump no sound from before it leaks out of the rings: the
        // first 962 samples after a seek into silence are silent.
        QTemporaryDir dir;
        const QString loud = dir.filePath("loud.wav");
        QVERIFY(testsupport::makeToneWav(loud, 440, 2.0, 0.5));
        Project p = testsupport::pictureAndToneProject(QString(), loud);
        p.clips.removeFirst();
        p.clips[0].fx->pitch = 1; // the state runs
        Renderer r(QSize(16, 16));
        r.setProject(p);
        std::vector<float> out(size_t(4800) * 2);
        r.mixSound(0, out.data(), 4800);
        // Seek past the end of the clip: a fresh state with empty rings.
        r.mixSound(48000 * 2 + 48000, out.data(), 4800);
        for (float v : out)
            QCOMPARE(v, 0.0f);
    }
};

QTEST_GUILESS_MAIN(TstPitchState)
#include "tst_pitchstate.moc"
