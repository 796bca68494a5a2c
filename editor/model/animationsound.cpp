#include "editor/model/animationsound.h"

#include "editor/model/animationjson.h"

#include <QJsonValue>

#include <algorithm>

namespace editor {

const QList<SoundFxParameter>& soundFxParameters()
{
    static const QList<SoundFxParameter> table = {
        {"highPass", "Low cut (80 Hz)", "Clean-up", 0, 1, 0, "",
         [](const AudioFxSettings& s) { return int(s.highPass); },
         [](AudioFxSettings& s, int v) { s.highPass = v != 0; }},
        {"gate", "Noise gate", "Clean-up", -80, 0, -80, "dB",
         [](const AudioFxSettings& s) { return int(s.gate); },
         [](AudioFxSettings& s, int v) { s.gate = v; }},
        {"expander", "Expander threshold", "Clean-up", -80, 0, -80, "dB",
         [](const AudioFxSettings& s) { return int(s.expander); },
         [](AudioFxSettings& s, int v) { s.expander = v; }},
        {"expanderRatio", "Expander ratio", "Clean-up", 1, 8, 2, ":1",
         [](const AudioFxSettings& s) { return int(s.expanderRatio); },
         [](AudioFxSettings& s, int v) { s.expanderRatio = v; }},
        {"low", "Bass", "Equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.low); },
         [](AudioFxSettings& s, int v) { s.low = v; }},
        {"mid", "Middle", "Equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.mid); },
         [](AudioFxSettings& s, int v) { s.mid = v; }},
        {"high", "Treble", "Equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.high); },
         [](AudioFxSettings& s, int v) { s.high = v; }},
        {"comp", "Compressor threshold", "Dynamics", -40, 0, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.comp); },
         [](AudioFxSettings& s, int v) { s.comp = v; }},
        {"ratio", "Ratio", "Dynamics", 1, 20, 3, ":1",
         [](const AudioFxSettings& s) { return int(s.ratio); },
         [](AudioFxSettings& s, int v) { s.ratio = v; }},
        {"makeup", "Make-up gain", "Dynamics", 0, 24, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.makeup); },
         [](AudioFxSettings& s, int v) { s.makeup = v; }},
        {"limiter", "Limiter (-1 dB)", "Dynamics", 0, 1, 0, "",
         [](const AudioFxSettings& s) { return int(s.limiter); },
         [](AudioFxSettings& s, int v) { s.limiter = v != 0; }},
        {"trim", "Input gain", "Level", -24, 24, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.trim); },
         [](AudioFxSettings& s, int v) { s.trim = v; }},
        {"pan", "Pan", "Level", -100, 100, 0, "",
         [](const AudioFxSettings& s) { return int(s.pan); },
         [](AudioFxSettings& s, int v) { s.pan = v; }},
        {"g31", "31 Hz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g31); },
         [](AudioFxSettings& s, int v) { s.g31 = v; }},
        {"g63", "63 Hz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g63); },
         [](AudioFxSettings& s, int v) { s.g63 = v; }},
        {"g125", "125 Hz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g125); },
         [](AudioFxSettings& s, int v) { s.g125 = v; }},
        {"g250", "250 Hz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g250); },
         [](AudioFxSettings& s, int v) { s.g250 = v; }},
        {"g500", "500 Hz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g500); },
         [](AudioFxSettings& s, int v) { s.g500 = v; }},
        {"g1k", "1 kHz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g1k); },
         [](AudioFxSettings& s, int v) { s.g1k = v; }},
        {"g2k", "2 kHz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g2k); },
         [](AudioFxSettings& s, int v) { s.g2k = v; }},
        {"g4k", "4 kHz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g4k); },
         [](AudioFxSettings& s, int v) { s.g4k = v; }},
        {"g8k", "8 kHz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g8k); },
         [](AudioFxSettings& s, int v) { s.g8k = v; }},
        {"g16k", "16 kHz", "Graphic equalizer", -12, 12, 0, "dB",
         [](const AudioFxSettings& s) { return int(s.g16k); },
         [](AudioFxSettings& s, int v) { s.g16k = v; }},
        {"bandLow", "Low limit", "Character", 0, 4000, 0, "Hz",
         [](const AudioFxSettings& s) { return int(s.bandLow); },
         [](AudioFxSettings& s, int v) { s.bandLow = v; }},
        {"bandHigh", "High limit", "Character", 0, 20000, 0, "Hz",
         [](const AudioFxSettings& s) { return int(s.bandHigh); },
         [](AudioFxSettings& s, int v) { s.bandHigh = v; }},
        {"drive", "Drive", "Character", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.drive); },
         [](AudioFxSettings& s, int v) { s.drive = v; }},
        {"bits", "Bit depth", "Character", 0, 16, 0, "",
         [](const AudioFxSettings& s) { return int(s.bits); },
         [](AudioFxSettings& s, int v) { s.bits = v; }},
        {"hold", "Sample hold", "Character", 1, 32, 1, "",
         [](const AudioFxSettings& s) { return int(s.hold); },
         [](AudioFxSettings& s, int v) { s.hold = v; }},
        {"mod", "Modulation", "Character", 0, 4, 0, "",
         [](const AudioFxSettings& s) { return int(s.mod); },
         [](AudioFxSettings& s, int v) { s.mod = v; }},
        {"modRate", "Rate", "Character", 1, 20000, 10, "0.1 Hz",
         [](const AudioFxSettings& s) { return int(s.modRate); },
         [](AudioFxSettings& s, int v) { s.modRate = v; }},
        {"modDepth", "Depth", "Character", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.modDepth); },
         [](AudioFxSettings& s, int v) { s.modDepth = v; }},
        {"delay", "Echo time", "Character", 0, 2000, 0, "ms",
         [](const AudioFxSettings& s) { return int(s.delay); },
         [](AudioFxSettings& s, int v) { s.delay = v; }},
        {"feedback", "Repeats", "Character", 0, 90, 0, "%",
         [](const AudioFxSettings& s) { return int(s.feedback); },
         [](AudioFxSettings& s, int v) { s.feedback = v; }},
        {"delayMix", "Echo level", "Character", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.delayMix); },
         [](AudioFxSettings& s, int v) { s.delayMix = v; }},
        {"roomSize", "Room size", "Character", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.roomSize); },
         [](AudioFxSettings& s, int v) { s.roomSize = v; }},
        {"roomMix", "Reverb level", "Character", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.roomMix); },
         [](AudioFxSettings& s, int v) { s.roomMix = v; }},
        {"amount", "Character amount", "Character", 0, 100, 100, "%",
         [](const AudioFxSettings& s) { return int(s.amount); },
         [](AudioFxSettings& s, int v) { s.amount = v; }},
        {"denoise", "Noise reduction", "Clean-up", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.denoise); },
         [](AudioFxSettings& s, int v) { s.denoise = v; }},
        {"deEss", "De-esser", "Clean-up", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.deEss); },
         [](AudioFxSettings& s, int v) { s.deEss = v; }},
        {"syncDelay", "Lip-sync delay", "Level", 0, 1000, 0, "ms",
         [](const AudioFxSettings& s) { return int(s.syncDelay); },
         [](AudioFxSettings& s, int v) { s.syncDelay = v; }},
        {"mono", "Mono (both sides from one)", "Level", 0, 1, 0, "",
         [](const AudioFxSettings& s) { return int(s.mono); },
         [](AudioFxSettings& s, int v) { s.mono = v; }},
        {"autoLevel", "Automatic level", "Dynamics", 0, 100, 0, "%",
         [](const AudioFxSettings& s) { return int(s.autoLevel); },
         [](AudioFxSettings& s, int v) { s.autoLevel = v; }},
    };
    return table;
}

