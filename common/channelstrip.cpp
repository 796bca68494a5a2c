/*
 * Turns channel strip settings into JSON and back in a studio and an editor layout, both driven by
 * one table of fields. channelStripFields filters that table by which key a row has, and the
 * readers and writers loop over the resulting list, using each row's getter and setter. The studio
 * layout stores each of its rows, with the graphic bands in an array; the editor layout leaves out
 * defaults and clamps what it reads. Reading starts from default settings, so an absent key is
 * harmless in either layout.
 */
#include "common/channelstrip.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

using S = ChannelStripSettings;

// Taking the member as a template argument gives each row its own plain getter and setter, so the
// loops need no code per field. Whether a row is a boolean follows from the member's declared
// type, not from a range of 0 to 1.
template <auto Member>
constexpr ChannelStripField field(const char *key, const char *name, const char *group, int minimum, int maximum,
                                  int defaultValue, const char *unit, const char *studioKey)
{
    using T = std::remove_reference_t<decltype(std::declval<S &>().*Member)>;
    return {key,
            name,
            group,
            minimum,
            maximum,
            defaultValue,
            unit,
            &channelStripGet<Member>,
            &channelStripSet<Member>,
            studioKey,
            std::is_same_v<T, bool>};
}

// The null key keeps such a row out of the editor list, so it is neither read nor written there.
// The widest integer range stands in for limits.
template <auto Member>
constexpr ChannelStripField studioOnly(const char *studioKey)
{
    return {nullptr,   "",   "", INT32_MIN, INT32_MAX, 0, "", &channelStripGet<Member>, &channelStripSet<Member>,
            studioKey, false};
}

