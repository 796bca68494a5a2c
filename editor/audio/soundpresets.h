#pragma once

#include "editor/model/audiofxsettings.h"

#include <QList>
#include <QString>

namespace editor {

// A ready-made sound: identifier "snd.<group>.<n>", translated group and
// title, and the settings that applying it copies.
struct SoundPreset
{
    QString id;
    QString group;
    QString title;
    AudioFxSettings fx;
};

// All 207 ready-made sounds in their fixed order, built once (thread-safe)
// with the titles of the language installed at that moment.
const QList<SoundPreset> &soundPresetList();
// The sound with exactly this identifier (case-sensitive), or null. The
// pointer stays valid for the life of the program.
const SoundPreset *findSoundPreset(const QString &id);

} // namespace editor
