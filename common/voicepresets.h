#pragma once

#include "common/voiceprocessor.h"

#include <QList>
#include <QString>

// A ready-made sound: English name (shown translated), the group it belongs
// to (rows of one group are adjacent) and its complete settings.
struct SoundEffectPreset
{
    QString name;
    int group = 0;
    VoiceSettings settings;
};

// The 32 ready-made sounds shared by both programs, built once (thread-safe)
// and never changed; the same list object on every call.
const QList<SoundEffectPreset> &soundEffectPresets();

struct EqPreset
{
    QString name;
    int gains[10] = {};
};

// The 7 graphic-equaliser presets (31 Hz first), built once.
const QList<EqPreset> &eqPresets();
