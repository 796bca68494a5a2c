/*
 * Shapes interleaved stereo sound in place through a fixed chain of gain, filter, dynamics and
 * effect stages. setup turns the settings into filter coefficients and makes the delay lines, so
 * it has to run before process. process cuts a block into chunks, widens them to doubles and runs
 * one stage after another over a chunk; filter memories, followers and ring positions carry over
 * to the next chunk and call. A chunk whose result or state is not finite is silenced and the
 * state cleared. Nothing here locks, so one object must not be used from two threads at once.
 */
#include "common/voiceprocessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Time constants, worked out once per process.
struct Constants
{
    // A factor per frame: a held peak falls to about 37% in 2000 frames, some 42 ms.
    double peakDecay = 0.9995;
    // From here to floorFall the form is exp(-1/N): the share of the distance to the target that
    // is left after one frame, so about 37% is left after N frames. At 48 frames per millisecond,
    // 5760 is 120 ms and 240 is 5 ms.
    double open1ms = std::exp(-1.0 / 48.0);
    double expOpen = std::exp(-1.0 / 96.0);
    double close120ms = std::exp(-1.0 / 5760.0);
    double studioGateClose = std::exp(-1.0 / 9600.0);
    double levelPower = std::exp(-1.0 / 19200.0);
    double compAttack = std::exp(-1.0 / 240.0);
    double compRelease = std::exp(-1.0 / 4800.0);
    double limRelease = std::exp(-1.0 / 2400.0);
    double envAttack = std::exp(-1.0 / 48.0);
    double envRelease = std::exp(-1.0 / 2400.0);
    double floorFall = std::exp(-1.0 / 480.0);
    // About 0.48, the step of a one-pole low-pass at 5000 Hz; the de-esser uses it to split off
    // the high part.
    double essSplit = 1.0 - std::exp(-2.0 * std::numbers::pi * 5000.0 / 48000.0);
};

const Constants &constants()
{
    static const Constants c;
    return c;
}

// Holds are in frames: 12000 is 250 ms, and the editor's 4800 is 100 ms. The studio gate closes to
// 0.1 (-20 dB), the editor's to silence.
constexpr int kStudioGateHold = 12000;
constexpr double kStudioGateFloor = 0.1;
constexpr int kEditorGateHold = 4800;
// Auto-level steps in dB per frame: this one is 20 dB a second, 0.000125 is 6 dB a second.
constexpr double kStudioLevelFall = 0.000416667;
constexpr double kEditorLevelFall = 0.000125;
constexpr double kLevelRise = 0.000125;
constexpr int kModRingFrames = 2048;
// 2001 ms at 48 frames each, so a delay of 2000 ms still fits beside the slot being written.
constexpr int kEchoRingFrames = 2001 * 48;
// Lengths in samples for a rate near 44 kHz; setup stretches them by 48/44.
constexpr int kCombLengths[4] = {1116, 1188, 1277, 1356};
constexpr int kAllPassLengths[2] = {556, 441};
constexpr int kStereoSpread = 23;
constexpr int kSpeechHoldFrames = 14400;
constexpr double kSpeechLevel = 0.01; // -40 dBFS

inline double dbToLinear(double db) { return std::exp(db * (std::numbers::ln10 / 20.0)); }

// The compressor's gain is worked out at this control rate; its follower
// still runs every frame.
constexpr int kCompControlFrames = 16;

// Library code run just before us (in the studio's mixing pass) can leave
// the upper halves of the wide vector registers dirty. Every SSE instruction
// here then waits on a merge with them, which more than doubles the cost of
// a block. Clearing them on entry costs nothing: no
// vector register lives across a call.
inline void clearUpperVectorState()
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        asm volatile("vzeroupper");
#endif
}

// Given the bits of a chunk's samples ORed together: false when no sample
// can be beyond limit (or not a number). Ordinary sound never sets the bits
// of large exponents, so this costs one OR per sample; true sends the caller
// to an exact look.
inline bool mayExceed(uint32_t orBits, float limit)
{
    // Without the sign bit, float patterns sort by magnitude, with infinity and NaN on top. An OR
    // is never below any of its inputs, so a low result clears them all. A high one proves
    // nothing: 1.0 and 2.0 OR to 0x7f800000, the pattern of infinity.
    return (orBits & 0x7fffffffu) > std::bit_cast<uint32_t>(limit);
}

