/*
 * Tests a strip's graphic bands, names the buses and keeps the voice presets, copied from the
 * shared sound effects.
 */
#include "studio/audio/audiofxsettings.h"

#include "common/voicepresets.h"

#include <algorithm>

bool eqActive(const AudioFxSettings &fx)
{
    if (!fx.on)
        return false;
    const auto bands = fx.graphic();
    return std::any_of(bands.begin(), bands.end(), [](int32_t g) { return g != 0; });
}

const QList<VoicePreset> &voicePresets()
{
    // Filled on the first call only, so the returned reference and its elements stay valid until
    // exit.
    static const QList<VoicePreset> list = [] {
        QList<VoicePreset> out;
        for (const SoundEffectPreset &p : soundEffectPresets())
            out.append({p.name, p.group, p.settings});
        return out;
    }();
    return list;
}

QString busId(int n)
{
    return QStringLiteral("bus:%1").arg(n + 1);
}
