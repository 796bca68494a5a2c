/*
 * Builds two fixed tables, complete sound-effect settings and ten-band equaliser curves, on first
 * use and hands them out by reference. Small builders start from the switched-on defaults and fill
 * in one family of stages; a row that needs more changes its own copy before it is added. The
 * numbers are the raw units VoiceProcessor reads, so a change to what a stage there takes as "off"
 * also changes these presets.
 */
#include "common/voicepresets.h"

namespace {

// Levels are in dB. A gate of -80 or a comp of 0 keeps that stage from running in
// VoiceProcessor::process, so the ratio of 3 in the "Limiter" row has no effect.
VoiceSettings voice(bool hp, int gate, int low, int mid, int high, int comp, int ratio, int makeup)
{
    VoiceSettings s = soundFxOn();
    s.highPass = hp;
    s.gate = gate;
    s.low = low;
    s.mid = mid;
    s.high = high;
    s.comp = comp;
    s.ratio = ratio;
    s.makeup = makeup;
    s.limiter = true;
    return s;
}

// The edges are in Hz. The band filters run before the drive, so overtones the drive adds can lie
// above hi.
VoiceSettings band(int lo, int hi, int drive, int makeup)
{
    VoiceSettings s = soundFxOn();
    s.bandLow = lo;
    s.bandHigh = hi;
    s.drive = drive;
    s.makeup = makeup;
    s.limiter = true;
    return s;
}

// Both values run from 0 to 100. A size of 25 gives the reverb a feedback of 0.77, and 95 gives
// 0.966.
VoiceSettings room(int size, int mix)
{
    VoiceSettings s = soundFxOn();
    s.roomSize = size;
    s.roomMix = mix;
    return s;
}

// Kinds are 1 chorus, 2 flanger, 3 tremolo and 4 ring modulation. The rate is in tenths of a
// hertz: 900 is 90 Hz.
VoiceSettings modulation(int kind, int rate, int depth)
{
    VoiceSettings s = soundFxOn();
    s.mod = kind;
    s.modRate = rate;
    s.modDepth = depth;
    return s;
}

QList<SoundEffectPreset> buildSoundEffects()
{
    QList<SoundEffectPreset> list;
    auto add = [&](const char *name, int group, const VoiceSettings &s) {
        list.append({QString::fromLatin1(name), group, s});
    };
    add("Flat", 0, VoiceSettings());
    add("Voice", 1, voice(true, -50, -2, 2, 3, -20, 3, 4));
    add("Radio Host", 1, voice(true, -48, 4, 1, 5, -26, 5, 9));
    add("News Anchor", 1, voice(true, -50, -1, 3, 2, -22, 4, 6));
    add("Podcast", 1, voice(true, -52, 2, 1, 3, -24, 4, 7));
    add("Commentator", 1, voice(true, -42, -3, 4, 3, -18, 6, 6));
    add("Warm Voice", 1, voice(true, -50, 4, -1, -1, -20, 3, 4));
    add("Clear Voice", 1, voice(true, -50, -4, 3, 5, -20, 3, 4));
    {
        VoiceSettings s = voice(true, -40, 0, 0, 0, 0, 3, 0);
        s.denoise = 60;
        add("Noise Cleanup", 1, s);
    }
    {
        VoiceSettings s = voice(true, -55, -1, 2, 2, -22, 3, 5);
        s.denoise = 40;
        s.deEss = 45;
        add("Clean Voice", 1, s);
    }
    add("Music", 2, voice(false, -80, 2, 0, 2, -14, 2, 2));
    add("Broadcast", 2, voice(true, -80, 0, 0, 0, -18, 4, 6));
    add("Limiter", 2, voice(false, -80, 0, 0, 0, 0, 3, 0));
    add("Loudness Max", 2, voice(true, -80, 1, 0, 1, -24, 6, 10));
    add("Bass Boost", 2, voice(false, -80, 8, 0, 0, -16, 2, 0));
    add("AM Radio", 3, band(500, 4000, 25, 4));
    {
        VoiceSettings s = band(400, 2800, 40, 4);
        s.bits = 10;
        add("Old Radio", 3, s);
    }
    add("Telephone", 3, band(300, 3400, 10, 4));
    {
        VoiceSettings s = band(500, 2500, 55, 3);
        s.gate = -40;
        add("Walkie-Talkie", 3, s);
    }
    add("Megaphone", 3, band(500, 3500, 70, 2));
    {
        VoiceSettings s = band(200, 6000, 15, 3);
        s.delay = 180;
        s.feedback = 25;
        s.delayMix = 30;
        s.roomSize = 85;
        s.roomMix = 35;
        add("Stadium PA", 3, s);
    }
    add("Small Room", 4, room(25, 20));
    add("Studio Plate", 4, room(50, 28));
    add("Concert Hall", 4, room(75, 35));
    add("Cathedral", 4, room(95, 45));
    {
        VoiceSettings s = soundFxOn();
        // The delay is in milliseconds. One click repeats at 0.35 after 320 ms, then at 0.35 * 0.4
        // = 0.14 after 640 ms.
        s.delay = 320;
        s.feedback = 40;
        s.delayMix = 35;
        add("Echo", 4, s);
    }
    {
        VoiceSettings s = soundFxOn();
        s.delay = 90;
        s.delayMix = 40;
        add("Slapback", 4, s);
    }
    add("Chorus", 5, modulation(1, 8, 60));
    add("Flanger", 5, modulation(2, 3, 70));
    add("Tremolo", 5, modulation(3, 50, 70));
    add("Robot", 5, modulation(4, 900, 100));
    {
        VoiceSettings s = band(200, 5000, 20, 2);
        // Six bits leave 32 steps on either side of zero, and a hold of 5 takes a new value every
        // fifth frame.
        s.bits = 6;
        s.hold = 5;
        add("Lo-Fi", 5, s);
    }
    return list;
}

QList<EqPreset> buildEqPresets()
{
    struct R { const char *name; int g[10]; };
    static const R rows[] = {
        {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Vocal Presence", {-6, -4, -2, 0, 1, 2, 4, 4, 2, 0}},
        {"Bass Boost", {6, 8, 6, 3, 0, 0, 0, 0, 0, 0}},
        {"Treble Boost", {0, 0, 0, 0, 0, 0, 2, 4, 6, 8}},
        {"Loudness", {6, 4, 2, 0, -2, -2, 0, 2, 4, 6}},
        {"Warm", {3, 4, 3, 1, 0, -1, -2, -3, -4, -4}},
        {"Bright Studio", {-2, -1, 0, 0, 0, 1, 2, 3, 4, 5}},
    };
    QList<EqPreset> list;
    for (const R &r : rows) {
        EqPreset p;
        p.name = QString::fromLatin1(r.name);
        // Both arrays hold ten gains in the same band order; std::copy does not check the lengths.
        std::copy(std::begin(r.g), std::end(r.g), p.gains);
        list.append(p);
    }
    return list;
}

} // namespace

const QList<SoundEffectPreset> &soundEffectPresets()
{
    static const QList<SoundEffectPreset> list = buildSoundEffects();
    return list;
}

const QList<EqPreset> &eqPresets()
{
    static const QList<EqPreset> list = buildEqPresets();
    return list;
}
