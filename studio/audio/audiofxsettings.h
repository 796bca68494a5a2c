#pragma once

#include "common/voiceprocessor.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>

// The studio's processing record of one mixer channel strip, kept as JSON in
// the setting "audio/fx". Field order and JSON keys are fixed.
struct AudioFxSettings
{
    bool enabled = false;
    bool highPass = false;
    int32_t gate = -80;
    int32_t low = 0;
    int32_t mid = 0;
    int32_t high = 0;
    int32_t comp = 0;
    int32_t ratio = 3;
    int32_t makeup = 0;
    bool limiter = false;
    int32_t trim = 0;
    int32_t pan = 0;
    int32_t graphic[10] = {};
    int32_t bandLow = 0;
    int32_t bandHigh = 0;
    int32_t drive = 0;
    int32_t crushBits = 0;
    int32_t crushHold = 1;
    int32_t modKind = 0;
    int32_t modRate = 10;
    int32_t modDepth = 0;
    int32_t delayMs = 0;
    int32_t delayFeedback = 0;
    int32_t delayMix = 0;
    int32_t reverbSize = 0;
    int32_t reverbMix = 0;
    int32_t amount = 100;
    int32_t denoise = 0;
    int32_t deEss = 0;
    int32_t syncDelay = 0;
    int32_t mono = 0;
    int32_t autoLevel = 0;
    int32_t duck = 0;
    int32_t voice = 0;

    bool operator==(const AudioFxSettings &) const = default;
};

AudioFxSettings audioFxFromJson(const QJsonObject &object);
QJsonObject audioFxToJson(const AudioFxSettings &fx);

// The processor's record for a studio strip (expander off), and back.
VoiceSettings voiceSettingsOf(const AudioFxSettings &fx);
AudioFxSettings audioFxOf(const VoiceSettings &settings);

// True when processing is on and at least one graphic band is not 0.
bool eqActive(const AudioFxSettings &fx);

struct VoicePreset
{
    QString name;
    int group = 0;
    AudioFxSettings settings;
};

// The studio's voice presets: the shared ready-made sounds in the studio's
// record, built once.
const QList<VoicePreset> &voicePresets();

// "bus:1" for Bus A (index 0), "bus:2" for Bus B.
QString busId(int n);