namespace {

// Switches may also be stored as booleans.
int wholeNumber(const QJsonValue& v, int fallback)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return json::integer(v, fallback);
}

} // namespace

AudioFxSettings readAudioFxSettings(const QJsonObject& o)
{
    AudioFxSettings s;
    if (o.isEmpty())
        return s;
    const QJsonValue on = o.value(QLatin1String("on"));
    s.on = on.isBool() ? on.toBool() : false;
    for (const SoundFxParameter& p : soundFxParameters()) {
        const int v = wholeNumber(o.value(QLatin1String(p.key)), p.defaultValue);
        p.set(s, std::clamp(v, p.minimum, p.maximum));
    }
    return s;
}

QJsonObject writeAudioFxSettings(const AudioFxSettings& s)
{
    QJsonObject o;
    if (s.isNeutral())
        return o;
    o.insert(QLatin1String("on"), s.on);
    for (const SoundFxParameter& p : soundFxParameters()) {
        const int v = p.get(s);
        if (v != p.defaultValue)
            o.insert(QLatin1String(p.key), v);
    }
    return o;
}

QJsonObject writeKeptAudioFxSettings(const AudioFxSettings& s)
{
    if (s == AudioFxSettings())
        return {};
    // The table writer leaves out settings that are switched off; write them
    // as if on, then store the switch as it is.
    AudioFxSettings on = s;
    on.on = true;
    QJsonObject o = writeAudioFxSettings(on);
    o.insert(QLatin1String("on"), s.on);
    return o;
}

} // namespace editor
