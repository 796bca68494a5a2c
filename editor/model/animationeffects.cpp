/*
 * Holds the installed table of video effects and maps flat parameter ids onto it. Installing
 * builds a complete catalogue privately, then publishes its pointer under a write lock. Readers
 * fetch that pointer through one helper and go on using it after the lock is released, which works
 * because a published catalogue is neither changed nor freed. Before the first install, lookups
 * answer with an empty list, -1, a blank effect or a blank row.
 */
#include "editor/model/animationeffects.h"

#include <QByteArray>
#include <QReadWriteLock>

#include <cmath>
#include <memory>
#include <vector>

namespace editor {

namespace {

constexpr int kEffectParamBase = 100000;
// Ids per slot: 512 effects times 16 parameters gives 8192. The three constants must change
// together, or ids of neighbouring effects or slots overlap.
constexpr int kSlotSpan = 8192;
constexpr int kEffectCount = 512;
constexpr int kParamsPerEffect = 16;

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
    if (c->effects.size() > kEffectCount)
        c->effects.resize(kEffectCount);
    for (VideoEffectDef& def : c->effects) // only 16 parameters per effect are addressable
        if (def.params.size() > kParamsPerEffect)
            def.params.resize(kParamsPerEffect);
    // Every row starts blank, so ids of absent effects or parameters still resolve, and fields not
    // set below keep the blank row's values.
    c->rows.assign(kSlotSpan, blankRow());
    c->names.resize(kSlotSpan);
    for (qsizetype e = 0; e < c->effects.size() && e < kEffectCount; ++e) {
        const VideoEffectDef& def = c->effects.at(e);
        for (qsizetype p = 0; p < def.params.size(); ++p) {
            const VideoEffectParamDef& pd = def.params.at(p);
            const int row = int(e) * kParamsPerEffect + int(p);
            c->names[row] = pd.name.toUtf8();
            ParamInfo& info = c->rows[row];
            // Points into the byte array kept in names, which must stay unmodified for as long as
            // the row is in use.
            info.name = c->names[row].constData();
            info.defaultValue = pd.defaultValue;
            info.minimum = pd.minimum;
            info.maximum = pd.maximum;
            info.decimals = pd.decimals;
            // A choice steps by 1; otherwise the step is one unit of the last decimal, so 2
            // decimals give 0.01.
            info.step = pd.choice ? 1.0 : std::pow(10.0, -pd.decimals);
        }
    }
    QWriteLocker lock(&catalogueLock());
    // The pointer stays good after the move below, since only ownership changes hands.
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
    // The first match wins if an id occurs twice.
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
    // Texts are matched by parameter index, so once one parameter has a text, all get an entry,
    // empty ones included.
    if (anyText)
        for (const VideoEffectParamDef& p : def.params)
            fx.texts.append(p.text);
    return fx;
}

// Slot 2, effect 3, parameter 5 gives 100000 + 16384 + 48 + 5 = 116437. Arguments are not
// range-checked: parameter 16 would address the next effect.
int effectParamId(int slot, int effect, int parameter)
{
    return kEffectParamBase + slot * kSlotSpan + effect * kParamsPerEffect + parameter;
}

void splitEffectParamId(int id, int* slot, int* effect, int* parameter)
{
    // Undoes effectParamId: 116437 leaves 16437, which splits into slot 2, effect 3 and parameter
    // 5. Ids up to the base give three zeros.
    const int v = id > kEffectParamBase ? id - kEffectParamBase : 0;
    if (slot)
        *slot = v / kSlotSpan;
    if (effect)
        *effect = (v / kParamsPerEffect) % kEffectCount;
    if (parameter)
        *parameter = v % kParamsPerEffect;
}

const ParamInfo& effectParamInfo(int id)
{
    const Catalogue* c = catalogue();
    if (!c)
        return blankRow();
    // The remainder drops the slot, as all slots share one table: 116437 leads to row 53, effect
    // 3, parameter 5. Ids up to the base read row 0.
    const int row = id > kEffectParamBase ? (id - kEffectParamBase) % kSlotSpan : 0;
    return c->rows[size_t(row)];
}

} // namespace editor
