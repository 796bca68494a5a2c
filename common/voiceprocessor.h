#pragma once

#include "common/channelstrip.h"

#include <array>
#include <cstdint>
#include <vector>

// The processor reads the one channel-strip record of both programs.
using VoiceSettings = ChannelStripSettings;

// A default record with the effects switched on: the starting point of
// every ready-made sound.
VoiceSettings soundFxOn();

// The two programs differ in a few constants of the gate and the automatic
// level, and only the editor runs the expander.
enum class VoiceBuild { Studio, Editor };

// The graphic equaliser's gain in dB at a frequency: the sum of the ten
// peaking bands at 48 kHz (31 Hz .. 16 kHz, Q 1.41).
double eqResponse(const int gains[10], double frequencyHz);

inline constexpr double kVoiceSampleRate = 48000.0;
inline constexpr float kLimiterCeiling = 0.8913f;
inline constexpr int kSyncRingFrames = 48064;
inline constexpr int kGraphicBandHz[10] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
// No real signal comes near +120 dBFS: a sample beyond it is damage, and
// bounding what enters keeps every stage and delay line finite.
inline constexpr float kLargestSample = 1.0e6f;

// One second-order section in direct form I, run in double precision.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};

    void setPeaking(double f, double q, double gainDb);
    void setLowShelf(double f, double gainDb);
    void setHighShelf(double f, double gainDb);
    void setHighPass(double f, double q);
    void setLowPass(double f, double q);
    // Keeps the running state: coefficients change without a click.
    void setCoefficients(double nb0, double nb1, double nb2, double a0, double na1, double na2);
    double magnitudeDb(double f) const;
    // Sum of the running state: not finite once any of it is not.
    double stateSum() const { return x1[0] + x1[1] + x2[0] + x2[1] + y1[0] + y1[1] + y2[0] + y2[1]; }
    void clearState() { *this = {b0, b1, b2, a1, a2}; }

    inline double run(int side, double x)
    {
        const double y = b0 * x + b1 * x1[side] + b2 * x2[side] - a1 * y1[side] - a2 * y2[side];
        x2[side] = x1[side];
        x1[side] = x;
        y2[side] = y1[side];
        y1[side] = y;
        return y;
    }
    // Both sides at once: the two lanes are independent, so they overlap.
    inline void runStereo(double &l, double &r)
    {
        const double in[2] = {l, r};
        double out[2];
        for (int s = 0; s < 2; ++s) {
            out[s] = b0 * in[s] + b1 * x1[s] + b2 * x2[s] - a1 * y1[s] - a2 * y2[s];
            x2[s] = x1[s];
            x1[s] = in[s];
            y2[s] = y1[s];
            y1[s] = out[s];
        }
        l = out[0];
        r = out[1];
    }
};

// The sound processor of one processed signal (a mixer channel, the master,
// a clip, a track or a bus). setup() may allocate; process() never does.
class VoiceProcessor
{
public:
    VoiceProcessor() = default;

    // Copies the settings and computes the filters; delay lines that the
    // settings need are made only while still empty. Running followers,
    // gains and delay lines are kept.
    void setup(const VoiceSettings &settings, VoiceBuild build = VoiceBuild::Editor);

    // In place, interleaved stereo float at 48 kHz.
    void process(float *samples, int frames);

    const VoiceSettings &settings() const { return m_fx; }
    VoiceBuild build() const { return m_build; }

    // Whether the voice heard in the last few hundred milliseconds was above
    // the speech threshold (used by the studio's AI audio).
    bool hearsSpeech() const { return m_speechHold > 0; }
    void setSpeechDetection(bool on) { m_listen = on; }

    // Back to the state of a fresh processor, settings kept.
    void resetState();

private:
    void runCharacter(double &l, double &r);
    // Whether filters and followers hold only numbers (checked once a chunk).
    bool stateFinite() const;
    // Fresh running state without giving up the delay lines: safe while
    // processing.
    void clearState();

    VoiceSettings m_fx;
    VoiceBuild m_build = VoiceBuild::Editor;

    // Filters.
    Biquad m_highPass;
    Biquad m_low, m_mid, m_high;
    Biquad m_graphic[10];
    bool m_graphicOn[10] = {};
    Biquad m_bandLow[2], m_bandHigh[2];
    double m_deEssCoeff = 0;

    // Followers and gains.
    double m_noiseEnv = 0, m_noiseFloor = 0.001, m_noiseGain = 1;
    double m_gatePeak = 0, m_gateGain = 1;
    int m_gateHold = 0;
    double m_expPeak = 0, m_expGain = 1;
    double m_essLp[2] = {0, 0}, m_essEnv = 0, m_essGain = 1;
    double m_levelPower = 0, m_levelGainDb = 0;
    double m_compEnv = 0, m_compGain = 1;
    double m_limGain = 1;
    static constexpr int kChunkFrames = 256;
    double m_compGains[kChunkFrames] = {};
    double m_speechEnv = 0;
    int m_speechHold = 0;
    bool m_listen = false;

    // Character chain.
    double m_crushHeld[2] = {0, 0};
    int m_crushCount = 0;
    double m_modPhase = 0;
    std::vector<float> m_modRing;  // stereo
    int m_modPos = 0;
    std::vector<float> m_echoRing; // stereo
    int m_echoPos = 0;
    struct Comb { std::vector<float> buf; int pos = 0; double store = 0; };
    struct AllPass { std::vector<float> buf; int pos = 0; };
    Comb m_combs[2][4];
    AllPass m_allPasses[2][2];

    // Lip-sync delay.
    std::vector<float> m_syncRing; // stereo, kSyncRingFrames frames
    int m_syncPos = 0;
};
