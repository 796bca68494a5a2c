#pragma once

#include <QJsonObject>
#include <QList>

#include <cstdint>

namespace editor {

// Sound processing of a clip, a track, a bus or a master. Every number is a
// whole value so the record stores and compares exactly.
struct AudioFxSettings {
    bool on = false;
    bool highPass = false;
    int32_t gate = -80;
    int32_t expander = -80;
    int32_t expanderRatio = 2;
    int32_t low = 0;
    int32_t mid = 0;
    int32_t high = 0;
    int32_t comp = 0;
    int32_t ratio = 3;
    int32_t makeup = 0;
    bool limiter = false;
    int32_t trim = 0;
    int32_t pan = 0;
    int32_t g31 = 0;
    int32_t g63 = 0;
    int32_t g125 = 0;
    int32_t g250 = 0;
    int32_t g500 = 0;
    int32_t g1k = 0;
    int32_t g2k = 0;
    int32_t g4k = 0;
    int32_t g8k = 0;
    int32_t g16k = 0;
    int32_t bandLow = 0;
    int32_t bandHigh = 0;
    int32_t drive = 0;
    int32_t bits = 0;
    int32_t hold = 1;
    int32_t mod = 0;
    int32_t modRate = 10;
    int32_t modDepth = 0;
    int32_t delay = 0;
    int32_t feedback = 0;
    int32_t delayMix = 0;
    int32_t roomSize = 0;
    int32_t roomMix = 0;
    int32_t amount = 100;
    int32_t denoise = 0;
    int32_t deEss = 0;
    int32_t syncDelay = 0;
    int32_t mono = 0;
    int32_t autoLevel = 0;

    // Nothing to apply or to store: input gain and pan act even while off.
    static bool isNeutral(const AudioFxSettings& s) { return !s.on && s.trim == 0 && s.pan == 0; }
    bool isNeutral() const { return isNeutral(*this); }

    bool operator==(const AudioFxSettings&) const = default;
};

// One row of the sound parameter table. Switches are rows with range 0..1.
struct SoundFxParameter {
    const char* key;
    const char* name;
    const char* group;
    int minimum;
    int maximum;
    int defaultValue;
    const char* unit;
    int (*get)(const AudioFxSettings&);
    void (*set)(AudioFxSettings&, int);
};

// The 42 parameters of AudioFxSettings other than its `on` switch, in member order.
const QList<SoundFxParameter>& soundFxParameters();
inline const QList<SoundFxParameter>& soundFxTable() { return soundFxParameters(); }

// Defaults for an empty object; otherwise "on" and every table key as a whole
// number, clamped to its row. Never fails.
AudioFxSettings readAudioFxSettings(const QJsonObject& o);
// Empty while neutral; otherwise "on" and every parameter that differs from its default.
QJsonObject writeAudioFxSettings(const AudioFxSettings& s);
// The form a clip, track or bus stores: empty only while every value is at its
// default, so settings that are switched off are kept as well.
QJsonObject writeKeptAudioFxSettings(const AudioFxSettings& s);

} // namespace editor
