/*
 * Turns sound settings into JSON and back by walking one table that ties each key to its range,
 * default and accessors. Reading a non-empty object sets every row, from the object or from the
 * row's default, and clamps before storing. Writing leaves out values equal to the default, so the
 * reader restores them from the same table. The two writers differ in when they give an empty
 * object: one asks the settings whether they are neutral, the other looks at the switch and the
 * values themselves.
 */
#include "editor/model/audiofxsettings.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace editor {

namespace {

using S = AudioFxSettings;

// The member is a template argument, so each row gets its own getter and setter instantiation and
// the table can hold plain function pointers without captured state.
template <auto Member>
SoundFxParameter row(const char *key, const char *title, const char *group, int min, int max, int defaultValue,
                     const char *unit)
{
    return {key, title, group, min, max, defaultValue, unit, &channelStripGet<Member>, &channelStripSet<Member>};
}

// Keys and defaults are part of the stored form: a renamed key is no longer found in existing
// documents, and a changed default alters what a missing key reads as. Once the record has a
// member, one row here is enough for it to be read and written. QT_TRANSLATE_NOOP yields the
// English text itself, so translating is left to the code that shows it.
QList<SoundFxParameter> buildTable()
{
    // QT_TRANSLATE_NOOP marks the titles for the effect controls' context.
#define T(text) QT_TRANSLATE_NOOP("editor::EffectControls", text)
    return {
        row<&S::denoise>("denoise", T("Noise reduction"), T("Clean-up"), 0, 100, 0, " %"),
        row<&S::deEss>("deEss", T("De-esser"), T("Clean-up"), 0, 100, 0, " %"),
        row<&S::highPass>("highPass", T("Low cut (80 Hz)"), T("Clean-up"), 0, 1, 0, ""),
        row<&S::gate>("gate", T("Noise gate"), T("Clean-up"), -80, 0, -80, " dB"),
        row<&S::expander>("expander", T("Expander threshold"), T("Dynamics"), -80, 0, -80, " dB"),
        row<&S::expanderRatio>("expanderRatio", T("Expander ratio"), T("Dynamics"), 1, 8, 2, ":1"),
        row<&S::low>("low", T("Bass"), T("Equalizer"), -12, 12, 0, " dB"),
        row<&S::mid>("mid", T("Middle"), T("Equalizer"), -12, 12, 0, " dB"),
        row<&S::high>("high", T("Treble"), T("Equalizer"), -12, 12, 0, " dB"),
        row<&S::g31>("g31", T("31 Hz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g63>("g63", T("63 Hz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g125>("g125", T("125 Hz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g250>("g250", T("250 Hz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g500>("g500", T("500 Hz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g1k>("g1k", T("1 kHz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g2k>("g2k", T("2 kHz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g4k>("g4k", T("4 kHz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g8k>("g8k", T("8 kHz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::g16k>("g16k", T("16 kHz"), T("Graphic equalizer"), -12, 12, 0, " dB"),
        row<&S::comp>("comp", T("Compressor threshold"), T("Dynamics"), -40, 0, 0, " dB"),
        row<&S::ratio>("ratio", T("Ratio"), T("Dynamics"), 1, 20, 3, ":1"),
        row<&S::makeup>("makeup", T("Make-up gain"), T("Dynamics"), 0, 24, 0, " dB"),
        row<&S::autoLevel>("autoLevel", T("Automatic level"), T("Dynamics"), 0, 100, 0, " %"),
        row<&S::limiter>("limiter", T("Limiter (-1 dB)"), T("Dynamics"), 0, 1, 0, ""),
        row<&S::bandLow>("bandLow", T("Low limit"), T("Character"), 0, 4000, 0, " Hz"),
        row<&S::bandHigh>("bandHigh", T("High limit"), T("Character"), 0, 20000, 0, " Hz"),
        row<&S::drive>("drive", T("Drive"), T("Character"), 0, 100, 0, " %"),
        row<&S::bits>("bits", T("Bit depth"), T("Character"), 0, 16, 0, ""),
        row<&S::hold>("hold", T("Sample hold"), T("Character"), 1, 32, 1, ""),
        row<&S::amount>("amount", T("Character amount"), T("Character"), 0, 100, 100, " %"),
        row<&S::mod>("mod", T("Modulation"), T("Modulation"), 0, 4, 0, ""),
        row<&S::modRate>("modRate", T("Rate"), T("Modulation"), 1, 20000, 10, " \u00d70.1 Hz"),
        row<&S::modDepth>("modDepth", T("Depth"), T("Modulation"), 0, 100, 0, " %"),
        row<&S::delay>("delay", T("Echo time"), T("Echo"), 0, 2000, 0, " ms"),
        row<&S::feedback>("feedback", T("Repeats"), T("Echo"), 0, 90, 0, " %"),
        row<&S::delayMix>("delayMix", T("Echo level"), T("Echo"), 0, 100, 0, " %"),
        row<&S::roomSize>("roomSize", T("Room size"), T("Reverb"), 0, 100, 0, " %"),
        row<&S::roomMix>("roomMix", T("Reverb level"), T("Reverb"), 0, 100, 0, " %"),
        row<&S::trim>("trim", T("Input gain"), T("Output"), -24, 24, 0, " dB"),
        row<&S::pan>("pan", T("Pan"), T("Output"), -100, 100, 0, ""),
        row<&S::mono>("mono", T("Mono (both sides from one)"), T("Output"), 0, 1, 0, ""),
        row<&S::syncDelay>("syncDelay", T("Lip-sync delay"), T("Output"), 0, 1000, 0, " ms"),
    };
#undef T
}

constexpr char kOn[] = "on";

// A whole number within 32 bits, or the fallback for anything else (booleans,
// fractions, text, numbers out of range).
int wholeNumber(const QJsonValue &v, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // The range test must come before the cast, since converting an out-of-range double to int is
    // undefined. 12.0 passes as 12, while 12.5 gives the fallback instead of being rounded.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return fallback;
    return int(d);
}

} // namespace

const QList<SoundFxParameter> &soundFxParameters()
{
    // Built on the first call. Initialising a function-local static is thread-safe, and the table
    // is const afterwards.
    static const QList<SoundFxParameter> table = buildTable();
    return table;
}

AudioFxSettings readAudioFxSettings(const QJsonObject &o)
{
    AudioFxSettings s;
    // This path returns the record's own initial values without consulting the table, so those
    // need to agree with the row defaults.
    if (o.isEmpty())
        return s;
    const QJsonValue on = o.value(QLatin1String(kOn));
    // Once the object has any member, a missing or non-boolean switch reads as off.
    s.on = on.isBool() && on.toBool();
    for (const SoundFxParameter &p : soundFxParameters()) {
        // For ratio (1 to 20, default 3), 50 becomes 20 and 0 becomes 1, while 2.5 or a text
        // becomes 3.
        const int n = wholeNumber(o.value(QLatin1String(p.key)), p.defaultValue);
        p.set(s, std::clamp(n, p.min, p.max));
    }
    return s;
}

QJsonObject writeAudioFxSettings(const AudioFxSettings &s)
{
    QJsonObject o;
    // The record decides neutrality itself; when it does, no row is compared and nothing is
    // written.
    if (s.isNeutral())
        return o;
    o.insert(QLatin1String(kOn), s.on);
    for (const SoundFxParameter &p : soundFxParameters()) {
        const int v = p.get(s);
        if (v != p.defaultValue)
            o.insert(QLatin1String(p.key), v);
    }
    return o;
}

QJsonObject writeKeptAudioFxSettings(const AudioFxSettings &s)
{
    QJsonObject o;
    // Starting from the switch means that a record switched on with all values at default still
    // gives an object holding just "on". With g1k at 3 and the switch off, the result holds g1k 3
    // and on false.
    bool any = s.on;
    for (const SoundFxParameter &p : soundFxParameters()) {
        const int v = p.get(s);
        if (v != p.defaultValue) {
            o.insert(QLatin1String(p.key), v);
            any = true;
        }
    }
    if (!any)
        return {};
    // Added only after the check, because a record that is off with all values at default has to
    // come out empty. QJsonObject keeps members sorted by name, so inserting it last does not
    // affect the output.
    o.insert(QLatin1String(kOn), s.on);
    return o;
}

} // namespace editor