// With an amount of 0, runCharacter would only give back its input, so it is skipped. Helper
// values such as hold, feedback or roomSize do not wake the chain by themselves.
bool characterActive(const VoiceSettings &f)
{
    return f.amount > 0
           && (f.bandLow > 0 || f.bandHigh > 0 || f.drive > 0 || f.bits > 0 || f.mod > 0
               || f.delay > 0 || f.roomMix > 0);
}

} // namespace

VoiceSettings soundFxOn()
{
    VoiceSettings s;
    s.on = true;
    return s;
}

// ---------------------------------------------------------------------------

void Biquad::setCoefficients(double nb0, double nb1, double nb2, double a0, double na1, double na2)
{
    // Dividing by a0 makes the leading denominator term 1, which magnitudeDb counts on. a0 must
    // not be zero.
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    a1 = na1 / a0;
    a2 = na2 / a0;
}

// The gain at the centre is a squared, hence the 40: for 6 dB, a is 1.413 and a * a is 1.995. At 0
// dB numerator and denominator are equal, so the signal passes unchanged. q must not be zero.
void Biquad::setPeaking(double f, double q, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * kPi * f / kVoiceSampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    setCoefficients(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

// The gain is a squared at 0 Hz and falls to 1 at the top of the range. The sqrt(2) in alpha is
// the value for a shelf slope of 1.
void Biquad::setLowShelf(double f, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * kPi * f / kVoiceSampleRate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / 2 * std::sqrt(2.0);
    const double sa = 2 * std::sqrt(a) * alpha;
    setCoefficients(a * ((a + 1) - (a - 1) * c + sa), 2 * a * ((a - 1) - (a + 1) * c),
                    a * ((a + 1) - (a - 1) * c - sa), (a + 1) + (a - 1) * c + sa,
                    -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - sa);
}

// The low shelf mirrored by flipping the signs of the cosine terms: gain 1 at 0 Hz, a squared at
// the top.
void Biquad::setHighShelf(double f, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * kPi * f / kVoiceSampleRate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / 2 * std::sqrt(2.0);
    const double sa = 2 * std::sqrt(a) * alpha;
    setCoefficients(a * ((a + 1) + (a - 1) * c + sa), -2 * a * ((a - 1) + (a + 1) * c),
                    a * ((a + 1) + (a - 1) * c - sa), (a + 1) - (a - 1) * c + sa,
                    2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - sa);
}

// The numerator adds up to zero at 0 Hz, so a constant offset is removed. A q of sqrt(0.5) gives
// the flattest pass band, without a bump at the corner.
void Biquad::setHighPass(double f, double q)
{
    const double w = 2 * kPi * f / kVoiceSampleRate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    setCoefficients((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::setLowPass(double f, double q)
{
    const double w = 2 * kPi * f / kVoiceSampleRate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    setCoefficients((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// Needs the normalised coefficients from setCoefficients. mag2 is already a square, hence 10 and
// not 20 before the logarithm.
double Biquad::magnitudeDb(double f) const
{
    const double w = 2 * kPi * f / kVoiceSampleRate;
    // H(z) at z = e^{jw}: numerator and denominator as complex sums.
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
    const double nr = b0 + b1 * c1 + b2 * c2, ni = -(b1 * s1 + b2 * s2);
    const double dr = 1 + a1 * c1 + a2 * c2, di = -(a1 * s1 + a2 * s2);
    const double mag2 = (nr * nr + ni * ni) / (dr * dr + di * di);
    return 10.0 * std::log10(mag2);
}

// The bands run in series, so their gains multiply and their dB values add. The frequencies and
// the width of 1.41 have to match those in VoiceProcessor::setup, or the curve no longer shows
// what is heard.
double eqResponse(const int gains[10], double frequencyHz)
{
    double db = 0;
    for (int i = 0; i < 10; ++i) {
        if (gains[i] == 0)
            continue;
        Biquad band;
        band.setPeaking(kGraphicBandHz[i], 1.41, gains[i]);
        db += band.magnitudeDb(frequencyHz);
    }
    return db;
}

// ---------------------------------------------------------------------------

void VoiceProcessor::setup(const VoiceSettings &settings, VoiceBuild build)
{
    // Setters here change coefficients but not filter memories, so new settings can come in
    // between two blocks without restarting the sound.
    m_fx = settings;
    m_build = build;

    m_highPass.setHighPass(80.0, std::sqrt(0.5));
    m_low.setLowShelf(120.0, settings.low);
    m_mid.setPeaking(1000.0, 1.0, settings.mid);
    m_high.setHighShelf(8000.0, settings.high);
    const auto bands = settings.graphic();
    for (int i = 0; i < 10; ++i) {
        // A band at 0 dB would change nothing, so process skips it by this flag.
        m_graphicOn[i] = bands[size_t(i)] != 0;
        m_graphic[i].setPeaking(kGraphicBandHz[i], 1.41, bands[size_t(i)]);
    }
    // 0 means "off" for both edges, and runCharacter tests the raw setting. The clamp still gives
    // the unused filter valid coefficients and keeps the upper edge below half the sample rate.
    const double lowHz = std::clamp(double(settings.bandLow), 10.0, 20000.0);
    const double highHz = std::clamp(double(settings.bandHigh), 20.0, 23000.0);
    for (int i = 0; i < 2; ++i) {
        // Two equal sections in series double the slope to 24 dB per octave and put the corner 6
        // dB down.
        m_bandLow[i].setHighPass(lowHz, std::sqrt(0.5));
        m_bandHigh[i].setLowPass(highHz, std::sqrt(0.5));
    }

    // Delay lines: made once, when first needed, and kept.
    if ((settings.mod == 1 || settings.mod == 2) && m_modRing.empty())
        m_modRing.assign(size_t(kModRingFrames) * 2, 0.f);
    if (settings.delay > 0 && m_echoRing.empty())
        m_echoRing.assign(size_t(kEchoRingFrames) * 2, 0.f);
    // The comb and all-pass buffers are filled together, so the first one stands for them all.
    if (settings.roomMix > 0 && m_combs[0][0].buf.empty()) {
        for (int side = 0; side < 2; ++side) {
            // The first comb gets 1116 * 48 / 44 = 1217 samples on the left and 1139 * 48 / 44 =
            // 1242 on the right. The spread makes the sides differ although both are fed the same
            // mono sum.
            for (int i = 0; i < 4; ++i)
                m_combs[side][i].buf.assign(
                    size_t((kCombLengths[i] + side * kStereoSpread) * 48 / 44), 0.f);
            for (int i = 0; i < 2; ++i)
                m_allPasses[side][i].buf.assign(
                    size_t((kAllPassLengths[i] + side * kStereoSpread) * 48 / 44), 0.f);
        }
    }
    if (settings.syncDelay > 0 && m_syncRing.empty())
        m_syncRing.assign(size_t(kSyncRingFrames) * 2, 0.f);
}

void VoiceProcessor::resetState()
{
    // Copies are needed because the assignment below wipes the members. The delay lines go too,
    // and setup allocates those the settings need; clearState is the variant that keeps them.
    const VoiceSettings keep = m_fx;
    const VoiceBuild build = m_build;
    const bool listen = m_listen;
    *this = VoiceProcessor();
    m_listen = listen;
    setup(keep, build);
}

// Infinity and NaN survive addition (opposite infinities give NaN), so one test of the sum covers
// every term. A new follower that feeds back on itself belongs in these sums.
bool VoiceProcessor::stateFinite() const
{
    // The filters run by whole chunks check themselves; these are the
    // followers and the filters run sample by sample. Separate sums overlap.
    const double followers = (m_noiseEnv + m_noiseFloor) + (m_noiseGain + m_gatePeak) + (m_gateGain + m_expPeak)
                             + (m_expGain + m_essEnv) + (m_essLp[0] + m_essLp[1]) + (m_essGain + m_levelPower)
                             + (m_levelGainDb + m_compEnv) + (m_compGain + m_limGain)
                             + (m_crushHeld[0] + m_crushHeld[1]) + m_modPhase;
    const double bands = (m_bandLow[0].stateSum() + m_bandLow[1].stateSum())
                         + (m_bandHigh[0].stateSum() + m_bandHigh[1].stateSum());
    double rooms = 0;
    for (const auto &side : m_combs)
        for (const Comb &c : side)
            rooms += c.store;
    return std::isfinite(followers + bands + rooms);
}

// process calls this in the middle of a block, so the buffers are moved rather than made again.
void VoiceProcessor::clearState()
{
    VoiceProcessor fresh;
    fresh.m_listen = m_listen;
    // The delay lines move over and are zeroed; nothing is allocated.
    fresh.m_modRing = std::move(m_modRing);
    fresh.m_echoRing = std::move(m_echoRing);
    fresh.m_syncRing = std::move(m_syncRing);
    for (std::vector<float> *ring : {&fresh.m_modRing, &fresh.m_echoRing, &fresh.m_syncRing})
        std::fill(ring->begin(), ring->end(), 0.f);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 4; ++i) {
            fresh.m_combs[side][i].buf = std::move(m_combs[side][i].buf);
            std::fill(fresh.m_combs[side][i].buf.begin(), fresh.m_combs[side][i].buf.end(), 0.f);
        }
        for (int i = 0; i < 2; ++i) {
            fresh.m_allPasses[side][i].buf = std::move(m_allPasses[side][i].buf);
            std::fill(fresh.m_allPasses[side][i].buf.begin(), fresh.m_allPasses[side][i].buf.end(), 0.f);
        }
    }
    const VoiceSettings keep = m_fx;
    const VoiceBuild build = m_build;
    *this = std::move(fresh);
    // The fresh object has no coefficients for these settings, so they are worked out again; the
    // delay lines moved over are found filled and left alone.
    setup(keep, build);
}

// Handles one frame, and must be called exactly once per frame, because the hold counter, the
// modulation phase and the ring positions move on with each call. The order is band, drive, crush,
// modulation, echo, room, then the mix with the dry input.
void VoiceProcessor::runCharacter(double &l, double &r)
{
    const VoiceSettings &f = m_fx;
    const double dry[2] = {l, r};
    double x[2] = {l, r};

    if (f.bandLow > 0)
        for (int s = 0; s < 2; ++s)
            x[s] = m_bandLow[1].run(s, m_bandLow[0].run(s, x[s]));
    if (f.bandHigh > 0)
        for (int s = 0; s < 2; ++s)
            x[s] = m_bandHigh[1].run(s, m_bandHigh[0].run(s, x[s]));
    if (f.drive > 0) {
        // A drive of 25 gives k = 6. Dividing by tanh(k) keeps full scale at full scale while
        // quiet sound is lifted: 0.1 becomes about 0.54.
        const double k = 1.0 + f.drive * 0.2;
        const double norm = 1.0 / std::tanh(k);
        for (double &v : x)
            v = std::tanh(k * v) * norm;
    }
    if (f.bits > 0) {
        // Six bits give 32 steps, so 0.3 becomes round(9.6) / 32 = 0.3125.
        const double steps = std::ldexp(1.0, std::clamp(f.bits, 1, 24) - 1);
        if (m_crushCount == 0)
            for (int s = 0; s < 2; ++s)
                m_crushHeld[s] = std::round(x[s] * steps) / steps;
        // max(1, ...) keeps a hold of 0 from dividing by zero and makes it take every frame.
        m_crushCount = (m_crushCount + 1) % std::max(1, f.hold);
        x[0] = m_crushHeld[0];
        x[1] = m_crushHeld[1];
    }
    if (f.mod > 0) {
        const double depth = std::clamp(f.modDepth, 0, 100) / 100.0;
        const double wave = std::sin(2 * kPi * m_modPhase);
        // The phase counts in turns, and modRate in tenths of a hertz. Dropping the whole turns
        // keeps it in 0 to 1, so it does not lose precision over a long run.
        m_modPhase += std::max(1, f.modRate) / 10.0 / kVoiceSampleRate;
        m_modPhase -= std::floor(m_modPhase);
        if ((f.mod == 1 || f.mod == 2) && !m_modRing.empty()) {
            // Chorus sweeps 10 to 20 ms at full depth, flanger 1 to 5 ms at any depth. The longest
            // reach, 960 frames, must stay below kModRingFrames.
            const double ms = f.mod == 1 ? 15.0 + 5.0 * depth * wave : 1.0 + 4.0 * (0.5 + 0.5 * wave);
            const double back = ms * 48.0;
            const int whole = int(back);
            const double frac = back - whole;
            const double fb = f.mod == 2 ? 0.5 * depth : 0.0;
            for (int s = 0; s < 2; ++s) {
                // i1 is one frame older than i0, and frac blends the two so the moving delay does
                // not click from frame to frame. The reach is at least 48 frames, so the slot
                // written below is not among those read.
                const int i0 = (m_modPos - whole + kModRingFrames) % kModRingFrames;
                const int i1 = (i0 - 1 + kModRingFrames) % kModRingFrames;
                const double d = m_modRing[size_t(i0) * 2 + size_t(s)] * (1 - frac)
                                 + m_modRing[size_t(i1) * 2 + size_t(s)] * frac;
                m_modRing[size_t(m_modPos) * 2 + size_t(s)] = float(x[s] + fb * d);
                x[s] = (x[s] + depth * d) / (1.0 + 0.5 * depth);
            }
            m_modPos = (m_modPos + 1) % kModRingFrames;
        } else if (f.mod == 3) {
            // The gain swings between 1 - depth and 1: a depth of 70 gives 0.3 to 1.
            const double g = 1.0 - depth * (0.5 + 0.5 * wave);
            x[0] *= g;
            x[1] *= g;
        } else if (f.mod == 4) {
            for (double &v : x)
                v = v * (1 - depth) + v * wave * depth;
        }
    }
    if (f.delay > 0 && !m_echoRing.empty()) {
        // A reach of 0 or of the whole ring would land on the slot about to be written, so 2001 ms
        // is cut from 96048 to 96047 frames.
        const int back = std::clamp(std::clamp(f.delay, 0, 2001) * 48, 1, kEchoRingFrames - 1);
        const int from = (m_echoPos - back + kEchoRingFrames) % kEchoRingFrames;
        // The cap of 0.9 keeps the loop gain below 1, so repeats die away.
        const double fb = std::clamp(f.feedback, 0, 90) / 100.0;
        const double mix = std::clamp(f.delayMix, 0, 100) / 100.0;
        for (int s = 0; s < 2; ++s) {
            const double d = m_echoRing[size_t(from) * 2 + size_t(s)];
            m_echoRing[size_t(m_echoPos) * 2 + size_t(s)] = float(x[s] + fb * d);
            x[s] += mix * d;
        }
        m_echoPos = (m_echoPos + 1) % kEchoRingFrames;
    }
    if (f.roomMix > 0 && !m_combs[0][0].buf.empty()) {
        // Comb feedback runs from 0.7 to 0.98. It must stay below 1, or the tail would grow
        // instead of fading.
        const double room = 0.7 + 0.28 * std::clamp(f.roomSize, 0, 100) / 100.0;
        const double mix = std::clamp(f.roomMix, 0, 100) / 100.0;
        const double in = (x[0] + x[1]) * 0.5 * 0.15;
        for (int s = 0; s < 2; ++s) {
            double out = 0;
            for (Comb &c : m_combs[s]) {
                const double y = c.buf[size_t(c.pos)];
                // A low-pass inside the loop, so high tones fade sooner than low ones. Its two
                // weights add up to 1 and leave the loop gain to room.
                c.store = y * 0.8 + c.store * 0.2;
                c.buf[size_t(c.pos)] = float(in + c.store * room);
                c.pos = (c.pos + 1) % int(c.buf.size());
                out += y;
            }
            for (AllPass &a : m_allPasses[s]) {
                const double b = a.buf[size_t(a.pos)];
                // The buffer takes the incoming value, so this has to come before out is replaced.
                a.buf[size_t(a.pos)] = float(out + b * 0.5);
                out = b - out;
                a.pos = (a.pos + 1) % int(a.buf.size());
            }
            x[s] += mix * out;
        }
    }

    const double wet = std::clamp(f.amount, 0, 100) / 100.0;
    l = dry[0] * (1 - wet) + x[0] * wet;
    r = dry[1] * (1 - wet) + x[1] * wet;
}

// samples holds 2 * frames floats, left and right in turn, and is overwritten. Any block length
// works, since the state carries over.
void VoiceProcessor::process(float *samples, int frames)
{
    const VoiceSettings &f = m_fx;
    if (frames <= 0 || !samples)
        return;
    // Trim, pan, sync delay and mono work even with the effects switched off; with none of them
    // set the block stays bit for bit as it was.
    if (!f.on && f.trim == 0 && f.pan == 0 && f.syncDelay == 0 && f.mono == 0)
        return;
    clearUpperVectorState();

    const Constants &k = constants();
    const bool studio = m_build == VoiceBuild::Studio;
    const double trim = f.trim != 0 ? dbToLinear(f.trim) : 1.0;
    const double makeup = f.makeup != 0 ? dbToLinear(f.makeup) : 1.0;
    const bool on = f.on;
    const bool gateOn = on && f.gate > -80;
    const double gateT = dbToLinear(f.gate);
    const bool expOn = on && !studio && f.expander > -80 && f.expanderRatio >= 2;
    const bool threeBand = on && (f.low != 0 || f.mid != 0 || f.high != 0);
    const bool graphicOn = on
                           && std::any_of(std::begin(m_graphicOn), std::end(m_graphicOn),
                                          [](bool b) { return b; });
    const bool denoiseOn = on && f.denoise > 0;
    const double denoise = std::clamp(f.denoise, 0, 100) / 100.0;
    const bool deEssOn = on && f.deEss >= 1;
    const double deEss = std::clamp(f.deEss, 0, 100) / 100.0;
    const bool levelOn = on && f.autoLevel > 0;
    const double levelStrength = f.autoLevel / 100.0;
    const double levelFall = studio ? kStudioLevelFall : kEditorLevelFall;
    const bool compOn = on && f.comp < 0;
    // A ratio below 2 becomes 1, which makes the compressor's gain 1 at any level.
    const double compRatio = f.ratio < 2 ? 1.0 : double(f.ratio);
    const double compThreshold = dbToLinear(std::min(f.comp, 0));
    const bool character = on && characterActive(f);
    const bool limiterOn = on && f.limiter;
    // Pan only turns the opposite side down: 40 gives left 0.6 and right 1.
    const double panLeft = f.pan > 0 ? 1.0 - std::min(f.pan, 100) / 100.0 : 1.0;
    const double panRight = f.pan < 0 ? 1.0 - std::min(-f.pan, 100) / 100.0 : 1.0;
    const int syncBack = std::min(std::clamp(f.syncDelay, 0, 1001) * 48, kSyncRingFrames - 1);
    const bool syncOn = f.syncDelay > 0 && !m_syncRing.empty();
    const int gateHold = studio ? kStudioGateHold : kEditorGateHold;
    const double gateFloor = studio ? kStudioGateFloor : 0.0;
    const double gateClose = studio ? k.studioGateClose : k.close120ms;
    double blockPeak = 0;

    // Stage by stage over the block: each loop is short, so the running
    // filters and followers stay in registers and the two sides overlap.
    for (int at = 0; at < frames; at += kChunkFrames) {
        const int n = std::min(kChunkFrames, frames - at);
        float *p = samples + size_t(at) * 2;
        // The chunk is widened to doubles once, so the stages do not convert
        // every sample back and forth between them.
        double work[2 * kChunkFrames];
        uint32_t bits = 0;
        for (int i = 0; i < 2 * n; ++i) {
            bits |= std::bit_cast<uint32_t>(p[i]);
            work[i] = p[i];
        }
        // The negated comparison also catches NaN, for which every comparison is false. Bad
        // samples become silence here, before they can enter a filter's memory.
        if (mayExceed(bits, kLargestSample))
            for (int i = 0; i < 2 * n; ++i)
                if (!(std::abs(work[i]) <= kLargestSample))
                    work[i] = 0.0;
        auto each = [&](auto &&stage) {
            for (int i = 0; i < n; ++i)
                stage(i, work[2 * i], work[2 * i + 1]);
        };
        // Works on a local copy and stores it back after the chunk. A memory that is no longer
        // finite is cleared, since it would otherwise spoil every later sample.
        auto filter = [&](Biquad &member) {
            Biquad q = member;
            each([&](int, double &l, double &r) { q.runStereo(l, r); });
            if (!std::isfinite(q.stateSum()))
                q.clearState();
            member = q;
        };

        if (trim != 1.0 || f.mono != 0)
            each([&](int, double &l, double &r) {
                l *= trim;
                r *= trim;
                if (f.mono != 0)
                    l = r = (l + r) * 0.5;
            });

        if (on) {
            if (f.highPass)
                filter(m_highPass);
            if (denoiseOn)
                each([&](int, double &l, double &r) {
                    const double m = std::max(std::abs(l), std::abs(r));
                    m_noiseEnv = m + (m_noiseEnv - m) * (m > m_noiseEnv ? k.envAttack : k.envRelease);
                    // The floor follows the envelope down within about 10 ms but creeps up by only
                    // some 4 dB a second, so speech hardly lifts it.
                    if (m_noiseEnv < m_noiseFloor)
                        m_noiseFloor = m_noiseEnv + (m_noiseFloor - m_noiseEnv) * k.floorFall;
                    else
                        m_noiseFloor *= 1.00001;
                    // The lower bound also keeps the division by th away from zero.
                    m_noiseFloor = std::clamp(m_noiseFloor, 1e-5, 0.1);
                    const double th = m_noiseFloor * 3.16;
                    const double ratio = std::min(1.0, m_noiseEnv / th);
                    // Full gain from 10 dB above the floor, less below it. At half of th with
                    // denoise at 0.6 the target is 1 - 0.6 * (1 - 0.25) = 0.55.
                    const double target = std::max(0.05, 1.0 - denoise * (1.0 - ratio * ratio));
                    m_noiseGain = target
                                  + (m_noiseGain - target) * (target > m_noiseGain ? k.expOpen : k.envRelease);
                    l *= m_noiseGain;
                    r *= m_noiseGain;
                });
            if (gateOn) {
                double peak = m_gatePeak, gain = m_gateGain;
                int hold = m_gateHold;
                each([&](int, double &l, double &r) {
                    const double m = std::max(std::abs(l), std::abs(r));
                    peak = std::max(peak * k.peakDecay, m);
                    double target;
                    // Reaching the threshold restarts the hold, so short pauses between words do
                    // not close the gate. The frame that counts hold down to 0 already aims at the
                    // floor.
                    if (peak >= gateT) {
                        hold = gateHold;
                        target = 1.0;
                    } else if (hold > 0) {
                        --hold;
                        target = hold > 0 ? 1.0 : gateFloor;
                    } else {
                        target = gateFloor;
                    }
                    gain = target + (gain - target) * (target > gain ? k.open1ms : gateClose);
                    l *= gain;
                    r *= gain;
                });
                m_gatePeak = peak;
                m_gateGain = gain;
                m_gateHold = hold;
            }
            if (expOn)
                each([&](int, double &l, double &r) {
                    const double m = std::max(std::abs(l), std::abs(r));
                    m_expPeak = m > m_expPeak ? m : m_expPeak * 0.9997;
                    const double level = 20.0 * std::log10(std::max(m_expPeak, 0.000001));
                    double gainDb = 0;
                    // With the expander at -40, a ratio of 3 and a level of -50 dB, the gain is 2
                    // * -10 = -20 dB, never below -60.
                    if (f.expander > level)
                        gainDb = std::max(-60.0, (f.expanderRatio - 1) * (level - f.expander));
                    const double target = dbToLinear(gainDb);
                    m_expGain = target + (m_expGain - target) * (target > m_expGain ? k.expOpen : k.close120ms);
                    l *= m_expGain;
                    r *= m_expGain;
                });
            if (threeBand) {
                if (f.low != 0)
                    filter(m_low);
                if (f.mid != 0)
                    filter(m_mid);
                if (f.high != 0)
                    filter(m_high);
            }
            if (graphicOn)
                for (int b = 0; b < 10; ++b)
                    if (m_graphicOn[b])
                        filter(m_graphic[b]);
            if (deEssOn)
                each([&](int, double &l, double &r) {
                    double hp[2];
                    double *x[2] = {&l, &r};
                    for (int s = 0; s < 2; ++s) {
                        // The slow part and the rest add up to the input, so at a gain of 1 the
                        // two rejoin as the original.
                        m_essLp[s] += k.essSplit * (*x[s] - m_essLp[s]);
                        hp[s] = *x[s] - m_essLp[s];
                    }
                    const double m = std::max(std::abs(hp[0]), std::abs(hp[1]));
                    m_essEnv = m + (m_essEnv - m) * (m > m_essEnv ? k.envAttack : k.envRelease);
                    constexpr double kEssThreshold = 0.0316; // -30 dB of sibilance
                    // An envelope at twice the threshold with deEss at 0.45 gives 0.5 to the power
                    // 0.36, about 0.78.
                    const double target = m_essEnv > kEssThreshold
                                              ? std::pow(kEssThreshold / m_essEnv, deEss * 0.8)
                                              : 1.0;
                    // The constants are swapped on purpose against the envelope: the gain drops in
                    // about 1 ms and recovers over 50 ms.
                    m_essGain = target + (m_essGain - target) * (target > m_essGain ? k.envRelease : k.envAttack);
                    for (int s = 0; s < 2; ++s)
                        *x[s] = m_essLp[s] + hp[s] * m_essGain;
                });
            if (levelOn)
                each([&](int, double &l, double &r) {
                    const double m = (l * l + r * r) / 2;
                    m_levelPower = m + (m_levelPower - m) * k.levelPower;
                    const double pdb = 10.0 * std::log10(m_levelPower + 1e-12);
                    // Below -50 dB the gain stands still, so pauses are not pumped up.
                    if (pdb > -50.0) {
                        // Aims at -20 dB, at most 12 dB away. At full strength a level of -30 dB
                        // wants +10 dB, reached after about 1.7 seconds at kLevelRise.
                        const double want = levelStrength * std::clamp(-20.0 - pdb, -12.0, 12.0) - m_levelGainDb;
                        m_levelGainDb += std::clamp(want, -levelFall, kLevelRise);
                    }
                    const double g = dbToLinear(m_levelGainDb);
                    l *= g;
                    r *= g;
                });
            // The compressor listens here and acts after the character chain.
            if (compOn) {
                double env = m_compEnv, gain = m_compGain;
                each([&](int i, double &l, double &r) {
                    const double m = std::max(std::abs(l), std::abs(r));
                    env = m + (env - m) * (m > env ? k.compAttack : k.compRelease);
                    // i restarts with each chunk, so a chunk's first frame works out a gain of its
                    // own and the frames between reuse the last one.
                    if (i % kCompControlFrames == 0) {
                        if (env <= compThreshold) {
                            gain = 1.0;
                        } else {
                            const double level = 20.0 * std::log10(env + 1e-9);
                            // With comp at -20, a ratio of 4 and a level of -8 dB, the 12 dB above
                            // the threshold shrink to 3: a gain of -9 dB.
                            gain = dbToLinear(-(level - f.comp) * (1.0 - 1.0 / compRatio));
                        }
                    }
                    m_compGains[i] = gain;
                });
                m_compEnv = env;
                m_compGain = gain;
            } else {
                m_compGain = 1.0;
                // Neutral gains let the makeup loop below multiply without asking whether the
                // compressor ran.
                std::fill(m_compGains, m_compGains + n, 1.0);
            }
            if (character)
                each([&](int, double &l, double &r) { runCharacter(l, r); });
            if (compOn || makeup != 1.0)
                each([&](int i, double &l, double &r) {
                    const double out = m_compGains[i] * makeup;
                    l *= out;
                    r *= out;
                });
        }

        if (panLeft != 1.0 || panRight != 1.0)
            each([&](int, double &l, double &r) {
                l *= panLeft;
                r *= panRight;
            });

        if (limiterOn) {
            double g = m_limGain;
            each([&](int, double &l, double &r) {
                const double m = std::max(std::abs(l), std::abs(r));
                // The gain drifts back to 1 over about 50 ms but drops at once when a peak would
                // pass the ceiling: a peak at twice the ceiling sets 0.5, and 2400 frames later it
                // is near 0.82. Both sides share it, so the stereo image stays put.
                g = 1.0 + (g - 1.0) * k.limRelease;
                if (m * g > kLimiterCeiling)
                    g = kLimiterCeiling / m;
                l = std::clamp(l * g, -double(kLimiterCeiling), double(kLimiterCeiling));
                r = std::clamp(r * g, -double(kLimiterCeiling), double(kLimiterCeiling));
            });
            m_limGain = g;
        }

        if (syncOn)
            each([&](int, double &l, double &r) {
                const size_t w = size_t(m_syncPos) * 2;
                const size_t from = size_t((m_syncPos - syncBack + kSyncRingFrames) % kSyncRingFrames) * 2;
                // Written before it is read; syncBack is above 0, so the read meets an older
                // frame. Coming after the limiter, the delay holds finished sound.
                m_syncRing[w] = float(l);
                m_syncRing[w + 1] = float(r);
                l = m_syncRing[from];
                r = m_syncRing[from + 1];
                m_syncPos = (m_syncPos + 1) % kSyncRingFrames;
            });

        // A sample that came out infinite or not a number drops the chunk and
        // starts the state afresh, so damage costs this chunk and nothing
        // after it.
        bits = 0;
        // The check follows the narrowing, because a large double can be finite and still overflow
        // a float.
        for (int i = 0; i < 2 * n; ++i) {
            p[i] = float(work[i]);
            bits |= std::bit_cast<uint32_t>(p[i]);
        }
        constexpr float kFloatMax = std::numeric_limits<float>::max();
        if ((mayExceed(bits, kFloatMax) && std::any_of(p, p + 2 * n, [](float v) { return !std::isfinite(v); }))
            || !stateFinite()) {
            // f still refers to m_fx, and clearState puts the same settings back, so the values
            // worked out above stay right for the remaining chunks.
            clearState();
            std::fill(p, p + 2 * n, 0.f);
        }
        if (m_listen)
            for (int i = 0; i < 2 * n; ++i)
                blockPeak = std::max(blockPeak, double(std::abs(p[i])));
    }

    if (!m_listen)
        return;
    // Measured on the finished output. One block at -40 dBFS or louder keeps the hold up for 300
    // ms: with blocks of 480 frames it runs out after 30 quiet ones.
    if (blockPeak >= kSpeechLevel)
        m_speechHold = kSpeechHoldFrames;
    else
        m_speechHold = std::max(0, m_speechHold - frames);
}
