#pragma once

#include "common/voiceprocessor.h"

#include <QJsonObject>
#include <QList>

namespace editor {

// Sound processing of a clip, a track, a bus or a master: the shared
// channel-strip record, whose every number is a whole value so it stores and
// compares exactly. Input gain, pan, mono and lip-sync delay act even while off.
using AudioFxSettings = ::ChannelStripSettings;

// One row of the parameter table: the JSON key, English title and group, the
// range (both ends included), the default and the unit suffix shown after the
// value. Switches are rows with range 0..1; `set` does not clamp.
struct SoundFxParameter
{
    const char *key;
    const char *title;
    const char *group;
    int min;
    int max;
    int defaultValue;
    const char *unit;
    int (*get)(const AudioFxSettings &);
    void (*set)(AudioFxSettings &, int);
};

// The 42 parameters in the order panels and the JSON form go through them;
// the same list object on every call.
const QList<SoundFxParameter> &soundFxParameters();
inline const QList<SoundFxParameter> &soundFxTable()
{
    return soundFxParameters();
}

// Defaults for an empty object; otherwise a boolean "on" and every table key
// as a whole number, clamped to its row. Never fails.
AudioFxSettings readAudioFxSettings(const QJsonObject &o);
// Empty while neutral; otherwise "on" and every parameter that differs from
// its default, always as a number.
QJsonObject writeAudioFxSettings(const AudioFxSettings &s);
// The form a clip, track or bus stores: empty only while every value is at its
// default, so settings kept with the switch off stay in the project.
QJsonObject writeKeptAudioFxSettings(const AudioFxSettings &s);

using ::soundFxOn;

} // namespace editor
