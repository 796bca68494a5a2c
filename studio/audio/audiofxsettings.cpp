#include "studio/audio/audiofxsettings.h"

#include "common/voicepresets.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// The int keys in the order reader and writer walk them, with the
// processor's field of the same meaning (none for the studio's own ones).
struct IntKey
{
    const char *key;
    int32_t AudioFxSettings::*field;
    int32_t VoiceSettings::*voice;
};

constexpr IntKey kIntKeys[] = {
    {"gate", &AudioFxSettings::gate, &VoiceSettings::gate},
    {"low", &AudioFxSettings::low, &VoiceSettings::low},
    {"mid", &AudioFxSettings::mid, &VoiceSettings::mid},
    {"high", &AudioFxSettings::high, &VoiceSettings::high},
    {"comp", &AudioFxSettings::comp, &VoiceSettings::comp},
    {"ratio", &AudioFxSettings::ratio, &VoiceSettings::ratio},
    {"makeup", &AudioFxSettings::makeup, &VoiceSettings::makeup},
    {"trim", &AudioFxSettings::trim, &VoiceSettings::trim},
    {"pan", &AudioFxSettings::pan, &VoiceSettings::pan},
    {"bandLow", &AudioFxSettings::bandLow, &VoiceSettings::bandLow},
    {"bandHigh", &AudioFxSettings::bandHigh, &VoiceSettings::bandHigh},
    {"drive", &AudioFxSettings::drive, &VoiceSettings::drive},
    {"crushBits", &AudioFxSettings::crushBits, &VoiceSettings::bits},
    {"crushHold", &AudioFxSettings::crushHold, &VoiceSettings::hold},
    {"modKind", &AudioFxSettings::modKind, &VoiceSettings::mod},
    {"modRate", &AudioFxSettings::modRate, &VoiceSettings::modRate},
    {"modDepth", &AudioFxSettings::modDepth, &VoiceSettings::modDepth},
    {"delayMs", &AudioFxSettings::delayMs, &VoiceSettings::delay},
    {"delayFeedback", &AudioFxSettings::delayFeedback, &VoiceSettings::feedback},
    {"delayMix", &AudioFxSettings::delayMix, &VoiceSettings::delayMix},
    {"reverbSize", &AudioFxSettings::reverbSize, &VoiceSettings::roomSize},
    {"reverbMix", &AudioFxSettings::reverbMix, &VoiceSettings::roomMix},
    {"amount", &AudioFxSettings::amount, &VoiceSettings::amount},
    {"denoise", &AudioFxSettings::denoise, &VoiceSettings::denoise},
    {"deEss", &AudioFxSettings::deEss, &VoiceSettings::deEss},
    {"syncDelay", &AudioFxSettings::syncDelay, &VoiceSettings::syncDelay},
    {"mono", &AudioFxSettings::mono, &VoiceSettings::mono},
    {"autoLevel", &AudioFxSettings::autoLevel, &VoiceSettings::autoLevel},
    {"duck", &AudioFxSettings::duck, nullptr},
    {"voice", &AudioFxSettings::voice, nullptr},
};

} // namespace

AudioFxSettings audioFxFromJson(const QJsonObject &object)
{
    AudioFxSettings fx;
    fx.enabled = object.value(QLatin1String("enabled")).toBool(false);
    fx.highPass = object.value(QLatin1String("highPass")).toBool(false);
    fx.limiter = object.value(QLatin1String("limiter")).toBool(false);
    for (const IntKey &k : kIntKeys)
        fx.*k.field = object.value(QLatin1String(k.key)).toInt(fx.*k.field);
    const QJsonArray graphic = object.value(QLatin1String("graphic")).toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(graphic.size(), 10); ++i)
        fx.graphic[i] = graphic.at(i).toInt(0);
    return fx;
}

QJsonObject audioFxToJson(const AudioFxSettings &fx)
{
    QJsonObject o;
    o.insert(QLatin1String("enabled"), fx.enabled);
    o.insert(QLatin1String("highPass"), fx.highPass);
    o.insert(QLatin1String("limiter"), fx.limiter);
    for (const IntKey &k : kIntKeys)
        o.insert(QLatin1String(k.key), fx.*k.field);
    QJsonArray graphic;
    for (int32_t g : fx.graphic)
        graphic.append(g);
    o.insert(QLatin1String("graphic"), graphic);
    return o;
}

namespace {

// Carries every value the two records share from one to the other: into
// the processor's record when toVoice, else back. The rest keep defaults.
void carry(AudioFxSettings &fx, VoiceSettings &v, bool toVoice)
{
    const auto pass = [toVoice](auto &studio, auto &voice) {
        if (toVoice)
            voice = studio;
        else
            studio = voice;
    };
    pass(fx.enabled, v.on);
    pass(fx.highPass, v.highPass);
    pass(fx.limiter, v.limiter);
    for (const IntKey &k : kIntKeys) {
        if (k.voice)
            pass(fx.*k.field, v.*k.voice);
    }
    auto bands = v.graphic();
    for (size_t i = 0; i < bands.size(); ++i)
        pass(fx.graphic[i], bands[i]);
    v.setGraphic(bands.data());
}

} // namespace

VoiceSettings voiceSettingsOf(const AudioFxSettings &fx)
{
    AudioFxSettings from = fx;
    VoiceSettings v;
    carry(from, v, true);
    return v;
}

AudioFxSettings audioFxOf(const VoiceSettings &v)
{
    VoiceSettings from = v;
    AudioFxSettings fx;
    carry(fx, from, false);
    return fx;
}

bool eqActive(const AudioFxSettings &fx)
{
    if (!fx.enabled)
        return false;
    return std::any_of(std::begin(fx.graphic), std::end(fx.graphic), [](int32_t g) { return g != 0; });
}

const QList<VoicePreset> &voicePresets()
{
    static const QList<VoicePreset> list = [] {
        QList<VoicePreset> out;
        for (const SoundEffectPreset &p : soundEffectPresets())
            out.append({p.name, p.group, audioFxOf(p.settings)});
        return out;
    }();
    return list;
}

QString busId(int n)
{
    return QStringLiteral("bus:%1").arg(n + 1);
}
