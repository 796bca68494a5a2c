#pragma once

#include "common/voiceprocessor.h"

#include <QJsonObject>
#include <QList>

#include <cstdint>

namespace editor {

// Sound processing of a clip, a track, a bus or a master: the shared
// channel-strip record, whose every number is a whole value so it stores and
// compares exactly. Input gain and pan act even while off.
using AudioFxSettings = ::ChannelStripSettings;

// One row of the sound parameter table. Switches are rows with range 0..1.
using SoundFxParameter = ::ChannelStripField;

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
