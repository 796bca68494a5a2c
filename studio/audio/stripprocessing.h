#pragma once

#include "studio/audio/audiofxsettings.h"

#include <QList>
#include <QString>

// How the console's processing knobs read and write a channel's settings.
enum class KnobColor { Text, Amber, Green };

struct StripKnob
{
    const char *key;   // knob key, also the console's setKnob name
    const char *label; // text above the dial (not translated)
    int minimum;
    int maximum;
    int home;
    int step;        // wheel step
    bool switchesOn; // moving it switches processing on
    KnobColor color;
    int32_t AudioFxSettings::*field;
};

// The fifteen knobs, in the order the table lists them.
const QList<StripKnob> &stripKnobs();
const StripKnob *stripKnob(const QString &key);
// The text under a knob's dial for a value.
QString stripKnobText(const QString &key, int value);
// "+3" above 0, the plain number otherwise.
QString signedValueText(int value);

// Index in voicePresets() of the last preset the settings match, -1 for none.
// The channel's own trim, pan, bands, amount, delay, mono, duck and voice are
// not compared; a preset counts only while it leaves those neutral.
int matchingVoicePreset(const AudioFxSettings &fx);
// A preset's settings with the channel's own trim, pan, bands, delay, mono,
// duck and voice kept.
AudioFxSettings withVoicePreset(const AudioFxSettings &current, const AudioFxSettings &preset);
