#include "editor/model/animationeffects.h"

#include <QByteArray>
#include <QReadWriteLock>

#include <cmath>
#include <memory>
#include <vector>

namespace editor {

namespace {

constexpr int EffectParamBase = 100000;
constexpr int SlotSpan = 8192;
constexpr int EffectCount = 512;
constexpr int ParamsPerEffect = 16;

// One installed catalogue with its parameter table. Installed catalogues are
// never freed, so references handed out by effectParamInfo stay valid.
struct Catalogue {
    QList<VideoEffectDef> effects;
    std::vector<ParamInfo> rows;
    std::vector<QByteArray> names; // storage behind ParamInfo::name
};

QReadWriteLock& catalogueLock()
{
    static QReadWriteLock lock;
    return lock;
}

const Catalogue*& currentCatalogue()
{
    static const Catalogue* current = nullptr;
    return current;
}

std::vector<std::unique_ptr<Catalogue>>& keptCatalogues()
{
    static std::vector<std::unique_ptr<Catalogue>> kept;
    return kept;
}

const ParamInfo& blankRow()
{
    static const ParamInfo row {"fx", "", 0, 0, 1, 1, 0, true};
    return row;
}

const Catalogue* catalogue()
{
    QReadLocker lock(&catalogueLock());
    return currentCatalogue();
}

} // namespace

void setVideoEffectCatalogue(const QList<VideoEffectDef>& effects)
{
    auto c = std::make_unique<Catalogue>();
    c->effects = effects;
    if (c->effects.size() > EffectCount)
        c->effects.resize(EffectCount);
    for (VideoEffectDef& def : c->effects) // only 16 parameters per effect are addressable
        if (def.params.size() > ParamsPerEffect)
            def.params.resize(ParamsPerEffect);
    c->rows.assign(SlotSpan, blankRow());
    c->names.resize(SlotSpan);
    for (qsizetype e = 0; e < c->effects.size() && e < EffectCount; ++e) {
        const VideoEffectDef& def = c->effects.at(e);
        for (qsizetype p = 0; p < def.params.size(); ++p) {
            const VideoEffectParamDef& pd = def.params.at(p);
            const int row = int(e) * ParamsPerEffect + int(p);
            c->names[row] = pd.name.toUtf8();
            ParamInfo& info = c->rows[row];
            info.name = c->names[row].constData();
            info.defaultValue = pd.defaultValue;
            info.minimum = pd.minimum;
            info.maximum = pd.maximum;
            info.decimals = pd.decimals;
            info.step = pd.choice ? 1.0 : std::pow(10.0, -pd.decimals);
        }
    }
    QWriteLocker lock(&catalogueLock());
    currentCatalogue() = c.get();
    keptCatalogues().push_back(std::move(c));
}

QList<VideoEffectDef> videoEffectCatalogue()
{
    const Catalogue* c = catalogue();
    return c ? c->effects : QList<VideoEffectDef>();
}

int videoEffectIndex(const QString& id)
{
    const Catalogue* c = catalogue();
    if (!c || id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < c->effects.size(); ++i)
        if (c->effects.at(i).id == id)
            return int(i);
    return -1;
}

FxEffect defaultFxEffect(int index)
{
    FxEffect fx;
    const Catalogue* c = catalogue();
    if (!c || index < 0 || index >= c->effects.size())
        return fx;
    const VideoEffectDef& def = c->effects.at(index);
    fx.id = def.id;
    fx.on = true;
    bool anyText = false;
    for (const VideoEffectParamDef& p : def.params) {
        Param param;
        param.value = p.defaultValue;
        fx.params.append(param);
        anyText = anyText || !p.text.isEmpty();
    }
    if (anyText)
        for (const VideoEffectParamDef& p : def.params)
            fx.texts.append(p.text);
    return fx;
}

int effectParamId(int slot, int effect, int parameter)
{
    return EffectParamBase + slot * SlotSpan + effect * ParamsPerEffect + parameter;
}

void splitEffectParamId(int id, int* slot, int* effect, int* parameter)
{
    const int v = id > EffectParamBase ? id - EffectParamBase : 0;
    if (slot)
        *slot = v / SlotSpan;
    if (effect)
        *effect = (v / ParamsPerEffect) % EffectCount;
    if (parameter)
        *parameter = v % ParamsPerEffect;
}

const ParamInfo& effectParamInfo(int id)
{
    const Catalogue* c = catalogue();
    if (!c)
        return blankRow();
    const int row = id > EffectParamBase ? (id - EffectParamBase) % SlotSpan : 0;
    return c->rows[size_t(row)];
}

} // namespace editor