// Every value but `on`, in member order, with the key each form stores it under.
constexpr ChannelStripField kFields[] = {
    field<&S::highPass>("highPass", "Low cut (80 Hz)", "Clean-up", 0, 1, 0, "", "highPass"),
    field<&S::gate>("gate", "Noise gate", "Clean-up", -80, 0, -80, "dB", "gate"),
    field<&S::expander>("expander", "Expander threshold", "Clean-up", -80, 0, -80, "dB", nullptr),
    field<&S::expanderRatio>("expanderRatio", "Expander ratio", "Clean-up", 1, 8, 2, ":1", nullptr),
    field<&S::low>("low", "Bass", "Equalizer", -12, 12, 0, "dB", "low"),
    field<&S::mid>("mid", "Middle", "Equalizer", -12, 12, 0, "dB", "mid"),
    field<&S::high>("high", "Treble", "Equalizer", -12, 12, 0, "dB", "high"),
    field<&S::comp>("comp", "Compressor threshold", "Dynamics", -40, 0, 0, "dB", "comp"),
    field<&S::ratio>("ratio", "Ratio", "Dynamics", 1, 20, 3, ":1", "ratio"),
    field<&S::makeup>("makeup", "Make-up gain", "Dynamics", 0, 24, 0, "dB", "makeup"),
    field<&S::limiter>("limiter", "Limiter (-1 dB)", "Dynamics", 0, 1, 0, "", "limiter"),
    field<&S::trim>("trim", "Input gain", "Level", -24, 24, 0, "dB", "trim"),
    field<&S::pan>("pan", "Pan", "Level", -100, 100, 0, "", "pan"),
    field<&S::g31>("g31", "31 Hz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g63>("g63", "63 Hz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g125>("g125", "125 Hz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g250>("g250", "250 Hz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g500>("g500", "500 Hz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g1k>("g1k", "1 kHz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g2k>("g2k", "2 kHz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g4k>("g4k", "4 kHz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g8k>("g8k", "8 kHz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::g16k>("g16k", "16 kHz", "Graphic equalizer", -12, 12, 0, "dB", nullptr),
    field<&S::bandLow>("bandLow", "Low limit", "Character", 0, 4000, 0, "Hz", "bandLow"),
    field<&S::bandHigh>("bandHigh", "High limit", "Character", 0, 20000, 0, "Hz", "bandHigh"),
    field<&S::drive>("drive", "Drive", "Character", 0, 100, 0, "%", "drive"),
    field<&S::bits>("bits", "Bit depth", "Character", 0, 16, 0, "", "crushBits"),
    field<&S::hold>("hold", "Sample hold", "Character", 1, 32, 1, "", "crushHold"),
    field<&S::mod>("mod", "Modulation", "Character", 0, 4, 0, "", "modKind"),
    field<&S::modRate>("modRate", "Rate", "Character", 1, 20000, 10, "0.1 Hz", "modRate"),
    field<&S::modDepth>("modDepth", "Depth", "Character", 0, 100, 0, "%", "modDepth"),
    field<&S::delay>("delay", "Echo time", "Character", 0, 2000, 0, "ms", "delayMs"),
    field<&S::feedback>("feedback", "Repeats", "Character", 0, 90, 0, "%", "delayFeedback"),
    field<&S::delayMix>("delayMix", "Echo level", "Character", 0, 100, 0, "%", "delayMix"),
    field<&S::roomSize>("roomSize", "Room size", "Character", 0, 100, 0, "%", "reverbSize"),
    field<&S::roomMix>("roomMix", "Reverb level", "Character", 0, 100, 0, "%", "reverbMix"),
    field<&S::amount>("amount", "Character amount", "Character", 0, 100, 100, "%", "amount"),
    field<&S::denoise>("denoise", "Noise reduction", "Clean-up", 0, 100, 0, "%", "denoise"),
    field<&S::deEss>("deEss", "De-esser", "Clean-up", 0, 100, 0, "%", "deEss"),
    field<&S::syncDelay>("syncDelay", "Lip-sync delay", "Level", 0, 1000, 0, "ms", "syncDelay"),
    field<&S::mono>("mono", "Mono (both sides from one)", "Level", 0, 1, 0, "", "mono"),
    field<&S::autoLevel>("autoLevel", "Automatic level", "Dynamics", 0, 100, 0, "%", "autoLevel"),
    studioOnly<&S::duck>("duck"),
    studioOnly<&S::voice>("voice"),
};

// The studio's name of the switch and of the graphic bands' array.
constexpr char kStudioOn[] = "enabled";
// The rows g31 to g16k have no studio key and are skipped by the studio row loops; their gains
// travel in this array instead, lowest frequency first.
constexpr char kStudioGraphic[] = "graphic";
constexpr char kEditorOn[] = "on";

// A whole number, or the fallback when the value is anything else.
int wholeNumber(const QJsonValue &v, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. 3.0 gives 3, while 3.5 gives the fallback instead of being rounded.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return fallback;
    return int(d);
}

ChannelStripSettings readStudio(const QJsonObject &o)
{
    ChannelStripSettings s;
    s.on = o.value(QLatin1String(kStudioOn)).toBool(false);
    for (const ChannelStripField &f : channelStripFields(ChannelStripForm::Studio)) {
        const QJsonValue v = o.value(QLatin1String(f.studioKey));
        // A missing or mistyped boolean takes the row's default, while a missing number keeps what
        // the fresh settings already hold. Unlike readEditor, this does not clamp to the row's
        // minimum and maximum.
        f.set(s, f.isBool ? int(v.toBool(f.defaultValue != 0)) : v.toInt(f.get(s)));
    }
    const QJsonArray graphic = o.value(QLatin1String(kStudioGraphic)).toArray();
    auto bands = s.graphic();
    // Stops at the shorter of the two: an array of 3 replaces the first 3 bands and leaves the
    // others at their initial gains, and entries beyond the last band are ignored. An entry that
    // is not an integer becomes 0.
    for (qsizetype i = 0; i < std::min<qsizetype>(graphic.size(), qsizetype(bands.size())); ++i)
        bands[size_t(i)] = graphic.at(i).toInt(0);
    s.setGraphic(bands.data());
    return s;
}

QJsonObject writeStudio(const ChannelStripSettings &s)
{
    QJsonObject o;
    o.insert(QLatin1String(kStudioOn), s.on);
    for (const ChannelStripField &f : channelStripFields(ChannelStripForm::Studio)) {
        // Boolean rows must be written as true or false, since readStudio uses toBool, which would
        // answer a stored number with the default.
        if (f.isBool)
            o.insert(QLatin1String(f.studioKey), f.get(s) != 0);
        else
            o.insert(QLatin1String(f.studioKey), f.get(s));
    }
    QJsonArray graphic;
    for (int32_t g : s.graphic())
        graphic.append(g);
    o.insert(QLatin1String(kStudioGraphic), graphic);
    return o;
}

ChannelStripSettings readEditor(const QJsonObject &o)
{
    ChannelStripSettings s;
    // An empty object is what writeEditor gives for neutral settings, so it reads back as the
    // defaults.
    if (o.isEmpty())
        return s;
    const QJsonValue on = o.value(QLatin1String(kEditorOn));
    s.on = on.isBool() ? on.toBool() : false;
    for (const ChannelStripField &f : channelStripFields(ChannelStripForm::Editor)) {
        const QJsonValue v = o.value(QLatin1String(f.key));
        // Switches may also be stored as booleans.
        const int n = v.isBool() ? int(v.toBool()) : wholeNumber(v, f.defaultValue);
        // For ratio, with a range of 1 to 20 and a default of 3, a stored 50 becomes 20, and 2.5
        // or a missing key becomes 3.
        f.set(s, std::clamp(n, f.minimum, f.maximum));
    }
    return s;
}

QJsonObject writeEditor(const ChannelStripSettings &s)
{
    QJsonObject o;
    if (s.isNeutral())
        return o;
    o.insert(QLatin1String(kEditorOn), s.on);
    for (const ChannelStripField &f : channelStripFields(ChannelStripForm::Editor)) {
        const int v = f.get(s);
        // Defaults are left out because readEditor fills them in from the same table. Changing a
        // row's default therefore changes what already stored objects without that key mean.
        if (v != f.defaultValue)
            o.insert(QLatin1String(f.key), v);
    }
    return o;
}

QJsonObject writeEditorKept(const ChannelStripSettings &s)
{
    // Settings equal to the defaults need no object; anything else is kept even while the strip is
    // off.
    if (s == ChannelStripSettings())
        return {};
    // The plain form leaves out settings that are switched off; write them
    // as if on, then store the switch as it is.
    ChannelStripSettings on = s;
    // Done on a copy, so the caller's settings stay as they are. A strip that is off with low at 6
    // ends up as on false and low 6.
    on.on = true;
    QJsonObject o = writeEditor(on);
    // insert replaces the true that writeEditor stored under this key.
    o.insert(QLatin1String(kEditorOn), s.on);
    return o;
}

} // namespace

// The pointer must lead to ten values, as the array size in the parameter is not enforced. The
// order here has to match the studio array, lowest band first: gains[5] goes to g1k.
void ChannelStripSettings::setGraphic(const int32_t gains[10])
{
    int32_t *bands[10] = {&g31, &g63, &g125, &g250, &g500, &g1k, &g2k, &g4k, &g8k, &g16k};
    for (int i = 0; i < 10; ++i)
        *bands[i] = gains[i];
}

const QList<ChannelStripField> &channelStripFields(ChannelStripForm form)
{
    static const auto rows = [](bool studio) {
        QList<ChannelStripField> out;
        // gate has both keys and lands in both lists, expander only in the editor's, duck only in
        // the studio's. The loops over a list can therefore use its key without a null check.
        for (const ChannelStripField &f : kFields)
            if (studio ? f.studioKey != nullptr : f.key != nullptr)
                out.append(f);
        return out;
    };
    // Each list is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid. Both editor forms share the second list.
    static const QList<ChannelStripField> studio = rows(true);
    static const QList<ChannelStripField> editor = rows(false);
    return form == ChannelStripForm::Studio ? studio : editor;
}

ChannelStripSettings readChannelStrip(const QJsonObject &o, ChannelStripForm form)
{
    // EditorKept is read like Editor, because the two differ only in what is written.
    return form == ChannelStripForm::Studio ? readStudio(o) : readEditor(o);
}

QJsonObject writeChannelStrip(const ChannelStripSettings &s, ChannelStripForm form)
{
    switch (form) {
    case ChannelStripForm::Studio:
        return writeStudio(s);
    case ChannelStripForm::Editor:
        return writeEditor(s);
    case ChannelStripForm::EditorKept:
        return writeEditorKept(s);
    }
    // Reached only by a value that is none of the enumerators; the cases above all return.
    return {};
}
