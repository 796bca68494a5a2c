#pragma once

#include "common/voiceprocessor.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The studio's record of one mixer channel strip is the shared one; the
// setting "audio/fx" keeps it in the studio's JSON form.
using AudioFxSettings = ChannelStripSettings;

inline AudioFxSettings audioFxFromJson(const QJsonObject &object)
{
    return readChannelStrip(object, ChannelStripForm::Studio);
}
inline QJsonObject audioFxToJson(const AudioFxSettings &fx)
{
    return writeChannelStrip(fx, ChannelStripForm::Studio);
}

// Kept for callers written when the two programs had separate records: the
// processor takes the record itself (the studio's build runs no expander).
inline const VoiceSettings &voiceSettingsOf(const AudioFxSettings &fx) { return fx; }
inline const AudioFxSettings &audioFxOf(const VoiceSettings &settings) { return settings; }

// True when processing is on and at least one graphic band is not 0.
bool eqActive(const AudioFxSettings &fx);

struct VoicePreset
{
    QString name;
    int group = 0;
    AudioFxSettings settings;
};

// The studio's voice presets: the shared ready-made sounds, built once.
const QList<VoicePreset> &voicePresets();

// "bus:1" for Bus A (index 0), "bus:2" for Bus B.
QString busId(int n);
