/*
 * Describes the knobs of a channel strip, words their values and relates strip settings to the
 * voice presets. The knob table ties each key to a settings member, and stripKnobText() words
 * values by the same keys, so a new knob may need a case there too. For presets the settings fall
 * into two parts: what a preset decides, and what belongs to the channel. matchingVoicePreset()
 * compares only the first part, while withVoicePreset() replaces it and keeps the channel's own
 * values.
 */
#include "studio/audio/stripprocessing.h"

#include <tuple>

namespace {

using F = AudioFxSettings;

// The fields a preset decides, compared as one tuple.
auto presetPart(const F &f)
{
    // The tuple holds references, so the settings must outlive the comparison. A field missing
    // here is ignored when a preset is matched.
    return std::tie(f.on, f.highPass, f.gate, f.low, f.mid, f.high, f.comp, f.ratio, f.makeup, f.limiter, f.bandLow,
                    f.bandHigh, f.drive, f.bits, f.hold, f.mod, f.modRate, f.modDepth, f.delay, f.feedback, f.delayMix,
                    f.roomSize, f.roomMix, f.denoise, f.deEss, f.autoLevel);
}

// True when the preset asks nothing of the fields that belong to the channel; for amount the
// neutral value is 100, not 0.
bool leavesChannelOwnNeutral(const F &f)
{
    const auto bands = f.graphic();
    for (int32_t g : bands)
        if (g != 0)
            return false;
    return f.trim == 0 && f.pan == 0 && f.amount == 100 && f.syncDelay == 0 && f.mono == 0 && f.duck == 0
        && f.voice == 0;
}

QString offOr(int value, int off, const QString &text)
{
    return value == off ? QStringLiteral("off") : text;
}

} // namespace

const QList<StripKnob> &stripKnobs()
{
    using C = KnobColor;
    static const QList<StripKnob> knobs = {
        {"trim", "TRIM", -24, 24, 0, 1, false, C::Text, &F::trim},
        {"gate", "GATE", -80, -20, -80, 1, true, C::Amber, &F::gate},
        {"denoise", "NR", 0, 100, 0, 1, true, C::Text, &F::denoise},
        {"deess", "DE-S", 0, 100, 0, 1, true, C::Text, &F::deEss},
        {"sync", "DELAY", 0, 1000, 0, 10, false, C::Text, &F::syncDelay},
        {"auto", "AUTO", 0, 100, 0, 1, true, C::Amber, &F::autoLevel},
        {"duck", "DUCK", 0, 30, 0, 1, false, C::Amber, &F::duck},
        {"high", "HI", -12, 12, 0, 1, true, C::Green, &F::high},
        {"mid", "MID", -12, 12, 0, 1, true, C::Green, &F::mid},
        {"low", "LO", -12, 12, 0, 1, true, C::Green, &F::low},
        {"comp", "COMP", -40, 0, 0, 1, true, C::Amber, &F::comp},
        {"ratio", "RATIO", 1, 20, 3, 1, true, C::Amber, &F::ratio},
        {"makeup", "GAIN", 0, 18, 0, 1, true, C::Amber, &F::makeup},
        {"pan", "PAN", -100, 100, 0, 1, false, C::Text, &F::pan},
        {"amount", "FX", 0, 100, 100, 1, true, C::Amber, &F::amount},
    };
    return knobs;
}

const StripKnob *stripKnob(const QString &key)
{
    // The table is static and constant, so the pointer found stays valid; an unknown key gives
    // null.
    for (const StripKnob &k : stripKnobs())
        if (key == QLatin1String(k.key))
            return &k;
    return nullptr;
}

QString signedValueText(int value)
{
    return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

QString stripKnobText(const QString &key, int value)
{
    // The off value depends on the knob: the gate is off at the bottom of its range, -80, the
    // compressor at the top of its own, 0. Duck is stored positive and shown as a cut, so 6 reads
    // "-6", and a pan of -30 reads "L30". A key without a case gets the plain number.
    const QString plain = QString::number(value);
    if (key == QLatin1String("gate"))
        return offOr(value, -80, plain);
    if (key == QLatin1String("denoise") || key == QLatin1String("deess") || key == QLatin1String("auto")
        || key == QLatin1String("comp"))
        return offOr(value, 0, plain);
    if (key == QLatin1String("sync"))
        return value == 0 ? QStringLiteral("0 ms") : QStringLiteral("%1 ms").arg(value);
    if (key == QLatin1String("duck"))
        return offOr(value, 0, QStringLiteral("-%1").arg(value));
    if (key == QLatin1String("ratio"))
        return QStringLiteral("%1:1").arg(value);
    if (key == QLatin1String("pan")) {
        if (value == 0)
            return QStringLiteral("C");
        return value < 0 ? QStringLiteral("L%1").arg(-value) : QStringLiteral("R%1").arg(value);
    }
    if (key == QLatin1String("trim") || key == QLatin1String("high") || key == QLatin1String("mid")
        || key == QLatin1String("low") || key == QLatin1String("makeup"))
        return signedValueText(value);
    return plain;
}

int matchingVoicePreset(const AudioFxSettings &fx)
{
    const QList<VoicePreset> &presets = voicePresets();
    // Runs from the end, so of several presets with equal settings the last one is reported: if 3
    // and 7 are alike, the answer is 7.
    for (qsizetype i = presets.size() - 1; i >= 0; --i) {
        // The strip's own trim, pan, bands or amount are not compared, so turning those knobs does
        // not lose the match.
        const AudioFxSettings &p = presets[i].settings;
        if (leavesChannelOwnNeutral(p) && presetPart(p) == presetPart(fx))
            return int(i);
    }
    return -1;
}

AudioFxSettings withVoicePreset(const AudioFxSettings &current, const AudioFxSettings &preset)
{
    // Starts from the preset and puts the channel's values back, so a field not restored below
    // comes from the preset. That includes amount, which a preset therefore resets.
    AudioFxSettings out = preset;
    out.trim = current.trim;
    out.pan = current.pan;
    const auto bands = current.graphic();
    out.setGraphic(bands.data());
    out.syncDelay = current.syncDelay;
    out.mono = current.mono;
    out.duck = current.duck;
    out.voice = current.voice;
    // The editor-only expander is not a preset's to change either.
    out.expander = current.expander;
    out.expanderRatio = current.expanderRatio;
    return out;
}
