#include "studio/audio/audiofxsettings.h"

#include "common/voicepresets.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// The int keys in the order reader and writer walk them.
struct IntKey
{
    const char *key;
    int32_t AudioFxSettings::*field;
};

constexpr IntKey kIntKeys[] = {
    {"gate", &AudioFxSettings::gate},
    {"low", &AudioFxSettings::low},
    {"mid", &AudioFxSettings::mid},
    {"high", &AudioFxSettings::high},
    {"comp", &AudioFxSettings::comp},
    {"ratio", &AudioFxSettings::ratio},
    {"makeup", &AudioFxSettings::makeup},
    {"trim", &AudioFxSettings::trim},
    {"pan", &AudioFxSettings::pan},
    {"bandLow", &AudioFxSettings::bandLow},
    {"bandHigh", &AudioFxSettings::bandHigh},
    {"drive", &AudioFxSettings::drive},
    {"crushBits", &AudioFxSettings::crushBits},
    {"crushHold", &AudioFxSettings::crushHold},
    {"modKind", &AudioFxSettings::modKind},
    {"modRate", &AudioFxSettings::modRate},
    {"modDepth", &AudioFxSettings::modDepth},
    {"delayMs", &AudioFxSettings::delayMs},
    {"delayFeedback", &AudioFxSettings::delayFeedback},
    {"delayMix", &AudioFxSettings::delayMix},
    {"reverbSize", &AudioFxSettings::reverbSize},
    {"reverbMix", &AudioFxSettings::reverbMix},
    {"amount", &AudioFxSettings::amount},
    {"denoise", &AudioFxSettings::denoise},
    {"deEss", &AudioFxSettings::deEss},
    {"syncDelay", &AudioFxSettings::syncDelay},
    {"mono", &AudioFxSettings::mono},
    {"autoLevel", &AudioFxSettings::autoLevel},
    {"duck", &AudioFxSettings::duck},
    {"voice", &AudioFxSettings::voice},
};

// The names that differ between the studio's record and the processor's.
void copyRenamed(VoiceSettings &v, const AudioFxSettings &a)
{
    v.on = a.enabled;
    v.bits = a.crushBits;
    v.hold = a.crushHold;
    v.mod = a.modKind;
    v.delay = a.delayMs;
    v.feedback = a.delayFeedback;
    v.roomSize = a.reverbSize;
    v.roomMix = a.reverbMix;
    v.setGraphic(a.graphic);
}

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

VoiceSettings voiceSettingsOf(const AudioFxSettings &fx)
{
    VoiceSettings v;
    v.highPass = fx.highPass;
    v.gate = fx.gate;
    v.low = fx.low;
    v.mid = fx.mid;
    v.high = fx.high;
    v.comp = fx.comp;
    v.ratio = fx.ratio;
    v.makeup = fx.makeup;
    v.limiter = fx.limiter;
    v.trim = fx.trim;
    v.pan = fx.pan;
    v.bandLow = fx.bandLow;
    v.bandHigh = fx.bandHigh;
    v.drive = fx.drive;
    v.modRate = fx.modRate;
    v.modDepth = fx.modDepth;
    v.delayMix = fx.delayMix;
    v.amount = fx.amount;
    v.denoise = fx.denoise;
    v.deEss = fx.deEss;
    v.syncDelay = fx.syncDelay;
    v.mono = fx.mono;
    v.autoLevel = fx.autoLevel;
    copyRenamed(v, fx);
    return v;
}

AudioFxSettings audioFxOf(const VoiceSettings &v)
{
    AudioFxSettings fx;
    fx.enabled = v.on;
    fx.highPass = v.highPass;
    fx.gate = v.gate;
    fx.low = v.low;
    fx.mid = v.mid;
    fx.high = v.high;
    fx.comp = v.comp;
    fx.ratio = v.ratio;
    fx.makeup = v.makeup;
    fx.limiter = v.limiter;
    fx.trim = v.trim;
    fx.pan = v.pan;
    const auto bands = v.graphic();
    std::copy(bands.begin(), bands.end(), fx.graphic);
    fx.bandLow = v.bandLow;
    fx.bandHigh = v.bandHigh;
    fx.drive = v.drive;
    fx.crushBits = v.bits;
    fx.crushHold = v.hold;
    fx.modKind = v.mod;
    fx.modRate = v.modRate;
    fx.modDepth = v.modDepth;
    fx.delayMs = v.delay;
    fx.delayFeedback = v.feedback;
    fx.delayMix = v.delayMix;
    fx.reverbSize = v.roomSize;
    fx.reverbMix = v.roomMix;
    fx.amount = v.amount;
    fx.denoise = v.denoise;
    fx.deEss = v.deEss;
    fx.syncDelay = v.syncDelay;
    fx.mono = v.mono;
    fx.autoLevel = v.autoLevel;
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
